// The process entry of Tavrin Health. A first argument of --help or --version
// is answered before the toolkit starts; other arguments are ignored.
#include <cstring>
#include <iostream>

#include "lib/startup.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << "usage: tavrin-health [--help | --version]\n"
                 "Opens the Tavrin Health workbench window; it needs a graphical display.\n";
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "tavrin-health " << TAVRIN_VERSION << '\n';
    return 0;
  }
  return tavrin::desktop::runDesktop();
}

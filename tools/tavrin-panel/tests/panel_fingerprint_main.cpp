// Writes a seed's output fingerprint, the fixture that the whole-output test
// compares with: panel_fingerprint SEED > tests/fixtures/seed-SEED.fingerprint
#include <cstdlib>
#include <iostream>

#include "panel_fingerprint.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: panel_fingerprint SEED\n";
    return 2;
  }
  std::cout << tavrin::fingerprintText(
      tavrin::panelFingerprint(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10))));
  return 0;
}

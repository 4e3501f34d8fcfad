// The process entry of Tavrin Health. Command-line arguments are ignored.
#include "lib/startup.h"

int main() { return tavrin::desktop::runDesktop(); }

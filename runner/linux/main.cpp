// The desktop host on Linux: the program `morvane`. Everything else lives in the module.
#include "main.h"

int main(int argc, char** argv) {
  return morvane::runMorvane(argc, argv);
}

// Stand-alone front of the TFTP subcommands until they join ortel-probe.
#include <iostream>

#include "tests/probe/probe_tftp.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: ortel-probe SUBCOMMAND ...\n";
    return 2;
  }
  int r = ProbeTftpMain(argv[1], argc - 2, argv + 2);
  if (r == -1) {
    std::cerr << "ortel-probe: unknown subcommand " << argv[1] << '\n';
    return 2;
  }
  return r;
}

// The TFTP subcommands of ortel-probe: tftp-get, tftp-put and search.
#ifndef ORTEL_TESTS_PROBE_TFTP_H
#define ORTEL_TESTS_PROBE_TFTP_H

#include <string>

// Runs subcommand `sub` with the arguments after it (argv[0] is the first of
// them); returns the exit status, or -1 when `sub` is not one of these.
int ProbeTftpMain(const std::string& sub, int argc, char** argv);

#endif

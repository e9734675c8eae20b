// The sysinfo subcommand of ortel-probe.
#pragma once

#include <string>

// Runs subcommand sub with its arguments argv[0 .. argc-1]: the exit status,
// or -1 when sub is not "sysinfo".
//   sysinfo HOST [--timeout S]
//   sysinfo --serial PORT [--password PW] [--name NAME]
// asks the device for its system information and prints every field of the
// device record that the answer filled, then HexIds and State, one
// "name: value" a line.  A PASSWORD of "-" is read from the first line of
// standard input.
int ProbeSysinfoMain(const std::string& sub, int argc, char** argv);

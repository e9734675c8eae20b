// ortel-probe's serial subcommands.
#pragma once

#include <string>

// Runs subcommand sub with its arguments argv[0 .. argc-1] (those after the
// subcommand's name): the exit status, or -1 when sub is none of these.
//   serial-read [--name NAME] PORT PASSWORD COMMAND
//       logs in, runs COMMAND and prints its output lines
//   serial-write [--name NAME] PORT PASSWORD COMMAND < TEXT
//       logs in and sends the lines of standard input after COMMAND
//   xmodem-send PORT FILE [PASSWORD]
//       uploads FILE with XMODEM
//   serial-search PATTERN
//       prints the ports of PATTERN on which a device answers
// A PASSWORD of "-" is read from the first line of standard input, so that
// it need not stand on the command line.
int ProbeSerialMain(const std::string& sub, int argc, char** argv);

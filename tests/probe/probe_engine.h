// The configuration engine's subcommands of ortel-probe.
#pragma once

#include <string>

// Runs subcommand sub with its arguments argv[0 .. argc-1]: the exit status,
// or -1 when sub is not one of the engine's.
//   dsc-lines FILE [--feature N] [--hw N] [--hex]
//   catalog list
//   catalog find TYPE VERSION FEATURE
//   catalog wizards TYPE VERSION FEATURE HW [--detail]
//   dsc-dump --sysinfo FILE [--config FILE] [--dsc FILE]
//       the dialog the configure job builds, without a display: the
//       description found for the device (or the one given), filled from
//       the configuration or from INIT_DATA alone; one record a line
//   configure --sysinfo FILE --config FILE [--set KEY=VALUE]...
//       the same dialog edited through the fields' user path (KEY an id or
//       a label; the first match in dialog order), then OK: the exact
//       "writeconfig" text on standard output.  A field not valid at OK, a
//       KEY naming no field, or a field that refuses the value: exit 1
//   print --sysinfo FILE --config FILE [--clock "YYYY-MM-DD HH:MM:SS"]
//       the printout document (PostScript) on standard output; no
//       description or a write error: exit 1 and the message
// Every engine command also takes --libpath DIR, --sysinfo FILE, --config
// FILE, --userlevel N (default 0) and --lang L (a language name or a
// locale text as in LC_MESSAGES; default English).  Aliases come from the
// per-user list file under HOME only; the system list file is not read.
// Refused input: exit 1 with one line on standard error.
int ProbeEngineMain(const std::string& sub, int argc, char** argv);

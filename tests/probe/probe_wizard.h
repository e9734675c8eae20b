// ortel-probe wiz-dump WIZID --libpath DIR --sysinfo FILE [--config FILE]
//     [--dsc FILE|none] [--detail]
// The body of the wizard WIZID that the catalogue offers the device, read
// as the wizard dialog reads it (with the description's model dialog, or
// none): pages with their fields, placement and conditions, the action
// lists with their operands and conditions, the variables, the readers'
// messages.  --detail then runs ON_INIT, each page's ON_NEXT and ON_APPLY
// over the configuration and prints the wizard's tree.
//
// ortel-probe wizard --libpath DIR --sysinfo FILE --config FILE [--lang L]
//     [--host-ip ADDR|none] [--list]
// --list: the wizards the device is offered, "NAME<TAB>ITEM TEXT", the
// preselected one followed by "<TAB>*".  Else the wizard runs as its dialog
// would, driven by a script on standard input, one command a line:
//     choose NAME        select the wizard NAME in the list
//     set KEY=VALUE      type VALUE into the field of the page shown whose
//                        variable or label is KEY
//     forward, back, cancel
// Each page shown writes "page<TAB>TITLE" to standard error, a refused
// Forward "bell"; the exact bytes of the final write go to standard output
// (nothing after cancel).  host.ipaddr is --host-ip (none, or no option:
// empty); the machine's interfaces are never read.
#pragma once

#include "tests/probe/engine_setup.h"

int WizDump(const EngineArgs& args);
int Wizard(const EngineArgs& args);

// ortel-probe wiz-dump WIZID --libpath DIR --sysinfo FILE [--config FILE]
//     [--dsc FILE|none] [--detail]
// The body of the wizard WIZID that the catalogue offers the device, read
// as the wizard dialog reads it (with the description's model dialog, or
// none): pages with their fields, placement and conditions, the action
// lists with their operands and conditions, the variables, the readers'
// messages.  --detail then runs ON_INIT, each page's ON_NEXT and ON_APPLY
// over the configuration and prints the wizard's tree.
#pragma once

#include "tests/probe/engine_setup.h"

int WizDump(const EngineArgs& args);

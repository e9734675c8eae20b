#pragma once
// Where the program's modules are plugged together.  A module declares what
// it calls in other modules (a hook table, an interface slot with a
// display-free default, the program clock); the functions here, and those of
// wiring_x.h for the widget side, are the only ones that fill them.  main
// calls WireProgram once; a test wires the parts it drives.
//
// This half needs no display: the checks, the batch queue, the configure
// and wizard steps of the queue and the configuration files' steps.
#include <string>
#include <vector>

// The queue's configure and wizard steps (each ends once its dialog is up).
// The print step is
// the print dialog's (WirePrintDialog): the parts may be wired in any order.
void WireConfigJobs();
// The queue's save and restore steps.
void WireConfigFiles();

// Puts every hook and interface slot back to its default (an entry that
// does nothing, the interface's base class: no boxes), and the test seams
// to the machine's own (the system clock, the real files).
void UnwireCore();

// The names of the hooks and interfaces that are not set (every UiSlot of
// the program, util/uislot.h): "Table.Member" or the interface's name;
// empty once the program is wired.
std::vector<std::string> UnsetHooks();

#pragma once
// What the program serves while a transfer holds the event loop without a
// wait box (a configuration write, a firmware upload): the windows are
// repainted, the window manager's close request for the main window is
// heard, the main window's menus take their input (only Exit acts), and the
// boxes that ask for it take their input.  No other input is
// dispatched meanwhile: it waits for the main loop, so no menu, button or
// key can start another operation, and no transport is entered again from
// its own hooks.
#include <Xm/Xm.h>

#include <functional>

// Serves the events above that have come (at most every few milliseconds;
// a call inside another is ignored).
void ServeWindowsDuringTransfer();

// Dispatches every event that has come, in order, those above as
// ServeWindowsDuringTransfer does, for the wait loops whose box holds the
// program (a check, a configuration read or write, a search): what the box
// does not take is refused by the toolkit's modality and by the commands.
// Stops when stop says so (the wait was cancelled): what follows waits for
// the transfer's end.
void ProcessEventsDuringTransfer(const std::function<bool()>& stop);

// The main window's menu bar, whose menus take their input while any
// transfer runs, opened with the pointer, F10 or a mnemonic, so that Exit
// can be chosen there as the window's close request is heard (the commands
// refuse everything else meanwhile, see ServingTransferInput).
void ServeMenusDuringTransfer(Widget menubar);
// True while ServeWindowsDuringTransfer dispatches: what the user chose
// now must not start a transfer.
bool ServingTransferInput();

// The shell of box takes its input (buttons, keys, its own close) while a
// transfer runs, as long as the box is managed.  For questions whose answers
// start no transfer.
void ServeInputDuringTransfer(Widget box);

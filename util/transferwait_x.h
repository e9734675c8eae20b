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

// Serves the events above that have come (at most every few milliseconds;
// a call inside another is ignored).
void ServeWindowsDuringTransfer();

// The main window's menu bar, whose menus take their input while a long
// transfer runs (ServeMenusNow), so that Exit can be chosen there as the
// window's close request is heard (the commands refuse everything else
// meanwhile, see ServingTransferInput).
void ServeMenusDuringTransfer(Widget menubar);
// Whether the menus are served now: from the upload box's showing to its
// hiding.  (A short transfer, such as a check, keeps the user's choice for
// after it.)
void ServeMenusNow(bool on);
// True while ServeWindowsDuringTransfer dispatches: what the user chose
// now must not start a transfer.
bool ServingTransferInput();

// The shell of box takes its input (buttons, keys, its own close) while a
// transfer runs, as long as the box is managed.  For questions whose answers
// start no transfer.
void ServeInputDuringTransfer(Widget box);

#pragma once
// Work for later on the main loop: the marked-device queue steps by it and
// a check that had to wait for a running transfer tries again by it.
//
// The program installs the toolkit's timer; tests install a timer of their
// own that they fire by hand.
#include <functional>

using WorkProc = std::function<void()>;

// Runs proc once, about ms milliseconds from now, from the main loop (or a
// nested event loop that dispatches timers).  Unset: nothing is ever run
// later, and callers that can do their work at once do so.
extern std::function<void(unsigned long ms, WorkProc proc)> AddWorkTimer;

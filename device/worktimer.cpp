/*
 * Defines AddWorkTimer, the hook that schedules a WorkProc after some milliseconds.
 */
#include "device/worktimer.h"

std::function<void(unsigned long ms, WorkProc proc)> AddWorkTimer;

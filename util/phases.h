#pragma once
#include <string>

// Phase marks for timing the program from outside: when the environment
// names a file in ORTEL_PHASE_LOG, every mark appends a line
// "NAME SECONDS" with the monotonic clock's reading (the clock other
// processes on the machine read too), so a benchmark can tell where the
// time between a click and a mapped window went.  Without the variable a
// mark costs one test.
void MarkPhase(const char* name);
// Whether marks are written (ORTEL_PHASE_LOG names a file that could be
// opened): a caller that must wait before its mark means something waits
// only then.
bool PhaseLogOn();
// Appends lines as they are (each "NAME NUMBER") when marks are written.
void PhaseNote(const std::string& lines);

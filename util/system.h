#pragma once
// Process-wide helpers that need no display: the program's command name and
// directory, and a millisecond clock.
#include <string>
#include <string_view>

// The command name the program was started with (argv[0]); set by main.
extern const char* ProgName;

// The directory of the program (the default library directory): the part of
// the command name before its last '/' when it has one ("" for a program in
// the root directory); else the first absolute directory of PATH that holds
// an executable regular file of that name; else ".".
std::string GetProgPath();
std::string GetProgPath(std::string_view command, const char* path);

// A millisecond count from a monotonic clock.  It wraps; use only the
// difference of two readings, taken with MillisecondsBetween.
unsigned long GetMilliseconds();
inline unsigned long MillisecondsBetween(unsigned long earlier, unsigned long later)
{
    return later - earlier;  // unsigned: right across a wrap
}

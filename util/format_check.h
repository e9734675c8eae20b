#pragma once
// Checks printf formats that come from outside (resource files, -xrm) against
// the arguments the program gives them, so that no text can make a print
// read an argument that is not there or of another type.
#include <cstdarg>
#include <string>
#include <string_view>

// An argument list is written as one letter per argument, in order:
//   's'  a NUL-terminated text (const char*)
//   'd'  an int
// A format fits its arguments when its conversions, read left to right, take
// exactly those arguments: %s (with flags, width and precision) for 's';
// %d %i %u %x %X %o %c for 'd'.  "%%" takes nothing.  Length modifiers, '*'
// widths, positional arguments, %n and any other conversion never fit.
bool FormatFitsArguments(std::string_view format, std::string_view args);

// The argument letters that the format's conversions take, in order, with
// '?' for a conversion that fits no argument kind.  For messages.
std::string FormatConversions(std::string_view format);

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);

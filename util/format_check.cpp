#include "util/format_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Reads one conversion starting after the '%' at format[pos]; returns its
// argument letter ('s', 'd', '%' for a literal percent, '?' for anything that
// fits no argument) and leaves pos after the conversion.
char ReadConversion(std::string_view format, std::size_t& pos)
{
    if (pos >= format.size())
        return '?';  // a lone '%' at the end
    if (format[pos] == '%') {
        ++pos;
        return '%';
    }
    while (pos < format.size() && std::strchr("-+ #0", format[pos]))
        ++pos;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9')
        ++pos;
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9')
            ++pos;
    }
    if (pos >= format.size())
        return '?';
    char c = format[pos++];
    if (c == 's')
        return 's';
    if (std::strchr("diuxXoc", c))
        return 'd';
    // '$' (positional), '*', length modifiers, %n, floating point and the rest.
    return '?';
}

}  // namespace

std::string FormatConversions(std::string_view format)
{
    std::string kinds;
    for (std::size_t pos = 0; pos < format.size();) {
        if (format[pos++] != '%')
            continue;
        char kind = ReadConversion(format, pos);
        if (kind != '%')
            kinds += kind;
    }
    return kinds;
}

bool FormatFitsArguments(std::string_view format, std::string_view args)
{
    std::string kinds = FormatConversions(format);
    return kinds.find('?') == std::string::npos && kinds == args;
}

std::string FormatText(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string out = FormatTextV(format, ap);
    va_end(ap);
    return out;
}

std::string FormatTextV(const char* format, va_list args)
{
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

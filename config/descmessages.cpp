/*
 * Formats the description readers' messages like printf and hands each finished text to one
 * process-wide sink when one is set, otherwise writes it to standard output or standard error and
 * flushes that stream at once so it is not held in a buffer.
 */
#include "config/descmessages.h"

#include <cstdarg>
#include <cstdio>

#include "util/format_check.h"

namespace {

DescMessageSink& MessageSink()
{
    // A function-local static is built on first use, so SetDescMessageSink and the emitters share
    // one sink whatever the order in which statics are initialised.
    static DescMessageSink sink;
    return sink;
}

}  // namespace

void SetDescMessageSink(DescMessageSink sink)
{
    MessageSink() = std::move(sink);
}

namespace {

// To the installed sink, else to the stream.
void EmitDescText(const std::string& text, std::FILE* stream)
{
    if (MessageSink()) {
        MessageSink()(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
    }
}

}  // namespace

void DescMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    EmitDescText(text, stdout);
}

void DescError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    EmitDescText(text, stderr);
}

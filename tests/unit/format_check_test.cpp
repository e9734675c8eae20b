// Formats from resource files checked against the arguments the program
// gives them.
#include <gtest/gtest.h>

#include "util/format_check.h"

// Each args string holds one letter per argument the program passes, in order; a format fits only
// if its conversions match that string letter for letter, so a missing or extra argument fails
// just as a wrong kind does.
TEST(FormatCheck, ConversionsAgainstArguments)
{
    struct Case {
        const char* format;
        const char* args;
        bool fits;
    };
    // Length modifiers, star widths and precisions, positional arguments, floating and pointer
    // conversions, and a dangling % or flag all make a format unfit, even where the argument
    // letters seem to match.
    const Case cases[] = {
        {"", "", true},
        {"plain text", "", true},
        {"100%% done", "", true},
        {"%s", "s", true},
        {"Device %s: %s", "ss", true},
        {"%-17s|%.20s|%10.3s", "sss", true},
        {"%d%% sent, %d bytes/s", "dd", true},
        {"%05d %x %X %o %u %i %c", "ddddddd", true},
        {"on %s found %d", "sd", true},
        // Wrong kinds, counts or order.
        {"%d", "s", false},
        {"%s", "d", false},
        {"%d %s", "sd", false},
        {"%s", "ss", false},
        {"%s %s", "s", false},
        {"no conversion", "s", false},
        // Never fit: they read what is not there or write to memory.
        {"%n", "d", false},
        {"%s%n", "s", false},
        {"%ld", "d", false},
        {"%lld", "d", false},
        {"%hs", "s", false},
        {"%*d", "dd", false},
        {"%.*s", "ds", false},
        {"%1$s", "s", false},
        {"%f", "d", false},
        {"%p", "s", false},
        {"trailing %", "", false},
        {"%-", "", false},
        {"%5", "d", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFitsArguments(c.format, c.args), c.fits)
            << "format \"" << c.format << "\" with \"" << c.args << "\"";
}

TEST(FormatCheck, ReportsConversionKinds)
{
    // Each conversion gives its letter in order, %% gives none, and a conversion outside the
    // accepted kinds, such as %n, shows as '?'.
    EXPECT_EQ(FormatConversions("%s is %d%% %n"), "sd?");
    EXPECT_EQ(FormatConversions("%%"), "");
}

TEST(FormatCheck, FormatTextBuildsAnyLength)
{
    EXPECT_EQ(FormatText("%s %d", "lines", 42), "lines 42");
    EXPECT_EQ(FormatText("%s", ""), "");
    // With 5000 characters, the result must come back whole, not cut at some fixed buffer size.
    std::string longText(5000, 'x');
    EXPECT_EQ(FormatText("[%s]", longText.c_str()), "[" + longText + "]");
}

// The options dialog's rules without widgets: what an opening shows, what
// OK makes of the controls, and the about text.
#include <gtest/gtest.h>

#include <string>

#include "device/options.h"
#include "tests/support/program_state.h"
#include "ui/optdialog.h"
#include "util/items.h"
#include "util/settings.h"

namespace {

class OptionsFormTest : public ProgramStateTest {
protected:
};

// Each text is tried against a stored timeout of 42, and a rejected text leaves the 42 in place.
// From the cases, the stored value must end up between 1 and 3600. Leading blanks and a sign are
// allowed, but trailing ones are not. "010" is read as decimal 10, and "0x10" as hex 16.
TEST_F(OptionsFormTest, SearchTimeoutTextsOnOk)
{
    struct Case {
        const char* text;
        int expected;  // the old value is 42
    };
    // Rejected texts include "0" and "-3" (below 1), "3601" (above 3600), and "99999999999", which
    // ReadWholeInt clamps to 2147483647 and so still falls above 3600.
    const Case cases[] = {
        {"5", 5},          {" 7", 7},      {"+8", 8},   {"5x", 42},     {"", 42},
        {"0", 42},         {"-3", 42},     {"3600", 3600}, {"3601", 42}, {"99999999999", 42},
        {"010", 10},       {"0x10", 16},   {"7 ", 42},  {"0x", 42},     {"-0x10", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // The value is reset on every pass, so a rejected text is measured against 42 and not
        // against the previous case's result.
        ProgramSettings().LanSearchTimeout = 42;
        // The form comes from the current settings, so SearchTimeout is the only control that
        // differs from what is stored.
        OptionsForm form = OptionsToForm();
        form.SearchTimeout = c.text;
        ApplyOptionsForm(form);
        EXPECT_EQ(ProgramSettings().LanSearchTimeout, c.expected);
    }
}

TEST_F(OptionsFormTest, SliderClampsTheBlockSize)
{
    // The pairs are (stored block size, slider position). A size below 512 shows as 512 and one
    // above 1436 shows as 1436. OK writes the clamped value back.
    const std::pair<int, int> cases[] = {{100, 512}, {512, 512}, {1024, 1024}, {1436, 1436}, {9000, 1436}};
    for (auto [size, shown] : cases) {
        SCOPED_TRACE(size);
        ProgramSettings().TftpBlockSize = size;
        OptionsForm form = OptionsToForm();
        EXPECT_EQ(form.TftpSize, shown);
        ApplyOptionsForm(form);  // OK without a change stores what the slider shows
        EXPECT_EQ(ProgramSettings().TftpBlockSize, shown);
    }
}

TEST_F(OptionsFormTest, UserLevelShownAndStored)
{
    // Level 0 shows as not expert and stays 0. Every other level, including 2 and -1, shows as
    // expert, and OK stores it as 1.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}};
    for (auto [level, stored] : cases) {
        SCOPED_TRACE(level);
        ProgramSettings().UserLevel = level;
        OptionsForm form = OptionsToForm();
        EXPECT_EQ(form.Expert, level != 0);
        ApplyOptionsForm(form);
        EXPECT_EQ(ProgramSettings().UserLevel, stored);
    }
}

// Every toggle reaches its own option (no two swapped), any non-zero value
// shows as set and OK stores 0 or 1; the texts are taken as they stand.
TEST_F(OptionsFormTest, TogglesAndTextsReachTheirOptions)
{
    // Each pass sets exactly one toggle's option to 7 and all the others to 0. If two entries of
    // OptionToggles shared or swapped their member pointers, the form would show the wrong box
    // set.
    for (std::size_t on = 0; on < OptionToggles.size(); ++on) {
        SCOPED_TRACE(OptionToggles[on].Widget);
        for (std::size_t i = 0; i < OptionToggles.size(); ++i)
            ProgramSettings().*OptionToggles[i].Option = i == on ? 7 : 0;
        OptionsForm form = OptionsToForm();
        for (std::size_t i = 0; i < OptionToggles.size(); ++i)
            EXPECT_EQ(form.Toggles[i], i == on);
        ApplyOptionsForm(form);
        // The 7 read in is written back as 1, not as 7.
        EXPECT_EQ(ProgramSettings().*OptionToggles[on].Option, 1);
        // Clearing only this box and pressing OK again stores 0 for the same option.
        form.Toggles[on] = false;
        ApplyOptionsForm(form);
        EXPECT_EQ(ProgramSettings().*OptionToggles[on].Option, 0);
    }
    // The command texts go through unchanged, including an empty text, quotes and a semicolon.
    OptionsForm form = OptionsToForm();
    form.Telnet = "xterm -e telnet %A";
    form.Monitor = "";
    form.Browser = "browse \"%A\";other";
    ApplyOptionsForm(form);
    EXPECT_EQ(ProgramSettings().TelnetCommand, "xterm -e telnet %A");
    EXPECT_EQ(ProgramSettings().MonitorCommand, "");
    EXPECT_EQ(ProgramSettings().BrowserCommand, "browse \"%A\";other");
    // Unchanged options that the dialog does not show stay as they were.
    EXPECT_EQ(ProgramSettings().PrintCmd, "lpr");
    EXPECT_EQ(ProgramSettings().WarnSimple, 1);
}

TEST(AboutText, LinesAndBuildDate)
{
    // The argument form joins a name line, the platform, the version and the build date, with an
    // empty line before "Version" and before "Built".
    EXPECT_EQ(AboutText("Linux x86_64", "1.0.0", "2026-12-14"),
              "Ortelcraft\nLinux x86_64\n\nVersion 1.0.0\n\nBuilt 2026-12-14");
    // Compiler-style dates of the form "Mmm dd yyyy" become ISO dates, and a blank-padded day
    // gives two digits ("Jan  5" gives 05). An unknown month name, placeholder text or an empty
    // string is returned as it stands.
    const std::pair<const char*, const char*> dates[] = {
        {"Dec 14 2026", "2026-12-14"}, {"Jan  5 2027", "2027-01-05"}, {"Sep 30 1999", "1999-09-30"},
        {"Foo 14 2026", "Foo 14 2026"}, {"??? ?? ????", "??? ?? ????"}, {"", ""},
    };
    for (auto [compiler, iso] : dates)
        EXPECT_EQ(IsoBuildDate(compiler), iso) << compiler;
    // This build's text: the date in the locale's form, as every other date
    // the program shows; two empty lines.
    ProgramSettings().dateformat = "%d.%m.%Y";
    // LocaleBuildDate formats with ProgramSettings().dateformat, so "%d.%m.%Y" turns Jan 5 2027
    // into 05.01.2027.
    EXPECT_EQ(LocaleBuildDate("Jan  5 2027"), "05.01.2027");
    EXPECT_EQ(LocaleBuildDate("Foo 14 2026"), "Foo 14 2026");
    const std::string text = AboutText();
    EXPECT_EQ(text.rfind("Ortelcraft\n", 0), 0u);
    EXPECT_NE(text.find("\n\nVersion "), std::string::npos);
    // The offset 8 is the length of "\n\nBuilt ". What remains must be ten characters with dots at
    // positions 2 and 5, which is the dd.mm.yyyy shape of the format set above.
    const std::string built = text.substr(text.find("\n\nBuilt ") + 8);
    ASSERT_EQ(built.size(), 10u) << text;
    EXPECT_EQ(built[2], '.');
    EXPECT_EQ(built[5], '.');
    ProgramSettings().dateformat = "%m/%d/%y";
    // Even with "%y" the year comes out in four digits (2027).
    EXPECT_EQ(LocaleBuildDate("Jan  5 2027"), "01/05/2027");
}

TEST(ReadWholeInt, TypedNumberRule)
{
    // A leading 0 still means decimal, and 0x or 0X means hex. Blanks and a sign may come first.
    // Values beyond int are clamped to INT_MAX or INT_MIN and still count as read.
    const std::pair<const char*, int> good[] = {{"010", 10}, {"0x1F", 31}, {" -4", -4}, {"+0X10", 16},
                                                {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (auto [text, value] : good) {
        int out = 0;
        EXPECT_TRUE(ReadWholeInt(text, out)) << text;
        EXPECT_EQ(out, value) << text;
    }
    // On each of these failures the function returns false and leaves out untouched at 5.
    for (const char* text : {"", " ", "1 ", "0x", "1e3", "--1", "0x-1"}) {
        int out = 5;
        EXPECT_FALSE(ReadWholeInt(text, out)) << text;
        EXPECT_EQ(out, 5) << text;
    }
}

}  // namespace

// The language name and the date and time converters, in the C locale and
// in German and US English locales built for the tests (ORTEL_LOCPATH),
// checked against date(1) in the same locale.
#include <gtest/gtest.h>

#include <locale.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/program_state.h"
#include "tests/unit/test_locale.h"
#include "util/nls.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

// Sets the environment for the test's lifetime and restores it after.
class ScopedEnv {
public:
    // The old value is copied into old_ before setenv or unsetenv runs, because the pointer from
    // getenv may not stay valid after the environment changes. A null value unsets the variable
    // instead of setting it to an empty one.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the value seen at construction. A variable that was absent is unset again rather
    // than left empty, and one that was set to "" comes back as "", since old_ then holds an empty
    // string.
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // nullopt means the variable was not set when the object was built, which is different from
    // set but empty.
    std::optional<std::string> old_;
};

// Every Nls test starts from ProgramStateTest's state with the year wildcard text set, and ends
// with the test locale reset before that state is torn down.
class Nls : public ProgramStateTest {
public:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // This is the text that DateToLocale shows for a wildcard year and that the readers accept
        // as year 0000. The "5.3.****" cases below depend on it.
        AppRes.yearwildcardstring = "****";
    }
    void TearDown() override
    {
        // The locale is reset before the base TearDown runs, so the next test does not inherit
        // German or US formats.
        ResetTestLocale();
        ProgramStateTest::TearDown();
    }
    // Public so that the free function CheckTyped can switch locales through a test object.
    void UseLocale(const char* locale) { UseTestLocale(locale); }

    // The output of date(1) for a time in the current environment.
    static std::string Date(const std::string& when, const char* format)
    {
        // when is passed to date -d and format after '+'. For example, when "1999-03-05" with
        // format "%x" prints the locale's date for 5 March 1999. The child process inherits this
        // process's environment.
        std::string command = "date -d '" + when + "' '+" + format + "'";
        FILE* p = popen(command.c_str(), "r");
        std::string out;
        char buf[256];
        // The output is collected in chunks of up to 255 characters. If popen fails, the result
        // stays empty, and the caller's comparisons then fail instead of crashing.
        while (p && std::fgets(buf, sizeof buf, p))
            out += buf;
        if (p)
            pclose(p);
        // Only the single newline that ends date's output is removed, so that the result can be
        // compared with the converters' output.
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
};

struct DeviceDate {
    const char* device;  // DDMMYYYY
    const char* iso;     // the same for date(1)
};
// These dates include a leap day and 2068 and 1969, which sit on either side of the two-digit
// pivot: TypedDates reads "68" as 2068 and "69" as 1969.
constexpr std::array<DeviceDate, 5> kDates = {{
    {"05031999", "1999-03-05"},
    {"31122000", "2000-12-31"},
    {"29022024", "2024-02-29"},
    {"01012068", "2068-01-01"},
    {"10111969", "1969-11-10"},
}};

// These times cover midnight, noon and the minute before noon, where the en_US 12-hour form
// changes between AM and PM and shows hour 0 as 12.
constexpr std::array<const char*, 6> kTimes = {"00:00:00", "00:30:59", "09:05:00",
                                               "11:59:59", "12:00:00", "23:59:07"};

// ---- In German and US English, against date(1)

TEST_F(Nls, LocaleFormatsAgreeWithDate)
{
    for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(locale);
        UseLocale(locale);
        for (const DeviceDate& d : kDates) {
            SCOPED_TRACE(d.device);
            // date(1) is the reference for the locale's %x. The false argument asks for no
            // wildcard year.
            std::string shown = Date(d.iso, "%x");
            EXPECT_EQ(DateToLocale(d.device, false), shown);
            std::string back;
            // ASSERT stops the whole test if a shown date cannot be read back, because back would
            // be meaningless for the next check.
            ASSERT_TRUE(DateFromLocale(back, shown));
            EXPECT_EQ(back, d.device);
        }
        for (const char* t : kTimes) {
            SCOPED_TRACE(t);
            // Any fixed day works here, since only the time of day reaches %X.
            std::string when = std::string("2000-01-01 ") + t;
            std::string shown = Date(when, "%X");
            EXPECT_EQ(SecTimeToLocale(t), shown);
            std::string back;
            ASSERT_TRUE(SecTimeFromLocale(back, shown));
            EXPECT_EQ(back, t);
            // Without seconds the locale's form loses them and keeps the rest.
            std::string hm(t, 5);
            // The short form is only round-tripped and never compared with date(1), which has no
            // seconds-free conversion.
            std::string shortForm = TimeToLocale(hm);
            ASSERT_TRUE(TimeFromLocale(back, shortForm));
            EXPECT_EQ(back, hm);
        }
    }
}

TEST_F(Nls, LocaleFormsAfterExpansion)
{
    UseLocale("de_DE.UTF-8");
    EXPECT_EQ(ProgramSettings().dateformat, "%d.%m.%Y");
    // The settings hold the expanded formats, not the locale's shorthand.
    EXPECT_EQ(ProgramSettings().sectimeformat, "%H:%M:%S");  // the locale says "%T"
    EXPECT_EQ(ProgramSettings().timeformat, "%H:%M");
    EXPECT_EQ(TimeToLocale("23:59"), "23:59");

    UseLocale("en_US.UTF-8");
    EXPECT_EQ(ProgramSettings().dateformat, "%m/%d/%Y");
    EXPECT_EQ(ProgramSettings().sectimeformat, "%I:%M:%S %p");  // the locale says "%r"
    // The minutes format is the seconds format with "%S" and its separator removed, as the
    // StripSeconds test shows.
    EXPECT_EQ(ProgramSettings().timeformat, "%I:%M %p");
    EXPECT_EQ(TimeToLocale("23:59"), "11:59 PM");
    // Hour 0 in the 12-hour form is shown as 12 with AM.
    EXPECT_EQ(TimeToLocale("00:05"), "12:05 AM");
}

// Each entry is one typed input and its expected result. device is only compared when ok is true.
struct Typed {
    const char* locale;
    const char* text;
    bool ok;
    const char* device;  // when ok
};

// Reads each typed text in its locale; a refused text leaves out as it was.
template <std::size_t N>
void CheckTyped(Nls& test, const Typed (&cases)[N], bool (*read)(std::string&, std::string_view))
{
    for (const Typed& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " '" + c.text + "'");
        test.UseLocale(c.locale);
        // out starts as a marker, so that a reader which writes to out while refusing the text is
        // caught.
        std::string out = "unchanged";
        EXPECT_EQ(read(out, c.text), c.ok);
        EXPECT_EQ(out, c.ok ? c.device : "unchanged");
    }
}

TEST_F(Nls, TypedDates)
{
    // These cases show the rules DateFromLocale keeps. Two-digit years pivot between 68 (giving
    // 20xx) and 69 (giving 19xx). A single digit like 9 gives 2009, and a missing year gives the
    // wildcard year 0000. 2000 is a leap year but 1900 is not. Out-of-range days or months, a
    // wrong separator, three- or five-digit years and a day too large for any integer are refused.
    const Typed cases[] = {
        {"de_DE.UTF-8", "5.3.1999", true, "05031999"},
        {"de_DE.UTF-8", "5.3.99", true, "05031999"},
        {"de_DE.UTF-8", "05.03.68", true, "05032068"},
        {"de_DE.UTF-8", "05.03.69", true, "05031969"},
        {"de_DE.UTF-8", "5.3.9", true, "05032009"},
        {"de_DE.UTF-8", "5.3.", true, "05030000"},        // no year: the wildcard year
        {"de_DE.UTF-8", "5.3.****", true, "05030000"},
        {"de_DE.UTF-8", "29.2.2000", true, "29022000"},
        {"de_DE.UTF-8", "29.2.1900", false, ""},
        {"de_DE.UTF-8", "31.4.2001", false, ""},
        {"de_DE.UTF-8", "0.3.2001", false, ""},
        {"de_DE.UTF-8", "5.13.2001", false, ""},
        {"de_DE.UTF-8", "5.3.199", false, ""},            // three digits: no pivot fits
        {"de_DE.UTF-8", "5.3.19999", false, ""},
        {"de_DE.UTF-8", "5/3/1999", false, ""},           // literal mismatch
        {"de_DE.UTF-8", "99999999999999999999.3.1999", false, ""},
        {"en_US.UTF-8", "3/5/99", true, "05031999"},
        {"en_US.UTF-8", "12/31/2000", true, "31122000"},
        {"en_US.UTF-8", "31/12/2000", false, ""},
        {"en_US.UTF-8", "", false, ""},
    };
    CheckTyped(*this, cases, DateFromLocale);
}

TEST_F(Nls, TypedTimes)
{
    // The minutes form accepts an hour alone (":00" is added) and single-digit parts, and reads AM
    // or PM in any case. In en_US a text that ends before AM or PM is taken as AM. Hour 12 with AM
    // gives 00 and with PM gives 12. An hour of 24 or minutes of 60 are refused.
    const Typed cases[] = {
        {"de_DE.UTF-8", "12:30", true, "12:30"},
        {"de_DE.UTF-8", "7:5", true, "07:05"},
        {"de_DE.UTF-8", "12", true, "12:00"},
        {"de_DE.UTF-8", "12.30", false, ""},
        {"de_DE.UTF-8", "24:00", false, ""},
        {"de_DE.UTF-8", "12:60", false, ""},
        {"en_US.UTF-8", "11:59 PM", true, "23:59"},
        {"en_US.UTF-8", "11:59 pm", true, "23:59"},
        {"en_US.UTF-8", "12:00 AM", true, "00:00"},
        {"en_US.UTF-8", "12:00 PM", true, "12:00"},
        {"en_US.UTF-8", "9:15", true, "09:15"},          // AM when the text stops early
        {"en_US.UTF-8", "13:00 PM", false, ""},
        {"en_US.UTF-8", "11:00 XM", false, ""},
    };
    CheckTyped(*this, cases, TimeFromLocale);
    UseLocale("en_US.UTF-8");
    std::string out;
    ASSERT_TRUE(SecTimeFromLocale(out, "12:00:01 AM"));
    EXPECT_EQ(out, "00:00:01");
    // A seconds value of 60 is refused in the 12-hour form as well.
    EXPECT_FALSE(SecTimeFromLocale(out, "11:59:60 PM"));
}

// Values given as finished (a field's OK, the clock's OK): every part given
// as digits and nothing left over, so that nothing reaches a device that the
// user did not type.
TEST_F(Nls, FinishedTimesGiveEveryPart)
{
    // FullTimeFromLocale is stricter than TimeFromLocale. Hours and minutes must both have
    // two-digit minutes, nothing may follow, and en_US needs a complete AM or PM. That is why
    // "9:15" is accepted by the lenient reader and refused here.
    const Typed times[] = {
        {"de_DE.UTF-8", "12:30", true, "12:30"},
        {"de_DE.UTF-8", "7:05", true, "07:05"},
        {"de_DE.UTF-8", ":", false, ""},
        {"de_DE.UTF-8", "6:", false, ""},
        {"de_DE.UTF-8", "2", false, ""},
        {"de_DE.UTF-8", "12:3", false, ""},                // minutes half typed
        {"de_DE.UTF-8", "12:3x", false, ""},
        {"de_DE.UTF-8", "12:30x", false, ""},              // left over
        {"de_DE.UTF-8", ":30", false, ""},
        {"de_DE.UTF-8", "123:30", false, ""},
        {"de_DE.UTF-8", "24:00", false, ""},
        {"en_US.UTF-8", "11:59 PM", true, "23:59"},
        {"en_US.UTF-8", "9:15", false, ""},                // AM or PM?
        {"en_US.UTF-8", "9:15 P", false, ""},
    };
    CheckTyped(*this, times, FullTimeFromLocale);
    // For the clock, missing seconds become 00, but a trailing ':' or a single seconds digit is
    // refused. So is text left over after the seconds, which a following tick's text would add.
    const Typed clock[] = {
        {"de_DE.UTF-8", "12:34:56", true, "12:34:56"},
        {"de_DE.UTF-8", "12:34", true, "12:34:00"},        // no seconds: 0
        {"de_DE.UTF-8", "12:34:", false, ""},
        {"de_DE.UTF-8", "12:34:5", false, ""},
        {"de_DE.UTF-8", "12:34:5601:28:52", false, ""},    // a tick's text behind the typed one
        {"en_US.UTF-8", "11:59:07 PM", true, "23:59:07"},
        {"en_US.UTF-8", "11:59:07", false, ""},
    };
    CheckTyped(*this, clock, FullSecTimeFromLocale);
}

TEST_F(Nls, FinishedDatesGiveEveryPart)
{
    // Without the wildcard flag, a finished date needs a two- or four-digit year with nothing
    // around it. A missing year or the wildcard "****" is refused.
    const Typed dates[] = {
        {"de_DE.UTF-8", "5.3.1999", true, "05031999"},
        {"de_DE.UTF-8", "05.03.99", true, "05031999"},
        {"de_DE.UTF-8", "5.3.", false, ""},
        {"de_DE.UTF-8", "5.3.9", false, ""},
        {"de_DE.UTF-8", "5.3.199", false, ""},
        {"de_DE.UTF-8", "5.3.1999x", false, ""},
        {"de_DE.UTF-8", "5.3.x1999", false, ""},
        {"de_DE.UTF-8", "5.3.****", false, ""},
        {"de_DE.UTF-8", "123.3.1999", false, ""},
        {"en_US.UTF-8", "12/28/2000", true, "28122000"},
        {"en_US.UTF-8", "12/28", false, ""},
    };
    // A lambda wraps the call because FullDateFromLocale takes a third argument (see below). A
    // lambda without captures converts to the function pointer that CheckTyped expects, with the
    // third argument left at its default.
    CheckTyped(*this, dates, [](std::string& out, std::string_view text) { return FullDateFromLocale(out, text); });
    // A field whose year is a wildcard may leave the year out or show it so.
    const Typed wildcard[] = {
        {"de_DE.UTF-8", "5.3.****", true, "05030000"},
        {"de_DE.UTF-8", "5.3.", true, "05030000"},
        {"de_DE.UTF-8", "5.3.2001", true, "05032001"},
        {"de_DE.UTF-8", "5.3.**", false, ""},
        {"de_DE.UTF-8", "5..2001", false, ""},
    };
    CheckTyped(*this, wildcard,
               [](std::string& out, std::string_view text) { return FullDateFromLocale(out, text, true); });
}

// The date rule names the parts in the order the locale writes them.
TEST_F(Nls, DateRuleNamesThePartsInTheLocalesOrder)
{
    // Loads the resources so that DateRuleText has its sentence to fill. The path comes from the
    // build's ORTEL_SHARE_DIR.
    LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    UseLocale("en_US.UTF-8");
    EXPECT_EQ(DateRuleText(), "A date is given as month, day and year, as in 12/28/2000.");
    UseLocale("de_DE.UTF-8");
    EXPECT_EQ(DateRuleText(), "A date is given as day, month and year, as in 28.12.2000.");
}

// ---- Without a locale

TEST_F(Nls, CLocale)
{
    // LC_ALL is cleared so that LANG and LC_TIME, both unset until the end of the test, are the
    // only inputs left. initnls then sets up the C locale.
    unsetenv("LC_ALL");
    ScopedEnv lang("LANG", nullptr), time("LC_TIME", nullptr);
    initnls();
    EXPECT_EQ(ProgramSettings().dateformat, "%m/%d/%y");
    // Although the format has %y, the device's four-digit year is written in full, while reading
    // "99" goes through the pivot to 1999.
    EXPECT_EQ(DateToLocale("05031999", false), "03/05/1999");  // the year as given
    std::string out;
    ASSERT_TRUE(DateFromLocale(out, "03/05/99"));
    EXPECT_EQ(out, "05031999");
    EXPECT_EQ(SecTimeToLocale("23:59:07"), "23:59:07");
    // Missing device digits leave their parts empty but keep the separators. For example, "0503"
    // gives "03/05/" and an empty text gives "//".
    EXPECT_EQ(DateToLocale("0503", false), "03/05/");
    EXPECT_EQ(DateToLocale("", false), "//");
}

TEST_F(Nls, YearWildcard)
{
    // Sets the format directly, without any locale, so that only the wildcard handling is
    // exercised.
    ProgramSettings().dateformat = "%d.%m.%Y";
    // The wildcard flag decides whether year 0000, or no year at all, shows as "****". Without the
    // flag, 0000 is printed as digits.
    EXPECT_EQ(DateToLocale("05030000", true), "05.03.****");
    EXPECT_EQ(DateToLocale("0503", true), "05.03.****");
    EXPECT_EQ(DateToLocale("05030000", false), "05.03.0000");
    EXPECT_EQ(DateToLocale("05031999", true), "05.03.1999");
    // What the wildcard shows reads back as the wildcard year.
    std::string out;
    ASSERT_TRUE(DateFromLocale(out, DateToLocale("05030000", true)));
    EXPECT_EQ(out, "05030000");
}

TEST_F(Nls, ConversionLettersInAnyCase)
{
    // Conversion letters are read without regard to case. In a date format, d, m and y are day,
    // month and year. In a time format, h, m and s are hour, minute and second, so %m means
    // minutes there.
    ProgramSettings().dateformat = "%D-%M-%y";
    EXPECT_EQ(DateToLocale("05031999", false), "05-03-1999");
    ProgramSettings().sectimeformat = "%h.%m.%s";
    EXPECT_EQ(SecTimeToLocale("23:59:07"), "23.59.07");
    std::string out;
    ASSERT_TRUE(SecTimeFromLocale(out, "23.59.07"));
    EXPECT_EQ(out, "23:59:07");
}

// Tests that change the settings' formats or language start and end with
// the defaults.
class NlsFormat : public ProgramStateTest {};
class NlsLanguage : public ProgramStateTest {};

TEST_F(NlsFormat, Normalize)
{
    // NormalizeTimeFormat keeps %p only while the AM text is set (see the end of this test), so
    // both texts are given first.
    ProgramSettings().AmString = "AM";
    ProgramSettings().PmString = "PM";
    // These cases show the normalizing rules. %T, %R and %r are expanded, the zone conversions %Z
    // and %z are dropped with their space, O modifiers are dropped, and %P becomes %p. Literal
    // text, including non-ASCII text, is kept. An unknown conversion or a trailing '%' makes the
    // whole format fall back to "%H:%M:%S".
    const std::pair<const char*, const char*> times[] = {
        {"%T", "%H:%M:%S"},
        {"%R", "%H:%M"},
        {"%r", "%I:%M:%S %p"},
        {"%I:%M:%S %p %Z", "%I:%M:%S %p"},
        {"%Z %I:%M:%S %p", "%I:%M:%S %p"},
        {"kl. %H.%M %z", "kl. %H.%M"},
        {"%OH:%OM:%OS", "%H:%M:%S"},
        {"%l:%M:%S %P", "%l:%M:%S %p"},
        {"%H\u6642%M\u5206%S\u79d2", "%H\u6642%M\u5206%S\u79d2"},
        {"%a %H:%M", "%H:%M:%S"},  // an unknown conversion
        {"%H:%M:%", "%H:%M:%S"},
    };
    for (auto [in, want] : times)
        EXPECT_EQ(NormalizeTimeFormat(in, ""), want) << in;
    // The second argument is used as the expansion of %r. If it is empty or itself "%r", the
    // default 12-hour form is used.
    EXPECT_EQ(NormalizeTimeFormat("%r", "%I.%M.%S %p"), "%I.%M.%S %p");
    EXPECT_EQ(NormalizeTimeFormat("%r", "%r"), "%I:%M:%S %p");

    // For dates, the '-' padding flag and O modifiers are dropped, and %F and %D are expanded. %e
    // is kept. A format with a month or weekday name falls back to "%d.%m.%Y".
    const std::pair<const char*, const char*> dates[] = {
        {"%d.%m.%Y", "%d.%m.%Y"},
        {"%-d/%-m/%y", "%d/%m/%y"},
        {"%F", "%Y-%m-%d"},
        {"%D", "%m/%d/%y"},
        {"%Oy/%Om/%Od", "%y/%m/%d"},
        {"%e.%m.%Y", "%e.%m.%Y"},
        {"%d %b, %Y", "%d.%m.%Y"},
        {"%A %d %b %Y", "%d.%m.%Y"},
    };
    for (auto [in, want] : dates)
        EXPECT_EQ(NormalizeDateFormat(in), want) << in;

    // A 12-hour clock without the locale's AM and PM texts cannot be read.
    ProgramSettings().AmString.clear();
    EXPECT_EQ(NormalizeTimeFormat("%I:%M:%S %p", ""), "%H:%M:%S");
    // Restores the AM text set above for anything later in this test.
    ProgramSettings().AmString = "AM";
}

TEST_F(NlsFormat, StripSeconds)
{
    // StripSeconds removes %S or %s together with the separator before it. "%%S" is a literal
    // percent sign followed by S, so it is kept, and "%S" alone leaves an empty format.
    const std::pair<const char*, const char*> cases[] = {
        {"%H:%M:%S", "%H:%M"},
        {"%I:%M:%S %p", "%I:%M %p"},
        {"%H.%M", "%H.%M"},
        {"%H:%M:%s", "%H:%M"},
        {"%%S %H:%M", "%%S %H:%M"},
        {"%S", ""},
    };
    for (auto [in, want] : cases)
        EXPECT_EQ(StripSeconds(in), want) << in;
}

TEST_F(NlsLanguage, FromEnvironment)
{
    // All three variables are cleared for the test and restored afterwards. With none of them set,
    // the language text is "EN".
    ScopedEnv messages("LC_MESSAGES", nullptr), all("LC_ALL", nullptr), lang("LANG", nullptr);
    EXPECT_EQ(LanguageTextFromEnvironment(), "EN");
    setenv("LANG", "de_DE", 1);
    // initnls reads the environment again. LanguageName only changes after this call.
    initnls();
    EXPECT_EQ(ProgramSettings().LanguageName, "Deutsch");
    setenv("LC_MESSAGES", "fr", 1);
    initnls();
    EXPECT_EQ(ProgramSettings().LanguageName, "Francais");
    setenv("LC_ALL", "it_IT", 1);
    EXPECT_EQ(LanguageTextFromEnvironment(), "fr");  // LC_MESSAGES comes first
    // LC_MESSAGES is checked before LC_ALL, but an empty value is skipped so that LC_ALL is used.
    setenv("LC_MESSAGES", "", 1);  // empty counts as not set
    EXPECT_EQ(LanguageTextFromEnvironment(), "it_IT");

    // The language code is matched without regard to case ("DE", "nL_be"). Unknown codes, a single
    // letter, an empty text and "C" all give English.
    const std::pair<const char*, const char*> names[] = {
        {"de_DE", "Deutsch"}, {"DE", "Deutsch"}, {"fr_FR.UTF-8", "Francais"}, {"it", "Italiano"},
        {"nL_be", "Dutch"},   {"pt_BR", "English"}, {"d", "English"},        {"", "English"},
        {"C", "English"},
    };
    for (auto [text, want] : names)
        EXPECT_EQ(LanguageFromText(text), want) << text;
}

}  // namespace

// Setting a device's clock without widgets: the request names for the PC's
// clock and for typed values in the C, German and US English locales, the
// checks while typing, and the dialog's one-second clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "device/device.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "tests/unit/test_locale.h"
#include "ui/settime.h"
#include "util/nls.h"

namespace {

// 5 March 2024, 07:08:09 UTC.
constexpr std::time_t kMoment = 1709622489;

class SetTimeRules : public ProgramStateTest {
protected:
    // TZ=UTC with tzset makes kMoment read as 07:08:09 on 5 March in every run, whatever the
    // host's zone.
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        // The locale is restored before the base teardown so later tests do not inherit it.
        ResetTestLocale();
        ProgramStateTest::TearDown();
    }
    void UseLocale(const char* locale) { UseTestLocale(locale); }
};

TEST_F(SetTimeRules, SystemTimeRequest)
{
    const std::string part = SystemTimePart(kMoment);
    // "time_p", then hours, minutes and seconds, then day, month and four-digit year: 07 08 09 05
    // 03 2024.
    EXPECT_EQ(part, "time_p07080905032024");
    // Ten seconds later only the seconds change, 09 to 19.
    EXPECT_EQ(SystemTimePart(kMoment + 10), "time_p07081905032024");
}

TEST_F(SetTimeRules, FieldsShowThePcClockInTheLocale)
{
    struct Case {
        const char* locale;
        const char* date;
        const char* time;
    };
    // C and en_US put the month first, German the day with '.', and en_US adds AM or PM to a
    // 12-hour time.
    const Case cases[] = {
        {"C", "03/05/2024", "07:08:09"},
        {"de_DE.UTF-8", "05.03.2024", "07:08:09"},
        {"en_US.UTF-8", "03/05/2024", "07:08:09 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        UseLocale(c.locale);
        ClockFields fields = ClockFieldsAt(kMoment);
        EXPECT_EQ(fields.date, c.date);
        EXPECT_EQ(fields.time, c.time);
        // What the fields show reads back as the same moment.
        std::string part;
        // What ClockFieldsAt shows must parse back through TypedTimePart to the same request.
        ASSERT_TRUE(TypedTimePart(fields.date, fields.time, part));
        EXPECT_EQ(part, SystemTimePart(kMoment));
    }
}

TEST_F(SetTimeRules, TypedValues)
{
    struct Case {
        const char* locale;
        const char* date;
        const char* time;
        const char* part;  // nullptr: OK refuses
    };
    // Year 24 gives 2024 and 70 gives 1970; missing seconds count as 00 but minutes need two
    // digits; impossible dates and 24:00 are refused; in en_US 12 AM is hour 00, 12 PM hour 12,
    // "pm" counts like "PM" and 13 PM is refused.
    const Case cases[] = {
        {"C", "03/05/24", "07:08:09", "time_p07080905032024"},  // two-digit year, four digits sent
        {"C", "3/5/1999", "7:08", "time_p07080005031999"},      // seconds 0
        {"C", "3/5/1999", "7:8", nullptr},                      // minutes of one digit
        {"C", "03/05/70", "23:59:59", "time_p23595905031970"},
        {"C", "03/05", "07:08:09", nullptr},                    // no year
        {"C", "03/05/2024", "07", nullptr},                     // no minutes
        {"C", "", "07:08:09", nullptr},
        {"C", "02/30/2024", "07:08:09", nullptr},
        {"C", "03/05/2024", "24:00:00", nullptr},
        {"de_DE.UTF-8", "5.3.2024", "23:59:07", "time_p23590705032024"},
        {"de_DE.UTF-8", "29.2.2024", "0:00", "time_p00000029022024"},
        {"de_DE.UTF-8", "29.2.2024", "0:0", nullptr},
        {"de_DE.UTF-8", "31.2.2024", "12:00:00", nullptr},  // 31 February
        {"de_DE.UTF-8", "05.03.", "12:00:00", nullptr},
        {"en_US.UTF-8", "03/05/2024", "07:08:09 PM", "time_p19080905032024"},
        {"en_US.UTF-8", "03/05/2024", "12:00:00 AM", "time_p00000005032024"},
        {"en_US.UTF-8", "03/05/2024", "12:30:00 pm", "time_p12300005032024"},
        {"en_US.UTF-8", "03/05/2024", "07:08:09", nullptr},  // AM or PM missing
        {"en_US.UTF-8", "03/05/2024", "13:00:00 PM", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.date + "\" \"" + c.time + "\"");
        UseLocale(c.locale);
        // A refused input must leave part as "untouched".
        std::string part = "untouched";
        EXPECT_EQ(TypedTimePart(c.date, c.time, part), c.part != nullptr);
        EXPECT_EQ(part, c.part ? c.part : "untouched");
    }
}

TEST_F(SetTimeRules, ChecksWhileTyping)
{
    struct Step {
        const char* locale;
        bool date;  // the date field, else the time field
        const char* text;
        // Byte range of text replaced by inserted.
        std::size_t start, end;
        const char* inserted;
        bool accepted;
    };
    // Only characters and shape are checked: "77" as a day passes, partial entries such as one
    // digit or "07:08:09 " still waiting for AM or PM pass, and only the locale's separators are
    // accepted.
    const Step steps[] = {
        {"de_DE.UTF-8", true, "05.03.2024", 2, 3, "x", false},   // a letter for the '.'
        {"de_DE.UTF-8", true, "05.03.2024", 2, 3, "/", false},
        {"de_DE.UTF-8", true, "05.03.2024", 0, 1, "1", true},    // a digit, the rest kept
        {"de_DE.UTF-8", true, "", 0, 0, "5", true},              // a day alone
        {"de_DE.UTF-8", true, "05.03.20", 8, 8, "2", true},      // a third year digit
        {"de_DE.UTF-8", true, "05.03.2024", 0, 2, "77", true},   // out of range passes
        {"de_DE.UTF-8", true, "05.03.2024", 0, 10, "", true},
        {"de_DE.UTF-8", false, "07:08:09", 2, 3, ".", false},
        {"de_DE.UTF-8", false, "07:08:09", 7, 8, "", true},
        {"C", true, "03/05/2024", 2, 3, "-", false},
        {"C", true, "03/05/2024", 3, 5, "", true},
        {"C", false, "07:08:09", 0, 0, "a", false},
        {"en_US.UTF-8", false, "07:08:09 A", 10, 10, "M", true},
        {"en_US.UTF-8", false, "07:08:09 ", 9, 9, "p", true},    // PM begun
        {"en_US.UTF-8", false, "07:08:09 ", 9, 9, "x", false},
        {"en_US.UTF-8", true, "03/05/2024", 2, 3, ".", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.locale) + " \"" + s.text + "\" +\"" + s.inserted + "\"");
        UseLocale(s.locale);
        std::string text = TextAfterChange(s.text, s.start, s.end, s.inserted);
        EXPECT_EQ(s.date ? DateChangeFits(text) : TimeChangeFits(text), s.accepted) << text;
    }
    UseLocale("de_DE.UTF-8");
    // A date text of 99 characters still fits, one of 100 does not.
    EXPECT_TRUE(DateChangeFits(std::string(99, '1')));
    EXPECT_FALSE(DateChangeFits(std::string(100, '1')));
    // Out-of-range positions are clamped: a start past the end appends, and an end before the
    // start removes nothing.
    EXPECT_EQ(TextAfterChange("abc", 5, 9, "x"), "abcx");
    EXPECT_EQ(TextAfterChange("abc", 2, 1, "x"), "abxc");
}

using ClockTimerTest = ProgramStateTest;

TEST_F(ClockTimerTest, StopInvalidatesThePendingTick)
{
    std::vector<WorkProc> timers;
    std::vector<unsigned long> delays;
    // Timers are stored instead of run, so the test fires each by hand and sees whether it arms
    // the next.
    TestDeviceWork().addWorkTimer = [&](unsigned long ms, WorkProc proc) {
        delays.push_back(ms);
        timers.push_back(std::move(proc));
    };
    int ticks = 0;
    {
        ClockTimer clock([&] { ++ticks; });
        clock.Start();
        clock.Start();  // running already: no second timer
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(delays[0], 1000u);
        timers[0]();
        EXPECT_EQ(ticks, 1);
        ASSERT_EQ(timers.size(), 2u);  // re-armed

        clock.Stop();
        // After Stop the queued timer does nothing and arms no next one.
        timers[1]();  // due after the stop
        EXPECT_EQ(ticks, 1);
        EXPECT_EQ(timers.size(), 2u);

        clock.Start();
        clock.Stop();
        clock.Start();
        ASSERT_EQ(timers.size(), 4u);
        // Start after Stop arms a new timer; the earlier one still queued stays dead, and only
        // timers[3] ticks and re-arms as timers[4].
        timers[2]();  // from the run that was stopped
        EXPECT_EQ(ticks, 1);
        timers[3]();
        EXPECT_EQ(ticks, 2);
        EXPECT_TRUE(clock.Running());
        clock.Stop();
        EXPECT_FALSE(clock.Running());
        // Started again, arming timers[5], just before the clock goes out of scope.
        clock.Start();
    }
    // Due after the clock went with its dialog, running.
    ASSERT_EQ(timers.size(), 6u);
    timers[5]();
    // Fired after the clock's destruction, the timer ticks nothing and arms nothing.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(timers.size(), 6u);
}

}  // namespace

// The device clock in the real program, on a test LAN with one simulated
// device: the device is marked (Edit, Mark all), Extras, Device clock opens
// the dialog for it, and its OK sends the PC's time, which the simulator
// receives.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>

#include "tests/e2e/program.h"
#include "tests/net/devsim_host.h"
#include "tests/net/net_fixture.h"
#include "tests/net/served.h"
#include "ui/settime.h"
#include "util/format_check.h"

namespace {

using namespace e2e;

constexpr std::size_t kEditMenu = 1;
constexpr std::size_t kExtrasMenu = 3;

class SetTimeEndToEnd : public EndToEndTest {
protected:
    SetTimeEndToEnd() : EndToEndTest("settime_e2e", false) {}

    // The simulated device in the program's list, before it starts.
    void ListDevice(const DevsimHost& sim)
    {
        WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nDevice \"Clocked\" \"\" \"on the LAN\" 1 \"" + sim.Addr() +
                                 "\" 1 2\n");
    }
    // The device marked (Edit, Mark all) and the clock dialog opened for it
    // (Extras, Device clock): the dialog's window, 0 with a test failure
    // when it did not show.
    Window OpenClock(Program& p, Window& main)
    {
        main = WaitForMain(p);
        if (!main)
            return 0;
        EXPECT_EQ(ChooseByKeys(screen_, main, kEditMenu, {"m"}), "") << "Mark all";
        EXPECT_TRUE(MenusDown(screen_)) << "the Edit menu stayed up";
        EXPECT_EQ(ChooseByKeys(screen_, main, kExtrasMenu, {"c"}), "") << "Device clock";
        Window dialog = WaitForBox(FormatText(texts_.settimetitle, "Clocked").c_str());
        EXPECT_TRUE(dialog) << "the clock dialog did not show";
        // The program and this test read the same local time.
        unsetenv("TZ");
        tzset();
        return dialog;
    }
};

TEST_F(SetTimeEndToEnd, DeviceClockSendsThePcTime)
{
    ORTEL_REQUIRE_LAN();
    DevsimHost sim;
    ListDevice(sim);
    Program p(home_, true);
    Window main = 0;
    Window dialog = OpenClock(p, main);
    ASSERT_TRUE(dialog);

    std::set<std::string> possible;
    const std::time_t before = std::time(nullptr);
    Key(dialog, "Return");  // OK, the dialog's default button
    ASSERT_TRUE(WaitUntil([&] { return !sim.TimeSet().empty(); })) << sim.Log();
    const std::time_t after = std::time(nullptr);
    // The fields showed the clock of up to a second before.
    for (std::time_t t = before - 2; t <= after; ++t)
        possible.insert(SystemTimePart(t).substr(6));
    EXPECT_TRUE(possible.count(sim.TimeSet())) << sim.TimeSet();
    // The simulator logs the request once it has answered it, the dialog goes
    // once the program has the answer.
    EXPECT_TRUE(WaitUntil([&] { return sim.Log().find("time_p ok") != std::string::npos; })) << sim.Log();
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));

    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
}

// Where the Time field is in the 300 x 240 dialog.
constexpr int kTimeX = 200, kTimeY = 100;

// A time typed over a selection made in the Time field: the clock's tick
// neither replaces the text nor drops the selection, so the device gets
// exactly the typed time.  A time with parts missing gets the box that
// names the field and the rule, and nothing is sent.
TEST_F(SetTimeEndToEnd, ATimeTypedOverASelectionIsSentAsTypedAndAHalfTimeIsRefused)
{
    ORTEL_REQUIRE_LAN();
    DevsimHost sim;
    ListDevice(sim);
    Program p(home_, true);
    Window main = 0;
    Window dialog = OpenClock(p, main);
    ASSERT_TRUE(dialog);
    menukeys::WaitStill(screen_.display(), dialog);

    // Half a time: the box, the dialog stays, nothing is sent.
    Click(dialog, kTimeX, kTimeY);
    Key(dialog, "Home");
    Key(dialog, "shift+End");
    Xdotool({"type", "--delay", "40", "12:3"});
    Key(dialog, "Return");
    Window box = WaitForBox(texts_.errortitle);
    ASSERT_TRUE(box);
    menukeys::WaitStill(screen_.display(), box);
    Shot(box, "settime_refused_time");
    EXPECT_TRUE(screen_.Viewable(dialog));
    Key(box, "Return");
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
    ASSERT_TRUE(HandledSoFar(screen_, main));
    testnet::ServedSoFar(sim.Addr(), [&] { return sim.Log(); });
    EXPECT_EQ(sim.TimeSet(), "") << sim.Log();

    // The same field selected again, two ticks later, typed over.
    Key(dialog, "Home");
    Key(dialog, "shift+End");
    // The clock ticks twice while the selection is held: the time is what
    // is tested here.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    Xdotool({"type", "--delay", "40", "12:34:56"});
    Shot(dialog, "settime_typed_over_selection");
    const std::string today = SystemTimePart(std::time(nullptr)).substr(12);
    Key(dialog, "Return");
    ASSERT_TRUE(WaitUntil([&] { return !sim.TimeSet().empty(); })) << sim.Log();
    EXPECT_EQ(sim.TimeSet(), "123456" + today);

    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
}

}  // namespace

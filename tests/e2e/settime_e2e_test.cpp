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
#include "ui/settime.h"
#include "util/format_check.h"

namespace {

using namespace e2e;

constexpr std::size_t kEditMenu = 1;
constexpr std::size_t kExtrasMenu = 3;

class SetTimeEndToEnd : public EndToEndTest {
protected:
    SetTimeEndToEnd() : EndToEndTest("settime_e2e", false) {}
};

TEST_F(SetTimeEndToEnd, DeviceClockSendsThePcTime)
{
    ORTEL_REQUIRE_LAN();
    DevsimHost sim;
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nDevice \"Clocked\" \"\" \"on the LAN\" 1 \"" + sim.Addr() +
                             "\" 1 2\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);

    ASSERT_EQ(ChooseByKeys(screen_, main, kEditMenu, {"m"}), "") << "Mark all";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(ChooseByKeys(screen_, main, kExtrasMenu, {"c"}), "") << "Device clock";
    Window dialog = WaitForBox(FormatText(texts_.settimetitle, "Clocked").c_str());
    ASSERT_TRUE(dialog) << "the clock dialog did not show";

    // The program and this test read the same local time.
    unsetenv("TZ");
    tzset();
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

}  // namespace

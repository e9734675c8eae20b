// The wait box and the error box of the device check, on an Xvfb server of
// its own, against the device simulator on the test LAN (and the console
// simulator for a serial device).
#include <gtest/gtest.h>  // before the X headers, which define None
#include <Xm/MessageB.h>
#include <fcntl.h>

#include <chrono>

#include "device/serial.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "device/tftp.h"
#include "tests/display/harness.h"
#include "tests/net/sysinfo_sims.h"
#include "tests/support/program_state.h"
#include "tests/sim/console_sim.h"
#include "tests/support/test_ui.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

using testnet::Seconds;
using Clock = std::chrono::steady_clock;

const std::string kAnswer = "name: slow\r\ndevice: R 1\r\nip-address: 192.0.2.11\r\n";

using harness::After;

// Reads the pixmap that the message box's symbol label shows right now. p starts as None, so a box
// whose label has no pixmap gives None. The wait test compares the result against the frames of
// the wait animation.
Pixmap Symbol(Widget box)
{
    Pixmap p = None;
    XtVaGetValues(XmMessageBoxGetChild(box, XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap, &p, nullptr);
    return p;
}

// Each test gets a fresh program state, requires the test LAN, opens the application with its main
// form, and only then wires in the sysinfo boxes, since they attach to the opened application.
class SysinfoBoxes : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        harness::OpenAppWithMainForm();
        WireSysinfoBoxes();
    }
    void TearDown() override
    {
        // Boxes a test left up are hidden, and pending events are let through with Settle, before
        // the program state under them is torn down.
        harness::HideShownBoxes();
        harness::Settle();
        ProgramStateTest::TearDown();
    }

    // Starts simulator k (0 or 1) answering kAnswer, with the given fault flags. It returns the
    // address of that LAN device, which the tests pass to AddLanDevice.
    const std::string& Start(std::size_t k, const std::vector<std::string>& flags)
    {
        return sims_.Start(k, kAnswer, flags);
    }

    SysinfoSims sims_;
};

TEST_F(SysinfoBoxes, WaitBoxFromTheFirstSecondAnimatedUntilTheAnswer)
{
    // A first request makes the box; a quick answer never shows it.
    DevicePtr quick = AddLanDevice(Start(1, {}), 3);
    // The quick device answers within its 3 s, so the check makes the wait box under the wait
    // title but never manages it.
    CheckDevice(quick);
    ASSERT_EQ(quick->State, eDevState_Ok);
    Widget box = harness::BoxNamed(AppRes.waittitle);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(harness::Managed(box));

    // With --no-oack and a 3000 ms delay the answer comes about 3 s late, inside the 5 s time-out,
    // so the wait box has time to appear.
    DevicePtr slow = AddLanDevice(Start(0, {"--no-oack", "--delay-ms", "3000"}), 5);
    auto start = Clock::now();
    double shownAt = -1;
    // Records the seconds from start at which the box's shell is first mapped. shownAt starts at
    // -1, and the < 0 test keeps only the first MapNotify.
    XtAddEventHandler(
        XtParent(box), StructureNotifyMask, False,
        [](Widget, XtPointer client, XEvent* e, Boolean*) {
            auto* state = static_cast<std::pair<Clock::time_point, double*>*>(client);
            if (e->type == MapNotify && *state->second < 0)
                *state->second = Seconds(state->first);
        },
        new std::pair<Clock::time_point, double*>(start, &shownAt));
    std::string text, title;
    Pixmap first = None, later = None;
    bool insideManaged = false;
    // Runs at 1.5 s, while CheckDevice still waits. It samples whether the box is managed, its
    // text, its title and the first symbol.
    After(1500, [&] {
        insideManaged = harness::Managed(box);
        text = harness::MessageText(box);
        title = harness::DialogTitle(box);
        first = Symbol(box);
    });
    // A second symbol sample 0.7 s after the first. It must show a later animation frame.
    After(2200, [&] {
        later = Symbol(box);
        harness::Screenshot(XtParent(box), "sysinfo_wait_box");
    });
    CheckDevice(slow);
    double took = Seconds(start);

    EXPECT_EQ(slow->State, eDevState_Ok);
    EXPECT_EQ(slow->NameText(), "slow");
    // took ≥ 2.9 s shows the delay held. shownAt between 0.95 and 2.9 s means the box came up
    // about a second in and before the answer.
    EXPECT_GE(took, 2.9);
    EXPECT_GE(shownAt, 0.95);
    EXPECT_LT(shownAt, 2.9);  // while the request still waited for its answer
    EXPECT_TRUE(insideManaged);
    EXPECT_EQ(text, FormatText(AppRes.reqsysinfomsg, slow->IPAddress.c_str()));
    EXPECT_EQ(title, AppRes.waittitle);
    // The symbol runs through the pictures of the wait animation.
    auto frame = [](Pixmap p) {
        for (int k = 0; k < kWaitFrames; ++k)
            if (GetPixmap(ePixmap_Wait + k) == p)
                return k;
        return -1;
    };
    EXPECT_GE(frame(first), 1);
    EXPECT_GT(frame(later), frame(first));
    EXPECT_FALSE(harness::Managed(box));  // taken down
    EXPECT_FALSE(harness::BoxShown(AppRes.sysinffailtitle));
}

TEST_F(SysinfoBoxes, SilentDeviceGetsTheErrorBox)
{
    // The silent simulator never answers, and the 1 s time-out keeps the test short.
    DevicePtr d = AddLanDevice(Start(0, {"--silent"}), 1);
    CheckDevice(d);
    EXPECT_EQ(d->State, eDevState_Bad);
    Widget error = harness::ShownBox(AppRes.sysinffailtitle);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(harness::Viewable(XtParent(error)));
    // The box shows the first line of its text.
    std::string expected = !d->Name || d->Name->empty()
                               ? FormatText(AppRes.notreachmsg, d->IPAddress.c_str(), TftpTextFormat(TftpText::kTimeout))
                               : FormatText(AppRes.notreachnamemsg, d->Name->c_str(), d->IPAddress.c_str(),
                                            TftpTextFormat(TftpText::kTimeout));
    // The expected text uses notreachmsg for a device with no name or an empty name, and
    // notreachnamemsg otherwise, each with the TFTP time-out text. It must span several lines,
    // because the box shows only the part before the first newline.
    ASSERT_NE(expected.find('\n'), std::string::npos);
    EXPECT_EQ(harness::MessageText(error), expected.substr(0, expected.find('\n')));
    EXPECT_EQ(harness::DialogTitle(error), AppRes.sysinffailtitle);
    harness::Screenshot(XtParent(error), "sysinfo_error_box");
    // Fires the OK button's activate callbacks through the harness. After the events settle, the
    // error box must be unmanaged.
    harness::Call(XmMessageBoxGetChild(error, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    harness::Settle();
    EXPECT_FALSE(harness::Managed(error));
}

// A device whose answer holds a version text of 10,000 characters is read
// whole: every field after the long line is filled, the device is ready,
// and no box comes up.
TEST_F(SysinfoBoxes, ALongAnswerIsTakenWholeWithoutABox)
{
    // The version line holds 10,000 '#' between "5.02 " and the date. The date after the run, and
    // the mac-address and device lines after that line, must still be read.
    const std::string answer = "name: long\r\nversion: 5.02 " + std::string(10000, '#') +
                               " / 17.11.2023\r\nmac-address: 00a057aabbcc\r\ndevice: R 1\r\n";
    DevicePtr d = AddLanDevice(sims_.Start(0, answer, {}), 3);
    CheckDevice(d);
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_EQ(d->NameText(), "long");
    EXPECT_EQ(d->FullDeviceName, "R 1");
    EXPECT_EQ(d->MacAddress.str(), "00a057aabbcc");
    EXPECT_EQ(d->FirmDate.str(), "17.11.2023");
    harness::Settle();
    EXPECT_FALSE(harness::BoxShown(AppRes.sysinffailtitle));
}

TEST_F(SysinfoBoxes, CancelGivesNoErrorBox)
{
    // The 30 s time-out means only the Cancel click can end this check early.
    DevicePtr d = AddLanDevice(Start(0, {"--silent"}), 30);
    // Taken before the check. Comparing this list afterwards shows that no new error box was
    // created.
    std::vector<Widget> errorsBefore = harness::BoxesNamed(AppRes.sysinffailtitle);
    // At 1.5 s, translates point (5,5) of the Cancel button to screen coordinates and clicks there
    // with xdotool, as a user would.
    After(1500, [] {
        // A real click on the wait box's Cancel button.
        Widget cancel = XmMessageBoxGetChild(harness::ShownBox(AppRes.waittitle), XmDIALOG_CANCEL_BUTTON);
        Position x = 0, y = 0;
        XtTranslateCoords(cancel, 5, 5, &x, &y);
        harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    });
    // The request's own result: the click reached its Cancel.
    SysinfoResult seen = SysinfoResult::kAnswered;
    // Wraps the wired DeviceWorkUi, so the request still goes to it while its result lands in
    // seen. seen starts as kAnswered, so only the real result can make it kCancelled.
    DeviceWorkUi* wired = TestDeviceWork().before;
    TestDeviceWork().requestSysinfo = [&](const DevicePtr& device, std::string& text, int timeout) {
        return seen = wired->RequestSysinfo(device, text, timeout);
    };
    auto start = Clock::now();
    CheckDevice(d);
    // Clears the hook so that later checks go straight to the wired work again.
    TestDeviceWork().requestSysinfo = nullptr;
    EXPECT_LT(Seconds(start), 15.0);  // not the 30 s time-out
    EXPECT_EQ(seen, SysinfoResult::kCancelled);
    EXPECT_EQ(d->State, eDevState_Bad);
    EXPECT_EQ(harness::BoxesNamed(AppRes.sysinffailtitle), errorsBefore);
    EXPECT_FALSE(harness::BoxShown(AppRes.sysinffailtitle));
    EXPECT_FALSE(harness::BoxShown(AppRes.waittitle));
}

TEST_F(SysinfoBoxes, SerialFailureShowsTheConsoleError)
{
    sim::ConsoleOptions o;
    o.name = "lab";
    o.password = "secret";
    o.sysinfo = "name: lab\n";
    sim::ConsoleSim console(o);
    // A serial device on the console simulator's port, with a password the console refuses, so the
    // check fails at login.
    DevicePtr d = CreateInfoStruct();
    d->Port = console.Path();
    d->Password = "wrong";
    d->CheckOnAdd = 0;
    AddDevice(d, false);
    CheckDevice(d);
    EXPECT_EQ(d->State, eDevState_Bad);
    Widget error = harness::ShownBox(AppRes.sysinffailtitle);
    ASSERT_NE(error, nullptr);
    std::string expected = SerialMessageText(SerialText::PasswordRefused);
    EXPECT_EQ(harness::MessageText(error), expected.substr(0, expected.find('\n')));

    // After the error box is unmanaged, a check with the right password must succeed without
    // managing that box again.
    d->Password = "secret";
    XtUnmanageChild(error);
    CheckDevice(d);
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_FALSE(harness::Managed(error));
}

TEST_F(SysinfoBoxes, DisplayConnectionClosesOnExec)
{
    // The X connection's descriptor must carry FD_CLOEXEC, so a program started by exec does not
    // inherit it.
    int fd = ConnectionNumber(XtDisplay(AppShell));
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
}

}  // namespace

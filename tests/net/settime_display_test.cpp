// The device clock dialog on an Xvfb server of its own, against the device
// simulator on the test LAN: opening from the Extras menu for the first
// marked device, the running clock (its timer fired by hand, the PC's clock
// replaced), the PC's time and typed values reaching the device, the
// password prompt, the error boxes, and Cancel and the window's close
// stopping the clock.
#include <gtest/gtest.h>  // before the X headers, which define None
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <chrono>
#include <thread>

#include "device/sysinfo.h"
#include "device/tftp.h"
#include "device/worktimer.h"
#include "tests/display/harness.h"
#include "tests/net/devsim_host.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "ui/mainwin_x.h"
#include "ui/settime.h"
#include "ui/settime_x.h"
#include "ui/wiring_x.h"
#include "util/clock.h"
#include "util/format_check.h"
#include "util/nls.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

using Clock = std::chrono::steady_clock;

// 5 March 2024, 07:08:09 (the test runs in UTC).
constexpr std::time_t kT = 1709622489;

using Sim = DevsimHost;

std::vector<WorkProc> Timers;
std::time_t Now = kT;

// The PC's clock stands at Now.
class NowClock : public WallClock {
public:
    std::time_t Now() const override { return ::Now; }
};
const NowClock PcClock;

// Runs the timers due so far (each tick asks for the next).
void FireTimers()
{
    std::vector<WorkProc> due;
    due.swap(Timers);
    for (WorkProc& proc : due)
        proc();
    harness::Settle();
}

// The dialog's form, nullptr before it is made.
Widget Form()
{
    return harness::DialogForm("SetTimeDialog");
}

Widget W(const char* name)
{
    return harness::Find(std::string("*") + name, Form());
}

std::string Text(const char* field)
{
    return TextFieldValue(W(field));
}

// Whether the dialog's clock runs: a second later, its tick shows the new
// time in "TimeInp".  A stopped clock leaves the field as it is.
bool ClockTicks()
{
    const std::string before = Text("TimeInp");
    ::Now += 1;
    FireTimers();
    return Text("TimeInp") != before;
}

bool Shown(Widget w)
{
    return w && harness::Managed(w) && harness::Viewable(w);
}

// The main window stays open from one test to the next.
class SetTimeDialogTest : public ProgramStateTest {
protected:
    SetTimeDialogTest() : ProgramStateTest(KeepState::kWindow) {}

    static void SetUpTestSuite()
    {
        setenv("TZ", "UTC", 1);
        tzset();
        setenv("LC_ALL", "C", 1);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        initnls();  // the formats of the C locale
        harness::OpenApp();
        ProgramSettings().TreeView = 0;
        if (!MainWindowForm()) {
            CreateMainWindow(AppShell);
            harness::PumpUntil([] { return harness::Viewable(MainWindowForm()); });
        }
        Timers.clear();
        TestDeviceWork().addWorkTimer = [](unsigned long, WorkProc proc) { Timers.push_back(std::move(proc)); };
        Now = kT;
        SetProgramClock(&PcClock);
    }
    void TearDown() override
    {
        if (Form())
            harness::Call(W("CancelButton"), XmNactivateCallback);
        harness::HideShownBoxes();
        harness::Settle();
        ProgramStateTest::TearDown();
    }

    static DevicePtr AddDevice(const std::string& address, bool marked)
    {
        DevicePtr d = CreateInfoStruct();
        d->IPAddress = address;
        d->Timeout = 2;
        d->CheckOnAdd = 0;
        d->Marked = marked;
        ::AddDevice(d, false);
        return d;
    }
    // Extras, Device clock; true once the dialog is on the screen.
    static bool ChooseSetTime()
    {
        UpdateSensitivity();
        harness::Call(harness::Find("*Extras_Menu.SetTimeButton"), XmNactivateCallback);
        return harness::PumpUntil([] { return Shown(Form()); });
    }
    static void PressOk()
    {
        harness::Call(W("OKButton"), XmNactivateCallback);
        harness::Settle();
    }
    // The dialog's message box while it is shown.
    static Widget Box() { return harness::ShownBoxIfAny(AppRes.errortitle); }
    static bool BoxShows(const std::string& text)
    {
        return harness::PumpUntil([] { return Shown(Box()); }) &&
               harness::MessageLines(Box()) == text;
    }
};

TEST_F(SetTimeDialogTest, OpensForTheFirstMarkedDeviceWithTheRunningClock)
{
    Sim sim;
    AddDevice("192.0.2.250", false);  // not marked, first in the list
    DevicePtr device = AddDevice(sim.Addr(), true);
    AddDevice("192.0.2.251", true);
    ASSERT_TRUE(ChooseSetTime());
    Widget form = Form();
    EXPECT_EQ(harness::DialogTitle(form), FormatText(AppRes.settimetitle, "Clocked"));
    EXPECT_EQ(device->State, eDevState_Ok);  // checked first
    for (const char* name : {"IconLabel", "TextLabel", "DateLab", "DateInp", "TimeLab", "TimeInp", "SysButton",
                             "Separator", "OKButton", "CancelButton"})
        ASSERT_NE(W(name), nullptr) << name;
    Pixmap icon = None;
    XtVaGetValues(W("IconLabel"), XmNlabelPixmap, &icon, nullptr);
    EXPECT_EQ(icon, GetPixmap(ePixmap_Clock));
    EXPECT_EQ(Text("DateInp"), "03/05/2024");
    EXPECT_EQ(Text("TimeInp"), "07:08:09");
    EXPECT_TRUE(ClockTicks());

    for (int second = 1; second <= 2; ++second) {
        Now = kT + second;
        FireTimers();
        EXPECT_EQ(Text("TimeInp"), second == 1 ? "07:08:10" : "07:08:11");
    }
    harness::Screenshot(form, "settime-dialog");

    // A key typed into a field stops the clock; the field keeps the key.
    harness::FocusWidget(W("DateInp"));
    harness::Xdotool({"key", "End"});
    harness::Xdotool({"type", "9"});
    harness::Settle();
    EXPECT_EQ(Text("DateInp"), "03/05/20249");
    EXPECT_FALSE(ClockTicks());
    Now = kT + 30;
    FireTimers();
    EXPECT_EQ(Text("TimeInp"), "07:08:11");
    // A letter where the format has '/' is refused.
    harness::Xdotool({"key", "Home", "Right", "Right", "Delete"});
    harness::Xdotool({"type", "x"});
    harness::Settle();
    EXPECT_EQ(Text("DateInp"), "0305/20249");
}

TEST_F(SetTimeDialogTest, PcClockAtTheMomentOfOk)
{
    Sim sim;
    DevicePtr device = AddDevice(sim.Addr(), true);
    ASSERT_TRUE(ChooseSetTime());
    XmToggleButtonSetState(W("SysButton"), True, True);
    EXPECT_FALSE(harness::Sensitive(W("DateInp")));
    EXPECT_FALSE(harness::Sensitive(W("TimeInp")));
    EXPECT_FALSE(ClockTicks());
    Now = kT + 10;
    PressOk();
    EXPECT_FALSE(harness::Managed(Form()));
    EXPECT_EQ(sim.TimeSet(), SystemTimePart(kT + 10).substr(6));
    EXPECT_EQ(sim.TimeSet(), "07081905032024");
    EXPECT_EQ(sim.Log().find("refused"), std::string::npos) << sim.Log();

    // Off again: the fields take input and show the running clock.
    ASSERT_TRUE(ChooseSetTime());
    EXPECT_FALSE(XmToggleButtonGetState(W("SysButton")));
    EXPECT_TRUE(harness::Sensitive(W("DateInp")));
    XmToggleButtonSetState(W("SysButton"), True, True);
    Now = kT + 60;
    XmToggleButtonSetState(W("SysButton"), False, True);
    EXPECT_TRUE(harness::Sensitive(W("TimeInp")));
    EXPECT_EQ(Text("TimeInp"), "07:09:09");
    EXPECT_TRUE(ClockTicks());
}

TEST_F(SetTimeDialogTest, TypedValuesArriveAndTheDeviceClockRunsOn)
{
    Sim sim;
    DevicePtr device = AddDevice(sim.Addr(), true);
    ASSERT_TRUE(ChooseSetTime());
    for (auto [field, text] : {std::pair{"DateInp", "12/24/23"}, std::pair{"TimeInp", "18:30:15"}}) {
        harness::FocusWidget(W(field));
        harness::Xdotool({"key", "Home", "shift+End", "BackSpace"});
        harness::Xdotool({"type", text});
        harness::Settle();
        EXPECT_EQ(Text(field), text);
    }
    PressOk();
    EXPECT_EQ(sim.TimeSet(), "18301524122023");

    CheckDevice(device);
    std::string first = device->Time.str();
    EXPECT_TRUE(first == "18:30:15 24.12.2023" || first == "18:30:16 24.12.2023") << first;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    CheckDevice(device);
    EXPECT_GT(device->Time.str(), first);
    EXPECT_EQ(device->Time.str().substr(0, 6), "18:30:");
}

TEST_F(SetTimeDialogTest, OkWithIncompleteValuesKeepsTheDialogOpen)
{
    Sim sim;
    AddDevice(sim.Addr(), true);
    ASSERT_TRUE(ChooseSetTime());
    for (auto [date, time] : {std::pair{"03/05", "07:08:09"}, std::pair{"03/05/2024", "07"},
                              std::pair{"02/31/2024", "07:08:09"}}) {
        SCOPED_TRACE(std::string(date) + " " + time);
        XmTextFieldSetString(W("DateInp"), const_cast<char*>(date));
        XmTextFieldSetString(W("TimeInp"), const_cast<char*>(time));
        PressOk();
        EXPECT_TRUE(Shown(Form()));
        EXPECT_FALSE(ClockTicks());
    }
    EXPECT_EQ(sim.Log().find("time_p"), std::string::npos) << sim.Log();
}

TEST_F(SetTimeDialogTest, RefusedPasswordAsksOnce)
{
    Sim sim({"--password", "right"});
    for (const char* typed : {"right", "still wrong"}) {
        SCOPED_TRACE(typed);
        DevicePtr device = AddDevice(sim.Addr(), true);
        device->Password = "wrong";
        ASSERT_TRUE(ChooseSetTime());
        XmToggleButtonSetState(W("SysButton"), True, True);
        PressOk();
        const char* prompt = "GetPWDDialog_Shell.GetPWDDialog_Form";
        ASSERT_TRUE(harness::PumpUntil([&] {
            Widget form = XtNameToWidget(AppShell, prompt);
            return form && Shown(form);
        }));
        harness::FocusWidget(harness::Find(std::string(prompt) + ".PWDInp"));
        harness::Xdotool({"type", typed});
        harness::Xdotool({"key", "Return"});
        // The device logs each request when it has served it: both of this
        // round's (the refused one and the retry) are logged, and the
        // program has taken the retry's answer.
        const int rounds = std::string(typed) == "right" ? 1 : 2;
        EXPECT_TRUE(harness::PumpUntil([&] {
            const std::string log = sim.Log();
            int requests = 0;
            for (std::size_t at = log.find("time_p "); at != std::string::npos; at = log.find("time_p ", at + 1))
                ++requests;
            return requests >= 2 * rounds && (std::string(typed) == "right" ? device->Password == "right" : Box() != nullptr);
        })) << sim.Log();
        if (std::string(typed) == "right") {
            EXPECT_EQ(device->Password, "right");
            EXPECT_NE(sim.Log().find("time_p refused\ntime_p ok\n"), std::string::npos) << sim.Log();
            EXPECT_FALSE(Box());
        } else {
            // A second refusal says that the password was wrong.
            EXPECT_TRUE(BoxShows(FormatText(AppRes.tftperrormsg, AppRes.pwdwrongmsg)))
                << (Box() ? harness::MessageLines(Box()) : "no box");
            EXPECT_NE(sim.Log().find("time_p refused\ntime_p refused\n"), std::string::npos) << sim.Log();
            // The text of the refusal that the request gets is the device's.
            std::string error;
            EXPECT_EQ(SendSetTimeRequest(*device, "time_p12304501022024", error), SetTimeResult::kRefused);
            EXPECT_NE(error.find("access denied - Illegal TFTP operation"), std::string::npos) << error;
            Pixmap symbol = None;
            XtVaGetValues(Box(), XmNsymbolPixmap, &symbol, nullptr);
            EXPECT_EQ(symbol, GetPixmap(ePixmap_Error));
            harness::Screenshot(Box(), "settime-error");
        }
        InitDeviceGroups();
    }
}

// A's request waits in the password prompt while B's clock is set to a
// typed time: the retry for A still sends A's own time.
TEST_F(SetTimeDialogTest, APasswordRetrySendsItsOwnRequestsTime)
{
    Sim sim({"--password", "right"});
    DevicePtr a = AddDevice(sim.Addr(), true);
    a->Name = "alpha";
    a->Password = "wrong";
    ASSERT_TRUE(ChooseSetTime());
    XmToggleButtonSetState(W("SysButton"), True, True);
    PressOk();  // the PC's time now: 07:08:09 on 5 March 2024
    const char* prompt = "GetPWDDialog_Shell.GetPWDDialog_Form";
    ASSERT_TRUE(harness::PumpUntil([&] {
        Widget form = XtNameToWidget(AppShell, prompt);
        return form && Shown(form);
    }));

    DevicePtr b = AddDevice(sim.Addr(), true);
    b->Name = "beta";
    b->Password = "right";
    a->Marked = false;
    ASSERT_TRUE(ChooseSetTime());
    XmTextFieldSetString(W("DateInp"), const_cast<char*>("01/02/2025"));
    XmTextFieldSetString(W("TimeInp"), const_cast<char*>("10:11:12"));
    PressOk();
    ASSERT_TRUE(harness::PumpUntil([&] { return sim.TimeSet() == "10111202012025"; })) << sim.TimeSet();

    harness::FocusWidget(harness::Find(std::string(prompt) + ".PWDInp"));
    harness::Xdotool({"type", "right"});
    harness::Xdotool({"key", "Return"});
    EXPECT_TRUE(harness::PumpUntil([&] { return sim.TimeSet() == "07080905032024"; }))
        << "the retry sent " << sim.TimeSet();
    harness::Screenshot(MainWindowForm(), "settime-retry-own-time");
}

TEST_F(SetTimeDialogTest, SilentDeviceGivesTheErrorBoxAfterASecond)
{
    Sim silent({"--silent"});
    DevicePtr device = AddDevice(silent.Addr(), true);
    device->State = eDevState_Ok;  // as a check before found it
    device->Time = "10:00:00 01.01.2024";
    ASSERT_TRUE(ChooseSetTime());
    XmToggleButtonSetState(W("SysButton"), True, True);
    auto start = Clock::now();
    PressOk();
    double took = testnet::Seconds(start);
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 1 + 5.0);
    const std::string timedOut = TftpTextFormat(TftpText::kTimeout);
    EXPECT_TRUE(BoxShows(FormatText(AppRes.tftperrormsg, timedOut.c_str())));
    EXPECT_FALSE(timedOut.empty());
}

TEST_F(SetTimeDialogTest, DeviceWithoutClockAndSerialDevice)
{
    {
        Sim sim({"--no-clock"});
        AddDevice(sim.Addr(), true);
        harness::Call(harness::Find("*Extras_Menu.SetTimeButton"), XmNactivateCallback);
        EXPECT_TRUE(BoxShows(AppRes.noclockmsg));
        EXPECT_FALSE(Form() && harness::Managed(Form()));
        Pixmap symbol = None;
        XtVaGetValues(Box(), XmNsymbolPixmap, &symbol, nullptr);
        EXPECT_EQ(symbol, GetPixmap(ePixmap_Clock));
        XtUnmanageChild(Box());
    }
    InitDeviceGroups();
    DevicePtr serial = CreateInfoStruct();
    serial->Port = "/nonexistent/ttyS9";
    serial->State = eDevState_Ok;  // checked before; never opened here
    serial->CheckOnAdd = 0;
    serial->Time = "10:00:00 01.01.2024";
    serial->Marked = 1;
    ::AddDevice(serial, false);
    ASSERT_TRUE(ChooseSetTime());
    XmToggleButtonSetState(W("SysButton"), True, True);
    PressOk();
    EXPECT_TRUE(BoxShows(FormatText(AppRes.tftperrormsg, TftpTextFormat(TftpText::kResolve))));
}

TEST_F(SetTimeDialogTest, CancelAndWindowCloseStopTheClock)
{
    Sim sim;
    DevicePtr device = AddDevice(sim.Addr(), true);
    for (int close = 0; close < 2; ++close) {
        SCOPED_TRACE(close ? "window close" : "Cancel");
        ASSERT_TRUE(ChooseSetTime());
        EXPECT_TRUE(ClockTicks());
        if (close)
            harness::SendDeleteWindow(XtParent(Form()));
        else
            harness::Call(W("CancelButton"), XmNactivateCallback);
        ASSERT_TRUE(harness::PumpUntil([] { return !harness::Managed(Form()); }));
        EXPECT_FALSE(ClockTicks());
        const std::string shown = Text("TimeInp");
        Now += 5;
        FireTimers();  // the tick asked for before: nothing
        EXPECT_EQ(Text("TimeInp"), shown);
        EXPECT_TRUE(Timers.empty());
    }
    // Erased while open: OK only hides the dialog.
    ASSERT_TRUE(ChooseSetTime());
    device->Removed = true;
    PressOk();
    EXPECT_FALSE(harness::Managed(Form()));
    EXPECT_EQ(sim.Log().find("time_p"), std::string::npos) << sim.Log();
}

TEST_F(SetTimeDialogTest, SimulatorLogsMalformedTimes)
{
    Sim sim;
    for (const char* part : {"time_p1230450102202", "time_p12304531022024", "time_p25304501022024", "time_pabc"})
        EXPECT_FALSE(TftpGet(sim.Addr(), part, {}, 1).Ok()) << part;
    TransferResult r = TftpGet(sim.Addr(), "time_p12304501022024", {}, 1);
    EXPECT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_EQ(r.Bytes, 0u);
    EXPECT_TRUE(harness::PumpUntil([&] { return sim.Log().find("time_p ok\n") != std::string::npos; }));
    const std::string log = sim.Log();
    EXPECT_NE(log.find("time_p malformed 1230450102202\n"), std::string::npos) << log;
    EXPECT_NE(log.find("time_p malformed 12304531022024\n"), std::string::npos) << log;
    EXPECT_NE(log.find("time_p malformed 25304501022024\n"), std::string::npos) << log;
    EXPECT_EQ(sim.TimeSet(), "12304501022024");
}

}  // namespace

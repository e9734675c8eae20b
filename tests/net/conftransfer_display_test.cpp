// The boxes of the configuration transfers on a display of their own and on
// the test LAN with the device simulator: the wait box from the first second
// of a slow read and its Cancel, the progress box of a restore, the error
// boxes (one answer per request, also when two wait for one box) and the
// type-mismatch warning.  Screenshots of each.
#include "tests/display/harness.h"

#include <Xm/MessageB.h>

#include <chrono>

#include "device/conftransfer_x.h"
#include "device/sysinfo_x.h"
#include "device/tftp.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

using testnet::ReadAll;
using testnet::Server;
using testnet::TempDir;
using testnet::WriteAll;
using Clock = std::chrono::steady_clock;

// The same password goes to the simulator and into each device record, so the two always match.
constexpr char kPassword[] = "s3cret";

// The program's boxes, watched while a transfer runs.
class WatchedBoxes : public ConfigTransferBoxesX {
public:
    // Set in PrepareBoxes; the zero point for firstWaitSeconds.
    Clock::time_point started;
    // -1 until the first TransferProgress call, which stores the seconds since PrepareBoxes; a
    // test sets it back to -1 to capture the next transfer's first wait.
    double firstWaitSeconds = -1;
    bool waitShown = false;
    std::string waitText, waitShot;
    // The wait box's symbol pixmap after each TransferProgress call, in order, so a test can see
    // the picture step from one frame to the next.
    std::vector<Pixmap> pictures;
    // Called once, right after the first wait is recorded while the wait box is up: a test uses it
    // to press Cancel at that moment.
    std::function<void()> onFirstWait;
    // ShowProgress calls counted from zero; only the eighth call is captured.
    int progressCalls = 0;
    bool progressShown = false;
    std::string progressText, progressShot;

    // What was seen goes with each test: the boxes stay from one to the next.
    void ForgetWatch()
    {
        firstWaitSeconds = -1;
        waitShown = false;
        waitText.clear();
        waitShot.clear();
        pictures.clear();
        onFirstWait = nullptr;
        progressCalls = 0;
        progressShown = false;
        progressText.clear();
        progressShot.clear();
    }

    // Found by title on each call rather than held, since the boxes are the program's own widgets.
    static Widget WaitBox() { return harness::BoxNamed(AppRes.waitingtitle); }
    static Widget ProgressBox() { return harness::BoxNamed(AppRes.transfertitle); }

    void PrepareBoxes(const std::string& text) override
    {
        // Taken before the base class prepares its boxes, so the measured wait includes that work.
        started = Clock::now();
        ConfigTransferBoxesX::PrepareBoxes(text);
    }
    int TransferProgress(int n) override
    {
        // The base class runs first, so the pixmap read next is the one it has just set; its
        // answer is returned unchanged, so Cancel still stops the transfer.
        int go = ConfigTransferBoxesX::TransferProgress(n);
        Pixmap p = None;
        XtVaGetValues(XmMessageBoxGetChild(WaitBox(), XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap, &p, nullptr);
        pictures.push_back(p);
        // Only the first call records the time, visibility, text and screenshot.
        if (firstWaitSeconds < 0) {
            firstWaitSeconds = std::chrono::duration<double>(Clock::now() - started).count();
            waitShown = harness::Viewable(WaitBox());
            waitText = harness::MessageText(WaitBox());
            waitShot = harness::Screenshot(WaitBox(), "config-wait-box");
            if (onFirstWait)
                onFirstWait();
        }
        return go;
    }
    void ShowProgress(const std::string& text) override
    {
        ConfigTransferBoxesX::ShowProgress(text);
        // With TftpBlockSize at 512, the restore test expects this call's text to name 7 × 512
        // bytes.
        if (++progressCalls == 8) {
            progressShown = harness::Viewable(ProgressBox());
            progressText = harness::MessageText(ProgressBox());
            progressShot = harness::Screenshot(ProgressBox(), "config-progress-box");
        }
    }
};

// One object for all tests: SetUp wires it again each time and ForgetWatch clears what the
// previous test saw.
WatchedBoxes Boxes;

std::string FirstLine(const std::string& text)
{
    // A text with no line end comes back whole: find gives npos, and substr stops at the end.
    return text.substr(0, text.find('\n'));
}

// A message box's whole text (its lines run together).
std::string AllText(Widget box)
{
    XmString s = nullptr;
    XtVaGetValues(box, XmNmessageString, &s, nullptr);
    // XmStringUnparse can give null, which is taken as ""; both that text and the string read from
    // the resource are freed before returning.
    char* text = static_cast<char*>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string all = text ? text : "";
    XtFree(text);
    XmStringFree(s);
    return all;
}

bool Shown(Widget w)
{
    // A null widget counts as not shown; a box must be managed and also viewable, since a managed
    // box may not be mapped yet.
    return w && harness::Managed(w) && harness::Viewable(w);
}

class ConfigBoxes : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // Needs the test LAN; the app and its main form are opened before the boxes are wired to
        // it.
        ORTEL_REQUIRE_LAN();
        harness::OpenAppWithMainForm();
        WireSysinfoBoxes();
        Boxes.ForgetWatch();
        WireConfigTransferBoxes(&Boxes);
        // The restore test's expected byte count is a multiple of this block size.
        ProgramSettings().TftpBlockSize = 512;
        ProgramSettings().AckWriteConf = 0;  // the test that asks sets it
    }

    void StartSim(const std::string& config, const std::vector<std::string>& options = {})
    {
        // The simulator runs as the first device of the test LAN, at the address Device() also
        // gives.
        const auto& host = testnet::TheLan()->devices[0];
        WriteAll(files_ / "device.cfg", config);
        // Name, address and password match Device(), so the program's requests reach this
        // simulator and are accepted.
        std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", state_.path(), "--password", kPassword,
            "--name", "SIM1", "--ip", host.addr, "--config", files_ / "device.cfg", "--retransmit-ms", "3000"};
        cmd.insert(cmd.end(), options.begin(), options.end());
        sim_ = std::make_unique<Server>(host.ns, cmd);
        // An ASSERT here ends only this helper; the calling test then goes on without a simulator.
        ASSERT_TRUE(sim_->WaitListening());
    }
    DevicePtr Device()
    {
        // A device record already in the Ok state, whose name, type and firmware match the header
        // of the configurations the tests hand to the simulator.
        DevicePtr d = CreateInfoStruct();
        d->Name = "SIM1";
        d->IPAddress = testnet::TheLan()->devices[0].addr;
        d->Password = kPassword;
        d->Timeout = 5;
        d->State = eDevState_Ok;
        d->FullDeviceName = "ORTEL R4100";
        d->FirmVersion = "4.21";
        return d;
    }

    TempDir state_, files_;
    std::unique_ptr<Server> sim_;
};

TEST_F(ConfigBoxes, WaitBoxFromTheFirstSecondAndItsCancel)
{
    // A delay of 1800 ms keeps the read slow enough for the wait box to come up before the answer
    // arrives.
    StartSim("[ORTEL R4100] v4.21 / 1\r\n  1.1.1 = a\r\n", {"--delay-ms", "1800"});
    DevicePtr d = Device();
    std::optional<std::string> got;
    int done = 0;
    // GetConfig returns only once the request has ended, so got and done can be checked straight
    // after.
    GetConfig(d, [&](const DevicePtr&, std::string text) { got = std::move(text); }, [&] { ++done; });
    ASSERT_TRUE(got);
    EXPECT_EQ(done, 1);
    // At least 0.95 s: the wait box does not come up earlier than the first second of a read.
    EXPECT_GE(Boxes.firstWaitSeconds, 0.95);
    EXPECT_TRUE(Boxes.waitShown);
    EXPECT_EQ(Boxes.waitText, FormatText(AppRes.transconffrommsg, "SIM1"));
    EXPECT_EQ(harness::DialogTitle(Boxes.WaitBox()), AppRes.waitingtitle);
    EXPECT_FALSE(Boxes.waitShot.empty());
    // The first two progress calls show ePixmap_Transfer and then the frame after it.
    ASSERT_GE(Boxes.pictures.size(), 2u);
    EXPECT_EQ(Boxes.pictures[0], GetPixmap(ePixmap_Transfer));
    EXPECT_EQ(Boxes.pictures[1], GetPixmap(ePixmap_Transfer + 1));
    EXPECT_FALSE(harness::Managed(Boxes.WaitBox()));  // taken down after the read

    // Cancel, pressed on the screen while the device keeps silent.
    Boxes.firstWaitSeconds = -1;
    Boxes.onFirstWait = [] {
        Widget cancel = XmMessageBoxGetChild(Boxes.WaitBox(), XmDIALOG_CANCEL_BUTTON);
        harness::FocusWidget(cancel);
        // A real key press through xdotool on the focused Cancel button, not a direct callback
        // call.
        harness::Xdotool({"key", "space"});
    };
    got.reset();
    GetConfig(d, [&](const DevicePtr&, std::string text) { got = std::move(text); }, [&] { ++done; });
    // Cleared so that no later read presses Cancel again.
    Boxes.onFirstWait = nullptr;
    EXPECT_FALSE(got);
    Widget error = harness::AwaitBox(AppRes.errortitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(error); }));
    // The box's text is read back up to its first line end.
    EXPECT_EQ(harness::MessageText(error), FirstLine(FormatText(AppRes.nottransconffrommsg, "SIM1", "")));
    // The whole text ends with the TFTP timeout message: a cancelled read is reported as a
    // timeout.
    EXPECT_TRUE(AllText(error).ends_with(TftpTextFormat(TftpText::kTimeout))) << AllText(error);
    harness::Screenshot(error, "config-read-error");
    // The request stays open while its error box is up; only OK ends it, bringing done to 2.
    EXPECT_EQ(done, 1);  // the read ends with the box
    harness::Call(XmMessageBoxGetChild(error, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(harness::Managed(error));
}

TEST_F(ConfigBoxes, ProgressBoxOfARestore)
{
    StartSim("", {"--delay-ms", "40"});
    DevicePtr d = Device();
    std::string body = "[ORTEL R4100] v4.21 / 1\r\n";
    // 400 lines make the body span many 512-byte blocks, enough for the eighth progress call to
    // happen.
    for (int i = 1; i <= 400; ++i)
        body += "  1.4." + std::to_string(i) + " = host-" + std::to_string(i) + "\r\n";
    // The two bracketed header lines come before the body; only the body must end up on the
    // device.
    WriteAll(files_ / "r.rdx", "(Configuration of 'SIM1' from 01.02.2003)\r\n(4.21)\r\n" + body);
    int done = 0;
    RestoreConfig(d, files_ / "r.rdx", [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Boxes.progressShown);
    EXPECT_EQ(Boxes.progressText, FormatText(AppRes.transferbytesmsg, 7 * 512));
    EXPECT_EQ(harness::DialogTitle(Boxes.ProgressBox()), AppRes.transfertitle);
    EXPECT_FALSE(Boxes.progressShot.empty());
    EXPECT_FALSE(harness::Managed(Boxes.ProgressBox()));
    // No buttons at all.
    for (unsigned char child : {XmDIALOG_OK_BUTTON, XmDIALOG_CANCEL_BUTTON, XmDIALOG_HELP_BUTTON})
        EXPECT_FALSE(harness::Managed(XmMessageBoxGetChild(Boxes.ProgressBox(), child)));
    // The simulator's state file may lag the end of the restore, so events are pumped until it
    // holds the body.
    harness::PumpUntil([&] { return ReadAll(state_ / "config") == body; });
    EXPECT_EQ(ReadAll(state_ / "config"), body);
}

// With ACKWRITECONF on, a restore asks first, naming the device: Cancel
// writes nothing and ends the request; OK writes the file.
TEST_F(ConfigBoxes, RestoreAsksBeforeWriting)
{
    // Overrides the 0 that SetUp sets, for this test only.
    ProgramSettings().AckWriteConf = 1;
    StartSim("");
    DevicePtr d = Device();
    const std::string body = "[ORTEL R4100] v4.21 / 1\r\n  1.4.1 = host-1\r\n";
    WriteAll(files_ / "r.rdx", "(Configuration of 'SIM1' from 01.02.2003)\r\n(4.21)\r\n" + body);
    int done = 0;
    // First pass Cancel, second OK; done counts both requests, so it must reach 1 and then 2.
    for (bool write : {false, true}) {
        RestoreConfig(d, files_ / "r.rdx", [&] { ++done; });
        Widget question = harness::AwaitBox(AppRes.acktitle);
        ASSERT_TRUE(question) << write;
        // The question names the device by its name, or by its IP address when the name is empty.
        const std::string name = d->NameText().empty() ? d->IPAddress : d->NameText();
        EXPECT_EQ(harness::MessageText(question), FormatText(AppRes.ackwriteconfmsg, name.c_str()));
        harness::Call(XmMessageBoxGetChild(question, write ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON),
                      XmNactivateCallback);
        EXPECT_TRUE(harness::PumpUntil([&] { return done == (write ? 2 : 1); })) << write;
        EXPECT_FALSE(harness::Managed(question));
        if (!write) {
            // Settle gives any write that Cancel might have let through time to arrive before the
            // file is checked.
            harness::Settle();
            EXPECT_EQ(ReadAll(state_ / "config"), "");
        }
    }
    EXPECT_EQ(ReadAll(state_ / "config"), body);
    // The device serves one request after another and logs each when it
    // has ended: once the write that OK asked for is logged, a request
    // that Cancel had let through would be logged before it.
    const auto writes = [&] {
        const std::string log = ReadAll(state_ / "log");
        int n = 0;
        for (std::size_t at = log.find("writeconfig"); at != std::string::npos; at = log.find("writeconfig", at + 1))
            ++n;
        return n;
    };
    // Waits for the OK write to be logged first, so that a Cancel write, logged earlier, would
    // already be counted.
    EXPECT_TRUE(harness::PumpUntil([&] { return writes() > 0; })) << ReadAll(state_ / "log");
    EXPECT_EQ(writes(), 1) << "Cancel wrote as well: " << ReadAll(state_ / "log");
}

TEST_F(ConfigBoxes, ErrorBoxesAnswerEveryRequestOnce)
{
    int first = 0, second = 0;
    // Two read errors asked for at once share one box: the second text appears only after the
    // first is answered.
    Boxes.ShowReadError("first failure", [&] { ++first; });
    Boxes.ShowReadError("second failure", [&] { ++second; });
    Widget box = harness::AwaitBox(AppRes.errortitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    EXPECT_EQ(harness::MessageText(box), "first failure");
    EXPECT_EQ(harness::DialogTitle(box), AppRes.errortitle);
    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    EXPECT_EQ(harness::MessageText(box), "second failure");
    // Closing through the window manager answers the second request as OK does.
    harness::SendDeleteWindow(XtParent(box));  // the window manager's close acts as OK
    ASSERT_TRUE(harness::PumpUntil([&] { return second == 1; }));
    EXPECT_EQ(first, 1);

    // Two more boxes of the same title, each with OK alone.
    Boxes.ShowTransferError("cannot save");
    Boxes.ShowEditError("cannot edit");
    std::vector<Widget> shown = harness::ShownBoxesNamed(AppRes.errortitle);
    ASSERT_EQ(shown.size(), 2U);
    for (Widget w : shown) {
        EXPECT_NE(w, box);
        ASSERT_TRUE(harness::PumpUntil([&] { return Shown(w); }));
        EXPECT_FALSE(harness::Managed(XmMessageBoxGetChild(w, XmDIALOG_CANCEL_BUTTON)));
        harness::Call(XmMessageBoxGetChild(w, XmDIALOG_OK_BUTTON), XmNactivateCallback);
        EXPECT_FALSE(harness::Managed(w));
    }
}

TEST_F(ConfigBoxes, TypeMismatchWarning)
{
    DevicePtr d = Device();
    std::vector<std::string> answers;
    // Asked three times in turn and answered by Cancel, OK and the window manager's close, which
    // counts as cancel.
    Boxes.AskTypeMismatch(*d, [&] { answers.push_back("ok"); }, [&] { answers.push_back("cancel"); });
    Widget box = harness::AwaitBox(AppRes.devmismatchtitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    EXPECT_EQ(harness::DialogTitle(box), AppRes.devmismatchtitle);
    EXPECT_EQ(harness::MessageText(box), FirstLine(FormatText(AppRes.incompconfmsg, "ORTEL R4100")));
    Pixmap p = None;
    XtVaGetValues(XmMessageBoxGetChild(box, XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap, &p, nullptr);
    // The warning symbol, not the transfer picture.
    EXPECT_EQ(p, GetPixmap(ePixmap_Warning));
    harness::Screenshot(box, "config-type-mismatch");
    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON), XmNactivateCallback);
    Boxes.AskTypeMismatch(*d, [&] { answers.push_back("ok"); }, [&] { answers.push_back("cancel"); });
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    Boxes.AskTypeMismatch(*d, [&] { answers.push_back("ok"); }, [&] { answers.push_back("cancel"); });
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    harness::SendDeleteWindow(XtParent(box));
    ASSERT_TRUE(harness::PumpUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"cancel", "ok", "cancel"}));
}

}  // namespace

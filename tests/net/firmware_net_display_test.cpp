// The firmware switch and upload with the program's boxes, on a display of
// its own and on the test LAN with the device simulator: the main window's
// image toggle with its confirmation, a 2 MiB upload with its progress box
// (screenshot), the password prompt after a refusal, and the restart wait box
// of a device that falls silent after the flash request.
#include "tests/display/harness.h"

#include <Xm/MessageB.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>
#include <unistd.h>

#include "device/firmware_x.h"
#include "device/sysinfo_x.h"
#include "device/tftp.h"
#include "device/worktimer.h"
#include "tests/net/firmware_sim.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "tests/unit/firmware_image.h"
#include "tests/unit/firmware_script.h"
#include "ui/mainwin_x.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

using firmwaretest::Completions;
using firmwaretest::ViewSpy;
using testnet::ReadAll;
using testnet::Server;
using testnet::TempDir;
using Calls = std::vector<std::pair<const InfoStruct*, int>>;

using firmwaresim::kPassword;

// The program's boxes, watched: the upload box is photographed once a
// quarter of the image is sent, and what it showed is kept.
class WatchedBoxes : public FirmwareMessageBoxes {
public:
    // The upload box is found by its title, so the same widget is looked up again at each call.
    static Widget UploadBox() { return harness::BoxNamed(AppRes.uploadrunningtitle); }

    std::string screenshot;
    int shownPercent = -1;
    int shownRate = -1;
    int scaleValue = -1;
    std::string message;
    std::vector<Pixmap> pictures;
    bool shownWhileSending = false;

    // Records whether the box is on screen as soon as the base class has shown it, that is, while
    // the image is still being sent.
    void ShowUploadBox() override
    {
        FirmwareMessageBoxes::ShowUploadBox();
        shownWhileSending = harness::Viewable(UploadBox());
    }
    // Only the first call at 25% or more is recorded: once a screenshot is taken, later calls
    // return at once. Percent, rate, the scale's value and the message are all taken together, so
    // the test can check that they agree.
    void SetUploadRate(int percent, int bytesPerSecond) override
    {
        FirmwareMessageBoxes::SetUploadRate(percent, bytesPerSecond);
        if (!screenshot.empty() || percent < 25)
            return;
        shownPercent = percent;
        shownRate = bytesPerSecond;
        XmScaleGetValue(harness::Find("UploadProgressBar", UploadBox()), &scaleValue);
        message = harness::MessageText(UploadBox());
        screenshot = harness::Screenshot(UploadBox(), "firmware-upload-progress");
    }
    // Keeps the symbol pixmap after each change, in order; the upload test checks that the first
    // two alternate between the two upload pictures.
    void SetUploadPicture(int index) override
    {
        FirmwareMessageBoxes::SetUploadPicture(index);
        Pixmap p = None;
        XtVaGetValues(XmMessageBoxGetChild(UploadBox(), XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap, &p, nullptr);
        pictures.push_back(p);
    }
};

// One instance for all tests, wired in SetUp; what it recorded outlives a test, so the upload test
// clears its screenshot and pictures first.
WatchedBoxes Boxes;
ViewSpy Views;
std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// A null widget counts as not shown, so the restart poll can pass the result of a lookup that
// found no box.
bool Shown(Widget w)
{
    return w && harness::Managed(w) && harness::Viewable(w);
}

// The main window stays open from one test to the next.
class FirmwareBoxesOnTheLan : public ProgramStateTest {
protected:
    FirmwareBoxesOnTheLan() : ProgramStateTest(KeepState::kWindow) {}

    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        harness::OpenApp();
        ProgramSettings().TreeView = 0;
        // The window is kept between tests, so it is created and waited for only in the first test
        // that runs.
        if (!MainWindowForm()) {
            CreateMainWindow(AppShell);
            harness::PumpUntil([] { return harness::Viewable(MainWindowForm()); });
        }
        WireSysinfoBoxes();
        WireFirmwareBoxes(&Boxes);
        ViewList = {&Views};
        // Confirmation off by default; the toggle test turns it on for its own run.
        ProgramSettings().AckFirmSwitch = 0;
        ProgramSettings().WarnOldUpload = 1;
        // With 1024-byte blocks, the 2 MiB image goes out as 2048 data blocks.
        ProgramSettings().TftpBlockSize = 1024;
        image_ = testimage::Make({.size = 2 * 1024 * 1024, .seed = 5});
        testimage::Write(files_ / "image.bin", image_);
    }
    void TearDown() override
    {
        // Checked before the boxes are hidden, so a view left in a busy state fails the test that
        // caused it.
        firmwaretest::ExpectSettled(Views);
        harness::HideShownBoxes();
        ViewList.clear();
        ProgramStateTest::TearDown();
    }

    void StartSim(const std::vector<std::string>& options = {}) { sim_ = firmwaresim::StartSim(state_.path(), options); }
    DevicePtr Device(const std::string& password = kPassword) { return firmwaresim::SimDevice(password); }

    std::string Path() { return files_ / "image.bin"; }

    std::string image_;
    Completions done_;
    TempDir state_, files_;
    std::unique_ptr<Server> sim_;
};

TEST_F(FirmwareBoxesOnTheLan, ImageToggleSwitchesAfterTheConfirmation)
{
    StartSim();
    DevicePtr d = Device();
    d->Marked = 1;
    UpdateSensitivity();
    ProgramSettings().AckFirmSwitch = 1;

    Widget fw2 = harness::Find("*FW2Button", MainWindowForm());
    // The last argument True runs the toggle's callbacks as a click would, which starts the
    // confirmation.
    XmToggleButtonSetState(fw2, True, True);
    Widget ack = harness::AwaitBox(AppRes.acktitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(ack); }));
    EXPECT_EQ(harness::DialogTitle(ack), AppRes.acktitle);
    EXPECT_EQ(harness::MessageText(ack), FirstLine(AppRes.warnswitchfirmmsg));
    EXPECT_EQ(ReadAll(state_ / "log"), "") << "nothing is sent before the confirmation";

    // OK on the confirmation: only now does the switch request go out.
    harness::Call(ack, XmNokCallback);
    EXPECT_FALSE(harness::Managed(ack));
    EXPECT_EQ(ReadAll(state_ / "image"), "1");
    EXPECT_EQ(d->State, eDevState_Switching);
    // The switch ends with the device checked anew on its new image.
    ASSERT_TRUE(harness::PumpUntil([&] { return d->State != eDevState_Switching; }));
    EXPECT_EQ(d->FirmStatus1, 1);
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_TRUE(XmToggleButtonGetState(fw2));
    EXPECT_FALSE(XmToggleButtonGetState(harness::Find("*FW1Button", MainWindowForm())));
}

TEST_F(FirmwareBoxesOnTheLan, UploadShowsItsProgress)
{
    // A 1 ms delay per answer stretches the 2 MiB upload, so it is still running when the 25% mark
    // is reached and photographed.
    StartSim({"--delay-ms", "1"});
    DevicePtr d = Device();
    Boxes.screenshot.clear();
    Boxes.pictures.clear();
    StartUpload(d, Path(), 0, done_.Proc());
    // The box is not managed the moment StartUpload returns; it shows up only while events are
    // pumped.
    EXPECT_FALSE(harness::Managed(Boxes.UploadBox()));
    // 40 seconds for the whole 2 MiB upload and its completion.
    ASSERT_TRUE(harness::PumpUntil([&] { return done_.Count() > 0; }, 40000));
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "flash_0"), image_));

    EXPECT_TRUE(Boxes.shownWhileSending);
    ASSERT_FALSE(Boxes.screenshot.empty()) << "the upload took less than two seconds";
    EXPECT_EQ(access(Boxes.screenshot.c_str(), R_OK), 0);
    // The scale and the message must both show the same percent as the call that was photographed.
    EXPECT_EQ(Boxes.scaleValue, Boxes.shownPercent);
    EXPECT_EQ(Boxes.message, FormatText(AppRes.transuploadmsg, Boxes.shownPercent, Boxes.shownRate));
    EXPECT_GT(Boxes.shownRate, 0);
    EXPECT_EQ(harness::DialogTitle(Boxes.UploadBox()), AppRes.uploadrunningtitle);
    ASSERT_GE(Boxes.pictures.size(), 2u);
    EXPECT_EQ(Boxes.pictures[0], GetPixmap(ePixmap_Upload + 1));
    EXPECT_EQ(Boxes.pictures[1], GetPixmap(ePixmap_Upload));
    EXPECT_EQ(d->FirmStatus1, 1);
    EXPECT_EQ(d->FirmVersion.str(), "3.50");
}

TEST_F(FirmwareBoxesOnTheLan, RefusalOpensThePasswordPrompt)
{
    StartSim();
    DevicePtr d = Device("old");
    // A 5000-byte image keeps the two uploads of this test short.
    std::string small = testimage::Make({.size = 5000, .seed = 8});
    testimage::Write(Path(), small);
    StartUpload(d, Path(), 0, done_.Proc());
    Widget prompt = harness::Find("*GetPWDDialog_Form");
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(prompt); }));
    // While the prompt waits, no upload box is up and the completion has not run.
    EXPECT_FALSE(harness::Managed(Boxes.UploadBox()));
    EXPECT_EQ(done_.Count(), 0);

    // The right password, typed as a user does: the upload goes on.
    Widget input = harness::Find("PWDInp", prompt);
    harness::FocusWidget(input);
    // Typed key by key, 5 ms apart, into the focused field, then Return, as a user does.
    ASSERT_EQ(harness::Xdotool({"type", "--delay", "5", kPassword}), 0);
    harness::Settle();
    ASSERT_EQ(harness::Xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(harness::PumpUntil([&] { return done_.Count() > 0; }));
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    EXPECT_EQ(d->Password, kPassword);
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "flash_0"), small));

    // Refused again; Cancel in the prompt completes with 0.
    d->Password = "old";
    StartUpload(d, Path(), 0, done_.Proc());
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(prompt); }));
    // Cancel in the prompt ends the upload; the completion reports 0, and the device is then
    // checked again.
    harness::Call(harness::Find("*CancelButton", prompt), XmNactivateCallback);
    ASSERT_TRUE(harness::PumpUntil([&] { return done_.Count() == 2; }));
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(d->State, eDevState_Ok);  // checked again
}

TEST_F(FirmwareBoxesOnTheLan, RestartWaitBoxWhileTheDeviceIsSilent)
{
    // The simulator goes silent after the flash request, so the program must wait for the device's
    // restart.
    StartSim({"--silent-after-firmware", "8"});
    DevicePtr d = Device();
    // Version 3.61 in the image is what the device reports once it answers again, as the last
    // check shows.
    testimage::Write(Path(), testimage::Make({.size = 3000, .version = "3.61"}));

    // The wait box is up while the request waits, which dispatches events:
    // a timer looks at it from there.
    struct Seen {
        bool shown = false, stillAfterCancel = false;
        std::string title, message;
        Widget box = nullptr;
    } seen;
    struct Poll {
        // Looks every 100 ms until the wait box is shown, then records it, presses Cancel and
        // stops: it adds no further timeout after that.
        static void Tick(XtPointer client, XtIntervalId*)
        {
            auto* seen = static_cast<Seen*>(client);
            Widget wait = harness::ShownBoxIfAny(AppRes.waittitle);
            if (!Shown(wait)) {
                XtAppAddTimeOut(AppContext, 100, Tick, seen);
                return;
            }
            seen->shown = true;
            seen->box = wait;
            seen->title = harness::DialogTitle(wait);
            seen->message = harness::MessageText(wait);
            harness::Screenshot(wait, "firmware-restart-wait");
            // Its Cancel has no effect: the device is given its time.
            harness::Call(wait, XmNcancelCallback);
            seen->stillAfterCancel = harness::Managed(wait);
        }
    };
    // Added before StartUpload, since the wait box comes up and goes away inside that call's own
    // event dispatch.
    XtIntervalId poll = XtAppAddTimeOut(AppContext, 100, Poll::Tick, &seen);
    StartUpload(d, Path(), 0, done_.Proc());
    ASSERT_TRUE(harness::PumpUntil([&] { return done_.Count() > 0; }));
    // The timeout is still pending only when the box was never seen; once it was seen, Tick has
    // already run for the last time.
    if (!seen.shown)
        XtRemoveTimeOut(poll);
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, AppRes.waittitle);
    EXPECT_EQ(seen.message, FormatText(AppRes.waitrebootmsg, d->IPAddress.c_str()));
    EXPECT_TRUE(seen.stillAfterCancel);
    // After completion the wait box is gone, although its Cancel did not close it.
    EXPECT_FALSE(harness::Managed(seen.box));
    EXPECT_EQ(d->FirmVersion.str(), "3.61");
}

}  // namespace

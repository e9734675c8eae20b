// The boxes of the firmware switch and upload on a display of its own, with
// no network: each box's title, text, buttons and window-manager close, the
// older-firmware warning with "WarnAgainButton", the upload box with its
// scale and pictures, and the upload error box whose closing completes the
// upload.  Devices here are LAN devices that never get as far as a request,
// or serial devices whose port does not exist.
#include "tests/display/harness.h"

#include <Xm/MessageB.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>

#include "device/firmware_x.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "tests/support/program_state.h"
#include "tests/unit/firmware_image.h"
#include "tests/unit/firmware_script.h"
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
using Calls = std::vector<std::pair<const InfoStruct*, int>>;

FirmwareMessageBoxes Boxes;

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

bool Shown(Widget w)
{
    return w && harness::Managed(w) && harness::Viewable(w);
}

bool ButtonShown(Widget box, unsigned char child)
{
    return harness::Managed(XmMessageBoxGetChild(box, child));
}

std::string TempPath(const std::string& leaf)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs of the same test (other builds, other checkouts) apart.
    return testing::TempDir() + "/" + info->test_suite_name() + "_" + info->name() + "_" +
           std::to_string(getpid()) + "_" + leaf;
}

class FirmwareBoxesTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenAppWithMainForm();
        WireSysinfoBoxes();
        WireFirmwareBoxes(&Boxes);
        ViewList = {&views_};
        ProgramSettings().AckFirmSwitch = 1;
        ProgramSettings().WarnOldUpload = 1;
        image_ = TempPath("image.bin");
        testimage::Write(image_, testimage::Make({}));
    }
    void TearDown() override
    {
        firmwaretest::ExpectSettled(views_);
        std::remove(image_.c_str());
        ProgramStateTest::TearDown();
    }

    DevicePtr Device(const std::string& type = "SIMROUTER 100")
    {
        DevicePtr d = CreateInfoStruct();
        d->Name = "gw";
        d->IPAddress = "192.0.2.250";  // never asked: each test ends before a request
        d->CheckOnAdd = 0;
        d->State = eDevState_Ok;
        d->FullDeviceName = type;
        d->FirmDate = "17.05.2023";
        AddDevice(d, false);
        return d;
    }

    // A serial device on a port that does not exist: every transfer fails at once.
    DevicePtr DeadSerialDevice()
    {
        DevicePtr d = Device();
        d->IPAddress.clear();
        d->Port = TempPath("no-such-port");
        return d;
    }

    std::string image_;
    Completions done_;
    // The one view, for this test alone: a device at the address of an
    // earlier test's starts with no updates.
    ViewSpy views_;
};

TEST_F(FirmwareBoxesTest, SwitchConfirmation)
{
    DevicePtr d = Device();
    StartSwitchFirm(d, 1, done_.Proc());
    Widget box = harness::AwaitBox(AppRes.acktitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    EXPECT_EQ(harness::DialogTitle(box), AppRes.acktitle);
    EXPECT_EQ(harness::MessageText(box), FirstLine(AppRes.warnswitchfirmmsg));
    EXPECT_TRUE(ButtonShown(box, XmDIALOG_OK_BUTTON));
    EXPECT_TRUE(ButtonShown(box, XmDIALOG_CANCEL_BUTTON));
    EXPECT_FALSE(ButtonShown(box, XmDIALOG_HELP_BUTTON));
    harness::Screenshot(box, "firmware-switch-confirmation");

    // Closing the window answers No.
    harness::SendDeleteWindow(XtParent(box));
    ASSERT_TRUE(harness::PumpUntil([&] { return done_.Count() == 1; }));
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 0}}));
    EXPECT_FALSE(harness::Managed(box));

    // And so does Cancel; the device stays as it was.
    StartSwitchFirm(d, 0, done_.Proc());
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    harness::Call(box, XmNcancelCallback);
    EXPECT_EQ(done_.Count(), 2);
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_EQ(views_.updates[d.get()], 0);
}

TEST_F(FirmwareBoxesTest, RefusalBoxHasTheTitleOfItsDevice)
{
    DevicePtr d = Device("XR 300");
    d->ConfigStatus = 0x100;
    StartUpload(d, image_, 0, done_.Proc());
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 0}}));
    Widget box = harness::ShownBoxTitled("XR 300");
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    EXPECT_EQ(harness::MessageText(box), AppRes.nouploadmsg);
    EXPECT_FALSE(ButtonShown(box, XmDIALOG_CANCEL_BUTTON));
    harness::Call(box, XmNokCallback);
    XtUnmanageChild(box);

    // The same box for a device that never told its type.
    DevicePtr e = Device("");
    e->ConfigStatus = 0x100;
    StartUpload(e, image_, 0, done_.Proc());
    EXPECT_EQ(harness::ShownBoxTitled(AppRes.nouploadtitle), box);
    EXPECT_EQ(done_.Count(), 2);
    XtUnmanageChild(box);
}

TEST_F(FirmwareBoxesTest, TypeMismatchQuestion)
{
    DevicePtr d = Device("OTHER 1");
    StartUpload(d, image_, 0, done_.Proc());
    // The call waits until the question is on the screen.
    Widget box = harness::ShownBox(AppRes.devmismatchtitle);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Shown(box));
    EXPECT_EQ(harness::DialogTitle(box), AppRes.devmismatchtitle);
    EXPECT_EQ(harness::MessageText(box), FirstLine(FormatText(AppRes.incompuploadmsg, "OTHER 1")));
    EXPECT_EQ(done_.Count(), 0);
    harness::SendDeleteWindow(XtParent(box));
    ASSERT_TRUE(harness::PumpUntil([&] { return done_.Count() == 1; }));
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_FALSE(harness::Managed(box));
}

TEST_F(FirmwareBoxesTest, OlderWarningAndTheUploadErrorBox)
{
    DevicePtr d = DeadSerialDevice();
    d->FirmDate = "05.03.2030";
    StartUpload(d, image_, 0, done_.Proc());
    Widget box = harness::AwaitBox(AppRes.warntitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    EXPECT_EQ(harness::DialogTitle(box), AppRes.warntitle);
    EXPECT_EQ(harness::MessageText(box), FirstLine(AppRes.warnoldermsg));
    Widget toggle = harness::Find("WarnAgainButton", box);
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(XmToggleButtonGetState(toggle));
    EXPECT_EQ(harness::LabelText(toggle), "Do not warn again");
    unsigned char alignment = 0;
    XtVaGetValues(toggle, XmNalignment, &alignment, nullptr);
    EXPECT_EQ(alignment, XmALIGNMENT_BEGINNING);
    harness::Screenshot(box, "firmware-older-warning");

    // Cancel, then again: the toggle starts cleared each time.
    XmToggleButtonSetState(toggle, True, False);
    harness::Call(box, XmNcancelCallback);
    EXPECT_EQ(done_.Count(), 1);
    StartUpload(d, image_, 0, done_.Proc());
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    EXPECT_FALSE(XmToggleButtonGetState(toggle));

    // Set and OK: no more warnings, and the upload goes on (and fails: the
    // port is not there).
    XmToggleButtonSetState(toggle, True, False);
    harness::Call(box, XmNokCallback);
    EXPECT_EQ(ProgramSettings().WarnOldUpload, 0);
    EXPECT_FALSE(harness::Managed(box));
    Widget error = harness::AwaitBox(AppRes.uploadfailtitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(error); }));
    EXPECT_EQ(harness::DialogTitle(error), AppRes.uploadfailtitle);
    EXPECT_EQ(harness::MessageText(error), FirstLine(FormatText(AppRes.erruploadmsg, AppRes.xmodemerror)));
    EXPECT_EQ(d->State, eDevState_Uploading);
    EXPECT_EQ(done_.Count(), 1) << "the upload ends when its error box is closed";

    // Closing it with the window manager completes the upload; the device is
    // checked again (and is not there either).
    harness::SendDeleteWindow(XtParent(error));
    ASSERT_TRUE(harness::PumpUntil([&] { return done_.Count() == 2; }));
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(d->State, eDevState_Bad);
    harness::HideShownBoxes();
}

TEST_F(FirmwareBoxesTest, ImageFileErrors)
{
    DevicePtr d = Device();
    std::string corrupt = testimage::Make({});
    corrupt[90] ^= 1;
    testimage::Write(image_, corrupt);
    StartUpload(d, image_, 0, done_.Proc());
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 0}}));
    Widget box = harness::AwaitBox(AppRes.uploadfailtitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(box); }));
    EXPECT_EQ(harness::DialogTitle(box), AppRes.uploadfailtitle);
    EXPECT_EQ(harness::MessageText(box), FirstLine(FormatText(AppRes.erruploadmsg, AppRes.imagebaderror)));
    harness::Call(box, XmNokCallback);
    XtUnmanageChild(box);
    EXPECT_EQ(d->State, eDevState_Ok);
}

TEST_F(FirmwareBoxesTest, UploadBoxWithScaleAndPictures)
{
    Boxes.PrepareUploadBox();
    Widget box = harness::BoxNamed(AppRes.uploadrunningtitle);
    Widget scale = harness::Find("UploadProgressBar", box);
    ASSERT_NE(scale, nullptr);
    EXPECT_FALSE(harness::Managed(box));
    EXPECT_EQ(harness::DialogTitle(box), AppRes.uploadrunningtitle);
    EXPECT_EQ(harness::MessageText(box), AppRes.uploadstartmsg);
    EXPECT_FALSE(ButtonShown(box, XmDIALOG_OK_BUTTON));
    EXPECT_TRUE(ButtonShown(box, XmDIALOG_CANCEL_BUTTON));
    int minimum = -1, maximum = -1, value = -1;
    XtVaGetValues(scale, XmNminimum, &minimum, XmNmaximum, &maximum, nullptr);
    XmScaleGetValue(scale, &value);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(value, 0);

    Boxes.ShowUploadBox();
    EXPECT_TRUE(Shown(box));
    Boxes.SetUploadRate(42, 123456);
    Boxes.SetUploadPicture(1);
    Boxes.FlushUploadBox();
    XmScaleGetValue(scale, &value);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(harness::MessageText(box), FormatText(AppRes.transuploadmsg, 42, 123456));
    Pixmap symbol = None;
    XtVaGetValues(XmMessageBoxGetChild(box, XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap, &symbol, nullptr);
    EXPECT_EQ(symbol, GetPixmap(ePixmap_Upload + 1));
    harness::Screenshot(box, "firmware-upload-box");
    Boxes.SetUploadPicture(0);
    XtVaGetValues(XmMessageBoxGetChild(box, XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap, &symbol, nullptr);
    EXPECT_EQ(symbol, GetPixmap(ePixmap_Upload));

    // Its Cancel and its window's close do nothing.
    harness::Call(box, XmNcancelCallback);
    harness::SendDeleteWindow(XtParent(box));
    harness::Settle();
    EXPECT_TRUE(harness::Managed(box));
    Boxes.HideUploadBox();
    EXPECT_FALSE(harness::Managed(box));

    // Made ready again: back to the start.
    Boxes.PrepareUploadBox();
    XmScaleGetValue(scale, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(harness::MessageText(box), AppRes.uploadstartmsg);
}

}  // namespace

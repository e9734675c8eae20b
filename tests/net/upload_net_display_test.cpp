// Firmware uploads through the upload dialog, on a test LAN of simulated
// devices, driven with the real pointer and keyboard: the device is marked,
// the Upload symbol opens the dialog, the image is chosen with its trial
// time, and the simulator's slot receives the image byte for byte; the
// ACKUPLOAD question's Cancel sends nothing; three marked devices, the
// second taking no upload, are served one after the other.
#include "tests/display/upload_driver.h"

#include <Xm/MessageB.h>
#include <Xm/ToggleB.h>

#include "device/firmware_x.h"
#include "device/queue.h"
#include "device/sysinfo_x.h"
#include "device/tftp.h"
#include "tests/net/devsim_host.h"
#include "tests/net/net_fixture.h"
#include "tests/net/served.h"
#include "tests/support/program_state.h"
#include "tests/unit/firmware_image.h"
#include "tests/unit/firmware_script.h"
#include "ui/mainwin_x.h"
#include "ui/upload.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

using namespace uploaddriver;
using Log = std::vector<std::string>;
using testnet::ReadAll;
using testnet::TempDir;

// The program's boxes, with what concerns the batch written down: the
// refusal of a device that takes no upload and the request after each
// restart.
class LoggedBoxes : public FirmwareMessageBoxes {
public:
    Log log;
    void ShowNoUpload(const InfoStruct& device) override
    {
        log.push_back("no-upload " + device.NameText());
        FirmwareMessageBoxes::ShowNoUpload(device);
    }
    SysinfoResult RequestAfterRestart(const DevicePtr& device, std::string& text, int timeout) override
    {
        log.push_back("restart " + device->NameText());
        return FirmwareMessageBoxes::RequestAfterRestart(device, text, timeout);
    }
};

LoggedBoxes Boxes;
firmwaretest::ViewSpy Views;

// The main window stays open from one test to the next.
class UploadOnTheLan : public ProgramStateTest {
protected:
    UploadOnTheLan() : ProgramStateTest(KeepState::kWindow) {}

    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        harness::OpenApp();
        ProgramSettings().TreeView = 0;
        if (!MainWindowForm()) {
            CreateMainWindow(AppShell);
            harness::PumpUntil([] { return harness::Viewable(MainWindowForm()); });
        }
        WireSysinfoBoxes();
        WireFirmwareBoxes(&Boxes);
        WireUploadDialog();
        ViewList = {&Views};
        Boxes.log.clear();
        ProgramSettings().AckUpload = 0;
        ProgramSettings().WarnOldUpload = 1;
        ProgramSettings().TftpBlockSize = 1024;
        image_ = testimage::Make({.size = 300 * 1024, .version = "3.50", .seed = 11});
        testimage::Write(files_ / "image.bin", image_);
        ProgramSettings().UpxPath = files_.path();
    }
    void TearDown() override
    {
        firmwaretest::ExpectSettled(Views);
        EXPECT_FALSE(UploadsUnderWay());
        harness::HideShownBoxes();
        if (Form() && harness::Managed(Form()))
            UploadCancel();
        ViewList.clear();
        ProgramStateTest::TearDown();
    }

    // A device of the list, not checked yet (the upload checks it first),
    // marked.
    DevicePtr Device(const std::string& name, const DevsimHost& sim)
    {
        DevicePtr d = CreateInfoStruct();
        d->Name = name;
        d->IPAddress = sim.Addr();
        d->CheckOnAdd = 0;
        d->State = eDevState_Unknown;
        d->Timeout = 2;
        d->Marked = 1;
        AddDevice(d, false);
        return d;
    }

    // Chooses the Upload symbol of the main window with the pointer.
    void OpenFromSymbolBar()
    {
        UpdateSensitivity();
        Widget symbol = harness::Find("*SymbolUploadButton", MainWindowForm());
        ASSERT_TRUE(harness::Sensitive(symbol));
        harness::ClickWidget(symbol);
        ASSERT_TRUE(harness::PumpUntil([] { return Form() && harness::Viewable(Form()); }));
        // One marked device is named, several are "several devices".
        const std::vector<DevicePtr> marked = MarkedDevices();
        const std::string named = marked.size() == 1 ? marked.front()->NameText() : AppRes.multiplestring;
        EXPECT_EQ(harness::DialogTitle(Form()), FormatText(AppRes.uploadtitle, named.c_str()));
    }

    // The image with a trial time typed, then OK.
    void ChooseWithTrial(const std::string& trial)
    {
        ClickEntry("image.bin", 1);
        ASSERT_TRUE(harness::Sensitive(Child("OKButton")));
        harness::ClickWidget(Child("TestButton"));
        ASSERT_TRUE(XmToggleButtonGetState(Child("TestButton")));
        Type(Child("TestTimeInp"), trial);
        EXPECT_EQ(FieldText(Child("TestTimeInp")), trial);
        harness::ClickWidget(Child("OKButton"));
    }

    std::string image_;
    TempDir files_;
};

TEST_F(UploadOnTheLan, OneDeviceOnTrial)
{
    DevsimHost sim({}, 0, "Upl1");
    DevicePtr d = Device("Upl1", sim);
    OpenFromSymbolBar();
    ChooseWithTrial("0x0A");
    EXPECT_FALSE(harness::Managed(Form()));
    ASSERT_TRUE(harness::PumpUntil([] { return !UploadsUnderWay(); }, 40000)) << sim.Log();
    EXPECT_TRUE(testnet::SameBytes(sim.File("flash_1"), image_));
    EXPECT_EQ(sim.File("trial"), "600");
    EXPECT_EQ(sim.File("flash_0"), "");
    EXPECT_EQ(Boxes.log, (Log{"restart Upl1"}));
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_EQ(d->FirmVersion.str(), "3.50");
    EXPECT_EQ(ProgramSettings().UpxPath, files_.path());
}

TEST_F(UploadOnTheLan, ConfirmationCancelSendsNothing)
{
    DevsimHost sim({}, 0, "Upl1");
    Device("Upl1", sim);
    ProgramSettings().AckUpload = 1;
    OpenFromSymbolBar();
    ChooseWithTrial("5");
    Widget ack = harness::AwaitBox(AppRes.acktitle);
    ASSERT_TRUE(ack);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(ack); }));
    EXPECT_EQ(harness::DialogTitle(ack), AppRes.acktitle);
    harness::ClickWidget(XmMessageBoxGetChild(ack, XmDIALOG_CANCEL_BUTTON));
    ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Managed(ack); }));
    harness::Settle();
    EXPECT_EQ(sim.Log(), "");
    EXPECT_FALSE(UploadsUnderWay());
    EXPECT_TRUE(Boxes.log.empty());
    testnet::ServedSoFar(sim.Addr(), [&] { return sim.Log(); });
    EXPECT_EQ(sim.Log().rfind("sysinfo ", 0), 0u) << "sent on Cancel: " << sim.Log();
}

// A sample device of the demo and the image shipped for its type: once it
// has restarted it reports the firmware it was sent, so the status line and
// the Firmware menu show that version running.
TEST_F(UploadOnTheLan, ShippedImageOnTheDemosSampleDevice)
{
    DevsimHost sim({"--sample", "r3100", "--silent-after-firmware", "1"}, 0, "gw-office");
    DevicePtr d = Device("gw-office", sim);
    ProgramSettings().UpxPath = std::string(ORTEL_SHARE_DIR) + "/firmware";
    OpenFromSymbolBar();
    ClickEntry("r3100-5.20.bin", 2);  // a double click chooses at once
    ASSERT_TRUE(harness::PumpUntil([] { return !UploadsUnderWay(); }, 40000)) << sim.Log();
    EXPECT_EQ(Boxes.log, (Log{"restart gw-office"}));
    EXPECT_NE(sim.File("flash_0"), "");
    EXPECT_EQ(d->FirmVersion.str(), "5.20");
    const std::string status = harness::LabelText(harness::Find("*StatusLabel", MainWindowForm()));
    EXPECT_NE(status.find("5.20"), std::string::npos) << status;
    Widget running = harness::Find("*FW2Button");
    ASSERT_TRUE(running);
    EXPECT_TRUE(XmToggleButtonGetState(running));
    EXPECT_NE(harness::LabelText(running).find("5.20"), std::string::npos) << harness::LabelText(running);
}

TEST_F(UploadOnTheLan, ThreeDevicesTheSecondTakingNone)
{
    DevsimHost first({}, 0, "Upl1");
    // The second reports a configuration status with 0x100.
    std::string sysinfo = "name: Upl2\r\ndevice: SIMROUTER 100\r\nversion: 3.42 / 17.05.2023\r\nip-address: " +
                          testnet::TheLan()->devices.at(1).addr +
                          "\r\nintranet-address: 0.0.0.0\r\nconfig-status: 256\r\n";
    testnet::WriteAll(files_ / "sysinfo2", sysinfo);
    DevsimHost second({"--sysinfo", files_ / "sysinfo2"}, 1, "Upl2");
    DevsimHost third({}, 2, "Upl3");
    DevicePtr a = Device("Upl1", first);
    DevicePtr b = Device("Upl2", second);
    DevicePtr c = Device("Upl3", third);
    OpenFromSymbolBar();
    ClickEntry("image.bin", 2);  // a double click chooses at once
    EXPECT_FALSE(harness::Managed(Form()));
    ASSERT_TRUE(harness::PumpUntil([] { return !UploadsUnderWay(); }, 60000)) << Boxes.log.size();
    EXPECT_EQ(Boxes.log, (Log{"restart Upl1", "no-upload Upl2", "restart Upl3"}));
    EXPECT_FALSE(MarkedQueueBusy());
    EXPECT_TRUE(testnet::SameBytes(first.File("flash_0"), image_));
    EXPECT_TRUE(testnet::SameBytes(third.File("flash_0"), image_));
    EXPECT_EQ(second.File("flash_0"), "");
    EXPECT_EQ(second.Log().find("writeflash"), std::string::npos) << second.Log();
    // One write each.
    for (const DevsimHost* sim : {&first, &third}) {
        std::string log = sim->Log();
        EXPECT_EQ(log.find("writeflash"), log.rfind("writeflash")) << log;
    }
    Widget refusal = harness::ShownBoxTitled(b->FullDeviceName);
    ASSERT_TRUE(refusal);
    harness::Screenshot(refusal, "upload-batch-refusal");
    EXPECT_EQ(a->FirmVersion.str(), "3.50");
    EXPECT_EQ(c->FirmVersion.str(), "3.50");
    EXPECT_EQ(b->FirmVersion.str(), "3.42");
}

}  // namespace

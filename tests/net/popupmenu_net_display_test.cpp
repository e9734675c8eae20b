// The device popup menu on the test LAN with the device simulator, driven
// with the real pointer: the image toggles switch the device after the
// confirmation and follow its new check, a cancelled switch shows the
// active image again, the active image can be asked for again, and Check
// asks the device.
#include "tests/display/popup_driver.h"

#include "device/firmware_x.h"
#include "device/sysinfo_x.h"
#include "tests/net/firmware_sim.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "ui/view_model.h"
#include "ui/wiring_x.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

using namespace popupdriver;
using testnet::ReadAll;
using testnet::TempDir;

FirmwareMessageBoxes Boxes;

bool Shown(Widget w)
{
    return w && harness::Managed(w) && harness::Viewable(w);
}

// The main window stays open from one test to the next, its views emptied
// and the detail view shown for each.
class PopupOnTheLan : public ProgramStateTest {
protected:
    PopupOnTheLan() : ProgramStateTest(KeepState::kWindow) {}

    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        OpenViews();
        WireSysinfoBoxes();
        WireFirmwareBoxes(&Boxes);
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        ShowView(DetailViewName);
        sim_ = firmwaresim::StartSim(state_.path());
        device_ = firmwaresim::SimDevice();
        label_ = NameLabel(DetailViewName, *device_);
        ASSERT_TRUE(label_);
    }
    void TearDown() override
    {
        EXPECT_FALSE(SwitchPending());
        harness::HideShownBoxes();
        ProgramStateTest::TearDown();
    }

    bool ImageSet(int image) { return XmToggleButtonGetState(Item(label_, "FW" + std::to_string(image + 1) + "Button")); }
    std::string Log() { return ReadAll(state_ / "log"); }
    void ChooseImage(int image)
    {
        ASSERT_TRUE(Choose(label_, {"PEdit_Button", "PFirmware_Button", "FW" + std::to_string(image + 1) + "Button"}));
    }
    // The switch has ended with the device's check after its restart.
    bool SwitchedAndChecked()
    {
        return harness::PumpUntil([&] { return !SwitchPending() && device_->State == eDevState_Ok; });
    }

    TempDir state_;
    std::unique_ptr<testnet::Server> sim_;
    DevicePtr device_;
    Widget label_ = nullptr;
};

TEST_F(PopupOnTheLan, SecondImageAfterTheConfirmation)
{
    ProgramSettings().AckFirmSwitch = 1;
    ChooseImage(1);
    Widget ack = harness::AwaitBox(AppRes.acktitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(ack); }));
    EXPECT_EQ(Log(), "") << "nothing is sent before the confirmation";
    EXPECT_TRUE(ImageSet(1)) << "the toggles show the image asked for";
    EXPECT_FALSE(ImageSet(0));

    harness::Call(ack, XmNokCallback);
    ASSERT_TRUE(SwitchedAndChecked());
    EXPECT_NE(Log().find("activateimage_1 ok"), std::string::npos) << Log();
    EXPECT_EQ(ReadAll(state_ / "image"), "1");
    EXPECT_EQ(device_->FirmStatus1, 1);
    EXPECT_TRUE(ImageSet(1));
    EXPECT_FALSE(ImageSet(0));

    // The active image once more, without the question: asked for again.
    ProgramSettings().AckFirmSwitch = 0;
    ChooseImage(1);
    ASSERT_TRUE(SwitchedAndChecked());
    std::string log = Log();
    EXPECT_NE(log.find("activateimage_1 ok", log.find("activateimage_1 ok") + 1), std::string::npos) << log;
    EXPECT_TRUE(ImageSet(1));
    EXPECT_FALSE(ImageSet(0));
}

TEST_F(PopupOnTheLan, CancelShowsTheActiveImageAgain)
{
    ProgramSettings().AckFirmSwitch = 1;
    ChooseImage(1);
    Widget ack = harness::AwaitBox(AppRes.acktitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(ack); }));
    harness::Call(ack, XmNcancelCallback);
    ASSERT_TRUE(harness::PumpUntil([&] { return !SwitchPending(); }));
    EXPECT_TRUE(ImageSet(0));
    EXPECT_FALSE(ImageSet(1));
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(device_->State, eDevState_Ok);
}

TEST_F(PopupOnTheLan, CheckAsksTheDevice)
{
    device_->State = eDevState_Unknown;
    device_->FullDeviceName.clear();
    UpdateDevice(device_);
    ASSERT_TRUE(Choose(label_, {"PCheckButton"}));
    ASSERT_TRUE(harness::PumpUntil([&] { return device_->State == eDevState_Ok; }));
    // The simulator logs a read once the last acknowledgement is in.
    EXPECT_TRUE(harness::PumpUntil([&] { return Log() == "sysinfo ok\n"; })) << Log();
    EXPECT_EQ(device_->FullDeviceName, "SIMROUTER 100");
    std::vector<Widget> states;
    CollectNamed(PaneViewNamed(DetailViewName).TopWidget, "StateLabel", states);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(harness::LabelText(states[0]), StateText(eDevState_Ok));
}

}  // namespace

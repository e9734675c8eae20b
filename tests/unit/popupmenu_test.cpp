// The device popup menu without widgets: what the image toggles show, and
// the end of a switch chosen there.
#include "ui/popupmenu.h"

#include <gtest/gtest.h>

#include "tests/support/program_state.h"
#include "tests/unit/firmware_script.h"

namespace {

// Builds a LAN device whose FirmStatus1 gives the active image index. Image 0 always holds a
// version, and an empty second argument leaves slot 1 empty.
InfoStruct Lan(int active, const char* second = "3.40")
{
    InfoStruct d;
    d.IPAddress = "10.0.0.7";
    d.FirmStatus1 = active;
    d.Images[0].Version = "3.42";
    d.Images[0].Date = "17.05.2023";
    d.Images[1].Version = second;
    d.Images[1].Date = "01.02.2023";
    return d;
}

// Returns the label that GetFirmwareImageLabel writes through its out-parameter.
std::string LabelOf(const InfoStruct& d, int image)
{
    std::string label;
    GetFirmwareImageLabel(label, &d, image);
    return label;
}

TEST(PopupMenu, ImageTogglesShowTheSlotsAndTheActiveImage)
{
    struct Case {
        const char* what;
        InfoStruct device;
        bool set[2];
        bool sensitive[2];
    };
    InfoStruct serial = Lan(1);
    serial.IPAddress.clear();
    InfoStruct emptyActive = Lan(1, "");  // the active image names an empty slot
    // A box is set only when FirmStatus1 names it and that slot holds a version; -1 sets neither
    // box. An empty slot is greyed out. Without an IP address both boxes are greyed, but the
    // active one is still set.
    const Case cases[] = {
        {"first active", Lan(0), {true, false}, {true, true}},
        {"second active", Lan(1), {false, true}, {true, true}},
        {"none known", Lan(-1), {false, false}, {true, true}},
        {"second slot empty", Lan(0, ""), {true, false}, {true, false}},
        {"active slot empty", emptyActive, {false, false}, {true, false}},
        {"serial device", serial, {false, true}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int j = 0; j < 2; ++j) {
            ImageToggleLook look = PopupImageToggle(c.device, j, DeviceRule::LanDevice);
            EXPECT_EQ(look.set, c.set[j]) << j;
            EXPECT_EQ(look.sensitive, c.sensitive[j]) << j;
            EXPECT_EQ(look.label, LabelOf(c.device, j));
        }
    }
    // An empty slot gets a different label from a filled one.
    EXPECT_NE(PopupImageToggle(Lan(0, ""), 1, DeviceRule::LanDevice).label,
              PopupImageToggle(Lan(0), 1, DeviceRule::LanDevice).label);
}

using PopupMenuViews = ProgramStateTest;

TEST_F(PopupMenuViews, SwitchThatDidNotHappenShowsTheDeviceAgain)
{
    firmwaretest::ViewSpy first, second;
    ViewList = {&first, &second};
    DevicePtr d = CreateInfoStruct();

    // With result 1 no view is told anything. With 0, each view in ViewList gets exactly one
    // update for the device.
    PopupSwitchFirmDone(d, 1);
    EXPECT_TRUE(first.updates.empty());
    PopupSwitchFirmDone(d, 0);
    EXPECT_EQ(first.updates[d.get()], 1);
    EXPECT_EQ(second.updates[d.get()], 1);

    // Once the device is marked Removed, result 0 adds no update and counts no removed update.
    d->Removed = true;
    PopupSwitchFirmDone(d, 0);
    EXPECT_EQ(first.updates[d.get()], 1);
    EXPECT_EQ(first.removedUpdates, 0);
}

}  // namespace

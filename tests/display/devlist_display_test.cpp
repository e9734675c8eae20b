// The erase confirmation of the device list, on a real display.
#include "tests/display/harness.h"

#include "device/device.h"
#include "device/devlist_x.h"
#include "tests/support/program_state.h"
#include "ui/wiring_x.h"
#include "util/resources.h"
#include "util/settings.h"

#include <Xm/MessageB.h>

namespace {

class EraseBoxTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenAppWithMainForm();
        DeviceHooks.NextMarkedDevice = [this] { ++next; };
        WireDeviceListBoxes();
        ProgramSettings().AckErase = 1;
        for (const char* name : {"alpha", "beta"}) {
            DevicePtr d = CreateInfoStruct();
            d->Name = name;
            d->CheckOnAdd = 0;
            AddDevice(d, false);
        }
    }

    // The box is named by its title, inside its dialog shell.
    Widget Box() { return harness::Find(std::string("*") + AppRes.acktitle); }
    int next = 0;
};

TEST_F(EraseBoxTest, OkErasesCancelKeeps)
{
    DevicePtr beta = CurrGroup->Devices[1];
    EraseDevice(beta);
    Widget box = Box();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
    EXPECT_EQ(harness::MessageText(box), "Remove the device beta from the list?");
    EXPECT_EQ(harness::DialogTitle(box), AppRes.acktitle);
    EXPECT_FALSE(harness::Managed(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON)));
    harness::Screenshot(box, "erase-confirmation");

    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON), XmNactivateCallback);
    EXPECT_EQ(CurrGroup->Devices.size(), 2u);
    EXPECT_EQ(next, 1);

    EraseDevice(beta);
    harness::PumpUntil([&] { return harness::Viewable(box); });
    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    ASSERT_EQ(CurrGroup->Devices.size(), 1u);
    EXPECT_EQ(CurrGroup->Devices[0]->Name, "alpha");
    EXPECT_TRUE(beta->Removed);
    EXPECT_EQ(next, 2);
    EXPECT_FALSE(harness::Managed(box));
}

}  // namespace

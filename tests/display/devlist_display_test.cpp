// The erase confirmation of the device list, on a real display.
#include "tests/display/harness.h"

#include "device/device.h"
#include "device/devlist_x.h"
#include "device/queue.h"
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
    // An erase as the step of a batch erase (of no marked device): the
    // batch is under way until the erase has ended and moved the queue on.
    static void EraseInBatch(const DevicePtr& d) { EraseDeviceOperation(d, StartMarkedQueue(EraseDeviceOperation)); }
};

TEST_F(EraseBoxTest, OkErasesCancelKeeps)
{
    DevicePtr beta = CurrGroup->Devices[1];
    EraseInBatch(beta);
    EXPECT_TRUE(MarkedQueueBusy());
    Widget box = Box();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
    EXPECT_EQ(harness::MessageText(box), "Remove the device beta from the list?");
    EXPECT_EQ(harness::DialogTitle(box), AppRes.acktitle);
    EXPECT_FALSE(harness::Managed(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON)));
    harness::Screenshot(box, "erase-confirmation");

    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON), XmNactivateCallback);
    EXPECT_EQ(CurrGroup->Devices.size(), 2u);
    EXPECT_FALSE(MarkedQueueBusy());

    EraseInBatch(beta);
    harness::PumpUntil([&] { return harness::Viewable(box); });
    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    ASSERT_EQ(CurrGroup->Devices.size(), 1u);
    EXPECT_EQ(CurrGroup->Devices[0]->Name, "alpha");
    EXPECT_TRUE(beta->Removed);
    EXPECT_FALSE(MarkedQueueBusy());
    EXPECT_FALSE(harness::Managed(box));
}

}  // namespace

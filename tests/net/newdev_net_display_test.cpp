// The new-device dialog against a simulated device on the test LAN: a device
// typed in with "check at once" is checked and named from its answer, and
// its properties list what the simulator reported.
#include <gtest/gtest.h>  // before the X headers, which define None
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>
#include <vector>

#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "device/tftp.h"
#include "tests/display/harness.h"
#include "tests/net/sysinfo_sims.h"
#include "tests/support/program_state.h"
#include "ui/newdev.h"
#include "ui/newdev_x.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

using namespace harness;

// The simulator's answer, one CRLF-terminated field per line. The expected properties list below
// shows how each field is displayed.
const std::string kAnswer =
    "name: lab-router\r\n"
    "device: KORDEX 4100\r\n"
    "version: 3.42 / 03.04.2025\r\n"
    "serial-number: 4711\r\n"
    "hw-release: B\r\n"
    "mac-address: 00a0f9445566\r\n"
    "ip-address: 192.0.2.20\r\n"
    "intranet-address: 10.0.0.1\r\n"
    "vorpodi-port: 1\r\n"
    "featureword: 11000000\r\n"
    "firmware-status: 0;0;0;3.4M 03042025.x;*\r\n";

// Any widget with this name below the new-device dialog's form.
Widget W(const std::string& name)
{
    return Find("*" + name, harness::DialogForm("NewDevDialog"));
}

bool DialogUp()
{
    Widget form = harness::DialogForm("NewDevDialog");
    // Open only when the form exists, is managed and its parent is viewable.
    return form && Managed(form) && Viewable(XtParent(form));
}

class NewDeviceOnTheLan : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        OpenAppWithMainForm();
        WireSysinfoBoxes();
    }

    SysinfoSims sims_;
};

TEST_F(NewDeviceOnTheLan, CheckedAtOnceNamedAndItsInformationListed)
{
    // Starts the simulator on device 0 with this answer and returns the address to type.
    const std::string address = sims_.Start(0, kAnswer);
    Start_NewDevice_Dialog(nullptr);
    ASSERT_TRUE(PumpUntil(DialogUp));
    FocusWidget(W("IPInp"));
    // Typed key by key into the address field, 5 ms apart, as a user would.
    ASSERT_EQ(Xdotool({"type", "--delay", "5", address}), 0);
    ClickWidget(W("CheckButton"));
    ASSERT_TRUE(XmToggleButtonGetState(W("CheckButton")));
    FocusWidget(W("IPInp"));
    // Return in the address field submits the dialog with "check at once" set.
    ASSERT_EQ(Xdotool({"key", "Return"}), 0);

    // Waits until the single added device has been checked and found Ok.
    ASSERT_TRUE(PumpUntil([] { return CurrGroup->Devices.size() == 1 && CurrGroup->Devices[0]->State == eDevState_Ok; }));
    DevicePtr d = CurrGroup->Devices[0];
    EXPECT_EQ(d->NameText(), "lab-router");
    EXPECT_EQ(d->IPAddress, address);
    // 10 is the time-out the device gets without one being typed; the properties list shows "10
    // seconds".
    EXPECT_EQ(d->Timeout, 10);
    EXPECT_FALSE(Managed(harness::DialogForm("NewDevDialog")));

    // Opened with an existing device, the dialog shows its properties, titled with its name.
    Start_NewDevice_Dialog(d);
    ASSERT_TRUE(PumpUntil(DialogUp));
    EXPECT_EQ(DialogTitle(harness::DialogForm("NewDevDialog")), FormatText(AppRes.proptitle, "lab-router"));
    const std::vector<std::string> expected = {
        "Name:             lab-router",
        "Device type:      KORDEX 4100",
        "Firmware:         3.42",
        "Serial number:    4711",
        "Hardware release: B",
        "MAC address:      00a0f9445566",
        "IP address:       " + address,
        "Time-out:         10 seconds",
        "VoRPoDi port:     present",
        "Options:          Fax,Modem",
        "Safe firmware:    advanced, 1 images",
        "Image 1 (active)  Version 3.4M (04/03/2025)",
    };
    Widget list = W("InfoList");
    int count = 0;
    XmString* items = nullptr;
    XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i)
        shown.push_back(harness::XmText(items[i]));
    EXPECT_EQ(shown, expected);

    ClickWidget(W("InfoButton"));
    ASSERT_TRUE(PumpUntil([&] { return Viewable(list); }));
    // Motif positions start at 1, so position 2 is the "Device type" row; its footer is the device
    // help text.
    XmListSelectPos(list, 2, True);
    EXPECT_EQ(LabelText(W("InfoFooter")), AppRes.infodevicedstring);
    // Position 12 is the image row. The footer shows only the first line of the image help text.
    XmListSelectPos(list, 12, True);
    std::string images = AppRes.infoimgdstring;
    EXPECT_EQ(LabelText(W("InfoFooter")), images.substr(0, images.find('\n')));
    Screenshot(XtParent(harness::DialogForm("NewDevDialog")), "newdev_simulated_device");
    NewDevCancel(nullptr, nullptr, nullptr);
}

}  // namespace

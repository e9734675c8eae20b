// The device search where there is no LAN, in a network namespace that has
// nothing but the loopback interface: the dialog lists no interface and a
// search sends no packet.  Then the serial search, on simulated consoles.
#include "tests/display/search_fixture.h"

#include <Xm/List.h>
#include <net/if.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/net.h"
#include "tests/sim/console_sim.h"
#include "tests/support/program_state.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

using searchtest::CloseResultBox;
using searchtest::ResultBoxUp;

using Names = std::vector<std::string>;

// True in a network namespace whose only interface is the loopback (made by
// tests/e2e/loopback-only.sh).
bool OnlyLoopback()
{
    const char* flag = std::getenv("ORTEL_LOOPBACK_ONLY");
    if (!flag || std::string(flag) != "1")
        return false;
    Names names;
    if (struct if_nameindex* list = if_nameindex()) {
        for (struct if_nameindex* i = list; i->if_index != 0; ++i)
            names.emplace_back(i->if_name);
        if_freenameindex(list);
    }
    return names == Names{"lo"};
}

// A counter of /proc/net/snmp, such as ("Udp", "OutDatagrams").
long SnmpCounter(const std::string& protocol, const std::string& counter)
{
    std::ifstream in("/proc/net/snmp");
    std::string header, values;
    while (std::getline(in, header) && std::getline(in, values)) {
        std::istringstream h(header), v(values);
        std::string name, value;
        h >> name;
        v >> value;
        if (name != protocol + ":")
            continue;
        while (h >> name && v >> value)
            if (name == counter)
                return std::atol(value.c_str());
    }
    return -1;
}

// The main window stays open from one test to the next; the search and the
// device check are wired again for each.
class NoLan : public ProgramStateTest {
protected:
    NoLan() : ProgramStateTest(KeepState::kWindow) {}
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(OnlyLoopback()) << "run this test through tests/e2e/loopback-only.sh";
        searchtest::Prepare();
    }
    void TearDown() override
    {
        SerialSearchPattern = kSerialPortPattern;
        ProgramStateTest::TearDown();
    }
};

TEST_F(NoLan, NoInterfaceAndNoBroadcast)
{
    EXPECT_TRUE(GetDevNames().empty());
    long udp = SnmpCounter("Udp", "OutDatagrams");
    long ip = SnmpCounter("Ip", "OutRequests");
    ASSERT_GE(udp, 0);
    ASSERT_GE(ip, 0);

    searchtest::OpenDialogFromMenu();
    ASSERT_TRUE(harness::DialogForm("SearchDialog"));
    int items = -1;
    XtVaGetValues(harness::Find("*LANList", harness::DialogForm("SearchDialog")), XmNitemCount, &items, nullptr);
    EXPECT_EQ(items, 0);
    harness::Call(harness::Find("*OKButton", harness::DialogForm("SearchDialog")), XmNactivateCallback);
    ASSERT_TRUE(ResultBoxUp());
    EXPECT_EQ(harness::MessageText(searchtest::ResultBox()), "No devices were found.");
    // A notice, not an error.
    EXPECT_EQ(harness::DialogTitle(searchtest::ResultBox()), AppRes.searchresulttitle);
    // The wait box never heard of an interface.
    EXPECT_EQ(harness::MessageText(searchtest::WaitBox()), "Searching for devices... 0 found");
    CloseResultBox();

    SearchDevices(0, nullptr);
    EXPECT_FALSE(ResultBoxUp());
    EXPECT_TRUE(CurrGroup->Devices.empty());
    EXPECT_EQ(SnmpCounter("Udp", "OutDatagrams"), udp);
    EXPECT_EQ(SnmpCounter("Ip", "OutRequests"), ip);
}

sim::ConsoleOptions Console(const std::string& name, const std::string& ip, const std::string& password = "")
{
    sim::ConsoleOptions o;
    o.name = "";  // the prompt of a device without a name
    o.password = password;
    o.sysinfo = "device: ORTEL 4100\nname: " + name + "\nip-address: " + ip + "\nintranet-address: " + ip + "\n";
    return o;
}

TEST_F(NoLan, SerialSearchFindsTheConsoles)
{
    sim::ConsoleSim ok(Console("lab1", "10.0.0.1"));
    sim::ConsoleSim fresh(Console("lab2", "0.0.0.0"));
    sim::ConsoleSim locked(Console("lab3", "10.0.0.3", "secret"));  // refuses the empty password
    const std::string missing = "/nonexistent/ortel-port";
    SerialSearchPattern = ok.Path() + ";" + fresh.Path() + ";" + locked.Path() + ";" + missing;
    ProgramSettings().SearchLan = 0;
    ProgramSettings().SearchSerial = 1;

    DevicePtr lan = CreateInfoStruct();
    lan->IPAddress = "192.0.2.99";
    lan->CheckOnAdd = 0;
    lan->Marked = 1;
    AddDevice(lan, false);

    testing::internal::CaptureStdout();
    SearchDevices(1, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Must configure device\n");
    EXPECT_FALSE(ResultBoxUp());
    EXPECT_EQ(harness::MessageText(searchtest::WaitBox()), "Searching on " + missing + "... 0 found");

    ASSERT_EQ(CurrGroup->Devices.size(), 3u);
    EXPECT_EQ(lan->Marked, 0);
    const DevicePtr& a = CurrGroup->Devices[1];
    const DevicePtr& b = CurrGroup->Devices[2];
    EXPECT_EQ(a->Port, ok.Path());
    EXPECT_EQ(b->Port, fresh.Path());
    for (const DevicePtr& d : {a, b}) {
        EXPECT_TRUE(d->IsSerial());
        EXPECT_EQ(d->Marked, 1);
        EXPECT_EQ(d->Description, "found by search");
    }
    EXPECT_EQ(a->NameText(), "lab1");
    EXPECT_EQ(a->State, eDevState_Ok);
    EXPECT_EQ(b->NameText(), "lab2");
    EXPECT_EQ(b->State, eDevState_Unconfigured);
    EXPECT_EQ(locked.Record().refusals, 1);

    // Found again: nothing new.
    testing::internal::CaptureStdout();
    SearchDevices(1, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(CurrGroup->Devices.size(), 3u);
    ASSERT_TRUE(ResultBoxUp());
    EXPECT_EQ(harness::MessageText(searchtest::ResultBox()), "No devices were found.");
}

}  // namespace

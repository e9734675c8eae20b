// The device search without widgets: the name rule for reverse lookups, the
// known-device test, what happens to found devices, and the wait box's
// animation and count.
#include "tests/support/test_ui.h"
#include "ui/search.h"

#include <gtest/gtest.h>

#include <map>

#include "device/conftransfer.h"
#include "device/sysinfo.h"
#include "tests/support/program_state.h"
#include "tests/unit/test_devices.h"
#include "ui/wiring.h"
#include "util/pixmaps.h"
#include "util/resources.h"
#include "util/format_check.h"
#include "util/settings.h"

namespace {

// The cases show which reverse-lookup names count as plain. Letters, digits, '-' and '.' are
// accepted, and a name may start with a letter or a digit. The empty name is refused, and so is a
// name starting with '-' or '.' or holding a blank, shell characters, '_', a newline, a non-ASCII
// byte or '%'.
TEST(SearchNames, PlainHostNames)
{
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"router", true},
        {"gw-2.lab.example.org", true},
        {"GW7", true},
        {"192.0.2.11", true},
        {"9lives", true},
        {"", false},
        {"-o", false},  // would read as an option in a command
        {".hidden", false},
        {"a b", false},
        {"a;reboot", false},
        {"$(id)", false},
        {"a_b", false},
        {"host\n", false},
        {"h\xc3\xb6st", false},
        {"%n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainHostName(c.name), c.plain) << '"' << c.name << '"';
}

// FoundAddressText(address, doReverse, lookup) returns the address unchanged when reverse lookup
// is off, without calling lookup. When it is on, it returns the looked-up name only if that name
// is plain; otherwise it returns the address.
TEST(SearchNames, ReverseLookupGivesTheAddressText)
{
    std::vector<std::string> asked;
    // Records each address asked so the test can count the lookups: none with reverse off, then
    // one for each of the three calls.
    auto lookup = [&](std::string_view a) -> std::optional<std::string> {
        asked.emplace_back(a);
        static const std::map<std::string, std::string, std::less<>> names = {
            {"192.0.2.11", "gw1.lab"}, {"192.0.2.12", "bad name;x"}};
        auto it = names.find(a);
        if (it == names.end())
            return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(FoundAddressText("192.0.2.11", false, lookup), "192.0.2.11");
    EXPECT_TRUE(asked.empty()) << "no lookup with DOREVERSE off";
    EXPECT_EQ(FoundAddressText("192.0.2.11", true, lookup), "gw1.lab");
    EXPECT_EQ(FoundAddressText("192.0.2.12", true, lookup), "192.0.2.12");  // not a plain name
    EXPECT_EQ(FoundAddressText("192.0.2.13", true, lookup), "192.0.2.13");  // no name
    EXPECT_EQ(asked.size(), 3u);
}

// Matches ignore case: "gw1.lab" finds "Gw1.Lab" and "/DEV/TTYS1" finds "/dev/ttyS1". The last
// argument picks whether the text is compared with ports or with LAN addresses.
TEST(SearchNames, KnownDevices)
{
    std::vector<DevicePtr> devices = {TestDevice("a", "Gw1.Lab"), TestDevice("b", "", "/dev/ttyS1"),
                                      TestDevice("c", "192.0.2.11")};
    EXPECT_TRUE(IsKnownDevice(devices, "gw1.lab", false));
    EXPECT_TRUE(IsKnownDevice(devices, "192.0.2.11", false));
    EXPECT_FALSE(IsKnownDevice(devices, "192.0.2.1", false));
    EXPECT_TRUE(IsKnownDevice(devices, "/DEV/TTYS1", true));
    // A LAN address is no port and a port no LAN address; an empty text is
    // no match for a device without one.
    EXPECT_FALSE(IsKnownDevice(devices, "/dev/ttyS1", false));
    EXPECT_FALSE(IsKnownDevice(devices, "192.0.2.11", true));
    EXPECT_FALSE(IsKnownDevice(devices, "", false));
    EXPECT_FALSE(IsKnownDevice(devices, "", true));
}

// ---- Found devices ------------------------------------------------------------------

const char* kOk = "name: gw\r\nip-address: 192.0.2.11\r\nintranet-address: 10.0.0.1\r\n";
const char* kUnconfigured = "name: new\r\nip-address: 0.0.0.0\r\nintranet-address: 0.0.0.0\r\n";

// Replaces the sysinfo request with a fake that answers from the answers map, keyed by the
// device's address or port, and records every request. A key with no answer reports failure. The
// reads object catches each setup-wizard start.
class Found : public ProgramStateTest {
protected:
    // Loaded once for the suite because the tests compare device texts and wizard wait texts with
    // AppRes.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", AppRes));
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        TestDeviceWork().requestSysinfo = [this](const DevicePtr& d, std::string& text, int) {
            std::string at = d->AddressOrPort();
            requests.push_back(at);
            auto it = answers.find(at);
            if (it == answers.end())
                return SysinfoResult::kFailed;
            text = it->second;
            return SysinfoResult::kAnswered;
        };
        // reads lives in the fixture, so TearDown must clear this pointer before the fixture is
        // destroyed.
        SetConfigTransferUi(&reads);
    }
    void TearDown() override
    {
        // Drops checks a test deferred so that they cannot run during a later test.
        DropDeferredChecks();
        TestDeviceWork().requestSysinfo = nullptr;
        SetConfigTransferUi(nullptr);
        ProgramStateTest::TearDown();
    }

    // Adds a device named "old" with the given LAN address and mark, so the tests can see whether
    // a search clears the marks.
    DevicePtr Existing(const std::string& ip, bool marked)
    {
        DevicePtr d = TestDevice("old", ip);
        d->Marked = marked;
        AddDevice(d, false);
        return d;
    }

    std::map<std::string, std::string> answers;
    std::vector<std::string> requests;
    // The setup wizard starts with reading the configuration; the devices
    // offered it are found on console ports that do not exist, so the read
    // fails at once and nothing is sent.
    struct WizardReads : ConfigTransferUi {
        // Each configuration read the wizard starts calls this once with its wait text, so the
        // number of entries is the number of wizards started.
        void PrepareBoxes(const std::string& waitText) override { texts.push_back(waitText); }
        std::vector<std::string> texts;
    } reads;
    static std::string AbsentPort(const char* name) { return testing::TempDir() + "absent-ports/" + name; }
    // The reads the wizard started, one wait text per device.
    std::vector<std::string> Wizards() const { return reads.texts; }
    // The expected record of one wizard for d: transconffrommsg filled with the device's name.
    static std::vector<std::string> WizardFor(const DevicePtr& d)
    {
        return {FormatText(AppRes.transconffrommsg, d->NameText().c_str())};
    }
};

// A known address returns null and leaves the marks alone. The first new device clears every other
// mark. New devices are appended in the order found, marked, described with autodetectmsg and
// given the state and name from their answer. Only configured devices were found, so no wizard
// starts.
TEST_F(Found, NewDevicesAreAddedMarkedAndChecked)
{
    DevicePtr old1 = Existing("192.0.2.11", true);
    DevicePtr old2 = Existing("192.0.2.50", true);
    answers = {{"192.0.2.12", kOk}, {"192.0.2.13", kOk}};

    DeviceSearch run;
    EXPECT_EQ(run.Found("192.0.2.11", false, nullptr), nullptr);
    EXPECT_TRUE(old1->Marked && old2->Marked) << "a known device leaves the marks alone";
    EXPECT_FALSE(run.FoundNew());

    DevicePtr a = run.Found("192.0.2.12", false, nullptr);
    ASSERT_TRUE(a);
    EXPECT_FALSE(old1->Marked || old2->Marked) << "the first new device unmarks the others";
    DevicePtr b = run.Found("192.0.2.13", false, nullptr);
    ASSERT_TRUE(b);
    // A second Found on the same address returns null and sends no request; the expected requests
    // list names that address only once.
    EXPECT_EQ(run.Found("192.0.2.13", false, nullptr), nullptr) << "one device per address";

    ASSERT_EQ(CurrGroup->Devices.size(), 4u);
    EXPECT_EQ(CurrGroup->Devices[2], a);
    EXPECT_EQ(CurrGroup->Devices[3], b);
    for (const DevicePtr& d : {a, b}) {
        EXPECT_EQ(d->Marked, 1);
        EXPECT_EQ(d->Description, AppRes.autodetectmsg);
        EXPECT_EQ(d->Description, "found by search");
        EXPECT_EQ(d->Password, "");
        EXPECT_EQ(d->Port, "");
        EXPECT_EQ(d->CheckOnAdd, 0);
        EXPECT_EQ(d->State, eDevState_Ok);
        EXPECT_EQ(d->NameText(), "gw");
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"192.0.2.12", "192.0.2.13"}));
    EXPECT_EQ(run.Added(), (std::vector<DevicePtr>{a, b}));
    EXPECT_TRUE(Wizards().empty());
}

// A failed sysinfo request still lists the device, with the bad state.
TEST_F(Found, ADeviceThatDoesNotAnswerIsStillAdded)
{
    DeviceSearch run;
    DevicePtr d = run.Found("192.0.2.99", false, nullptr);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->State, eDevState_Bad);
    EXPECT_EQ(CurrGroup->Devices.size(), 1u);
}

// With DoReverse on, "gw1.LAB" matches the existing "GW1.lab" ignoring case, so nothing is added.
// An unsafe name and a missing name both leave the device under its IP address.
TEST_F(Found, ReverseNamesAndTheirCase)
{
    ProgramSettings().DoReverse = 1;
    Existing("GW1.lab", false);
    auto lookup = [](std::string_view a) -> std::optional<std::string> {
        if (a == "192.0.2.11")
            return "gw1.LAB";
        if (a == "192.0.2.12")
            return "x`reboot`";
        return std::nullopt;
    };
    DeviceSearch run;
    EXPECT_EQ(run.Found("192.0.2.11", false, lookup), nullptr) << "known under its name";
    DevicePtr odd = run.Found("192.0.2.12", false, lookup);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->IPAddress, "192.0.2.12");
    DevicePtr none = run.Found("192.0.2.13", false, lookup);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->IPAddress, "192.0.2.13");
}

// Ports work like addresses: a known port returns null, and a new port gives a serial device with
// that Port. It also clears the mark of a LAN device.
TEST_F(Found, SerialPorts)
{
    DevicePtr lan = Existing("192.0.2.11", true);
    DevicePtr known = TestDevice("ser", "", "/dev/ttyS0");
    AddDevice(known, false);
    answers = {{"/dev/ttyS1", kOk}};
    DeviceSearch run;
    EXPECT_EQ(run.Found("/dev/ttyS0", true, nullptr), nullptr);
    DevicePtr d = run.Found("/dev/ttyS1", true, nullptr);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->IsSerial());
    EXPECT_EQ(d->Port, "/dev/ttyS1");
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_FALSE(lan->Marked);
}

// An unconfigured answer prints "Must configure device" and starts one wizard read for that
// device; the configured device found next adds neither. With AutoStartAssist off, the device is
// still unconfigured but neither happens.
TEST_F(Found, AnUnconfiguredDeviceIsOfferedTheSetup)
{
    const std::string unconf = AbsentPort("ttyA"), ok = AbsentPort("ttyB");
    answers = {{unconf, kUnconfigured}, {ok, kOk}};
    DeviceSearch run;
    testing::internal::CaptureStdout();
    DevicePtr d = run.Found(unconf, true, nullptr);
    run.Found(ok, true, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Must configure device\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->State, eDevState_Unconfigured);
    EXPECT_EQ(Wizards(), WizardFor(d));

    // With AUTOSTARTASSIST off: neither the line nor the wizard.
    ProgramSettings().AutoStartAssist = 0;
    // Clears the earlier wizard record so only the reads of the new search are counted.
    reads.texts.clear();
    answers[AbsentPort("ttyC")] = kUnconfigured;
    testing::internal::CaptureStdout();
    DevicePtr e = run.Found(AbsentPort("ttyC"), true, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(e->State, eDevState_Unconfigured);
    EXPECT_TRUE(Wizards().empty());
}

// While a TransferScope is alive, Found lists the device at once but defers its check, so no
// request is sent and nothing is printed. RunDeferredChecks, after the scope ends, runs the check
// and then prints the line and starts the wizard.
TEST_F(Found, ACheckThatWaitsForATransferStillOffersTheSetup)
{
    const std::string port = AbsentPort("ttyA");
    answers = {{port, kUnconfigured}};
    DeviceSearch run;
    DevicePtr d;
    testing::internal::CaptureStdout();
    {
        TransferScope running;  // another module's transfer waits
        d = run.Found(port, true, nullptr);
        ASSERT_TRUE(d);
        EXPECT_TRUE(requests.empty());
        EXPECT_EQ(DeferredCheckCount(), 1);
        EXPECT_EQ(CurrGroup->Devices.size(), 1u) << "listed at once";
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    RunDeferredChecks();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Must configure device\n");
    EXPECT_EQ(Wizards(), WizardFor(d));
}

// Removing the device before its deferred check runs leaves that check with no line and no wizard.
TEST_F(Found, ADeviceErasedBeforeItsCheckGetsNoSetup)
{
    const std::string port = AbsentPort("ttyA");
    answers = {{port, kUnconfigured}};
    DeviceSearch run;
    DevicePtr d;
    {
        TransferScope running;
        d = run.Found(port, true, nullptr);
        RemoveDevice(d);
    }
    testing::internal::CaptureStdout();
    RunDeferredChecks();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Wizards().empty());
}

// ---- The wait box ---------------------------------------------------------------------

TEST(SearchProgressState, PictureChangesAfterASecondAndCycles)
{
    // NextPicture(ms) returns ePixmap_Wait plus a counter when the picture changes, otherwise -1.
    // The first call after Reset always changes it; after that, more than 1000 ms must pass since
    // the last change. The counter wraps at 24: from +2 at 6001, 24 steps of 1001 ms give +3
    // first, +23 at index 20, +0 at index 21 and +2 at index 23.
    SearchProgressState p;
    p.Reset();
    EXPECT_EQ(p.NextPicture(5000), ePixmap_Wait + 1) << "the first call changes the picture";
    EXPECT_EQ(p.NextPicture(5500), -1);
    EXPECT_EQ(p.NextPicture(6000), -1) << "a change needs more than 1000 ms";
    EXPECT_EQ(p.NextPicture(6001), ePixmap_Wait + 2);
    std::int64_t t = 6001;
    std::vector<int> seen;
    for (int i = 0; i < 24; ++i)
        seen.push_back(p.NextPicture(t += 1001));
    EXPECT_EQ(seen.front(), ePixmap_Wait + 3);
    EXPECT_EQ(seen[20], ePixmap_Wait + 23);
    EXPECT_EQ(seen[21], ePixmap_Wait + 0) << "the counter runs modulo 24";
    EXPECT_EQ(seen[23], ePixmap_Wait + 2);

    p.Reset();
    EXPECT_EQ(p.NextPicture(t + 1), ePixmap_Wait + 1);
}

// Message fills searchmsg2 with the interface and a count that includes lanTotal: 2 on eth0 with
// lanTotal 0 shows 2, and 0 on a port with lanTotal 3 shows 3. Result is 1 unless cancelled is
// set, and Reset clears both cancelled and lanTotal.
TEST(SearchProgressState, CountAndCancel)
{
    ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", AppRes));
    SearchProgressState p;
    p.Reset();
    EXPECT_EQ(p.Message("eth0", 2), "Searching on eth0... 2 found");
    p.lanTotal = 3;
    EXPECT_EQ(p.Message("/dev/ttyS4", 0), "Searching on /dev/ttyS4... 3 found");
    EXPECT_EQ(p.Result(), 1);
    p.cancelled = true;
    EXPECT_EQ(p.Result(), 0);
    p.Reset();
    EXPECT_EQ(p.Result(), 1);
    EXPECT_EQ(p.lanTotal, 0);
}

}  // namespace

// The new-device and properties dialog without a display: the information
// page's lines and footers, the time-out field, the record update of OK and
// the openings with their queue tokens.
#include "tests/support/test_ui.h"
#include "ui/newdev.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/sysinfo.h"
#include "tests/support/program_state.h"
#include "tests/unit/fake_timer.h"
#include "tests/unit/test_devices.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

void LoadTexts()
{
    // The static makes the load run only on the first call; each later call just checks the stored
    // result again.
    static bool loaded = LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    ASSERT_TRUE(loaded);
}

// The checked device of the tests; IPX and VPN 5 of its options are not
// shown.
DevicePtr CheckedDevice()
{
    return CheckedTestDevice("Office", "192.168.7.2");
}

// Loads the resource texts before each test, because the info lines and footers are built from
// them.
class InfoPage : public ::testing::Test {
protected:
    void SetUp() override { LoadTexts(); }
};

// The checked device gives 13 lines, with the two image lines last.
TEST_F(InfoPage, CheckedDeviceWithBothSlots)
{
    DevicePtr d = CheckedDevice();
    const std::vector<std::string> expected = {
        "Name:             Office",
        "Device type:      KORDEX 4100",
        "Firmware:         3.42",
        "Serial number:    0815",
        "Hardware release: C",
        "MAC address:      00a0f9112233",
        "IP address:       192.168.7.2",
        "Time-out:         5 seconds",
        "VoRPoDi port:     present",
        "Options:          Leased line,Modem",
        "Safe firmware:    standard, 2 images",
        "Image 1           Version 3.40 (02/01/2024)",
        "Image 2 (active)  Version 3.42 (04/03/2025)",
    };
    EXPECT_EQ(DeviceInfoLines(*d), expected);

    const std::vector<std::pair<int, const char*>> footers = {
        {1, AppRes.infonamedstring},     {5, AppRes.inforeldstring},     {8, AppRes.infotimeoutdstring},
        {10, AppRes.infofeatdstring},    {11, AppRes.infofirmsafedstring}, {12, AppRes.infoimgdstring},
        {13, AppRes.infoimgdstring},     {0, " "},                        {14, " "},
    };
    for (auto [position, footer] : footers)
        EXPECT_STREQ(InfoFooterText(position), footer) << position;
}

// One field changed from the checked device, and the lines that change with
// it (by line number, from 1); every other line stays as above.
struct LineCase {
    // Names the case in the trace output.
    const char* what;
    // Changes one field of a fresh checked device.
    void (*change)(InfoStruct&);
    // Replacements for the expected lines, by 1-based line number.
    std::vector<std::pair<int, std::string>> lines;
    // The expected total number of lines after the change; 11 or 12 means image lines were
    // dropped.
    std::size_t count;
};

TEST_F(InfoPage, LinesFollowTheRecord)
{
    const LineCase cases[] = {
        {"first slot empty: the second image moves up",
         [](InfoStruct& d) { d.Images[0].Version.clear(); },
         {{11, "Safe firmware:    standard, 1 images"}, {12, "Image 2 (active)  Version 3.42 (04/03/2025)"}},
         12},
        {"second slot empty", [](InfoStruct& d) { d.Images[1].Version.clear(); },
         {{11, "Safe firmware:    standard, 1 images"}, {12, "Image 1           Version 3.40 (02/01/2024)"}},
         12},
        {"no slot", [](InfoStruct& d) { d.Images[0].Version.clear(), d.Images[1].Version.clear(); },
         {{11, "Safe firmware:    standard, 0 images"}}, 11},
        {"an M version is advanced", [](InfoStruct& d) { d.Images[0].Version = "3.40M"; },
         {{11, "Safe firmware:    advanced, 2 images"}, {12, "Image 1           Version 3.40M (02/01/2024)"}},
         13},
        {"legacy family: no safety, no active mark", [](InfoStruct& d) { d.FullDeviceName = "kordex trv"; },
         {{2, "Device type:      kordex trv"},
          {11, "Safe firmware:    not available"},
          {13, "Image 2           Version 3.42 (04/03/2025)"}},
         13},
        {"first slot active", [](InfoStruct& d) { d.FirmStatus0 = 0; },
         {{12, "Image 1 (active)  Version 3.40 (02/01/2024)"}, {13, "Image 2           Version 3.42 (04/03/2025)"}},
         13},
        {"time-out of one second", [](InfoStruct& d) { d.Timeout = 1; }, {{8, "Time-out:         1 second"}}, 13},
        {"time-out of two seconds", [](InfoStruct& d) { d.Timeout = 2; }, {{8, "Time-out:         2 seconds"}},
         13},
        {"every shown option", [](InfoStruct& d) { d.FeatureWord = 0x08 | 0x40 | 0x80; },
         {{10, "Options:          Leased line,Fax,Modem"}}, 13},
        {"fax alone", [](InfoStruct& d) { d.FeatureWord = 0x40; }, {{10, "Options:          Fax"}}, 13},
        {"no shown option", [](InfoStruct& d) { d.FeatureWord = 0x01 | 0x20; }, {{10, "Options:          "}}, 13},
        {"options not reported", [](InfoStruct& d) { d.FeatureWord = -1; }, {{10, "Options:          "}}, 13},
        {"serial device, no name, no port",
         [](InfoStruct& d) { d.IPAddress.clear(), d.Port = "/dev/ttyS1", d.Name.reset(), d.VorpodiPort = 0; },
         {{1, "Name:             "}, {7, "IP address:       "}, {9, "VoRPoDi port:     not present"}}, 13},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        DevicePtr base = CheckedDevice();
        std::vector<std::string> expected = DeviceInfoLines(*base);
        DevicePtr d = CheckedDevice();
        c.change(*d);
        expected.resize(c.count);
        for (const auto& [line, text] : c.lines)
            expected[static_cast<std::size_t>(line - 1)] = text;
        EXPECT_EQ(DeviceInfoLines(*d), expected);
    }
}

// Each of these six states gives no lines at all; only the state of the checked device fills the
// page.
TEST_F(InfoPage, OnlyADeviceInStateOkHasLines)
{
    for (eDevState state : {eDevState_Bad, eDevState_Unknown, eDevState_Unconfigured, eDevState_Checking,
                            eDevState_Uploading, eDevState_Switching}) {
        DevicePtr d = CheckedDevice();
        d->State = state;
        EXPECT_TRUE(DeviceInfoLines(*d).empty()) << state;
    }
}

// ---- The time-out field ---------------------------------------------------------------

TEST(TimeoutField, WholeNumbersFromOneToTheLimit)
{
    // Without a stored value, ReadTimeoutText accepts leading blanks and tabs and one '+'. It
    // refuses trailing characters, zero, negatives, hex, exponents and empty text. The largest
    // value accepted is 429496729, and 429496730 is already refused.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"10", 10},
        {" 10", 10},
        {"\t 7", 7},
        {"+3", 3},
        {"10 ", std::nullopt},
        {"10a", std::nullopt},
        {"1e3", std::nullopt},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"0x10", std::nullopt},
        {"1", 1},
        {"3600", 3600},
        {"429496729", 429496729},
        {"429496730", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
    };
    // nullopt: there is no stored value to accept.
    for (auto [text, expected] : cases)
        EXPECT_EQ(ReadTimeoutText(text, std::nullopt), expected) << '"' << text << '"';
}

TEST(TimeoutField, TheStoredValueIsAlwaysTaken)
{
    // A list file may hold a time-out above the limit: left as it is, OK
    // keeps it; typed anew it is refused.
    EXPECT_EQ(ReadTimeoutText("2000000000", 2000000000), 2000000000);
    EXPECT_EQ(ReadTimeoutText("2000000001", 2000000000), std::nullopt);
    // An ordinary value is accepted whatever is stored, and a stored value admits only itself:
    // "2000000001" next to a stored 2000000000 is refused.
    EXPECT_EQ(ReadTimeoutText("12", 3), 12);
    EXPECT_EQ(ReadTimeoutText("0", 3), std::nullopt);
}

// ---- OK's record update -------------------------------------------------------------------

NewDeviceEntries Entries(bool lan)
{
    // A filled dialog with both an address and a port set, so each check can show that only the
    // connection chosen by lan is used.
    NewDeviceEntries e;
    e.description = "new description";
    e.password = "s3cret";
    e.timeout = "7";
    e.lan = lan;
    e.address = "10.1.2.3";
    e.port = "/dev/ttyUSB0";
    e.check = true;
    return e;
}

TEST(ApplyEntries, LanAndSerialRecords)
{
    for (bool lan : {true, false}) {
        SCOPED_TRACE(lan ? "LAN" : "serial");
        // A LAN device becomes serial and back: the other connection goes.
        DevicePtr d = CheckedDevice();
        // For the LAN run the device starts as serial; for the serial run it starts as the LAN
        // device it is built as. Each run therefore switches the kind of connection.
        if (lan) {
            d->IPAddress.clear();
            d->Port = "/dev/ttyS0";
        }
        d->Description = "old";
        d->Password = "old password";
        d->SavePassword = 0;
        d->CheckOnAdd = 0;
        d->ConfigStatus = 0x40;
        d->IPAddrText = "10.9.9.9";
        d->IntranetAddr = "172.16.0.1";
        d->Time = "12:00";
        d->HexIds = 1;
        d->HwMask = 0x30;
        d->FirmStatus1 = 1;
        d->FirmStatus2 = 0;
        d->FirmDate = "01012025";

        // The record is filled from the entries; the expectations below list which fields are
        // replaced, cleared or kept.
        ApplyNewDeviceEntries(*d, Entries(lan), 7);

        EXPECT_EQ(d->Description, "new description");
        EXPECT_EQ(d->Password, "s3cret");
        EXPECT_EQ(d->Timeout, 7);
        EXPECT_EQ(d->IPAddress, lan ? "10.1.2.3" : "");
        EXPECT_EQ(d->Port, lan ? "" : "/dev/ttyUSB0");
        EXPECT_EQ(d->IsSerial(), !lan);
        EXPECT_EQ(d->CheckOnAdd, 1);
        EXPECT_EQ(d->State, eDevState_Unknown);
        // Cleared: what the next check reports.
        EXPECT_EQ(d->FullDeviceName, "");
        EXPECT_EQ(d->HwRelease, '?');
        EXPECT_TRUE(d->MacAddress.empty());
        EXPECT_TRUE(d->SerialNumber.empty());
        EXPECT_TRUE(d->FirmVersion.empty());
        EXPECT_TRUE(d->FirmDate.empty());
        for (const FirmwareImage& image : d->Images) {
            EXPECT_TRUE(image.Version.empty());
            EXPECT_TRUE(image.Date.empty());
        }
        EXPECT_EQ(d->FirmStatus0, -1);
        EXPECT_EQ(d->FirmStatus1, -1);
        EXPECT_EQ(d->FirmStatus2, -1);
        // Kept.
        EXPECT_EQ(d->NameText(), "Office");
        EXPECT_EQ(d->IPAddrText.str(), "10.9.9.9");
        EXPECT_EQ(d->IntranetAddr.str(), "172.16.0.1");
        EXPECT_EQ(d->Time.str(), "12:00");
        // The options word reported by the last check is kept, unlike the firmware fields cleared
        // above.
        EXPECT_EQ(d->FeatureWord, 0x08 | 0x80 | 0x01 | 0x100);
        EXPECT_EQ(d->HwMask, 0x30);
        EXPECT_EQ(d->VorpodiPort, 1);
        EXPECT_EQ(d->HexIds, 1);
        EXPECT_EQ(d->ConfigStatus, 0x40);
        // A password typed here is saved, whatever a prompt's answer was;
        // one left as it was keeps the choice.
        EXPECT_EQ(d->SavePassword, 1);
        EXPECT_TRUE(d->EditedByUser);
        d->SavePassword = 0;
        ApplyNewDeviceEntries(*d, Entries(lan), 7);
        EXPECT_EQ(d->SavePassword, 0);
    }
}

TEST(ApplyEntries, ChecksOfTheChosenConnection)
{
    // A stored time-out of 1000000000, above the limit, so only the stored value lets that text
    // through.
    InfoStruct stored;
    stored.Timeout = 1000000000;
    const std::pair<void (*)(NewDeviceEntries&), EntriesCheck> cases[] = {
        {[](NewDeviceEntries&) {}, EntriesCheck::Accepted},
        {[](NewDeviceEntries& e) { e.timeout = "0"; }, EntriesCheck::BadTimeout},
        {[](NewDeviceEntries& e) { e.timeout = "1000000000"; }, EntriesCheck::Accepted},  // stored
        {[](NewDeviceEntries& e) { e.address = ""; }, EntriesCheck::NoAddress},
        {[](NewDeviceEntries& e) { e.address = "  "; }, EntriesCheck::NoAddress},
        {[](NewDeviceEntries& e) { e.port = ""; }, EntriesCheck::Accepted},  // LAN chosen
        {[](NewDeviceEntries& e) { e.lan = false, e.port = ""; }, EntriesCheck::NoPort},
        {[](NewDeviceEntries& e) { e.lan = false, e.address = ""; }, EntriesCheck::Accepted},
        // The address is not checked beyond that; the device check reports
        // a wrong one.
        {[](NewDeviceEntries& e) { e.address = "no-such-host"; }, EntriesCheck::Accepted},
        // Nothing that a command could take for an option or split.
        {[](NewDeviceEntries& e) { e.address = "no such host"; }, EntriesCheck::BadAddress},
        {[](NewDeviceEntries& e) { e.address = "-lroot"; }, EntriesCheck::BadAddress},
        {[](NewDeviceEntries& e) { e.address = "--help"; }, EntriesCheck::BadAddress},
        {[](NewDeviceEntries& e) { e.address = " 10.0.0.1"; }, EntriesCheck::BadAddress},
        {[](NewDeviceEntries& e) { e.address = "10.0.0.1\x01"; }, EntriesCheck::BadAddress},
        {[](NewDeviceEntries& e) { e.address = "10.0.0.1\n"; }, EntriesCheck::BadAddress},
        {[](NewDeviceEntries& e) { e.address = "-lroot", e.lan = false; }, EntriesCheck::Accepted},  // not used
        {[](NewDeviceEntries& e) { e.lan = false, e.port = "-o/dev/ttyS0"; }, EntriesCheck::BadPort},
        {[](NewDeviceEntries& e) { e.lan = false, e.port = "/dev/tty S0"; }, EntriesCheck::BadPort},
        {[](NewDeviceEntries& e) { e.description = "line\nbreak"; }, EntriesCheck::BadDescription},
        {[](NewDeviceEntries& e) { e.description = "ctrl\x01a"; }, EntriesCheck::BadDescription},
        {[](NewDeviceEntries& e) { e.description = "del\x7f"; }, EntriesCheck::BadDescription},
        {[](NewDeviceEntries& e) { e.description = "-rack 2; $(x) \"\u00e4\""; }, EntriesCheck::Accepted},
        // A password is a console line of its own: no line break, NUL or
        // other control character in it.
        {[](NewDeviceEntries& e) { e.password = "pw\rreadconfig"; }, EntriesCheck::BadPassword},
        {[](NewDeviceEntries& e) { e.password = "pw\nx"; }, EntriesCheck::BadPassword},
        {[](NewDeviceEntries& e) { e.password = std::string_view("pw\0x", 4); }, EntriesCheck::BadPassword},
        {[](NewDeviceEntries& e) { e.password = "p w!\"$\u00e4"; }, EntriesCheck::Accepted},
    };
    int n = 0;
    for (auto [change, expected] : cases) {
        NewDeviceEntries e = Entries(true);
        change(e);
        // n labels the failing case by its index in the list.
        EXPECT_EQ(CheckNewDeviceEntries(e, &stored), expected) << n++;
    }
    NewDeviceEntries big = Entries(true);
    big.timeout = "1000000000";
    // With no stored record, the same text is above the limit and refused.
    EXPECT_EQ(CheckNewDeviceEntries(big, nullptr), EntriesCheck::BadTimeout);  // a new device has none stored
}

// ---- Openings and the marked-device queue -------------------------------------------------

class Updates : public DeviceView {
public:
    Updates() : DeviceView("TEST") {}
    void PrintNewDevice(const DevicePtr& d) override { log.push_back("new " + d->IPAddress + d->Port); }
    void RemoveEntry(const DevicePtr&) override {}
    void UpdateEntry(const DevicePtr& d) override { log.push_back("update " + d->NameText()); }
    void ResortDevices() override {}
    void SyncSelection() override {}
    void ActivateView() override {}
    void DeactivateView() override {}
    void RemoveAllEntries() override {}
    std::vector<std::string> log;
};

// A fixture with a fake timer, so the steps of a queued batch run only when FireAll is called. A
// sysinfo request only records the device's address and port in checked and reports failure, so a
// check needs no network. The recording view is the only view.
class Openings : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        timer.Install();
        LoadTexts();
        TestDeviceWork().requestSysinfo = [this](const DevicePtr& d, std::string&, int) {
            checked.push_back(d->IPAddress + d->Port);
            return SysinfoResult::kFailed;
        };
        ViewList = {&view};
    }
    void TearDown() override
    {
        // The marked queue is given nullptr before the base teardown, because several tests end
        // with a batch still open.
        StartMarkedQueue(nullptr);
        ProgramStateTest::TearDown();
    }

    DevicePtr AddMarked(const std::string& name)
    {
        // The address ends in the group's device count plus one, so the first device added is
        // 10.0.0.1.
        DevicePtr d = TestDevice(name, "10.0.0." + std::to_string(CurrGroup->Devices.size() + 1));
        d->Marked = 1;
        AddDevice(d, false);
        return d;
    }

    // The properties batch on the session, as the dialog runs it: each step
    // opens the device's properties; shown records which.
    void StartPropertiesBatch()
    {
        // Each step of the batch queues an opening with its token; ShowNext shows it only when no
        // other opening is up, and shown records which device it was.
        TestMarkedOperations().propertiesOfDevice = [this](const DevicePtr& d, QueueToken token) {
            session.Open(d, token);
            if (session.ShowNext())
                shown.push_back(d->NameText());
        };
        PropertiesOfMarked();
        // Running the due timer starts the first step, so after this call shown holds the first
        // marked device.
        timer.FireAll();
    }

    FakeTimer timer;
    Updates view;
    NewDeviceSession session;
    std::vector<std::string> checked;
    std::vector<std::string> shown;
};

// An opening with no device adds a new record to the current group, not to the root. The password
// comes from the session's own copy, which Accept wipes. With the check off, no sysinfo is asked
// for; with it on, the serial port of the new device is checked at once.
TEST_F(Openings, NewDeviceIsAddedToTheCurrentGroup)
{
    DeviceGroup& sub = AddGroup(*RootGroup, "Branch", false);
    CurrGroup = &sub;
    session.Open(nullptr, QueueToken());
    ASSERT_TRUE(session.ShowNext());
    EXPECT_EQ(session.Device(), nullptr);
    session.Password().Assign("typed");
    NewDeviceEntries e = Entries(true);
    e.password = session.Password().View();
    e.check = false;

    EXPECT_EQ(session.Accept(e), EntriesCheck::Accepted);
    EXPECT_FALSE(session.Shown());
    ASSERT_EQ(sub.Devices.size(), 1u);
    EXPECT_TRUE(RootGroup->Devices.empty());
    const DevicePtr& d = sub.Devices[0];
    EXPECT_EQ(d->IPAddress, "10.1.2.3");
    EXPECT_EQ(d->Password, "typed");
    EXPECT_FALSE(d->Name.has_value());
    EXPECT_EQ(d->State, eDevState_Unknown);
    EXPECT_TRUE(session.Password().Empty());  // the dialog's copy is wiped
    EXPECT_EQ(view.log, std::vector<std::string>{"new 10.1.2.3"});
    EXPECT_TRUE(checked.empty());

    // With the check asked for, the added device is checked at once.
    session.Open(nullptr, QueueToken());
    ASSERT_TRUE(session.ShowNext());
    e = Entries(false);
    EXPECT_EQ(session.Accept(e), EntriesCheck::Accepted);
    EXPECT_EQ(checked, std::vector<std::string>{"/dev/ttyUSB0"});
    EXPECT_EQ(sub.Devices.size(), 2u);
}

// Refused entries return their reason and leave the opening up, the device and view unchanged, the
// queue busy and no timer step due. Cancel then closes the opening, still without any update.
TEST_F(Openings, RefusedEntriesKeepTheOpeningAndChangeNothing)
{
    DevicePtr a = AddMarked("a");
    StartPropertiesBatch();
    ASSERT_EQ(shown, std::vector<std::string>{"a"});
    view.log.clear();
    NewDeviceEntries e = Entries(true);
    e.timeout = "10a";
    EXPECT_EQ(session.Accept(e), EntriesCheck::BadTimeout);
    e = Entries(true);
    e.address = "";
    EXPECT_EQ(session.Accept(e), EntriesCheck::NoAddress);
    EXPECT_TRUE(session.Shown());
    EXPECT_EQ(a->IPAddress, "10.0.0.1");
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(MarkedQueueBusy());
    EXPECT_TRUE(timer.due.empty());  // the batch has not moved on

    session.Cancel();
    EXPECT_FALSE(session.Shown());
    EXPECT_EQ(a->IPAddress, "10.0.0.1");
    EXPECT_TRUE(view.log.empty());
}

// Device d is not marked and is never shown. A second Cancel finds nothing up and queues no step.
// An OK without a check updates b's record and view entry. The last OK, with a check, checks c's
// port and ends the batch.
TEST_F(Openings, EachOkOrCancelMovesTheBatchOnOnce)
{
    DevicePtr a = AddMarked("a");
    DevicePtr b = AddMarked("b");
    DevicePtr c = AddMarked("c");
    AddMarked("d")->Marked = 0;
    StartPropertiesBatch();
    ASSERT_EQ(shown, std::vector<std::string>{"a"});

    session.Cancel();
    session.Cancel();  // a second press: nothing shown, nothing moves
    // Exactly one step was due, the one from the first Cancel.
    EXPECT_EQ(timer.FireAll(), 1);
    ASSERT_EQ(shown, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a->State, eDevState_Unknown);  // untouched, as the test made it

    NewDeviceEntries e = Entries(false);
    e.check = false;
    EXPECT_EQ(session.Accept(e), EntriesCheck::Accepted);
    EXPECT_EQ(b->Port, "/dev/ttyUSB0");
    EXPECT_TRUE(b->IPAddress.empty());
    EXPECT_EQ(view.log.back(), "update b");
    EXPECT_EQ(timer.FireAll(), 1);
    ASSERT_EQ(shown, (std::vector<std::string>{"a", "b", "c"}));

    e.check = true;
    EXPECT_EQ(session.Accept(e), EntriesCheck::Accepted);
    EXPECT_EQ(checked, std::vector<std::string>{"/dev/ttyUSB0"});
    EXPECT_FALSE(MarkedQueueBusy());  // the last step ends the batch
    EXPECT_EQ(timer.FireAll(), 0);
    EXPECT_EQ(shown.size(), 3u);
}

// OK on an erased device reports Accepted, but it writes nothing into the record, sends no update
// and runs no check; the next timer step still shows b.
TEST_F(Openings, ErasedDeviceGetsNoUpdateAndTheBatchGoesOn)
{
    DevicePtr a = AddMarked("a");
    DevicePtr b = AddMarked("b");
    StartPropertiesBatch();
    ASSERT_EQ(shown, std::vector<std::string>{"a"});
    RemoveDevice(a);  // erased while its properties are up
    view.log.clear();
    EXPECT_EQ(session.Accept(Entries(true)), EntriesCheck::Accepted);
    EXPECT_EQ(a->IPAddress, "10.0.0.1");
    EXPECT_EQ(a->Description, "");
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(checked.empty());
    timer.FireAll();
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b"}));
}

// Openings asked for while a's is up wait in order behind it. Cancel wipes the password typed for
// a before b is shown. c, erased while waiting, is passed over. Only a's opening came from the
// batch, so b's Cancel queues no further step.
TEST_F(Openings, OpeningsAskedForWhileUpWaitTheirTurn)
{
    DevicePtr a = AddMarked("a");
    DevicePtr b = AddMarked("b");
    DevicePtr c = AddMarked("c");
    StartPropertiesBatch();
    ASSERT_EQ(shown, std::vector<std::string>{"a"});
    session.Password().Assign("for a");

    // Two single openings (as from the popup menu) while a's is up; c is
    // erased before its turn and passed over.
    session.Open(b, QueueToken());
    session.Open(c, QueueToken());
    EXPECT_FALSE(session.ShowNext());
    EXPECT_EQ(session.Device(), a);
    RemoveDevice(c);

    session.Cancel();
    EXPECT_TRUE(session.Password().Empty());
    ASSERT_TRUE(session.ShowNext());
    EXPECT_EQ(session.Device(), b);
    session.Cancel();
    EXPECT_FALSE(session.ShowNext());
    EXPECT_EQ(timer.FireAll(), 1);  // the batch moves on for a's Cancel alone
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b"}));
}

}  // namespace

// The system-information text, the record reset and the check's flow with a
// request of the test's own.
#include "device/sysinfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "tests/unit/fake_timer.h"
#include "ui/wiring.h"

namespace {

// ---- SortDataIn ----------------------------------------------------------------

struct ParseCase {
    const char* name;
    std::string text;
    std::function<void(const InfoStruct&)> check;
};

// Each record is reset before parsing, so any field the text does not set keeps its reset value:
// FirmStatus and FeatureWord -1, HwMask 0, HwRelease '?'. Several cases below check for exactly
// those values.
DevicePtr Parsed(const std::string& text)
{
    DevicePtr d = CreateInfoStruct();
    ResetSysinfo(*d);
    SortDataIn(*d, text);
    return d;
}

TEST(SortDataIn, TableOfCases)
{
    const std::string d8 = "05112023";  // DDMMYYYY
    std::vector<ParseCase> cases = {
        {"unconfigured with CR LF lines", "ip-address: 0.0.0.0\r\nintranet-address: 0.0.0.0\r\nname: gw\r\n",
         [](const InfoStruct& d) {
             EXPECT_EQ(d.NameText(), "gw");
             EXPECT_EQ(d.IPAddrText.str(), "0.0.0.0");
             // Unconfigured needs both addresses to read 0.0.0.0. The next two cases show that one
             // nonzero address, or no address lines at all, gives Ok.
             EXPECT_EQ(StateFromSysinfo(d), eDevState_Unconfigured);
         }},
        {"one address not 0.0.0.0 is ok", "ip-address: 0.0.0.0\nintranet-address: 10.0.0.1\n",
         [](const InfoStruct& d) { EXPECT_EQ(StateFromSysinfo(d), eDevState_Ok); }},
        {"no addresses at all is ok", "name: x\n",
         [](const InfoStruct& d) { EXPECT_EQ(StateFromSysinfo(d), eDevState_Ok); }},
        {"feature word not binary", "featureword: 10a\nhw-mask: 101\n",
         [](const InfoStruct& d) {
             // "10a" is not all binary digits, so FeatureWord keeps -1. "101" read as binary is
             // 4+1 = 5.
             EXPECT_EQ(d.FeatureWord, -1);
             EXPECT_EQ(d.HwMask, 5);
         }},
        {"binary values", "featureword: 0001011\nhw-mask: 1x\n",
         [](const InfoStruct& d) {
             // "0001011" is binary 8+2+1 = 11. "1x" is rejected, so HwMask keeps its reset value
             // 0.
             EXPECT_EQ(d.FeatureWord, 11);
             EXPECT_EQ(d.HwMask, 0);
         }},
        {"empty and overlong binary", "featureword:\nhw-mask: 1" + std::string(32, '0') + "\n",
         [](const InfoStruct& d) {
             // An empty value is rejected. "1" followed by 32 zeros is 33 digits, one more than 32
             // bits hold, so HwMask stays 0, while the 32-digit case below gives 0x80000000.
             EXPECT_EQ(d.FeatureWord, -1);
             EXPECT_EQ(d.HwMask, 0);
         }},
        {"32 binary digits", "hw-mask: 1" + std::string(31, '0') + "\n",
         [](const InfoStruct& d) { EXPECT_EQ(static_cast<unsigned>(d.HwMask), 0x80000000u); }},
        {"version with slash", "version: 2.10 / 01.02.2000\n",
         [](const InfoStruct& d) {
             // The split is at "/", with the blanks around it dropped from both parts.
             EXPECT_EQ(d.FirmVersion.str(), "2.10");
             EXPECT_EQ(d.FirmDate.str(), "01.02.2000");
         }},
        {"version with vom", "version: 2.10 vom 01.02.2000\r\n",
         [](const InfoStruct& d) {
             EXPECT_EQ(d.FirmVersion.str(), "2.10");
             EXPECT_EQ(d.FirmDate.str(), "01.02.2000");
         }},
        {"version with of, slash first wins", "version: 3.1 of 2/2/2001\n",
         [](const InfoStruct& d) {
             // The text holds both " of " and "/", and the expectations show the split taken at
             // the first slash. That leaves "3.1 of 2" as the version and "2/2001" as the date.
             EXPECT_EQ(d.FirmVersion.str(), "3.1 of 2");
             EXPECT_EQ(d.FirmDate.str(), "2/2001");
         }},
        {"version with of", "VERSION:\t4.0a  of   12.12.2012\n",
         [](const InfoStruct& d) {
             // The key matches without regard to case, the tab after the colon is skipped, and the
             // run of blanks on each side of "of" is trimmed.
             EXPECT_EQ(d.FirmVersion.str(), "4.0a");
             EXPECT_EQ(d.FirmDate.str(), "12.12.2012");
         }},
        {"version without separator is ignored", "version: 2.10 01.02.2000\n",
         [](const InfoStruct& d) {
             // Without "/", "vom" or "of" there is nothing to split at, so both fields stay empty.
             EXPECT_EQ(d.FirmVersion.str(), "");
             EXPECT_EQ(d.FirmDate.str(), "");
         }},
        {"version parts cut to 9 and 14", "version: 1234567890ab/123456789012345678\n",
         [](const InfoStruct& d) {
             // The version keeps 9 of its 12 characters and the date 14 of its 18.
             EXPECT_EQ(d.FirmVersion.str(), "123456789");
             EXPECT_EQ(d.FirmDate.str(), "12345678901234");
         }},
        {"firmware status with two slots", "firmware-status: 1;0;0;2.10 " + d8 + ".x;*\n",
         [](const InfoStruct& d) {
             // Fields are split at ';': three numbers, then two image slots. "2.10 05112023.x"
             // splits at the blank, the eight DDMMYYYY digits come back as "05.11.2023" and ".x"
             // is dropped. "*" leaves its slot empty.
             EXPECT_EQ(d.FirmStatus0, 1);
             EXPECT_EQ(d.FirmStatus1, 0);
             EXPECT_EQ(d.FirmStatus2, 0);
             EXPECT_EQ(d.Images[0].Version.str(), "2.10");
             EXPECT_EQ(d.Images[0].Date.str(), "05.11.2023");
             EXPECT_EQ(d.Images[1].Version.str(), "");
             EXPECT_EQ(d.Images[1].Date.str(), "");
         }},
        {"firmware status numbers", "firmware-status: 0x1F;;-2;abc;3.00_1234567.bin;extra;more\n",
         [](const InfoStruct& d) {
             // "0x1F" reads as 31, an empty field as 0 and "-2" as negative. "abc" has no blank,
             // so it gives only a version. "3.00_1234567.bin" splits at the underscore, and fields
             // past the second slot are ignored.
             EXPECT_EQ(d.FirmStatus0, 31);
             EXPECT_EQ(d.FirmStatus1, 0);
             EXPECT_EQ(d.FirmStatus2, -2);
             EXPECT_EQ(d.Images[0].Version.str(), "abc");
             EXPECT_EQ(d.Images[0].Date.str(), "");
             EXPECT_EQ(d.Images[1].Version.str(), "3.00");
             EXPECT_EQ(d.Images[1].Date.str(), "1234567");  // seven: not rewritten
         }},
        {"firmware status, long date cut to 14", "firmware-status: 1;1;1;*;1.00 abcdefghijklmnopq.z\n",
         [](const InfoStruct& d) {
             // The date after the blank is cut to 14 characters and the ".z" ending is dropped.
             EXPECT_EQ(d.Images[0].Version.str(), "");
             EXPECT_EQ(d.Images[1].Version.str(), "1.00");
             EXPECT_EQ(d.Images[1].Date.str(), "abcdefghijklmn");
         }},
        {"firmware status, short list", "firmware-status: 2\n",
         [](const InfoStruct& d) {
             // A list with a single field leaves the later numbers at -1.
             EXPECT_EQ(d.FirmStatus0, 2);
             EXPECT_EQ(d.FirmStatus1, -1);
         }},
        {"keys without regard to case, German aliases",
         "DEVICE: quellnet router\nSerienNummer: 12345678901234567890123\nMAC-Adresse: 00a0571122334455\n"
         "Hw-Release: Bx\n",
         [](const InfoStruct& d) {
             // German aliases fill the same fields as the English keys. "quellnet router" sets
             // HexIds. The serial number is cut to 19 characters, the MAC address to 14, and
             // HwRelease takes only the first character.
             EXPECT_EQ(d.FullDeviceName, "quellnet router");
             EXPECT_EQ(d.HexIds, 1);
             EXPECT_EQ(d.SerialNumber.str(), "1234567890123456789");
             EXPECT_EQ(d.MacAddress.str(), "00a05711223344");
             EXPECT_EQ(d.HwRelease, 'B');
         }},
        {"texts cut to 29", "ip-address: " + std::string(40, '1') + "\ntime: " + std::string(35, 't') + "\n",
         [](const InfoStruct& d) {
             // Both texts are cut to 29 characters.
             EXPECT_EQ(d.IPAddrText.str(), std::string(29, '1'));
             EXPECT_EQ(d.Time.str(), std::string(29, 't'));
         }},
        {"numbers", "config-status: 288\nvorpodi-port: 7\n",
         [](const InfoStruct& d) {
             // config-status keeps 288, but vorpodi-port 7 is stored as 1, as is the overlong
             // value two cases below.
             EXPECT_EQ(d.ConfigStatus, 288);
             EXPECT_EQ(d.VorpodiPort, 1);
         }},
        {"numbers not wholly numbers", "config-status: 12 \nvorpodi-port: 0\n",
         [](const InfoStruct& d) {
             // The blank after "12" makes the value not wholly a number, so ConfigStatus stays 0.
             EXPECT_EQ(d.ConfigStatus, 0);
             EXPECT_EQ(d.VorpodiPort, 0);
         }},
        {"vorpodi-port large and negative", "vorpodi-port: 99999999999999999999\n",
         [](const InfoStruct& d) { EXPECT_EQ(d.VorpodiPort, 1); }},
        {"vorpodi-port negative", "vorpodi-port: -3\n", [](const InfoStruct& d) { EXPECT_EQ(d.VorpodiPort, 0); }},
        {"line without colon joins the next key", "garbage line\nname: lost\ndevice: R1\n",
         [](const InfoStruct& d) {
             // A line without a colon runs on into the next, so the key becomes "garbage
             // line\nname". It matches nothing, and "lost" is dropped; the line after is read
             // normally.
             EXPECT_FALSE(d.Name.has_value());
             EXPECT_EQ(d.FullDeviceName, "R1");
         }},
        {"no colon at the end stops", "name: a\ntrailing words",
         [](const InfoStruct& d) { EXPECT_EQ(d.NameText(), "a"); }},
        {"blanks after the colon, value to the line end", "name:   my router  \n\n\n  device:X\n",
         [](const InfoStruct& d) {
             // Blanks after the colon are skipped but trailing ones are kept. Blank lines and
             // indentation before a key are skipped.
             EXPECT_EQ(d.NameText(), "my router  ");
             EXPECT_EQ(d.FullDeviceName, "X");
         }},
        {"a key with blanks before its colon matches nothing", "name : gw\n",
         [](const InfoStruct& d) { EXPECT_FALSE(d.Name.has_value()); }},
        {"empty value", "name:\r\nhw-release:\n",
         [](const InfoStruct& d) {
             // An empty value still sets Name, so has_value is true, but it leaves HwRelease at
             // '?'.
             EXPECT_EQ(d.NameText(), "");
             EXPECT_TRUE(d.Name.has_value());
             EXPECT_EQ(d.HwRelease, '?');
         }},
        {"control characters replaced", "name: a\rb\x1b[2Jc\x7f\ndevice: T\tX\n",
         [](const InfoStruct& d) {
             // CR, ESC, DEL and the tab each become '.', and the printable "[2J" that followed ESC
             // stays.
             EXPECT_EQ(d.NameText(), "a.b.[2Jc.");
             EXPECT_EQ(d.FullDeviceName, "T.X");
         }},
        {"other keys ignored", "uptime: 5 days\nname: n\n", [](const InfoStruct& d) { EXPECT_EQ(d.NameText(), "n"); }},
        {"the last of two lines wins", "name: a\nname: b\n", [](const InfoStruct& d) { EXPECT_EQ(d.NameText(), "b"); }},
        {"empty text", "", [](const InfoStruct& d) { EXPECT_EQ(d.HexIds, 0); }},
    };
    // Each case parses into a record of its own, so one case's values cannot leak into another.
    for (const ParseCase& c : cases) {
        // The trace adds the case name to any failure inside check.
        SCOPED_TRACE(c.name);
        c.check(*Parsed(c.text));
    }
}

// HexIds is set only for these exact type texts. A prefix, a trailing blank, a shorter text or an
// empty one each give 0.
TEST(SortDataIn, HexIdTypesAndReportedFields)
{
    for (const char* type : {"KORDEX TRV", "quellnet router", "tovamesh iv"})
        EXPECT_EQ(Parsed(std::string("device: ") + type + "\n")->HexIds, 1) << type;
    for (const char* type : {"Nimbrosa KORDEX", "KORDEX TRV ", "KORDEX", ""})
        EXPECT_EQ(Parsed(std::string("device: ") + type + "\n")->HexIds, 0) << type;

    // This record is not reset, and HexIds starts at 1 so that clearing it is visible.
    DevicePtr d = CreateInfoStruct();
    d->HexIds = 1;
    // The result has one bit per field taken. The version without a separator and the unknown key
    // add none, while "firmware-status: *" counts even though its slot is empty.
    EXPECT_EQ(SortDataIn(*d, "name: a\nversion: no split\nfirmware-status: *\nbogus: 1\n"),
              unsigned(kSysinfoName | kSysinfoFirmwareStatus));
    EXPECT_EQ(d->HexIds, 0);  // set from the type after every text
}

TEST(SortDataIn, NothingCanAddALine)
{
    // The text mixes CR, vertical tab and form feed with the byte 0x85.
    std::string hostile = "name: a\rb\x0b\x0c\x85z\n";
    DevicePtr d = Parsed(hostile);
    // No byte that could end a line survives in the name.
    EXPECT_EQ(d->NameText().find_first_of("\r\n\x0b\x0c"), std::string::npos);
    EXPECT_EQ(d->NameText(), "a.b..\x85z");  // bytes above 127 are text
}

// ---- ResetSysinfo ----------------------------------------------------------------

TEST(ResetSysinfo, ForgetsTheAnswerKeepsTheSettings)
{
    // Settings are set first, so the test can tell what the reset keeps from what it clears.
    DevicePtr d = CreateInfoStruct();
    d->Name = "gw";
    d->Description = "desk";
    d->Password = "pw";
    d->SavePassword = 0;
    d->Port = "/dev/ttyS1";
    d->IPAddress = "10.1.1.1";
    d->Timeout = 9;
    d->CheckOnAdd = 0;
    SortDataIn(*d, "device: KORDEX TRV\nhw-release: C\nip-address: 1.2.3.4\nintranet-address: 5.6.7.8\n"
                   "mac-address: 1\nserial-number: 2\ntime: 3\nversion: 1/2\nfirmware-status: 1;1;1;a;b\n"
                   "featureword: 1\nhw-mask: 1\nvorpodi-port: 1\nconfig-status: 4\n");
    // State is set by hand so that its return to Unknown after the reset is visible.
    d->State = eDevState_Ok;
    ResetSysinfo(*d);
    EXPECT_EQ(d->FullDeviceName, "");
    EXPECT_EQ(d->State, eDevState_Unknown);
    EXPECT_EQ(d->ConfigStatus, 0);
    EXPECT_EQ(d->HwRelease, '?');
    for (auto* text : {&d->IPAddrText.str(), &d->IntranetAddr.str(), &d->Time.str()})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(d->MacAddress.str(), "");
    EXPECT_EQ(d->SerialNumber.str(), "");
    EXPECT_EQ(d->FirmVersion.str(), "");
    EXPECT_EQ(d->FirmDate.str(), "");
    EXPECT_EQ(d->Images[0].Version.str(), "");
    EXPECT_EQ(d->Images[1].Version.str(), "");
    EXPECT_EQ(d->FirmStatus0, -1);
    EXPECT_EQ(d->FirmStatus1, -1);
    EXPECT_EQ(d->FirmStatus2, -1);
    EXPECT_EQ(d->FeatureWord, -1);
    EXPECT_EQ(d->HwMask, 0);
    EXPECT_EQ(d->VorpodiPort, 0);
    EXPECT_EQ(d->HexIds, 0);
    // Kept, the choice not to save the password included.
    EXPECT_EQ(d->NameText(), "gw");
    EXPECT_EQ(d->Description, "desk");
    EXPECT_EQ(d->Password, "pw");
    EXPECT_EQ(d->SavePassword, 0);
    EXPECT_EQ(d->Port, "/dev/ttyS1");
    EXPECT_EQ(d->IPAddress, "10.1.1.1");
    EXPECT_EQ(d->Timeout, 9);
    EXPECT_EQ(d->CheckOnAdd, 0);
}

// ---- The check, with a request of the test's own ------------------------------------

class StateView : public DeviceView {
public:
    // The view records each UpdateEntry as "name:state-number", so tests check which entries were
    // refreshed, in what order and in which state. Every other hook does nothing.
    StateView() : DeviceView("states") {}
    void PrintNewDevice(const DevicePtr&) override {}
    void RemoveEntry(const DevicePtr&) override {}
    void UpdateEntry(const DevicePtr& d) override { seen.push_back(d->NameText() + ":" + std::to_string(d->State)); }
    void ResortDevices() override {}
    void SyncSelection() override {}
    void ActivateView() override {}
    void DeactivateView() override {}
    void RemoveAllEntries() override {}
    std::vector<std::string> seen;
};

class CountingStatus : public StatusLineUi {
public:
    // Counts status line changes; only the difference across a call is checked.
    void SetStatusText(const std::string&) override { ++updates; }
    void SetImageToggle(int, bool, const std::string&, bool) override {}
    int updates = 0;
};

class Check : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ViewList = {&view};
        SetStatusLineUi(&status);
        TestDeviceWork().addWorkTimer = nullptr;
        // This request takes the place of the device query. It logs name and timeout, checks that
        // the device shows Checking while asked, runs the during hook for nested calls, and
        // answers from the answers map.
        TestDeviceWork().requestSysinfo = [this](const DevicePtr& d, std::string& text, int timeout) {
            requests.push_back(d->NameText() + "/" + std::to_string(timeout));
            // The views show the check while it runs.
            EXPECT_EQ(d->State, eDevState_Checking);
            if (during)
                during(d);
            auto it = answers.find(d->NameText());
            // Names without an entry fail, as for device c in StatesOfOneCheck, which ends Bad.
            if (it == answers.end())
                return SysinfoResult::kFailed;
            text = it->second.second;
            return it->second.first;
        };
    }
    void TearDown() override
    {
        // Checks queued by a test are dropped, so none can run after the fixture members it
        // captured are gone.
        DropDeferredChecks();
        TestDeviceWork().requestSysinfo = nullptr;
        TestDeviceWork().addWorkTimer = nullptr;
        ProgramStateTest::TearDown();
    }

    // The address comes from the list size so that each device differs. CheckOnAdd 0 keeps
    // AddDevice from checking, and seen is cleared so refreshes caused by adding are not counted.
    DevicePtr Add(const std::string& name, bool marked = false)
    {
        DevicePtr d = CreateInfoStruct();
        d->Name = name;
        d->IPAddress = "10.0.0." + std::to_string(CurrGroup->Devices.size() + 1);
        d->CheckOnAdd = 0;
        d->Marked = marked;
        AddDevice(d, false);
        view.seen.clear();
        return d;
    }

    StateView view;
    CountingStatus status;
    std::vector<std::string> requests;
    // Keyed by device name: the result the request returns and the text it hands back.
    std::map<std::string, std::pair<SysinfoResult, std::string>> answers;
    std::function<void(const DevicePtr&)> during;
};

TEST_F(Check, StatesOfOneCheck)
{
    // Device c has no answer, so its request fails.
    DevicePtr ok = Add("a"), unconf = Add("b"), silent = Add("c"), empty = Add("d"), cancelled = Add("e");
    answers["a"] = {SysinfoResult::kAnswered, "device: R\r\nip-address: 10.0.0.1\r\n"};
    answers["b"] = {SysinfoResult::kAnswered, "ip-address: 0.0.0.0\nintranet-address: 0.0.0.0\nname: b2\n"};
    answers["d"] = {SysinfoResult::kEmpty, ""};
    answers["e"] = {SysinfoResult::kCancelled, ""};
    ok->Timeout = 7;
    ok->SavePassword = 0;
    ok->FirmVersion = "old";

    // CheckDeviceStatus returns true when the check ran, and "a/7" shows that the device's own
    // Timeout reaches the request. Devices left at the default show 3.
    EXPECT_TRUE(CheckDeviceStatus(ok));
    EXPECT_EQ(ok->State, eDevState_Ok);
    EXPECT_EQ(ok->FullDeviceName, "R");
    EXPECT_EQ(ok->FirmVersion.str(), "");  // reset before the request
    EXPECT_EQ(ok->SavePassword, 0);
    EXPECT_EQ(requests.back(), "a/7");
    EXPECT_EQ(view.seen, (std::vector<std::string>{"a:4"}));  // no refresh afterwards

    // The answer renames the device, so the refreshed entry already shows "b2".
    CheckDevice(unconf);
    EXPECT_EQ(unconf->State, eDevState_Unconfigured);
    EXPECT_EQ(unconf->NameText(), "b2");
    EXPECT_EQ(view.seen.back(), "b2:3");

    // A failed request, an empty answer and a cancelled one each leave the device Bad.
    for (const DevicePtr& d : {silent, empty, cancelled}) {
        CheckDevice(d);
        EXPECT_EQ(d->State, eDevState_Bad) << d->NameText();
    }
}

TEST_F(Check, MarkedAndAllInListOrderStatusLineOnce)
{
    Add("a", true);
    Add("b");
    Add("c", true);
    for (const char* n : {"a", "b", "c"})
        answers[n] = {SysinfoResult::kAnswered, "name: " + std::string(n) + "\n"};
    int before = status.updates;
    CheckMarked();
    // Only the marked devices are asked, in list order, and each is refreshed twice: while checked
    // and after.
    EXPECT_EQ(requests, (std::vector<std::string>{"a/3", "c/3"}));
    EXPECT_EQ(view.seen, (std::vector<std::string>{"a:4", "a:0", "c:4", "c:0"}));
    // One update while each device is being checked, then one at the end.
    EXPECT_EQ(status.updates - before, 3);

    requests.clear();
    // CheckAll asks every device in list order, marked or not.
    CheckAll();
    EXPECT_EQ(requests, (std::vector<std::string>{"a/3", "b/3", "c/3"}));
}

TEST_F(Check, ACheckAskedForDuringARequestWaitsForIt)
{
    FakeTimer timer;
    DevicePtr a = Add("a"), b = Add("b");
    answers["a"] = {SysinfoResult::kAnswered, "name: a\n"};
    answers["b"] = {SysinfoResult::kAnswered, "name: b\n"};
    // Starting at true means a false afterwards proves the nested call returned false.
    bool nestedRan = true;
    int bDone = 0;
    // A timer or dialog run from a's wait box asks for b.
    during = [&](const DevicePtr& d) {
        if (d == a) {
            TransferScope transfer;  // a's request is a running transfer
            // Inside a running transfer the check is not run but queued, and bDone must wait for
            // it.
            nestedRan = CheckDeviceStatus(b, [&] { ++bDone; });
        }
    };
    CheckDevice(a);
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(requests, (std::vector<std::string>{"a/3"}));
    EXPECT_EQ(b->State, eDevState_Unknown);
    EXPECT_EQ(DeferredCheckCount(), 1);

    // It runs from the main loop once a's request has ended.
    during = nullptr;
    // Exactly one timer is waiting for the queued check.
    ASSERT_EQ(timer.due.size(), 1u);
    EXPECT_EQ(timer.due[0].first, 100u);
    // Firing the timer runs b's check now that a's request has ended, and calls its continuation
    // once.
    timer.FireAll();
    EXPECT_EQ(requests, (std::vector<std::string>{"a/3", "b/3"}));
    EXPECT_EQ(b->State, eDevState_Ok);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(view.seen.back(), "b:0");  // the deferred check refreshes its entry
    EXPECT_EQ(DeferredCheckCount(), 0);
    // With the queue empty, no timer is set again.
    EXPECT_TRUE(timer.due.empty());
}

TEST_F(Check, StillBusyRetriesLaterRemovedDeviceIsPassedOver)
{
    FakeTimer timer;
    DevicePtr a = Add("a"), b = Add("b");
    answers["a"] = answers["b"] = {SysinfoResult::kAnswered, "name: x\n"};
    {
        TransferScope transfer;
        EXPECT_FALSE(CheckDeviceStatus(a));
        EXPECT_FALSE(CheckDeviceStatus(b));
        // A device already queued is not added twice, so the count stays 2.
        EXPECT_FALSE(CheckDeviceStatus(a));  // asked for twice: checked once
        EXPECT_EQ(DeferredCheckCount(), 2);
        // While the transfer still runs, the timer makes no request and sets itself once more.
        timer.FireAll();  // the transfer still runs
        EXPECT_TRUE(requests.empty());
        EXPECT_EQ(timer.due.size(), 1u);
    }
    // a is removed before the next firing, so only b is asked.
    RemoveDevice(a);
    timer.FireAll();
    EXPECT_EQ(requests, (std::vector<std::string>{"b/3"}));
    EXPECT_EQ(DeferredCheckCount(), 0);
}

TEST_F(Check, ABusyTransportLeavesTheRecordAsItWas)
{
    FakeTimer timer;
    DevicePtr a = Add("a");
    a->State = eDevState_Ok;
    a->FirmVersion = "1.0";
    answers["a"] = {SysinfoResult::kBusy, ""};
    // A busy result leaves state and fields untouched, unlike a failure, and queues the device for
    // a later try.
    EXPECT_FALSE(CheckDeviceStatus(a));
    EXPECT_EQ(a->State, eDevState_Ok);
    EXPECT_EQ(a->FirmVersion.str(), "1.0");
    EXPECT_EQ(DeferredCheckCount(), 1);
    answers["a"] = {SysinfoResult::kAnswered, "version: 2.0 / today\n"};
    timer.FireAll();
    // The later try parses the new answer, taking "2.0" from the split at "/".
    EXPECT_EQ(a->FirmVersion.str(), "2.0");
    EXPECT_EQ(DeferredCheckCount(), 0);
}

TEST_F(Check, DeviceListHooksCheckThroughThisModule)
{
    DevicePtr d = CreateInfoStruct();
    d->Name = "n";
    // CheckOnAdd 1 makes AddDevice check at once through the same request.
    d->CheckOnAdd = 1;
    answers["n"] = {SysinfoResult::kAnswered, "name: n\n"};
    AddDevice(d, false);
    EXPECT_EQ(requests, (std::vector<std::string>{"n/3"}));
    EXPECT_EQ(d->State, eDevState_Ok);
}

TEST_F(Check, WhenCheckedGoesOnOnceWithTheOutcome)
{
    FakeTimer timer;
    DevicePtr ready = Add("ok"), erased = Add("gone"), up = Add("up"), silent = Add("down");
    ready->State = eDevState_Ok;
    RemoveDevice(erased);
    answers["up"] = {SysinfoResult::kAnswered, "name: up\n"};
    struct Case {
        DevicePtr device;
        bool checked;
        bool ready;
    };
    // An Ok device goes on as ready without a request, and a removed one as not ready without one.
    // A device that answers goes on as ready after one request, and a silent one as not ready
    // after one.
    for (const Case& c : {Case{ready, false, true}, Case{erased, false, false}, Case{up, true, true},
                          Case{silent, true, false}}) {
        requests.clear();
        view.seen.clear();
        std::vector<bool> outcomes;
        std::vector<std::string> seenAtThen;
        // The continuation records the outcome and the refreshes made so far, so the test can see
        // that the entry was updated first.
        WhenChecked(c.device, [&](bool r) {
            outcomes.push_back(r);
            seenAtThen = view.seen;
        });
        const std::string name = c.device->NameText();
        EXPECT_EQ(outcomes, std::vector<bool>{c.ready}) << name;
        EXPECT_EQ(requests.size(), c.checked ? 1u : 0u) << name;
        if (c.checked) {  // the entry shows the outcome before the caller goes on
            ASSERT_FALSE(seenAtThen.empty()) << name;
            EXPECT_EQ(seenAtThen.back(), name + ":" + std::to_string(c.device->State)) << name;
        }
    }

    // Asked for during a transfer: once, after the deferred check; an erased
    // device goes on as not ready without a request.
    DevicePtr later = Add("later"), dropped = Add("dropped");
    answers["later"] = {SysinfoResult::kAnswered, "name: later\n"};
    std::vector<std::string> outcomes;
    requests.clear();
    {
        TransferScope transfer;
        // Both are queued while the transfer runs, so no continuation may run inside this scope.
        for (const DevicePtr& d : {later, dropped})
            WhenChecked(d, [&, d](bool r) { outcomes.push_back(d->NameText() + (r ? ":ready" : ":not")); });
    }
    EXPECT_TRUE(outcomes.empty());
    // dropped is removed while still queued.
    RemoveDevice(dropped);
    timer.FireAll();
    timer.FireAll();
    // later is checked and reported ready; dropped is reported not ready without a request. Each
    // is reported once, in the order asked.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"later:ready", "dropped:not"}));
    EXPECT_EQ(requests, (std::vector<std::string>{"later/3"}));
}

}  // namespace

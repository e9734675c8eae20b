// The device check against the device simulator on the test LAN: answering,
// unconfigured, silent, empty and overlong answers, Cancel, a check asked for
// while a transfer waits, and `ortel-probe sysinfo HOST`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "device/sysinfo.h"
#include "device/tftp.h"
#include "tests/net/sysinfo_sims.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "util/resources.h"

namespace {

using testnet::Seconds;
using Clock = std::chrono::steady_clock;

// The answer of a configured device. featureword "1101" and hw-mask "11" are read as binary
// digits: 8+4+1 = 13 and 2+1 = 3. firmware-status "1;0;0;5.02 17112023.b;*" gives FirmStatus0 1
// and image 0 version 5.02 dated 17.11.2023, with image 1 empty.
const std::string kConfigured =
    "device: quellNET ROUTER\r\nhw-release: C\r\nserial-number: 4711-0815\r\nname: office\r\n"
    "version: 5.02 / 17.11.2023\r\nmac-address: 00a057aabbcc\r\nip-address: 192.0.2.11\r\n"
    "intranet-address: 10.0.0.1\r\nvorpodi-port: 1\r\nfeatureword: 1101\r\nhw-mask: 11\r\n"
    "config-status: 256\r\ntime: 12:34:56 01.02.2024\r\nfirmware-status: 1;0;0;5.02 17112023.b;*\r\n";
const std::string kUnconfigured = "ip-address: 0.0.0.0\r\nintranet-address: 0.0.0.0\r\nname: gw\r\n";

// The requestSysinfo hook is cleared both before and after each test, so a hook from one test
// never reaches another. DropDeferredChecks discards checks a test left queued.
class SysinfoNet : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        TestDeviceWork().requestSysinfo = nullptr;
    }
    void TearDown() override
    {
        TestDeviceWork().requestSysinfo = nullptr;
        DropDeferredChecks();
        ProgramStateTest::TearDown();
    }

    const std::string& Start(std::size_t k, const std::string& text, const std::vector<std::string>& flags = {})
    {
        return sims_.Start(k, text, flags);
    }

    SysinfoSims sims_;
};

TEST_F(SysinfoNet, AnsweringDevicesAreOkOrUnconfigured)
{
    DevicePtr a = AddLanDevice(Start(0, kConfigured));
    DevicePtr b = AddLanDevice(Start(1, kUnconfigured));
    // SavePassword is set to 0 before the check and must still be 0 after it: the check does not
    // overwrite the user's choice.
    a->SavePassword = 0;
    CheckAll();
    EXPECT_EQ(a->State, eDevState_Ok);
    EXPECT_EQ(a->FullDeviceName, "quellNET ROUTER");
    EXPECT_EQ(a->HexIds, 1);
    EXPECT_EQ(a->HwRelease, 'C');
    EXPECT_EQ(a->SerialNumber.str(), "4711-0815");
    EXPECT_EQ(a->NameText(), "office");
    EXPECT_EQ(a->FirmVersion.str(), "5.02");
    EXPECT_EQ(a->FirmDate.str(), "17.11.2023");
    EXPECT_EQ(a->MacAddress.str(), "00a057aabbcc");
    EXPECT_EQ(a->IPAddrText.str(), "192.0.2.11");
    EXPECT_EQ(a->IntranetAddr.str(), "10.0.0.1");
    EXPECT_EQ(a->VorpodiPort, 1);
    EXPECT_EQ(a->FeatureWord, 13);
    EXPECT_EQ(a->HwMask, 3);
    EXPECT_EQ(a->ConfigStatus, 256);
    EXPECT_EQ(a->Time.str(), "12:34:56 01.02.2024");
    EXPECT_EQ(a->FirmStatus0, 1);
    EXPECT_EQ(a->Images[0].Version.str(), "5.02");
    EXPECT_EQ(a->Images[0].Date.str(), "17.11.2023");
    EXPECT_EQ(a->Images[1].Version.str(), "");
    EXPECT_EQ(a->SavePassword, 0);  // the user's choice holds
    EXPECT_EQ(b->State, eDevState_Unconfigured);
    EXPECT_EQ(b->NameText(), "gw");
}

TEST_F(SysinfoNet, SilentEmptyAndOverlongAnswers)
{
    DevicePtr silent = AddLanDevice(Start(0, kConfigured, {"--silent"}), 1);
    auto start = Clock::now();
    std::string text, error;
    // With a 1 s time-out, the silent device fails with the TFTP time-out text after at least 0.95
    // s and in under 6 s.
    EXPECT_EQ(FetchSysinfo(*silent, 1, text, error, nullptr), SysinfoResult::kFailed);
    EXPECT_EQ(error, TftpTextFormat(TftpText::kTimeout));
    EXPECT_GE(Seconds(start), 0.95);
    EXPECT_LT(Seconds(start), 1 + 5.0);
    CheckDevice(silent);
    EXPECT_EQ(silent->State, eDevState_Bad);

    DevicePtr empty = AddLanDevice(Start(1, ""));
    // An empty sysinfo file is reported as kEmpty, not as an answer, and the check then marks the
    // device bad.
    EXPECT_EQ(FetchSysinfo(*empty, 3, text, error, nullptr), SysinfoResult::kEmpty);
    CheckDevice(empty);
    EXPECT_EQ(empty->State, eDevState_Bad);

    // Long answers are read whole: every field before and after a long
    // line is filled, and the device is ready.
    auto expectAllFields = [](const DevicePtr& d, const std::string& what) {
        EXPECT_EQ(d->State, eDevState_Ok) << what;
        EXPECT_EQ(d->FullDeviceName, "quellNET ROUTER") << what;
        EXPECT_EQ(d->NameText(), "office") << what;
        EXPECT_EQ(d->FirmVersion.str(), "5.02") << what;
        EXPECT_EQ(d->IPAddrText.str(), "192.0.2.11") << what;
        EXPECT_EQ(d->ConfigStatus, 256) << what;
        EXPECT_EQ(d->Time.str(), "12:34:56 01.02.2024") << what;
        EXPECT_EQ(d->Images[0].Date.str(), "17.11.2023") << what;
    };
    // front ends just before "mac-address" and back starts there. sized(n) pads a "note: " line
    // with '#' so the whole text is exactly n bytes: the filler is n minus front, "note: ", the
    // CRLF and back.
    const std::size_t half = kConfigured.find("mac-address");
    const std::string front = kConfigured.substr(0, half), back = kConfigured.substr(half);
    auto sized = [&](std::size_t size) {
        const std::string note = "note: ", end = "\r\n";
        std::string text = front + note;
        text += std::string(size - text.size() - end.size() - back.size(), '#') + end + back;
        return text;
    };
    // Sizes of 2047 and 2048 bytes sit on either side of 2048, and 3000 and 65000 bytes go well
    // past it. The remaining cases give one 2800-character line, a NUL byte, and LF-only line
    // ends.
    struct Case {
        std::string what, text;
    } cases[] = {
        {"2047 bytes", sized(2047)},
        {"2048 bytes", sized(2048)},
        {"3000 bytes", sized(3000)},
        {"65000 bytes", sized(65000)},
        {"a line of 2800 characters", front + "note: " + std::string(2800, '#') + "\r\n" + back},
        {"a NUL inside", front + std::string("note: a\0b\r\n", 12) + back},
        {"LF line ends", [&] {
             std::string lf = sized(3000);
             std::erase(lf, '\r');
             return lf;
         }()},
    };
    for (const Case& c : cases) {
        DevicePtr d = AddLanDevice(Start(1, c.text));
        // The fetched text must equal the simulator's file byte for byte before the parsed fields
        // are checked.
        ASSERT_EQ(FetchSysinfo(*d, 3, text, error, nullptr), SysinfoResult::kAnswered) << c.what << ": " << error;
        EXPECT_EQ(text, c.text) << c.what;
        CheckDevice(d);
        expectAllFields(d, c.what);
    }
    // A NUL in the name is shown as '.', giving "a.b", and the device line after it is still read.
    // The length 22 keeps the NUL inside the string.
    DevicePtr nulName = AddLanDevice(Start(1, std::string("name: a\0b\r\ndevice: c\r\n", 22)));
    CheckDevice(nulName);
    EXPECT_EQ(nulName->NameText(), "a.b");
    EXPECT_EQ(nulName->FullDeviceName, "c");

    // Over the bound the rest is dropped and only complete lines count: the
    // line the cut goes through is not taken.
    std::string over = kConfigured + "note: ";
    over += std::string(kSysinfoLimit - over.size() - 4, '#') + "\r\ndevice: cut off\r\n";
    over += std::string(10000, '#') + "\r\n";
    DevicePtr big = AddLanDevice(Start(1, over));
    ASSERT_EQ(FetchSysinfo(*big, 3, text, error, nullptr), SysinfoResult::kAnswered) << error;
    EXPECT_EQ(text, over.substr(0, kSysinfoLimit - 2));
    CheckDevice(big);
    expectAllFields(big, "over the bound");
}

TEST_F(SysinfoNet, CancelEndsTheRequestAtOnce)
{
    DevicePtr d = AddLanDevice(Start(0, kConfigured, {"--silent"}), 30);
    int calls = 0;
    // The wait hook returns 0 at tick 2, which ends the wait, so exactly three calls are expected
    // and the check ends long before 30 s.
    TestDeviceWork().requestSysinfo = [&](const DevicePtr& device, std::string& text, int timeout) {
        std::string error;
        return FetchSysinfo(*device, timeout, text, error, [&](int ticks) {
            ++calls;
            return ticks == 2 ? 0 : 1;  // the wait box's Cancel at the third tick
        });
    };
    auto start = Clock::now();
    CheckDevice(d);
    EXPECT_EQ(d->State, eDevState_Bad);
    EXPECT_EQ(calls, 3);
    EXPECT_LT(Seconds(start), 15.0);  // not the 30 s time-out
}

TEST_F(SysinfoNet, ACheckAskedForDuringAWaitRunsAfterIt)
{
    // The first device answers after 1.5 s, so that its wait hook runs.
    DevicePtr slow = AddLanDevice(Start(0, kConfigured, {"--no-oack", "--delay-ms", "1500"}), 5);
    DevicePtr other = AddLanDevice(Start(1, kUnconfigured));
    int waits = 0;
    // nestedRan starts true, so a false can only come from CheckDeviceStatus refusing to run
    // inside the wait.
    bool nestedRan = true;
    TestDeviceWork().requestSysinfo = [&](const DevicePtr& device, std::string& text, int timeout) {
        std::string error;
        // Only the first wait tick asks for the nested check of other. Later ticks just keep
        // waiting.
        return FetchSysinfo(*device, timeout, text, error, [&](int) {
            if (waits++ == 0)
                nestedRan = CheckDeviceStatus(other);
            return 1;
        });
    };
    CheckDevice(slow);
    EXPECT_GT(waits, 0);
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(slow->State, eDevState_Ok);
    // Without a main-loop timer the waiting check ran right after.
    EXPECT_EQ(other->State, eDevState_Unconfigured);
    EXPECT_EQ(DeferredCheckCount(), 0);
}

TEST_F(SysinfoNet, AnotherModulesTransferKeepsItsHooks)
{
    const std::string& slowAddr = Start(0, kConfigured, {"--no-oack", "--delay-ms", "1500"});
    DevicePtr other = AddLanDevice(Start(1, kUnconfigured));
    // Set to Ok so that the value in during can show the refused check left the state untouched.
    // during starts as eDevState_Checking, which any read would overwrite.
    other->State = eDevState_Ok;
    int waits = 0;
    bool nestedRan = true;
    eDevState during = eDevState_Checking;
    // A transfer that holds no TransferScope: the transport itself refuses.
    TransferHooks hooks;
    hooks.TftpWaitCallback = [&](int) {
        if (waits++ == 0) {
            nestedRan = CheckDeviceStatus(other);
            during = other->State;
        }
        return 1;
    };
    std::vector<char> buffer(4096);
    // TftpGet is called directly, outside any device check, with its own hooks. The nested check
    // is refused and queued, and RunDeferredChecks later runs that single queued check.
    TransferResult r = TftpGet(slowAddr, "sysinfo", buffer, 5, hooks);
    EXPECT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_EQ(r.Bytes, kConfigured.size());
    EXPECT_GT(waits, 1);  // its own hook stayed in place
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(during, eDevState_Ok);  // left as it was
    EXPECT_EQ(DeferredCheckCount(), 1);
    RunDeferredChecks();
    EXPECT_EQ(other->State, eDevState_Unconfigured);
}

// Runs the probe through the shell, with stderr merged into stdout, and reads all of its output.
// It returns the exit code, or -1 if the probe did not exit normally.
std::pair<int, std::string> Probe(const std::string& args)
{
    FILE* pipe = popen((std::string(ORTEL_PROBE) + " " + args + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(SysinfoNet, ProbePrintsTheFilledFields)
{
    const std::string& a = Start(0, kConfigured);
    auto [status, out] = Probe("sysinfo " + a);
    EXPECT_EQ(status, 0) << out;
    // The probe prints every field in a fixed order, one per line, including empty image 2 fields
    // and State 0. The binary fields appear as 13 and 3.
    EXPECT_EQ(out,
              "FullDeviceName: quellNET ROUTER\nHwRelease: C\nSerialNumber: 4711-0815\nName: office\n"
              "FirmVersion: 5.02\nFirmDate: 17.11.2023\nMacAddress: 00a057aabbcc\nIPAddrText: 192.0.2.11\n"
              "IntranetAddr: 10.0.0.1\nVorpodiPort: 1\nFeatureWord: 13\nHwMask: 3\nConfigStatus: 256\n"
              "Time: 12:34:56 01.02.2024\nFirmStatus0: 1\nFirmStatus1: 0\nFirmStatus2: 0\n"
              "Image1Version: 5.02\nImage1Date: 17.11.2023\nImage2Version: \nImage2Date: \nHexIds: 1\n"
              "State: 0\n");
    const std::string& b = Start(1, kUnconfigured, {"--silent"});
    // Against the silent device with a 1 s time-out, the probe exits 1 and prints only the
    // time-out text after its own name.
    std::tie(status, out) = Probe("sysinfo " + b + " --timeout 1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "ortel-probe: " + std::string(TftpTextFormat(TftpText::kTimeout)) + "\n");
}

}  // namespace

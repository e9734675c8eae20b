// Configuration reads, saves and restores on the test LAN against the device
// simulator, with a scripted user: the bytes that reach the continuation,
// the saved file and the simulator, the password prompt after a refusal,
// Cancel in the wait box, requests that wait for their prompt side by side,
// and the marked-device queue moving once per device.  The last test times
// a read and save beside ortel-probe's plain TFTP read of the same bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "device/conftransfer.h"
#include "device/device.h"
#include "device/options.h"
#include "device/queue.h"
#include "device/tftp.h"
#include "tests/net/net_fixture.h"
#include "tests/net/served.h"
#include "tests/support/program_state.h"
#include "tests/unit/conftransfer_script.h"
#include "tests/unit/fake_timer.h"
#include "tests/unit/run_command.h"
#include "util/resources.h"

namespace {

using conftest::Feb2003;
using conftest::ScriptUi;
using testnet::ReadAll;
using testnet::SameBytes;
using testnet::Server;
using testnet::TempDir;
using testnet::WriteAll;

constexpr char kPassword[] = "s3cret";
const std::string Data = ORTEL_TEST_DATA;

std::string WithoutCr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ConfigTransferNet : public ProgramStateTest {
protected:
    static void SetUpTestSuite()
    {
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        SetConfigTransferUi(&ui_);
        SetProgramClock(conftest::AtFeb2003());
    }
    void TearDown() override
    {
        SetConfigTransferUi(nullptr);
        ProgramStateTest::TearDown();
    }

    // The simulator on device host k with this configuration.
    void StartSim(int k, const std::string& config, const std::vector<std::string>& options = {})
    {
        const auto& host = testnet::TheLan()->devices[k];
        std::string state = k == 0 ? state_.path() : state2_.path();
        std::string cfg = (k == 0 ? files_ : files2_) / "device.cfg";
        WriteAll(cfg, config);
        std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", state, "--password", kPassword, "--name",
            "SIM" + std::to_string(k + 1), "--ip", host.addr, "--config", cfg, "--retransmit-ms", "300"};
        cmd.insert(cmd.end(), options.begin(), options.end());
        sims_.push_back(std::make_unique<Server>(host.ns, cmd));
        ASSERT_TRUE(sims_.back()->WaitListening());
    }
    std::string SimLog(int k = 0) const { return ReadAll((k == 0 ? state_ : state2_) / "log"); }
    // The number of log lines with what, once the simulator has logged at
    // least want of them (it logs a request once its last packet is
    // answered, and a write after lingering for retransmits).
    int LogCount(const std::string& what, int want)
    {
        int n = 0;
        testnet::Eventually([&] { return (n = Count(SimLog(), what)) >= want; });
        return n;
    }
    std::string SimConfig(int k = 0) const { return ReadAll((k == 0 ? state_ : state2_) / "config"); }

    DevicePtr Device(int k = 0, const std::string& password = kPassword)
    {
        DevicePtr d = CreateInfoStruct();
        d->Name = "SIM" + std::to_string(k + 1);
        d->IPAddress = testnet::TheLan()->devices[k].addr;
        d->Password = password;
        d->CheckOnAdd = 0;
        d->Timeout = 3;
        d->State = eDevState_Ok;
        d->FullDeviceName = "ORTEL R4100";
        d->FirmVersion = "4.21";
        d->FeatureWord = 0x12;
        d->HwMask = 0xa;
        AddDevice(d, false);
        return d;
    }

    // Reads the device's configuration: the text, or nothing when the
    // continuation was not called; done counts completions.
    std::optional<std::string> Read(const DevicePtr& d)
    {
        std::optional<std::string> got;
        GetConfig(d, [&](const DevicePtr&, std::string text) { got = std::move(text); }, [&] { ++done_; });
        return got;
    }

    ScriptUi ui_;
    TempDir state_, state2_, files_, files2_;
    std::vector<std::unique_ptr<Server>> sims_;
    int done_ = 0;
};

TEST_F(ConfigTransferNet, ReadsUpToTheLimitByteForByte)
{
    const std::string config = testnet::RandomBytes(100 * 1024, 7);
    StartSim(0, config);
    DevicePtr d = Device();
    std::optional<std::string> got = Read(d);
    ASSERT_TRUE(got);
    EXPECT_TRUE(SameBytes(*got, config));
    EXPECT_EQ(done_, 1);

    // The limit itself comes whole; one byte more is a failure.
    sims_.clear();
    StartSim(0, std::string(kConfigReadLimit, 'x'));
    got = Read(d);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), kConfigReadLimit);
    sims_.clear();
    StartSim(0, std::string(kConfigReadLimit + 1, 'x'));
    ui_.log.clear();
    EXPECT_FALSE(Read(d));
    EXPECT_EQ(done_, 3);
    ASSERT_EQ(ui_.log.size(), 2u);
    EXPECT_EQ(ui_.log[1].rfind("read-error Cannot read the configuration of SIM1:\n", 0), 0u) << ui_.log[1];
}

TEST_F(ConfigTransferNet, EmptyAnswerGivesAnEmptyText)
{
    StartSim(0, "");
    std::optional<std::string> got = Read(Device());
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "");
}

TEST_F(ConfigTransferNet, RefusalOpensThePromptAndTheReadIsRepeatedOnce)
{
    StartSim(0, "[ORTEL R4100] v4.21 / 12.03.2001\r\n");
    DevicePtr d = Device(0, "old");
    ui_.typedPassword = kPassword;
    std::optional<std::string> got = Read(d);
    ASSERT_TRUE(got);
    EXPECT_EQ(ui_.passwordsAsked, 1);
    EXPECT_EQ(LogCount("readconfig refused", 1), 1);
    EXPECT_EQ(LogCount("readconfig ok", 1), 1);

    // A second refusal after the prompt: the error box.
    d->Password = "old";
    ui_.typedPassword = "older";
    ui_.log.clear();
    EXPECT_FALSE(Read(d));
    EXPECT_EQ(ui_.passwordsAsked, 2);
    EXPECT_EQ(LogCount("readconfig refused", 3), 3);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{
                           "wait Reading the configuration of SIM1...", "password",
                           "wait Reading the configuration of SIM1...",
                           "read-error Cannot read the configuration of SIM1:\n" + std::string(AppRes.pwdwrongmsg),
                       }));
    EXPECT_EQ(done_, 2);
}

TEST_F(ConfigTransferNet, CancelInTheWaitBoxGivesTheTimeOutText)
{
    StartSim(0, "[ORTEL R4100] v4.21 / 12.03.2001\r\n", {"--delay-ms", "2500"});
    ui_.cancelAfterWaits = 0;
    EXPECT_FALSE(Read(Device()));
    ASSERT_EQ(ui_.log.size(), 2u);
    EXPECT_EQ(ui_.log[1], "read-error Cannot read the configuration of SIM1:\n" +
                              std::string(TftpTextFormat(TftpText::kTimeout)));
    EXPECT_EQ(done_, 1);
}

TEST_F(ConfigTransferNet, SaveWritesTheGoldenFileAndKeepsTheOldOneOnFailure)
{
    // The device sends LF line ends; the file has CR LF.
    StartSim(0, WithoutCr(ReadAll(Data + "/cfg/router-full.cfg")));
    DevicePtr d = Device();
    const std::string path = files_ / "saved.rdx";
    SaveConfig(d, path, [&] { ++done_; });
    EXPECT_EQ(done_, 1);
    const std::string golden = ReadAll(Data + "/golden/saved-router-full.rdx");
    EXPECT_TRUE(SameBytes(ReadAll(path), golden));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file-size limit that the new file does not fit.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1000;
    d->Name = "SIM1 again";
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SaveConfig(d, path, [&] { ++done_; });
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(done_, 2);
    EXPECT_TRUE(SameBytes(ReadAll(path), golden));
    EXPECT_EQ(ui_.log.back(), "error Cannot read the configuration of SIM1 again:\nFile error: File too large");
}

TEST_F(ConfigTransferNet, RestoreSendsTheFilesTypeLineOrTheDevicesAfterOk)
{
    StartSim(0, "");
    DevicePtr d = Device();
    const std::string body = "  1.1.1 = gw-berlin\r\n  1.1.2 = Cellar\r\n";
    const std::string same = files_ / "same.rdx";
    WriteAll(same, "(Configuration of 'gw' from 01.02.2003)\r\n(4.21)\r\n[ORTEL R4100] v4.21 / 12.03.2001\r\n" + body);
    RestoreConfig(d, same, [&] { ++done_; });
    EXPECT_EQ(done_, 1);
    EXPECT_EQ(SimConfig(), "[ORTEL R4100] v4.21 / 12.03.2001\r\n" + body);

    const std::string other = files_ / "other.rdx";
    WriteAll(other, "(Configuration of 'gw' from 01.02.2003)\r\n(1.0)\r\n[ORTEL A220] v1.0 / 01.01.2001\r\n" + body);
    RestoreConfig(d, other, [&] { ++done_; });  // Cancel in the warning
    EXPECT_EQ(done_, 2);
    EXPECT_EQ(LogCount("writeconfig", 1), 1);
    EXPECT_EQ(ui_.log.back(), "mismatch ORTEL R4100");

    ui_.answerMismatch = true;
    RestoreConfig(d, other, [&] { ++done_; });
    EXPECT_EQ(done_, 3);
    EXPECT_EQ(SimConfig(), "[ORTEL R4100] v4.21\r\n" + body);
}

// A restore whose text as sent would pass what a read takes back is refused
// before anything goes out, with a message naming the device, the size and
// the limit; at and just under the limit it is written whole.
TEST_F(ConfigTransferNet, RestoreNeverSendsMoreThanAReadTakesBack)
{
    StartSim(0, "");
    DevicePtr d = Device();
    const std::string file = files_ / "big.rdx";
    const std::string typeLine = "[ORTEL R4100] v4.21 / 12.03.2001\r\n";
    int writes = 0;
    for (std::size_t sent : {kConfigReadLimit - 1, kConfigReadLimit, kConfigReadLimit + 1}) {
        const std::string body = typeLine + "  1.9.77 = " + std::string(sent - typeLine.size() - 13, 'x') + "\r\n";
        ASSERT_EQ(body.size(), sent);
        WriteAll(file, "(Configuration of 'gw' from 01.02.2003)\r\n(4.21)\r\n" + body);
        ui_.log.clear();
        RestoreConfig(d, file, [&] { ++done_; });
        if (sent <= kConfigReadLimit) {
            ++writes;
            EXPECT_EQ(LogCount("writeconfig ok", writes), writes) << sent;
            EXPECT_TRUE(SameBytes(SimConfig(), body)) << sent;
            continue;
        }
        ASSERT_FALSE(ui_.log.empty());
        EXPECT_EQ(ui_.log.back(), "error The configuration for SIM1 would come back from the device as 131072 bytes, "
                                  "more than the 131071 bytes\nthat a read can take.\nNothing was written.");
    }
    EXPECT_EQ(done_, 3);
    testnet::ServedSoFar(d->IPAddress, [&] { return SimLog(); });
    EXPECT_EQ(Count(SimLog(), "writeconfig"), 2) << SimLog();
    EXPECT_EQ(SimConfig().size(), kConfigReadLimit);
}

TEST_F(ConfigTransferNet, RefusedRestoreRetriesOnceAndItsCancelLeavesNoBox)
{
    StartSim(0, "");
    DevicePtr d = Device(0, "old");
    const std::string file = files_ / "r.rdx";
    WriteAll(file, "(Configuration of 'gw' from 01.02.2003)\r\n(4.21)\r\n[ORTEL R4100] v4.21 / x\r\n  1.1.1 = a\r\n");
    ui_.typedPassword = kPassword;
    RestoreConfig(d, file, [&] { ++done_; });
    EXPECT_EQ(done_, 1);
    EXPECT_EQ(LogCount("writeconfig refused", 1), 1);
    EXPECT_EQ(LogCount("writeconfig ok", 1), 1);

    d->Password = "old";
    ui_.typedPassword.reset();  // Cancel in the prompt
    ui_.log.clear();
    RestoreConfig(d, file, [&] { ++done_; });
    EXPECT_EQ(done_, 2);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"wait Writing the configuration to SIM1...", "password"}));
    EXPECT_EQ(ui_.prepared, ui_.hidden);
    EXPECT_EQ(LogCount("writeconfig ok", 1), 1);
}

TEST_F(ConfigTransferNet, TwoReadsWaitingForThePromptKeepTheirOwnFiles)
{
    StartSim(0, "[ORTEL R4100] v4.21 / 1\r\n  1.1.1 = first\r\n");
    StartSim(1, "[ORTEL R4100] v4.21 / 2\r\n  1.1.1 = second\r\n");
    DevicePtr d1 = Device(0, "old"), d2 = Device(1, "old");
    ui_.holdPrompt = true;
    SaveConfig(d1, files_ / "one.rdx", [&] { ++done_; });
    SaveConfig(d2, files_ / "two.rdx", [&] { ++done_; });
    ASSERT_EQ(ui_.openPrompts.size(), 2u);
    EXPECT_EQ(done_, 0);
    // Answered in the other order.
    for (int i : {1, 0}) {
        auto prompt = ui_.openPrompts[static_cast<std::size_t>(i)];
        prompt.device->Password = kPassword;
        prompt.ok(prompt.device);
    }
    EXPECT_EQ(done_, 2);
    EXPECT_NE(ReadAll(files_ / "one.rdx").find("1.1.1 = first"), std::string::npos);
    EXPECT_NE(ReadAll(files_ / "two.rdx").find("1.1.1 = second"), std::string::npos);
}

TEST_F(ConfigTransferNet, TheQueueMovesOncePerDevice)
{
    StartSim(0, "[ORTEL R4100] v4.21 / 1\r\n");
    DevicePtr d1 = Device(0), d2 = Device(0, "wrong");  // the second one's read fails
    d1->Marked = d2->Marked = true;
    FakeTimer timer;
    std::vector<std::string> steps;
    QueueToken start = StartMarkedQueue([&](const DevicePtr& d, QueueToken token) {
        steps.push_back(d->NameText());
        SaveConfig(d, files_ / (std::to_string(steps.size()) + ".rdx"), [token] { NextMarkedDevice(token); });
    });
    NextMarkedDevice(start);
    while (timer.FireAll() > 0) {
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"SIM1", "SIM1"}));
    EXPECT_FALSE(MarkedQueueBusy());
    EXPECT_EQ(ui_.passwordsAsked, 1);  // cancelled: the queue went on
}

// Reading and saving the read's limit against a plain TFTP read of the same
// bytes by ortel-probe, in the same run.
TEST_F(ConfigTransferNet, BenchmarkReadAndSaveBesideAPlainRead)
{
    const std::string config = testnet::RandomBytes(kConfigReadLimit, 11);
    StartSim(0, config);
    DevicePtr d = Device();
    using Clock = std::chrono::steady_clock;
    const int rounds = 5;
    double ours = 1e9, plain = 1e9;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        SaveConfig(d, files_ / "bench.rdx");
        auto t1 = Clock::now();
        std::string cmd = std::string(ORTEL_PROBE) + " tftp-get " + d->IPAddress + " " + kPassword +
                          "readconfig " + (files_ / "plain.bin") + " --timeout 3";
        ASSERT_EQ(RunShell(cmd + " >/dev/null 2>&1").status, 0);
        auto t2 = Clock::now();
        ours = std::min(ours, std::chrono::duration<double>(t1 - t0).count());
        plain = std::min(plain, std::chrono::duration<double>(t2 - t1).count());
    }
    EXPECT_TRUE(SameBytes(ReadAll(files_ / "plain.bin"), config));
    EXPECT_GT(ReadAll(files_ / "bench.rdx").size(), config.size());
    double ratio = ours / plain;
    std::printf("read and save of %zu bytes: %.1f ms; ortel-probe tftp-get: %.1f ms; ratio %.2f\n",
                kConfigReadLimit, ours * 1000, plain * 1000, ratio);
    RecordProperty("ratio", std::to_string(ratio));
    EXPECT_LT(ratio, 3.0);
}

}  // namespace

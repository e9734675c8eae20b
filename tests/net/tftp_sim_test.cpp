// The client against the device simulator on the test LAN: every device
// request, refusals, and each fault switch of the simulator.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>

#include "device/conftransfer.h"
#include "device/sysinfo.h"
#include "device/tftp.h"
#include "device/tftp_engine.h"
#include "device/transfer.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "util/settings.h"

namespace {

using testnet::RandomBytes;
using testnet::ReadAll;
using testnet::Seconds;
using testnet::Server;
using testnet::TempDir;
using testnet::WriteAll;
using Clock = std::chrono::steady_clock;

// Password the simulator is started with; Req puts it in front of each command name, and the
// refusal test shows that a request name starting with anything else is refused.
const char kPassword[] = "s3cret";

// Compares only the end of the text, ignoring case, so "Error: File Not Found" matches the tail
// "file not found". Any text in front of the device's message does not matter.
bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    // Without this guard, text.end() - tail.size() would point before the start of a text shorter
    // than the tail.
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - tail.size(),
        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Counts occurrences that may overlap, because each search resumes one character after the last
// hit. For example, "aaa" holds "aa" twice.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Adds the process's user and system CPU time, with seconds and microseconds summed separately.
// For example, 1 s 500000 us user plus 0 s 250000 us system gives 1.75.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Each test starts its own simulator with StartSim, after SetUp has written the configuration the
// simulator serves.
class SimTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        // The header is 23 bytes, so config_ is 10023 bytes: ten full 1024-byte blocks and one of
        // 823. It is kept so that reads can be compared with it byte for byte.
        config_ = "[SIMROUTER 100] v3.42\r\n" + RandomBytes(10000, 7);
        WriteAll(files_ / "config", config_);
    }
    void TearDown() override
    {
        ProgramStateTest::TearDown();
    }

    // Runs the simulator for the first LAN device in that device's namespace. It is given the
    // state directory, the password, the name SIM1, both addresses, the configuration file and a
    // 300 ms repeat time, and the test's switches are appended after these.
    void StartSim(const std::vector<std::string>& faults)
    {
        const auto& d = testnet::TheLan()->devices[0];
        std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", state_.path(), "--password", kPassword,
            "--name", "SIM1", "--ip", d.addr, "--alt-address", d.alt, "--config", files_ / "config",
            "--retransmit-ms", "300"};
        cmd.insert(cmd.end(), faults.begin(), faults.end());
        sim_ = std::make_unique<Server>(d.ns, cmd);
        // Waiting until the simulator listens keeps the first request from being sent before
        // anything can receive it.
        ASSERT_TRUE(sim_->WaitListening());
    }

    const std::string& Host()
    {
        return testnet::TheLan()->devices[0].addr;
    }
    // The password and the command are joined with no separator, so Req("readconfig") yields
    // kPassword immediately followed by "readconfig".
    std::string Req(const std::string& cmd)
    {
        return kPassword + cmd;
    }
    // Reads the file again on each call, so polling with Eventually sees lines the simulator
    // appends later.
    std::string Log()
    {
        return ReadAll(state_ / "log");
    }

    // The bytes the simulator starts out serving as its configuration; reads are checked against
    // it.
    std::string config_;
    // state_ is where the simulator writes what it receives and notes (config, flash_N, trial,
    // image, time, log, data-packets); files_ holds the files handed to it.
    TempDir state_, files_;
    std::unique_ptr<Server> sim_;
};

TEST_F(SimTest, DeviceRequests)
{
    StartSim({});
    std::vector<char> buffer(131072);

    // The system information needs no password. Only 2048 bytes of the buffer are offered, and the
    // last argument is the time-out in seconds.
    TransferResult r = TftpGet(Host(), "sysinfo", {buffer.data(), 2048}, 3);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    ASSERT_GT(r.Bytes, 0u);
    EXPECT_NE(std::string(buffer.data(), r.Bytes).find("name: SIM1\r\n"), std::string::npos);

    // The view is one byte shorter than the vector; the 10023-byte configuration still fits.
    r = TftpGet(Host(), Req("readconfig"), {buffer.data(), 131071}, 3);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    ASSERT_EQ(r.Bytes, config_.size());
    EXPECT_TRUE(testnet::SameBytes(std::string(buffer.data(), r.Bytes), config_));

    std::string edited = "[SIMROUTER 100] v3.42 / 17.05.2023\r\n" + RandomBytes(5000, 9);
    r = TftpPut(Host(), Req("writeconfig"), edited, 3);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "config"), edited));
    r = TftpGet(Host(), Req("readconfig"), {buffer.data(), 131071}, 3);
    EXPECT_TRUE(testnet::SameBytes(std::string(buffer.data(), r.Bytes), edited));

    // A command passes an empty buffer because it expects no answer. The simulator records the
    // chosen image in its "image" file.
    r = TftpGet(Host(), Req("activateimage_1"), {}, 1);
    EXPECT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_EQ(r.Bytes, 0u);
    EXPECT_EQ(ReadAll(state_ / "image"), "1");

    std::string image = RandomBytes(300000, 11);
    r = TftpPut(Host(), Req("writeflash_0"), image, 3);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "flash_0"), image));
    // A slot number followed by a trial time: the image lands in flash_1 and the 600 is written to
    // "trial".
    r = TftpPut(Host(), Req("writeflash_1_600"), image.substr(1000), 3);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "flash_1"), image.substr(1000)));
    EXPECT_EQ(ReadAll(state_ / "trial"), "600");

    // The simulator stores the digits that follow "time_p" unchanged.
    r = TftpGet(Host(), Req("time_p12304501022024"), {}, 1);
    EXPECT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_EQ(r.Bytes, 0u);
    EXPECT_EQ(ReadAll(state_ / "time"), "12304501022024");

    // A write of exactly two blocks ends with an empty third one.
    ProgramSettings().TftpBlockSize = 512;
    // With the block size at 512, these 1024 bytes fill blocks 1 and 2 exactly. Since a transfer
    // ends only on a short block, an empty block 3 must follow, or the device would keep waiting.
    std::string two = RandomBytes(1024, 3);
    r = TftpPut(Host(), Req("writeconfig"), two, 3);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "config"), two));

    // A name the device does not know fails with the device's "file not found" text, not with a
    // refusal.
    r = TftpGet(Host(), Req("nothing"), {}, 1);
    EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
    EXPECT_TRUE(EndsWithNoCase(r.ErrorText, "file not found")) << r.ErrorText;
}

TEST_F(SimTest, WrongPasswordIsRefusedWithTheDevicesText)
{
    StartSim({});
    std::vector<char> buffer(131072);
    TransferResult r = TftpGet(Host(), "guessreadconfig", buffer, 3);
    EXPECT_EQ(r.Outcome, TransferOutcome::kRefused);
    EXPECT_TRUE(EndsWithNoCase(r.ErrorText, "illegal tftp operation")) << r.ErrorText;
    // The refused name must not be echoed back, so the text is checked for the absence of its
    // start as well.
    EXPECT_EQ(r.ErrorText.find("guess"), std::string::npos); // the request name carries the password

    r = TftpPut(Host(), "guesswriteconfig", std::string("x"), 3);
    EXPECT_EQ(r.Outcome, TransferOutcome::kRefused);
    EXPECT_TRUE(EndsWithNoCase(r.ErrorText, "illegal tftp operation")) << r.ErrorText;
    EXPECT_EQ(TftpGet(Host(), "guessactivateimage_0", {}, 1).Outcome, TransferOutcome::kRefused);
    // Each of the three refused requests, whether read, write or command, is logged exactly once.
    EXPECT_EQ(Count(Log(), "refused"), 3);
    EXPECT_EQ(ReadAll(state_ / "config"), ""); // nothing written
}

// One simulator switch and the outcome the client must reach under it.
struct Fault {
    // Used as the test name, so it must be a valid gtest name part.
    const char* name;
    // Appended to the simulator's command line after the defaults.
    std::vector<std::string> flags;
    // Chooses a writeconfig put (true) or a readconfig get (false).
    bool write;
    // Transfer time-out in seconds.
    int timeout;
    TransferOutcome result;       // a read that ends ok gives the whole configuration
    std::optional<TftpText> text; // expected error text, none for success
    // Upper bound on the transfer's duration. At 15 s against a 30 s time-out, it shows the client
    // recovered instead of waiting.
    double maxSeconds;
};

// gtest prints a parameter with this, so failure messages name the case instead of dumping the
// struct's bytes.
void PrintTo(const Fault& f, std::ostream* os)
{
    *os << f.name;
}

class FaultTest : public SimTest, public testing::WithParamInterface<Fault> { };

TEST_P(FaultTest, EndsWithTheRightResult)
{
    const Fault& f = GetParam();
    StartSim(f.flags);
    auto start = Clock::now();
    std::vector<char> buffer(131072);
    // 9023 bytes, so the write takes nine blocks at 1024: eight full ones and a short one of 831.
    std::string data = "[SIMROUTER 100] v3.42\r\n" + RandomBytes(9000, 5);
    TransferResult r = f.write ? TftpPut(Host(), Req("writeconfig"), data, f.timeout)
                               : TftpGet(Host(), Req("readconfig"), buffer, f.timeout);
    double took = Seconds(start);
    EXPECT_EQ(r.Outcome, f.result) << r.ErrorText;
    if (r.Ok()) {
        // A write reports the bytes sent; a read reports the configuration size, 10023.
        EXPECT_EQ(r.Bytes, f.write ? data.size() : config_.size());
    }
    // A time-out fires after its seconds; anything else ends long before the
    // time-out (30 s) could have been waited for.
    if (f.result == TransferOutcome::kTimedOut) {
        // Five percent of slack: a 1 s time-out must take at least 0.95 s.
        EXPECT_GE(took, f.timeout * 0.95);
    }
    EXPECT_LT(took, f.maxSeconds);
    // With no text expected, the data must have arrived whole. kServer means the device's own
    // error text is passed on, matched by its end. Any other text is the client's formatted one,
    // matched exactly.
    if (!f.text) {
        EXPECT_EQ(r.ErrorText, "");
        if (f.write)
            EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "config"), data));
        else
            EXPECT_TRUE(testnet::SameBytes(std::string(buffer.data(), r.Bytes), config_));
    } else if (*f.text == TftpText::kServer) {
        EXPECT_TRUE(EndsWithNoCase(r.ErrorText, "flash write failed")) << r.ErrorText;
    } else {
        EXPECT_EQ(r.ErrorText, TftpTextFormat(*f.text));
    }
}

// kData and kDone have the same value; they differ only in how the table below reads.
constexpr TransferOutcome kData = TransferOutcome::kOk; // a read that returns the whole configuration
constexpr TransferOutcome kDone = TransferOutcome::kOk;
constexpr TransferOutcome kTimedOut = TransferOutcome::kTimedOut;
constexpr TransferOutcome kFailed = TransferOutcome::kFailed;

// With a 1 s time-out, the single request sent is the one dropped, so DropFirstRequestTimeoutOne
// times out. With 30 s, the resend a second later completes the read. Time-out cases are allowed
// their seconds plus 5.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTest,
    testing::Values(Fault{"DropFirstRequest", {"--drop-requests", "1"}, false, 30, kData, {}, 15},
        Fault{"DropFirstRequestTimeoutOne", {"--drop-requests", "1"}, false, 1, kTimedOut, TftpText::kTimeout, 1 + 5.0},
        Fault{"DropFirstWrite", {"--drop-requests", "1"}, true, 30, kDone, {}, 15},
        Fault{"Delay", {"--delay-ms", "150"}, false, 30, kData, {}, 15},
        Fault{"DuplicateData", {"--dup-data", "2"}, false, 30, kData, {}, 15},
        Fault{"DuplicateLastData", {"--dup-last-data"}, false, 30, kData, {}, 15},
        Fault{"SkippedData", {"--skip-data", "2"}, false, 30, kFailed, TftpText::kBlockSeq, 15},
        Fault{"DuplicateAck", {"--dup-ack", "2"}, true, 30, kDone, {}, 15},
        Fault{"AckBeyondLastBlock", {"--ack-beyond", "2"}, true, 30, kFailed, TftpText::kBlockSeq, 15},
        Fault{"StrayPortRead", {"--stray-port", "2"}, false, 30, kData, {}, 15},
        Fault{"StrayPortWrite", {"--stray-port", "2"}, true, 30, kDone, {}, 15},
        Fault{"StrayAddressRead", {"--stray-address", "3"}, false, 30, kData, {}, 15},
        Fault{"StrayAddressWrite", {"--stray-address", "3"}, true, 30, kDone, {}, 15},
        Fault{"OackLetterRead", {"--bad-oack", "letter"}, false, 30, kData, {}, 15},
        Fault{"OackLetterWrite", {"--bad-oack", "letter"}, true, 30, kDone, {}, 15},
        Fault{"OackMissing", {"--bad-oack", "missing"}, false, 30, kData, {}, 15},
        Fault{"OackUnterminated", {"--bad-oack", "unterminated"}, false, 30, kData, {}, 15},
        Fault{"OackTooSmallRead", {"--bad-oack", "small"}, false, 30, kFailed, TftpText::kOption, 15},
        Fault{"OackTooSmallWrite", {"--bad-oack", "small"}, true, 30, kFailed, TftpText::kOption, 15},
        Fault{"OackTooBig", {"--bad-oack", "big"}, false, 30, kFailed, TftpText::kOption, 15},
        Fault{"NoOack", {"--no-oack"}, true, 30, kDone, {}, 15},
        Fault{"ErrorInTheMiddleOfAWrite", {"--error-at", "3"}, true, 30, kFailed, TftpText::kServer, 15},
        Fault{"SilentRead", {"--silent"}, false, 1, kTimedOut, TftpText::kTimeout, 1 + 5.0},
        Fault{"SilentWrite", {"--silent"}, true, 2, kTimedOut, TftpText::kTimeout, 2 + 5.0}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// A device that repeats its ACKs gets every block once; a block is sent
// again only when its ACK is late (here the simulator loses it and waits
// 8 s to repeat its own ACK, so only the client's resend carries the write
// on).
TEST_F(SimTest, RepeatedAcksSendNoBlockTwice)
{
    // dataPackets is the count of DATA packets the simulator received. It is 20 blocks, or 21 when
    // block 7 is lost and resent once.
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        int dataPackets;
    } cases[] = {
        {"ACK 5 twice", {"--dup-ack", "5"}, 20},
        {"every ACK twice", {"--dup-acks"}, 20},
        {"block 7 lost", {"--drop-data", "7", "--retransmit-ms", "8000"}, 21},
        {"block 7 lost, every ACK twice", {"--dup-acks", "--drop-data", "7", "--retransmit-ms", "8000"}, 21},
    };
    // 20 blocks at the default block size of 1024.
    const std::string data = "[SIMROUTER 100] v3.42\r\n" + RandomBytes(19 * 1024 + 500 - 23, 11);
    // The data is 19 * 1024 + 500 = 19956 bytes: 19 full blocks and a 500-byte 20th. Those counts
    // hold only at a block size of 1024, hence this check.
    ASSERT_EQ(ProgramSettings().TftpBlockSize, 1024);
    for (const auto& c : cases) {
        // The previous simulator and its files are cleared, so the stored configuration and the
        // packet count come from this case alone. Without removing data-packets, Eventually would
        // see the last case's count.
        sim_.reset();
        std::filesystem::remove(state_ / "config");
        std::filesystem::remove(state_ / "data-packets");
        StartSim(c.flags);
        auto start = Clock::now();
        TransferResult r = TftpPut(Host(), Req("writeconfig"), data, 3);
        ASSERT_TRUE(r.Ok()) << c.name << ": " << r.ErrorText;
        // Block 7's loss is repaired in under 5 s, which only the client's resend can do, since
        // the simulator repeats its ACK after 8 s.
        EXPECT_LT(Seconds(start), 5) << c.name;  // not carried on by the simulator's repeat
        EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "config"), data)) << c.name;
        // The simulator notes the count once it has stopped listening for
        // repeats, its repeat time after the last packet.
        testnet::Eventually([&] { return !ReadAll(state_ / "data-packets").empty(); });
        EXPECT_EQ(ReadAll(state_ / "data-packets"), std::to_string(c.dataPackets)) << c.name;
    }
}

TEST_F(SimTest, ClientTellsTheDeviceWhenItGivesUp)
{
    StartSim({"--skip-data", "2"});
    std::vector<char> buffer(131072);
    EXPECT_EQ(TftpGet(Host(), Req("readconfig"), buffer, 3).Outcome, TransferOutcome::kFailed);
    // The simulator logs after the transfer.
    testnet::Eventually([&] { return !Log().empty(); });
    // The client's skipped-block answer carries TFTP error code 4, "illegal TFTP operation" in RFC
    // 1350.
    EXPECT_NE(Log().find("readconfig client error 4"), std::string::npos) << Log();
}

TEST_F(SimTest, SilentDeviceTickScheduleAndNoCpu)
{
    StartSim({"--silent"});
    std::vector<int> calls;
    TransferHooks hooks;
    // Records the tick number of each call. Returning 1 keeps the transfer waiting.
    hooks.TftpWaitCallback = [&](int ticks) {
        calls.push_back(ticks);
        return 1;
    };
    double cpu = CpuSeconds();
    auto start = Clock::now();
    TransferResult r = TftpGet(Host(), "sysinfo", {}, 3, hooks);
    double took = Seconds(start);
    cpu = CpuSeconds() - cpu;
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kTimeout));
    // Exactly ten calls numbered from 0 over the 3 s time-out.
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_GT(took, 2.9);
    EXPECT_LT(took, 3 + 5.0);
    // Under 0.05 s of CPU in about 3 s of waiting shows the client blocks rather than polls.
    EXPECT_LT(cpu, 0.05) << "waiting must not spin";
    // Waiting for at least three first, then asserting exactly three, catches a fourth request.
    testnet::Eventually([&] { return Count(Log(), "request ignored") >= 3; });
    EXPECT_EQ(Count(Log(), "request ignored"), 3); // sent at 0, 1 and 2 s
}

TEST_F(SimTest, CancelEndsAfterOneSecondAsATimeout)
{
    StartSim({"--silent"});
    TransferHooks hooks;
    // Returning 0 from the wait hook cancels the transfer. It is reported as a time-out after
    // about a second, not after the 30 s given.
    hooks.TftpWaitCallback = [](int) { return 0; };
    hooks.TftpProgressCallback = [](int, int) {};
    auto start = Clock::now();
    TransferResult r = TftpPut(Host(), Req("writeconfig"), std::string("x"), 30, hooks);
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    const double took = Seconds(start);
    EXPECT_GE(took, 0.7);
    EXPECT_LT(took, 1 + 5.0);  // not the transfer's 30 s
    EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kTimeout));
}

TEST_F(SimTest, TransferFromTheWaitHookIsRefusedAsBusy)
{
    StartSim({"--silent"});
    std::vector<TransferResult> nested;
    int calls = 0;
    TransferHooks hooks;
    hooks.TftpWaitCallback = [&](int ticks) {
        ++calls;
        // The nested transfers are started only on the first tick, so each is tried once while the
        // outer one is still waiting.
        if (ticks == 0) {
            std::vector<char> b(10);
            std::vector<std::string> found;
            TransferHooks inner;
            inner.TftpWaitCallback = [](int) { return 0; };
            inner.TftpSearchCallback = [](const std::string&, int, int) { return 1; };
            // Every nested call, whether get, put or search, must return kBusy without waiting, so
            // its own hooks never keep it.
            nested.push_back(TftpGet(Host(), "sysinfo", b, 1, inner));
            nested.push_back(TftpPut(Host(), Req("writeconfig"), std::string("x"), 1, inner));
            nested.push_back(SearchTFTP("sysinfo", found, 1, nullptr, inner));
        }
        return 1;
    };
    TransferResult r = TftpGet(Host(), "sysinfo", {}, 2, hooks);
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    ASSERT_EQ(nested.size(), 3u);
    for (const TransferResult& n : nested) {
        EXPECT_EQ(n.Outcome, TransferOutcome::kBusy);
        EXPECT_EQ(n.ErrorText, TftpTextFormat(TftpText::kBusy));
    }
    EXPECT_EQ(calls, 5); // the refusals left the running transfer's hook alone
    EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kTimeout));
}

TEST_F(SimTest, ReadLargerThanTheBufferFails)
{
    StartSim({});
    // The system information is longer than 50 bytes, so the read fails as too large instead of
    // being cut.
    std::vector<char> buffer(50);
    TransferResult r = TftpGet(Host(), "sysinfo", buffer, 3);
    EXPECT_EQ(r.Outcome, TransferOutcome::kTooLarge);
    EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kSize));
    // A command request drops the answer instead, as far as a command's
    // answer goes: the 10 KB configuration is more than that.
    r = TftpGet(Host(), Req("readconfig"), {}, 3);
    EXPECT_EQ(r.Outcome, TransferOutcome::kTooLarge);
    EXPECT_EQ(r.Bytes, 0u);
}

// A device that answers without end, full blocks or block 1 again and again,
// or slowly: every request ends at its bound and tells the device so.  The
// system information keeps its complete lines; a configuration and a
// command's answer that pass their bound fail.
TEST_F(SimTest, EndlessAnswersEndAtTheirBound)
{
    // DeviceTransfer takes the address and password from this device and adds the password to the
    // name where WithPassword is set.
    DevicePtr device = CreateInfoStruct();
    device->IPAddress = Host();
    device->Password = kPassword;
    struct Request {
        const char* what;
        TransferKind kind;
        std::string name;
        bool withPassword;
        std::size_t limit;
        bool cut;
        // The read limit plus kReadRunOn for reads, or kCommandAnswerLimit for commands.
        std::size_t bound;  // the most bytes a device gets to send
    } requests[] = {
        {"sysinfo", TransferKind::kRead, "sysinfo", false, kSysinfoLimit, true, kSysinfoLimit + tftp::kReadRunOn},
        {"readconfig", TransferKind::kRead, "readconfig", true, kConfigReadLimit, false,
         kConfigReadLimit + tftp::kReadRunOn},
        {"switch", TransferKind::kCommand, "activateimage_1", true, 0, false, tftp::kCommandAnswerLimit},
        {"clock", TransferKind::kCommand, "time_p12304501022024", true, 0, false, tftp::kCommandAnswerLimit},
    };
    // commandsOnly restricts the slow mode to the command requests, whose time-out is 1 s.
    struct Mode {
        const char* what;
        std::vector<std::string> flags;
        bool commandsOnly;
    } modes[] = {
        {"endless", {"--endless", "0"}, false},
        {"block 1 again", {"--endless", "0", "--endless-repeat"}, false},
        {"a block every 0.9 s", {"--endless", "900"}, true},
    };
    // Used to allow one block past the bound and to check the first block of a cut text.
    const std::size_t block = static_cast<std::size_t>(ProgramSettings().TftpBlockSize);
    for (const Mode& mode : modes) {
        StartSim(mode.flags);
        for (const Request& req : requests) {
            if (mode.commandsOnly && req.kind != TransferKind::kCommand)
                continue;
            const std::string what = std::string(mode.what) + ", " + req.what;
            // The log is removed before each request, so the "endless client" line found belongs
            // to this request.
            std::remove((state_ / "log").c_str());
            TransferRequest request;
            request.Kind = req.kind;
            request.Name = req.name;
            request.WithPassword = req.withPassword;
            request.Limit = req.limit;
            request.Cut = req.cut;
            // Commands get 1 s and reads 3 s.
            request.TimeoutSeconds = req.kind == TransferKind::kCommand ? 1 : 3;
            auto start = Clock::now();
            TransferResult r = DeviceTransfer(*device, request);
            const double spent = Seconds(start);
            if (req.cut) {
                EXPECT_TRUE(r.Ok()) << what << ": " << r.ErrorText;
                EXPECT_TRUE(r.Cut) << what;
                EXPECT_LE(r.Text.size(), req.limit) << what;
                // The cut text begins with the simulator's first block whole, block-1 'x'
                // characters and a newline, so complete lines are kept.
                EXPECT_EQ(r.Text.substr(0, block), std::string(block - 1, 'x') + "\n") << what;
            } else {
                EXPECT_EQ(r.Outcome, TransferOutcome::kTooLarge) << what;
                EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kSize)) << what;
            }
            // The device heard that the client gave up, after no more than
            // the bound and one block.
            std::string log;
            testnet::Eventually([&] { return (log = Log()).find("endless client") != std::string::npos; });
            const std::size_t after = log.find("endless client error after ");
            ASSERT_NE(after, std::string::npos) << what << ": " << log;
            // 27 is the length of "endless client error after ", so stoul reads the byte count
            // that follows it.
            const std::size_t sent = std::stoul(log.substr(after + 27));
            // One extra block is allowed because a block may already be on its way when the client
            // stops.
            EXPECT_LE(sent, req.bound + block) << what;
            EXPECT_LT(spent, 30.0) << what;  // ended, not answered for ever
        }
    }
}

TEST_F(SimTest, DeviceSilentAfterFirmwareUpload)
{
    StartSim({"--silent-after-firmware", "2"});
    std::string image = RandomBytes(20000, 1);
    TransferResult r = TftpPut(Host(), Req("writeflash_0"), image, 3);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    auto uploaded = Clock::now();
    std::vector<char> buffer(2048);
    // Within the simulator's 2 s of silence after the upload, a 1 s read times out.
    r = TftpGet(Host(), "sysinfo", buffer, 1);
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kTimeout));
    // Timed from the end of the upload, 2.3 s is past the 2 s of silence, so the next read is
    // answered.
    std::this_thread::sleep_until(uploaded + std::chrono::milliseconds(2300));
    r = TftpGet(Host(), "sysinfo", buffer, 3);
    EXPECT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_GT(r.Bytes, 0u);
}

// The switches of the wizard's tests: failed configuration writes, another
// system information once a write succeeded, answers from the address the
// request went to.
TEST_F(SimTest, FailedWritesNewSysinfoAndAnswersFromTheSecondAddress)
{
    // The system information served after a successful write, naming the second address.
    WriteAll(files_ / "after", "name: SIM1\r\nip-address: " + testnet::TheLan()->devices[0].alt + "\r\n");
    // --fail-writes 2 makes the first two configuration writes fail.
    StartSim({"--fail-writes", "2", "--sysinfo-after-write", files_ / "after", "--reply-from-destination"});
    const std::string alt = testnet::TheLan()->devices[0].alt;
    std::vector<char> buffer(2048);
    auto sysinfo = [&](const std::string& host) {
        TransferResult r = TftpGet(host, "sysinfo", buffer, 2);
        // Returns the text on success, or the error text otherwise, so the find checks below work
        // either way.
        return r.Ok() && r.Bytes > 0 ? std::string(buffer.data(), r.Bytes) : r.ErrorText;
    };
    EXPECT_NE(sysinfo(Host()).find("ip-address: " + Host() + "\r\n"), std::string::npos);
    // Reached at its second address too, answering from it.
    EXPECT_NE(sysinfo(alt).find("name: SIM1"), std::string::npos);

    const std::string text = "[SIMROUTER 100] v3.42 / 17.05.2023\r\n" + RandomBytes(3000, 5);
    for (int i = 0; i < 2; ++i) {
        TransferResult r = TftpPut(Host(), Req("writeconfig"), text, 2);
        EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
        EXPECT_NE(r.ErrorText.find("configuration not stored"), std::string::npos) << r.ErrorText;
    }
    EXPECT_EQ(Count(Log(), "writeconfig failed\n"), 2) << Log();
    EXPECT_EQ(ReadAll(state_ / "config"), "");
    // After the failed writes, the system information still names the first address.
    EXPECT_EQ(sysinfo(Host()).find("ip-address: " + alt), std::string::npos);
    // The third write succeeds, so the file written above is served from then on, checked exactly
    // through the second address.
    TransferResult r = TftpPut(alt, Req("writeconfig"), text, 2);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "config"), text));
    EXPECT_EQ(sysinfo(alt), "name: SIM1\r\nip-address: " + alt + "\r\n");
}

TEST_F(SimTest, WithoutTheSwitchTheSecondAddressAnswersFromTheFirst)
{
    // Bound only to the first address, the simulator answers a request to the second address from
    // the first one.
    StartSim({"--bind", testnet::TheLan()->devices[0].addr});
    std::vector<char> buffer(2048);
    TransferResult r = TftpGet(Host(), "sysinfo", buffer, 2);
    EXPECT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_GT(r.Bytes, 0u);
    r = TftpGet(testnet::TheLan()->devices[0].alt, "sysinfo", buffer, 1);
    // The client does not take an answer coming from another address than the one asked, so the
    // read fails or yields nothing.
    EXPECT_TRUE(!r.Ok() || r.Bytes == 0);
}

TEST_F(SimTest, UnresolvableHost)
{
    // No simulator is started; the request fails before anything is sent.
    TransferHooks hooks;
    hooks.TftpWaitCallback = [](int) { return 1; };
    std::vector<char> buffer(10);
    // An empty host name cannot be resolved, and gets and puts both report kResolve.
    TransferResult r = TftpGet("", "sysinfo", buffer, 1, hooks);
    EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
    EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kResolve));
    r = TftpPut("", Req("writeconfig"), std::string("x"), 1, hooks);
    EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
    EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kResolve));
}

} // namespace

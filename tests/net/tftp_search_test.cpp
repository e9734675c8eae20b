// The LAN search and the interface helpers on a test LAN of three simulated
// devices; device 1 also sits on a second LAN and answers there from its
// first address.  Also the probe's TFTP subcommands, as a black box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "device/tftp.h"
#include "tests/net/net_fixture.h"

namespace {

using testnet::ReadAll;
using testnet::Seconds;
using testnet::Server;
using testnet::TempDir;
using Clock = std::chrono::steady_clock;
using Names = std::vector<std::string>;

// One simulator per LAN device is started once for the whole suite. If there is no LAN, none are
// started, and SetUp then stops each test at ORTEL_REQUIRE_LAN.
class SearchTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const testnet::Lan* lan = testnet::TheLan();
        if (!lan)
            return;
        for (std::size_t k = 0; k < lan->devices.size(); ++k) {
            const auto& d = lan->devices[k];
            states_.push_back(std::make_unique<TempDir>());
            // Simulators SIM1 to SIM3 share the password "pw" and are each bound to their own
            // address. They retransmit after 100 ms.
            std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", states_.back()->path(), "--password",
                "pw", "--name", "SIM" + std::to_string(k + 1), "--ip", d.addr, "--bind", d.addr,
                "--retransmit-ms", "100"};
            if (k == 0)
                cmd.push_back("--dup-data"), cmd.push_back("1"); // answers the search twice
            sims_.push_back(std::make_unique<Server>(d.ns, cmd));
            sims_.back()->WaitListening();
        }
    }
    // Simulators are dropped before their state directories, so no server outlives the directory
    // it writes to.
    static void TearDownTestSuite()
    {
        sims_.clear();
        states_.clear();
    }
    void SetUp() override
    {
        ORTEL_REQUIRE_LAN();
        ASSERT_TRUE(testnet::TheLan()->lanB) << "run with --second-lan";
        ASSERT_EQ(testnet::TheLan()->devices.size(), 3u);
    }

    // Sorting both sides lets the search results compare equal whatever order the answers came in.
    static Names Sorted(Names v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
    static Names AllDevices()
    {
        Names all;
        for (const auto& d : testnet::TheLan()->devices)
            all.push_back(d.addr);
        return Sorted(all);
    }

    static inline std::vector<std::unique_ptr<TempDir>> states_;
    static inline std::vector<std::unique_ptr<Server>> sims_;
};

TEST_F(SearchTest, InterfacesAndAddresses)
{
    EXPECT_EQ(GetDevNames(), (Names{"eth0", "eth1"})); // "lo" cannot broadcast
    EXPECT_EQ(GetEth0Address(), testnet::TheLan()->pcAddr);
    std::uint32_t a = 0;
    ASSERT_EQ(ResolveHost(testnet::TheLan()->devices[0].addr, a), 1);
    EXPECT_EQ(a, 0xC000020Bu);
    EXPECT_FALSE(GetHostNameByAddr("not an address"));
}

TEST_F(SearchTest, FindsEachDeviceOnce)
{
    // "stale" shows that the search clears the list before filling it.
    Names found{"stale"};
    std::vector<std::tuple<std::string, int, int>> calls;
    TransferHooks hooks;
    hooks.TftpSearchCallback = [&](const std::string& name, int count, int update) {
        calls.emplace_back(name, count, update);
        return 1;
    };
    auto start = Clock::now();
    TransferResult r = SearchTFTP("sysinfo", found, 1, nullptr, hooks);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_LT(Seconds(start), 2 + 8);  // a second on each interface, and room for a busy machine
    // Device 1 answers on both interfaces and twice on each: listed once.
    EXPECT_EQ(Sorted(found), AllDevices());
    EXPECT_EQ(r.ErrorText, "");
    // One update before each interface's request, interfaces in order.
    std::vector<std::pair<std::string, int>> firsts;
    // Keeps the (interface, count) of each update call that starts a new interface. Exactly two
    // are expected: eth0 with count 0, then eth1.
    for (auto& [name, count, update] : calls)
        if (update == 1 && (firsts.empty() || firsts.back().first != name))
            firsts.emplace_back(name, count);
    ASSERT_EQ(firsts.size(), 2u);
    EXPECT_EQ(firsts[0], std::make_pair(std::string("eth0"), 0));
    EXPECT_EQ(firsts[1].first, "eth1");

    // Every answer was ended by the client.
    for (auto& s : states_) {
        // Each simulator's log must eventually contain "sysinfo client error 0", showing the
        // client ended the answer.
        testnet::Eventually([&] { return !ReadAll(*s / "log").empty(); });
        EXPECT_NE(ReadAll(*s / "log").find("sysinfo client error 0"), std::string::npos);
    }
}

TEST_F(SearchTest, InterfaceFilter)
{
    Names found;
    Names lanB{"eth1"};
    ASSERT_TRUE(SearchTFTP("sysinfo", found, 1, &lanB).Ok());
    // Only eth1 is searched, and only the first device, which is also on the second LAN, answers
    // there.
    EXPECT_EQ(found, Names{testnet::TheLan()->devices[0].addr});

    Names none;
    int calls = 0;
    TransferHooks hooks;
    hooks.TftpSearchCallback = [&](const std::string&, int, int) { return ++calls; };
    auto start = Clock::now();
    // An empty interface list searches nothing: the callback is never called and the 30 s time-out
    // is not waited for.
    ASSERT_TRUE(SearchTFTP("sysinfo", found, 30, &none, hooks).Ok());
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(calls, 0);
    EXPECT_LT(Seconds(start), 15);  // the time-out was not waited for

    Names caseDiffers{"ETH0"};
    // "ETH0" matches no interface, so names are compared case-sensitively.
    ASSERT_TRUE(SearchTFTP("sysinfo", found, 1, &caseDiffers, hooks).Ok());
    EXPECT_TRUE(found.empty());
}

TEST_F(SearchTest, CancelEndsEachInterfaceAfterOneWait)
{
    Names found;
    TransferHooks hooks;
    // Returning 0 on every call that is not an update ends each interface's wait after its first
    // tick. Up to all three devices may still have answered.
    hooks.TftpSearchCallback = [](const std::string&, int, int update) { return update ? 1 : 0; };
    auto start = Clock::now();
    ASSERT_TRUE(SearchTFTP("sysinfo", found, 30, nullptr, hooks).Ok());
    EXPECT_LT(Seconds(start), 15);  // neither interface waited out its 30 s
    EXPECT_LE(found.size(), 3u);
}

// ortel-probe as a black box.
struct ProbeRun {
    int status;
    std::string out;
};

// Runs the probe with stderr merged into stdout and returns its exit code, or -1 if it did not
// exit normally.
ProbeRun Probe(const std::string& args)
{
    std::string cmd = std::string(ORTEL_PROBE) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(SearchTest, ProbeSubcommands)
{
    // The search prints one address per line, and every device must appear.
    ProbeRun search = Probe("search --timeout 1 eth0");
    EXPECT_EQ(search.status, 0);
    std::istringstream lines(search.out);
    Names found;
    for (std::string line; std::getline(lines, line);)
        found.push_back(line);
    EXPECT_EQ(Sorted(found), AllDevices());

    const std::string& dev = testnet::TheLan()->devices[1].addr;
    TempDir tmp;
    testnet::WriteAll(tmp / "in", "[SIMROUTER 100] v3.42\r\nnew\r\n");
    // The file names carry the simulator's password "pw" in front. The config written with the
    // 512-byte block size must read back byte for byte at 1436.
    ProbeRun put = Probe("tftp-put " + dev + " pwwriteconfig " + (tmp / "in") + " --blksize 512 --timeout 2");
    EXPECT_EQ(put.status, 0) << put.out;
    ProbeRun get = Probe("tftp-get " + dev + " pwreadconfig " + (tmp / "out") + " --blksize 1436");
    EXPECT_EQ(get.status, 0) << get.out;
    EXPECT_EQ(ReadAll(tmp / "out"), ReadAll(tmp / "in"));

    // A wrong prefix is refused with an illegal-operation text, and the output must never echo
    // "hunter2". Matching "llegal" accepts either capitalisation.
    ProbeRun refused = Probe("tftp-get " + dev + " hunter2readconfig " + (tmp / "x"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("llegal TFTP operation"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("hunter2"), std::string::npos);

    // A 10-byte limit is too small for the sysinfo file, so the probe exits 1 with the size text
    // alone.
    ProbeRun small = Probe("tftp-get " + dev + " sysinfo " + (tmp / "y") + " --size 10");
    EXPECT_EQ(small.status, 1);
    EXPECT_EQ(small.out, std::string(TftpTextFormat(TftpText::kSize)) + "\n");
}

} // namespace

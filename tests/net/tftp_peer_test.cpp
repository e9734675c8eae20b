// The client against real TFTP servers, tftpd-hpa and atftpd, running on a
// device host of the test LAN: byte-exact reads and writes at three block
// sizes, with and without the option acknowledgement.
#include <gtest/gtest.h>

#include <tuple>

#include "device/tftp.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "util/settings.h"

namespace {

using testnet::RandomBytes;
using testnet::ReadAll;
using testnet::Server;
using testnet::TempDir;
using testnet::WriteAll;

enum class Peer { kHpa, kAtftpd };

// Builds the server command line. For tftpd-hpa, "-r blksize" goes right after the program path,
// so the server refuses the block-size option. atftpd gets --no-blksize instead. Either way,
// without the option the transfer falls back to plain 512-byte blocks.
std::vector<std::string> PeerCommand(Peer peer, bool options, const std::string& dir)
{
    if (peer == Peer::kHpa) {
        std::vector<std::string> cmd = {
            ORTEL_IN_TFTPD, "-L", "-u", "root", "-c", "-p", "-s", dir, "-a", "0.0.0.0:69"};
        if (!options)
            cmd.insert(cmd.begin() + 1, {"-r", "blksize"});
        return cmd;
    }
    std::vector<std::string> cmd = {testnet::AtftpdPath(), "--daemon", "--no-fork", "--port", "69", "--user",
        "root", "--group", "root", "--logfile", "/dev/null"};
    if (!options)
        cmd.push_back("--no-blksize");
    cmd.push_back(dir);
    return cmd;
}

// The parameters are peer, block size and whether the option is offered. The client's block size
// is set in ProgramSettings before the server starts, and the test fails at once if the server
// does not start listening.
class PeerTest : public ProgramStateTest, public testing::WithParamInterface<std::tuple<Peer, int, bool>> {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        auto [peer, blksize, options] = GetParam();
        ProgramSettings().TftpBlockSize = blksize;
        server_ = std::make_unique<Server>(
            testnet::TheLan()->devices[0].ns, PeerCommand(peer, options, dir_.path()));
        ASSERT_TRUE(server_->WaitListening());
    }

    const std::string& Host()
    {
        return testnet::TheLan()->devices[0].addr;
    }
    int BlockSize()
    {
        return std::get<1>(GetParam());
    }

    TempDir dir_;
    std::unique_ptr<Server> server_;
};

TEST_P(PeerTest, ReadsByteExact)
{
    // An odd size, an exact multiple of the block size in force (empty last
    // block) and an empty file.
    int inForce = std::get<2>(GetParam()) ? BlockSize() : 512;
    for (std::size_t size : {std::size_t{100003}, static_cast<std::size_t>(inForce) * 5, std::size_t{0}}) {
        // Seeding with the size makes each file's content repeatable from run to run.
        std::string data = RandomBytes(size, static_cast<unsigned>(size));
        WriteAll(dir_ / "file", data);
        chmod((dir_ / "file").c_str(), 0666);
        // 200000 bytes holds the largest file: 100003 bytes, or 1436 × 5 = 7180.
        std::vector<char> buffer(200000);
        TransferResult r = TftpGet(Host(), "file", buffer, 3);
        ASSERT_TRUE(r.Ok()) << r.ErrorText;
        ASSERT_EQ(r.Bytes, size);
        EXPECT_TRUE(testnet::SameBytes(std::string(buffer.data(), r.Bytes), data));
        EXPECT_EQ(r.ErrorText, "");
    }
}

TEST_P(PeerTest, WritesByteExact)
{
    int inForce = std::get<2>(GetParam()) ? BlockSize() : 512;
    int lastBlock = -1, progressBytes = -1;
    // Each upload writes sizes 70001, four blocks of the size in force, and 0. The seed is size +
    // 1, so the uploaded bytes differ from the downloaded ones.
    for (std::size_t size : {std::size_t{70001}, static_cast<std::size_t>(inForce) * 4, std::size_t{0}}) {
        std::string data = RandomBytes(size, static_cast<unsigned>(size) + 1);
        std::string name = "up" + std::to_string(size);
        TransferHooks hooks;
        hooks.TftpProgressCallback = [&](int bytes, int block) {
            progressBytes = bytes;
            lastBlock = block;
        };
        TransferResult r = TftpPut(Host(), name, data, 3, hooks);
        ASSERT_TRUE(r.Ok()) << r.ErrorText;
        EXPECT_EQ(r.Bytes, size);
        // atftpd closes the file only after its last ACK has gone out.
        std::string stored;
        testnet::Eventually([&] { return (stored = ReadAll(dir_ / name)).size() >= size; });
        EXPECT_TRUE(testnet::SameBytes(stored, data));
        EXPECT_EQ(progressBytes, static_cast<int>(size));
        // Blocks are counted from 1, and a final short or empty block ends the transfer. 70001
        // bytes at 512 end at block 136 + 1 = 137, 4 × 512 ends at block 5 (an empty block), and 0
        // bytes end at block 1.
        EXPECT_EQ(lastBlock, static_cast<int>(size / inForce + 1));
    }
}

TEST_P(PeerTest, MissingFileCarriesTheServersText)
{
    std::vector<char> buffer(100);
    TransferResult r = TftpGet(Host(), "no-such-file", buffer, 3);
    EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
    std::string format = TftpTextFormat(TftpText::kServer);
    // The error must start with the kServer format's text up to "%s" and go on past it, with the
    // server's own message filling the rest.
    std::string prefix = format.substr(0, format.find("%s"));
    EXPECT_EQ(r.ErrorText.substr(0, prefix.size()), prefix) << r.ErrorText;
    EXPECT_GT(r.ErrorText.size(), prefix.size());
}

// Names each instance like "hpa_1024_oack" or "atftpd_512_plain".
std::string Name(const testing::TestParamInfo<PeerTest::ParamType>& info)
{
    auto [peer, blksize, options] = info.param;
    return std::string(peer == Peer::kHpa ? "hpa" : "atftpd") + "_" + std::to_string(blksize) +
        (options ? "_oack" : "_plain");
}

// 2 peers × 3 block sizes × with and without the option gives 12 runs of each test.
INSTANTIATE_TEST_SUITE_P(Peers, PeerTest,
    testing::Combine(
        testing::Values(Peer::kHpa, Peer::kAtftpd), testing::Values(512, 1024, 1436), testing::Bool()),
    Name);

} // namespace

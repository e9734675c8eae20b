// The TFTP engine driven by hand: packets in, ticks as fake time, sends and
// hook calls recorded.
#include "device/tftp_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tftp::Failure;
using tftp::Transfer;
using Bytes = std::vector<std::uint8_t>;

// The peer that every test packet comes from; FakeIo leaves this address and port (and port 69)
// out of its log lines, so a suffix appears only when the engine sends somewhere else.
constexpr std::uint32_t kHost = 0xC000020A; // 192.0.2.10
constexpr std::uint16_t kPort = 40000;

// Builds an opcode and a second 16-bit field, both big-endian, followed by any extra bytes; for
// example Pkt(tftp::kAck, 258) gives the bytes 0, kAck, 1, 2.
Bytes Pkt(std::uint16_t op, std::uint16_t n, const Bytes& rest = {})
{
    Bytes b{static_cast<std::uint8_t>(op >> 8), static_cast<std::uint8_t>(op),
        static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}
// Each payload byte is fill + block*7 + i, truncated to 8 bits (block 2, i 3 gives 17), so blocks
// differ from each other and a block stored twice or out of order shows up in the buffer
// comparison.
Bytes Data(std::uint16_t block, std::size_t len, std::uint8_t fill = 0)
{
    Bytes rest(len);
    for (std::size_t i = 0; i < len; ++i)
        rest[i] = static_cast<std::uint8_t>(fill + block * 7 + i);
    return Pkt(tftp::kData, block, rest);
}
Bytes Ack(std::uint16_t block)
{
    return Pkt(tftp::kAck, block);
}
// Writes the opcode, then each string followed by a NUL; with lastNul false the final string runs
// to the packet end, so Strings(op, {"a", "b"}, false) ends in 'a', 0, 'b'.
Bytes Strings(std::uint16_t op, std::vector<std::string> parts, bool lastNul = true)
{
    Bytes b{static_cast<std::uint8_t>(op >> 8), static_cast<std::uint8_t>(op)};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        b.insert(b.end(), parts[i].begin(), parts[i].end());
        if (lastNul || i + 1 < parts.size())
            b.push_back(0);
    }
    return b;
}
// An option acknowledgement that carries only the blksize option, with the value text passed in
// unchanged so tests can give malformed numbers.
Bytes Oack(const std::string& size)
{
    return Strings(tftp::kOack, {"blksize", size});
}
// An error packet with error code 2 and a NUL-terminated message; the read tests expect the engine
// to report this text through detail().
Bytes Error(const std::string& text)
{
    Bytes b = Pkt(tftp::kError, 2);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

// Records what the engine does as short lines.
struct FakeIo : tftp::TftpIo {
    // Sends, waits, progress and search calls all go into this one vector, so each test compares
    // the exact order in which the engine calls its hooks.
    std::vector<std::string> log;
    // The raw bytes of every send, kept so tests can rebuild written data from the DATA packets or
    // check the exact reply packets.
    std::vector<Bytes> sent;
    // Returning 1 lets the engine keep going; a test that wants the hook to stop the transfer
    // replaces this with a function that returns 0.
    std::function<int(int)> waitResult = [](int) { return 1; };
    std::function<int(int, int)> searchResult = [](int, int) { return 1; };

    // Reads the opcode from the first two bytes and the block or error code from the next two; a
    // DATA line reports the payload length as size minus 4, so a 516-byte packet logs as "DATA n
    // 512". It always reports success, so no send fails in these tests.
    bool Send(std::span<const std::uint8_t> p, std::uint32_t addr, std::uint16_t port) override
    {
        sent.emplace_back(p.begin(), p.end());
        std::uint16_t op = p[0] << 8 | p[1];
        std::string line;
        switch (op) {
        case tftp::kRrq: line = "RRQ"; break;
        case tftp::kWrq: line = "WRQ"; break;
        case tftp::kAck: line = "ACK " + std::to_string(p[2] << 8 | p[3]); break;
        case tftp::kData:
            line = "DATA " + std::to_string(p[2] << 8 | p[3]) + " " + std::to_string(p.size() - 4);
            break;
        case tftp::kError: line = "ERROR " + std::to_string(p[2] << 8 | p[3]); break;
        default: line = "?";
        }
        // Only replies that go to another host, such as the search's replies to other devices, get
        // a "to" suffix.
        if (addr != kHost)
            line += " to " + tftp::DottedAddress(addr);
        if (port != kPort && port != 69)
            line += " port " + std::to_string(port);
        log.push_back(line);
        return true;
    }
    // Logs the tick number the engine passes in before asking the hook, so the log shows whether
    // the wait came before or after a resend.
    int Wait(int ticks) override
    {
        log.push_back("wait " + std::to_string(ticks));
        return waitResult(ticks);
    }
    void Progress(int bytes, int block) override
    {
        log.push_back("progress " + std::to_string(bytes) + " " + std::to_string(block));
    }
    int Search(int found, int update) override
    {
        log.push_back("search " + std::to_string(found) + " " + std::to_string(update));
        return searchResult(found, update);
    }
    // Hands over everything logged so far and leaves the log empty, so the next check sees only
    // what happened after this call.
    std::vector<std::string> Take()
    {
        return std::exchange(log, {});
    }
};

using Lines = std::vector<std::string>;

// The requests are the opcode, the name, "octet" and the blksize option, each as a NUL-terminated
// string.
TEST(TftpRequest, BytesAndLimits)
{
    Bytes rrq = tftp::BuildRequest(tftp::kRrq, "sysinfo", 1024);
    // 2 + 7 + 1 + 6 + 8 + 5 = 29 bytes. The literal is split before "1024" so that the \0 is not
    // read together with the following digit as one octal escape, and the length is given because
    // the text holds NULs.
    std::string expect("\0\1sysinfo\0octet\0blksize\0"
                       "1024\0",
        29);
    EXPECT_EQ(std::string(rrq.begin(), rrq.end()), expect);
    // 2 + 13 + 1 + "octet" 6 + "blksize" 8 + "512" 4 = 34 bytes.
    Bytes wrq = tftp::BuildRequest(tftp::kWrq, "pwwriteconfig", 512);
    EXPECT_EQ(std::string(wrq.begin(), wrq.end()),
        std::string("\0\2pwwriteconfig\0octet\0blksize\0"
                    "512\0",
            34));
    // A search request always asks for 512, whatever a transfer would ask for: 2 + 7 + 1 + 6 + 8 +
    // 4 = 28 bytes.
    Bytes search = tftp::Search::Request("sysinfo");
    EXPECT_EQ(std::string(search.begin(), search.end()),
        std::string("\0\1sysinfo\0octet\0blksize\0"
                    "512\0",
            28));

    // 2 + name + 1 + 6 + 8 + 5 bytes: a name of 1414 fits 1436, 1415 does not.
    EXPECT_EQ(tftp::BuildRequest(tftp::kRrq, std::string(1414, 'a'), 1024).size(), 1436u);
    // An empty vector is how BuildRequest refuses: 2 + 1415 + 1 + 6 + 8 + 5 comes to 1437, one
    // byte over the limit.
    EXPECT_TRUE(tftp::BuildRequest(tftp::kRrq, std::string(1415, 'a'), 1024).empty());
    // A name with a NUL inside it is refused as well, since the NUL would end the name early in
    // the packet.
    EXPECT_TRUE(tftp::BuildRequest(tftp::kRrq, std::string("a\0b", 3), 1024).empty());

    // Sizes below 512 are raised to 512, sizes above 1436 are lowered to 1436, and sizes in
    // between pass unchanged.
    for (auto [in, out] : std::vector<std::pair<int, int>>{
             {0, 512}, {511, 512}, {1024, 1024}, {1436, 1436}, {1437, 1436}, {65464, 1436}})
        EXPECT_EQ(tftp::ClampBlockSize(in), out) << in;
}

// OackBlockSize falls back to 512 when the option is absent or its value is not wholly digits. It
// gives nullopt when the number is below 8, above the size asked for, or too large to hold.
TEST(TftpRequest, OackBlockSizeTable)
{
    struct Case {
        Bytes packet;
        int asked;
        std::optional<int> expect;
    } cases[] = {
        {Oack("1024"), 1024, 1024},
        {Strings(tftp::kOack, {"BlkSize", "700"}), 1024, 700},
        {Oack("1024x"), 1024, 512}, // not wholly digits
        {Oack(""), 1024, 512},
        {Oack("-512"), 1024, 512},
        {Strings(tftp::kOack, {"tsize", "100"}), 1024, 512},                       // option missing
        {Strings(tftp::kOack, {"tsize", "blksize", "blksize", "600"}), 1024, 600}, // pairs, not a scan
        {Strings(tftp::kOack, {"blksize", "800"}, false), 1024, 800}, // unterminated at the packet end
        {Strings(tftp::kOack, {"blksize"}), 1024, 512},
        {Oack("8"), 1024, 8},
        {Oack("7"), 1024, std::nullopt},
        {Oack("0"), 1024, std::nullopt},
        {Oack("1025"), 1024, std::nullopt}, // more than asked
        {Oack("99999999999999"), 1436, std::nullopt},
    };
    // The failure message prints the packet after its two opcode bytes, so the options show as
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(tftp::OackBlockSize(c.packet, c.asked), c.expect)
            << std::string(c.packet.begin() + 2, c.packet.end());
}

// Ticks until the transfer ends; returns the tick count.
int TickToEnd(Transfer& t, FakeIo& io, int limit = 1000)
{
    // The limit stops a transfer that never ends from looping forever. The count includes the tick
    // on which the transfer ended.
    int n = 0;
    while (t.state() == Transfer::State::kRunning && n < limit) {
        t.OnTick(io);
        ++n;
    }
    return n;
}

// At five ticks a second with a 3-second timeout: the request goes out at Start, the wait hook is
// called from tick 5 on with tick-5, and the request is resent at ticks 5 and 10. The transfer
// ends on tick 15, giving 10 wait calls in all.
TEST(TftpTicks, TimeoutThreeResendsTwiceAndCallsWaitTenTimes)
{
    FakeIo io;
    Bytes buf(100);
    auto t = Transfer::Read("sysinfo", 1024, 3, kHost, buf);
    ASSERT_TRUE(t.Start(io));
    std::vector<std::string> expect = {"RRQ"};
    for (int tick = 1; tick <= 14; ++tick) {
        // At ticks 5 and 10 the wait entry is pushed before the RRQ, because the engine calls the
        // hook before it resends.
        if (tick >= 5)
            expect.push_back("wait " + std::to_string(tick - 5));
        if (tick % 5 == 0)
            expect.push_back("RRQ");
    }
    EXPECT_EQ(TickToEnd(t, io), 15);
    EXPECT_EQ(io.log, expect);
    EXPECT_EQ(t.failure(), Failure::kTimeout);
}

// A 1-second timeout ends on tick 5, the same tick at which the first wait call and resend would
// come, so neither ever happens.
TEST(TftpTicks, TimeoutOneSendsOnceAndNeverWaits)
{
    FakeIo io;
    auto t = Transfer::Write("x", 1024, 1, kHost, {});
    ASSERT_TRUE(t.Start(io));
    EXPECT_EQ(TickToEnd(t, io), 5);
    EXPECT_EQ(io.log, Lines{"WRQ"});
    EXPECT_EQ(t.failure(), Failure::kTimeout);
}

// The hook's zero on its first call (tick 5) ends the transfer as a timeout on that tick, before
// the resend that would follow it.
TEST(TftpTicks, WaitHookZeroEndsAfterOneSecondWithoutResend)
{
    FakeIo io;
    io.waitResult = [](int) { return 0; };
    auto t = Transfer::Read("sysinfo", 1024, 30, kHost, {});
    ASSERT_TRUE(t.Start(io));
    EXPECT_EQ(TickToEnd(t, io), 5);
    EXPECT_EQ(io.log, (Lines{"RRQ", "wait 0"}));
    EXPECT_EQ(t.failure(), Failure::kTimeout);
}

TEST(TftpTicks, AfterAnAnswerNothingIsResentAndSilenceEndsIt)
{
    // Each pair is a timeout in seconds and the ticks of silence after the answer: 3 s gives 15
    // ticks and 60 s gives 150, at five ticks a second.
    for (auto [timeout, ticks] : std::vector<std::pair<int, int>>{{3, 15}, {60, 150}}) {
        FakeIo io;
        Bytes buf(4096);
        auto t = Transfer::Read("f", 1024, timeout, kHost, buf);
        ASSERT_TRUE(t.Start(io));
        t.OnTick(io);
        t.OnTick(io);
        ASSERT_TRUE(t.OnPacket(Data(1, 512), kHost, kPort, io));
        // The accepted DATA resets the tick count that the two ticks before it had raised to 2.
        EXPECT_EQ(t.ticks(), 0);
        io.Take();
        EXPECT_EQ(TickToEnd(t, io), ticks) << timeout;
        EXPECT_TRUE(io.log.empty()); // no resend, no wait hook
        EXPECT_EQ(t.failure(), Failure::kTimeout);
    }
}

// A packet from the wrong address or port makes OnPacket return false, leaves the ticks counting,
// and does not count as an answer.
TEST(TftpTicks, PacketsFromStrangersAreDroppedAndDoNotResetTheTicks)
{
    FakeIo io;
    Bytes buf(4096);
    auto t = Transfer::Read("f", 1024, 3, kHost, buf);
    ASSERT_TRUE(t.Start(io));
    t.OnTick(io);
    EXPECT_FALSE(t.OnPacket(Data(1, 10), kHost + 1, kPort, io)); // another address
    EXPECT_EQ(t.ticks(), 1);
    EXPECT_FALSE(t.answered());
    // The port of the first accepted answer becomes the peer port; from then on, packets from any
    // other port are dropped.
    ASSERT_TRUE(t.OnPacket(Oack("1024"), kHost, kPort, io)); // first answer fixes the port
    EXPECT_EQ(t.peerPort(), kPort);
    t.OnTick(io);
    EXPECT_FALSE(t.OnPacket(Data(1, 10), kHost, kPort + 1, io)); // another port
    EXPECT_EQ(t.ticks(), 1);
    ASSERT_TRUE(t.OnPacket(Data(1, 10), kHost, kPort, io));
    // A 10-byte block is shorter than the 1024 agreed, so it ends the read.
    EXPECT_EQ(t.state(), Transfer::State::kDone);
    EXPECT_EQ(t.stored(), 10u);
    EXPECT_EQ(io.log, (Lines{"RRQ", "ACK 0", "ACK 1"}));
}

// Feeds the packets in order and returns the engine's log.
Lines Feed(Transfer& t, FakeIo& io, const std::vector<Bytes>& packets)
{
    // The results of OnPacket are ignored here; the tests judge the outcome by the log, the state
    // and the stored bytes.
    for (const auto& p : packets)
        t.OnPacket(p, kHost, kPort, io);
    return io.Take();
}

TEST(TftpRead, BlocksOptionsAndTheLastBlock)
{
    struct Case {
        const char* name;
        std::vector<Bytes> packets;
        Lines log;
        std::size_t stored;
        int blockSize;
    } cases[] = {
        {"with OACK", {Oack("1024"), Data(1, 1024), Data(2, 10)}, {"ACK 0", "ACK 1", "ACK 2"}, 1034, 1024},
        {"without OACK", {Data(1, 512), Data(2, 511)}, {"ACK 1", "ACK 2"}, 1023, 512},
        {"exact multiple", {Data(1, 512), Data(2, 512), Data(3, 0)}, {"ACK 1", "ACK 2", "ACK 3"}, 1024, 512},
        {"smaller OACK", {Oack("600"), Data(1, 600), Data(2, 0)}, {"ACK 0", "ACK 1", "ACK 2"}, 600, 600},
        {"repeated OACK", {Oack("1024"), Oack("1024"), Data(1, 3)}, {"ACK 0", "ACK 0", "ACK 1"}, 3, 1024},
        {"OACK with a letter", {Oack("1024x"), Data(1, 512), Data(2, 1)}, {"ACK 0", "ACK 1", "ACK 2"}, 513,
            512},
        {"repeated block", {Data(1, 512), Data(1, 512), Data(2, 5)}, {"ACK 1", "ACK 1", "ACK 2"}, 517, 512},
    };
    for (const auto& c : cases) {
        FakeIo io;
        Bytes buf(4096);
        auto t = Transfer::Read("f", 1024, 3, kHost, buf);
        ASSERT_TRUE(t.Start(io));
        io.Take();
        EXPECT_EQ(Feed(t, io, c.packets), c.log) << c.name;
        EXPECT_EQ(t.state(), Transfer::State::kDone) << c.name;
        EXPECT_EQ(t.stored(), c.stored) << c.name;
        EXPECT_EQ(t.blockSize(), c.blockSize) << c.name;
        // The data lands in order, the repeated block once.
        Bytes expect;
        // p[1] is the low byte of the opcode and p[3] the low byte of the block number. Once data
        // has been taken, another block 1 is skipped, which matches the only repeat in these
        // cases.
        for (const auto& p : c.packets)
            if (p[1] == tftp::kData && (expect.empty() || p[3] != 1))
                expect.insert(expect.end(), p.begin() + 4, p.end());
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + c.stored), expect) << c.name;
    }
}

TEST(TftpRead, Failures)
{
    struct Case {
        const char* name;
        std::size_t bufferSize;
        std::vector<Bytes> packets;
        Failure failure;
        Lines log;
        std::string detail = {};
    } cases[] = {
        {"data beyond the buffer", 1000, {Data(1, 512), Data(2, 512)}, Failure::kSize, {"ACK 1", "ERROR 3"}},
        {"skipped block", 4096, {Data(1, 512), Data(3, 512)}, Failure::kBlockSeq, {"ACK 1", "ERROR 4"}},
        {"block 0", 4096, {Data(0, 10)}, Failure::kBlockSeq, {"ERROR 4"}},
        {"short DATA", 4096, {Bytes{0, 3, 0}}, Failure::kBlockSeq, {"ERROR 4"}},
        {"device error", 4096, {Error("pw illegal tftp operation")}, Failure::kServer, {},
            "pw illegal tftp operation"},
        {"error without NUL", 4096, {Bytes{0, 5, 0, 1, 'a', 'b'}}, Failure::kServer, {}, "ab"},
        {"error without text", 4096, {Bytes{0, 5, 0, 1}}, Failure::kServer, {}, ""},
        {"unknown opcode", 4096, {Pkt(9, 0)}, Failure::kUnknown, {"ERROR 4"}},
        {"ACK in a read", 4096, {Ack(1)}, Failure::kUnknown, {"ERROR 4"}},
        {"OACK after data", 4096, {Data(1, 512), Oack("512")}, Failure::kUnknown, {"ACK 1", "ERROR 4"}},
        {"OACK too big", 4096, {Oack("2048")}, Failure::kOption, {"ERROR 8"}},
        {"OACK too small", 4096, {Oack("4")}, Failure::kOption, {"ERROR 8"}},
    };
    for (const auto& c : cases) {
        FakeIo io;
        Bytes buf(c.bufferSize);
        auto t = Transfer::Read("f", 1024, 3, kHost, buf);
        ASSERT_TRUE(t.Start(io));
        io.Take();
        EXPECT_EQ(Feed(t, io, c.packets), c.log) << c.name;
        EXPECT_EQ(t.state(), Transfer::State::kFailed) << c.name;
        EXPECT_EQ(t.failure(), c.failure) << c.name;
        EXPECT_EQ(t.detail(), c.detail) << c.name;
    }
    // After an unknown opcode, opcode() still reports the value that came in.
    FakeIo io;
    auto t = Transfer::Read("f", 1024, 3, kHost, {});
    ASSERT_TRUE(t.Start(io));
    Feed(t, io, {Pkt(9, 0)});
    EXPECT_EQ(t.opcode(), 9);
}

// A read given no buffer acknowledges each block and completes without storing anything.
TEST(TftpRead, CommandRequestDiscardsItsAnswer)
{
    FakeIo io;
    auto t = Transfer::Read("pwactivateimage_1", 1024, 1, kHost, {});
    ASSERT_TRUE(t.Start(io));
    Feed(t, io, {Data(1, 512), Data(2, 100)});
    EXPECT_EQ(t.state(), Transfer::State::kDone);
    EXPECT_EQ(t.stored(), 0u);
}

// A device that does not stop: new full blocks without end, or the same
// block (or option acknowledgement) again and again.  Every read ends at its
// bound and tells the device: a cut read as done with what it kept, the
// others failed.  The bytes the device got to send stay within the bound
// and one block.
TEST(TftpRead, EndlessAnswersEndAtTheirBound)
{
    constexpr std::size_t kBlock = 512;
    struct Case {
        const char* name;
        // A zero size makes the loop below start a read with no buffer, the same kind of read as
        // the command request test above.
        std::size_t buffer;  // 0: a command
        bool cut;
        std::size_t bound;
    } cases[] = {
        {"command", 0, false, tftp::kCommandAnswerLimit},
        {"configuration", 131071, false, 131071 + tftp::kReadRunOn},
        {"system information", 65536, true, 65536 + tftp::kReadRunOn},
    };
    enum Mode { kNewBlocks, kSameBlock, kSameOack };
    for (const Case& c : cases) {
        for (Mode mode : {kNewBlocks, kSameBlock, kSameOack}) {
            const std::string what = std::string(c.name) + " " + std::to_string(mode);
            FakeIo io;
            Bytes buf(c.buffer);
            // Only reads that have a buffer pass the cut flag; with it set, running out of room
            // ends the read as done instead of failed.
            auto t = c.buffer ? Transfer::Read("f", 512, 3, kHost, buf, c.cut) : Transfer::Read("f", 512, 3, kHost, {});
            ASSERT_TRUE(t.Start(io));
            std::size_t sent = 0;
            int packets = 0;
            // The 100000 cap ends the test if the engine never stops; the checks that follow then
            // fail. Each OACK is counted as 16 bytes sent.
            for (std::uint16_t block = 1; t.state() == Transfer::State::kRunning && packets < 100000; ++packets) {
                if (mode == kSameOack) {
                    t.OnPacket(Oack("512"), kHost, kPort, io);
                    sent += 16;
                    continue;
                }
                t.OnPacket(Data(block, kBlock), kHost, kPort, io);
                sent += kBlock;
                if (mode == kNewBlocks)
                    ++block;
            }
            ASSERT_NE(t.state(), Transfer::State::kRunning) << what;
            // Whatever the mode, the last packet the engine sends is error 3.
            EXPECT_EQ(io.log.back(), "ERROR 3") << what;
            if (c.cut) {
                EXPECT_EQ(t.state(), Transfer::State::kDone) << what;
                EXPECT_TRUE(t.cut()) << what;
                EXPECT_LE(t.stored(), c.buffer) << what;
            } else {
                EXPECT_EQ(t.failure(), Failure::kSize) << what;
            }
            // A repeat is charged as a full block at least.
            EXPECT_LE(sent, c.bound + kBlock) << what;
            // The packet count may exceed the bound in whole blocks by two at most, which holds
            // for repeats only if each repeat uses up a full block of the allowance.
            EXPECT_LE(static_cast<std::size_t>(packets), c.bound / kBlock + 2) << what;
        }
    }
}

// Packets without end hold a search on its interface no longer than its
// bound: one answer of about 2,000 devices.
TEST(TftpSearch, EndlessAnswersEndAtTheBound)
{
    FakeIo io;
    std::vector<std::string> addrs;
    tftp::Search s(addrs, 3);
    int packets = 0;
    // Each round calls BeforeWait and then gives one answer from the same device. The address is
    // stored once, and the search still ends when the answer limit, spent at kRepeatCharge per
    // packet, runs out.
    for (; !s.done() && packets < 100000; ++packets) {
        s.BeforeWait(io);
        s.OnPacket(Data(1, 512), kHost, kPort, io);
    }
    EXPECT_TRUE(s.done());
    EXPECT_EQ(static_cast<std::size_t>(packets), tftp::kSearchAnswerLimit / tftp::kRepeatCharge + 1);
    EXPECT_EQ(addrs.size(), 1u);
}

// Byte i is i*31 + 7, truncated to 8 bits, so data that is misplaced, lost or repeated fails the
// comparison.
Bytes Payload(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return b;
}

TEST(TftpWrite, BlocksProgressAndAcks)
{
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<Bytes> packets;
        Lines log;
        Transfer::State state;
    } cases[] = {
        {"plain ACK 0, exact multiple", 1024, {Ack(0), Ack(1), Ack(2), Ack(3)},
            {"progress 0 0", "DATA 1 512", "progress 512 1", "DATA 2 512", "progress 1024 2", "DATA 3 0",
                "progress 1024 3"},
            Transfer::State::kDone},
        {"OACK", 1500, {Oack("1024"), Ack(1), Ack(2)},
            {"progress 0 0", "DATA 1 1024", "progress 1024 1", "DATA 2 476", "progress 1500 2"},
            Transfer::State::kDone},
        {"empty", 0, {Oack("1024"), Ack(1)}, {"progress 0 0", "DATA 1 0", "progress 0 1"},
            Transfer::State::kDone},
        {"repeated and older ACKs send nothing", 1200,
            {Ack(0), Ack(1), Ack(1), Ack(2), Ack(0), Ack(2), Ack(1), Ack(3)},
            {"progress 0 0", "DATA 1 512", "progress 512 1", "DATA 2 512", "progress 1024 2", "DATA 3 176",
                "progress 1200 3"},
            Transfer::State::kDone},
        {"every ACK twice, OACK twice", 1100, {Oack("512"), Oack("512"), Ack(1), Ack(1), Ack(2), Ack(2), Ack(3)},
            {"progress 0 0", "DATA 1 512", "progress 512 1", "DATA 2 512", "progress 1024 2", "DATA 3 76",
                "progress 1100 3"},
            Transfer::State::kDone},
        {"ACK for a block not sent", 2000, {Ack(0), Ack(2)},
            {"progress 0 0", "DATA 1 512", "progress 0 0", "ERROR 4"}, Transfer::State::kFailed},
        {"error in the middle", 2000, {Ack(0), Ack(1), Error("flash full")},
            {"progress 0 0", "DATA 1 512", "progress 512 1", "DATA 2 512", "progress 512 1"},
            Transfer::State::kFailed},
        {"bad OACK", 2000, {Oack("9999")}, {"progress 0 0", "ERROR 8"}, Transfer::State::kFailed},
        {"OACK after data", 2000, {Ack(0), Ack(1), Oack("512")},
            {"progress 0 0", "DATA 1 512", "progress 512 1", "DATA 2 512", "progress 512 1", "ERROR 4"},
            Transfer::State::kFailed},
        {"DATA in a write", 2000, {Data(1, 5)}, {"progress 0 0", "ERROR 4"}, Transfer::State::kFailed},
    };
    for (const auto& c : cases) {
        FakeIo io;
        Bytes data = Payload(c.size);
        auto t = Transfer::Write("f", 1024, 3, kHost, data);
        ASSERT_TRUE(t.Start(io));
        io.Take();
        EXPECT_EQ(Feed(t, io, c.packets), c.log) << c.name;
        EXPECT_EQ(t.state(), c.state) << c.name;
        // The data is rebuilt from each block number in turn, taken once, so resends do not add
        // copies.
        if (c.state == Transfer::State::kDone) {
            // The DATA packets, in block order without repeats, give back the data.
            Bytes got;
            int next = 1;
            for (const auto& p : io.sent)
                if (p[1] == tftp::kData && (p[2] << 8 | p[3]) == next) {
                    got.insert(got.end(), p.begin() + 4, p.end());
                    ++next;
                }
            EXPECT_EQ(got, data) << c.name;
        }
    }
}

// A block whose ACK does not come is sent again each second until the
// time-out; repeated ACKs of the block before neither resend it nor put the
// resend off.
TEST(TftpWrite, ABlockIsSentAgainOnlyWhenItsAckIsLate)
{
    FakeIo io;
    Bytes data = Payload(1500);
    // 1500 bytes at 512 go as 512, 512 and 476. After ACK 1, block 2 is out and waiting for its
    // ACK.
    auto t = Transfer::Write("f", 512, 3, kHost, data);
    ASSERT_TRUE(t.Start(io));
    ASSERT_TRUE(t.OnPacket(Ack(0), kHost, kPort, io));
    ASSERT_TRUE(t.OnPacket(Ack(1), kHost, kPort, io));
    io.Take();
    Lines log;
    for (int tick = 1; tick <= 6; ++tick) {
        t.OnTick(io);
        // A repeated ACK 1 is dropped and does not reset the ticks; by tick 6, block 2 has gone
        // again once, at tick 5.
        EXPECT_FALSE(t.OnPacket(Ack(1), kHost, kPort, io)) << tick;
        EXPECT_EQ(t.ticks(), tick);
    }
    EXPECT_EQ(io.Take(), (Lines{"DATA 2 512"})); // once, one second after it went out
    ASSERT_TRUE(t.OnPacket(Ack(2), kHost, kPort, io));
    EXPECT_EQ(io.Take(), (Lines{"progress 1024 2", "DATA 3 476"}));
    // The device has gone: block 3 goes again at 1 and 2 s, then the write ends.
    EXPECT_EQ(TickToEnd(t, io), 15);
    EXPECT_EQ(io.log, (Lines{"DATA 3 476", "DATA 3 476"}));
    EXPECT_EQ(t.failure(), Failure::kTimeout);
}

TEST(TftpWrite, TooManyBlocks)
{
    // 65534 blocks of 512 and an empty one: refused before anything is sent.
    Bytes big(65534u * 512);
    FakeIo io;
    auto t = Transfer::Write("f", 512, 3, kHost, big);
    EXPECT_FALSE(t.Start(io));
    EXPECT_EQ(t.failure(), Failure::kSize);
    EXPECT_TRUE(io.log.empty());

    // At 1024 it fits, but a device that ignores the option falls back to 512.
    auto t2 = Transfer::Write("f", 1024, 3, kHost, big);
    ASSERT_TRUE(t2.Start(io));
    io.Take();
    // ACK 0 in place of an OACK means the device ignored the option, so the size falls back to
    // 512, the block count overflows, and the engine sends error 4 and fails the write.
    EXPECT_EQ(Feed(t2, io, {Ack(0)}), (Lines{"progress 0 0", "ERROR 4"}));
    EXPECT_EQ(t2.failure(), Failure::kSize);

    // One block less goes.
    Bytes fits(65533u * 512);
    auto t3 = Transfer::Write("f", 512, 3, kHost, fits);
    EXPECT_TRUE(t3.Start(io));
}

TEST(TftpWrite, LongNameCannotBeSent)
{
    FakeIo io;
    // The name makes the request longer than BuildRequest allows, so Start fails before anything
    // is sent.
    auto t = Transfer::Write(std::string(2000, 'p') + "writeconfig", 1024, 3, kHost, {});
    EXPECT_FALSE(t.Start(io));
    EXPECT_EQ(t.failure(), Failure::kSend);
    EXPECT_TRUE(io.log.empty());
}

TEST(TftpSearch, CollectsEachAddressOnceAndEndsEveryAnswer)
{
    FakeIo io;
    // The list may already hold addresses; they are kept, and a device already in the list is not
    // added again.
    std::vector<std::string> addrs{"192.0.2.99"}; // from an earlier interface
    tftp::Search s(addrs, 1);
    s.BeforeWait(io);
    s.OnPacket(Data(1, 512), kHost, 3000, io);
    s.BeforeWait(io);
    s.OnPacket(Oack("512"), kHost + 1, 3001, io);
    s.BeforeWait(io);
    s.OnPacket(Data(1, 512), kHost, 3002, io); // the same device again
    s.BeforeWait(io);
    s.OnPacket(Ack(1), kHost + 2, 3003, io); // not an answer to a read
    s.BeforeWait(io);
    s.OnPacket(Data(1, 512), 0xC0000263, 3004, io); // 192.0.2.99 once more
    EXPECT_EQ(addrs, (std::vector<std::string>{"192.0.2.99", "192.0.2.10", "192.0.2.11"}));
    // Each BeforeWait calls the hook with the address count and 0. Each answer (DATA or OACK) is
    // replied to at its port and followed by a hook call with update 1, even when the address was
    // already known. The ACK gets no reply and no hook call.
    EXPECT_EQ(io.log,
        (Lines{"search 1 0", "ERROR 0 port 3000", "search 2 1", "search 2 0",
            "ERROR 0 to 192.0.2.11 port 3001", "search 3 1", "search 3 0", "ERROR 0 port 3002", "search 3 1",
            "search 3 0", "search 3 0", "ERROR 0 to 192.0.2.99 port 3004", "search 3 1"}));
    // Every reply is an error packet with code 0 and no text, four bytes long.
    for (const auto& p : io.sent)
        EXPECT_EQ(p, (Bytes{0, 5, 0, 0}));
    EXPECT_FALSE(s.done());
}

TEST(TftpSearch, SilenceAndTheHookEndIt)
{
    {
        FakeIo io;
        std::vector<std::string> addrs;
        tftp::Search s(addrs, 1);
        int ticks = 0;
        // A tick on passes 0 to 2, a packet on pass 3, then five silent ticks (one second at the
        // 1-second timeout) on passes 4 to 8, so the loop ends after 9 passes.
        for (; !s.done(); ++ticks) {
            s.BeforeWait(io);
            if (ticks == 3)
                s.OnPacket(Pkt(9, 9), kHost, kPort, io); // any packet restarts the count
            else
                s.OnTick();
        }
        EXPECT_EQ(ticks, 9);
    }
    {
        // A zero from the hook ends the search once that wait is over; a packet
        // that came in it still counts.
        FakeIo io;
        // The hook's zero does not end the search at once: done() is still false after BeforeWait,
        // and becomes true only after the packet that follows has been handled and counted.
        io.searchResult = [](int, int update) { return 0; };
        std::vector<std::string> addrs;
        tftp::Search s(addrs, 3);
        s.BeforeWait(io);
        EXPECT_FALSE(s.done());
        s.OnPacket(Data(1, 512), kHost, kPort, io);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(addrs.size(), 1u);
    }
}

} // namespace

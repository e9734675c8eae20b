// The XMODEM sender against scripted receivers with a clock of their own.
#include <gtest/gtest.h>

#include "device/serial.h"
#include "tests/unit/serial_fake_link.h"

namespace {

constexpr char SOH = 0x01, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;

// The added i / 256 shifts each 256-byte stretch; with i * 7 alone the bytes repeat every 256 (7 *
// 256 is 0 modulo 256), so blocks sent in the wrong order would go unnoticed.
std::string Image(std::size_t size)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return data;
}

// A receiver: answer(blockIndex, attempt) gives the byte that answers a block
// (0 for none); EOTs are answered by eotAnswer(attempt).  Checks every block
// as it comes and keeps the data of those it acknowledged.
struct Receiver {
    std::function<char(int block, int attempt)> answer = [](int, int) { return ACK; };
    std::function<char(int attempt)> eotAnswer = [](int) { return ACK; };
    std::string data;
    // Pushed only for acknowledged blocks, so repeats do not show here.
    std::vector<int> numbers;  // block numbers as sent
    // Counts every block received, repeats included.
    int blocksSeen = 0;
    // 0 for the first sending of a block index, one more for each repeat of it.
    int attempt = 0;
    int eots = 0;
    int cans = 0;
    // -1 so that the first block always starts at attempt 0.
    int lastIndex = -1;

    void Attach(FakeLink& link)
    {
        link.onWrite = [this](FakeLink& l, std::string_view bytes) { OnWrite(l, bytes); };
    }
    void OnWrite(FakeLink& link, std::string_view bytes)
    {
        // Each frame is expected as one Write: a lone CAN, a lone EOT or a whole 132-byte block.
        if (bytes.size() == 1 && bytes[0] == CAN) {
            ++cans;
            return;
        }
        if (bytes.size() == 1 && bytes[0] == EOT) {
            char a = eotAnswer(eots++);
            if (a)
                link.Feed(std::string(1, a), 1);
            return;
        }
        // A block is SOH, number, its complement to 255, 128 data bytes and an 8-bit sum of the
        // data.
        ASSERT_EQ(bytes.size(), 132u);
        ASSERT_EQ(bytes[0], SOH);
        unsigned char number = static_cast<unsigned char>(bytes[1]);
        EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 255 - number);
        unsigned sum = 0;
        for (std::size_t i = 3; i < 131; ++i)
            sum += static_cast<unsigned char>(bytes[i]);
        EXPECT_EQ(static_cast<unsigned char>(bytes[131]), sum & 0xff);
        // The index comes from acknowledged data only: after two ACKs data holds 256 bytes, so
        // every block sent counts as index 2 until one is acknowledged.
        int index = static_cast<int>(data.size() / 128);
        attempt = index == lastIndex ? attempt + 1 : 0;
        lastIndex = index;
        ++blocksSeen;
        char a = answer(index, attempt);
        if (a == ACK) {
            numbers.push_back(number);
            data.append(bytes.substr(3, 128));
        }
        // An answer of 0 feeds nothing, which leaves the sender to its timeout.
        if (a)
            link.Feed(std::string(1, a), 1);
    }
};

TEST(XmodemBlock, NumberComplementPaddingAndChecksum)
{
    std::string data = Image(300);
    // Index 2 of 300 bytes holds bytes 256 to 299, 44 of them, then 84 NULs; its number is 3 and
    // the complement 252.
    std::string last = XmodemBlock(data, 2);
    ASSERT_EQ(last.size(), 132u);
    EXPECT_EQ(last[0], SOH);
    EXPECT_EQ(last[1], 3);
    EXPECT_EQ(static_cast<unsigned char>(last[2]), 252);
    EXPECT_EQ(last.substr(3, 44), data.substr(256));
    EXPECT_EQ(last.substr(47, 84), std::string(84, '\0'));
    unsigned sum = 0;
    for (unsigned char c : data.substr(256))
        sum += c;
    EXPECT_EQ(static_cast<unsigned char>(last[131]), sum & 0xff);

    std::string big = Image(33000);
    // Block numbers are index + 1 modulo 256: index 254 gives 255, index 255 gives 0 with
    // complement 255, index 256 gives 1; 33000 bytes make enough blocks for these indexes.
    EXPECT_EQ(static_cast<unsigned char>(XmodemBlock(big, 254)[1]), 255);
    EXPECT_EQ(static_cast<unsigned char>(XmodemBlock(big, 255)[1]), 0);
    EXPECT_EQ(static_cast<unsigned char>(XmodemBlock(big, 255)[2]), 255);
    EXPECT_EQ(static_cast<unsigned char>(XmodemBlock(big, 256)[1]), 1);
}

TEST(XmodemSend, SendsEveryBlockPaddedAndReportsProgress)
{
    for (std::size_t size : {0u, 1u, 128u, 300u, 33000u}) {
        FakeLink link;
        Receiver rx;
        rx.Attach(link);
        // The receiver's command line comes before the NAK, so the sender must pass over other
        // bytes while it waits.
        link.Feed("do /f/f\r\n" + std::string(1, NAK), 5);
        std::vector<std::pair<int, int>> progress;
        std::string data = Image(size);
        EXPECT_EQ(XmodemSend(link, data, [&](int bytes, int block) { progress.emplace_back(bytes, block); }),
                  XmodemResult::Done)
            << size;
        std::size_t blocks = (size + 127) / 128;
        EXPECT_EQ(rx.data, data + std::string(blocks * 128 - size, '\0')) << size;
        EXPECT_EQ(rx.eots, 1) << size;
        ASSERT_EQ(progress.size(), blocks) << size;
        if (blocks) {
            // For 300 bytes there are three blocks and the last call reports (300, 4).
            EXPECT_EQ(progress.back(), std::make_pair(int(size), int(blocks + 1))) << size;
        }
        // Numbers start at 1 and wrap: 33000 bytes take 258 blocks, so the 256th carries 0.
        for (std::size_t i = 0; i < rx.numbers.size(); ++i)
            EXPECT_EQ(rx.numbers[i], int((i + 1) & 0xff));
    }
}

TEST(XmodemSend, AWrongAnswerSendsTheSameBlockAgain)
{
    FakeLink link;
    Receiver rx;
    // Block 2 is refused three times, block 3 answered with garbage once.
    rx.answer = [](int block, int attempt) {
        if (block == 1 && attempt < 3)
            return NAK;
        if (block == 2 && attempt == 0)
            return 'x';
        return ACK;
    };
    rx.Attach(link);
    link.Feed(std::string(1, NAK));
    std::string data = Image(500);
    EXPECT_EQ(XmodemSend(link, data, nullptr), XmodemResult::Done);
    // The receiver keeps 512 bytes; beyond the first 500 they are padding.
    EXPECT_EQ(rx.data.substr(0, 500), data);
    // Four blocks for 500 bytes, plus three refused sendings of index 1 and one of index 2
    // answered with 'x'.
    EXPECT_EQ(rx.blocksSeen, 4 + 3 + 1);
    EXPECT_EQ(rx.cans, 0);
}

TEST(XmodemSend, TenFailuresThenOneCan)
{
    struct Case {
        const char* name;
        char answer;
        std::int64_t duration;
    };
    // A NAK comes back 1 ms after each try, so that case ends near 0 ms; with no answer each of
    // the ten tries waits 3000 ms.
    for (Case c : {Case{"NAK to every try", NAK, 0}, Case{"no answer within 3 s", 0, 10 * 3000}}) {
        FakeLink link;
        Receiver rx;
        rx.answer = [&](int, int) { return c.answer; };
        rx.Attach(link);
        link.Feed(std::string(1, NAK));
        EXPECT_EQ(XmodemSend(link, Image(300), nullptr), XmodemResult::TooManyErrors) << c.name;
        EXPECT_EQ(rx.blocksSeen, 10) << c.name;
        // After the tenth failure the sender gives up with one CAN and sends no EOT.
        EXPECT_EQ(rx.cans, 1) << c.name;
        EXPECT_EQ(rx.eots, 0) << c.name;
        EXPECT_GE(link.now, c.duration) << c.name;
        EXPECT_LT(link.now, c.duration + 100) << c.name;
    }
}

TEST(XmodemSend, ErrorCountStartsAgainAfterAnAck)
{
    FakeLink link;
    Receiver rx;
    // Nine refusals, then an ACK: ten sendings per block, 30 for three blocks, which passes
    // because the failure count restarts with each block.
    rx.answer = [](int, int attempt) { return attempt < 9 ? NAK : ACK; };  // nine failures per block
    rx.Attach(link);
    link.Feed(std::string(1, NAK));
    EXPECT_EQ(XmodemSend(link, Image(300), nullptr), XmodemResult::Done);
    EXPECT_EQ(rx.blocksSeen, 30);
}

TEST(XmodemSend, CanFromTheReceiverAbandonsWithOneCan)
{
    FakeLink link;
    Receiver rx;
    // Indexes 0 and 1 are acknowledged, index 2 is answered with CAN.
    rx.answer = [](int block, int) { return block < 2 ? ACK : CAN; };
    rx.Attach(link);
    link.Feed(std::string(1, NAK));
    int acked = 0;
    EXPECT_EQ(XmodemSend(link, Image(1000), [&](int, int) { ++acked; }), XmodemResult::Cancelled);
    EXPECT_EQ(acked, 2);
    EXPECT_EQ(rx.blocksSeen, 3);
    // A CAN in answer to a block is answered with one CAN, unlike a CAN in answer to EOT.
    EXPECT_EQ(rx.cans, 1);
}

TEST(XmodemSend, WaitForNak)
{
    struct Case {
        const char* name;
        std::function<void(FakeLink&)> script;
        XmodemResult result;
        std::int64_t endsAt;  // when the wait ended (the result for no NAK), -1 when any time
    };
    // A 'C' every 100 ms never leaves a 20 s silence, so only a 60 s limit ends that case; talk at
    // 1 s followed by silence ends at 21 s.
    const Case cases[] = {
        {"silence: 20 s", [](FakeLink&) {}, XmodemResult::NoNak, 20000},
        {"each byte starts the silence anew",
         [](FakeLink& l) {
             // The echo is readable at 15000 ms and the NAK at 34000 ms, more than 20 s after the
             // start but only 19 s after the last byte, so it still counts.
             l.Feed("echo", 15000);
             l.Feed(std::string(1, NAK), 19000);
         },
         XmodemResult::Done, -1},
        {"silence after some talk", [](FakeLink& l) { l.Feed("do /f/f\r\n", 1000); }, XmodemResult::NoNak,
         21000},
        {"talk that never brings a NAK ends at 60 s",
         [](FakeLink& l) {
             // Each 'C' is due 100 ms after the one before, 100 s of talk in all.
             for (int i = 0; i < 1000; ++i)
                 l.Feed("C", 100);
         },
         XmodemResult::NoNak, 60000},
    };
    for (const Case& c : cases) {
        FakeLink link;
        Receiver rx;
        rx.Attach(link);
        c.script(link);
        EXPECT_EQ(XmodemSend(link, Image(10), nullptr), c.result) << c.name;
        // endsAt -1 skips the timing checks; in the other cases no block and no CAN may have been
        // sent.
        if (c.endsAt >= 0) {
            EXPECT_GE(link.now, c.endsAt) << c.name;
            EXPECT_LE(link.now, c.endsAt + 20) << c.name;
            EXPECT_EQ(rx.blocksSeen, 0) << c.name;
            EXPECT_EQ(rx.cans, 0) << c.name;
        }
    }
}

// EOT goes again until the receiver acknowledges it, at most ten times; a
// receiver that cancels instead has not kept the image.
TEST(XmodemSend, EotRepeatsUntilAckAtMostTenTimesAndCanFails)
{
    struct Case {
        std::function<char(int)> eotAnswer;
        int eots;
        XmodemResult result;
    } cases[] = {
        {[](int attempt) { return attempt == 0 ? NAK : ACK; }, 2, XmodemResult::Done},
        {[](int) { return NAK; }, 10, XmodemResult::Done},
        {[](int) { return char(0); }, 10, XmodemResult::Done},
        {[](int) { return CAN; }, 1, XmodemResult::Cancelled},
        {[](int attempt) { return attempt == 0 ? NAK : CAN; }, 2, XmodemResult::Cancelled},
    };
    // Image(200) is two blocks; a NAK or no answer to EOT repeats it up to ten times, after which
    // the send still counts as Done, while CAN ends it as Cancelled.
    for (const Case& c : cases) {
        FakeLink link;
        Receiver rx;
        rx.eotAnswer = c.eotAnswer;
        rx.Attach(link);
        link.Feed(std::string(1, NAK));
        EXPECT_EQ(XmodemSend(link, Image(200), nullptr), c.result) << c.eots;
        EXPECT_EQ(rx.eots, c.eots);
        EXPECT_EQ(rx.cans, 0);  // the receiver's own CAN is not answered with one
    }
}

TEST(XmodemSend, ALineThatTakesNothingFails)
{
    FakeLink link;
    link.Feed(std::string(1, NAK));
    // The NAK is already waiting, so the failure hits the first block write.
    link.writesFail = true;
    EXPECT_EQ(XmodemSend(link, Image(300), nullptr), XmodemResult::WriteFailed);
}

}  // namespace

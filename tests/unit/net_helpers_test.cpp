// Address helpers that need no network: only numeric texts here, so that no
// resolver query leaves the machine (names are resolved on the test LAN).
#include <gtest/gtest.h>

#include "device/net.h"

namespace {

TEST(NetHelpers, CountEqualBits)
{
    struct Case {
        std::uint32_t a, b;
        int equal;
    } cases[] = {
        {0xC0A80001, 0xC0A80001, 32},
        {0x00000000, 0xFFFFFFFF, 0},
        {0xC0000201, 0xC0000202, 30},
        {0x0A000001, 0xC0000201, 32 - __builtin_popcount(0x0A000001 ^ 0xC0000201)},
        {0x80000000, 0, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountEqualBits(c.a, c.b), c.equal);
        EXPECT_EQ(CountEqualBits(c.b, c.a), c.equal);
    }
}

TEST(NetHelpers, ResolveNumericHosts)
{
    struct Case {
        const char* text;
        int ok;
        std::uint32_t addr;
    } cases[] = {
        {"192.0.2.11", 1, 0xC000020B},
        {"255.255.255.255", 1, 0xFFFFFFFF},
        {"127.1", 1, 0x7F000001}, // the short dotted forms of inet_aton
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t a = 0;
        EXPECT_EQ(ResolveHost(c.text, a), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a, c.addr) << c.text;
        }
    }
    std::uint32_t a = 0;
    EXPECT_EQ(ResolveHost(std::string_view("1.2.3.4\0x", 9), a), 0); // an embedded NUL is no host
    EXPECT_FALSE(GetHostNameByAddr("not an address"));
    EXPECT_FALSE(GetHostNameByAddr("192.0.2"));
}

} // namespace

#pragma once
// Whether a simulated device has served what it was sent: the sentinel of a
// check that the program sent it nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "device/tftp.h"
#include "tests/net/net_fixture.h"

namespace testnet {

// The device simulator at host has served every request sent to it before
// this call: it serves one request after another and logs each ("<request>
// <outcome>") when it is done, so once a request of the test's own (its
// system information) is logged, one sent before it is logged too.
inline bool ServedSoFar(const std::string& host, const std::function<std::string()>& log)
{
    const auto asked = [&] {
        const std::string text = log();
        int n = 0;
        for (auto at = text.find("sysinfo "); at != std::string::npos; at = text.find("sysinfo ", at + 1))
            ++n;
        return n;
    };
    const int before = asked();
    std::vector<char> buffer(131072);
    // It waits its turn behind the program's requests: the common limit.
    const TransferResult r = TftpGet(host, "sysinfo", buffer, std::max(1, patience::LimitMs() / 1000));
    EXPECT_TRUE(r.Ok()) << "no system information from " << host << ": " << r.ErrorText;
    const bool served = Eventually([&] { return asked() > before; });
    EXPECT_TRUE(served) << log();
    return served;
}

}  // namespace testnet

// Simulated devices on the test LAN that answer "sysinfo" with a text of the
// test's own, and LAN devices in the current group, for the check's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "tests/net/net_fixture.h"

class SysinfoSims {
public:
    // Device k (0 or 1) answers with text; flags are the simulator's fault
    // switches.  Replaces what ran on that device.  Returns its address.
    const std::string& Start(std::size_t k, const std::string& text, const std::vector<std::string>& flags = {})
    {
        const auto& d = testnet::TheLan()->devices.at(k);
        sims_[k].reset();
        std::string file = files_ / ("sysinfo" + std::to_string(k));
        testnet::WriteAll(file, text);
        std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", states_[k].path(), "--ip", d.addr, "--sysinfo", file};
        cmd.insert(cmd.end(), flags.begin(), flags.end());
        sims_[k] = std::make_unique<testnet::Server>(d.ns, cmd);
        EXPECT_TRUE(sims_[k]->WaitListening());
        return d.addr;
    }

private:
    testnet::TempDir files_, states_[2];
    std::unique_ptr<testnet::Server> sims_[2];
};

// A LAN device added to the current group, not checked on adding.
inline DevicePtr AddLanDevice(const std::string& address, int timeout = 3)
{
    DevicePtr d = CreateInfoStruct();
    d->IPAddress = address;
    d->Timeout = timeout;
    d->CheckOnAdd = 0;
    AddDevice(d, false);
    return d;
}

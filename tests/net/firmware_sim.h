// The device simulator as the firmware tests use it: started on device 1 of
// the test LAN, and its record as the device list knows it after a check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "tests/net/net_fixture.h"

namespace firmwaresim {

inline constexpr char kPassword[] = "s3cret";

// Started with the state folder and further options; listening when it returns.
inline std::unique_ptr<testnet::Server> StartSim(const std::string& stateDir,
                                                 const std::vector<std::string>& options = {})
{
    const auto& d = testnet::TheLan()->devices[0];
    std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", stateDir, "--password", kPassword, "--name", "SIM1",
        "--ip", d.addr, "--retransmit-ms", "300"};
    cmd.insert(cmd.end(), options.begin(), options.end());
    auto sim = std::make_unique<testnet::Server>(d.ns, cmd);
    EXPECT_TRUE(sim->WaitListening());
    return sim;
}

// Added to the current group, ready, running image 1 of its two.
inline DevicePtr SimDevice(const std::string& password = kPassword)
{
    DevicePtr d = CreateInfoStruct();
    d->Name = "SIM1";
    d->IPAddress = testnet::TheLan()->devices[0].addr;
    d->Password = password;
    d->CheckOnAdd = 0;
    d->State = eDevState_Ok;
    d->FullDeviceName = "SIMROUTER 100";
    d->FirmDate = "17.05.2023";
    d->FirmStatus1 = 0;
    d->Images[0].Version = "3.42";
    d->Images[0].Date = "17.05.2023";
    d->Images[1].Version = "3.40";
    d->Images[1].Date = "01.02.2023";
    AddDevice(d, false);
    return d;
}

}  // namespace firmwaresim

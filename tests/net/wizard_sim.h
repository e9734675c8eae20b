// The device simulator as the wizard's tests use it: an unconfigured ORTEL
// R4100 on device k of the test LAN, without a password until a written
// configuration gives one (1.1.8); once written it reports its second
// address and answers there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/wizardrun.h"
#include "tests/net/net_fixture.h"

namespace wizardsim {

inline const std::string Data = ORTEL_TEST_DATA;

// Started with its state folder, a folder for its files and further
// options; type replaces the device type of its system information.
inline std::unique_ptr<testnet::Server> Start(std::size_t k, const std::string& state, const std::string& files,
                                              const std::vector<std::string>& extra = {},
                                              const std::string& type = "ORTEL R4100")
{
    const auto& d = testnet::TheLan()->devices.at(k);
    std::string sysinfo = testnet::ReadAll(Data + "/wizdev/unconfigured-sysinfo.txt");
    if (type != "ORTEL R4100")
        sysinfo.replace(sysinfo.find("ORTEL R4100"), 11, type);
    const std::string before = files + "/sysinfo" + std::to_string(k), after = files + "/after" + std::to_string(k);
    testnet::WriteAll(before, sysinfo);
    sysinfo.replace(sysinfo.find("ip-address: 0.0.0.0"), 19, "ip-address: " + d.alt);
    testnet::WriteAll(after, sysinfo);
    std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", state, "--ip", d.addr, "--sysinfo", before,
                                    "--sysinfo-after-write", after, "--config", Data + "/wizdev/unconfigured.cfg",
                                    "--password-id", "1.1.8", "--reply-from-destination", "--retransmit-ms", "300"};
    cmd.insert(cmd.end(), extra.begin(), extra.end());
    auto sim = std::make_unique<testnet::Server>(d.ns, cmd);
    EXPECT_TRUE(sim->WaitListening());
    return sim;
}

// The open wizard of the device, or nullptr.
inline WizardRun* RunOf(const DevicePtr& device)
{
    for (WizardRun* run : OpenWizardRuns())
        if (run->Device == device)
            return run;
    return nullptr;
}

// How often part occurs in text (lines of the simulator's log).
inline int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace wizardsim

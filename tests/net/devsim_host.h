// The device simulator on one device host of the test LAN, with its state
// folder: what it logged and the time it was set to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/net/net_fixture.h"

class DevsimHost {
public:
    // The simulator on device k of the LAN, named name; flags are its
    // options and fault switches.
    explicit DevsimHost(const std::vector<std::string>& flags = {}, std::size_t k = 0, const std::string& name = "Clocked")
    {
        const auto& d = testnet::TheLan()->devices.at(k);
        addr_ = d.addr;
        std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", state_.path(), "--ip", d.addr, "--name", name};
        cmd.insert(cmd.end(), flags.begin(), flags.end());
        server_ = std::make_unique<testnet::Server>(d.ns, cmd);
        EXPECT_TRUE(server_->WaitListening());
    }
    const std::string& Addr() const { return addr_; }
    std::string Log() const { return testnet::ReadAll(state_ / "log"); }
    // The digits of the last set-time request, "" before one.
    std::string TimeSet() const { return testnet::ReadAll(state_ / "time"); }
    // A file of its state folder ("flash_0", "trial", ...), "" when missing.
    std::string File(const std::string& name) const { return testnet::ReadAll(state_ / name); }

private:
    testnet::TempDir state_;
    std::string addr_;
    std::unique_ptr<testnet::Server> server_;
};

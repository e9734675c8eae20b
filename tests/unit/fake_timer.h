// A main-loop timer that the test fires by hand (DeviceHooks.AddWorkTimer).
#pragma once

#include <utility>
#include <vector>

#include "device/device.h"

struct FakeTimer {
    std::vector<std::pair<unsigned long, WorkProc>> due;

    FakeTimer() { Install(); }
    // Takes the main-loop timer (again, after a fixture put the program's
    // hooks back).
    void Install()
    {
        DeviceHooks.AddWorkTimer = [this](unsigned long ms, WorkProc proc) { due.emplace_back(ms, std::move(proc)); };
    }
    ~FakeTimer() { DeviceHooks.AddWorkTimer = nullptr; }
    FakeTimer(const FakeTimer&) = delete;
    FakeTimer& operator=(const FakeTimer&) = delete;

    // Fires what is due now, not what those procedures add; returns how many.
    int FireAll()
    {
        auto now = std::move(due);
        due.clear();
        for (auto& entry : now)
            entry.second();
        return static_cast<int>(now.size());
    }
};

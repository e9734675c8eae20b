// A main-loop timer that the test fires by hand (DeviceWorkUi::AddWorkTimer).
#pragma once

#include <utility>
#include <vector>

#include "device/device.h"
#include "tests/support/test_ui.h"

struct FakeTimer {
    std::vector<std::pair<unsigned long, WorkProc>> due;

    FakeTimer() { Install(); }
    // Takes the main-loop timer (again, after a fixture put the program's
    // hooks back).
    void Install()
    {
        TestDeviceWork().addWorkTimer = [this](unsigned long ms, WorkProc proc) { due.emplace_back(ms, std::move(proc)); };
    }
    ~FakeTimer() { TestDeviceWork().addWorkTimer = nullptr; }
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

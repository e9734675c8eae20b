// A main-loop timer that the test fires by hand (device/worktimer.h).
#pragma once

#include <utility>
#include <vector>

#include "device/worktimer.h"

struct FakeTimer {
    std::vector<std::pair<unsigned long, WorkProc>> due;

    FakeTimer() { Install(); }
    // Takes the main-loop timer (again, after a fixture put the program's
    // hooks back).
    void Install()
    {
        AddWorkTimer = [this](unsigned long ms, WorkProc proc) { due.emplace_back(ms, std::move(proc)); };
    }
    ~FakeTimer() { AddWorkTimer = nullptr; }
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

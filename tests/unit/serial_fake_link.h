// A console line with a clock of its own: bytes fed in become readable at
// given times, waits only move the clock.  A reaction sees every write and
// may feed the answer.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/serial.h"

class FakeLink : public SerialLink {
public:
    std::int64_t now = 0;
    std::string written;
    std::vector<std::int64_t> writeTimes;  // clock at every write
    std::function<void(FakeLink&, std::string_view)> onWrite;
    bool writesFail = false;

    // Bytes readable delayMs after now or after the last byte fed before,
    // whichever is later; each further byte gapMs after the one before.
    void Feed(std::string_view bytes, std::int64_t delayMs = 0, std::int64_t gapMs = 0)
    {
        std::int64_t at = (input_.empty() ? now : std::max(now, input_.back().first)) + delayMs;
        for (char c : bytes) {
            input_.emplace_back(at, static_cast<unsigned char>(c));
            at += gapMs;
        }
    }
    bool InputLeft() const { return !input_.empty(); }

    bool Write(std::string_view bytes) override
    {
        if (writesFail)
            return false;
        written += bytes;
        writeTimes.push_back(now);
        if (onWrite)
            onWrite(*this, bytes);
        return true;
    }
    int ReadByte(int waitMs) override
    {
        if (!input_.empty() && input_.front().first <= now + waitMs) {
            now = std::max(now, input_.front().first);
            int c = input_.front().second;
            input_.pop_front();
            return c;
        }
        now += waitMs;
        return -1;
    }
    void DropInput() override
    {
        while (!input_.empty() && input_.front().first <= now)
            input_.pop_front();
    }
    void DropOutput() override {}
    void Pause(int ms) override { now += ms; }
    std::int64_t NowMs() override { return now; }

private:
    std::deque<std::pair<std::int64_t, unsigned char>> input_;
};

#pragma once
// The program's clock.  Its wall time dates saved configurations and
// printouts and is the PC's time that the device clock dialog shows and
// sends; its milliseconds time how long a file has been read before a
// progress box comes up.  Every reader asks ProgramClock(), so one installed
// clock fixes the moment for all of them (the tests and ortel-probe --clock
// do).
#include <ctime>

class WallClock {
public:
    virtual ~WallClock() = default;
    // Seconds since the epoch.
    virtual std::time_t Now() const;
    // Milliseconds from an arbitrary start, never going back.
    virtual unsigned long Milliseconds() const;
};

// A clock that stays at one moment until told another; its milliseconds
// run as the system's do.
class FixedClock : public WallClock {
public:
    explicit FixedClock(std::time_t when) : when_(when) {}
    std::time_t Now() const override { return when_; }
    void Set(std::time_t when) { when_ = when; }

private:
    std::time_t when_;
};

// The clock in use: the system's unless another is installed.
const WallClock& ProgramClock();
// Installs clock (not owned; nullptr: the system's again).
void SetProgramClock(const WallClock* clock);

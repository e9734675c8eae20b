#pragma once
// A program clock for tests of progress boxes: every reading of its
// milliseconds is `step` later than the one before, as on a machine that
// takes that long for each line it reads.  Installed for its lifetime.
#include "util/clock.h"

class SteppingClock : public WallClock {
public:
    explicit SteppingClock(unsigned long step) : step_(step), outer_(&ProgramClock()) { SetProgramClock(this); }
    ~SteppingClock() override { SetProgramClock(outer_); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

    std::time_t Now() const override { return outer_->Now(); }
    unsigned long Milliseconds() const override { return now_ += step_; }

private:
    unsigned long step_;
    mutable unsigned long now_ = 0;
    const WallClock* outer_;
};

#include "util/clock.h"

namespace {

const WallClock g_systemClock;
const WallClock* g_clock = nullptr;

}  // namespace

std::time_t WallClock::Now() const
{
    return std::time(nullptr);
}

const WallClock& ProgramClock()
{
    return g_clock ? *g_clock : g_systemClock;
}

void SetProgramClock(const WallClock* clock)
{
    g_clock = clock;
}

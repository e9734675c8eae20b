/*
 * Supplies the time readers get, from an installed clock or the system's.
 */
#include "util/clock.h"

#include <chrono>

namespace {

const WallClock g_systemClock;
const WallClock* g_clock = nullptr;

}  // namespace

std::time_t WallClock::Now() const
{
    return std::time(nullptr);
}

unsigned long WallClock::Milliseconds() const
{
    using namespace std::chrono;
    // steady_clock, so milliseconds never go back when the wall time is set.
    return static_cast<unsigned long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

const WallClock& ProgramClock()
{
    // A null pointer falls back to the built-in system clock object.
    return g_clock ? *g_clock : g_systemClock;
}

void SetProgramClock(const WallClock* clock)
{
    g_clock = clock;
}

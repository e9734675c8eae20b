#pragma once
// How long a test waits for a condition it needs (a window mapped, the
// keyboard focus arrived, a box shown, a program ended) before it calls the
// condition failed.  One limit for every such wait of the display and
// end-to-end tests: generous, since a loaded machine may take seconds where
// an idle one takes milliseconds, and free for a passing test, which stops
// waiting as soon as the condition holds.  ORTEL_TEST_WAIT (seconds) sets
// it; 30 by default.
//
// A wait that checks that something does NOT happen (no box within a
// moment, a timer not yet run) keeps its own short time: a loaded machine
// can only make such a check pass, never fail.
#include <cstdlib>
#include <string>

namespace patience {

inline int LimitMs()
{
    static const int limit = [] {
        const char* text = std::getenv("ORTEL_TEST_WAIT");
        char* end = nullptr;
        const double seconds = text && *text ? std::strtod(text, &end) : 0;
        return seconds > 0 && end && !*end ? static_cast<int>(seconds * 1000) : 30000;
    }();
    return limit;
}

}  // namespace patience

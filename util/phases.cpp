/*
 * Appends timestamped phase marks and free lines to the file named by ORTEL_PHASE_LOG, flushing
 * after each write.
 */
#include "util/phases.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::FILE* PhaseLog()
{
    // Opened on the first call and kept; an unset or empty variable, or a failed open, leaves
    // nullptr for good.
    static std::FILE* log = [] {
        const char* path = std::getenv("ORTEL_PHASE_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return log;
}

}  // namespace

void MarkPhase(const char* name)
{
    std::FILE* log = PhaseLog();
    if (!log)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Microseconds are padded to six digits: 5 s and 1234567 ns give "5.001234".
    std::fprintf(log, "%s %ld.%06ld\n", name, static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
    std::fflush(log);
}

bool PhaseLogOn()
{
    return PhaseLog() != nullptr;
}

void PhaseNote(const std::string& lines)
{
    if (std::FILE* log = PhaseLog()) {
        std::fputs(lines.c_str(), log);
        std::fflush(log);
    }
}

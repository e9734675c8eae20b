#pragma once
// The clocks of the benchmarks.  A benchmark's pass or fail judges
// processor time (user + system), set against its peer measured in the
// same run: a busy machine stretches the wall time of a step by however
// long the step waits for a processor, but leaves the work it does alone.
// Wall times are printed beside, for the reader.
//
// Where a step makes the X server work (drawing, round trips), the
// server's processor time over the step counts too: tests/xvfb-run.sh
// names its server in XVFB_PID.
#include <sys/resource.h>
#include <sys/types.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace cpuclock {

inline double MsOf(clockid_t clock)
{
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return -1;
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double WallMs()
{
    return MsOf(CLOCK_MONOTONIC);
}

// This process's processor time, all its threads.
inline double SelfMs()
{
    return MsOf(CLOCK_PROCESS_CPUTIME_ID);
}

// The processor time of the running process `pid`, or -1.
inline double ProcessMs(pid_t pid)
{
    clockid_t clock{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0)
        return -1;
    return MsOf(clock);
}

// The processor time of the children this process has waited for, and of
// theirs in turn (a shell's pipeline included).
inline double ChildrenMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The X server of the display (XVFB_PID), or 0 when not known.
inline pid_t ServerPid()
{
    static const pid_t pid = [] {
        const char* text = std::getenv("XVFB_PID");
        return text ? static_cast<pid_t>(std::atoi(text)) : 0;
    }();
    return pid;
}

// The X server's processor time; 0 (and so no share in a sum) when the
// server is not known.
inline double ServerMs()
{
    return std::max(ProcessMs(ServerPid()), 0.0);
}

// One step's wall time and processor time (the gate's figure).
struct Span {
    double wall = 0, cpu = 0;
};

// The times of a series of steps.
struct Series {
    std::vector<double> wall, cpu;
    void Add(const Span& s)
    {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
};

// A stretch of time: started when made, read by Stop().  `cpu` gives the
// processor time to count (this process by default; add the server's or a
// child's with the other functions).
class Stopwatch {
public:
    explicit Stopwatch(std::function<double()> cpu = SelfMs) : cpu_(std::move(cpu)), wall0_(WallMs()), cpu0_(cpu_()) {}
    Span Stop() const { return {WallMs() - wall0_, cpu_() - cpu0_}; }

private:
    std::function<double()> cpu_;
    double wall0_, cpu0_;
};

// This process and the X server together.
inline double SelfAndServerMs()
{
    return SelfMs() + ServerMs();
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double Least(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

}  // namespace cpuclock

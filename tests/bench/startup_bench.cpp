// Start-up benchmark: the real program with 500 devices (or DEVICES) in
// its per-user list file (none checked at start) beside a bare Motif
// program that reads the same file and shows the same menu bar, a symbol
// bar and the same detail rows made of the same widgets (bare_motif), in
// turns, on the same display.  For each start it measures the time from fork to the map of
// the main window, the time until the rows are made and the server has
// them (the mark "rows" each writes to ORTEL_PHASE_LOG), the time until the
// program has ended after a close request sent once both were seen (so,
// until its main loop ran and it saved and exited), the processor time of
// the whole process (user and system) and the peak memory (maximum
// resident set); it ends with the load average, since the wall times
// follow the machine's other work and the processor times much less.
//
//   startup_bench PROGRAM BARE SHARE_DIR [ROUNDS [DEVICES]]
// Run it on a display of its own (tests/xvfb-run.sh), best inside
// tests/e2e/loopback-only.sh.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/xwindows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
    double mapMs = 0;
    double rowsMs = 0;
    double endMs = 0;
    double cpuMs = 0;  // user and system time of the whole process
    long peakKiB = 0;
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double SecondsOf(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The time of the first mark "rows" in the log, in seconds of the
// monotonic clock (which steady_clock reads too), or 0.
double RowsMark(const fs::path& log)
{
    std::ifstream in(log);
    std::string name;
    double seconds = 0;
    while (in >> name >> seconds)
        if (name == "rows")
            return seconds;
    return 0;
}

// Starts program, waits for a window titled title to be mapped and for its
// rows mark, asks it to close and waits for the process to end.
bool Measure(Display* d, const std::vector<std::string>& env, const std::string& program, const char* title,
             Sample& out)
{
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, True);  // drop what came before

    std::vector<std::string> envCopy = env;
    const fs::path log = fs::temp_directory_path() / ("startup_bench.phases." + std::to_string(getpid()));
    fs::remove(log);
    envCopy.push_back("ORTEL_PHASE_LOG=" + log.string());
    std::vector<char*> envp;
    for (std::string& e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    Window main = 0;
    auto limit = start + std::chrono::seconds(20);
    while (!main && Clock::now() < limit) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && e.xmap.event == root && xwindows::Title(d, e.xmap.window) == title) {
                out.mapMs = Ms(Clock::now() - start);
                main = e.xmap.window;
                break;
            }
        }
        if (!main)
            usleep(200);
    }
    XSelectInput(d, root, NoEventMask);
    double rows = 0;
    while (main && !(rows = RowsMark(log)) && Clock::now() < limit)
        usleep(500);
    out.rowsMs = rows ? (rows - SecondsOf(start)) * 1000 : 0;
    fs::remove(log);
    if (main) {
        xwindows::SendDelete(d, main);
    } else {
        kill(pid, SIGKILL);
    }
    int status = 0;
    struct rusage usage{};
    wait4(pid, &status, 0, &usage);
    out.endMs = Ms(Clock::now() - start);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    out.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    out.peakKiB = usage.ru_maxrss;
    return main && rows && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Summary {
    double mapMedian, rowsMedian, rowsBest, endMedian, cpuMedian;
    long peakKiB;
};

Summary Summarize(const std::vector<Sample>& samples)
{
    std::vector<double> map, rows, end, cpu;
    long peak = 0;
    for (const Sample& s : samples) {
        map.push_back(s.mapMs);
        rows.push_back(s.rowsMs);
        end.push_back(s.endMs);
        cpu.push_back(s.cpuMs);
        peak = std::max(peak, s.peakKiB);
    }
    return {Median(map), Median(rows), *std::min_element(rows.begin(), rows.end()), Median(end), Median(cpu), peak};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROGRAM BARE SHARE_DIR [ROUNDS [DEVICES]]\n", argv[0]);
        return 2;
    }
    int rounds = argc > 4 ? std::atoi(argv[4]) : 15;
    int devices = argc > 5 ? std::atoi(argv[5]) : 500;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    XSetErrorHandler(xwindows::IgnoreXError);

    fs::path home = fs::temp_directory_path() / ("startup_bench." + std::to_string(getpid()));
    fs::create_directories(home);
    {
        std::ofstream list(home / ".ortelcraft");
        list << "ACKQUIT 0\nAUTOSEARCH 0\nTREEVIEW 0\n";
        for (int i = 0; i < devices; ++i)
            list << "Device \"router" << i << "\" \"\" \"Office " << i << "\" 1 \"10.1." << i / 250 << "."
                 << i % 250 + 1 << "\" 0 3\n";
    }
    std::vector<std::string> env = {
        "HOME=" + home.string(),
        "PATH=/usr/bin:/bin",
        "LANG=C",
        std::string("XAPPLRESDIR=") + argv[3] + "/",
        "XFILESEARCHPATH=/nonexistent/%N",
        std::string("DISPLAY=") + DisplayString(d),
    };

    // One start of each first, not counted: the file system caches fill.
    Sample warm;
    Measure(d, env, argv[2], "bare Motif", warm);
    if (!Measure(d, env, argv[1], "DRAV Ortelcraft", warm)) {
        std::fprintf(stderr, "%s did not start and end as expected\n", argv[1]);
        return 1;
    }
    std::vector<Sample> bare, ours;
    std::vector<double> ratios;     // to the rows, round by round
    std::vector<double> cpuRatios;  // processor time of the whole process
    for (int r = 0; r < rounds; ++r) {
        Sample s, t;
        if (!Measure(d, env, argv[2], "bare Motif", s))
            return 1;
        bare.push_back(s);
        if (!Measure(d, env, argv[1], "DRAV Ortelcraft", t))
            return 1;
        ours.push_back(t);
        ratios.push_back(t.rowsMs / s.rowsMs);
        if (s.cpuMs > 0)
            cpuRatios.push_back(t.cpuMs / s.cpuMs);
    }
    fs::remove_all(home);

    Summary b = Summarize(bare), o = Summarize(ours);
    std::printf("Start-up, %d rounds in turns, both with %d devices in the list file\n", rounds, devices);
    std::printf("%-22s %14s %15s %12s %18s %16s %12s\n", "", "to map (med)", "to rows (med)", "best", "to end (med)",
                "processor (med)", "peak RSS");
    std::printf("%-22s %11.1f ms %12.1f ms %9.1f ms %15.1f ms %13.1f ms %8.1f MiB\n", "bare Motif program",
                b.mapMedian, b.rowsMedian, b.rowsBest, b.endMedian, b.cpuMedian, b.peakKiB / 1024.0);
    std::printf("%-22s %11.1f ms %12.1f ms %9.1f ms %15.1f ms %13.1f ms %8.1f MiB\n", "ortelcraft", o.mapMedian,
                o.rowsMedian, o.rowsBest, o.endMedian, o.cpuMedian, o.peakKiB / 1024.0);
    std::sort(ratios.begin(), ratios.end());
    std::sort(cpuRatios.begin(), cpuRatios.end());
    std::printf("ratio to the rows shown: median of the rounds %.2f (spread %.2f to %.2f); to the end (medians): "
                "%.2f; memory %.2f\n",
                Median(ratios), ratios.front(), ratios.back(), o.endMedian / b.endMedian,
                static_cast<double>(o.peakKiB) / static_cast<double>(b.peakKiB));
    if (!cpuRatios.empty())
        std::printf("processor time of the whole start to its end: median of the rounds %.2f (spread %.2f to %.2f)\n",
                    Median(cpuRatios), cpuRatios.front(), cpuRatios.back());
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}

// Configuration benchmark: from the double click on a device's entry to the
// mapped configuration dialog, for a generated description of FIELDS fields
// and a configuration of BYTES bytes read from a simulated device, beside a
// bare Motif program (bare_config) that reads the same description, with
// the same condition directives and string tables, and the same
// configuration from a file, and builds the widgets of the same classes
// as the program's dialog, class by class, in turns on the same display.  Both get
// their double click through XTest on the benchmark's own connection; the
// time runs from the first press to the map of the dialog (and, printed
// beside, from the second press, which opens the dialog in both; the
// benchmark pauses 30 ms between the two).  Every field
// type counts, table and static text included; the program's phase marks
// (ORTEL_PHASE_LOG) give where its time went, and both programs' counts of
// their dialog's widgets by class show what each builds.  It prints
// the median and the spread of the ratios of the rounds, and the peak
// memory of both processes.  The ratios are of processor time: the
// program's (or the bare program's) and the X server's, from the first
// press to the map; wall times are printed beside.
//
//   config_bench PROGRAM BARE DEVSIM DSC_GEN SHARE_DIR [--fields N] [--bytes B]
//                [--rounds R] [--max-ratio X]
// Runs on the PC of tests/net/testnet.sh (device 1 serves the configuration)
// and on a display of its own (tests/xvfb-run.sh).  With --max-ratio it
// fails (status 1) when the median of the rounds' processor time ratios is
// above X.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/extensions/XTest.h>

#include "tests/bench/cpu_clock.h"
#include "tests/e2e/xwindows.h"
#include "tests/support/patience.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

pid_t Spawn(const std::vector<std::string>& words, const std::vector<std::string>* env = nullptr)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv, envp;
        for (const std::string& w : words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        if (env) {
            for (const std::string& e : *env)
                envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            execve(argv[0], argv.data(), envp.data());
        } else {
            execvp(argv[0], argv.data());
        }
        _exit(127);
    }
    return pid;
}

int RunAndWait(const std::vector<std::string>& words)
{
    int status = 0;
    std::fflush(stdout);
    int saved = dup(1);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    pid_t pid = Spawn(words);
    dup2(saved, 1);
    close(saved);
    std::fclose(null);
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool WaitUntil(int ms, const auto& done)
{
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); !done();) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Window FindTop(Display* d, const std::string& title)
{
    Window root, parent, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n) && kids) {
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
                xwindows::Title(d, kids[i]) == title)
                found = kids[i];
        }
        XFree(kids);
    }
    return found;
}

// Whether process `pid` waits for input: asleep, and its processor time
// unchanged over 50 ms, twice.  (A process that waits for a processor
// on a busy machine is not asleep.)
bool Idle(pid_t pid)
{
    auto asleep = [pid] {
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t paren = stat.rfind(')');
        return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S';
    };
    for (int check = 0; check < 2; ++check) {
        const double before = cpuclock::ProcessMs(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!asleep() || cpuclock::ProcessMs(pid) != before)
            return false;
    }
    return true;
}

// The windows in the tree below w, w included.
int CountWindows(Display* d, Window w)
{
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    int count = 1;
    if (XQueryTree(d, w, &root, &parent, &kids, &n) && kids) {
        for (unsigned i = 0; i < n; ++i)
            count += CountWindows(d, kids[i]);
        XFree(kids);
    }
    return count;
}

// Double-clicks at x, y of the window titled `mainTitle` of process `pid`
// and gives the milliseconds until a window titled `title` is mapped (wall
// time, and processor time of the process and the X server), wall -1 when
// none; `start` gets the time of the first press.  The dialog is closed
// again and the program left idle.
//
// The pointer is moved and the buttons pressed through XTest on our own
// connection, whose errors are ignored: no helper process that looks at
// the windows under the pointer (which come and go meanwhile) and can die
// of an error about one that is gone.  The map is caught from the root's
// MapNotify events and, should one be missed, from the window tree
// itself.  The click goes only to the raised main window when its own
// window holds the point: a click on the other program's window would open
// the wrong dialog.  `second` (optional) gets when the second press went
// out and what the first click cost.
//
// Both programs open their dialog on the second click; between the two
// clicks is the benchmark's own pause of 30 ms, in both programs' times
// alike.  The first click costs the program more than the peer (it selects
// the row and sets the menus' sensitivity; the peer notes the time alone),
// so the processor time runs from the first press.
struct SecondPress {
    Clock::time_point at;
    double afterMs = 0;  // wall time from the first press
    double cpu = 0;      // processor time from the first press
};

cpuclock::Span DoubleClickToMap(Display* d, pid_t pid, const std::string& mainTitle, int x, int y,
                                const std::string& title, Clock::time_point* start, int* windows = nullptr,
                                SecondPress* second = nullptr)
{
    const cpuclock::Span none{-1, -1};
    auto cpu = [pid] { return cpuclock::ProcessMs(pid) + cpuclock::ServerMs(); };
    Window root = DefaultRootWindow(d);
    int rootX = 0, rootY = 0;
    Window w = 0, child = 0;
    // The main window is looked up each time: a program may replace the
    // window it showed first.
    const bool onWindow = WaitUntil(patience::LimitMs(), [&] {
        if (!(w = FindTop(d, mainTitle)))
            return false;
        XRaiseWindow(d, w);
        XSync(d, False);
        return XTranslateCoordinates(d, w, root, x, y, &rootX, &rootY, &child) && child == w;
    });
    if (!onWindow) {
        std::fprintf(stderr, "the point to click is %s\n",
                     w ? ("covered by \"" + xwindows::Title(d, child) + "\"").c_str() : "on no window");
        return none;
    }
    XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, True);
    const double cpu0 = cpu();
    *start = Clock::now();
    for (int press = 0; press < 2; ++press) {
        if (press) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (second) {
                second->at = Clock::now();
                second->afterMs = std::chrono::duration<double, std::milli>(second->at - *start).count();
                second->cpu = cpu() - cpu0;
            }
        }
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
    }
    Window dialog = 0;
    double ms = -1, cpuMs = -1;
    auto lastLook = Clock::now();
    while (!dialog && Clock::now() < *start + std::chrono::seconds(60)) {
        while (XPending(d) && !dialog) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && e.xmap.event == root && xwindows::Title(d, e.xmap.window) == title) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - *start).count();
                cpuMs = cpu() - cpu0;
                dialog = e.xmap.window;
            }
        }
        if (!dialog && Clock::now() - lastLook > std::chrono::milliseconds(50)) {
            lastLook = Clock::now();
            if (Window found = FindTop(d, title)) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - *start).count();
                cpuMs = cpu() - cpu0;
                dialog = found;
            }
        }
        if (!dialog)
            usleep(200);
    }
    XSelectInput(d, root, NoEventMask);
    if (dialog && windows)
        *windows = CountWindows(d, dialog);
    if (dialog) {
        xwindows::SendDelete(d, dialog);
        WaitUntil(patience::LimitMs(), [&] { return FindTop(d, title) == 0; });
        WaitUntil(patience::LimitMs(), [&] { return Idle(pid); });  // the dialog torn down
    }
    XSync(d, True);
    return {ms, cpuMs};
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The fields of the description's top level (a table's columns, which
// live in its row dialog, not counted), by type, and the ids of those
// that hold a value, in file order.
struct FieldCount {
    std::vector<std::string> ids;
    std::vector<std::string> tables;
    std::map<std::string, int> types;
    int total = 0;
};

FieldCount CountFields(const std::string& dsc)
{
    static const std::regex field(
        R"(^(ENTRYFIELD_\w+|READONLY_TEXT|SELECTION_\w+|ONOFF_SWITCH|NUMERIC_SLIDER|TABLE|STATIC_TEXT|SEPARATOR)\b *(\d+\.\d+\.\d+)?.*$)");
    FieldCount count;
    std::istringstream lines(dsc);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_match(line, m, field))
            continue;
        const std::string type = m[1];
        const bool hasId = m[2].matched;
        if (!hasId && type != "STATIC_TEXT" && type != "SEPARATOR")
            continue;  // a column: its id is the column number alone
        std::string name = type.rfind("ENTRYFIELD_", 0) == 0 ? "ENTRYFIELD" : type;
        ++count.types[name];
        ++count.total;
        if (type == "TABLE")
            count.tables.push_back(m[2]);
        else if (hasId)
            count.ids.push_back(m[2]);
    }
    return count;
}

// The program's phase marks since `from`, as seconds of the monotonic
// clock (which steady_clock reads too).
std::vector<std::pair<std::string, double>> ReadPhases(const fs::path& log, double from)
{
    std::vector<std::pair<std::string, double>> marks;
    std::istringstream lines(ReadFile(log));
    std::string name;
    double seconds = 0;
    while (lines >> name >> seconds)
        if (seconds >= from && name.rfind("census-", 0) != 0)
            marks.emplace_back(name, seconds);
    return marks;
}

// The last count of each kind of widget ("census-KIND N") in a log.
std::map<std::string, long> ReadCensus(const fs::path& log)
{
    std::map<std::string, long> census;
    std::istringstream lines(ReadFile(log));
    std::string name;
    double n = 0;
    while (lines >> name >> n)
        if (name.rfind("census-", 0) == 0)
            census[name.substr(7)] = static_cast<long>(n);
    return census;
}

// A figure of a running process's memory ("VmHWM:" the peak resident set,
// "VmRSS:" the one now), in KiB.
long MemoryKiB(pid_t pid, const char* field = "VmHWM:")
{
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::char_traits<char>::length(field));
    return 0;
}

double SecondsOf(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The phases between the marks, named for the report: each runs from the
// mark before it to its own.
struct Phase {
    const char* mark;
    const char* text;
};
constexpr Phase kPhases[] = {
    {"second-press", "first click, and the pause to the second"},
    {"configure", "second click to the configure request"},
    {"read-start", "device check"},
    {"read", "configuration read over TFTP"},
    {"description", "description read and set up"},
    {"widgets", "widgets built"},
    {"aligned", "labels aligned"},
    {"tree", "configuration parsed into the tree"},
    {"fill", "fields filled"},
    {"popup", "pop-up and layout"},
    {"map", "to the map on the server"},
};
// The bare program's marks.
constexpr Phase kBarePhases[] = {
    {"second-press", "first click, and the pause to the second"},
    {"description", "second click to the description read"},
    {"read", "configuration read from a file"},
    {"widgets", "widgets built"},
    {"popup", "pop-up and layout"},
    {"map", "to the map on the server"},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: %s PROGRAM BARE DEVSIM DSC_GEN SHARE_DIR [--fields N] [--bytes B] [--rounds R] "
                     "[--max-ratio X]\n",
                     argv[0]);
        return 2;
    }
    const std::string program = argv[1], bare = argv[2], devsim = argv[3], dscGen = argv[4], share = argv[5];
    int fields = 2082, bytes = 131071, rounds = 21;
    double maxRatio = 0;
    for (int i = 6; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--fields")
            fields = std::atoi(argv[i + 1]);
        else if (a == "--bytes")
            bytes = std::atoi(argv[i + 1]);
        else if (a == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (a == "--max-ratio")
            maxRatio = std::atof(argv[i + 1]);
    }
    const char* ns = std::getenv("ORTEL_NET_DEV1");
    const char* addr = std::getenv("ORTEL_NET_DEV1_ADDR");
    if (!ns || !addr) {
        std::fprintf(stderr, "run this through tests/net/testnet.sh\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    XSetErrorHandler(xwindows::IgnoreXError);

    fs::path work = fs::temp_directory_path() / ("config_bench." + std::to_string(getpid()));
    fs::create_directories(work / "lib");
    fs::create_directories(work / "home");
    fs::create_directories(work / "state");

    // A description with at least `fields` fields.
    FieldCount count;
    for (int lines = fields * 6; count.total < fields; lines += fields / 2 + 50) {
        if (RunAndWait({dscGen, "big", (work / "lib" / "BENCH.DSC").string(), std::to_string(lines)}) != 0)
            return 1;
        count = CountFields(ReadFile(work / "lib" / "BENCH.DSC"));
    }

    // The configuration: a value for each field, three rows for each
    // table, then lines of ids the description does not know up to the
    // size.
    std::string config = "[ORTEL R9000] v9.9 / 01.01.2024\r\n";
    for (std::size_t i = 0; i < count.ids.size(); ++i)
        config += "  " + count.ids[i] + " = " + std::to_string(i % 90 + 1) + "\r\n";
    for (const std::string& table : count.tables)
        for (int row = 1; row <= 3; ++row)
            for (int column = 1; column <= 2; ++column)
                config += "  " + table + "." + std::to_string(row) + "." + std::to_string(column) + " = " +
                          std::to_string(row) + "\r\n";
    for (int n = 1; config.size() < static_cast<std::size_t>(bytes); ++n) {
        std::string line = "  99.9." + std::to_string(n) + " = padding value " + std::to_string(n) + "\r\n";
        config += line;
    }
    config.resize(static_cast<std::size_t>(bytes));
    if (config.size() >= 2)
        config.replace(config.size() - 2, 2, "\r\n");
    WriteFile(work / "config", config);
    WriteFile(work / "sysinfo", std::string("device: ORTEL R9000\r\nname: bench\r\nversion: 9.9 / 01.01.2024\r\n") +
                                    "ip-address: " + addr + "\r\nconfig-status: 65\r\nfeatureword: 0\r\nhw-mask: 0\r\n");
    WriteFile(work / "home" / ".ortelcraft",
              "ACKQUIT 0\nAUTOSEARCH 0\nWARNSIMPLE 0\nUSERLEVEL 1\nLIBPATH " + (work / "lib").string() +
                  "\nDevice \"bench\" \"\" \"\" 1 \"" + addr + "\" 1 3\n");

    pid_t sim = Spawn({"ip", "netns", "exec", ns, devsim, "--state", (work / "state").string(), "--ip", addr,
                       "--bind", addr, "--sysinfo", (work / "sysinfo").string(), "--config",
                       (work / "config").string()});
    WaitUntil(patience::LimitMs(), [&] { return fs::exists(work / "state" / "ready"); });

    const fs::path phaseLog = work / "phases", barePhaseLog = work / "bare-phases";
    std::vector<std::string> env = {"HOME=" + (work / "home").string(), "PATH=/usr/bin:/bin", "LANG=C",
                                    "XAPPLRESDIR=" + share + "/", "XFILESEARCHPATH=/nonexistent/%N",
                                    "XENVIRONMENT=/nonexistent", std::string("DISPLAY=") + DisplayString(d)};
    std::vector<std::string> ourEnv = env;
    ourEnv.push_back("ORTEL_PHASE_LOG=" + phaseLog.string());
    pid_t ours = Spawn({program}, &ourEnv);
    std::vector<std::string> bareEnv = env;
    bareEnv.push_back("ORTEL_PHASE_LOG=" + barePhaseLog.string());
    // The device's feature word and hardware mask, as its system information gives them.
    pid_t yardstick =
        Spawn({bare, (work / "lib" / "BENCH.DSC").string(), (work / "config").string(), "0", "0"}, &bareEnv);
    Window main = 0, bareMain = 0;
    bool up = WaitUntil(patience::LimitMs(), [&] { return (main = FindTop(d, "DRAV Ortelcraft")) && (bareMain = FindTop(d, "bare Motif")); }) &&
              WaitUntil(patience::LimitMs(), [&] { return ReadFile(work / "state" / "log").find("sysinfo ok") != std::string::npos; });
    int status = 1;
    if (up) {
        // The two main windows side by side, apart: a click meant for one
        // never lands on the other.
        XWindowAttributes a{};
        XGetWindowAttributes(d, main, &a);
        XMoveWindow(d, bareMain, 0, std::min(a.y + a.height + 20, DisplayHeight(d, DefaultScreen(d)) - 210));
        XSync(d, False);
        const std::string ourMain = "DRAV Ortelcraft", bareTitle = "bare Motif";
        WaitUntil(patience::LimitMs(), [&] { return Idle(ours) && Idle(yardstick); });
        std::vector<double> ourMs, bareMs, ratios, ourCpu, bareCpu, wallRatios;
        std::map<std::string, std::vector<double>> phaseMs;
        std::vector<double> firstClickCpu, bareFirstClickCpu, ourFromSecond, bareFromSecond;
        Clock::time_point start, bareStart;
        std::map<std::string, std::vector<double>> barePhaseMs;
        // What each holds before its first dialog: the part of the peak
        // that is not the dialog's.
        const long ourRest = MemoryKiB(ours, "VmRSS:"), bareRest = MemoryKiB(yardstick, "VmRSS:");
        // One of each first, not counted: caches fill.
        int ourWindows = 0, bareWindows = 0;
        DoubleClickToMap(d, ours, ourMain, 60, 98, "Configuration - bench", &start, &ourWindows);
        DoubleClickToMap(d, yardstick, bareTitle, 300, 100, "Configuration - bare", &start, &bareWindows);
        bool ok = true;
        for (int r = 0; r < rounds && ok; ++r) {
            SecondPress ourSecond, bareSecond;
            const cpuclock::Span bs =
                DoubleClickToMap(d, yardstick, bareTitle, 300, 100, "Configuration - bare", &start, nullptr, &bareSecond);
            bareStart = start;
            const cpuclock::Span os =
                DoubleClickToMap(d, ours, ourMain, 60, 98, "Configuration - bench", &start, nullptr, &ourSecond);
            firstClickCpu.push_back(ourSecond.cpu);
            bareFirstClickCpu.push_back(bareSecond.cpu);
            ourFromSecond.push_back(os.wall - ourSecond.afterMs);
            bareFromSecond.push_back(bs.wall - bareSecond.afterMs);
            const double b = bs.wall, o = os.wall;
            ok = b > 0 && o > 0 && bs.cpu > 0 && os.cpu > 0;
            if (!ok)
                break;
            bareMs.push_back(b);
            ourMs.push_back(o);
            bareCpu.push_back(bs.cpu);
            ourCpu.push_back(os.cpu);
            ratios.push_back(os.cpu / bs.cpu);
            wallRatios.push_back(o / b);
            // Each phase from the mark before it (the click first) to its own.
            auto addPhases = [](const fs::path& log, Clock::time_point from, const SecondPress& second,
                                double wall, std::map<std::string, std::vector<double>>& into) {
                auto marks = ReadPhases(log, SecondsOf(from));
                marks.insert(marks.begin(), {"second-press", SecondsOf(second.at)});
                marks.emplace_back("map", SecondsOf(from) + wall / 1000);
                double before = SecondsOf(from);
                for (const auto& [name, seconds] : marks) {
                    into[name].push_back((seconds - before) * 1000);
                    before = seconds;
                }
            };
            addPhases(phaseLog, start, ourSecond, o, phaseMs);
            addPhases(barePhaseLog, bareStart, bareSecond, b, barePhaseMs);
        }
        if (ok) {
            const double ratio = Median(ratios);
            std::sort(ratios.begin(), ratios.end());
            std::printf("Double click to the mapped configuration dialog, %d rounds in turns\n", rounds);
            std::printf("description: %d fields (", count.total);
            const char* comma = "";
            for (const auto& [type, n] : count.types) {
                std::printf("%s%d %s", comma, n, type.c_str());
                comma = ", ";
            }
            std::printf("); configuration: %zu bytes\n", config.size());
            std::printf("bare Motif program (the same widget classes):       %.1f ms (median)\n", Median(bareMs));
            std::printf("ortelcraft (read over TFTP, parse, dialog):           %.1f ms (median)\n", Median(ourMs));
            std::printf("processor time, the program's and the X server's: ortelcraft %.1f ms, bare %.1f ms "
                        "(medians)\n",
                        Median(ourCpu), Median(bareCpu));
            for (const Phase& phase : kPhases)
                if (auto it = phaseMs.find(phase.mark); it != phaseMs.end())
                    std::printf("  %-36s %7.1f ms (median)\n", phase.text, Median(it->second));
            // The bare program's phases, from the same clicks: it reads the
            // description first, then the configuration from a file.
            std::printf("bare Motif program's phases:\n");
            for (const Phase& phase : kBarePhases)
                if (auto it = barePhaseMs.find(phase.mark); it != barePhaseMs.end())
                    std::printf("  %-36s %7.1f ms (median)\n", phase.text, Median(it->second));
            std::printf("processor time of the first click (program and X server): ortelcraft %.2f ms, bare %.2f ms "
                        "(medians)\n",
                        Median(firstClickCpu), Median(bareFirstClickCpu));
            std::printf("from the second press, the pause between the clicks left out: ortelcraft %.1f ms, bare "
                        "%.1f ms (medians), ratio of the medians %.2f\n",
                        Median(ourFromSecond), Median(bareFromSecond), Median(ourFromSecond) / Median(bareFromSecond));
            std::printf("windows in the dialog: ortelcraft %d, bare %d\n", ourWindows, bareWindows);
            const std::map<std::string, long> ourCensus = ReadCensus(phaseLog), bareCensus = ReadCensus(barePhaseLog);
            // Every class either program builds, and where they differ.
            std::printf("widgets in the dialog by class  %12s %12s %12s\n", "ortelcraft", "bare", "difference");
            std::map<std::string, long> classes;
            for (const auto* census : {&ourCensus, &bareCensus})
                for (const auto& [kind, n] : *census)
                    if (kind != "widgets")
                        classes[kind] = 0;
            classes["widgets"] = 0;  // the total last
            auto count = [&](const std::map<std::string, long>& census, const std::string& kind) {
                auto it = census.find(kind);
                return it == census.end() ? 0L : it->second;
            };
            int differing = 0;
            for (const auto& [kind, unused] : classes) {
                if (kind == "widgets")
                    continue;
                const long o = count(ourCensus, kind), b = count(bareCensus, kind);
                differing += o != b;
                std::printf("  %-29s %12ld %12ld %+12ld\n", kind.c_str(), o, b, o - b);
            }
            std::printf("  %-29s %12ld %12ld %+12ld\n", "all", count(ourCensus, "widgets"), count(bareCensus, "widgets"),
                        count(ourCensus, "widgets") - count(bareCensus, "widgets"));
            std::printf("classes built in other numbers: %d\n", differing);
            // What the two do differently, named and measured: the program
            // checks the device and reads the configuration over TFTP where
            // the bare program reads a file.
            {
                const auto& check = phaseMs["read-start"];
                const auto& read = phaseMs["read"];
                std::vector<double> less;
                for (std::size_t i = 0; i < ourMs.size() && i < check.size() && i < read.size(); ++i)
                    less.push_back((ourMs[i] - check[i] - read[i]) / bareMs[i]);
                if (!less.empty()) {
                    std::vector<double> sorted = less;
                    std::sort(sorted.begin(), sorted.end());
                    std::printf("closing note: the program checks the device and reads its configuration over TFTP "
                                "(%.1f + %.1f ms, medians) where the bare program reads a file; without them the "
                                "ratio is %.2f (spread %.2f to %.2f); the classes that differ are listed above\n",
                                Median(check), Median(read), Median(less), sorted.front(), sorted.back());
                }
            }
            const long ourPeak = MemoryKiB(ours), barePeak = MemoryKiB(yardstick);
            std::printf("peak memory: ortelcraft %.1f MiB, bare %.1f MiB, ratio %.2f; before the first dialog "
                        "%.1f and %.1f MiB, the dialog's part %.1f and %.1f MiB\n",
                        ourPeak / 1024.0, barePeak / 1024.0,
                        barePeak ? static_cast<double>(ourPeak) / static_cast<double>(barePeak) : 0, ourRest / 1024.0,
                        bareRest / 1024.0, (ourPeak - ourRest) / 1024.0, (barePeak - bareRest) / 1024.0);
            std::printf("wall time ratio (median of the rounds' ratios): %.2f; ratio of the medians %.2f\n",
                        Median(wallRatios), Median(ourMs) / Median(bareMs));
            std::printf("processor time ratio (median of the rounds' ratios): %.2f, spread %.2f to %.2f\n", ratio,
                        ratios.front(), ratios.back());
            status = maxRatio > 0 && ratio > maxRatio ? 1 : 0;
        } else {
            int ended = 0;
            if (waitpid(ours, &ended, WNOHANG) == ours) {
                std::fprintf(stderr, "ortelcraft ended (%s %d)\n", WIFSIGNALED(ended) ? "signal" : "status",
                             WIFSIGNALED(ended) ? WTERMSIG(ended) : WEXITSTATUS(ended));
                ours = 0;
            }
            std::fprintf(stderr, "a dialog did not come up\n");
        }
    } else {
        std::fprintf(stderr, "the programs or the device did not come up\n");
    }
    Stop(ours);
    Stop(yardstick);
    Stop(sim);
    fs::remove_all(work);
    return status;
}

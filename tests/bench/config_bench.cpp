// Configuration benchmark: from the double click on a device's entry to the
// mapped configuration dialog, for a generated description of FIELDS fields
// and a configuration of BYTES bytes read from a simulated device, beside a
// bare Motif program (bare_config) that reads the same configuration and
// makes a label and a text field per field, in turns on the same display.
// Both get their double click from xdotool; the time runs from just before
// xdotool starts to the map of the dialog.
//
//   config_bench PROGRAM BARE DEVSIM DSC_GEN SHARE_DIR [--fields N] [--bytes B]
//                [--rounds R] [--max-ratio X]
// Runs on the PC of tests/net/testnet.sh (device 1 serves the configuration)
// and on a display of its own (tests/xvfb-run.sh).  With --max-ratio it
// fails (status 1) when the median ratio is above X.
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
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/xwindows.h"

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

// Double-clicks at x, y of window `w` and gives the milliseconds until a
// window titled `title` is mapped, or -1.  The dialog is closed again.
double DoubleClickToMap(Display* d, Window w, int x, int y, const std::string& title, int* windows = nullptr)
{
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, True);
    auto start = Clock::now();
    pid_t click = Spawn({"xdotool", "mousemove", "--window", std::to_string(w), std::to_string(x),
                         std::to_string(y), "click", "--repeat", "2", "--delay", "30", "1"});
    Window dialog = 0;
    double ms = -1;
    while (!dialog && Clock::now() < start + std::chrono::seconds(60)) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && e.xmap.event == root && xwindows::Title(d, e.xmap.window) == title) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                dialog = e.xmap.window;
                break;
            }
        }
        if (!dialog)
            usleep(200);
    }
    waitpid(click, nullptr, 0);
    XSelectInput(d, root, NoEventMask);
    if (dialog && windows)
        *windows = CountWindows(d, dialog);
    if (dialog) {
        xwindows::SendDelete(d, dialog);
        WaitUntil(20000, [&] { return FindTop(d, title) == 0; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the dialog torn down
    }
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The field ids of the description's top level (table columns have none
// of their own), in file order.
std::vector<std::string> FieldIds(const std::string& dsc)
{
    static const std::regex field(
        R"(^(ENTRYFIELD_\w+|SELECTION_\w+|ONOFF_SWITCH|NUMERIC_SLIDER) +(\d+\.\d+\.\d+)\s*$)");
    std::vector<std::string> ids;
    std::istringstream lines(dsc);
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, m, field))
            ids.push_back(m[2]);
    return ids;
}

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
    int fields = 2000, bytes = 131071, rounds = 5;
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
    std::vector<std::string> ids;
    for (int lines = fields * 6; ids.size() < static_cast<std::size_t>(fields); lines += fields / 2 + 50) {
        if (RunAndWait({dscGen, "big", (work / "lib" / "BENCH.DSC").string(), std::to_string(lines)}) != 0)
            return 1;
        ids = FieldIds(ReadFile(work / "lib" / "BENCH.DSC"));
    }
    const int made = static_cast<int>(ids.size());

    // The configuration: a value for each field, then lines of ids the
    // description does not know up to the size.
    std::string config = "[ORTEL R9000] v9.9 / 01.01.2024\r\n";
    for (std::size_t i = 0; i < ids.size(); ++i)
        config += "  " + ids[i] + " = " + std::to_string(i % 90 + 1) + "\r\n";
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
    WaitUntil(5000, [&] { return fs::exists(work / "state" / "ready"); });

    std::vector<std::string> env = {"HOME=" + (work / "home").string(), "PATH=/usr/bin:/bin", "LANG=C",
                                    "XAPPLRESDIR=" + share + "/", "XFILESEARCHPATH=/nonexistent/%N",
                                    "XENVIRONMENT=/nonexistent", std::string("DISPLAY=") + DisplayString(d)};
    pid_t ours = Spawn({program}, &env);
    pid_t yardstick = Spawn({bare, std::to_string(made), (work / "config").string()}, &env);
    Window main = 0, bareMain = 0;
    bool up = WaitUntil(20000, [&] { return (main = FindTop(d, "DRAV Ortelcraft")) && (bareMain = FindTop(d, "bare Motif")); }) &&
              WaitUntil(10000, [&] { return ReadFile(work / "state" / "log").find("sysinfo ok") != std::string::npos; });
    int status = 1;
    if (up) {
        XMoveWindow(d, bareMain, 0, 300);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<double> ourMs, bareMs, ratios;
        // One of each first, not counted: caches fill.
        int ourWindows = 0, bareWindows = 0;
        DoubleClickToMap(d, main, 60, 98, "Configuration - bench", &ourWindows);
        DoubleClickToMap(d, bareMain, 300, 100, "Configuration - bare", &bareWindows);
        bool ok = true;
        for (int r = 0; r < rounds && ok; ++r) {
            double b = DoubleClickToMap(d, bareMain, 300, 100, "Configuration - bare");
            double o = DoubleClickToMap(d, main, 60, 98, "Configuration - bench");
            ok = b > 0 && o > 0;
            bareMs.push_back(b);
            ourMs.push_back(o);
            ratios.push_back(o / b);
        }
        if (ok) {
            double ratio = Median(ourMs) / Median(bareMs);
            std::printf("Double click to the mapped configuration dialog, %d rounds in turns\n", rounds);
            std::printf("description: %d fields; configuration: %zu bytes\n", made, config.size());
            std::printf("bare Motif program (%d label + text field rows): %.1f ms (median)\n", made, Median(bareMs));
            std::printf("ortelcraft (read over TFTP, parse, dialog):     %.1f ms (median)\n", Median(ourMs));
            std::printf("windows in the dialog: ortelcraft %d, bare %d\n", ourWindows, bareWindows);
            std::printf("ratio (medians): %.2f\n", ratio);
            status = maxRatio > 0 && ratio > maxRatio ? 1 : 0;
        } else {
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

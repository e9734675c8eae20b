// XMODEM throughput on a pseudo-terminal: our sender beside lrzsz's sx, both
// to lrzsz's rx through the same console simulator relay, in the same run.
//
//   serial_bench [--size BYTES] [--rounds N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "device/serial.h"
#include "tests/sim/console_sim.h"

// Passed to posix_spawnp so sx inherits this process's environment.
extern char** environ;

namespace {

// Uses TMPDIR when it is set and not empty, else /tmp.
std::string TempDir()
{
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// A linear congruential generator with a fixed seed of 7 gives the same image every run, so rounds
// and runs compare like with like; each byte is the state shifted right by 16 and cut to a char.
std::string Image(std::size_t size)
{
    std::string data(size, '\0');
    unsigned seed = 7;
    for (char& c : data) {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(seed >> 16);
    }
    return data;
}

struct Result {
    // Left at -1 and false when the sender never reached the receiver.
    double seconds = -1;
    bool intact = false;
};

// Returns false if no receiver finishes within the wait. XMODEM moves 128-byte blocks, so the
// received file is checked against the data followed by zero bytes up to the next multiple of 128;
// e.g. 1000 bytes must arrive as 1024.
bool Received(sim::ConsoleSim& console, const std::string& data, Result& result)
{
    if (!console.WaitFor([](const sim::ConsoleRecord& r) { return r.receiversDone == 1; }, 120000))
        return false;
    sim::ConsoleRecord r = console.Record();
    std::size_t padded = (data.size() + 127) / 128 * 128;
    result.seconds = r.receiveSeconds;
    result.intact = r.rxStatus == 0 && r.received == data + std::string(padded - data.size(), '\0');
    return true;
}

Result Ours(const std::string& data, const std::string& rxFile)
{
    sim::ConsoleOptions o;
    o.rxFile = rxFile;
    sim::ConsoleSim console(o);
    Result result;
    std::unique_ptr<SerialPort> port = SerialPort::Open(console.Path());
    if (!port)
        return result;
    // The receiver starts only once the port is open; the whole send then runs in this thread
    // before the result is read.
    console.StartReceiver();
    bool done = XmodemSend(*port, data, nullptr) == XmodemResult::Done;
    port->Close();
    // A round is intact only if the receiver's check passes and our sender also reported Done.
    if (!Received(console, data, result) || !done)
        result.intact = false;
    return result;
}

Result Sx(const std::string& data, const std::string& file, const std::string& rxFile)
{
    sim::ConsoleOptions o;
    o.rxFile = rxFile;
    sim::ConsoleSim console(o);
    Result result;
    // The pty becomes sx's standard input and output and its errors go to /dev/null; the parent
    // closes its own descriptor after spawning, leaving sx the only holder.
    int fd = open(console.Path().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"sx", "-X", "-b", "-q", file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int spawned = posix_spawnp(&pid, "sx", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start sx: %s\n", std::strerror(spawned));
        return result;
    }
    // sx is reaped before the receiver's record is read, and its exit status must be 0 too.
    console.StartReceiver();
    int status = 0;
    waitpid(pid, &status, 0);
    if (!Received(console, data, result) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.intact = false;
    return result;
}

// For an even count this takes the upper middle value, e.g. the third of four sorted values.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t size = 1024 * 1024;
    int rounds = 7;
    // Flags are read in pairs; an unknown flag is ignored, as is a lone last argument.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            size = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
    }
    std::string dir = TempDir();
    // The process id keeps the names of separate runs apart.
    std::string file = dir + "/serial_bench_" + std::to_string(getpid()) + ".img";
    std::string rxFile = dir + "/serial_bench_" + std::to_string(getpid()) + ".rx";
    std::string data = Image(size);
    {
        std::ofstream out(file, std::ios::binary);
        out << data;
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    std::vector<double> ours, sx;
    bool ok = true;
    // Each round runs both senders against fresh simulators, ours first, reusing the same rx file
    // name.
    for (int r = 0; r < rounds; ++r) {
        Result a = Ours(data, rxFile);
        Result b = Sx(data, file, rxFile);
        ok = ok && a.intact && b.intact;
        ours.push_back(a.seconds);
        sx.push_back(b.seconds);
        std::printf("round %d: ours %.3f s, sx %.3f s%s\n", r + 1, a.seconds, b.seconds,
                    a.intact && b.intact ? "" : "  (image not intact)");
    }
    unlink(file.c_str());
    unlink(rxFile.c_str());
    // The best round is the least disturbed one; the median shows the spread.
    double oBest = *std::min_element(ours.begin(), ours.end());
    double sBest = *std::min_element(sx.begin(), sx.end());
    double oMedian = Median(ours), sMedian = Median(sx);
    std::printf("XMODEM to rx over a pty, %zu bytes, %d rounds (best / median):\n", size, rounds);
    // Rates are bytes over seconds. The last line divides sx's time by ours, so above 1 means ours
    // was faster; e.g. sx at 2.0 s and ours at 1.6 s gives 1.25.
    std::printf("  ours %10.0f / %10.0f bytes/s\n", size / oBest, size / oMedian);
    std::printf("  sx   %10.0f / %10.0f bytes/s\n", size / sBest, size / sMedian);
    std::printf("  ours / sx = %.2f / %.2f\n", sBest / oBest, sMedian / oMedian);
    // The exit status is 1 if any round of either sender left the image not intact.
    return ok ? 0 : 1;
}

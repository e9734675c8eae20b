// The setup wizard's Finish on a configuration of 120 KiB, until the device
// simulator has stored it, beside ortel-probe tftp-put of the same bytes to
// the same simulator, in the same run (on the test LAN of
// tests/net/testnet.sh):
//
//   testnet.sh --devices 1 -- wizard_write_bench DEVSIM PROBE DATADIR
//       [--rounds N] [--max-ratio R]
//
// Each figure is the best of N rounds, in processor time (this process for
// the wizard, the probe's process for the probe; wall time beside).
// Finish takes the wizard's last steps (ON_APPLY, the final text of the
// whole tree) and the write; the probe is a process of its own that sends
// a file.  Exits 1 when the wizard takes more than R times the probe's
// processor time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/wizardjob.h"
#include "device/device.h"
#include "device/sysinfo.h"
#include "device/worktimer.h"
#include "tests/bench/cpu_clock.h"
#include "tests/unit/run_command.h"
#include "util/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}


int WaitFor(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr std::size_t kSize = 120 * 1024;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The unconfigured device's configuration, grown to 120 KiB by rows of
// values that the wizard carries over untouched (a write that a read could
// not take back whole, over 131071 bytes, is refused).
std::string LargeConfig(const std::string& base)
{
    std::string text = base;
    for (int row = 1; text.size() < kSize; ++row)
        text += "  1.9.1." + std::to_string(row) + " = route " + std::to_string(row) +
                " via the branch office gateway\r\n";
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: wizard_write_bench DEVSIM PROBE DATADIR [--rounds N] [--max-ratio R]\n";
        return 2;
    }
    const std::string devsim = argv[1], probe = argv[2], data = argv[3];
    int rounds = 5;
    double maxRatio = 0;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (option == "--max-ratio")
            maxRatio = std::atof(argv[i + 1]);
    }
    const char* ns = std::getenv("ORTEL_NET_DEV1");
    const char* host = std::getenv("ORTEL_NET_DEV1_ADDR");
    if (!ns || !host) {
        std::cerr << "wizard_write_bench: run me through tests/net/testnet.sh\n";
        return 2;
    }
    char dirTemplate[] = "/tmp/ortel-wizbench-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string state = dir + "/state";
    std::system(("mkdir -p '" + state + "'").c_str());
    const std::string config = LargeConfig(ReadAll(data + "/wizdev/unconfigured.cfg"));
    WriteAll(dir + "/config", config);
    // The simulator lingers after a write for late packets of the client
    // (its retransmission time) and serves one transfer at a time: every
    // round waits until it has logged the end of the writes before.
    pid_t sim = SpawnWords({"ip", "netns", "exec", ns, devsim, "--state", state, "--ip", host, "--config", dir + "/config",
                       "--retransmit-ms", "200"});
    int writes = 0;
    auto settle = [&] {
        auto ended = [&] {
            std::istringstream log(ReadAll(state + "/log"));
            int n = 0;
            for (std::string line; std::getline(log, line);)
                n += line.rfind("writeconfig ", 0) == 0;
            return n;
        };
        const auto start = Clock::now();
        while (ended() < writes && Since(start) < 60)
            usleep(10000);
        ++writes;
    };
    for (int i = 0; i < 500 && access((state + "/ready").c_str(), F_OK) != 0; ++i)
        usleep(10000);

    ProgramSettings().LibPath = data + "/wizdev/lib";
    // The check after the write waits for a timer that the bench never runs.
    struct Later : DeviceWorkUi {
        std::vector<WorkProc> procs;
        bool HasWorkTimer() const override { return true; }
        void AddWorkTimer(unsigned long, WorkProc proc) override { procs.push_back(std::move(proc)); }
    } later;
    SetDeviceWorkUi(&later);
    DevicePtr device = CreateInfoStruct();
    SortDataIn(*device, ReadAll(data + "/wizdev/unconfigured-sysinfo.txt"));
    device->ConfigStatus = 0x40;
    device->IPAddress = host;
    device->Timeout = 3;
    device->State = StateFromSysinfo(*device);

    cpuclock::Series wizard, baseline, small;
    std::string written;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        std::remove((state + "/config").c_str());
        WizardRun* run = ContWizard(device, config);
        if (!run) {
            std::cerr << "wizard_write_bench: no wizard for the device\n";
            return 1;
        }
        run->Forward();
        run->GetWizardPage(0)->Fields.front()->UserEdit("gw-bench");
        run->Forward();
        for (const auto& field : run->GetWizardPage(1)->Fields)
            if (field->LabelText() == "LAN address")
                field->UserEdit(host);
        run->Forward();
        settle();
        const auto start = Clock::now();
        const double cpu = cpuclock::SelfMs();
        run->Forward();  // Finish
        const double took = cpuclock::SelfMs() - cpu;
        while (ReadAll(state + "/config").size() < kSize && Since(start) < 60)
            usleep(200);
        const double wall = Since(start) * 1000;
        written = ReadAll(state + "/config");
        if (written.size() < kSize || IsWizardOpen(run)) {
            ++failures;
            continue;
        }
        wizard.Add({wall, took});
    }
    // The same bytes by the probe.
    WriteAll(dir + "/text", written);
    for (int round = 0; round < rounds; ++round) {
        std::remove((state + "/config").c_str());
        settle();
        const auto start = Clock::now();
        const double cpu = cpuclock::ChildrenMs();
        const int status = WaitFor(SpawnWords({probe, "tftp-put", host, "writeconfig", dir + "/text"}));
        const double took = cpuclock::ChildrenMs() - cpu;
        while (ReadAll(state + "/config").size() < written.size() && Since(start) < 60)
            usleep(200);
        const double wall = Since(start) * 1000;
        if (status != 0 || ReadAll(state + "/config") != written) {
            ++failures;
            continue;
        }
        baseline.Add({wall, took});
    }
    // The probe's own cost: a process started for a write of a few bytes.
    WriteAll(dir + "/small", "[ORTEL R4100] v4.21 / 12.03.2001\r\n");
    for (int round = 0; round < rounds; ++round) {
        settle();
        const cpuclock::Stopwatch watch(cpuclock::ChildrenMs);
        if (WaitFor(SpawnWords({probe, "tftp-put", host, "writeconfig", dir + "/small"})) == 0)
            small.Add(watch.Stop());
    }
    kill(sim, SIGKILL);
    WaitFor(sim);
    std::system(("rm -rf '" + dir + "'").c_str());

    if (failures || wizard.cpu.empty() || baseline.cpu.empty()) {
        std::cerr << "wizard_write_bench: " << failures << " rounds failed\n";
        return 1;
    }
    using cpuclock::Least;
    const double ratio = Least(wizard.cpu) / std::max(Least(baseline.cpu), 0.001);
    std::printf("final write of %zu bytes, best of %d, processor time (wall time): wizard Finish %.1f ms (%.1f ms), "
                "ortel-probe tftp-put %.1f ms (%.1f ms), ratio %.2f (%.2f); the probe's start and a write of one "
                "line: %.1f ms (%.1f ms)\n",
                written.size(), rounds, Least(wizard.cpu), Least(wizard.wall), Least(baseline.cpu),
                Least(baseline.wall), ratio, Least(wizard.wall) / std::max(Least(baseline.wall), 0.001),
                Least(small.cpu), Least(small.wall));
    if (maxRatio > 0 && ratio > maxRatio) {
        std::printf("ratio above %.2f\n", maxRatio);
        return 1;
    }
    return 0;
}

// The file selection box's listing beside standard tools, in one run: the
// scan of a directory of generated files with the mask "*.ps" (every entry
// examined, the mask tested, the list sorted and its texts made) against
//   find DIR -maxdepth 1 -name '*.ps' | sort -f
// over the same directory.  Two directories: half the files match, and all
// of them match.
// Usage: filesel_bench [--files N] [--rounds R] [--max-ratio X]
// Prints the best of R rounds of each (processor time, wall time beside)
// and their ratio; with --max-ratio the exit status is 1 when a ratio is
// above X.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/bench/cpu_clock.h"
#include "util/filesel.h"

namespace fs = std::filesystem;

namespace {

// The run's wall time and processor time: of this process, or of the
// children it waited for (a shell and its pipeline).
cpuclock::Span Run(const std::function<double()>& cpu, const std::function<void()>& run)
{
    const cpuclock::Stopwatch watch(cpu);
    run();
    return watch.Stop();
}

void Shell(const std::string& command)
{
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "filesel_bench: failed: %s\n", command.c_str());
        std::exit(2);
    }
}

// N files named in mixed case; every `psEvery`-th one ends in ".ps", the
// others in ".txt"; and a few directories.
void MakeTree(const std::string& dir, int files, int psEvery)
{
    fs::create_directories(dir);
    for (int i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%05d-%c.%s", i % 3 ? "conf" : "Conf", (i * 7919) % files,
                      'a' + i % 26, i % psEvery == 0 ? "ps" : "txt");
        std::ofstream(dir + "/" + name) << "%!PS\n";
    }
    for (int i = 0; i < 20; ++i)
        fs::create_directories(dir + "/dir" + std::to_string(i));
}

}  // namespace

int main(int argc, char** argv)
{
    int files = 10000, rounds = 15;
    double maxRatio = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--files"))
            files = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-ratio"))
            maxRatio = std::atof(argv[i + 1]);
    }
    char pattern[] = "/tmp/filesel-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("filesel_bench: mkdtemp");
        return 2;
    }
    const std::string root = pattern;
    bool failed = false;
    struct Scenario {
        const char* name;
        int psEvery;
    } scenarios[] = {{"half match", 2}, {"all match", 1}};
    for (const Scenario& s : scenarios) {
        std::string dir = root + "/" + std::to_string(s.psEvery);
        MakeTree(dir, files, s.psEvery);
        const std::string baseline = "find '" + dir + "' -maxdepth 1 -name '*.ps' | sort -f > /dev/null";
        cpuclock::Series ours, theirs;
        std::size_t listed = 0;
        // Warm the caches, then take turns.
        Shell(baseline);
        for (int r = 0; r < rounds; ++r) {
            ours.Add(Run(cpuclock::SelfMs, [&] {
                FileSelModel model;
                model.SetPath(dir);
                model.CurrMask = "*.ps";
                model.Rebuild();
                listed = model.ListTexts().size();
            }));
            theirs.Add(Run(cpuclock::ChildrenMs, [&] { Shell(baseline); }));
        }
        const double ratio = cpuclock::Least(ours.cpu) / std::max(cpuclock::Least(theirs.cpu), 0.001);
        std::printf("%-10s %d files, %zu listed: box %.2f ms (%.2f ms wall), find | sort -f %.2f ms (%.2f ms wall), "
                    "processor time ratio %.2f\n",
                    s.name, files, listed, cpuclock::Least(ours.cpu), cpuclock::Least(ours.wall),
                    cpuclock::Least(theirs.cpu), cpuclock::Least(theirs.wall), ratio);
        if (maxRatio > 0 && ratio > maxRatio)
            failed = true;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return failed ? 1 : 0;
}

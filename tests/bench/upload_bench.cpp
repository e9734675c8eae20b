// The upload dialog's listing beside standard tools, in one run: the scan
// of a directory of firmware images through the header filter (every entry
// examined, every file opened and its 128-byte header read and checked, the
// list sorted and its texts made) against
//   find DIR -type f -exec head -c128 {} +
// over the same directory, which reads the same bytes.
// Usage: upload_bench [--files N] [--rounds R] [--max-ratio X]
// Prints the best of R rounds of each (processor time, wall time beside)
// and their ratio; with --max-ratio the exit status is 1 when the ratio is
// above X.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/unit/firmware_image.h"
#include "ui/upload.h"
#include "util/filesel.h"
#include "tests/bench/cpu_clock.h"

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
        std::fprintf(stderr, "upload_bench: failed: %s\n", command.c_str());
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int files = 2000, rounds = 9;
    double maxRatio = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--files"))
            files = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-ratio"))
            maxRatio = std::atof(argv[i + 1]);
    }
    char pattern[] = "/tmp/upload-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("upload_bench: mkdtemp");
        return 2;
    }
    const std::string dir = pattern;
    // Images of 4 KiB, each with a header of its own.
    for (int i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%05d.bin", i % 3 ? "image" : "Image", (i * 7919) % files);
        testimage::Write(dir + "/" + name, testimage::Make({.size = 4096, .seed = static_cast<unsigned>(i)}));
    }
    const std::string baseline = "find '" + dir + "' -type f -exec head -c128 {} + > /dev/null";
    cpuclock::Series ours, theirs;
    std::size_t listed = 0;
    Shell(baseline);  // warm the caches
    for (int r = 0; r < rounds; ++r) {
        ours.Add(Run(cpuclock::SelfMs, [&] {
            FileSelModel model;
            model.SetPath(dir);
            model.filter = FirmwareFileFilter;
            model.Rebuild();
            listed = model.ListTexts().size();
        }));
        theirs.Add(Run(cpuclock::ChildrenMs, [&] { Shell(baseline); }));
    }
    const double ratio = cpuclock::Least(ours.cpu) / std::max(cpuclock::Least(theirs.cpu), 0.001);
    std::printf("%d images, %zu listed: header filter %.2f ms (%.2f ms wall), find -exec head -c128 %.2f ms (%.2f ms "
                "wall), processor time ratio %.2f\n",
                files, listed, cpuclock::Least(ours.cpu), cpuclock::Least(ours.wall), cpuclock::Least(theirs.cpu),
                cpuclock::Least(theirs.wall), ratio);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (listed != static_cast<std::size_t>(files) + 2) {
        std::fprintf(stderr, "upload_bench: %zu entries listed\n", listed);
        return 1;
    }
    return maxRatio > 0 && ratio > maxRatio ? 1 : 0;
}

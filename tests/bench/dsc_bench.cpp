// The description reader and the catalogue beside standard tools over the
// same files, in one run:
//   ReadDescLine over a 50,000-line description   vs  awk over it
//   FindDSCFile and EnumDSCFiles over 500 files    vs  grep -m1 -i VERSION
//   the dialog model of the 50,000-line description vs awk '{print $1}'
//   the model of 100,000 lines                      vs  the model of 50,000
// Usage: dsc_bench DSC_GEN [--max-ratio R]
// Prints the best of several rounds of each and the ratios; with
// --max-ratio the exit status is 1 when a ratio is above R.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "config/catalog.h"
#include "config/descmessages.h"
#include "config/descreader.h"
#include "config/dialog.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs `run` the given number of rounds and returns the shortest wall time in milliseconds on the
// steady clock. Taking the least keeps one slow round, for instance one that waits for the
// processor, out of the figure. With zero rounds the result stays 1e300.
double BestMs(int rounds, const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// The shell's status is checked in three ways: it could not start (-1), the command did not exit
// normally, or it exited above 1. Any of these ends the whole benchmark with status 2. Exit status
// 1 passes because grep exits with 1 when no line matches.
void Shell(const std::string& command)
{
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "dsc_bench: failed: %s\n", command.c_str());
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: dsc_bench DSC_GEN [--max-ratio R]\n", stderr);
        return 2;
    }
    const std::string gen = argv[1];
    // The limit is read only when "--max-ratio" is exactly the second argument and a value
    // follows. Otherwise it stays 0 and no limit is applied.
    double maxRatio = argc > 3 && std::string(argv[2]) == "--max-ratio" ? std::atof(argv[3]) : 0;

    char pattern[] = "/tmp/ortel-dscbenchXXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string big = dir + "/big.DSC";
    const std::string many = dir + "/lib";
    // All inputs are generated once, before any timing. The 100,000-line file serves only to
    // compare the model's growth against the 50,000-line one.
    Shell(gen + " big " + big + " 50000 >/dev/null");
    Shell(gen + " many " + many + " 500 >/dev/null");
    const std::string bigger = dir + "/bigger.DSC";
    Shell(gen + " big " + bigger + " 100000 >/dev/null");
    ProgramSettings().LanguageName = "English";
    const int rounds = 7;

    std::size_t lines = 0;
    double reader = BestMs(rounds, [&] {
        std::FILE* file = std::fopen(big.c_str(), "r");
        DescReader r;
        InitDescReader(r, 0, -1, 0);
        r.File = file;
        std::string line;
        // Reset every round, so the printed count is the lines of one pass and not the sum over
        // all seven rounds.
        lines = 0;
        while (ReadDescLine(r, line))
            ++lines;
        std::fclose(file);
    });
    double awk = BestMs(rounds, [&] { Shell("awk 'END { print NR }' " + big + " >/dev/null"); });

    // LibPath is pointed at the 500 generated files before the catalogue calls are timed.
    ProgramSettings().LibPath = many;
    std::string found;
    double find = BestMs(rounds, [&] { found = FindDSCFile("NO-SUCH-TYPE", "1.0", 0); });
    std::size_t listed = 0;
    double list = BestMs(rounds, [&] { listed = EnumDSCFiles().EnumFiles.size(); });
    double grep = BestMs(rounds, [&] { Shell("grep -m1 -i VERSION " + many + "/*.DSC >/dev/null"); });

    std::size_t fields = 0;
    auto model = [&](const std::string& path) {
        auto dialog = Create_Config_Dialog(path, -1, 0, false, false, nullptr);
        fields = 0;
        ForEachFieldEverywhere(*dialog, [&](ConfigField&) { ++fields; });
        Destroy_Config_Dialog(std::move(dialog));
    };
    // Parser messages go to a sink that drops them, so no message output is timed with the model.
    SetDescMessageSink([](const std::string&) {});
    double model50 = BestMs(rounds, [&] { model(big); });
    // Kept apart because the 100,000-line runs overwrite `fields`, which is printed later for that
    // file.
    const std::size_t fields50 = fields;
    double model100 = BestMs(rounds, [&] { model(bigger); });
    double awkItems = BestMs(rounds, [&] { Shell("awk '{print $1}' " + big + " >/dev/null"); });

    std::printf("ReadDescLine, %zu lines of %ju bytes: %8.2f ms   awk: %8.2f ms   ratio %.2f\n", lines,
                static_cast<std::uintmax_t>(fs::file_size(big)), reader, awk, reader / awk);
    std::printf("FindDSCFile over 500 files:        %8.2f ms   grep -m1: %5.2f ms   ratio %.2f\n", find, grep,
                find / grep);
    std::printf("EnumDSCFiles, %zu listed:          %8.2f ms   grep -m1: %5.2f ms   ratio %.2f\n", listed, list,
                grep, list / grep);
    std::printf("Dialog model, 50,000 lines, %zu fields: %8.2f ms   awk '{print $1}': %6.2f ms   ratio %.2f\n",
                fields50, model50, awkItems, model50 / awkItems);
    std::printf("Dialog model, 100,000 lines, %zu fields: %7.2f ms   50,000 lines: %6.2f ms   ratio %.2f\n", fields,
                model100, model50, model100 / model50);
    // The temporary directory is removed before the gate, so a failing ratio leaves no files
    // behind.
    fs::remove_all(dir);
    // The dialog model ratio is divided by 1.5 first, so the model may be up to 1.5 R times slower
    // than awk. For example, with R 2, 30 ms against 10 ms gives 3 / 1.5 = 2, not above. The
    // 100,000-to-50,000 ratio is only printed.
    double worst = std::max({reader / awk, find / grep, list / grep, model50 / awkItems / 1.5});
    if (maxRatio > 0 && worst > maxRatio) {
        std::printf("worst ratio %.2f is above %.2f\n", worst, maxRatio);
        return 1;
    }
    return 0;
}

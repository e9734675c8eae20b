// Reading a generated 10,000-line wizard body beside one awk pass over the
// same file, in one run.  The body mixes pages, entry fields with their
// attribute lines, conditions and every action.
// Usage: wizard_bench [--lines N] [--rounds R] [--max-ratio X]
// Prints the best of R rounds of each (processor time, wall time beside)
// and the ratio; with --max-ratio the exit status is 1 when the ratio is
// above X.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "config/descmessages.h"
#include "config/field.h"
#include "config/wizard.h"
#include "tests/bench/cpu_clock.h"

namespace {


// A body of about n lines: blocks of 20 lines.
std::string Body(int n)
{
    std::string text;
    int lines = 0, block = 0;
    while (lines < n) {
        const std::string b = std::to_string(block++);
        text += "SECTION \"Page " + b + "\"\n"
                "SKIP_WHEN WIZARD.mode" + b + " \"isdn\" !EQUAL\n"
                "STATIC_TEXT \"Settings of block " + b + "\"\n"
                "ENTRYFIELD_TEXT name" + b + "\n"
                "   DESCRIPTION \"Name " + b + "\"\n"
                "   MAX_LEN 16\n"
                "ENTRYFIELD_IPADDRESS addr" + b + "\n"
                "   DESCRIPTION \"Address\"\n"
                "ON_NEXT\n"
                "SET CONFIG.1.4.1 WIZARD.name" + b + " WIZARD.addr" + b + " \"1\"\n"
                "SKIP_WHEN WIZARD.name" + b + " * EMPTY\n"
                "CAT WIZARD.all WIZARD.name" + b + "\n"
                "CUT WIZARD.all 64\n"
                "ON_BACK\n"
                "DEL CONFIG.1.4.1 WIZARD.name" + b + "\n"
                "ON_INIT\n"
                "SET WIZARD.mode" + b + " \"isdn\"\n"
                "CPY WIZARD.copy" + b + " CONFIG.1.1.1\n"
                "SKIP_WHEN CONFIG.1.1." + b + " * !EXISTS\n"
                "; a remark line\n";
        lines += 20;
    }
    return text;
}

void Shell(const std::string& command)
{
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "wizard_bench: failed: %s\n", command.c_str());
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int lines = 10000, rounds = 7;
    double maxRatio = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--lines")
            lines = std::atoi(argv[i + 1]);
        else if (option == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (option == "--max-ratio")
            maxRatio = std::atof(argv[i + 1]);
    }
    char pattern[] = "/tmp/ortel-wizbenchXXXXXX.WIZ";
    const int fd = mkstemps(pattern, 4);
    if (fd < 0)
        return 2;
    ::close(fd);
    const std::string path = pattern;
    std::ofstream(path, std::ios::binary) << Body(lines);

    SetDescMessageSink([](const std::string&) {});
    int pages = 0;
    std::size_t actions = 0;
    // The two alternate, so that both see the same machine load; the best
    // round of each counts, in processor time (this process; awk's).
    cpuclock::Series parse, awk;
    for (int round = 0; round < rounds; ++round) {
        {
            const cpuclock::Stopwatch watch;
            WizardDialog wizard;
            BindStandardVariables(wizard);
            ParseWizard(wizard, path, 0, {});
            pages = wizard.PageCnt;
            actions = wizard.OnInit.size();
            parse.Add(watch.Stop());
        }
        const cpuclock::Stopwatch watch(cpuclock::ChildrenMs);
        Shell("awk '{print $1}' " + path + " >/dev/null");
        awk.Add(watch.Stop());
    }
    std::remove(path.c_str());
    const double ratio = cpuclock::Least(parse.cpu) / std::max(cpuclock::Least(awk.cpu), 0.001);
    std::printf("ParseWizard, %d lines, %d pages, %zu ON_INIT actions: %8.2f ms (%.2f ms wall)   awk '{print $1}': "
                "%8.2f ms (%.2f ms wall)   processor time ratio %.2f\n",
                lines, pages, actions, cpuclock::Least(parse.cpu), cpuclock::Least(parse.wall),
                cpuclock::Least(awk.cpu), cpuclock::Least(awk.wall), ratio);
    return maxRatio > 0 && ratio > maxRatio ? 1 : 0;
}

// Peak heap of value trees parsed from a 128 KiB configuration and from a
// hostile 128 KiB text.  With --max-mib N it fails when a tree needs more.
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "device/snmp.h"
#include "tests/bench/cfg_samples.h"

namespace {
std::size_t gLive = 0, gPeak = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size + kHeader);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    gLive += size;
    if (gLive > gPeak)
        gPeak = gLive;
    return static_cast<char*>(p) + kHeader;
}

// The counting allocator hands out malloc'd blocks with a size header.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    char* base = static_cast<char*>(p) - kHeader;
    gLive -= *reinterpret_cast<std::size_t*>(base);
    std::free(base);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

double PeakMiB(const std::string& text, bool hex)
{
    std::size_t before = gLive;
    gPeak = before;
    {
        SNMPNode root;
        ParseSNMPText(text, root, hex);
    }
    return static_cast<double>(gPeak - before) / (1024 * 1024);
}

}  // namespace

int main(int argc, char** argv)
{
    double limit = 0;
    if (argc == 3 && std::strcmp(argv[1], "--max-mib") == 0)
        limit = std::atof(argv[2]);
    struct {
        const char* name;
        std::string text;
        bool hex;
    } samples[] = {
        {"configuration", MakeSampleConfig(), false},
        {"hostile n.0 = x", MakeHostileConfig(), false},
        {"hex table 10000 rows", MakeSampleHexTable(10000), true},
    };
    int status = 0;
    for (const auto& s : samples) {
        // Each tree in a process of its own, so no tree reuses the node
        // slots that an earlier one gave back.
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            double peak = PeakMiB(s.text, s.hex);
            std::printf("%-22s text %7.1f KiB  tree peak %6.2f MiB\n", s.name, s.text.size() / 1024.0, peak);
            bool over = limit > 0 && peak > limit;
            if (over)
                std::printf("  over the limit of %.1f MiB\n", limit);
            std::fflush(stdout);
            _exit(over ? 1 : 0);
        }
        int childStatus = 0;
        if (child < 0 || waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) ||
            WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    return status;
}

// The printout of a 2,000-row, 4-column table: the document's size, the
// writer's time and Ghostscript's time to render it (nullpage), and, for the
// record, the size the document would have if the column widths were
// computed once instead of once a page.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/print.h"
#include "util/resources.h"

int main()
{
    LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    std::vector<std::string> cells = {"Name", "Number", "Address", "Remark"};
    for (int r = 1; r <= 2000; ++r) {
        cells.push_back("Branch " + std::to_string(r));
        cells.push_back("0301234" + std::to_string(1000 + r));
        cells.push_back("10." + std::to_string(r % 250) + "." + std::to_string(r % 7) + ".1");
        cells.push_back(r % 3 ? "dial on demand" : "leased (\xe4)");
    }
    const std::string path = "/tmp/ortel-print-bench.ps";
    double writer = 1e300;
    int pages = 0;
    for (int round = 0; round < 5; ++round) {
        PrintContext context;
        context.Out = std::fopen(path.c_str(), "w");
        context.DeviceName = "bench";
        auto start = std::chrono::steady_clock::now();
        WriteDocumentHeader(context);
        NewPage(context);
        PrintTable(context, cells, "Phone book", 4, 2001, 10, 10, 10, false, false, true);
        WriteDocumentTrailer(context);
        std::fclose(context.Out);
        writer = std::min(writer, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        pages = context.Pages;
    }
    const auto size = std::filesystem::file_size(path);
    // One computation of the widths: a "0" line, a line per cell and a sum
    // per column.
    std::size_t once = 0;
    for (const std::string& cell : cells)
        once += cell.size() + 2 + 8;
    auto start = std::chrono::steady_clock::now();
    int status = std::system(("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage " + path + " >/dev/null 2>&1").c_str());
    const double gs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("table of 2000 rows x 4 columns: %d pages, %ju bytes (widths computed once: about %ju bytes)\n", pages,
                static_cast<std::uintmax_t>(size), static_cast<std::uintmax_t>(size - (pages - 1) * once));
    std::printf("writer: %.2f ms   Ghostscript nullpage: %.2f ms%s   ratio %.3f\n", writer, gs,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (failed)", writer / gs);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("kept for a look: %s\n", path.c_str());
    else
        std::remove(path.c_str());
    return 0;
}

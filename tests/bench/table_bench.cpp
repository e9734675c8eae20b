// Fills the multi-column table with 5,000 rows of 5 cells, row by row with
// AddTableRow, beside a bare Motif program that fills the same five lists
// with one XmListAddItems each, in the same run.
//
// Usage: table_bench [--rows N] [--rounds N] [--max-ratio R]
// Prints the medians of wall and processor time (this process and the X
// server); with --max-ratio exits 1 when the table takes more than R times
// the bare fill's processor time.
#include "tests/bench/list_bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "util/table_x.h"
#include "util/widgets_x.h"

namespace {

using listbench::Median;
using listbench::Series;
using listbench::Measure;

constexpr int kColumns = 5;

std::string Cell(int row, int column)
{
    return "row " + std::to_string(row) + " cell " + std::to_string(column);
}

void Attach(Args& a)
{
    a.Add(XmNtopAttachment, XmATTACH_FORM);
    a.Add(XmNbottomAttachment, XmATTACH_FORM);
    a.Add(XmNleftAttachment, XmATTACH_FORM);
    a.Add(XmNrightAttachment, XmATTACH_FORM);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto [rows, rounds, maxRatio] = listbench::ParseOptions(argc, argv);
    harness::OpenApp();

    Widget tableShell = nullptr;
    Widget tableForm = CreateShellForm("TableBench", 600, 300, tableShell);
    XtManageChild(tableForm);
    Args ta;
    Attach(ta);
    std::vector<std::string> heads;
    for (int c = 1; c <= kColumns; ++c)
        heads.push_back("Column " + std::to_string(c));
    Table* table = CreateTable(tableForm, kColumns, heads, ta.List(), ta.Count());

    // The bare program: five plain lists side by side and a scroll bar.
    const listbench::BareLists bare = listbench::MakeBareLists("BareBench", kColumns);
    harness::Pump(300);

    Series tableMs, bareMs;
    for (int round = 0; round < rounds; ++round) {
        Measure(tableMs, [&] {
            ClearTable(table);
            std::vector<std::string> cells(kColumns);
            for (int r = 1; r <= rows; ++r) {
                for (int c = 0; c < kColumns; ++c)
                    cells[c] = Cell(r, c);
                AddTableRow(table, cells, r);
            }
            // Until every list holds the rows.
            harness::PumpUntil([&] {
                int count = 0;
                XtVaGetValues(table->Rows[kColumns - 1], XmNitemCount, &count, nullptr);
                return count == rows;
            });
        });
        Measure(bareMs, [&] { listbench::FillBareLists(bare, rows, Cell); });
    }
    if (table->RowCount() != rows) {
        std::printf("table holds %d rows, not %d\n", table->RowCount(), rows);
        return 1;
    }
    const double t = Median(tableMs.cpu), b = Median(bareMs.cpu);
    const double ratio = b > 0 ? t / b : 0;
    std::printf("rows %d x %d columns, %d rounds; medians of wall time and of processor time (this process and the "
                "X server)\n",
                rows, kColumns, rounds);
    std::printf("AddTableRow fill      %8.1f ms wall  %8.1f ms processor\n", Median(tableMs.wall), t);
    std::printf("bare XmListAddItems   %8.1f ms wall  %8.1f ms processor\n", Median(bareMs.wall), b);
    std::printf("ratio                 %8.2f wall  %8.2f processor\n",
                Median(bareMs.wall) > 0 ? Median(tableMs.wall) / Median(bareMs.wall) : 0, ratio);
    DestroyTable(table);
    XtDestroyWidget(tableShell);
    XtDestroyWidget(bare.shell);
    if (maxRatio > 0 && ratio > maxRatio) {
        std::printf("slower than %.2f times the bare fill\n", maxRatio);
        return 1;
    }
    return 0;
}

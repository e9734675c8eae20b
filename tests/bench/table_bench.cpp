// Fills the multi-column table with 5,000 rows of 5 cells, row by row with
// AddTableRow, beside a bare Motif program that fills the same five lists
// with one XmListAddItems each, in the same run.
//
// Usage: table_bench [--rows N] [--rounds N] [--max-ratio R]
// Prints the medians; with --max-ratio exits 1 when the table is slower than
// R times the bare fill.
#include "tests/display/harness.h"

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/ScrollBar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "util/table_x.h"
#include "util/widgets.h"

namespace {

constexpr int kColumns = 5;

double WallMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double TimeMs(const std::function<void()>& step)
{
    const double start = WallMs();
    step();
    harness::Sync();
    XmUpdateDisplay(AppShell);
    harness::Sync();
    return WallMs() - start;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Cell(int row, int column)
{
    return "row " + std::to_string(row) + " cell " + std::to_string(column);
}

Widget Dialog(const char* name, Widget& shell)
{
    Widget form = CreateShellForm(name, 600, 300, shell);
    XtManageChild(form);
    return form;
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
    int rows = 5000, rounds = 5;
    double maxRatio = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--max-ratio") && i + 1 < argc)
            maxRatio = std::atof(argv[++i]);
    }
    harness::OpenApp();

    Widget tableShell = nullptr, bareShell = nullptr;
    Widget tableForm = Dialog("TableBench", tableShell);
    Args ta;
    Attach(ta);
    std::vector<std::string> heads;
    for (int c = 1; c <= kColumns; ++c)
        heads.push_back("Column " + std::to_string(c));
    Table* table = CreateTable(tableForm, kColumns, heads, ta.List(), ta.Count());

    // The bare program: five plain lists side by side and a scroll bar.
    Widget bareForm = Dialog("BareBench", bareShell);
    std::vector<Widget> lists;
    for (int c = 0; c < kColumns; ++c) {
        Widget list = XtVaCreateManagedWidget(
            "BareRows", xmListWidgetClass, bareForm, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
            XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, c * 19, XmNrightAttachment,
            XmATTACH_POSITION, XmNrightPosition, c * 19 + 19, XmNresizable, False, nullptr);
        lists.push_back(list);
    }
    XtVaCreateManagedWidget("BareScroller", xmScrollBarWidgetClass, bareForm, XmNtopAttachment, XmATTACH_FORM,
                            XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    harness::Pump(300);

    std::vector<double> tableMs, bareMs;
    for (int round = 0; round < rounds; ++round) {
        tableMs.push_back(TimeMs([&] {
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
        }));
        bareMs.push_back(TimeMs([&] {
            for (int c = 0; c < kColumns; ++c) {
                XmListDeleteAllItems(lists[c]);
                std::vector<XmString> items;
                items.reserve(rows);
                for (int r = 1; r <= rows; ++r)
                    items.push_back(MakeXmString(Cell(r, c).c_str()));
                XmListAddItems(lists[c], items.data(), rows, 0);
                for (XmString s : items)
                    XmStringFree(s);
            }
        }));
    }
    if (table->RowCount() != rows) {
        std::printf("table holds %d rows, not %d\n", table->RowCount(), rows);
        return 1;
    }
    const double t = Median(tableMs), b = Median(bareMs);
    const double ratio = b > 0 ? t / b : 0;
    std::printf("rows %d x %d columns, %d rounds\n", rows, kColumns, rounds);
    std::printf("AddTableRow fill      %8.1f ms (median)\n", t);
    std::printf("bare XmListAddItems   %8.1f ms (median)\n", b);
    std::printf("ratio                 %8.2f\n", ratio);
    DestroyTable(table);
    XtDestroyWidget(tableShell);
    XtDestroyWidget(bareShell);
    if (maxRatio > 0 && ratio > maxRatio) {
        std::printf("slower than %.2f times the bare fill\n", maxRatio);
        return 1;
    }
    return 0;
}

// The list dialog of a table with 5,000 rows of 5 columns: opened (its
// lines filled from a fresh working copy), sorted by a headline and taken
// over with its OK, beside a bare Motif program that fills five lists with
// the same texts with one XmListAddItems each, in the same run.
//
// Usage: tablelist_bench [--rows N] [--rounds N] [--max-ratio R]
// Prints the medians of wall and processor time (this process and the X
// server).  Opening and sorting each fill the lists once, so the whole
// round is set against two bare fills; with --max-ratio the program exits
// 1 when that ratio of the processor times of all rounds together is
// above R.
#include "tests/bench/list_bench.h"
#include "tests/display/config_widgets.h"

#include <Xm/List.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fields/table.h"
#include "config/fields/tablelist.h"
#include "config/fields/tablelist_x.h"
#include "tests/probe/engine_setup.h"
#include "ui/wiring_x.h"
#include "util/settings.h"
#include "util/table_x.h"
#include "util/widgets_x.h"

namespace {

using listbench::Median;
using listbench::Series;
using listbench::Measure;

constexpr int kColumns = 5;
const char* const kTableId = "1.20.1";

// Cell c (from 1) of row r: columns 2 to 5 in orders of their own.
std::string Cell(int r, int c)
{
    const unsigned mixed = (static_cast<unsigned>(r) * 2654435761u) >> (c * 3);
    switch (c) {
    case 1:
        return std::to_string(r);
    case 2:
        return "host-" + std::to_string(mixed % 100000);
    case 3:
        return std::to_string(mixed % 256) + "." + std::to_string(r % 256) + ".0.1";
    case 4:
        return (mixed % 2 ? "Line " : "line ") + std::to_string(mixed % 9973);
    default:
        return "comment " + std::to_string(r % 97);
    }
}

// A description with one list table of five text columns, and a
// configuration holding its rows.
void WriteFixture(const std::string& dir, int rows)
{
    std::ofstream dsc(dir + "/bench.DSC");
    dsc << "# list dialog benchmark\nVERSION \"ORTEL R4100 4.2\"\nSECTION \"Rows\", \"Bench\"\n"
        << "TABLE " << kTableId << "\n   DESCRIPTION \"Bench rows\", \"Rows\"\n   NUM_COLUMNS " << kColumns << "\n";
    for (int c = 1; c <= kColumns; ++c)
        dsc << "ENTRYFIELD_TEXT " << c << "\n   DESCRIPTION \"Column " << c << "\", \"C" << c << "\"\n";
    std::ofstream cfg(dir + "/bench.cfg", std::ios::binary);
    cfg << "[ORTEL R4100] v4.21 / 12.03.2001\r\n";
    for (int r = 1; r <= rows; ++r) {
        cfg << "  <" << kTableId << ">\r\n";
        for (int c = 1; c <= kColumns; ++c)
            cfg << "    (" << kTableId << "." << r << "." << c << ") = " << Cell(r, c) << "\r\n";
    }
}

int ItemCount(Widget list)
{
    int count = 0;
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto [rows, rounds, maxRatio] = listbench::ParseOptions(argc, argv);
    harness::OpenAppWithMainForm();
    WireConfigDialogUi();
    ProgramSettings().UserLevel = 1;
    ProgramSettings().LanguageName = "English";

    char pattern[] = "/tmp/ortel-tablelist-benchXXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern;
    WriteFixture(dir, rows);
    EngineArgs args;
    args.sysinfo = std::string(ORTEL_TEST_DATA) + "/sysinfo/r4100-dial.txt";
    args.config = dir + "/bench.cfg";
    ProbeDevice device;
    if (LoadDevice(args, device) != 0)
        return 1;
    const std::string title = "gw-bench";
    auto dialog = Create_Config_Dialog(dir + "/bench.DSC", device.info.FeatureWord, device.info.HwMask, true, false,
                                       &title);
    Fill_Config_Dialog(*dialog, std::make_unique<SNMPNode>(*device.tree));
    Popup_Config_Dialog(*dialog);
    harness::Pump(300);
    ConfigField* field = FindConfigField(*dialog, MakeSNMPid(kTableId), 1);
    if (!field) {
        std::printf("no table %s\n", kTableId);
        return 1;
    }

    // The bare program: five plain lists side by side and a scroll bar.
    const listbench::BareLists bareLists = listbench::MakeBareLists("BareBench", kColumns);
    harness::Pump(300);

    Series openMs, linesMs, sortMs, applyMs, bareMs;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        Measure(openMs, [&] {
            PopupListTable(*field);
            Table* t = TableListTable(*field);
            ok = t && harness::PumpUntil([&] { return ItemCount(t->Rows[kColumns - 1]) == rows; }, 60000);
        });
        if (!ok)
            break;
        // The model's share of a fill: the lines of the working copy.
        Measure(linesMs, [&] { ok = static_cast<int>(ListLines(*field).size()) == rows; });
        Table* t = TableListTable(*field);
        // Columns 2 and 4 in turn, so that every round sorts.
        const int column = round % 2 ? 4 : 2;
        Measure(sortMs, [&] {
            harness::Call(t->Headlines[column - 1], XmNactivateCallback);
            ok = harness::PumpUntil([&] { return ItemCount(t->Rows[kColumns - 1]) == rows; }, 60000);
        });
        for (int line = 1; ok && line < t->RowCount(); ++line)
            ok = t->Model.Row(line)[column - 1] <= t->Model.Row(line + 1)[column - 1];
        if (!ok) {
            std::printf("the lines are not sorted by column %d\n", column);
            break;
        }
        Measure(applyMs, [&] {
            harness::Call(harness::Find("*ListOKButton", cfgwidgets::ListDialog(*field)), XmNactivateCallback);
            ok = !AsTabField(*field).ListShown;
        });
        Measure(bareMs, [&] { listbench::FillBareLists(bareLists, rows, [](int r, int c) { return Cell(r, c + 1); }); });
    }
    Destroy_Config_Dialog(std::move(dialog));
    XtDestroyWidget(bareLists.shell);
    std::filesystem::remove_all(dir);
    if (!ok || bareMs.cpu.empty()) {
        std::printf("the list dialog did not show %d rows\n", rows);
        return 1;
    }
    // Processor times (this process and the X server) for the gate, wall
    // times beside them.
    auto both = [](const char* what, const Series& s, const char* note) {
        std::printf("%-22s %8.1f ms wall  %8.1f ms processor (median%s)\n", what, Median(s.wall), Median(s.cpu), note);
    };
    const double open = Median(openMs.cpu), sort = Median(sortMs.cpu), apply = Median(applyMs.cpu),
                 bare = Median(bareMs.cpu);
    // The gate sets the processor time of all rounds together against the
    // bare fills of the same rounds: the rounds take turns with the bare
    // program, so a busy machine weighs on both alike, and one round
    // disturbed (or one bare fill that happened to run alone) does not
    // decide it.
    auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const double sumBare = sum(bareMs.cpu);
    const double ratio = sumBare > 0 ? (sum(openMs.cpu) + sum(sortMs.cpu) + sum(applyMs.cpu)) / (2 * sumBare) : 0;
    const double wallBare = Median(bareMs.wall);
    const double wallRatio =
        wallBare > 0 ? (Median(openMs.wall) + Median(sortMs.wall) + Median(applyMs.wall)) / (2 * wallBare) : 0;
    std::printf("rows %d x %d columns, %d rounds\n", rows, kColumns, rounds);
    both("open the list dialog", openMs, "");
    both("  of it the lines", linesMs, ", the model alone");
    both("sort by a headline", sortMs, "");
    both("apply (list OK)", applyMs, "");
    both("bare XmListAddItems", bareMs, ", one fill");
    std::printf("open / bare fill       %8.2f processor\n", bare > 0 ? open / bare : 0);
    std::printf("sort / bare fill       %8.2f processor\n", bare > 0 ? sort / bare : 0);
    std::printf("ratio                  %8.2f wall  %8.2f processor (open + sort + apply against two fills)\n",
                wallRatio, bare > 0 ? (open + sort + apply) / (2 * bare) : 0);
    std::printf("ratio of all rounds    %8.2f processor (the gate)\n", ratio);
    if (maxRatio > 0 && ratio > maxRatio) {
        std::printf("slower than %.2f times the bare fills\n", maxRatio);
        return 1;
    }
    return 0;
}

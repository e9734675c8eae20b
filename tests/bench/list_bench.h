#pragma once
// What the benchmarks of lists on the display share: the clocks, the
// median, and the yardstick, a bare Motif fill of plain lists side by side
// with one XmListAddItems each.
#include "tests/bench/cpu_clock.h"
#include "tests/display/harness.h"

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/ScrollBar.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "util/widgets_x.h"

namespace listbench {

// --rows N, --rounds N, --max-ratio R (0: no limit).
struct Options {
    int rows = 5000, rounds = 5;
    double maxRatio = 0;
};
inline Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            o.rows = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            o.rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--max-ratio") && i + 1 < argc)
            o.maxRatio = std::atof(argv[++i]);
    }
    return o;
}

using cpuclock::Median;
using cpuclock::Series;

// The step until the server has drawn what it asked for: its wall time and
// the processor time of this process and the server (the gate's figure).
inline void Measure(Series& series, const std::function<void()>& step)
{
    const cpuclock::Stopwatch watch(cpuclock::SelfAndServerMs);
    step();
    harness::Sync();
    XmUpdateDisplay(AppShell);
    harness::Sync();
    series.Add(watch.Stop());
}

// A 600 x 300 dialog "name" with as many plain lists side by side and a
// scroll bar, shown.
struct BareLists {
    Widget shell = nullptr;
    std::vector<Widget> lists;
};
inline BareLists MakeBareLists(const char* name, int columns)
{
    BareLists bare;
    Widget form = CreateShellForm(name, 600, 300, bare.shell);
    XtManageChild(form);
    const int share = 95 / std::max(columns, 1);
    for (int c = 0; c < columns; ++c)
        bare.lists.push_back(XtVaCreateManagedWidget(
            "BareRows", xmListWidgetClass, form, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
            XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, c * share, XmNrightAttachment,
            XmATTACH_POSITION, XmNrightPosition, c * share + share, XmNresizable, False, nullptr));
    XtVaCreateManagedWidget("BareScroller", xmScrollBarWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
                            XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    return bare;
}

// Empties the lists and fills list c with cell(r, c) for rows 1 to rows.
inline void FillBareLists(const BareLists& bare, int rows, const std::function<std::string(int, int)>& cell)
{
    for (std::size_t c = 0; c < bare.lists.size(); ++c) {
        XmListDeleteAllItems(bare.lists[c]);
        std::vector<XmString> items;
        items.reserve(rows);
        for (int r = 1; r <= rows; ++r)
            items.push_back(MakeXmString(cell(r, static_cast<int>(c)).c_str()));
        XmListAddItems(bare.lists[c], items.data(), rows, 0);
        for (XmString s : items)
            XmStringFree(s);
    }
}

}  // namespace listbench

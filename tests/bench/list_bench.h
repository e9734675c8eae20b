#pragma once
// What the benchmarks of lists on the display share: the clock, the
// median, and the yardstick, a bare Motif fill of plain lists side by side
// with one XmListAddItems each.
#include "tests/display/harness.h"

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/ScrollBar.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

inline double WallMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The step's time until the server has drawn what it asked for.
inline double TimeMs(const std::function<void()>& step)
{
    const double start = WallMs();
    step();
    harness::Sync();
    XmUpdateDisplay(AppShell);
    harness::Sync();
    return WallMs() - start;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

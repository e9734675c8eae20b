// Builds the group tree of 500 groups in three levels and switches between
// two groups, beside a bare Motif program that makes the same gadgets (icon
// gadgets with the same resources in an outline container of the same
// looks) and sets the same selection, in the same run.
//
// Usage: grouptree_bench [--rounds N] [--max-ratio R]
// Prints the times and their ratios; with --max-ratio exits 1 when building
// or switching takes more than R times the bare program's processor time
// (this process and the X server).
#include "tests/bench/cpu_clock.h"
#include "tests/display/harness.h"

#include <Xm/Container.h>
#include <Xm/IconG.h>
#include <Xm/ScrolledW.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/device.h"
#include "ui/grouptree_x.h"
#include "ui/mainwin_x.h"
#include "ui/views_x.h"
#include "ui/wiring_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/settings.h"
#include "util/system.h"
#include "util/widgets_x.h"

namespace {

constexpr int kTop = 10, kMiddle = 7, kLeaves = 6;  // 10 + 70 + 420 groups
constexpr int kSwitches = 200;

using cpuclock::Median;
using cpuclock::Series;

// The step until the server has drawn what it asked for.
void Measure(Series& series, Widget w, const std::function<void()>& step)
{
    const cpuclock::Stopwatch watch(cpuclock::SelfAndServerMs);
    step();
    harness::Sync();
    XmUpdateDisplay(w);
    harness::Sync();
    series.Add(watch.Stop());
}

void MakeGroups()
{
    for (int i = 0; i < kTop; ++i) {
        DeviceGroup& top = AddGroup(*RootGroup, "Region " + std::to_string(i), false);
        for (int j = 0; j < kMiddle; ++j) {
            DeviceGroup& middle = AddGroup(top, "Site " + std::to_string(j), false);
            for (int k = 0; k < kLeaves; ++k)
                AddGroup(middle, "Floor " + std::to_string(k), false);
        }
    }
}

// ---- The bare program ------------------------------------------------------------------

struct Bare {
    Widget container = nullptr;
    std::vector<Widget> entries;

    void Make()
    {
        Widget shell = XtVaAppCreateShell("bare", "Bare", topLevelShellWidgetClass, XtDisplay(AppShell), XmNwidth,
                                          100, XmNheight, 400, nullptr);
        Widget scrolled = XtVaCreateManagedWidget("Scrolled", xmScrolledWindowWidgetClass, shell,
                                                  XmNscrollingPolicy, XmAUTOMATIC, nullptr);
        container = XtVaCreateManagedWidget(
            "Tree", xmContainerWidgetClass, scrolled, XmNlayoutType, XmOUTLINE, XmNcollapsedStatePixmap,
            GetPixmap(ePixmap_TreeCollapsed), XmNexpandedStatePixmap, GetPixmap(ePixmap_TreeExpanded),
            XmNoutlineIndentation, 20, XmNselectColor, XmREVERSED_GROUND_COLORS, nullptr);
        XtRealizeWidget(shell);
    }

    Widget Entry(const std::string& name, Widget parent)
    {
        XmString label = XmStringCreateLocalized(const_cast<char*>(name.c_str()));
        Arg args[4];
        Cardinal n = 0;
        XtSetArg(args[n], XmNlabelString, label), ++n;
        XtSetArg(args[n], XmNshadowThickness, 0), ++n;
        XtSetArg(args[n], XmNoutlineState, XmEXPANDED), ++n;
        if (parent)
            XtSetArg(args[n], XmNentryParent, parent), ++n;
        Widget w = XmCreateIconGadget(container, const_cast<char*>("Label"), args, n);
        XmStringFree(label);
        XtManageChild(w);
        if (parent)
            XtVaSetValues(parent, XmNoutlineState, XmEXPANDED, nullptr);
        entries.push_back(w);
        return w;
    }

    void Build()
    {
        Widget root = Entry(RootGroupName, nullptr);
        for (int i = 0; i < kTop; ++i) {
            Widget top = Entry("Region " + std::to_string(i), root);
            for (int j = 0; j < kMiddle; ++j) {
                Widget middle = Entry("Site " + std::to_string(j), top);
                for (int k = 0; k < kLeaves; ++k)
                    Entry("Floor " + std::to_string(k), middle);
            }
        }
    }

    void Destroy()
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            XtDestroyWidget(*it);
        entries.clear();
    }

    void Select(std::size_t i)
    {
        Widget selected[] = {entries[i]};
        XtVaSetValues(container, XmNselectedObjects, selected, XmNselectedObjectCount, 1, nullptr);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    double maxRatio = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--max-ratio"))
            maxRatio = std::atof(argv[i + 1]);
    }

    harness::OpenApp();
    InitDeviceGroups();
    ProgramSettings().TreeView = 0;
    WireGroupTree();
    CreateMainWindow(AppShell);
    AddView_Large(0);
    AddView_Small(1);
    AddView_Detail(2);
    ShowView(DetailViewName);
    MakeGroups();
    ProgramSettings().TreeView = 1;
    ApplyTreeView();  // the menus and callbacks are made once, before timing
    harness::Pump(200);
    Bare bare;
    bare.Make();
    harness::Pump(200);

    DeviceGroup& first = *RootGroup->SubGroups[2]->SubGroups[3];
    DeviceGroup& second = *RootGroup->SubGroups[7]->SubGroups[5]->SubGroups[4];
    // The bare entries in the order they were made: root, then depth first.
    const std::size_t firstBare = 1 + 2 * (1 + kMiddle * (1 + kLeaves)) + 1 + 3 * (1 + kLeaves);
    const std::size_t secondBare = 1 + 7 * (1 + kMiddle * (1 + kLeaves)) + 1 + 5 * (1 + kLeaves) + 1 + 4;

    Series build, bareBuild, change, bareChange;
    for (int r = 0; r < rounds; ++r) {
        DestroyGroupTree(*RootGroup);
        bare.Destroy();
        harness::Pump(50);
        Measure(build, TreeContainer(), [] { BuildGroupTree(*RootGroup); });
        Measure(bareBuild, bare.container, [&] { bare.Build(); });
        Measure(change, TreeContainer(), [&] {
            for (int i = 0; i < kSwitches; ++i)
                SelectGroup(i % 2 ? second : first);
        });
        Measure(bareChange, bare.container, [&] {
            for (int i = 0; i < kSwitches; ++i)
                bare.Select(i % 2 ? secondBare : firstBare);
        });
    }
    // Processor time (this process and the X server) for the gate.
    const double buildRatio = Median(build.cpu) / std::max(1.0, Median(bareBuild.cpu));
    const double changeRatio = Median(change.cpu) / std::max(1.0, Median(bareChange.cpu));
    std::printf("medians of %d rounds: wall time, processor time of this process and the X server\n", rounds);
    std::printf("build 501 entries: tree %.0f ms wall %.0f ms processor, bare %.0f ms wall %.0f ms processor, "
                "processor ratio %.2f\n",
                Median(build.wall), Median(build.cpu), Median(bareBuild.wall), Median(bareBuild.cpu), buildRatio);
    std::printf("%d switches: tree %.0f ms wall %.0f ms processor, bare %.0f ms wall %.0f ms processor, "
                "processor ratio %.2f\n",
                kSwitches, Median(change.wall), Median(change.cpu), Median(bareChange.wall), Median(bareChange.cpu),
                changeRatio);
    if (maxRatio > 0 && (buildRatio > maxRatio || changeRatio > maxRatio)) {
        std::printf("slower than %.2f times the bare program\n", maxRatio);
        return 1;
    }
    return 0;
}

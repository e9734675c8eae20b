// Fills the detail view with a group of many devices and switches between
// two such groups, beside a bare Motif program that makes the same widgets
// (the same four columns, nine widgets a row with the same texts and
// pictures, each placed once where the rows above end) in the same run and
// the same scrolled window; every entry carries its popup menu, as in the
// program.  Then
// the growth: each view filled with G and with 5 G devices (G = N unless
// given), in turns, and the ratio of the two times (5 for a view whose time
// is linear in its entries).
//
// Both fill the list while it is off the screen, and a sort moves the rows
// (the view by the Align menu's procedure, the bare program by placing its
// rows again in the other order).  Each step is timed in wall time, in
// processor time of this process and in processor time of the X server
// (XVFB_PID, from tests/xvfb-run.sh).
//
// Usage: views_bench [--devices N] [--rounds N] [--max-ratio R] [--max-server-ratio S] [--growth G]
//                    [--max-growth X]
// Prints the times; with --max-ratio exits 1 when the view takes more than
// R times the bare program's processor time, with --max-server-ratio when
// it costs the X server more than S times what the bare program costs it
// (plus 20 ms, the server's own noise), with --max-growth when a view's
// time for 5 G devices is more than X times its time for G (least processor
// times).  --growth 0 leaves the growth out.
#include "tests/bench/cpu_clock.h"
#include "tests/display/harness.h"

#include <X11/IntrinsicP.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/ScrolledW.h>
#include <Xm/SeparatoG.h>
#include <Xm/Separator.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "device/device.h"
#include "ui/mainwin_x.h"
#include "ui/view_model.h"
#include "ui/views_x.h"
#include "tests/display/pane_views.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/system.h"
#include "util/widgets_x.h"

namespace {

Widget pane = nullptr;

constexpr auto CpuMs = cpuclock::SelfMs;
using cpuclock::Median;

// Wall time from the start of the step until the server has done its part
// and the events it sent back are handled, the processor time of this
// process over the same stretch (less disturbed by a busy machine), and
// the server's processor time.
struct Times {
    std::vector<double> wall, cpu, server, requests;
};

void TimeMs(Times& times, const std::function<void()>& step)
{
    harness::Sync();
    unsigned long start = GetMilliseconds();
    double cpu = CpuMs();
    double server = cpuclock::ServerMs();
    const unsigned long requests = NextRequest(XtDisplay(pane));
    step();
    harness::Sync();
    XmUpdateDisplay(pane);
    harness::Sync();
    times.wall.push_back(static_cast<double>(MillisecondsBetween(start, GetMilliseconds())));
    times.requests.push_back(static_cast<double>(NextRequest(XtDisplay(pane)) - requests));
    times.cpu.push_back(CpuMs() - cpu);
    times.server.push_back(cpuclock::ServerMs() - server);
}

// "median [least-most]" of a series.
std::string Spread(const std::vector<double>& v, const char* format = "%.1f")
{
    char m[32], lo[32], hi[32];
    std::snprintf(m, sizeof m, format, Median(v));
    std::snprintf(lo, sizeof lo, format, *std::min_element(v.begin(), v.end()));
    std::snprintf(hi, sizeof hi, format, *std::max_element(v.begin(), v.end()));
    return std::string(m) + " [" + lo + "-" + hi + "]";
}

// The ratios of two series taken in turns, pair by pair.
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    return r;
}

void FillGroup(DeviceGroup& group, int n, const char* prefix)
{
    for (int i = 0; i < n; ++i) {
        DevicePtr d = CreateInfoStruct();
        d->Name = prefix + std::to_string(i);
        d->IPAddress = "10." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ".1";
        d->State = static_cast<eDevState>(i % 4);
        if (i % 3)
            d->Description = "room " + std::to_string(i);
        d->Index = i;
        group.Devices.push_back(d);
    }
}

void SelectGroup(DeviceGroup& group, const char* view = DetailViewName)
{
    for (DeviceView* each : ViewList)
        each->RemoveAllEntries();
    CurrGroup = &group;
    PaneViewNamed(view).ActivateView();
}

void EmptyViews()
{
    for (DeviceView* view : ViewList)
        view->RemoveAllEntries();
}

void PrintGrowth(const char* name, const Times (&times)[2])
{
    auto x = [&](const std::vector<double> Times::*what) {
        const double small = Median(times[0].*what);
        return small > 0 ? Median(times[1].*what) / small : 0;
    };
    std::printf("growth: %-9s cpu %7.1f -> %8.1f ms x%-6.2f wall %7.1f -> %8.1f ms x%-6.2f server %7.1f -> %8.1f ms "
                "x%.2f\n",
                name, Median(times[0].cpu), Median(times[1].cpu), x(&Times::cpu), Median(times[0].wall),
                Median(times[1].wall), x(&Times::wall), Median(times[0].server), Median(times[1].server),
                x(&Times::server));
}

// Each view filled from a group of n and of 5 n devices, the sizes taking
// turns at going first; prints the medians and their ratio, and the ratio
// of the least processor times of the rounds (the steadier on a busy
// machine), and returns the largest of the latter.
double Growth(DeviceGroup& small, DeviceGroup& large, int n, int rounds)
{
    std::printf("growth: each view filled with %d and with %d devices, median of %d rounds: processor time of this "
                "process, wall time, processor time of the X server; x = the larger over the smaller\n",
                n, 5 * n, rounds);
    double worst = 0;
    for (const char* name : {DetailViewName, SmallViewName, LargeViewName}) {
        PaneView& view = PaneViewNamed(name);
        XtManageChild(view.TopWidget);
        Times times[2];
        for (int r = 0; r < rounds; ++r)
            for (int k = 0; k < 2; ++k) {
                const int size = (r + k) % 2;
                TimeMs(times[size], [&] { SelectGroup(size ? large : small, name); });
                EmptyViews();
            }
        XtUnmanageChild(view.TopWidget);
        view.DeactivateView();
        const double least = *std::min_element(times[1].cpu.begin(), times[1].cpu.end()) /
                             *std::min_element(times[0].cpu.begin(), times[0].cpu.end());
        PrintGrowth(name, times);
        worst = std::max(worst, least);
    }
    return worst;
}

// ---- The bare program: the same widgets, nothing else ----------------------------------------

struct BareList {
    Widget top = nullptr;
    Widget columns[4] = {};
    Widget heads[4] = {};
    Widget seps[4] = {};
    std::vector<std::vector<Widget>> column;  // per column: every row's widgets

    void Make()
    {
        top = XmCreateForm(pane, const_cast<char*>("BareContainer"), nullptr, 0);
        const char* names[] = {"NameLab", "DescrLab", "AddressLab", "StateLab"};
        for (int c = 0; c < 4; ++c) {
            Args col;
            col.Add(XmNtopAttachment, XmATTACH_FORM);
            col.Add(XmNbottomAttachment, XmATTACH_FORM);
            if (c == 0)
                SetPosAttachments(col, 0, -1, -1, -1);
            else
                AttachLeftWidget(col, columns[c - 1], 0);
            if (c == 3)
                SetPosAttachments(col, -1, -1, 100, -1);
            col.Add(XmNresizePolicy, XmRESIZE_NONE);
            col.Add(XmNmarginWidth, 0);
            col.Add(XmNmarginHeight, 0);
            columns[c] = XmCreateDrawingArea(top, const_cast<char*>("Column"), col.List(), col.Count());
            heads[c] = XtVaCreateManagedWidget(names[c], xmPushButtonWidgetClass, columns[c], nullptr);
            seps[c] = XtVaCreateManagedWidget("TopSep", xmSeparatorWidgetClass, columns[c], nullptr);
            XtManageChild(columns[c]);
        }
    }

    static XtWidgetGeometry Size(Widget w)
    {
        XtWidgetGeometry g{};
        XtQueryGeometry(w, nullptr, &g);
        return g;
    }

    static Widget Label(Widget parent, const std::string& text, Pixel fg)
    {
        XmString s = MakeXmString(text.c_str());
        Args a;
        a.Add(XmNmarginHeight, 5);
        a.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        a.Add(XmNlabelString, reinterpret_cast<XtArgVal>(s));
        if (fg)
            a.Add(XmNforeground, fg);
        Widget w = XmCreateLabel(parent, const_cast<char*>("Label"), a.List(), a.Count());
        XmStringFree(s);
        return w;
    }

    // Makes the rows, sizes the columns to their widest rows, then places
    // every widget once and manages each column's widgets together, all
    // while the list is off the screen.
    void Fill(const DeviceGroup& group)
    {
        XtSetMappedWhenManaged(top, False);
        column.assign(4, {});
        struct Row {
            Widget sym, sep[4], label[4];
            int height;
        };
        std::vector<Row> rows;
        rows.reserve(group.Devices.size());
        int widths[4] = {}, head = 0;
        for (int c = 0; c < 4; ++c) {
            widths[c] = Size(heads[c]).width;
            head = std::max(head, Size(heads[c]).height + Size(seps[c]).height);
        }
        int height = head;
        for (const DevicePtr& d : group.Devices) {
            Row row{};
            const std::string texts[4] = {EntryNameText(*d), DescriptionIsBlank(*d) ? "Mg" : d->Description,
                                          GetAddressText(*d), StateText(d->State)};
            row.sym = XtVaCreateWidget("SymLabel", xmLabelWidgetClass, columns[0], XmNlabelType, XmPIXMAP,
                                       XmNmarginWidth, 2, XmNmarginHeight, 0, XmNlabelPixmap,
                                       GetPixmap(ePixmap_SmallDevice + GetSmallIconIndex(*d)), nullptr);
            int sepHeight = 0, labelHeight = Size(row.sym).height;
            for (int c = 0; c < 4; ++c) {
                row.sep[c] = XtVaCreateWidget("Sep", xmSeparatorGadgetClass, columns[c], nullptr);
                Pixel fg = 0;
                if (c == 1)
                    XtVaGetValues(row.label[0], XmNforeground, &fg, nullptr);
                row.label[c] = Label(columns[c], texts[c], fg);
                const XtWidgetGeometry label = Size(row.label[c]);
                sepHeight = std::max(sepHeight, static_cast<int>(Size(row.sep[c]).height));
                labelHeight = std::max(labelHeight, static_cast<int>(label.height));
                widths[c] = std::max(widths[c], (c ? 0 : Size(row.sym).width) + label.width + 8);
            }
            row.height = sepHeight + labelHeight;
            height += row.height;
            rows.push_back(row);
        }
        for (int c = 0; c < 4; ++c)
            XtVaSetValues(columns[c], XmNwidth, static_cast<Dimension>(widths[c]), XmNheight,
                          static_cast<Dimension>(height), nullptr);
        Widget clip = nullptr;
        Dimension width = 0;
        XtVaGetValues(pane, XmNclipWindow, &clip, nullptr);
        XtVaGetValues(clip, XmNwidth, &width, nullptr);
        XtVaSetValues(top, XmNwidth, static_cast<Dimension>(width - 7), nullptr);
        for (int c = 0; c < 4; ++c) {
            Dimension w = 0;
            XtVaGetValues(columns[c], XmNwidth, &w, nullptr);
            XtConfigureWidget(heads[c], 0, 0, w, Size(heads[c]).height, 0);
            XtConfigureWidget(seps[c], 0, Size(heads[c]).height, w, Size(seps[c]).height, 0);
            int y = head;
            for (const Row& row : rows) {
                const Dimension sepHeight = Size(row.sep[c]).height;
                XtConfigureWidget(row.sep[c], 0, static_cast<Position>(y), w, sepHeight, 0);
                int left = 0;
                if (c == 0) {
                    const XtWidgetGeometry sym = Size(row.sym);
                    XtConfigureWidget(row.sym, 0, static_cast<Position>(y + sepHeight), sym.width, sym.height, 0);
                    left = sym.width;
                    column[0].push_back(row.sym);
                }
                XtConfigureWidget(row.label[c], static_cast<Position>(left), static_cast<Position>(y + sepHeight),
                                  static_cast<Dimension>(w - left - 8), Size(row.label[c]).height, 0);
                column[static_cast<std::size_t>(c)].push_back(row.sep[c]);
                column[static_cast<std::size_t>(c)].push_back(row.label[c]);
                y += row.height;
            }
        }
        for (auto& widgets : column)
            if (!widgets.empty())
                XtManageChildren(widgets.data(), static_cast<Cardinal>(widgets.size()));
        XtSetMappedWhenManaged(top, True);
    }

    // Places the rows again in the reverse order (a sort), off the screen.
    void Reverse()
    {
        XtSetMappedWhenManaged(top, False);
        for (int c = 0; c < 4; ++c) {
            auto& widgets = column[static_cast<std::size_t>(c)];
            const std::size_t per = c ? 2 : 3;  // widgets a row in this column
            const std::size_t rows = widgets.size() / per;
            std::vector<Position> tops;
            for (std::size_t r = 0; r < rows; ++r)
                tops.push_back(widgets[r * per]->core.y);
            std::vector<Widget> reversed;
            int y = tops.empty() ? 0 : tops.front();
            for (std::size_t r = rows; r-- > 0;) {
                const std::size_t at = r * per;
                const int height = (r + 1 < rows ? tops[r + 1] : widgets[at + per - 1]->core.y +
                                                                     widgets[at + per - 1]->core.height) -
                                   tops[r];
                for (std::size_t k = 0; k < per; ++k) {
                    Widget w = widgets[at + k];
                    XtConfigureWidget(w, w->core.x, static_cast<Position>(y + (w->core.y - tops[r])), w->core.width,
                                      w->core.height, 0);
                    reversed.push_back(w);
                }
                y += height;
            }
            widgets = reversed;
        }
        XtSetMappedWhenManaged(top, True);
    }

    void Empty()
    {
        XtSetMappedWhenManaged(top, False);
        for (int c = 3; c >= 0; --c) {
            auto& widgets = column[static_cast<std::size_t>(c)];
            if (!widgets.empty())
                XtUnmanageChildren(widgets.data(), static_cast<Cardinal>(widgets.size()));
        }
        for (auto& widgets : column)
            for (Widget w : widgets)
                XtDestroyWidget(w);
        column.assign(4, {});
        XtSetMappedWhenManaged(top, True);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int devices = 1000;
    int rounds = 5;
    double maxRatio = 0, maxGrowth = 0, maxServerRatio = 0;
    int growthDevices = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--devices"))
            devices = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-ratio"))
            maxRatio = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-server-ratio"))
            maxServerRatio = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--growth"))
            growthDevices = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-growth"))
            maxGrowth = std::atof(argv[i + 1]);
    }

    harness::OpenApp();
    InitDeviceGroups();
    CreateMainWindow(AppShell);
    pane = ViewPane();
    AddView_Large(0);
    AddView_Small(1);
    PaneView& detail = AddView_Detail(2);
    harness::Pump(300);

    DeviceGroup& a = *RootGroup;
    DeviceGroup& b = AddGroup(*RootGroup, "b", false);
    FillGroup(a, devices, "a");
    FillGroup(b, devices, "b");

    // The view and the bare program take turns, so that both meet the same
    // server and the same load.
    BareList bare;
    bare.Make();
    Times viewFill, viewSwitch, viewSort, bareFill, bareSwitch, bareSort;
    for (int r = 0; r < rounds; ++r) {
        DeviceGroup& first = r % 2 ? b : a;
        DeviceGroup& second = r % 2 ? a : b;

        XtManageChild(detail.TopWidget);
        TimeMs(viewFill, [&] { SelectGroup(first); });
        TimeMs(viewSwitch, [&] { SelectGroup(second); });
        SortDevices(0);  // by name: the order of the group
        TimeMs(viewSort, [&] { SortDevices(1); });  // by description: nearly every row moves
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        XtUnmanageChild(detail.TopWidget);

        XtManageChild(bare.top);
        TimeMs(bareFill, [&] { bare.Fill(first); });
        TimeMs(bareSwitch, [&] {
            bare.Empty();
            bare.Fill(second);
        });
        TimeMs(bareSort, [&] { bare.Reverse(); });
        bare.Empty();
        XtUnmanageChild(bare.top);
    }

    std::printf("%d devices, %d rounds in turns: median [least-most] of wall time, processor time of this process "
                "and of the X server; ratios pair by pair\n",
                devices, rounds);
    double ratio = 0, serverExcess = 0;
    auto report = [&](const char* what, const Times& view, const Times& bareTimes) {
        std::printf("%-7s detail view wall %s ms  cpu %s ms  server %s ms  %.0f requests\n", what,
                    Spread(view.wall).c_str(), Spread(view.cpu).c_str(), Spread(view.server).c_str(),
                    Median(view.requests));
        std::printf("%-7s bare Motif  wall %s ms  cpu %s ms  server %s ms  %.0f requests\n", "",
                    Spread(bareTimes.wall).c_str(), Spread(bareTimes.cpu).c_str(), Spread(bareTimes.server).c_str(),
                    Median(bareTimes.requests));
        std::printf("%-7s ratio       wall %s  cpu %s  server %s\n", "", Spread(Ratios(view.wall, bareTimes.wall), "%.2f").c_str(),
                    Spread(Ratios(view.cpu, bareTimes.cpu), "%.2f").c_str(),
                    Spread(Ratios(view.server, bareTimes.server), "%.2f").c_str());
        ratio = std::max(ratio, Median(view.cpu) / Median(bareTimes.cpu));
        serverExcess = std::max(serverExcess, (Median(view.server) - 20) / std::max(Median(bareTimes.server), 1.0));
    };
    report("fill:", viewFill, bareFill);
    report("switch:", viewSwitch, bareSwitch);
    report("sort:", viewSort, bareSort);
    int status = 0;
    if (maxRatio > 0 && ratio > maxRatio) {
        std::printf("slower than %.2f times the bare program\n", maxRatio);
        status = 1;
    }
    if (maxServerRatio > 0 && serverExcess > maxServerRatio) {
        std::printf("costs the X server more than %.2f times what the bare program costs it\n", maxServerRatio);
        status = 1;
    }

    if (growthDevices < 0)
        growthDevices = devices;
    if (growthDevices == 0)
        return status;
    DeviceGroup& one = AddGroup(*RootGroup, "one", false);
    DeviceGroup& five = AddGroup(*RootGroup, "five", false);
    FillGroup(one, growthDevices, "g");
    FillGroup(five, 5 * growthDevices, "f");
    const double growth = Growth(one, five, growthDevices, rounds);
    // The bare list's widgets grow the same way: what the toolkit itself
    // adds per widget as there are more of them.
    {
        XtManageChild(bare.top);
        Times times[2];
        for (int r = 0; r < rounds; ++r)
            for (int k = 0; k < 2; ++k) {
                const int size = (r + k) % 2;
                TimeMs(times[size], [&] { bare.Fill(size ? five : one); });
                bare.Empty();
            }
        XtUnmanageChild(bare.top);
        PrintGrowth("bare", times);
    }
    if (maxGrowth > 0 && growth > maxGrowth) {
        std::printf("a view takes more than %.2f times as long for five times the devices\n", maxGrowth);
        status = 1;
    }
    return status;
}

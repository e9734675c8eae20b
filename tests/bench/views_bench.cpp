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
// Usage: views_bench [--devices N] [--rounds N] [--max-ratio R] [--growth G] [--max-growth X]
// Prints the times; with --max-ratio exits 1 when the view is slower than
// R times the bare program, with --max-growth when a view's time for 5 G
// devices is more than X times its time for G (least processor times).  --growth 0 leaves the
// growth out.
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
#include <functional>
#include <string>
#include <vector>

#include "device/device.h"
#include "ui/mainwin_x.h"
#include "ui/view_model.h"
#include "ui/views_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/system.h"
#include "util/widgets_x.h"

namespace {

Widget pane = nullptr;

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall time from the start of the step until the server has done its part
// and the events it sent back are handled, and the processor time of this
// process over the same stretch (less disturbed by a busy machine).
struct Times {
    std::vector<double> wall, cpu;
};

void TimeMs(Times& times, const std::function<void()>& step)
{
    unsigned long start = GetMilliseconds();
    double cpu = CpuMs();
    step();
    harness::Sync();
    XmUpdateDisplay(pane);
    harness::Sync();
    times.wall.push_back(static_cast<double>(MillisecondsBetween(start, GetMilliseconds())));
    times.cpu.push_back(CpuMs() - cpu);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    FindView(view)->ActivateView();
}

void EmptyViews()
{
    for (DeviceView* view : ViewList)
        view->RemoveAllEntries();
}

// Each view filled from a group of n and of 5 n devices, the sizes taking
// turns at going first; prints the medians and their ratio, and the ratio
// of the least processor times of the rounds (the steadier on a busy
// machine), and returns the largest of the latter.
double Growth(DeviceGroup& small, DeviceGroup& large, int n, int rounds)
{
    std::printf("growth: each view filled with %d and with %d devices, median of %d rounds (processor time; wall "
                "time)\n",
                n, 5 * n, rounds);
    double worst = 0;
    for (const char* name : {DetailViewName, SmallViewName, LargeViewName}) {
        PaneView& view = *FindView(name);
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
        const double cpu = Median(times[1].cpu) / Median(times[0].cpu);
        const double wall = Median(times[1].wall) / Median(times[0].wall);
        const double least = *std::min_element(times[1].cpu.begin(), times[1].cpu.end()) /
                             *std::min_element(times[0].cpu.begin(), times[0].cpu.end());
        std::printf("growth: %-9s %7.1f ms -> %8.1f ms (%7.1f -> %8.1f)   x%.2f (x%.2f; least x%.2f)\n", name,
                    Median(times[0].cpu), Median(times[1].cpu), Median(times[0].wall), Median(times[1].wall), cpu,
                    wall, least);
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
    // every widget once and manages each column's widgets together.
    void Fill(const DeviceGroup& group)
    {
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
    }

    void Empty()
    {
        for (int c = 3; c >= 0; --c) {
            auto& widgets = column[static_cast<std::size_t>(c)];
            if (!widgets.empty())
                XtUnmanageChildren(widgets.data(), static_cast<Cardinal>(widgets.size()));
        }
        for (auto& widgets : column)
            for (Widget w : widgets)
                XtDestroyWidget(w);
        column.assign(4, {});
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int devices = 1000;
    int rounds = 5;
    double maxRatio = 0, maxGrowth = 0;
    int growthDevices = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--devices"))
            devices = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-ratio"))
            maxRatio = std::atof(argv[i + 1]);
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
    Times viewFill, viewSwitch, bareFill, bareSwitch;
    for (int r = 0; r < rounds; ++r) {
        DeviceGroup& first = r % 2 ? b : a;
        DeviceGroup& second = r % 2 ? a : b;

        XtManageChild(detail.TopWidget);
        TimeMs(viewFill, [&] { SelectGroup(first); });
        TimeMs(viewSwitch, [&] { SelectGroup(second); });
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        XtUnmanageChild(detail.TopWidget);

        XtManageChild(bare.top);
        TimeMs(bareFill, [&] { bare.Fill(first); });
        TimeMs(bareSwitch, [&] {
            bare.Empty();
            bare.Fill(second);
        });
        bare.Empty();
        XtUnmanageChild(bare.top);
    }

    std::printf("%d devices, median of %d rounds (wall time; processor time of this process)\n", devices, rounds);
    double ratio = 0;
    auto report = [&](const char* what, const Times& view, const Times& bareTimes) {
        const double vw = Median(view.wall), bw = Median(bareTimes.wall);
        const double vc = Median(view.cpu), bc = Median(bareTimes.cpu);
        std::printf("%-7s detail view %7.1f ms (%7.1f)   bare Motif %7.1f ms (%7.1f)   ratio %.2f (%.2f)\n", what,
                    vw, vc, bw, bc, vw / bw, vc / bc);
        ratio = std::max(ratio, vc / bc);
    };
    report("fill:", viewFill, bareFill);
    report("switch:", viewSwitch, bareSwitch);
    int status = 0;
    if (maxRatio > 0 && ratio > maxRatio) {
        std::printf("slower than %.2f times the bare program\n", maxRatio);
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
        std::printf("growth: %-9s %7.1f ms -> %8.1f ms (%7.1f -> %8.1f)   x%.2f (x%.2f)\n", "bare", Median(times[0].cpu),
                    Median(times[1].cpu), Median(times[0].wall), Median(times[1].wall),
                    Median(times[1].cpu) / Median(times[0].cpu), Median(times[1].wall) / Median(times[0].wall));
    }
    if (maxGrowth > 0 && growth > maxGrowth) {
        std::printf("a view takes more than %.2f times as long for five times the devices\n", maxGrowth);
        status = 1;
    }
    return status;
}

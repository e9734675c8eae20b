// The checks at start of the listed devices whose check flag is set, with
// the program's main window and views on a display of its own, on the test
// LAN where the addresses from 192.0.2.201 on answer nothing: one box names
// every device that did not answer, each view's icon shows the state the
// check left at once, one Cancel in the wait box ends every check still to
// come, and the group tree pane is up before the checks.
#include <gtest/gtest.h>  // before the X headers, which define None
#include <X11/Xutil.h>
#include <Xm/MessageB.h>

#include <chrono>
#include <string>
#include <vector>

#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "tests/display/harness.h"
#include "tests/net/devsim_host.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "ui/mainwin_x.h"
#include "ui/startup_x.h"
#include "ui/views_x.h"
#include "tests/display/pane_views.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A listed device whose check flag is set, not checked yet, as the list
// files leave it.
DevicePtr Listed(const std::string& name, const std::string& address, int timeout)
{
    DevicePtr d = CreateInfoStruct();
    d->Name = name;
    d->IPAddress = address;
    d->Timeout = timeout;
    d->CheckOnAdd = 1;
    ListDevice(d);
    return d;
}

// Ten devices that are switched off.
std::vector<DevicePtr> SwitchedOff(int timeout)
{
    std::vector<DevicePtr> off;
    for (int k = 1; k <= 10; ++k)
        off.push_back(Listed("off" + std::to_string(k), "192.0.2." + std::to_string(200 + k), timeout));
    return off;
}

// What the window of w shows, pixel by pixel.
std::vector<unsigned long> Drawn(Widget w)
{
    harness::Settle();
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(XtDisplay(w), XtWindow(w), 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// The icons of the entries of a view, in list order.
std::vector<Widget> Icons(const char* view)
{
    WidgetList children = nullptr;
    Cardinal count = 0;
    const bool detail = std::string(view) == DetailViewName;
    Widget parent = PaneViewNamed(view).TopWidget;
    if (detail)
        parent = XtNameToWidget(parent, "NameForm");
    XtVaGetValues(parent, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    std::vector<Widget> icons;
    for (Cardinal i = 0; i < count; ++i) {
        Widget icon = detail ? children[i] : XtNameToWidget(children[i], "SymLabel");
        if (icon && std::string(XtName(icon)) == "SymLabel" && XtIsManaged(icon))
            icons.push_back(icon);
    }
    return icons;
}

// The detail view's icon of the row at pos.
Widget DetailIcon(std::size_t pos)
{
    std::vector<Widget> icons = Icons(DetailViewName);
    return pos < icons.size() ? icons[pos] : nullptr;
}

// The main window and its views stay open from one test to the next.
class StartupChecks : public ProgramStateTest {
protected:
    StartupChecks() : ProgramStateTest(KeepState::kWindow) {}

    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        // Wide, so that a box in its middle leaves the icons free.
        harness::OpenMainWindow(1200, 500);
        WireSysinfoBoxes();
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        InitDeviceGroups();
        ShowView(DetailViewName);
        ProgramSettings().AutoSearch = 0;
    }
    void TearDown() override
    {
        harness::HideShownBoxes();
        ProgramSettings().TreeView = 0;
        ApplyTreeView();
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        harness::Settle();
        ProgramStateTest::TearDown();
    }
};

TEST_F(StartupChecks, OneBoxNamesEveryDeviceThatDidNotAnswer)
{
    std::vector<DevicePtr> off = SwitchedOff(1);
    DevsimHost sim({}, 0, "answering");
    DevicePtr answering = Listed("answering", sim.Addr(), 3);
    StartupWork(nullptr, nullptr);

    EXPECT_EQ(answering->State, eDevState_Ok);
    for (const DevicePtr& d : off)
        EXPECT_EQ(d->State, eDevState_Bad) << d->NameText();
    const std::vector<Widget> shown = harness::ShownBoxesNamed(AppRes.sysinffailtitle);
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = harness::MessageLines(shown.front());
    const std::string head = FormatText(AppRes.notreachallmsg, 10, "");
    EXPECT_EQ(text.rfind(head.substr(0, head.find('\n')), 0), 0u) << text;
    for (const DevicePtr& d : off) {
        std::string named = FormatText(AppRes.notreachnamemsg, d->NameText().c_str(), d->IPAddress.c_str(), "");
        named.resize(named.find('\n'));
        EXPECT_NE(text.find(named), std::string::npos) << named << " in\n" << text;
    }
    EXPECT_EQ(text.find("answering"), std::string::npos) << text;
    harness::Screenshot(XtParent(shown.front()), "startup_checks_not_reachable");

    // Every switched-off device shows the icon of its state, the first one
    // as the last one.
    ASSERT_TRUE(DetailIcon(0) && DetailIcon(9));
    EXPECT_EQ(Drawn(DetailIcon(0)), Drawn(DetailIcon(9)));
    EXPECT_NE(Drawn(DetailIcon(0)), Drawn(DetailIcon(10))) << "the answering device's icon";
}

// A check the user starts (Check all), in each view: the icons of the
// devices that did not answer are drawn at once as that of a device listed
// not reachable.
TEST_F(StartupChecks, EveryViewsIconFollowsTheCheck)
{
    for (const char* view : {LargeViewName, SmallViewName, DetailViewName}) {
        SCOPED_TRACE(view);
        for (DeviceView* v : ViewList)
            v->RemoveAllEntries();
        InitDeviceGroups();
        ShowView(view);
        Listed("off1", "192.0.2.201", 1);
        Listed("off2", "192.0.2.202", 1);
        CheckAll();
        DevicePtr listed = CreateInfoStruct();
        listed->Name = "listed";
        listed->IPAddress = "192.0.2.203";
        listed->State = eDevState_Bad;
        listed->CheckOnAdd = 0;
        AddDevice(listed, false);
        const std::vector<Widget> icons = Icons(view);
        ASSERT_EQ(icons.size(), 3u);
        EXPECT_EQ(Drawn(icons[0]), Drawn(icons[2]));
        EXPECT_EQ(Drawn(icons[1]), Drawn(icons[2]));
        harness::HideShownBoxes();
    }
}

// One Cancel: the checks end there, every device stays listed unchecked.
// The group tree pane was up before the first check.
TEST_F(StartupChecks, OneCancelEndsTheChecksAndTheTreeShowsFirst)
{
    std::vector<DevicePtr> off = SwitchedOff(30);
    ProgramSettings().TreeView = 1;
    bool treeUp = false;
    harness::After(1500, [&] {
        treeUp = harness::Viewable(harness::Find("*ScrTreeWindow", MainWindowForm()));
        // A real click on the wait box's Cancel button.
        Widget cancel = XmMessageBoxGetChild(harness::ShownBox(AppRes.waittitle), XmDIALOG_CANCEL_BUTTON);
        Position x = 0, y = 0;
        XtTranslateCoords(cancel, 5, 5, &x, &y);
        harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    });
    const auto start = Clock::now();
    StartupWork(nullptr, nullptr);
    EXPECT_LT(Seconds(start), 15.0);  // no device's 30 s time-out was waited out
    EXPECT_TRUE(treeUp);

    EXPECT_EQ(CurrGroup->Devices.size(), off.size());
    for (const DevicePtr& d : off)
        EXPECT_EQ(d->State, eDevState_Unknown) << d->NameText();
    EXPECT_FALSE(harness::BoxShown(AppRes.waittitle));
    EXPECT_FALSE(harness::BoxShown(AppRes.sysinffailtitle));
}

}  // namespace

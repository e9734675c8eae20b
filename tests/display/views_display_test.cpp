// The three device views on a real display: entries in step with the list
// through every change, shown or hidden; icons and texts; clicks with
// xdotool; the View menu's toggles; drag sources; screenshots.
#include "tests/display/harness.h"
#include "tests/display/popup_driver.h"

#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToggleB.h>
#include <Xm/Transfer.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "device/device.h"
#include "tests/display/command_intercept.h"
#include "tests/support/program_state.h"
#include "ui/mainwin_x.h"
#include "ui/view_model.h"
#include "ui/views_x.h"
#include "tests/display/pane_views.h"
#include "ui/wiring.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/dragids.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

using harness::LabelText;

// What selecting another group does to the views.
void SelectGroup(DeviceGroup& group, const char* shown)
{
    for (DeviceView* view : ViewList)
        view->RemoveAllEntries();
    CurrGroup->IsCurrent = 0;
    CurrGroup = &group;
    group.IsCurrent = 1;
    PaneViewNamed(shown).ActivateView();
}

std::vector<std::string> configured;

// The main window with the views registered as main does: large, small,
// detail.
void OpenViews()
{
    // Room for every row the tests click on.
    harness::OpenMainWindow(700, 500);
    // The double click's command records its device instead.
    command_intercept::Install(AppContext);
    command_intercept::Current() = [](const command_intercept::Invocation& call) {
        if (call.name != "Configure")
            return false;
        configured.push_back(call.device ? call.device->NameText() : "");
        return true;
    };
}

// A pointer of its own to a listed device: RemoveDevice and
// MoveDeviceToGroup unlink the device before they are done with their
// argument, so they must not get the list's own element.
DevicePtr At(const DevicePtr& listed)
{
    return listed;
}

DevicePtr Device(const char* name, const char* ip, eDevState state = eDevState_Ok)
{
    DevicePtr d = CreateInfoStruct();
    if (name)
        d->Name = name;
    d->IPAddress = ip;
    d->State = state;
    d->CheckOnAdd = 0;
    return d;
}

// The main window and its views stay open from one test to the next.
class Views : public ProgramStateTest {
protected:
    Views() : ProgramStateTest(KeepState::kWindow) {}
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        OpenViews();
        ProgramSettings().AutoAlign = 0;
        ProgramSettings().LastSort = 0;
        ShowView(DetailViewName);
        configured.clear();
    }
    void TearDown() override
    {
        // The views let go of this test's devices before the reset drops them.
        EmptyViews();
        ProgramStateTest::TearDown();
    }

    static void EmptyViews()
    {
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
    }

    // An empty root group shown in the detail view.
    static void Reset()
    {
        EmptyViews();
        InitDeviceGroups();
        ShowView(DetailViewName);
        configured.clear();
    }

    static void AddNamed(std::initializer_list<const char*> names)
    {
        int n = 1;
        for (const char* name : names) {
            std::string ip = "10.0.0." + std::to_string(n++);
            AddDevice(Device(name, ip.c_str()), false);
        }
    }

    static std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        for (const DevicePtr& d : CurrGroup->Devices)
            names.push_back(EntryNameText(*d));
        return names;
    }

    static Widget Top(const char* view) { return PaneViewNamed(view).TopWidget; }

    // The entry forms of an icon view in their order in the row-column.
    static std::vector<Widget> IconForms(const char* view)
    {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(Top(view), XmNchildren, &children, XmNnumChildren, &count, nullptr);
        std::vector<Widget> forms;
        for (Cardinal i = 0; i < count; ++i)
            forms.push_back(children[i]);
        return forms;
    }

    static std::vector<std::string> IconNames(const char* view)
    {
        std::vector<std::string> names;
        for (Widget form : IconForms(view)) {
            EXPECT_TRUE(XtIsManaged(form));
            names.push_back(LabelText(XtNameToWidget(form, "NameLabel")));
        }
        return names;
    }

    // The labels of one detail column, top to bottom.  Each row is a
    // separator across the column and right under it its label, which ends
    // 8 pixels short of the column's edge; the rows begin under the header
    // separator and no row overlaps the one above.  Fails on a widget out
    // of its place.
    static std::vector<Widget> DetailColumn(const char* column, const char* header, const char* sep,
                                            const char* label)
    {
        Widget col = XtNameToWidget(Top(DetailViewName), column);
        const harness::Geometry headerSep = harness::GeometryOf(XtNameToWidget(col, header));
        const int width = harness::GeometryOf(col).width;
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(col, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        std::vector<std::pair<int, Widget>> seps;  // by their places
        std::map<int, Widget> labelAt;             // by their tops
        for (Cardinal i = 0; i < count; ++i) {
            Widget w = children[i];
            std::string name = XtName(w);
            const harness::Geometry g = harness::GeometryOf(w);
            if (name == sep) {
                EXPECT_EQ(g.x, 0) << column;
                EXPECT_EQ(g.width, width) << "a separator short of the column " << column;
                seps.emplace_back(g.y, w);
            } else if (name == label) {
                EXPECT_EQ(g.x + g.width, width - 8) << "a label out of its place in " << column;
                EXPECT_EQ(labelAt.count(g.y), 0u) << "two labels at one place in " << column;
                labelAt[g.y] = w;
            }
        }
        std::sort(seps.begin(), seps.end());
        std::vector<Widget> labels;
        int below = headerSep.y + headerSep.height;  // where the row above ends
        for (const auto& [y, w] : seps) {
            EXPECT_GE(y, below) << "rows overlap in " << column;
            auto found = labelAt.find(y + harness::GeometryOf(w).height);
            if (found == labelAt.end()) {
                ADD_FAILURE() << "a separator without its label in " << column;
                continue;
            }
            labels.push_back(found->second);
            below = found->first + harness::GeometryOf(found->second).height;
        }
        EXPECT_EQ(labelAt.size(), seps.size()) << "stray rows in " << column;
        return labels;
    }

    // The rows of the four columns lie side by side: each row's labels
    // start at one height, and each row begins where the one above ends.
    static void ExpectRowsLineUp()
    {
        std::vector<Widget> columns[] = {DetailNames(),
                                         DetailColumn("DescrForm", "TopDescrSep", "DescSep", "DescLabel"),
                                         DetailColumn("AddressForm", "TopAddressSep", "AddrSep", "AddrLabel"),
                                         DetailColumn("StateForm", "TopStateSep", "StateSep", "StateLabel")};
        for (const auto& column : columns)
            ASSERT_EQ(column.size(), columns[0].size());
        for (std::size_t row = 0; row < columns[0].size(); ++row) {
            const harness::Geometry name = harness::GeometryOf(columns[0][row]);
            for (const auto& column : columns)
                EXPECT_EQ(harness::GeometryOf(column[row]).y, name.y) << "row " << row;
            if (row + 1 < columns[0].size()) {
                // The next row's label sits right under this row and its
                // separator.
                const harness::Geometry next = harness::GeometryOf(columns[0][row + 1]);
                EXPECT_GT(next.y, name.y + name.height) << "row " << row;
                EXPECT_LE(next.y, name.y + name.height + 4) << "row " << row;
            }
        }
    }

    static std::vector<std::string> Texts(const std::vector<Widget>& labels)
    {
        std::vector<std::string> texts;
        for (Widget w : labels)
            texts.push_back(LabelText(w));
        return texts;
    }

    static std::vector<Widget> DetailNames() { return DetailColumn("NameForm", "TopNameSep", "NameSep", "NameLabel"); }

    // Every view's entries against the list: the shown view holds every
    // device in list order, a hidden one the devices it held, in list order.
    static void ExpectInStep(const char* shown)
    {
        std::vector<std::string> all = ListNames();
        for (const char* view : {LargeViewName, SmallViewName, DetailViewName}) {
            unsigned bit = view == LargeViewName ? 1 : view == SmallViewName ? 2 : 4;
            std::vector<std::string> held;
            for (const DevicePtr& d : CurrGroup->Devices)
                if (d->ViewMask & bit)
                    held.push_back(EntryNameText(*d));
            if (view == shown) {
                EXPECT_EQ(held, all) << view;
            }
            std::vector<std::string> entries =
                view == DetailViewName ? Texts(DetailNames()) : IconNames(view);
            EXPECT_EQ(entries, held) << view;
        }
        // The other columns run with the name column.
        std::vector<std::string> addresses;
        for (const DevicePtr& d : CurrGroup->Devices)
            if (d->ViewMask & 4)
                addresses.push_back(GetAddressText(*d));
        EXPECT_EQ(Texts(DetailColumn("AddressForm", "TopAddressSep", "AddrSep", "AddrLabel")), addresses);
        EXPECT_EQ(DetailColumn("DescrForm", "TopDescrSep", "DescSep", "DescLabel").size(), addresses.size());
        EXPECT_EQ(DetailColumn("StateForm", "TopStateSep", "StateSep", "StateLabel").size(), addresses.size());
    }

    static bool Highlighted(Widget nameLabel)
    {
        Pixel fg = 0, bg = 0;
        XtVaGetValues(Top(DetailViewName), XmNbackground, &bg, nullptr);
        XtVaGetValues(nameLabel, XmNforeground, &fg, nullptr);
        return fg == bg;
    }

    static std::string DetailHighlights()
    {
        std::string marks;
        for (Widget w : DetailNames())
            marks += Highlighted(w) ? '1' : '0';
        return marks;
    }

    static std::string Marks()
    {
        std::string marks;
        for (const DevicePtr& d : CurrGroup->Devices)
            marks += d->Marked ? '1' : '0';
        return marks;
    }

    // Button 1 on a name label with xdotool, with the modifier key held
    // when one is given; the click must change the marks.
    // Lets the rows' double-click time pass on the server's clock (the
    // clicks' times), so that the next plain click on a row clicked before
    // is a click of its own.
    static void LetTheDoubleClickTimePass() { harness::LetClickTimePass(kDoubleClickMs); }

    static void ClickChangingMarks(Widget label, const char* modifier)
    {
        const std::string before = Marks();
        std::string wid = std::to_string(XtWindow(label));
        if (modifier)
            harness::Xdotool({"keydown", modifier, "mousemove", "--window", wid, "8", "6", "click", "1", "keyup",
                              modifier});
        else
            harness::Xdotool({"mousemove", "--window", wid, "8", "6", "click", "1"});
        EXPECT_TRUE(harness::PumpUntil([&] { return Marks() != before; }));
    }
};

// ---- In step with the list ------------------------------------------------------------------

TEST_F(Views, EachViewFollowsAddUpdateRemoveAndResort)
{
    for (const char* view : {LargeViewName, SmallViewName, DetailViewName}) {
        SCOPED_TRACE(view);
        Reset();
        ShowView(view);
        ExpectInStep(view);  // no devices

        AddNamed({"delta"});
        ExpectInStep(view);
        RemoveDevice(At(CurrGroup->Devices[0]));
        ExpectInStep(view);  // one, then none again

        AddNamed({"delta", "alpha", "charlie", "bravo", "echo"});
        ExpectInStep(view);

        ProgramSettings().AutoAlign = 1;
        ProgramSettings().LastSort = SortByName;
        AddDevice(Device("dz", "10.0.1.1"), false);  // before echo
        ProgramSettings().AutoAlign = 0;
        ExpectInStep(view);

        CurrGroup->Devices[0]->Name = "zulu";
        UpdateDevice(CurrGroup->Devices[0]);
        ExpectInStep(view);

        SortDevices(SortByName);
        EXPECT_EQ(ListNames(), (std::vector<std::string>{"alpha", "bravo", "charlie", "dz", "echo", "zulu"}));
        ExpectInStep(view);

        RemoveDevice(At(CurrGroup->Devices[0]));  // first
        RemoveDevice(At(CurrGroup->Devices[2]));  // middle
        RemoveDevice(At(CurrGroup->Devices.back()));
        ExpectInStep(view);

        DeviceGroup& other = AddGroup(*RootGroup, "other", false);
        MoveDeviceToGroup(other, At(CurrGroup->Devices[1]));
        ExpectInStep(view);
        SelectGroup(other, view);
        ExpectInStep(view);
        EXPECT_EQ(ListNames(), std::vector<std::string>{"charlie"});
    }
}

TEST_F(Views, HiddenViewsKeepTheirEntriesInStep)
{
    AddNamed({"a", "c", "e"});
    ShowView(SmallViewName);
    ShowView(LargeViewName);  // detail and small hold a, c, e; large too
    std::vector<Widget> rows = DetailNames();

    RemoveDevice(At(CurrGroup->Devices[1]));  // c goes from every view
    ProgramSettings().AutoAlign = 1;
    ProgramSettings().LastSort = SortByName;
    AddDevice(Device("b", "10.0.2.1"), false);  // only the large view shows it
    AddDevice(Device("d", "10.0.2.2"), false);
    ExpectInStep(LargeViewName);
    EXPECT_EQ(Texts(DetailNames()), (std::vector<std::string>{"a", "e"}));

    CurrGroup->Devices[3]->Name = "e2";  // hidden views still update
    UpdateDevice(CurrGroup->Devices[3]);
    SortDevices(SortByAddress);  // and resort
    ExpectInStep(LargeViewName);

    ShowView(DetailViewName);
    ExpectInStep(DetailViewName);
    // The rows of a and e were kept, not made anew.
    std::vector<Widget> now = DetailNames();
    EXPECT_NE(std::find(now.begin(), now.end(), rows[0]), now.end());
    EXPECT_NE(std::find(now.begin(), now.end(), rows[2]), now.end());

    ShowView(SmallViewName);
    ExpectInStep(SmallViewName);
}

TEST_F(Views, SwitchingViewsKeepsTheDetailRows)
{
    AddNamed({"one", "two", "three"});
    std::vector<Widget> before = DetailNames();
    ShowView(LargeViewName);
    EXPECT_FALSE(harness::Managed(Top(DetailViewName)));
    EXPECT_TRUE(harness::Managed(Top(LargeViewName)));
    ShowView(DetailViewName);
    EXPECT_EQ(DetailNames(), before);
    ExpectInStep(DetailViewName);
}

TEST_F(Views, ManyDevicesAndGroupSwitches)
{
    DeviceGroup& other = AddGroup(*RootGroup, "other", false);
    for (int i = 0; i < 150; ++i) {
        std::string name = "dev" + std::to_string(1000 + i);
        std::string ip = "10.1." + std::to_string(i / 200) + "." + std::to_string(i % 200);
        AddDevice(Device(name.c_str(), ip.c_str()), false);
    }
    for (int i = 0; i < 40; ++i)
        other.Devices.push_back(Device(("o" + std::to_string(i)).c_str(), "10.2.0.1"));
    for (std::size_t i = 0; i < other.Devices.size(); ++i)
        other.Devices[i]->Index = static_cast<int>(i);
    CurrGroup->Devices[7]->Marked = 1;
    ShowView(SmallViewName);
    ShowView(DetailViewName);
    ExpectInStep(DetailViewName);

    SelectGroup(other, DetailViewName);
    ExpectInStep(DetailViewName);
    EXPECT_EQ(IconForms(SmallViewName).size(), 0u);  // emptied while hidden
    SelectGroup(*RootGroup, DetailViewName);
    ExpectInStep(DetailViewName);
    EXPECT_EQ(DetailHighlights().find('1'), 7u);
}

// ---- Filled off the screen ------------------------------------------------------------------

// Counts the entry widgets that a view manages or moves while its top widget
// is viewable: the server lays out the shown window once for each of them.
// Filled off the screen, a view shows them in one go.
class ShownWork {
public:
    ShownWork()
    {
        hooks_ = XtHooksOfDisplay(XtDisplay(MainWindowForm()));
        XtAddCallback(hooks_, XtNchangeHook, Changed, this);
        XtAddCallback(hooks_, XtNconfigureHook, Configured, this);
    }
    ~ShownWork()
    {
        XtRemoveCallback(hooks_, XtNchangeHook, Changed, this);
        XtRemoveCallback(hooks_, XtNconfigureHook, Configured, this);
    }
    // The distinct entry widgets touched while shown, since the last call;
    // then counts only the managed ones when told.
    std::size_t Take(bool managedOnly = false)
    {
        managedOnly_ = managedOnly;
        const std::size_t n = touched_.size();
        touched_.clear();
        return n;
    }

private:
    // The view top widget above an entry widget: a row widget in a column
    // of the detail view (not its header), an icon entry's form or label.
    static Widget ViewTopOf(Widget w)
    {
        Widget detail = PaneViewNamed(DetailViewName).TopWidget;
        if (XtParent(w) && XtParent(XtParent(w)) == detail) {
            const std::string name = XtName(w);
            const bool header = name.rfind("Top", 0) == 0 || (name.size() > 3 && name.substr(name.size() - 3) == "Lab");
            return header ? nullptr : detail;
        }
        for (const char* view : {LargeViewName, SmallViewName}) {
            Widget top = PaneViewNamed(view).TopWidget;
            for (Widget p = XtParent(w); p; p = XtParent(p))
                if (p == top)
                    return top;
        }
        return nullptr;
    }
    void Touch(Widget w)
    {
        Widget top = ViewTopOf(w);
        if (!top || !XtIsRealized(top))
            return;
        XWindowAttributes a{};
        if (XGetWindowAttributes(XtDisplay(top), XtWindow(top), &a) && a.map_state == IsViewable)
            touched_.insert(w);
    }
    static void Changed(Widget, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<ShownWork*>(client);
        auto* data = static_cast<XtChangeHookDataRec*>(call);
        if (std::string(data->type) != XtHmanageChildren)
            return;
        auto* children = static_cast<WidgetList>(data->event_data);
        for (Cardinal i = 0; i < data->num_event_data; ++i)
            self->Touch(children[i]);
    }
    static void Configured(Widget, XtPointer client, XtPointer call)
    {
        if (!static_cast<ShownWork*>(client)->managedOnly_)
            static_cast<ShownWork*>(client)->Touch(static_cast<XtConfigureHookDataRec*>(call)->widget);
    }

    Widget hooks_ = nullptr;
    bool managedOnly_ = false;
    std::set<Widget> touched_;
};

// Start, a group switch, a sort and many devices added one by one (as a
// search adds them) make and move the entries while the view is off the
// screen; afterwards the view is shown, in step with the list.
TEST_F(Views, EntriesAreMadeAndMovedOffTheScreen)
{
    const int n = 100;
    DeviceGroup& other = AddGroup(*RootGroup, "other", false);
    for (int i = 0; i < n; ++i) {
        std::string ip = "10.3." + std::to_string(i / 200) + "." + std::to_string(i % 200);
        DevicePtr d = Device(("r" + std::to_string(1000 + (i * 37) % n)).c_str(), ip.c_str());
        d->Index = i;
        CurrGroup->Devices.push_back(d);
        DevicePtr o = Device(("o" + std::to_string(i)).c_str(), ip.c_str());
        o->Index = i;
        other.Devices.push_back(o);
    }
    auto viewable = [](const char* view) {
        harness::Sync();
        XWindowAttributes a{};
        XGetWindowAttributes(XtDisplay(Top(view)), XtWindow(Top(view)), &a);
        return a.map_state == IsViewable;
    };
    ShownWork shown;
    for (const char* view : {LargeViewName, SmallViewName, DetailViewName}) {
        SCOPED_TRACE(view);
        ShowView(view);  // the view fills itself as it is shown
        EXPECT_EQ(shown.Take(), 0u) << "entries made on the screen";
        EXPECT_TRUE(viewable(view));

        for (int key : {0, 2}) {  // by name, then back in the order of the addresses
            SortDevices(key);
            EXPECT_EQ(shown.Take(), 0u) << "entries moved on the screen by a sort";
            EXPECT_TRUE(viewable(view));
        }

        SelectGroup(other, view);
        EXPECT_EQ(shown.Take(), 0u) << "entries made on the screen by a group switch";
        ExpectInStep(view);
        EXPECT_TRUE(viewable(view));
        SelectGroup(*RootGroup, view);
        EXPECT_EQ(shown.Take(), 0u);
    }
    ExpectInStep(DetailViewName);

    // A search adds what it found one by one, in one go: the first few
    // show as they come, the rest together.
    shown.Take(true);
    for (int i = 0; i < n; ++i) {
        std::string ip = "10.4." + std::to_string(i / 200) + "." + std::to_string(i % 200);
        AddDevice(Device(("s" + std::to_string(i)).c_str(), ip.c_str()), false);
    }
    EXPECT_LE(shown.Take(), 9u * 32u) << "a burst of new rows made on the screen";  // 9 widgets a row
    EXPECT_TRUE(viewable(DetailViewName));
    ExpectInStep(DetailViewName);
    ExpectRowsLineUp();
    // A single new device after the burst shows at once.
    AddDevice(Device("late", "10.5.0.1"), false);
    EXPECT_GT(shown.Take(), 0u);
    EXPECT_TRUE(viewable(DetailViewName));
}

// ---- Icons and texts --------------------------------------------------------------------------

TEST_F(Views, IconsAndTexts)
{
    AddDevice(Device(nullptr, "10.0.0.1"), false);               // no name
    AddDevice(Device("", "10.0.0.2", eDevState_Bad), false);      // empty name
    DevicePtr linux = Device("tux", "10.0.0.3");
    linux->FullDeviceName = "Kolb R4 Linux";
    linux->VorpodiPort = 1;
    AddDevice(linux, false);
    DevicePtr serial = Device("console", "", eDevState_Unconfigured);
    serial->Port = "/dev/ttyS3";
    serial->Description = "rack 2";
    AddDevice(serial, false);
    ShowView(LargeViewName);
    ShowView(SmallViewName);
    ShowView(DetailViewName);

    auto pixmap = [](Widget label) {
        Pixmap p = None;
        XtVaGetValues(label, XmNlabelPixmap, &p, nullptr);
        return p;
    };
    const int large[] = {98, 100, 99, 102};
    const int small[] = {84, 86, 90, 88};
    std::vector<Widget> largeForms = IconForms(LargeViewName);
    std::vector<Widget> smallForms = IconForms(SmallViewName);
    ASSERT_EQ(largeForms.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pixmap(XtNameToWidget(largeForms[i], "SymLabel")), GetPixmap(large[i])) << i;
        EXPECT_EQ(pixmap(XtNameToWidget(smallForms[i], "SymLabel")), GetPixmap(small[i])) << i;
    }
    EXPECT_EQ(IconNames(LargeViewName), (std::vector<std::string>{"???", "<empty>", "tux", "console"}));

    std::vector<Widget> names = DetailNames();
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"???", "<empty>", "tux", "console"}));
    EXPECT_EQ(Texts(DetailColumn("AddressForm", "TopAddressSep", "AddrSep", "AddrLabel")),
              (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3",
                                        std::string(AppRes.serviastring) + " /dev/ttyS3"}));
    EXPECT_EQ(Texts(DetailColumn("StateForm", "TopStateSep", "StateSep", "StateLabel")),
              (std::vector<std::string>{AppRes.okstring, AppRes.badstring, AppRes.okstring,
                                        AppRes.unconfiguredstring}));

    // A blank description keeps the row's height and shows nothing.
    std::vector<Widget> descs = DetailColumn("DescrForm", "TopDescrSep", "DescSep", "DescLabel");
    EXPECT_EQ(LabelText(descs[0]), "Mg");
    EXPECT_EQ(LabelText(descs[3]), "rack 2");
    Pixel fg = 0, bg = 0, fg3 = 0;
    XtVaGetValues(descs[0], XmNforeground, &fg, XmNbackground, &bg, nullptr);
    XtVaGetValues(descs[3], XmNforeground, &fg3, nullptr);
    EXPECT_EQ(fg, bg);
    EXPECT_NE(fg3, bg);
    harness::Settle();
    Position y0 = 0, y3 = 0, n3 = 0;
    Dimension h0 = 0, h3 = 0;
    XtVaGetValues(descs[0], XmNheight, &h0, nullptr);
    XtVaGetValues(descs[3], XmNheight, &h3, XmNy, &y3, nullptr);
    XtVaGetValues(names[3], XmNy, &n3, nullptr);
    XtVaGetValues(descs[0], XmNy, &y0, nullptr);
    EXPECT_EQ(h0, h3);
    EXPECT_EQ(y3, n3);  // the rows line up across the columns

    // Updating from the record: a check made the device reachable again.
    (*CurrGroup->Devices[1]).State = eDevState_Ok;
    CurrGroup->Devices[1]->Description = "new";
    UpdateDevice(CurrGroup->Devices[1]);
    EXPECT_EQ(pixmap(XtNameToWidget(IconForms(LargeViewName)[1], "SymLabel")), GetPixmap(98));
    EXPECT_EQ(LabelText(descs[1]), "new");
    XtVaGetValues(descs[1], XmNforeground, &fg, nullptr);
    EXPECT_NE(fg, bg);
}

// ---- Selection ------------------------------------------------------------------------------

TEST_F(Views, XdotoolClicksOnDetailRows)
{
    AddNamed({"r0", "r1", "r2", "r3", "r4", "r5"});
    harness::Settle();
    std::vector<Widget> rows = DetailNames();
    ASSERT_EQ(rows.size(), 6u);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(rows[5]); }));

    // Every button-1 release here changes the marks.
    auto click = [&](int row, const char* modifier = nullptr) {
        ClickChangingMarks(rows[static_cast<std::size_t>(row)], modifier);
    };
    click(1);
    EXPECT_EQ(Marks(), "010000");
    // The selected name ends short of the next column: a gap between them.
    {
        Widget name = rows[1];
        Dimension nameWidth = 0, columnWidth = 0;
        Position nameX = 0;
        XtVaGetValues(name, XmNwidth, &nameWidth, XmNx, &nameX, nullptr);
        XtVaGetValues(XtParent(name), XmNwidth, &columnWidth, nullptr);
        EXPECT_GE(columnWidth - (nameX + nameWidth), 6);
        harness::Screenshot(MainWindowForm(), "detail-selected-gap");
    }
    click(3, "ctrl");
    EXPECT_EQ(Marks(), "010100");
    click(5, "shift");  // the Control click cleared the anchor: a plain click
    EXPECT_EQ(Marks(), "000001");
    LetTheDoubleClickTimePass();  // row 1's first click is long past
    click(1);
    click(4, "shift");
    EXPECT_EQ(Marks(), "011110");
    click(0, "shift");
    EXPECT_EQ(Marks(), "110000");
    EXPECT_EQ(DetailHighlights(), "110000");
    // The main window's commands follow the marks.
    EXPECT_TRUE(harness::Sensitive(harness::Find("*SymbolConfigButton")));
    EXPECT_FALSE(harness::Sensitive(harness::Find("*SetTimeButton")));

    // Button 3 posts the row's device menu and selects nothing.
    harness::Xdotool({"mousemove", "--window", std::to_string(XtWindow(rows[3])), "8", "6", "click", "3"});
    EXPECT_TRUE(harness::PumpUntil([&] { return popupdriver::Posted(rows[3]); }));
    harness::Settle();
    EXPECT_EQ(Marks(), "110000");
    harness::Xdotool({"key", "Escape"});
    EXPECT_TRUE(harness::PumpUntil([&] { return !popupdriver::Posted(rows[3]); }));
    harness::Settle();
    click(2);
    EXPECT_EQ(Marks(), "001000");
    EXPECT_TRUE(harness::Sensitive(harness::Find("*SetTimeButton")));

    // A double click configures the device once.
    LetTheDoubleClickTimePass();
    harness::Xdotool({"mousemove", "--window", std::to_string(XtWindow(rows[4])), "8", "6", "click", "--repeat",
                      "3", "--delay", "80", "1"});
    harness::PumpUntil([&] { return !configured.empty(); });
    harness::Settle();  // the third click handled too
    EXPECT_EQ(configured, std::vector<std::string>{"r4"});
    EXPECT_EQ(Marks(), "000010");

    harness::Screenshot(Top(DetailViewName), "views-detail");
}

// The detail view places its rows itself: after sorting by a header, rows
// added and removed and a resize, the rows still line up, the clicks
// select the device shown where the pointer is, and button 3 posts the
// menu of that device.
TEST_F(Views, DetailRowsKeepTheirPlacesThroughSortClicksPopupsAndResize)
{
    const char* names[] = {"mike", "alpha", "xray", "delta", "kilo", "bravo", "golf"};
    int n = 1;
    for (const char* name : names) {
        DevicePtr d = Device(name, ("10.0.3." + std::to_string(n)).c_str(), static_cast<eDevState>(n % 4));
        if (n % 2)
            d->Description = std::string("room of ") + name;
        ++n;
        AddDevice(d, false);
    }
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(DetailNames().back()); }));
    ExpectRowsLineUp();
    harness::Screenshot(Top(DetailViewName), "detail-rows-added");

    // Sorting by the name header: the rows move, each row's texts with it.
    harness::ClickWidget(XtNameToWidget(Top(DetailViewName), "NameForm.NameLab"), 1);
    const std::vector<std::string> sorted = {"alpha", "bravo", "delta", "golf", "kilo", "mike", "xray"};
    ASSERT_TRUE(harness::PumpUntil([&] { return Texts(DetailNames()) == sorted; }));
    EXPECT_EQ(ListNames(), sorted);
    std::vector<std::string> addresses;
    for (const DevicePtr& d : CurrGroup->Devices)
        addresses.push_back(d->IPAddress);
    EXPECT_EQ(Texts(DetailColumn("AddressForm", "TopAddressSep", "AddrSep", "AddrLabel")), addresses);
    harness::Settle();
    ExpectRowsLineUp();

    // Clicks on the rows where they are now shown.
    std::vector<Widget> rows = DetailNames();
    auto click = [&](std::size_t row, const char* modifier = nullptr) { ClickChangingMarks(rows[row], modifier); };
    click(1);
    EXPECT_EQ(Marks(), "0100000");
    click(5, "ctrl");
    EXPECT_EQ(Marks(), "0100010");
    LetTheDoubleClickTimePass();  // no double click
    click(2);
    click(4, "shift");
    EXPECT_EQ(Marks(), "0011100");
    EXPECT_EQ(DetailHighlights(), "0011100");
    harness::Screenshot(Top(DetailViewName), "detail-rows-sorted-selected");

    // Button 3 on a row posts that device's menu.
    ASSERT_TRUE(popupdriver::Post(rows[3]));
    harness::Screenshot(popupdriver::Menu(rows[3]), "detail-rows-popup");
    popupdriver::Unpost(rows[3]);
    EXPECT_EQ(Marks(), "0011100");

    // A row removed from the middle and one added: the rows below move up
    // and down, the marks stay with their devices.
    RemoveDevice(At(CurrGroup->Devices[1]));  // bravo
    ProgramSettings().AutoAlign = 1;
    ProgramSettings().LastSort = SortByName;
    AddDevice(Device("charlie", "10.0.3.9"), false);
    ProgramSettings().AutoAlign = 0;
    EXPECT_EQ(Texts(DetailNames()), (std::vector<std::string>{"alpha", "charlie", "delta", "golf", "kilo", "mike",
                                                              "xray"}));
    EXPECT_EQ(DetailHighlights(), "0011100");
    harness::Settle();
    ExpectRowsLineUp();

    // A wider window: the list follows the visible area, the last column
    // takes the room, the rows stay side by side.
    Widget clip = nullptr;
    XtVaGetValues(ViewPane(), XmNclipWindow, &clip, nullptr);
    auto followsClip = [&] {
        return harness::GeometryOf(Top(DetailViewName)).width == harness::GeometryOf(clip).width - 7;
    };
    const Dimension stateWidth = harness::GeometryOf(XtNameToWidget(Top(DetailViewName), "StateForm")).width;
    XtVaSetValues(AppShell, XmNwidth, 900, nullptr);
    EXPECT_TRUE(harness::PumpUntil([&] { return harness::GeometryOf(clip).width > 800 && followsClip(); }));
    EXPECT_GT(harness::GeometryOf(XtNameToWidget(Top(DetailViewName), "StateForm")).width, stateWidth + 150);
    harness::Settle();
    ExpectRowsLineUp();
    harness::Screenshot(MainWindowForm(), "detail-rows-wide");
    XtVaSetValues(AppShell, XmNwidth, 700, nullptr);
    EXPECT_TRUE(harness::PumpUntil([&] { return harness::GeometryOf(clip).width < 700 && followsClip(); }));
}

TEST_F(Views, MarksShowInEveryViewAndSurviveSorting)
{
    AddNamed({"d", "b", "c", "a"});
    ShowView(SmallViewName);
    ShowView(LargeViewName);
    ShowView(DetailViewName);
    CurrGroup->Devices[0]->Marked = 1;  // d
    CurrGroup->Devices[3]->Marked = 1;  // a
    for (DeviceView* view : ViewList)
        view->SyncSelection();
    EXPECT_EQ(DetailHighlights(), "1001");

    Widget header = harness::Find("*NameLab", Top(DetailViewName));
    harness::Call(header, XmNactivateCallback);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Texts(DetailNames()), ListNames());
    EXPECT_EQ(DetailHighlights(), "1001");
    for (const char* view : {LargeViewName, SmallViewName}) {
        std::string marks;
        for (Widget form : IconForms(view))
            marks += Highlighted(XtNameToWidget(form, "NameLabel")) ? '1' : '0';
        EXPECT_EQ(marks, "1001") << view;
    }
    harness::Call(harness::Find("*AddressLab", Top(DetailViewName)), XmNactivateCallback);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"d", "b", "c", "a"}));
    ExpectInStep(DetailViewName);

    RemoveDevice(At(CurrGroup->Devices[0]));
    ExpectInStep(DetailViewName);
    EXPECT_EQ(DetailHighlights(), "001");
}

// ---- Menu, drags, pictures -------------------------------------------------------------------

TEST_F(Views, ViewMenuTogglesShowTheViews)
{
    AddNamed({"x"});
    Widget large = harness::Find("*View_Menu.LargeSymsButton");
    Widget small = harness::Find("*View_Menu.SmallSymsButton");
    Widget details = harness::Find("*View_Menu.DetailsButton");
    ASSERT_TRUE(large && small && details);
    // Registration order: the toggles follow it, ViewList runs backwards.
    ASSERT_EQ(ViewList.size(), 3u);
    EXPECT_EQ(ViewList[0]->Name, DetailViewName);
    EXPECT_EQ(ViewList[2]->Name, LargeViewName);
    EXPECT_TRUE(XmToggleButtonGetState(details));

    XmToggleButtonSetState(large, True, True);
    EXPECT_TRUE(harness::Managed(Top(LargeViewName)));
    EXPECT_FALSE(harness::Managed(Top(DetailViewName)));
    EXPECT_FALSE(XmToggleButtonGetState(details));
    EXPECT_EQ(IconNames(LargeViewName), std::vector<std::string>{"x"});

    XmToggleButtonSetState(large, False, True);  // the shown view stays
    EXPECT_TRUE(XmToggleButtonGetState(large));
    EXPECT_TRUE(harness::Managed(Top(LargeViewName)));
}

TEST_F(Views, EveryLabelCarriesTheDeviceId)
{
    WireDeviceDrags();
    AddNamed({"drag"});
    ShowView(LargeViewName);
    ShowView(DetailViewName);
    const unsigned long id = CurrGroup->Devices[0]->Id;
    Widget row = DetailNames()[0];
    std::vector<Widget> labels = {XtNameToWidget(XtParent(row), "SymLabel"), row};
    for (auto [column, sep, label, top] : {std::tuple{"DescrForm", "DescSep", "DescLabel", "TopDescrSep"},
                                           std::tuple{"AddressForm", "AddrSep", "AddrLabel", "TopAddressSep"},
                                           std::tuple{"StateForm", "StateSep", "StateLabel", "TopStateSep"}})
        labels.push_back(DetailColumn(column, top, sep, label)[0]);
    Widget form = IconForms(LargeViewName)[0];
    labels.push_back(XtNameToWidget(form, "SymLabel"));
    labels.push_back(XtNameToWidget(form, "NameLabel"));

    Atom clientData = XInternAtom(XtDisplay(row), "CLIENTDATA", False);
    for (Widget w : labels) {
        ASSERT_NE(w, nullptr);
        XmConvertCallbackStruct cs{};
        cs.target = clientData;
        harness::Call(w, XmNconvertCallback, &cs);
        ASSERT_EQ(cs.status, XmCONVERT_DONE) << XtName(w);
        EXPECT_EQ(static_cast<unsigned long>(*static_cast<long*>(cs.value)), id) << XtName(w);
        XtFree(static_cast<char*>(cs.value));
        TakeOwnDragDevice(id);
    }
}

TEST_F(Views, Screenshots)
{
    AddDevice(Device("gateway", "192.168.1.1"), false);
    AddDevice(Device("branch", "192.168.7.1", eDevState_Bad), false);
    DevicePtr tux = Device("tuxbox", "192.168.1.20");
    tux->FullDeviceName = "Kolb Linux";
    tux->Description = "server room";
    AddDevice(tux, false);
    AddDevice(Device(nullptr, "192.168.1.30", eDevState_Unknown), false);
    DevicePtr serial = Device("console", "", eDevState_Unconfigured);
    serial->Port = "/dev/ttyS0";
    AddDevice(serial, false);
    CurrGroup->Devices[2]->Marked = 1;
    UpdateSensitivity();
    for (const char* view : {LargeViewName, SmallViewName, DetailViewName}) {
        ShowView(view);
        harness::Settle();
        std::string name = std::string("views-") + view;
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        EXPECT_NE(harness::Screenshot(MainWindowForm(), name), "") << view;
    }
    // Large icons are clearly larger than small ones (twice as high at
    // least), and the names of neighbouring large entries keep apart.
    auto pictureHeight = [](int picture) {
        Window root;
        int x, y;
        unsigned width = 0, height = 0, border, depth;
        XGetGeometry(XtDisplay(MainWindowForm()), GetPixmap(picture), &root, &x, &y, &width, &height, &border, &depth);
        return height;
    };
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_GE(pictureHeight(ePixmap_LargeDevice + kind), 2 * pictureHeight(ePixmap_SmallDevice + kind)) << kind;
    ShowView(LargeViewName);
    harness::Settle();
    std::vector<XRectangle> names;
    for (Widget form : IconForms(LargeViewName)) {
        Widget label = XtNameToWidget(form, "NameLabel");
        Position x = 0, y = 0;
        XtTranslateCoords(label, 0, 0, &x, &y);
        names.push_back({x, y, harness::GeometryOf(label).width, harness::GeometryOf(label).height});
    }
    ASSERT_EQ(names.size(), 5u);
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i].y == names[i - 1].y) {
            EXPECT_GE(names[i].x - (names[i - 1].x + names[i - 1].width), 8) << "names run together at " << i;
        }
    }
    ShowView(DetailViewName);
}

// Sixty devices in each view, shown, sorted and shown again after a group
// switch: the screens to compare with those of another build.
TEST_F(Views, ScreenshotsOfSixtyDevices)
{
    DeviceGroup& other = AddGroup(*RootGroup, "other", false);
    for (int i = 0; i < 60; ++i) {
        std::string ip = "172.16." + std::to_string(i / 10) + "." + std::to_string(i % 10 + 1);
        DevicePtr d = Device(("site" + std::to_string((i * 7) % 60)).c_str(), ip.c_str(),
                             static_cast<eDevState>(i % 4));
        if (i % 3)
            d->Description = "rack " + std::to_string(i);
        d->Marked = i % 11 == 0;
        d->CheckOnAdd = 0;
        d->Index = i;
        other.Devices.push_back(d);
    }
    auto shoot = [](const char* view, const char* step) {
        harness::Settle();
        std::string name = std::string("views60-") + step + "-" + view;
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        EXPECT_NE(harness::Screenshot(MainWindowForm(), name), "") << view;
    };
    for (const char* view : {LargeViewName, SmallViewName, DetailViewName}) {
        ShowView(view);
        SelectGroup(other, view);
        shoot(view, "shown");
        SortDevices(0);
        shoot(view, "sorted");
        SelectGroup(*RootGroup, view);
        SelectGroup(other, view);
        shoot(view, "switched");
        SortDevices(3);
        SelectGroup(*RootGroup, view);
    }
    ShowView(DetailViewName);
}

}  // namespace

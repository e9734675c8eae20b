// The main window on a real display: its widget tree, the sensitivity of
// its commands, marking, view switching, the show and hide toggles, the
// group tree pane, the image toggles and the symbol bar's tool tips.
#include "tests/display/harness.h"

#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/PanedW.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/device.h"
#include "tests/display/command_intercept.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "ui/mainwin_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/system.h"
#include "util/widgets_x.h"

namespace {

// Each entry reads "VIEWNAME.what", as FakeView::Log writes it. SetUp clears the log last, so a
// test sees only the calls its own actions cause. Tests compare it whole to check the order in
// which the window calls its views, or use Count to tally one entry.
std::vector<std::string> CallLog;

// The commands invoked that reach into other modules: recorded, not run.
// The window's own commands (marks, toggles, views, sorting) run.
std::vector<command_intercept::Invocation> Invoked;

// Installed as command_intercept::Current by SetUp. Returning false lets the command run for real;
// returning true means the call was only kept in Invoked. Marks, view switches, toggles and
// sorting therefore change real state the tests can read, while commands that open dialogs or
// reach devices show up only as names.
bool RecordForeignCommand(const command_intercept::Invocation& call)
{
    // Built once and shared by every test. A window command missing from this set would be
    // recorded instead of run, and the tests that check its effect would see no change.
    static const std::set<std::string> own = {"MarkAll",     "InvertMarks",    "ToggleSymbolBar", "ToggleStatusBar",
                                              "ToggleTreeView", "ShowView",    "AlignByName",     "AlignByDescription",
                                              "AlignByAddress", "AlignByStatus", "AutoAlign"};
    // A std::set holds each name at most once, so count is 0 or 1 here.
    if (own.count(call.name))
        return false;
    // An image toggle clicked off: the window sets it again itself.
    if (call.name == "SwitchImage" && call.widget && XmIsToggleButton(call.widget) &&
        !XmToggleButtonGetState(call.widget))
        return false;
    // Calls are kept in the order they arrive. Tests clear Invoked before an action, so what is
    // left belongs to that action alone.
    Invoked.push_back(call);
    return true;
}

// Keeps the call order. Comparing the result with a one-element vector checks both which command
// ran and that it ran exactly once.
std::vector<std::string> InvokedNames()
{
    std::vector<std::string> names;
    for (const auto& call : Invoked)
        names.push_back(call.name);
    return names;
}

// A DeviceView whose overrides do nothing but log "Name.call" to CallLog. Tests can then see which
// views the window told about a change, and in what order. UpdateEntry also keeps each device it
// receives.
class FakeView : public DeviceView {
public:
    // The name given here is what ShowView takes and what CurrViewName holds once the view is
    // shown, e.g. "DETVIEW".
    explicit FakeView(const char* name) : DeviceView(name) {}

    void PrintNewDevice(const DevicePtr&) override { Log("print"); }
    void RemoveEntry(const DevicePtr&) override { Log("remove"); }
    // Besides logging, keeps the device so FailedImageSwitchRefreshesTheDeviceInEveryView can
    // check which device reached the view.
    void UpdateEntry(const DevicePtr& device) override
    {
        Log("update");
        updated.push_back(device);
    }
    // The sort entries are expected to end with exactly one "resort" for the shown view.
    void ResortDevices() override { Log("resort"); }
    void SyncSelection() override { Log("sync"); }
    void ActivateView() override { Log("activate"); }
    void DeactivateView() override { Log("deactivate"); }
    void RemoveAllEntries() override { Log("removeall"); }

    // The form SetUp creates under ViewPane and registers with the view. Tests check whether it is
    // managed and whether it is the scrolled window's work window.
    Widget top = nullptr;
    std::vector<DevicePtr> updated;

private:
    // Builds e.g. "SMALLVIEW.sync" from the DeviceView's Name.
    void Log(const char* what) { CallLog.push_back(Name + "." + what); }
};

// SetUp registers the three views once, in the order Large, Small, Detail, because the window
// outlives each test. The window's per-view calls come back in the opposite order (DETVIEW,
// SMALLVIEW, LARGEVIEW), as several tests expect.
FakeView LargeView("LARGEVIEW");
FakeView SmallView("SMALLVIEW");
FakeView DetailView("DETVIEW");

// Counts exact matches only. Two "DETVIEW.sync" entries give 2, and "SMALLVIEW.sync" does not
// count towards "DETVIEW.sync".
int Count(const std::string& entry)
{
    int n = 0;
    for (const std::string& e : CallLog)
        n += e == entry;
    return n;
}

// Returns null until CreateMainWindow has run; SetUp uses that null to decide whether the window
// still has to be built.
Widget Form()
{
    return MainWindowForm();
}

// The leading "*" lets the name match at any depth below the form. A dotted name such as
// "*Device_Menu.SearchButton" narrows the match to one menu's entry.
Widget W(const std::string& name)
{
    return harness::Find("*" + name, Form());
}

bool ToggleState(Widget w)
{
    return XmToggleButtonGetState(w);
}

// Clicks a toggle as the user does: its state flips and its valueChanged
// procedures run.
void ClickToggle(Widget w)
{
    // The state is flipped before the callbacks run. A callback that refuses the change, as for
    // the shown view or the shown image, has to set the toggle back, and the tests read that final
    // state.
    XmToggleButtonSetState(w, !XmToggleButtonGetState(w), True);
}

// Runs the named widget's activate callbacks without posting a menu or moving the pointer.
// ViewMenuWorksWithThePointer and the tip tests use real clicks instead.
void Activate(const std::string& name)
{
    harness::Call(W(name), XmNactivateCallback);
}

// Used to count the children of Symbolform, so a button added outside kSymbols fails the count.
std::vector<std::string> ChildNames(Widget parent)
{
    std::vector<std::string> names;
    for (Widget child : harness::Children(parent))
        names.emplace_back(XtName(child));
    return names;
}

// Fields use the X resource types, so XtVaGetValues can write straight into them. The zero
// defaults stay if a resource is not returned.
struct Geometry {
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
};

Geometry GeometryOf(Widget w)
{
    Geometry g;
    // One call reads all four resources; the list ends with nullptr.
    XtVaGetValues(w, XmNx, &g.x, XmNy, &g.y, XmNwidth, &g.width, XmNheight, &g.height, nullptr);
    return g;
}

// Moves the real pointer to the middle of w.
void MovePointerTo(Widget w)
{
    // Translates the widget's origin to root coordinates, then aims at its middle. A button at
    // root 100,40 sized 30x20 puts the pointer at 115,50. The real server pointer moves, so enter
    // and leave events and the tip timers run as they do for a user.
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), RootWindowOfScreen(XtScreen(w)), 0, 0, &x, &y, &child);
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    harness::Xdotool({"mousemove", std::to_string(x + width / 2), std::to_string(y + height / 2)});
}

// An empty ip gives a serial device on /dev/ttyS0, which is how the sensitivity cases tell serial
// from LAN devices. The device lands in the current group, as tests read it back from
// CurrGroup->Devices. Fields changed on the returned pointer take effect in the widgets only after
// the next UpdateSensitivity or status line update.
DevicePtr AddTestDevice(const std::string& name, const std::string& ip, int marked = 0)
{
    DevicePtr d = CreateInfoStruct();
    d->Name = name;
    d->IPAddress = ip;
    if (ip.empty())
        d->Port = "/dev/ttyS0";
    d->CheckOnAdd = 0;
    d->State = eDevState_Ok;
    d->Marked = marked;
    AddDevice(d, false);
    return d;
}

// The main window is made by the first test and stays open for the rest.
class MainWindowTest : public ProgramStateTest {
protected:
    // kWindow goes to ProgramStateTest. SetUp relies on the main window surviving from one test to
    // the next, so only the first test builds it.
    MainWindowTest() : ProgramStateTest(KeepState::kWindow) {}
    // Per-test order: base state first, then the window (built or re-hung), then the command
    // interceptor, then a fresh sensitivity pass whose view syncs are dropped from CallLog.
    void SetUp() override
    {
        // Must come first: the root group that the branch below hangs in the tree comes from this
        // fresh state.
        ProgramStateTest::SetUp();
        // AppShell and AppContext, used below to build the window and install the interceptor, are
        // in place only after this.
        harness::OpenApp();
        if (Form()) {
            // The fresh root group hangs in the kept tree, as the window's
            // own hung in it when the window was made.
            RootGroup->ParentGadget = TreeContainer();
        } else {
            // These values are read when the window is built. AutoAlignToggleShowsAndSetsTheOption
            // asserts the toggle starts set, and TreePaneFollowsTheOption asserts the tree pane
            // starts unmanaged.
            ProgramSettings().AutoAlign = 1;  // as read from a list file
            ProgramSettings().TreeView = 0;
            CreateMainWindow(AppShell);
            ProgramSettings().AutoAlign = 0;  // the tests add devices in their own order
            // Each view gets a form named "Fake" plus its name under ViewPane, and is tied to its
            // radio toggle in the View menu.
            for (FakeView* view : {&LargeView, &SmallView, &DetailView}) {
                std::string name = std::string("Fake") + view->Name;
                // Motif takes a non-const char* for the name; the string lives through the call.
                view->top = XmCreateForm(ViewPane(), const_cast<char*>(name.c_str()), nullptr, 0);
                const char* toggle = view == &LargeView   ? "LargeSymsButton"
                                     : view == &SmallView ? "SmallSymsButton"
                                                          : "DetailsButton";
                RegisterView(*view, toggle, view->top);
            }
            // Runs after all three views are registered, so the details view starts out shown.
            // Waiting until the form is viewable lets geometry and pointer tests find mapped
            // windows.
            ShowView("DETVIEW");
            ApplyTreeView();
            harness::PumpUntil([] { return harness::Viewable(Form()); });
        }
        // Every test starts with RecordForeignCommand as the handler and an empty Invoked,
        // whatever the previous test did.
        command_intercept::Install(AppContext);
        command_intercept::Current() = RecordForeignCommand;
        Invoked.clear();
        // Brings every widget's sensitivity in line with the fresh state, so marks from the
        // previous test do not carry over. The view syncs this causes are then cleared from
        // CallLog.
        UpdateSensitivity();
        CallLog.clear();
    }
};

// ---------------------------------------------------------------- widget tree

TEST_F(MainWindowTest, EveryNamedWidgetResolvesInItsPlace)
{
    // Parent of every main window widget, by name.
    const std::map<std::string, std::string> parents = {
        {"StatusLabel", "Mainwindow"}, {"StatusSep1", "Mainwindow"}, {"StatusSep2", "Mainwindow"},
        {"Menubar", "Mainwindow"},     {"Symbolform", "Mainwindow"}, {"SymbolSep", "Mainwindow"},
        {"PanWindow", "Mainwindow"},   {"ScrTreeWindow", "PanWindow"}, {"ScrWindow", "PanWindow"},
        {"Device_Button", "Menubar"},  {"Edit_Button", "Menubar"},     {"View_Button", "Menubar"},
        {"Extras_Button", "Menubar"},  {"Help_Button", "Menubar"},     {"Firmware_Button", "Edit_Menu"},
        {"Align_Button", "View_Menu"},
    };
    // The ASSERT stops the test at the first name that does not resolve; the map iterates in key
    // order.
    for (const auto& [name, parent] : parents) {
        Widget w = W(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(XtName(XtParent(w)), parent) << name;
    }
    // The form sits directly under the application shell, with the root group's name as its title
    // and the size kept in the settings.
    EXPECT_EQ(XtParent(Form()), AppShell);
    EXPECT_EQ(harness::DialogTitle(Form()), RootGroupName);
    Dimension width = 0, height = 0;
    XtVaGetValues(Form(), XmNwidth, &width, XmNheight, &height, nullptr);
    EXPECT_EQ(width, ProgramSettings().MainWidth);
    EXPECT_EQ(height, ProgramSettings().MainHeight);

    // The container of the group tree lies in the tree pane's clip window.
    Widget tree = W("TreeWindow");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree, TreeContainer());
    // TreeWindow's parent is the scrolled window's clip window, whose parent is ScrTreeWindow.
    EXPECT_EQ(XtParent(XtParent(tree)), W("ScrTreeWindow"));
    // Holds both after the first build and after SetUp re-hangs a fresh root group.
    EXPECT_EQ(RootGroup->ParentGadget, tree);
    EXPECT_EQ(ViewPane(), W("ScrWindow"));

    // The tip shell hangs off AppShell rather than the form, so it is searched for without the
    // form as root.
    Widget bubble = harness::Find("BubbleHelp");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(XtParent(bubble), AppShell);
    EXPECT_TRUE(XtIsShell(bubble));

    Widget help = nullptr;
    // Motif places the menubar's help widget at its right end.
    XtVaGetValues(W("Menubar"), XmNmenuHelpWidget, &help, nullptr);
    EXPECT_EQ(help, W("Help_Button"));
    unsigned char orientation = 0;
    XtVaGetValues(W("PanWindow"), XmNorientation, &orientation, nullptr);
    EXPECT_EQ(orientation, XmHORIZONTAL);
    for (const char* pane : {"ScrTreeWindow", "ScrWindow"}) {
        unsigned char policy = 0;
        XtVaGetValues(W(pane), XmNscrollingPolicy, &policy, nullptr);
        EXPECT_EQ(policy, XmAUTOMATIC) << pane;
    }
}

TEST_F(MainWindowTest, MenusHoldTheirEntriesInOrder)
{
    const std::map<std::string, std::vector<std::string>> menus = {
        {"Device_Menu",
         {"ConfigureButton", "Separator", "NewButton", "SearchButton", "Separator", "CheckButton",
          "CheckAllButton", "EraseButton", "PropertiesButton", "Separator", "PrintButton", "Separator",
          "ExitButton"}},
        {"Edit_Menu",
         {"SaveConfigButton", "RestoreConfigButton", "Separator", "NewConfigButton", "EditConfigButton",
          "PrintConfigButton", "Separator", "Firmware_Button", "Separator", "MarkAllButton",
          "InvMarkButton"}},
        {"Firmware_Menu", {"UploadButton", "Separator", "FW1Button", "FW2Button"}},
        {"View_Menu",
         {"SymbolBarButton", "StatusBarButton", "TreeViewButton", "Separator", "LargeSymsButton",
          "SmallSymsButton", "DetailsButton", "Separator", "Align_Button", "RasterButton", "Separator",
          "OptionButton"}},
        {"Align_Menu",
         {"NameAlignButton", "DescrAlignButton", "AddressAlignButton", "StatusAlignButton", "Separator",
          "AutoAlignButton"}},
        {"Extras_Menu",
         {"AssistButton", "Separator", "SetTimeButton", "MonitorButton", "TelnetButton", "BrowseButton"}},
        {"Help_Menu", {"IndexButton", "Separator", "InfoButton"}},
    };
    // Any missing menu stops the test at once through the ASSERT.
    for (const auto& [menu, entries] : menus) {
        Widget w = W(menu);
        ASSERT_NE(w, nullptr) << menu;
        // Separators are gadget-free widgets too; the order is the one shown.
        std::vector<std::string> shown;
        WidgetList children = nullptr;
        Cardinal count = 0;
        // The children array is in creation order; XmNpositionIndex gives the order the RowColumn
        // shows.
        XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        std::vector<std::pair<short, std::string>> byPosition;
        for (Cardinal i = 0; i < count; ++i) {
            short position = 0;
            XtVaGetValues(children[i], XmNpositionIndex, &position, nullptr);
            byPosition.emplace_back(position, XtName(children[i]));
        }
        // Pairs sort by position first, so names only matter on equal positions. Several entries
        // are named "Separator", which is why the expected lists repeat that name.
        std::sort(byPosition.begin(), byPosition.end());
        for (auto& [position, name] : byPosition)
            shown.push_back(name);
        EXPECT_EQ(shown, entries) << menu;
    }

    // The kind of every toggle, and every label comes from the resource file.
    const std::map<std::string, unsigned char> toggles = {
        {"FW1Button", XmONE_OF_MANY},      {"FW2Button", XmONE_OF_MANY},     {"SymbolBarButton", XmN_OF_MANY},
        {"StatusBarButton", XmN_OF_MANY},  {"TreeViewButton", XmN_OF_MANY},  {"LargeSymsButton", XmONE_OF_MANY},
        {"SmallSymsButton", XmONE_OF_MANY}, {"DetailsButton", XmONE_OF_MANY}, {"AutoAlignButton", XmN_OF_MANY},
    };
    for (const auto& [name, indicator] : toggles) {
        Widget w = W(name);
        ASSERT_TRUE(w && XmIsToggleButton(w)) << name;
        unsigned char type = 0;
        XtVaGetValues(w, XmNindicatorType, &type, nullptr);
        EXPECT_EQ(type, indicator) << name;
    }
    // FW1Button and FW2Button are skipped because their labels are built from the marked device's
    // images, as ImageTogglesShowTheMarkedDevice shows. Separators carry no label.
    for (const auto& [menu, entries] : menus) {
        for (const std::string& entry : entries) {
            if (entry == "Separator" || entry == "FW1Button" || entry == "FW2Button")
                continue;
            std::string label = harness::LabelText(W(entry));
            EXPECT_FALSE(label.empty()) << entry;
            // Motif shows a label's widget name when no resource gives a label, so a label equal
            // to the name means the resource file has none for it.
            EXPECT_NE(label, entry) << entry << " has no label in the resource file";
        }
    }
    EXPECT_TRUE(ToggleState(W("SymbolBarButton")));
    EXPECT_TRUE(ToggleState(W("StatusBarButton")));
}

// picture and insensitivePicture are indices passed to GetPixmap, with -1 meaning the insensitive
// pixmap is not checked. tip points at the AppResources member holding the button's tip text.
struct SymbolRow {
    const char* name;
    int picture;
    int insensitivePicture;
    const char* AppResources::*tip;
};

// Row order is the left-to-right order on the bar: each button after the first must be attached to
// the one in the row above it.
const SymbolRow kSymbols[] = {
    {"SymbolNewButton", 0, -1, &AppResources::q_newtext},
    {"SymbolSearchButton", 1, -1, &AppResources::q_searchtext},
    {"SymbolDeleteButton", 2, 3, &AppResources::q_deletetext},
    {"SymbolCheckButton", 4, 5, &AppResources::q_checktext},
    {"SymbolCheckAllButton", 6, -1, &AppResources::q_checkalltext},
    {"SymbolConfigButton", 7, 8, &AppResources::q_configtext},
    {"SymbolAssistButton", 9, 10, &AppResources::q_assisttext},
    {"SymbolMonitorButton", 11, 12, &AppResources::q_monitortext},
    {"SymbolSaveConfButton", 13, 14, &AppResources::q_saveconftext},
    {"SymbolLoadConfButton", 15, 16, &AppResources::q_loadconftext},
    {"SymbolUploadButton", 17, 18, &AppResources::q_uploadtext},
    {"SymbolOptionsButton", 19, -1, &AppResources::q_optionstext},
    {"SymbolHelpButton", 20, -1, &AppResources::q_helptext},
};

TEST_F(MainWindowTest, SymbolBarButtonsCarryTheirPicturesAndTips)
{
    // Equal counts mean the bar has no child outside this table.
    EXPECT_EQ(ChildNames(W("Symbolform")).size(), std::size(kSymbols));
    Widget previous = nullptr;
    for (const SymbolRow& row : kSymbols) {
        Widget b = W(row.name);
        ASSERT_NE(b, nullptr) << row.name;
        EXPECT_EQ(XtParent(b), W("Symbolform"));
        unsigned char type = 0;
        Pixmap normal = None, insensitive = None;
        // The margins start at 9, so a get that wrote nothing would fail the zero checks below
        // instead of passing them.
        Dimension marginWidth = 9, marginHeight = 9;
        XtVaGetValues(b, XmNlabelType, &type, XmNlabelPixmap, &normal, XmNlabelInsensitivePixmap, &insensitive,
                      XmNmarginWidth, &marginWidth, XmNmarginHeight, &marginHeight, nullptr);
        EXPECT_EQ(type, XmPIXMAP) << row.name;
        EXPECT_EQ(normal, GetPixmap(row.picture)) << row.name;
        // Rows with -1 skip this check.
        if (row.insensitivePicture >= 0) {
            EXPECT_EQ(insensitive, GetPixmap(row.insensitivePicture)) << row.name;
        }
        EXPECT_EQ(marginWidth, 0);
        EXPECT_EQ(marginHeight, 0);
        // The first button has no previous one, so its left attachment is not checked.
        if (previous) {
            unsigned char attachment = 0;
            Widget left = nullptr;
            XtVaGetValues(b, XmNleftAttachment, &attachment, XmNleftWidget, &left, nullptr);
            EXPECT_EQ(attachment, XmATTACH_WIDGET) << row.name;
            EXPECT_EQ(left, previous) << row.name;
            // Side by side on the screen.
            EXPECT_GT(GeometryOf(b).x, GeometryOf(previous).x) << row.name;
        }
        previous = b;
    }
}

// ---------------------------------------------------------------- sensitivity

// Every named command by the marks of the current group.  Columns: nothing
// marked; one serial device; two LAN devices; one LAN device, ok, that takes
// no upload; the same device not reachable.
struct SensitivityRow {
    // Each bool column gives the expected sensitivity for one case in SensitivityFollowsTheMarks,
    // picked through a member pointer.
    const char* widget;
    bool none, serial, twoLan, okNoUpload, badNoUpload;
};

// Most rows are constant. The ones that tell the cases apart: SetTimeButton is off for two LAN
// devices; Monitor, Telnet and Browse are off for one serial device; SymbolUploadButton is off for
// the reachable device without upload yet on when that device is unreachable, while the menu's
// UploadButton stays on throughout.
const SensitivityRow kSensitivity[] = {
    {"ConfigureButton", 0, 1, 1, 1, 1},
    {"NewButton", 1, 1, 1, 1, 1},
    {"SearchButton", 1, 1, 1, 1, 1},
    {"CheckButton", 0, 1, 1, 1, 1},
    {"CheckAllButton", 1, 1, 1, 1, 1},
    {"EraseButton", 0, 1, 1, 1, 1},
    {"PropertiesButton", 0, 1, 1, 1, 1},
    {"PrintButton", 0, 1, 1, 1, 1},
    {"ExitButton", 1, 1, 1, 1, 1},
    {"SaveConfigButton", 0, 1, 1, 1, 1},
    {"RestoreConfigButton", 0, 1, 1, 1, 1},
    {"NewConfigButton", 1, 1, 1, 1, 1},
    {"EditConfigButton", 1, 1, 1, 1, 1},
    {"PrintConfigButton", 1, 1, 1, 1, 1},
    {"Firmware_Button", 0, 1, 1, 1, 1},
    {"UploadButton", 1, 1, 1, 1, 1},
    {"MarkAllButton", 1, 1, 1, 1, 1},
    {"InvMarkButton", 1, 1, 1, 1, 1},
    {"SymbolBarButton", 1, 1, 1, 1, 1},
    {"StatusBarButton", 1, 1, 1, 1, 1},
    {"TreeViewButton", 1, 1, 1, 1, 1},
    {"LargeSymsButton", 1, 1, 1, 1, 1},
    {"SmallSymsButton", 1, 1, 1, 1, 1},
    {"DetailsButton", 1, 1, 1, 1, 1},
    {"Align_Button", 1, 1, 1, 1, 1},
    {"NameAlignButton", 1, 1, 1, 1, 1},
    {"DescrAlignButton", 1, 1, 1, 1, 1},
    {"AddressAlignButton", 1, 1, 1, 1, 1},
    {"StatusAlignButton", 1, 1, 1, 1, 1},
    {"AutoAlignButton", 1, 1, 1, 1, 1},
    {"RasterButton", 1, 1, 1, 1, 1},
    {"OptionButton", 1, 1, 1, 1, 1},
    {"AssistButton", 0, 1, 1, 1, 1},
    {"SetTimeButton", 0, 1, 0, 1, 1},
    {"MonitorButton", 0, 0, 1, 1, 1},
    {"TelnetButton", 0, 0, 1, 1, 1},
    {"BrowseButton", 0, 0, 1, 1, 1},
    {"IndexButton", 1, 1, 1, 1, 1},
    {"InfoButton", 1, 1, 1, 1, 1},
    {"SymbolNewButton", 1, 1, 1, 1, 1},
    {"SymbolSearchButton", 1, 1, 1, 1, 1},
    {"SymbolDeleteButton", 0, 1, 1, 1, 1},
    {"SymbolCheckButton", 0, 1, 1, 1, 1},
    {"SymbolCheckAllButton", 1, 1, 1, 1, 1},
    {"SymbolConfigButton", 0, 1, 1, 1, 1},
    {"SymbolAssistButton", 0, 1, 1, 1, 1},
    {"SymbolMonitorButton", 0, 1, 1, 1, 1},
    {"SymbolSaveConfButton", 0, 1, 1, 1, 1},
    {"SymbolLoadConfButton", 0, 1, 1, 1, 1},
    {"SymbolUploadButton", 0, 1, 1, 0, 1},
    {"SymbolOptionsButton", 1, 1, 1, 1, 1},
    {"SymbolHelpButton", 1, 1, 1, 1, 1},
};

TEST_F(MainWindowTest, SensitivityFollowsTheMarks)
{
    // column picks the expected bool from each SensitivityRow; setUp fills the current group for
    // the case.
    struct Case {
        const char* name;
        bool SensitivityRow::*column;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"nothing marked", &SensitivityRow::none,
         [] {
             // Two unmarked devices, one LAN and one serial, so "nothing marked" is tested on a
             // non-empty group.
             AddTestDevice("a", "10.0.0.1");
             AddTestDevice("b", "");
         }},
        {"one serial device", &SensitivityRow::serial,
         [] {
             AddTestDevice("a", "10.0.0.1");
             AddTestDevice("s", "", 1);
         }},
        {"two LAN devices", &SensitivityRow::twoLan,
         [] {
             AddTestDevice("a", "10.0.0.1", 1);
             AddTestDevice("s", "");
             AddTestDevice("b", "10.0.0.2", 1);
         }},
        {"ok device without upload", &SensitivityRow::okNoUpload,
         [] { AddTestDevice("a", "10.0.0.1", 1)->ConfigStatus = 0x100; }},
        {"unreachable device without upload", &SensitivityRow::badNoUpload,
         [] {
             DevicePtr d = AddTestDevice("a", "10.0.0.1", 1);
             d->ConfigStatus = 0x100;
             d->State = eDevState_Bad;
         }},
    };
    std::size_t checked = 0;
    for (const Case& c : cases) {
        // Empties the same current group before each case, so devices from the previous case do
        // not count.
        CurrGroup->Devices.clear();
        c.setUp();
        // Recomputed once the devices are in place; the widgets are read only after this call.
        UpdateSensitivity();
        for (const SensitivityRow& row : kSensitivity) {
            Widget w = W(row.widget);
            ASSERT_NE(w, nullptr) << row.widget;
            // row.*c.column reads this case's column from the row.
            EXPECT_EQ(harness::Sensitive(w), row.*c.column) << row.widget << " with " << c.name;
            ++checked;
        }
    }
    // The ASSERT inside the loop returns from the test early. Reaching this line with the full
    // product of five cases times every row shows that each pair was checked.
    EXPECT_EQ(checked, std::size(cases) * std::size(kSensitivity));
}

TEST_F(MainWindowTest, SensitivityFollowsANewCurrentGroup)
{
    AddTestDevice("a", "10.0.0.1");
    UpdateSensitivity();
    ASSERT_FALSE(harness::Sensitive(W("ConfigureButton")));

    // The device is pushed straight into the new group's vector with Index 0, not through
    // AddDevice, so only that group holds it.
    DeviceGroup& other = AddGroup(*RootGroup, "other", false);
    DevicePtr d = CreateInfoStruct();
    d->Name = "marked";
    d->Marked = 1;
    d->Index = 0;
    other.Devices.push_back(d);
    // Switching CurrGroup alone changes no widget. The test expects UpdateStatusLine to bring both
    // the status line and the command sensitivity in line with the new group.
    CurrGroup = &other;
    UpdateStatusLine();  // what selecting a group ends with
    EXPECT_TRUE(harness::Sensitive(W("ConfigureButton")));
    EXPECT_TRUE(harness::Sensitive(W("SetTimeButton")));
    EXPECT_EQ(harness::LabelText(W("StatusLabel")), " ");  // one marked, not ready

    CurrGroup = RootGroup.get();
    UpdateStatusLine();
    EXPECT_FALSE(harness::Sensitive(W("ConfigureButton")));
    // Back in the root group with one unmarked device, the line reads "1 " plus the singular
    // devicestring. Compare "0 " plus devicesstring and "2 " plus seldevicesstring in other tests.
    EXPECT_EQ(harness::LabelText(W("StatusLabel")), std::string("1 ") + AppRes.devicestring);
}

// A first start that found nothing: the status line says what to do, and
// gives the count again once any group holds a device.
TEST_F(MainWindowTest, StatusLineSaysWhatToDoWhileNoGroupHoldsADevice)
{
    // Right after SetUp no group holds a device, so the line shows the hint message.
    UpdateStatusLine();
    const std::string hint = harness::LabelText(W("StatusLabel"));
    EXPECT_EQ(hint, AppRes.nodeviceshintmsg);
    // The hint names the two menu entries by their labels; the next two checks pin those labels so
    // hint and menu agree.
    for (const char* entry : {"Search...", "New device..."})
        EXPECT_NE(hint.find(entry), std::string::npos) << entry;
    EXPECT_EQ(harness::LabelText(W("*Device_Menu.SearchButton")), "Search...");
    EXPECT_EQ(harness::LabelText(W("*Device_Menu.NewButton")), "New device...");
    harness::Screenshot(MainWindowForm(), "mainwin-first-start");

    // One device in another group is enough to end the hint, even though the current root group is
    // still empty and the count reads 0.
    DeviceGroup& other = AddGroup(*RootGroup, "other", false);
    DevicePtr d = CreateInfoStruct();
    d->Name = "elsewhere";
    other.Devices.push_back(d);
    UpdateStatusLine();
    EXPECT_EQ(harness::LabelText(W("StatusLabel")), std::string("0 ") + AppRes.devicesstring);
}

// A single call gives one sync per view, in the order the window keeps its views; SetUp has
// already cleared the log.
TEST_F(MainWindowTest, UpdateSensitivityResyncsEveryViewInListOrder)
{
    UpdateSensitivity();
    EXPECT_EQ(CallLog, (std::vector<std::string>{"DETVIEW.sync", "SMALLVIEW.sync", "LARGEVIEW.sync"}));
}

// ---------------------------------------------------------------- commands

// The marking commands change what every entry and symbol button offers at
// once: after Invert marks and Mark all each one is as the marks they leave
// demand, with no other call.
TEST_F(MainWindowTest, SensitivityFollowsTheMarkingCommands)
{
    // Checks every row of the table against one column, naming the state in each failure.
    auto expectColumn = [](bool SensitivityRow::*column, const char* state) {
        for (const SensitivityRow& row : kSensitivity)
            EXPECT_EQ(harness::Sensitive(W(row.widget)), row.*column) << row.widget << " with " << state;
    };
    // "a" is marked and "s" is not, so Invert marks leaves only the serial device marked.
    AddTestDevice("a", "10.0.0.1", 1);
    AddTestDevice("s", "");
    UpdateSensitivity();
    Activate("InvMarkButton");
    expectColumn(&SensitivityRow::serial, "the serial device marked by Invert marks");
    CurrGroup->Devices.clear();

    AddTestDevice("a", "10.0.0.1");
    AddTestDevice("b", "10.0.0.2");
    UpdateSensitivity();
    // Both LAN devices become marked, then Invert marks clears them both. No UpdateSensitivity
    // call comes in between, so the commands must update the widgets themselves.
    Activate("MarkAllButton");
    expectColumn(&SensitivityRow::twoLan, "two LAN devices marked by Mark all");
    Activate("InvMarkButton");
    expectColumn(&SensitivityRow::none, "nothing left marked by Invert marks");
}

TEST_F(MainWindowTest, EntriesInvokeTheirCommandsByName)
{
    // Menu entries and symbol buttons that share a command map to the same name, e.g.
    // ConfigureButton and SymbolConfigButton both give "Configure".
    const std::pair<const char*, const char*> entries[] = {
        {"ConfigureButton", "Configure"},   {"SymbolConfigButton", "Configure"}, {"NewButton", "NewDevice"},
        {"SymbolNewButton", "NewDevice"},   {"SearchButton", "Search"},          {"SymbolSearchButton", "Search"},
        {"CheckButton", "Check"},           {"SymbolCheckButton", "Check"},      {"CheckAllButton", "CheckAll"},
        {"SymbolCheckAllButton", "CheckAll"}, {"EraseButton", "Erase"},          {"SymbolDeleteButton", "Erase"},
        {"PropertiesButton", "Properties"}, {"PrintButton", "Print"},            {"ExitButton", "Quit"},
        {"SaveConfigButton", "SaveConfig"}, {"SymbolSaveConfButton", "SaveConfig"},
        {"RestoreConfigButton", "RestoreConfig"}, {"SymbolLoadConfButton", "RestoreConfig"},
        {"NewConfigButton", "NewConfig"},   {"EditConfigButton", "EditConfigFile"},
        {"PrintConfigButton", "PrintConfigFile"}, {"UploadButton", "Upload"},    {"SymbolUploadButton", "Upload"},
        {"OptionButton", "Options"},        {"SymbolOptionsButton", "Options"},  {"AssistButton", "Assist"},
        {"SymbolAssistButton", "Assist"},   {"SetTimeButton", "SetTime"},        {"MonitorButton", "Monitor"},
        {"SymbolMonitorButton", "Monitor"}, {"TelnetButton", "Telnet"},          {"BrowseButton", "Browse"},
        {"IndexButton", "HelpIndex"},       {"SymbolHelpButton", "HelpIndex"},   {"InfoButton", "About"},
    };
    for (const auto& [entry, command] : entries) {
        // Cleared per entry, so each comparison sees only the command this entry caused.
        Invoked.clear();
        Activate(entry);
        EXPECT_EQ(InvokedNames(), std::vector<std::string>{command}) << entry;
        // The main window's entries act on the marked devices: no device given.
        if (!Invoked.empty()) {
            // Guarded so an entry that invoked nothing fails only the comparison above, not an
            // out-of-range read.
            EXPECT_EQ(Invoked[0].device, nullptr) << entry;
        }
    }
    // The raster entry does nothing.
    Invoked.clear();
    Activate("RasterButton");
    EXPECT_TRUE(Invoked.empty());
}

// Every push button and toggle of the menus and the symbol bar invokes
// exactly one row of the command table; a menu entry whose row names one is
// named as the row says.  Only the raster entry does nothing.
TEST_F(MainWindowTest, EveryEntryAndButtonIsBoundToOneRow)
{
    // Collects the invocations the Watch reports; the checks below need one from each toggle and
    // marking entry as well, which are window commands.
    std::vector<command_intercept::Invocation> seen;
    command_intercept::Watch watch([&](const command_intercept::Invocation& call) {
        seen.push_back(call);
        return true;
    });
    std::vector<Widget> widgets;
    // Walks composites' children and also follows each cascade's submenu, which is not one of the
    // cascade's children.
    std::function<void(Widget)> collect = [&](Widget w) {
        if (XmIsPushButton(w) || XmIsToggleButton(w))
            widgets.push_back(w);
        if (XmIsCascadeButton(w)) {
            Widget sub = nullptr;
            XtVaGetValues(w, XmNsubMenuId, &sub, nullptr);
            if (sub)
                collect(sub);
        }
        if (XtIsComposite(w)) {
            WidgetList children = nullptr;
            Cardinal count = 0;
            XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
            for (Cardinal i = 0; i < count; ++i)
                collect(children[i]);
        }
    };
    collect(W("Menubar"));
    collect(W("Symbolform"));
    // A lower count would mean the walk missed whole menus.
    ASSERT_GT(widgets.size(), 50u);
    std::set<std::string> rowsSeen;
    for (Widget w : widgets) {
        const std::string name = XtName(w);
        seen.clear();
        // Toggles run their valueChanged callbacks and push buttons their activate callbacks,
        // matching how each kind reacts to a click.
        harness::Call(w, XmIsToggleButton(w) ? XmNvalueChangedCallback : XmNactivateCallback);
        if (name == "RasterButton") {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << name;
        // The invoked name must match a row of the command table; row->menu.widget, when set,
        // names the menu entry bound to it.
        const Command* row = FindCommand(CommandTable(), seen[0].name);
        ASSERT_NE(row, nullptr) << name;
        rowsSeen.insert(row->name);
        // Symbol buttons share rows with menu entries, so only menu entries are checked against
        // the row's widget name.
        if (!name.starts_with("Symbol") && row->menu.widget) {
            EXPECT_EQ(name, row->menu.widget) << row->name;
        }
    }
    // Every row but the group tree's and start-up's is reached from the window.
    for (const Command& row : CommandTable()) {
        const std::string rowName = row.name;
        // Rows ending in "Group", plus AddGroupToCurrent and SearchAll, are left out; every other
        // row must have been reached from the menus or the symbol bar.
        if (!rowName.ends_with("Group") && rowName != "AddGroupToCurrent" && rowName != "SearchAll") {
            EXPECT_TRUE(rowsSeen.count(row.name)) << row.name;
        }
    }
}

TEST_F(MainWindowTest, MarkAllAndInvertMarks)
{
    // An empty group: neither recomputes anything.
    Activate("MarkAllButton");
    Activate("InvMarkButton");
    EXPECT_EQ(Count("DETVIEW.sync"), 0);

    DevicePtr a = AddTestDevice("a", "10.0.0.1", 1);
    DevicePtr b = AddTestDevice("b", "10.0.0.2");
    DevicePtr c = AddTestDevice("c", "");
    // Each mark flips: {1,0,0} becomes {0,1,1}, then back again, with one DETVIEW sync per change
    // and the status line counting the two now marked.
    Activate("InvMarkButton");
    EXPECT_EQ(std::vector<int>({a->Marked, b->Marked, c->Marked}), std::vector<int>({0, 1, 1}));
    EXPECT_EQ(Count("DETVIEW.sync"), 1);
    EXPECT_EQ(harness::LabelText(W("StatusLabel")), std::string("2 ") + AppRes.seldevicesstring);
    Activate("InvMarkButton");
    EXPECT_EQ(std::vector<int>({a->Marked, b->Marked, c->Marked}), std::vector<int>({1, 0, 0}));
    EXPECT_EQ(Count("DETVIEW.sync"), 2);

    Activate("MarkAllButton");
    EXPECT_EQ(std::vector<int>({a->Marked, b->Marked, c->Marked}), std::vector<int>({1, 1, 1}));
    EXPECT_EQ(Count("DETVIEW.sync"), 3);
    EXPECT_TRUE(harness::Sensitive(W("ConfigureButton")));
    // All marked already: nothing changes and nothing is recomputed.
    Activate("MarkAllButton");
    EXPECT_EQ(Count("DETVIEW.sync"), 3);
}

TEST_F(MainWindowTest, SortEntriesSortTheCurrentGroup)
{
    // With AutoAlign 0 from SetUp the devices stay in the order added: gamma, alpha, beta.
    AddTestDevice("gamma", "10.0.0.9");
    AddTestDevice("alpha", "10.0.0.10");
    AddTestDevice("beta", "");
    auto names = [] {
        std::vector<std::string> n;
        for (const DevicePtr& d : CurrGroup->Devices)
            n.push_back(d->NameText());
        return n;
    };
    Activate("NameAlignButton");
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(ProgramSettings().LastSort, SortByName);
    EXPECT_EQ(Count("DETVIEW.resort"), 1);
    Activate("AddressAlignButton");
    EXPECT_EQ(names(), (std::vector<std::string>{"beta", "alpha", "gamma"}));
    EXPECT_EQ(ProgramSettings().LastSort, SortByAddress);
    // After the address sort Devices[0] is beta; marking it bad moves it last under the status
    // sort.
    CurrGroup->Devices[0]->State = eDevState_Bad;
    Activate("StatusAlignButton");
    EXPECT_EQ(names().back(), "beta");
    EXPECT_EQ(ProgramSettings().LastSort, SortByStatus);
    // Whichever device leads after the status sort gets description "z" and then sorts last; the
    // test expects that device to be alpha.
    CurrGroup->Devices[0]->Description = "z";
    Activate("DescrAlignButton");
    EXPECT_EQ(ProgramSettings().LastSort, SortByDescription);
    EXPECT_EQ(names().back(), "alpha");
}

TEST_F(MainWindowTest, AutoAlignToggleShowsAndSetsTheOption)
{
    Widget toggle = W("AutoAlignButton");
    ASSERT_TRUE(ToggleState(toggle));  // AUTOALIGN was 1 when the window was built
    // SetUp left AutoAlign at 0 while the toggle shows set. Setting the option to match means the
    // first click must turn both off.
    ProgramSettings().AutoAlign = 1;
    ClickToggle(toggle);
    EXPECT_EQ(ProgramSettings().AutoAlign, 0);
    EXPECT_FALSE(ToggleState(toggle));
    ClickToggle(toggle);
    EXPECT_EQ(ProgramSettings().AutoAlign, 1);
    EXPECT_TRUE(ToggleState(toggle));
}

// ---------------------------------------------------------------- views

TEST_F(MainWindowTest, ShownViewToggleCannotBeClickedOff)
{
    // The window persists across tests, so the shown view is set explicitly before it is checked.
    ShowView("DETVIEW");
    CallLog.clear();
    Widget details = W("DetailsButton");
    ASSERT_TRUE(ToggleState(details));
    // The click flips the toggle off; the window sets it back, with no deactivate or activate call
    // and the view still managed.
    ClickToggle(details);
    EXPECT_TRUE(ToggleState(details));
    EXPECT_TRUE(harness::Managed(DetailView.top));
    EXPECT_TRUE(CallLog.empty());
    EXPECT_EQ(CurrViewName, "DETVIEW");
}

TEST_F(MainWindowTest, ChoosingAnotherViewHidesTheShownOne)
{
    ShowView("DETVIEW");
    AddTestDevice("a", "10.0.0.1");
    CallLog.clear();
    ClickToggle(W("LargeSymsButton"));
    EXPECT_EQ(CurrViewName, "LARGEVIEW");
    EXPECT_TRUE(ToggleState(W("LargeSymsButton")));
    EXPECT_FALSE(ToggleState(W("DetailsButton")));
    EXPECT_FALSE(ToggleState(W("SmallSymsButton")));
    EXPECT_TRUE(harness::Managed(LargeView.top));
    EXPECT_FALSE(harness::Managed(DetailView.top));
    EXPECT_FALSE(harness::Managed(SmallView.top));
    // The old view is deactivated before the new one is activated. Adding device "a" before the
    // switch causes no print call here.
    EXPECT_EQ(CallLog, (std::vector<std::string>{"DETVIEW.deactivate", "LARGEVIEW.activate"}));
    Widget work = nullptr;
    // The scrolled window's work window follows the shown view.
    XtVaGetValues(ViewPane(), XmNworkWindow, &work, nullptr);
    EXPECT_EQ(work, LargeView.top);

    // An unknown name changes nothing.
    CallLog.clear();
    // Names are matched exactly: an unknown name and a lower-case "detview" both leave the view
    // and the log alone.
    ShowView("NOVIEW");
    ShowView("detview");
    EXPECT_TRUE(CallLog.empty());
    EXPECT_EQ(CurrViewName, "LARGEVIEW");

    ShowView("DETVIEW");
    EXPECT_TRUE(ToggleState(W("DetailsButton")));
    EXPECT_FALSE(ToggleState(W("LargeSymsButton")));
    EXPECT_TRUE(harness::Managed(DetailView.top));
    EXPECT_FALSE(harness::Managed(LargeView.top));
}

TEST_F(MainWindowTest, ViewMenuWorksWithThePointer)
{
    ShowView("DETVIEW");
    CallLog.clear();
    // Each click waits until the target is viewable, since the menu maps asynchronously, then lets
    // the events settle.
    auto clickOn = [](Widget w) {
        harness::PumpUntil([&] { return harness::Viewable(w); });
        MovePointerTo(w);
        harness::Xdotool({"click", "1"});
        harness::Settle();
    };
    clickOn(W("View_Button"));
    Widget small = W("SmallSymsButton");
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(small); }));
    harness::Screenshot(W("View_Menu"), "view-menu");
    clickOn(small);
    // The menu click reaches the window through the event loop, so the test waits for the switch
    // instead of checking at once.
    EXPECT_TRUE(harness::PumpUntil([] { return CurrViewName == "SMALLVIEW"; }));
    EXPECT_TRUE(ToggleState(small));
    EXPECT_FALSE(ToggleState(W("DetailsButton")));

    // Clicking the set toggle leaves it set.
    clickOn(W("View_Button"));
    clickOn(small);
    harness::Settle();
    EXPECT_TRUE(ToggleState(small));
    EXPECT_EQ(CurrViewName, "SMALLVIEW");
    // Restores the details view and parks the pointer at the spot the tip tests also use to keep
    // it away from the buttons.
    ShowView("DETVIEW");
    harness::Xdotool({"mousemove", "1200", "1000"});
}

// ---------------------------------------------------------------- show and hide

TEST_F(MainWindowTest, SymbolBarAndStatusLineCanBeHidden)
{
    // Flushes pending layout so the geometry read next is current.
    harness::Sync();
    Widget pan = W("PanWindow");
    Geometry shown = GeometryOf(pan);

    ClickToggle(W("SymbolBarButton"));
    harness::Sync();
    Geometry noBar = GeometryOf(pan);
    // With the bar hidden, the paned window starts higher and grows by the space freed.
    EXPECT_LT(noBar.y, shown.y);
    EXPECT_GT(noBar.height, shown.height);
    EXPECT_TRUE(harness::Managed(W("Symbolform")));  // covered, not removed
    Widget top = nullptr;
    // The separator now attaches under the menubar, covering the bar that stays managed.
    XtVaGetValues(W("SymbolSep"), XmNtopWidget, &top, nullptr);
    EXPECT_EQ(top, W("Menubar"));

    ClickToggle(W("StatusBarButton"));
    harness::Sync();
    Geometry neither = GeometryOf(pan);
    // Hiding the status line frees space only below, so y stays and the height grows again.
    EXPECT_EQ(neither.y, noBar.y);
    EXPECT_GT(neither.height, noBar.height);
    EXPECT_TRUE(harness::Managed(W("StatusLabel")));

    // Turning both back on restores the original geometry exactly.
    ClickToggle(W("SymbolBarButton"));
    ClickToggle(W("StatusBarButton"));
    harness::Sync();
    Geometry back = GeometryOf(pan);
    EXPECT_EQ(back.y, shown.y);
    EXPECT_EQ(back.height, shown.height);
    EXPECT_TRUE(ToggleState(W("SymbolBarButton")));
    EXPECT_TRUE(ToggleState(W("StatusBarButton")));
}

TEST_F(MainWindowTest, TreePaneFollowsTheOption)
{
    // The tree's own menu, as the group tree makes it.
    static Widget popupToggle = nullptr;
    if (!popupToggle) {
        Widget menu = XmCreatePopupMenu(TreeContainer(), const_cast<char*>("TreePopup"), nullptr, 0);
        popupToggle = AddCheckToggle(menu, "PopupTreeButton", nullptr);
    }
    std::vector<std::string> treeCalls;
    // Records what the group tree is asked to do instead of building anything.
    TestGroupTree().buildGroupTree = [&](DeviceGroup& g) { treeCalls.push_back("build " + g.Name); };
    TestGroupTree().selectGroup = [&](DeviceGroup& g) { treeCalls.push_back("select " + g.Name); };

    Widget pane = W("ScrTreeWindow");
    EXPECT_FALSE(harness::Managed(pane));  // TREEVIEW was 0 at start

    // Turning the tree on manages the pane and builds, then selects, the root group, in that
    // order.
    ClickToggle(W("TreeViewButton"));
    EXPECT_EQ(ProgramSettings().TreeView, 1);
    EXPECT_TRUE(harness::Managed(pane));
    EXPECT_EQ(treeCalls, (std::vector<std::string>{std::string("build ") + RootGroupName,
                                                   std::string("select ") + RootGroupName}));
    harness::Sync();
    Dimension width = GeometryOf(pane).width;
    // The pane opens at a width between 50 and 150 pixels, not filling the window.
    EXPECT_GE(width, 50);
    EXPECT_LE(width, 150);
    EXPECT_TRUE(ToggleState(W("TreeViewButton")));
    EXPECT_TRUE(ToggleState(popupToggle));

    ClickToggle(W("TreeViewButton"));
    EXPECT_EQ(ProgramSettings().TreeView, 0);
    EXPECT_FALSE(harness::Managed(pane));
    EXPECT_FALSE(ToggleState(W("TreeViewButton")));
    EXPECT_FALSE(ToggleState(popupToggle));

    // The tree's own toggle hides it the same way.
    ProgramSettings().TreeView = 1;
    ApplyTreeView();
    ProgramSettings().TreeView = 0;
    ApplyTreeView();
    EXPECT_FALSE(ToggleState(W("TreeViewButton")));
    EXPECT_FALSE(ToggleState(popupToggle));
}

// ---------------------------------------------------------------- image toggles

TEST_F(MainWindowTest, ImageTogglesShowTheMarkedDevice)
{
    DevicePtr d = AddTestDevice("gw", "10.0.0.1", 1);
    d->Images[0].Version = "1.20";
    d->Images[0].Date = "01.02.2003";
    // With these values the first image toggle is the set one and the second, with no version, is
    // insensitive.
    d->FirmStatus1 = 0;
    UpdateSensitivity();
    Widget fw1 = W("FW1Button");
    Widget fw2 = W("FW2Button");
    EXPECT_TRUE(ToggleState(fw1));
    EXPECT_FALSE(ToggleState(fw2));
    EXPECT_TRUE(harness::Sensitive(fw1));
    EXPECT_FALSE(harness::Sensitive(fw2));
    // The stored date "01.02.2003" shows as "02/01/2003", its first two fields swapped.
    EXPECT_EQ(harness::LabelText(fw1), std::string("1 ") + AppRes.versionstring + " 1.20 " + AppRes.ofstring +
                                           " 02/01/2003");
    EXPECT_EQ(harness::LabelText(fw2), std::string("2 (") + AppRes.emptystring + ")");

    // The shown image cannot be clicked off.
    ClickToggle(fw1);
    EXPECT_TRUE(ToggleState(fw1));

    EXPECT_TRUE(Invoked.empty());

    // Giving image 2 a version makes FW2 sensitive after the update.
    d->Images[1].Version = "1.30";
    UpdateSensitivity();
    ClickToggle(fw2);
    ASSERT_EQ(InvokedNames(), std::vector<std::string>{"SwitchImage"});
    // The second image's toggle passes "1", so the argument counts images from zero. The call is
    // only recorded, so FW2 stays as clicked.
    EXPECT_EQ(Invoked[0].arg, "1");
    EXPECT_TRUE(ToggleState(fw2));
}

TEST_F(MainWindowTest, FailedImageSwitchRefreshesTheDeviceInEveryView)
{
    DevicePtr d = AddTestDevice("gw", "10.0.0.1", 1);
    CallLog.clear();
    // A nonzero result touches no view; 0 makes every view update the device, in the window's view
    // order.
    SwitchFirmDone(d, 1);
    EXPECT_TRUE(CallLog.empty());
    SwitchFirmDone(d, 0);
    EXPECT_EQ(CallLog, (std::vector<std::string>{"DETVIEW.update", "SMALLVIEW.update", "LARGEVIEW.update"}));
    EXPECT_EQ(LargeView.updated.back(), d);
}

// ---------------------------------------------------------------- tool tips

TEST_F(MainWindowTest, TipShowsAfterThePointerRestsOnAButton)
{
    Widget bubble = harness::Find("BubbleHelp");
    ASSERT_NE(bubble, nullptr);
    Widget button = W("SymbolNewButton");
    // Parks the pointer away from the bar and lets pending events settle, so the enter event below
    // starts the tip timer afresh.
    harness::Xdotool({"mousemove", "1200", "1000"});
    harness::Settle();

    unsigned long moved = GetMilliseconds();
    MovePointerTo(button);
    unsigned long arrived = GetMilliseconds();
    // Not before 1.4 s after the pointer came to rest...
    bool early = harness::PumpUntil([&] { return harness::Viewable(bubble); },
                                    1400 - static_cast<int>(MillisecondsBetween(moved, GetMilliseconds())));
    EXPECT_FALSE(early) << "tip after " << MillisecondsBetween(moved, GetMilliseconds()) << " ms";
    // ...and by 1.6 s, on the program's own clock: a timer due then finds
    // the tip shown.  (A loaded machine may run both timers late, but in the
    // order they are due.)
    struct Deadline {
        Widget bubble;
        bool passed = false, shown = false;
    } deadline{bubble};
    // Counts from arrival. If 50 ms passed since then, the timer is due in 1550 ms. std::max keeps
    // a late start from turning into a huge unsigned delay.
    const int left = 1600 - static_cast<int>(MillisecondsBetween(arrived, GetMilliseconds()));
    XtAppAddTimeOut(
        AppContext, static_cast<unsigned long>(std::max(0, left)),
        [](XtPointer self, XtIntervalId*) {
            auto* d = static_cast<Deadline*>(self);
            d->passed = true;
            d->shown = harness::Viewable(d->bubble);
        },
        &deadline);
    // The timer reads the stack variable deadline, and it fires inside this PumpUntil.
    ASSERT_TRUE(harness::PumpUntil([&] { return deadline.passed; }));
    EXPECT_TRUE(deadline.shown);
    EXPECT_EQ(harness::LabelText(harness::Find("BubbleHelp.BubbleLabel")), AppRes.q_newtext);
    harness::Screenshot(bubble, "symbol-bar-tip");

    // The tip lies below the button, off the pointer.
    Window child;
    int buttonY = 0, tipY = 0, x = 0;
    XTranslateCoordinates(XtDisplay(button), XtWindow(button), RootWindowOfScreen(XtScreen(button)), 0, 0, &x,
                          &buttonY, &child);
    XTranslateCoordinates(XtDisplay(bubble), XtWindow(bubble), RootWindowOfScreen(XtScreen(bubble)), 0, 0, &x,
                          &tipY, &child);
    // The tip's top edge must lie at or below the button's bottom edge, so the tip does not sit
    // under the pointer.
    EXPECT_GE(tipY, buttonY + GeometryOf(button).height);

    // Leaving hides it.
    harness::Xdotool({"mousemove", "1200", "1000"});
    EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(bubble); }));

    // A press hides it, and the button does its work.
    Invoked.clear();
    // Waits for the tip again before pressing, so the press is tested with the tip shown.
    MovePointerTo(button);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(bubble); }));
    harness::Xdotool({"click", "1"});
    EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(bubble); }));
    EXPECT_EQ(InvokedNames(), std::vector<std::string>{"NewDevice"});
    // Resting on after the press brings no tip back.
    harness::Pump(1700);
    EXPECT_FALSE(harness::Viewable(bubble));
    harness::Xdotool({"mousemove", "1200", "1000"});
}

TEST_F(MainWindowTest, TipMovesOnWithThePointer)
{
    Widget bubble = harness::Find("BubbleHelp");
    ASSERT_NE(bubble, nullptr);
    harness::Xdotool({"mousemove", "1200", "1000"});
    harness::Settle();
    // The pointer comes from the parked spot, so this first tip waits its full delay.
    MovePointerTo(W("SymbolSearchButton"));
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(bubble); }));
    EXPECT_EQ(harness::LabelText(harness::Find("BubbleHelp.BubbleLabel")), AppRes.q_searchtext);

    // The next button waits again for its own tip.
    unsigned long moved = GetMilliseconds();
    MovePointerTo(W("SymbolCheckAllButton"));
    // Moving onto another button hides the old tip first; the new one appears no sooner than 1400
    // ms after the move.
    EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(bubble); }));
    harness::PumpUntil([&] { return harness::Viewable(bubble); });
    EXPECT_GE(MillisecondsBetween(moved, GetMilliseconds()), 1400u);
    EXPECT_EQ(harness::LabelText(harness::Find("BubbleHelp.BubbleLabel")), AppRes.q_checkalltext);
    harness::Xdotool({"mousemove", "1200", "1000"});
    harness::PumpUntil([&] { return !harness::Viewable(bubble); });
}

// A tip goes when a dialog opens: at once when the dialog covers its
// button (the dialog's modal grab keeps the button's leave event away), and
// when the dialog takes the keyboard, as the window manager gives it to a
// new dialog, wherever it lies.
TEST_F(MainWindowTest, TipGoesWhenADialogOpens)
{
    Widget bubble = harness::Find("BubbleHelp");
    ASSERT_NE(bubble, nullptr);
    Widget button = W("SymbolNewButton");
    Widget box = nullptr;
    // The callback unmanages the box when a button is pressed; the box is reused for both passes.
    ShowMessage(box, None, "A dialog", "TipDialog", [](Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); },
                nullptr, nullptr);
    for (bool overButton : {true, false}) {
        SCOPED_TRACE(overButton ? "over the button" : "beside it, taking the keyboard");
        // Gives the main window the keyboard, so the second pass can test the tip going when focus
        // moves to the dialog.
        harness::FocusWidget(Form());  // the main window has the keyboard, as when the user works in it
        harness::Xdotool({"mousemove", "1200", "1000"});
        harness::Settle();
        MovePointerTo(button);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(bubble); }));

        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(XtDisplay(button), XtWindow(button), RootWindowOfScreen(XtScreen(button)), 0, 0, &x,
                              &y, &child);
        // Over the button, the box goes 20 pixels up and left of its origin, clamped at 0: a
        // button at 40,60 puts it at 20,40. Beside it, the box goes 300 right and 200 down.
        const int boxX = overButton ? std::max(0, x - 20) : x + 300, boxY = overButton ? std::max(0, y - 20) : y + 200;
        // Without XmNdefaultPosition False, Motif would center the dialog and ignore x and y.
        XtVaSetValues(box, XmNdefaultPosition, False, XmNx, boxX, XmNy, boxY, nullptr);
        XtManageChild(box);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
        if (!overButton)
            harness::FocusWidget(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
        EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(bubble); }));
        if (overButton)
            harness::Screenshot(XtParent(box), "tip-gone-under-dialog");
        // The tip must stay hidden while the dialog is up, not just vanish for a moment.
        harness::Pump(300);
        EXPECT_FALSE(harness::Viewable(bubble));
        XtUnmanageChild(box);
        harness::PumpUntil([&] { return !harness::Viewable(box); });
    }
    // The box's parent is the dialog shell ShowMessage made; destroying the shell also destroys
    // the box.
    XtDestroyWidget(XtParent(box));
    harness::Xdotool({"mousemove", "1200", "1000"});
    harness::Settle();
}

// ---------------------------------------------------------------- picture

TEST_F(MainWindowTest, Screenshot)
{
    // One marked device fills the status line with its name, full name, version, date and serial;
    // a second, unmarked device stays out of it.
    DevicePtr d = AddTestDevice("office-gw", "192.168.1.1", 1);
    d->FullDeviceName = "R3200";
    d->FirmVersion = "4.20.17";
    d->FirmDate = "12.03.2004";
    d->SerialNumber = "0012345";
    AddTestDevice("branch", "192.168.2.1");
    UpdateSensitivity();
    // The stored date "12.03.2004" shows as "03/12/2004", its first two fields swapped as in the
    // image toggles.
    EXPECT_EQ(harness::LabelText(W("StatusLabel")),
              std::string("office-gw (R3200) ") + AppRes.abbrversionstring + " 4.20.17 (03/12/2004) " +
                  AppRes.abbrserialstring + " 0012345");
    EXPECT_FALSE(harness::Screenshot(Form(), "main-window").empty());
}

}  // namespace

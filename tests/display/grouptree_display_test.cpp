// The group tree pane on a real display: entries of a list file's nested
// groups, selection with clicks, the two menus on button 3, adding,
// renaming and deleting groups, and real drags of device rows onto entries.
#include "tests/display/harness.h"

#include <X11/Xatom.h>
#include <Xm/Container.h>
#include <Xm/DragDrop.h>
#include <Xm/IconG.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Transfer.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/device.h"
#include "device/listfile.h"
#include "device/worktimer.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "ui/grouptree_x.h"
#include "ui/mainwin_x.h"
#include "ui/view_model.h"
#include "ui/views_x.h"
#include "tests/display/pane_views.h"
#include "ui/wiring_x.h"
#include "util/dragids.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

// The tree's menus (made with the tree), the rename dialog's form and the
// question before a deletion while it is shown; nullptr before.
Widget GroupPopupMenu()
{
    return TreeContainer() ? XtNameToWidget(TreeContainer(), "*GrpPopup") : nullptr;
}

Widget TreePopupMenu()
{
    return TreeContainer() ? XtNameToWidget(TreeContainer(), "*TreePopup") : nullptr;
}

Widget RenameDialogForm()
{
    return harness::DialogForm("RenameDialog");
}

Widget GroupDeleteBox()
{
    return harness::ShownBoxIfAny(AppRes.acktitle);
}

using harness::LabelText;

// Nested groups with devices; Head office is current.
constexpr const char* kFixture =
    "TREEVIEW 1\n"
    "GROUP \"Head office\" 1 1 1\n"
    "DEVICE gw \"\" rack 1 10.0.0.1 0 3\n"
    "DEVICE fw \"\" \"\" 1 10.0.0.2 0 3\n"
    "GROUP \"Floor 1\" 0 0 2\n"
    "DEVICE sw1 \"\" \"\" 1 10.0.1.1 0 3\n"
    "GROUP \"Floor 2\" 0 1 2\n"
    "GROUP Branches 0 1 1\n"
    "GROUP North 0 1 2\n"
    "DEVICE n1 \"\" \"\" 1 10.1.0.1 0 3\n"
    "DEVICE n2 \"\" \"\" 1 10.1.0.2 0 3\n"
    "GROUP South 0 0 2\n";

void RunWork(XtPointer client, XtIntervalId*)
{
    auto* proc = static_cast<WorkProc*>(client);
    (*proc)();
    delete proc;
}

// Counts the emptying of the views.
class CountingView : public DeviceView {
public:
    CountingView() : DeviceView("counting") {}
    void PrintNewDevice(const DevicePtr&) override {}
    void RemoveEntry(const DevicePtr&) override {}
    void UpdateEntry(const DevicePtr&) override {}
    void ResortDevices() override {}
    void SyncSelection() override {}
    void ActivateView() override {}
    void DeactivateView() override {}
    void RemoveAllEntries() override { ++emptied; }
    int emptied = 0;
};

void OpenMainWindow()
{
    harness::OpenApp();
    if (MainWindowForm())
        return;
    ProgramSettings().TreeView = 1;
    ProgramSettings().MainWidth = 700;
    ProgramSettings().MainHeight = 500;
    CreateMainWindow(AppShell);
    AddView_Large(0);
    AddView_Small(1);
    AddView_Detail(2);
    ShowView(DetailViewName);
    harness::PumpUntil([] { return harness::Viewable(MainWindowForm()); });
}

// The main window is made by the first test and stays open for the rest.
class Tree : public ProgramStateTest {
protected:
    Tree() : ProgramStateTest(KeepState::kWindow) {}
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        WireGroupTree();
        WireDeviceDrags();
        pendingWork_ = 0;
        TestDeviceWork().addWorkTimer = [this](unsigned long ms, WorkProc proc) {
            ++pendingWork_;
            XtAppAddTimeOut(AppContext, ms, RunWork, new WorkProc([this, proc = std::move(proc)] {
                                proc();
                                --pendingWork_;
                            }));
        };
        OpenMainWindow();
        // A fresh tree from the fixture, shown as at start.
        RootGroup->ParentGadget = TreeContainer();
        ProgramSettings().AckErase = 0;
        const std::string path = std::filesystem::temp_directory_path() / "grouptree-fixture";
        std::ofstream(path) << kFixture;
        // Read as at start, before the views follow the list.
        std::vector<DeviceView*> views = std::move(ViewList);
        ViewList.clear();
        ASSERT_EQ(ReadCFGFile(path.c_str()), 0);
        ViewList = std::move(views);
        std::filesystem::remove(path);
        ProgramSettings().TreeView = 1;
        ApplyTreeView();
        ShowView(DetailViewName);
        ASSERT_TRUE(harness::PumpUntil([] { return harness::Viewable(TreeContainer()); }));
        harness::Settle();
    }
    void TearDown() override
    {
        if (Widget popup = GroupPopupMenu())
            XtUnmanageChild(popup);
        if (Widget popup = TreePopupMenu())
            XtUnmanageChild(popup);
        harness::Settle();
        // The entries and rows of this test's groups go before the reset
        // drops the groups.
        DestroyGroupTree(*RootGroup);
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        harness::Settle();
        ProgramStateTest::TearDown();
    }

    static DeviceGroup& G(const std::string& path)
    {
        DeviceGroup* group = RootGroup.get();
        std::string rest = path;
        while (!rest.empty()) {
            std::string name = rest.substr(0, rest.find('/'));
            rest = rest.size() > name.size() ? rest.substr(name.size() + 1) : "";
            DeviceGroup* next = nullptr;
            for (auto& sub : group->SubGroups)
                if (sub->Name == name)
                    next = sub.get();
            EXPECT_NE(next, nullptr) << path;
            if (!next)
                return *RootGroup;
            group = next;
        }
        return *group;
    }

    static std::vector<std::string> Names(const DeviceGroup& group)
    {
        std::vector<std::string> names;
        for (const DevicePtr& d : group.Devices)
            names.push_back(d->NameText());
        return names;
    }

    // The labels of the entries below group, in tree order, with their depth.
    static void Outline(const DeviceGroup& group, int depth, std::vector<std::string>& out)
    {
        out.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                      (group.Gadget ? LabelText(group.Gadget) : "?"));
        for (const auto& sub : group.SubGroups)
            Outline(*sub, depth + 1, out);
    }

    static std::vector<Widget> SelectedEntries()
    {
        WidgetList items = nullptr;
        int count = 0;
        XtVaGetValues(TreeContainer(), XmNselectedObjects, &items, XmNselectedObjectCount, &count, nullptr);
        return std::vector<Widget>(items, items + count);
    }

    static bool Expanded(const DeviceGroup& group)
    {
        unsigned char state = XmCOLLAPSED;
        XtVaGetValues(group.Gadget, XmNoutlineState, &state, nullptr);
        return state == XmEXPANDED;
    }

    // A point inside the group's entry, in the container's coordinates.
    static std::pair<int, int> EntryPoint(const DeviceGroup& group, int dx = 12)
    {
        Position x = 0, y = 0;
        Dimension h = 0;
        XtVaGetValues(group.Gadget, XmNx, &x, XmNy, &y, XmNheight, &h, nullptr);
        return {x + dx, y + h / 2};
    }

    // A real click at a point of a widget or gadget.
    static void ClickAt(Widget w, int x, int y, int button)
    {
        if (XmIsGadget(w)) {
            Position gx = 0, gy = 0;
            XtVaGetValues(w, XmNx, &gx, XmNy, &gy, nullptr);
            x += gx;
            y += gy;
        }
        harness::Xdotool({"mousemove", "--window", std::to_string(XtWindowOfObject(w)), std::to_string(x),
                          std::to_string(y), "click", std::to_string(button)});
    }

    static void ClickEntry(const DeviceGroup& group, int button)
    {
        auto [x, y] = EntryPoint(group);
        ClickAt(TreeContainer(), x, y, button);
    }

    // A click of button 3: the menu comes up and stays.
    static void PostMenuAt(Widget w, int x, int y, const std::function<Widget()>& menu)
    {
        ClickAt(w, x, y, 3);
        bool up = harness::PumpUntil([&] { return menu() && harness::Viewable(menu()); });
        // The server and the toolkit done with the click: a menu that would
        // go down with the button's release has gone.
        harness::Settle();
        // The menu takes a click within the multi-click time of the one
        // that posted it as part of that one.
        harness::LetClickTimePass();
        EXPECT_TRUE(up && harness::Viewable(menu())) << "the menu did not stay posted";
    }

    // Button 3 on an entry: the entry's menu.
    static Widget GroupMenuOn(const DeviceGroup& group)
    {
        auto [x, y] = EntryPoint(group);
        PostMenuAt(TreeContainer(), x, y, GroupPopupMenu);
        return GroupPopupMenu();
    }

    // Chooses a button of an open menu with a real click.
    static void Choose(Widget menu, const char* button)
    {
        Widget w = harness::Find(button, menu);
        ASSERT_TRUE(w);
        ClickAt(w, 5, 5, 1);
        ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(menu); })) << button;
        harness::Settle();
    }

    // The name label of the device's row in the detail view.
    static Widget DetailRow(const std::string& name)
    {
        Widget column = XtNameToWidget(PaneViewNamed(DetailViewName).TopWidget, "NameForm");
        for (Widget child : harness::Children(column))
            if (std::string(XtName(child)) == "NameLabel" && XtIsManaged(child) && LabelText(child) == name)
                return child;
        return nullptr;
    }

    // The names of the detail view's rows, top to bottom.
    static std::vector<std::string> DetailNames()
    {
        Widget column = XtNameToWidget(PaneViewNamed(DetailViewName).TopWidget, "NameForm");
        std::vector<std::pair<Position, std::string>> rows;
        for (Widget child : harness::Children(column))
            if (std::string(XtName(child)) == "NameLabel" && XtIsManaged(child)) {
                Position y = 0;
                XtVaGetValues(child, XmNy, &y, nullptr);
                rows.emplace_back(y, LabelText(child));
            }
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> names;
        for (auto& row : rows)
            names.push_back(row.second);
        return names;
    }

    // A real drag with button 2 from the device's row onto the group's entry.
    void DragRowToEntry(const std::string& device, const DeviceGroup& group)
    {
        Widget row = DetailRow(device);
        ASSERT_TRUE(row) << device;
        Window root = 0, child = 0;
        int rx = 0, ry = 0, tx = 0, ty = 0;
        Display* d = XtDisplay(row);
        XTranslateCoordinates(d, XtWindow(row), DefaultRootWindow(d), 8, 6, &rx, &ry, &child);
        auto [ex, ey] = EntryPoint(group);
        XTranslateCoordinates(d, XtWindow(TreeContainer()), DefaultRootWindow(d), ex, ey, &tx, &ty, &child);
        (void)root;
        // The toolkit runs a loop of its own while the drag lasts: the
        // pointer moves from another thread while this one dispatches.
        std::vector<std::string> args = {"mousemove", std::to_string(rx), std::to_string(ry), "sleep", "0.1",
                                         "mousedown", "2", "sleep", "0.1"};
        for (int step = 1; step <= 8; ++step)
            for (const std::string& a : {std::string("mousemove"), std::to_string(rx + (tx - rx) * step / 8),
                                         std::to_string(ry + (ty - ry) * step / 8), std::string("sleep"),
                                         std::string("0.06")})
                args.push_back(a);
        for (const char* a : {"sleep", "0.15", "mouseup", "2"})
            args.emplace_back(a);
        std::string command = "xdotool";
        for (const std::string& a : args)
            command += " " + a;
        // Counts the drops that reach the tree, behind the callbacks there.
        int drops = 0;
        XtCallbackProc count = [](Widget, XtPointer client, XtPointer) { ++*static_cast<int*>(client); };
        XtAddCallback(TreeContainer(), XmNdestinationCallback, count, &drops);
        std::atomic<bool> done{false};
        std::thread mover([&] {
            int rc = std::system(command.c_str());
            (void)rc;
            done = true;
        });
        harness::PumpUntil([&] { return done.load(); });
        mover.join();
        // The drop has ended when the tree had it, the value it asked for
        // came (the server quiet) and the work that took it ran.
        EXPECT_TRUE(harness::PumpUntil([&] { return drops == 1; })) << "the drop did not reach the tree";
        XtRemoveCallback(TreeContainer(), XmNdestinationCallback, count, &drops);
        WorkDone();
    }

    // Waits until the server is quiet and no work is left on the timer.
    void WorkDone()
    {
        harness::Settle();
        EXPECT_TRUE(harness::PumpUntil([&] { return pendingWork_ == 0; })) << "work left on the timer";
        harness::Settle();
    }

    int pendingWork_ = 0;  // work on the timer that has not run
};

// ---- Entries and selection ---------------------------------------------------------

TEST_F(Tree, EveryGroupShowsExpandedWithTheCurrentOneSelected)
{
    std::vector<std::string> outline;
    Outline(*RootGroup, 0, outline);
    EXPECT_EQ(outline, (std::vector<std::string>{"DRAV Ortelcraft", "  Head office", "    Floor 1", "    Floor 2",
                                                 "  Branches", "    North", "    South"}));
    for (const char* path : {"", "Head office", "Head office/Floor 1", "Branches/South"})
        EXPECT_TRUE(Expanded(G(path))) << path;  // the file's flags are not applied
    EXPECT_EQ(std::string(XtName(G("Branches").Gadget)), "Label");
    Widget parent = nullptr;
    XtVaGetValues(G("Branches/North").Gadget, XmNentryParent, &parent, nullptr);
    EXPECT_EQ(parent, G("Branches").Gadget);
    EXPECT_EQ(CurrGroup, &G("Head office"));
    EXPECT_EQ(SelectedEntries(), std::vector<Widget>{G("Head office").Gadget});
    EXPECT_EQ(DetailNames(), (std::vector<std::string>{"gw", "fw"}));

    // The pane shows every entry: the container is as tall as the rows.
    Dimension paneWidth = 0;
    XtVaGetValues(XtParent(XtParent(TreeContainer())), XmNwidth, &paneWidth, nullptr);
    EXPECT_GE(paneWidth, 50);
    // At most 150 pixels, or what the root name needs when that is more.
    Dimension rootWidth = 0;
    Position rootX = 0;
    XtVaGetValues(G("").Gadget, XmNwidth, &rootWidth, XmNx, &rootX, nullptr);
    EXPECT_GE(paneWidth, rootX + rootWidth) << "the root name is cut";
    EXPECT_LE(paneWidth, std::max(150, rootX + rootWidth + 40));
    EXPECT_NE(harness::Screenshot(MainWindowForm(), "group-tree"), "");
}

TEST_F(Tree, ClickOnAnEntryMakesItsGroupCurrent)
{
    CountingView counting;
    ViewList.push_back(&counting);
    ShowView(LargeViewName);
    ShowView(DetailViewName);  // the large view holds entries while hidden
    ASSERT_FALSE(Names(G("Head office")).empty());

    ClickEntry(G("Branches/North"), 1);
    ASSERT_TRUE(harness::PumpUntil([] { return CurrGroup == &G("Branches/North"); }));
    harness::Settle();
    EXPECT_EQ(counting.emptied, 1);
    EXPECT_EQ(DetailNames(), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(G("Head office").IsCurrent, 0);
    EXPECT_EQ(G("Branches/North").IsCurrent, 1);
    Widget largeTop = PaneViewNamed(LargeViewName).TopWidget;
    Cardinal children = 1;
    XtVaGetValues(largeTop, XmNnumChildren, &children, nullptr);
    EXPECT_EQ(children, 0u) << "a hidden view is emptied too";
    EXPECT_EQ(LabelText(harness::Find("*StatusLabel")), "2 " + std::string(AppRes.devicesstring));
    EXPECT_EQ(SelectedEntries(), std::vector<Widget>{G("Branches/North").Gadget});

    // The current entry again, and a click beside every entry (right of a
    // short one): nothing changes and the current entry stays selected.
    ClickEntry(G("Branches/North"), 1);
    harness::Settle();
    auto [x, y] = EntryPoint(G("Branches/South"));
    Dimension width = 0;
    XtVaGetValues(TreeContainer(), XmNwidth, &width, nullptr);
    Position sx = 0;
    Dimension sw = 0;
    XtVaGetValues(G("Branches/South").Gadget, XmNx, &sx, XmNwidth, &sw, nullptr);
    ASSERT_GT(width, sx + sw + 4) << "no room beside the entry";
    ClickAt(TreeContainer(), width - 2, y, 1);
    harness::Settle();
    EXPECT_EQ(CurrGroup, &G("Branches/North"));
    EXPECT_EQ(counting.emptied, 1);
    EXPECT_EQ(SelectedEntries(), std::vector<Widget>{G("Branches/North").Gadget});
    ViewList.pop_back();
}

// ---- Menus -------------------------------------------------------------------------

TEST_F(Tree, ButtonThreeGivesTheEntryMenuWithItsSensitivity)
{
    struct Case {
        const char* path;
        bool deletable, renamable;
    };
    for (const Case& c : std::vector<Case>{{"", false, false}, {"Branches/South", true, true}, {"Branches", false, true}}) {
        Widget menu = GroupMenuOn(G(c.path));
        ASSERT_TRUE(menu);
        EXPECT_EQ(LabelText(harness::Find("MenuLabel", menu)), G(c.path).Name);
        EXPECT_EQ(harness::Sensitive(harness::Find("DelButton", menu)), c.deletable) << c.path;
        EXPECT_EQ(harness::Sensitive(harness::Find("RenameButton", menu)), c.renamable) << c.path;
        EXPECT_TRUE(harness::Sensitive(harness::Find("AddButton", menu)));
        if (*c.path == '\0')
            harness::Screenshot(menu, "group-tree-menu");
        harness::Xdotool({"key", "Escape"});
        ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(menu); }));
        harness::Settle();
    }
    EXPECT_EQ(CurrGroup, &G("Head office")) << "button 3 selects nothing";
}

// With the focus in the tree, ordinary keys go to the tree and leave the
// menus down; the menu key (Shift+F10) posts the current group's menu,
// which then takes the keys: Return chooses its first entry, Escape takes
// it down, and the tree under it gets neither.
TEST_F(Tree, OnlyTheMenuKeysPostTheMenuAndItTakesTheKeyboard)
{
    DeviceGroup& office = G("Head office");
    auto up = [] {
        return (GroupPopupMenu() && harness::Viewable(GroupPopupMenu())) ||
               (TreePopupMenu() && harness::Viewable(TreePopupMenu()));
    };
    harness::FocusWidget(office.Gadget);
    for (const char* key : {"Alt_L", "d", "F10", "space", "Down", "Up"}) {
        harness::Xdotool({"key", key});
        harness::Settle();
        EXPECT_FALSE(up()) << key << " posted a menu";
        if (up())
            harness::Xdotool({"key", "Escape"});
        harness::Settle();
    }
    ClickEntry(office, 1);
    harness::Settle();
    ASSERT_EQ(CurrGroup, &office);
    harness::FocusWidget(office.Gadget);

    const int before = office.NSubGroups();
    harness::Xdotool({"key", "shift+F10"});
    ASSERT_TRUE(harness::PumpUntil([] { return GroupPopupMenu() && harness::Viewable(GroupPopupMenu()); }));
    EXPECT_EQ(LabelText(harness::Find("MenuLabel", GroupPopupMenu())), office.Name);
    harness::Settle();
    harness::Xdotool({"key", "Escape"});
    ASSERT_TRUE(harness::PumpUntil([] { return !harness::Viewable(GroupPopupMenu()); }));
    harness::Settle();
    EXPECT_EQ(office.NSubGroups(), before);
    EXPECT_EQ(CurrGroup, &office);

    harness::Xdotool({"key", "shift+F10"});
    ASSERT_TRUE(harness::PumpUntil([] { return GroupPopupMenu() && harness::Viewable(GroupPopupMenu()); }));
    harness::Settle();
    harness::Screenshot(GroupPopupMenu(), "group-tree-menu-by-key");
    harness::Xdotool({"key", "Return"});
    ASSERT_TRUE(harness::PumpUntil([] { return !harness::Viewable(GroupPopupMenu()); }));
    harness::Settle();
    EXPECT_EQ(office.NSubGroups(), before + 1) << "Return chose Add";
    EXPECT_EQ(CurrGroup, &office);
}

TEST_F(Tree, PaneMenuTogglesThePaneOff)
{
    // Below the last entry: the scrolled window's clip area.
    Widget clip = XtParent(TreeContainer());
    Dimension height = 0, treeHeight = 0;
    XtVaGetValues(clip, XmNheight, &height, nullptr);
    XtVaGetValues(TreeContainer(), XmNheight, &treeHeight, nullptr);
    ASSERT_GT(height, treeHeight + 10);
    PostMenuAt(clip, 10, height - 5, TreePopupMenu);
    ASSERT_TRUE(TreePopupMenu() && harness::Viewable(TreePopupMenu()));
    Widget toggle = harness::Find("PopupTreeButton", TreePopupMenu());
    EXPECT_TRUE(XmToggleButtonGetState(toggle));
    EXPECT_FALSE(GroupPopupMenu() && harness::Viewable(GroupPopupMenu()));
    Choose(TreePopupMenu(), "PopupTreeButton");
    EXPECT_EQ(ProgramSettings().TreeView, 0);
    EXPECT_FALSE(harness::Managed(XtParent(XtParent(TreeContainer()))));
    EXPECT_FALSE(XmToggleButtonGetState(harness::Find("*View_Menu.TreeViewButton")));
    EXPECT_FALSE(XmToggleButtonGetState(toggle));

    XmToggleButtonSetState(harness::Find("*View_Menu.TreeViewButton"), True, True);
    EXPECT_TRUE(XmToggleButtonGetState(toggle));
}

TEST_F(Tree, AddOnACollapsedGroupAppendsAndExpandsWithoutSelecting)
{
    DeviceGroup& office = G("Head office");
    XtVaSetValues(office.Gadget, XmNoutlineState, XmCOLLAPSED, nullptr);
    harness::Settle();
    Choose(GroupMenuOn(office), "AddButton");
    ASSERT_EQ(office.NSubGroups(), 3);
    DeviceGroup& added = *office.SubGroups.back();
    EXPECT_EQ(added.Name, AppRes.newfolderstring);
    ASSERT_TRUE(added.Gadget);
    EXPECT_EQ(LabelText(added.Gadget), AppRes.newfolderstring);
    EXPECT_TRUE(Expanded(office));
    EXPECT_EQ(CurrGroup, &office);
    EXPECT_EQ(SelectedEntries(), std::vector<Widget>{office.Gadget});

    // The pane's menu adds below the current group.
    Widget clip = XtParent(TreeContainer());
    Dimension height = 0;
    XtVaGetValues(clip, XmNheight, &height, nullptr);
    PostMenuAt(clip, 10, height - 5, TreePopupMenu);
    ASSERT_TRUE(harness::Viewable(TreePopupMenu()));
    Choose(TreePopupMenu(), "AddButton");
    EXPECT_EQ(office.NSubGroups(), 4);
    std::vector<std::string> outline;
    Outline(office, 0, outline);
    EXPECT_EQ(outline.back(), "  " + std::string(AppRes.newfolderstring));
}

// ---- Rename and delete -------------------------------------------------------------

TEST_F(Tree, RenameTakesANameAndKeepsItOnEmptyCancelAndClose)
{
    DeviceGroup& south = G("Branches/South");
    auto openRename = [&] {
        Choose(GroupMenuOn(south), "RenameButton");
        ASSERT_TRUE(harness::PumpUntil([] { return RenameDialogForm() && harness::Viewable(RenameDialogForm()); }));
    };
    auto type = [](const std::string& text) {
        Widget input = harness::Find("NameInput", RenameDialogForm());
        harness::FocusWidget(input);
        harness::Xdotool({"key", "End"});
        harness::Xdotool({"key", "--repeat", "20", "BackSpace"});
        if (!text.empty())
            harness::Xdotool({"type", text});
        harness::PumpUntil([&] { return harness::Managed(input) && XmTextFieldGetLastPosition(input) ==
                                                                       static_cast<XmTextPosition>(text.size()); });
    };

    openRename();
    Widget form = RenameDialogForm();
    Widget shell = XtParent(form);
    EXPECT_EQ(std::string(XtName(shell)), "RenameDialog_Shell");
    // Labelled, the old name shown and selected: typed text replaces it.
    EXPECT_EQ(LabelText(harness::Find("NameLabel", form)), "New name of the group:");
    char* shown = XmTextFieldGetString(harness::Find("NameInput", form));
    EXPECT_STREQ(shown, "South");
    XtFree(shown);
    char* selected = XmTextFieldGetSelection(harness::Find("NameInput", form));
    EXPECT_STREQ(selected ? selected : "", "South");
    XtFree(selected);
    harness::Screenshot(form, "group-tree-rename-opened");
    Dimension oldWidth = 0;
    XtVaGetValues(south.Gadget, XmNwidth, &oldWidth, nullptr);
    harness::FocusWidget(harness::Find("NameInput", form));
    harness::Xdotool({"type", "South Coast"});
    harness::PumpUntil([&] { return XmTextFieldGetLastPosition(harness::Find("NameInput", form)) == 11; });
    harness::Screenshot(form, "group-tree-rename");
    ClickAt(harness::Find("OKButton", form), 5, 5, 1);
    ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(form); }));
    EXPECT_EQ(south.Name, "South Coast");
    EXPECT_EQ(LabelText(south.Gadget), "South Coast");
    // The entry takes the new name's width: six more characters.
    Dimension newWidth = 0;
    XtVaGetValues(south.Gadget, XmNwidth, &newWidth, nullptr);
    EXPECT_GE(newWidth, oldWidth + 6 * 5) << "the renamed entry keeps its old width";
    Position entryX = 0;
    Dimension treeWidth = 0;
    XtVaGetValues(south.Gadget, XmNx, &entryX, nullptr);
    XtVaGetValues(XtParent(south.Gadget), XmNwidth, &treeWidth, nullptr);
    EXPECT_GE(treeWidth, entryX + newWidth) << "the tree cuts the new name";
    harness::Screenshot(XtParent(XtParent(XtParent(south.Gadget))), "group-tree-renamed");

    openRename();
    type("");
    ClickAt(harness::Find("OKButton", form), 5, 5, 1);
    ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(form); }));
    EXPECT_EQ(south.Name, "South Coast");

    openRename();
    type("Nope");
    ClickAt(harness::Find("CancelButton", form), 5, 5, 1);
    ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(form); }));
    EXPECT_EQ(south.Name, "South Coast");

    openRename();
    type("Closed");
    harness::SendDeleteWindow(shell);
    ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(form); }));
    EXPECT_EQ(south.Name, "South Coast");

    // The kept dialog serves again; Return is OK.
    openRename();
    type("South");
    harness::Xdotool({"key", "Return"});
    ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(form); }));
    EXPECT_EQ(LabelText(south.Gadget), "South");
}

TEST_F(Tree, DeleteDropsAnEmptyGroupAndAsksForOneWithDevices)
{
    DeviceGroup& office = G("Head office");
    Widget floor2 = G("Head office/Floor 2").Gadget;
    Choose(GroupMenuOn(G("Head office/Floor 2")), "DelButton");
    EXPECT_EQ(office.NSubGroups(), 1);
    harness::Settle();
    WidgetList kids = nullptr;
    Cardinal count = 0;
    XtVaGetValues(TreeContainer(), XmNchildren, &kids, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        EXPECT_NE(kids[i], floor2) << "the entry is destroyed";
    EXPECT_EQ(GroupDeleteBox() && harness::Managed(GroupDeleteBox()), false);

    // The current group with devices: Cancel, then the close button, then OK.
    ClickEntry(G("Branches/North"), 1);
    ASSERT_TRUE(harness::PumpUntil([] { return CurrGroup == &G("Branches/North"); }));
    DeviceGroup& branches = G("Branches");
    auto ask = [&] {
        Choose(GroupMenuOn(G("Branches/North")), "DelButton");
        EXPECT_TRUE(harness::PumpUntil([] { return GroupDeleteBox() && harness::Viewable(GroupDeleteBox()); }));
    };
    ask();
    Widget box = GroupDeleteBox();
    EXPECT_EQ(harness::MessageText(box), "Delete the group North and the 2 devices in it?");
    EXPECT_EQ(harness::DialogTitle(box), AppRes.acktitle);
    harness::Screenshot(box, "group-tree-delete");
    ClickAt(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON), 5, 5, 1);
    ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(box); }));
    EXPECT_EQ(branches.NSubGroups(), 2);

    ask();
    harness::SendDeleteWindow(XtParent(box));
    ASSERT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(box); }));
    EXPECT_EQ(branches.NSubGroups(), 2);
    EXPECT_EQ(CurrGroup, &G("Branches/North"));

    ask();
    DevicePtr n1 = G("Branches/North").Devices[0];
    ClickAt(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), 5, 5, 1);
    ASSERT_TRUE(harness::PumpUntil([&] { return branches.NSubGroups() == 1; }));
    EXPECT_EQ(CurrGroup, &branches);
    EXPECT_TRUE(n1->Removed);
    EXPECT_TRUE(DetailNames().empty());
    EXPECT_EQ(DetailRow("n1"), nullptr);
    EXPECT_EQ(SelectedEntries(), std::vector<Widget>{branches.Gadget});
    EXPECT_EQ(LabelText(harness::Find("*StatusLabel")), "0 " + std::string(AppRes.devicesstring));
}

// ---- Drag and drop -----------------------------------------------------------------

TEST_F(Tree, DraggingARowOntoAnEntryCopiesTheDevice)
{
    DeviceGroup& office = G("Head office");
    DeviceGroup& south = G("Branches/South");
    const DevicePtr gw = office.Devices[0];
    DragRowToEntry("gw", south);
    ASSERT_TRUE(harness::PumpUntil([&] { return !south.Devices.empty(); })) << "no copy arrived";
    ASSERT_EQ(Names(south), std::vector<std::string>{"gw"});
    const DevicePtr& copy = south.Devices[0];
    EXPECT_NE(copy->Id, gw->Id);
    EXPECT_EQ(copy->Description, "rack");
    EXPECT_EQ(copy->IPAddress, "10.0.0.1");
    EXPECT_EQ(Names(office), (std::vector<std::string>{"gw", "fw"}));
    EXPECT_EQ(DetailNames(), (std::vector<std::string>{"gw", "fw"}));
    EXPECT_EQ(CurrGroup, &office);

    // Onto the current group's own entry: nothing changes.
    DragRowToEntry("fw", office);
    EXPECT_EQ(Names(office), (std::vector<std::string>{"gw", "fw"}));
    EXPECT_EQ(Names(south), std::vector<std::string>{"gw"});
}

// The toolkit reports a drop without a copy as "other" (a move), and never
// offers a label's drop as a move or link: a callback in front of ours
// plays those operations during real drags.
TEST_F(Tree, OtherMovesMoveAndLinkFail)
{
    static int forced = XmOTHER;
    static XtCallbackProc forward = nullptr;
    forward = TreeDropDestination;
    auto forcing = [](Widget w, XtPointer client, XtPointer call) {
        static_cast<XmDestinationCallbackStruct*>(call)->operation = static_cast<XtEnum>(forced);
        forward(w, client, call);
    };
    XtRemoveCallback(TreeContainer(), XmNdestinationCallback, TreeDropDestination, nullptr);
    XtAddCallback(TreeContainer(), XmNdestinationCallback, forcing, nullptr);

    DeviceGroup& office = G("Head office");
    DeviceGroup& floor1 = G("Head office/Floor 1");
    for (int op : {XmMOVE, XmLINK}) {
        forced = op;
        DragRowToEntry("gw", floor1);
        EXPECT_EQ(Names(floor1), std::vector<std::string>{"sw1"}) << op;
    }
    forced = XmOTHER;
    DragRowToEntry("gw", floor1);
    ASSERT_TRUE(harness::PumpUntil([&] { return floor1.Devices.size() == 2; }));
    EXPECT_EQ(Names(floor1), (std::vector<std::string>{"sw1", "gw"}));
    EXPECT_EQ(Names(office), std::vector<std::string>{"fw"});
    EXPECT_EQ(DetailNames(), std::vector<std::string>{"fw"});
    EXPECT_EQ(DetailRow("gw"), nullptr);

    XtRemoveCallback(TreeContainer(), XmNdestinationCallback, forcing, nullptr);
    XtAddCallback(TreeContainer(), XmNdestinationCallback, TreeDropDestination, nullptr);
}

// The transfer's value straight from the toolkit's side: an id that our drag
// did not answer, and a device erased before the timer runs.
TEST_F(Tree, TransferValuesThatChangeNothing)
{
    DeviceGroup& office = G("Head office");
    DeviceGroup& south = G("Branches/South");
    Atom clientData = XInternAtom(XtDisplay(TreeContainer()), "CLIENTDATA", False);
    auto deliver = [&](unsigned long id, Atom type) {
        XmSelectionCallbackStruct cs{};
        cs.type = type;
        cs.format = 32;
        cs.length = 1;
        auto* value = reinterpret_cast<long*>(XtMalloc(sizeof(long)));
        *value = static_cast<long>(id);
        cs.value = value;
        DropTransferProc(TreeContainer(), reinterpret_cast<XtPointer>(south.Id), &cs);
        WorkDone();
    };
    const DevicePtr gw = office.Devices[0];
    deliver(gw->Id, clientData);  // never answered by our drag source
    EXPECT_TRUE(south.Devices.empty());
    NoteDragAnswer(gw->Id);
    deliver(gw->Id, XA_STRING);  // another type: ignored
    EXPECT_TRUE(south.Devices.empty());

    NoteDragAnswer(gw->Id);
    XmSelectionCallbackStruct cs{};
    cs.type = clientData;
    cs.format = 32;
    cs.length = 1;
    auto* value = reinterpret_cast<long*>(XtMalloc(sizeof(long)));
    *value = static_cast<long>(gw->Id);
    cs.value = value;
    DropTransferProc(TreeContainer(), reinterpret_cast<XtPointer>(south.Id), &cs);
    RemoveDevice(gw);  // before the timer
    WorkDone();
    EXPECT_TRUE(south.Devices.empty());
    EXPECT_EQ(Names(office), std::vector<std::string>{"fw"});
}

}  // namespace

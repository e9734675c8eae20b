// The group tree's decisions without a display: the group at a point, the
// group of an entry, the group a selection makes current, the menu's
// sensitivity, drops, and the work that waits (drop, delete question,
// rename) against groups and devices that change meanwhile.
#include "ui/grouptree.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/program_state.h"
#include "tests/unit/fake_timer.h"
#include "tests/unit/test_devices.h"
#include "util/dragids.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

// A view that records the calls of its procedures.
class RecordingView : public DeviceView {
public:
    // Records only new-entry, removal, activation and remove-all calls, as strings in call order,
    // so each view's calls can be compared exactly; updates, resorting and selection sync are
    // ignored.
    explicit RecordingView(const char* name) : DeviceView(name) {}
    void PrintNewDevice(const DevicePtr& d) override { calls.push_back("new " + d->NameText()); }
    void RemoveEntry(const DevicePtr& d) override { calls.push_back("remove " + d->NameText()); }
    void UpdateEntry(const DevicePtr&) override {}
    void ResortDevices() override {}
    void SyncSelection() override {}
    void ActivateView() override { calls.push_back("activate"); }
    void DeactivateView() override {}
    void RemoveAllEntries() override { calls.push_back("remove all"); }
    std::vector<std::string> calls;
};

// Keeps only the last status text set, so a test can check the device count written after a change
// of the current group.
class StatusText : public StatusLineUi {
public:
    void SetStatusText(const std::string& t) override { text = t; }
    void SetImageToggle(int, bool, const std::string&, bool) override {}
    std::string text;
};

// Distinct stand-ins for tree entries: only their addresses are compared.
GroupEntry FakeEntry(int n)
{
    // One static array gives up to 64 distinct addresses that outlive every test; the cells are
    // never read or written, so n must stay below 64.
    static char cells[64];
    return reinterpret_cast<GroupEntry>(&cells[n]);
}

// root ┬ A ┬ A1
//      │   └ A2 ─ A2x
//      └ B
class GroupTree : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        root = RootGroup.get();
        a = &AddGroup(*root, "A", false);
        a1 = &AddGroup(*a, "A1", false);
        a2 = &AddGroup(*a, "A2", false);
        a2x = &AddGroup(*a2, "A2x", false);
        b = &AddGroup(*root, "B", false);
        int n = 0;
        // Entries are numbered 0 to 5 in this order, so FakeEntry(40) and FakeEntry(50) in the
        // tests match no group.
        for (DeviceGroup* g : {root, a, a1, a2, a2x, b})
            g->Gadget = FakeEntry(n++);
        // Both views are registered, so a test can see a current-group change reach each of them
        // while only the named one is activated.
        ViewList = {&detail, &large};
        SetStatusLineUi(&status);
        // The status count and the delete question compared in the tests are built from these;
        // with two devices in B, %s takes B and %d takes 2.
        AppRes.devicestring = "device";
        AppRes.devicesstring = "devices";
        AppRes.confirmdelgroupmsg = "Delete the group %s and the %d devices in it?";
    }
    // A device of the current group, as the user added it.
    DevicePtr Add(const char* name)
    {
        // AddDevice puts the device into the current group, the root until a test makes another
        // one current; the pointer returned is the one stored there.
        AddDevice(TestDevice(name, "10.0.0.1"), false);
        return CurrGroup->Devices.back();
    }
    static std::vector<std::string> Names(const DeviceGroup& g)
    {
        std::vector<std::string> names;
        for (const DevicePtr& d : g.Devices)
            names.push_back(d->NameText());
        return names;
    }

    // The pointers refer into the live tree; after InitDeviceGroups rebuilds it, a test reads
    // RootGroup instead.
    DeviceGroup *root, *a, *a1, *a2, *a2x, *b;
    RecordingView detail{"DETVIEW"};
    RecordingView large{"LARGEVIEW"};
    StatusText status;
};

// ---- Finding groups ----------------------------------------------------------------

TEST_F(GroupTree, PointSearchCountsEdgesAndSkipsCollapsedEntries)
{
    // Rows of 20 pixels, indented by 20 per level; A2x has no entry box.
    std::map<const DeviceGroup*, EntryBox> boxes = {
        {root, {0, 0, 100, 19, true}},  {a, {20, 20, 50, 19, true}}, {a1, {40, 40, 50, 19, true}},
        {a2, {40, 60, 50, 19, true}},   {b, {20, 80, 50, 19, true}},
    };
    // Stands in for the display: a group without a box has no entry, as A2x does here, or as the
    // root does once it is erased below.
    EntryGeometry geometry = [&](const DeviceGroup& g) -> std::optional<EntryBox> {
        auto it = boxes.find(&g);
        return it == boxes.end() ? std::nullopt : std::optional<EntryBox>(it->second);
    };
    struct Case {
        int x, y;
        DeviceGroup* expected;
    };
    // Boxes are inclusive on all four edges. The root spans x 0 to 100 and y 0 to 19, so (100,19)
    // hits and (101,10) misses. (71,30) lies right of A's box (x 20 to 70), and (10,50) lies left
    // of A1's box, so both miss.
    for (const Case& c : std::vector<Case>{{0, 0, root},
                                           {100, 19, root},  // right and bottom edge
                                           {101, 10, nullptr},
                                           {20, 20, a},      // left and top edge
                                           {70, 39, a},      // bottom right corner
                                           {45, 45, a1},
                                           {90, 79, a2},
                                           {20, 99, b},
                                           {71, 30, nullptr},
                                           {10, 50, nullptr},
                                           {45, 120, nullptr}})
        EXPECT_EQ(FindGroupAtPoint(*root, c.x, c.y, geometry), c.expected) << c.x << "," << c.y;

    boxes[a].expanded = false;  // A's sub-groups are hidden; B is not
    EXPECT_EQ(FindGroupAtPoint(*root, 45, 45, geometry), nullptr);
    EXPECT_EQ(FindGroupAtPoint(*root, 20, 30, geometry), a);
    EXPECT_EQ(FindGroupAtPoint(*root, 30, 90, geometry), b);
    // With the root collapsed, B is no longer found even though its box is unchanged.
    boxes[root].expanded = false;
    EXPECT_EQ(FindGroupAtPoint(*root, 30, 90, geometry), nullptr);
    boxes.erase(root);  // no tree yet
    EXPECT_EQ(FindGroupAtPoint(*root, 0, 0, geometry), nullptr);
}

TEST_F(GroupTree, EntrySearchGivesParentAndPlace)
{
    struct Case {
        GroupEntry entry;
        DeviceGroup* parent;  // nullptr: not found
        int index;
    };
    // The index is the place among the parent's sub-groups in the order they were added: B is the
    // root's second child, and A2 is A's second.
    for (const Case& c : std::vector<Case>{{a->Gadget, root, 0},
                                           {b->Gadget, root, 1},
                                           {a2->Gadget, a, 1},
                                           {a2x->Gadget, a2, 0},
                                           {root->Gadget, nullptr, -1},  // the root lies above
                                           {FakeEntry(40), nullptr, -1},
                                           {nullptr, nullptr, -1}}) {
        auto place = FindGroupByEntry(*root, c.entry);
        ASSERT_EQ(place.has_value(), c.parent != nullptr) << c.index;
        if (place) {
            EXPECT_EQ(place->parent, c.parent);
            EXPECT_EQ(place->index, c.index);
        }
    }
    // Below a sub-tree only.
    EXPECT_FALSE(FindGroupByEntry(*a, b->Gadget));
}

TEST_F(GroupTree, SelectionMakesTheFirstSelectedGroupCurrentOrSnapsBack)
{
    struct Case {
        std::vector<GroupEntry> selected;
        DeviceGroup* expected;
    };
    // The first selected entry decides. B beats A because it comes first, while an unknown first
    // entry or an empty selection gives back the current group passed in, here A1, even when B
    // follows.
    for (const Case& c : std::vector<Case>{{{a2x->Gadget}, a2x},
                                           {{b->Gadget, a->Gadget}, b},
                                           {{root->Gadget}, root},
                                           {{}, a1},  // nothing selected: the current group again
                                           {{FakeEntry(50), b->Gadget}, a1}})
        EXPECT_EQ(&GroupForSelection(*root, *a1, c.selected), c.expected);
}

TEST_F(GroupTree, MenuAllowsDeleteForLeavesAndRenameButForTheRoot)
{
    struct Case {
        DeviceGroup* group;
        bool deletable, renamable;
    };
    // Only a group other than the root that has no sub-groups may be deleted, so A, which holds A1
    // and A2, may not; every group except the root may be renamed.
    for (const Case& c : std::vector<Case>{{root, false, false}, {a, false, true}, {a1, true, true}, {b, true, true}}) {
        GroupMenuState state = GroupMenuSensitivity(*c.group, *root);
        EXPECT_EQ(state.deletable, c.deletable) << c.group->Name;
        EXPECT_EQ(state.renamable, c.renamable) << c.group->Name;
    }
}

// ---- The current group -----------------------------------------------------------

TEST_F(GroupTree, NewCurrentGroupEmptiesEveryViewAndFillsTheShownOne)
{
    // One device goes into the root and one straight into A1, so once A1 is current the count
    // reads 1 device, using the singular word.
    Add("r1");
    a1->Devices.push_back(TestDevice("x"));
    detail.calls.clear();
    large.calls.clear();

    MakeGroupCurrent(*a1, "DETVIEW");
    EXPECT_EQ(CurrGroup, a1);
    EXPECT_EQ(a1->IsCurrent, 1);
    EXPECT_EQ(root->IsCurrent, 0);
    // No new-entry call is recorded for A1's device: the shown view gets only the activation after
    // being emptied.
    EXPECT_EQ(detail.calls, (std::vector<std::string>{"remove all", "activate"}));
    EXPECT_EQ(large.calls, std::vector<std::string>{"remove all"});
    EXPECT_EQ(status.text, "1 device");

    detail.calls.clear();
    large.calls.clear();
    status.text.clear();
    MakeGroupCurrent(*a1, "DETVIEW");  // the current group again
    // Making the already current group current again does nothing: there are no view calls, and
    // the cleared status text stays empty.
    EXPECT_TRUE(detail.calls.empty());
    EXPECT_TRUE(large.calls.empty());
    EXPECT_EQ(status.text, "");
}

// ---- Drops -------------------------------------------------------------------------

TEST_F(GroupTree, DropDecisionByAtomOperationAndPoint)
{
    struct Case {
        const char* selection;
        int operation;
        DeviceGroup* at;
        DeviceGroup* target;
        bool copy;
    };
    // A target results only from the exact name _MOTIF_DROP with a copy or other operation onto a
    // group, and copy is set only for kDropCopy. Move, link, zero, no group, another selection
    // name, or a longer name with that prefix all give no target.
    for (const Case& c : std::vector<Case>{{"_MOTIF_DROP", kDropCopy, b, b, true},
                                           {"_MOTIF_DROP", kDropOther, b, b, false},
                                           {"_MOTIF_DROP", kDropMove, b, nullptr, false},
                                           {"_MOTIF_DROP", kDropLink, b, nullptr, false},
                                           {"_MOTIF_DROP", 0, b, nullptr, false},
                                           {"_MOTIF_DROP", kDropCopy, nullptr, nullptr, false},
                                           {"PRIMARY", kDropCopy, b, nullptr, false},
                                           {"_MOTIF_DROP_X", kDropCopy, b, nullptr, false}}) {
        DropDecision d = DecideDrop(c.selection, c.operation, c.at);
        EXPECT_EQ(d.target, c.target) << c.selection << " " << c.operation;
        if (d.target) {
            EXPECT_EQ(d.copy, c.copy);
        }
    }
}

TEST_F(GroupTree, CopyDropAppendsACopyLaterAndLeavesTheDevice)
{
    FakeTimer timer;
    DevicePtr d = Add("gw");
    d->Description = "rack 4";
    d->Marked = 1;
    b->Devices.push_back(TestDevice("there"));
    detail.calls.clear();

    // A drop is accepted only for the id that this program's own drag last answered with, so that
    // answer is noted before each drop.
    NoteDragAnswer(d->Id);
    ASSERT_TRUE(DropReceived(b->Id, d->Id, true));
    EXPECT_EQ(b->Devices.size(), 1u) << "nothing changes before the main loop runs the drop";
    ASSERT_EQ(timer.due.size(), 1u);
    // The drop runs later from a main-loop timer with a delay of 1, not inside the drop call.
    EXPECT_EQ(timer.due[0].first, 1u);
    timer.FireAll();

    ASSERT_EQ(Names(*b), (std::vector<std::string>{"there", "gw"}));
    const DevicePtr& copy = b->Devices[1];
    // The copy is a new device with its own id. It keeps the description and the mark and takes
    // the next index in B, which is 1. The original stays in the root, and no view hears of it.
    EXPECT_NE(copy->Id, d->Id);
    EXPECT_EQ(copy->Description, "rack 4");
    EXPECT_EQ(copy->Index, 1);
    EXPECT_EQ(copy->Marked, 1);
    EXPECT_EQ(Names(*root), std::vector<std::string>{"gw"});
    EXPECT_TRUE(detail.calls.empty());
}

TEST_F(GroupTree, OtherDropMovesTheDeviceOutOfTheViews)
{
    FakeTimer timer;
    DevicePtr d = Add("gw");
    Add("other");
    detail.calls.clear();
    NoteDragAnswer(d->Id);
    // Not a copy: the same device object moves from the root into A2x. The remaining device is
    // renumbered to index 0, and only the removal from the shown view is recorded, with the status
    // count updated.
    ASSERT_TRUE(DropReceived(a2x->Id, d->Id, false));
    timer.FireAll();
    EXPECT_EQ(Names(*a2x), std::vector<std::string>{"gw"});
    EXPECT_EQ(a2x->Devices[0], d);
    EXPECT_EQ(Names(*root), std::vector<std::string>{"other"});
    EXPECT_EQ(root->Devices[0]->Index, 0);
    EXPECT_EQ(detail.calls, std::vector<std::string>{"remove gw"});
    EXPECT_EQ(status.text, "1 device");
}

TEST_F(GroupTree, DropsThatChangeNothing)
{
    FakeTimer timer;
    DevicePtr d = Add("gw");

    // An id that our own drag did not answer: a foreign client's data.
    EXPECT_FALSE(DropReceived(b->Id, d->Id, true));
    // An answer noted for another id does not let the drop through either, and neither refusal
    // starts a timer.
    NoteDragAnswer(d->Id + 1000);
    EXPECT_FALSE(DropReceived(b->Id, d->Id, true));
    EXPECT_TRUE(timer.due.empty());

    // On the current group.
    NoteDragAnswer(d->Id);
    // A copy or a move onto the group that already holds the device leaves it there once, with no
    // duplicate.
    ASSERT_TRUE(DropReceived(root->Id, d->Id, true));
    timer.FireAll();
    NoteDragAnswer(d->Id);
    ASSERT_TRUE(DropReceived(root->Id, d->Id, false));
    timer.FireAll();
    EXPECT_EQ(Names(*root), std::vector<std::string>{"gw"});

    // The device erased before the timer ran.
    NoteDragAnswer(d->Id);
    ASSERT_TRUE(DropReceived(b->Id, d->Id, true));
    // The device is erased between the drop and the timer, so the timer's work finds it gone and B
    // stays empty.
    RemoveDevice(d);
    timer.FireAll();
    EXPECT_TRUE(b->Devices.empty());

    // The target group deleted before the timer ran.
    DevicePtr e = Add("e");
    NoteDragAnswer(e->Id);
    ASSERT_TRUE(DropReceived(b->Id, e->Id, false));
    // The target group is deleted before the timer runs, so the move is dropped and the device
    // stays in the root.
    ASSERT_TRUE(DeleteGroup(*b));
    timer.FireAll();
    EXPECT_EQ(Names(*root), std::vector<std::string>{"e"});

    // Another group became current: the device is no longer in it.
    NoteDragAnswer(e->Id);
    ASSERT_TRUE(DropReceived(a1->Id, e->Id, false));
    // Once A2 is current, the pending move from the root no longer applies, and the device stays
    // where it was.
    MakeGroupCurrent(*a2, "DETVIEW");
    timer.FireAll();
    EXPECT_TRUE(a1->Devices.empty());
    EXPECT_EQ(Names(*root), std::vector<std::string>{"e"});
}

TEST_F(GroupTree, SecondDropBeforeTheTimerReplacesTheFirst)
{
    FakeTimer timer;
    DevicePtr d = Add("gw");
    NoteDragAnswer(d->Id);
    ASSERT_TRUE(DropReceived(a1->Id, d->Id, true));
    NoteDragAnswer(d->Id);
    ASSERT_TRUE(DropReceived(b->Id, d->Id, true));
    // FireAll returns the number of timers run; a count of one shows that the second drop took
    // over the pending one rather than queueing another.
    EXPECT_EQ(timer.FireAll(), 1);
    EXPECT_TRUE(a1->Devices.empty());
    EXPECT_EQ(Names(*b), std::vector<std::string>{"gw"});
}

// ---- Deleting and renaming ---------------------------------------------------------

TEST_F(GroupTree, EmptyGroupGoesAtOnceOneWithDevicesAsksFirst)
{
    // The root is never deletable, and A has sub-groups; the empty leaf A1 goes at once without a
    // question, leaving A with one sub-group.
    EXPECT_EQ(RequestGroupDelete(*root), DeleteStep::Refused);
    EXPECT_EQ(RequestGroupDelete(*a), DeleteStep::Refused);  // has sub-groups
    EXPECT_EQ(RequestGroupDelete(*a1), DeleteStep::Deleted);
    EXPECT_EQ(a->NSubGroups(), 1);

    // B is made current first, so that Add puts both devices into it.
    MakeGroupCurrent(*b, "DETVIEW");
    Add("one");
    Add("two");
    ASSERT_EQ(RequestGroupDelete(*b), DeleteStep::AskFirst);
    EXPECT_EQ(GroupDeleteQuestion(*b), "Delete the group B and the 2 devices in it?");
    // Cancel closes the question, so the later OK has nothing to act on, and B keeps its devices
    // and stays current.
    GroupDeleteAckCancel();
    GroupDeleteAckOK();  // no question open any more
    EXPECT_EQ(root->NSubGroups(), 2);
    EXPECT_EQ(CurrGroup, b);

    DevicePtr kept = b->Devices[0];
    ASSERT_EQ(RequestGroupDelete(*b), DeleteStep::AskFirst);
    // Once confirmed, B goes together with its devices, which are marked Removed, and its parent,
    // the root, becomes current.
    GroupDeleteAckOK();
    EXPECT_EQ(root->NSubGroups(), 1);
    EXPECT_EQ(CurrGroup, root) << "the parent of the current group becomes current";
    EXPECT_EQ(root->IsCurrent, 1);
    EXPECT_TRUE(kept->Removed);
}

TEST_F(GroupTree, DeleteAnswerForAGroupThatChangedMeanwhile)
{
    a1->Devices.push_back(TestDevice("x"));
    ASSERT_EQ(RequestGroupDelete(*a1), DeleteStep::AskFirst);
    // The answer is checked against the group as it is now: A1 gained a sub-group after the
    // question, so OK deletes nothing and A keeps both children.
    AddGroup(*a1, "late", false);  // now it has a sub-group
    GroupDeleteAckOK();
    EXPECT_EQ(a->NSubGroups(), 2);

    b->Devices.push_back(TestDevice("y"));
    ASSERT_EQ(RequestGroupDelete(*b), DeleteStep::AskFirst);
    // After the tree is rebuilt, the group in the question no longer exists, and OK leaves the new
    // root without sub-groups.
    InitDeviceGroups();  // the whole tree is gone
    GroupDeleteAckOK();
    EXPECT_EQ(RootGroup->NSubGroups(), 0);
}

TEST_F(GroupTree, RenameTakesANonEmptyNameOfAGroupStillThere)
{
    StartRename(*a2);
    EXPECT_EQ(RenameTarget(), a2);
    // FinishRename returns the renamed group and ends the rename, so finishing again without
    // StartRename returns null.
    EXPECT_EQ(FinishRename("Branch"), a2);
    EXPECT_EQ(a2->Name, "Branch");
    EXPECT_EQ(RenameTarget(), nullptr);
    EXPECT_EQ(FinishRename("again"), nullptr);

    StartRename(*a2);
    // An empty name is refused, and the group keeps its old name.
    EXPECT_EQ(FinishRename(""), nullptr);
    EXPECT_EQ(a2->Name, "Branch");

    StartRename(*b);
    // Cancelling ends the rename, so a later finish changes nothing.
    CancelRename();
    EXPECT_EQ(FinishRename("x"), nullptr);
    EXPECT_EQ(b->Name, "B");

    StartRename(*b);
    // Deleting the group being renamed clears the rename target, so the late finish renames
    // nothing.
    ASSERT_TRUE(DeleteGroup(*b));
    EXPECT_EQ(RenameTarget(), nullptr);
    EXPECT_EQ(FinishRename("gone"), nullptr);
}

}  // namespace

/*
 * Tests the device view model without widgets. ViewEntries is kept in step with the current
 * group's device list and resorted on demand. Clicks become highlights, marks and configure
 * requests, and the icon and text helpers are checked too. Each fixture test fills a view from
 * CurrGroup->Devices with Fill and drives it through Click, Insert, Take, Resort or SyncSelection.
 * It then reads the result back through Names, a space-separated list of entry names in view
 * order, and Marks, one character per entry that also shows when an entry's highlight and its
 * device's mark disagree.
 */
#include "ui/view_model.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>

#include "tests/support/program_state.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

// Builds a named device with CheckOnAdd cleared, so adding it to the group starts no check of its
// own.
DevicePtr Device(const std::string& name)
{
    DevicePtr d = CreateInfoStruct();
    d->Name = name;
    d->CheckOnAdd = 0;
    return d;
}

// Counts ShowSelected calls, so a test can see which entries SyncSelection redrew.
struct TestEntry : ViewEntry {
    using ViewEntry::ViewEntry;
    void ShowSelected() override { ++shown; }
    int shown = 0;
};

class ViewModel : public ProgramStateTest {
protected:

    // Adds devices d0 .. d(n-1) to the current group.
    void AddDevices(int n)
    {
        for (int i = 0; i < n; ++i)
            AddDevice(Device("d" + std::to_string(i)), false);
    }
    // The Holds check makes Fill repeatable: a second call inserts only devices added since, each
    // by Insert's own placement rules.
    void Fill(ViewEntries& view)
    {
        for (const DevicePtr& d : CurrGroup->Devices)
            if (!view.Holds(*d))
                view.Insert(std::make_unique<TestEntry>(d));
    }
    static std::string Names(const ViewEntries& view)
    {
        std::string names;
        for (std::size_t i = 0; i < view.Count(); ++i)
            names += (names.empty() ? "" : " ") + view.At(i).Device->NameText();
        return names;
    }
    // One character per entry: 1 highlighted and marked, 0 neither, ? when
    // highlight and mark disagree.
    static std::string Marks(const ViewEntries& view)
    {
        std::string marks;
        for (std::size_t i = 0; i < view.Count(); ++i) {
            const ViewEntry& e = view.At(i);
            // A highlighted entry whose device is marked gives '1', and neither gives '0'. A
            // highlighted entry whose device has Marked 0 gives '?', so an expected string without
            // '?' also proves the two were kept together.
            marks += e.Selected != (e.Device->Marked != 0) ? '?' : e.Selected ? '1' : '0';
        }
        return marks;
    }
};

// ---- Click sequences ------------------------------------------------------------------

struct Click {
    // Entry position in the view.
    int pos;  // -1: on the view's background
    unsigned button;
    char mod;  // ' ' none, 'c' Control, 's' Shift
    // Click time in milliseconds; unsigned long so the double-click test can cross the counter's
    // wrap.
    unsigned long at;
};

struct ClickCase {
    const char* what;
    std::vector<Click> clicks;
    const char* marks;       // after the last click
    const char* configured;  // names of the configured devices, in order
    // Clicks whose outcome has Handled set.
    int handled;             // clicks that ask for the sensitivity update
};

class ClickTable : public ViewModel, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTable, GivesTheMarks)
{
    const ClickCase& c = GetParam();
    // Six devices d0 .. d5, so every marks string below has six characters.
    AddDevices(6);
    // The number given to the view shows up in each held device's ViewMask while it has an entry
    // (2 for view(2) further down).
    ViewEntries view(4);
    Fill(view);
    std::string configured;
    int handled = 0;
    for (const Click& click : c.clicks) {
        // The one-letter modifier becomes the Control and Shift flags Click takes.
        ClickOutcome out = view.Click(click.pos, click.button, click.mod == 'c', click.mod == 's', click.at);
        handled += out.Handled;
        if (out.Configure)
            configured += (configured.empty() ? "" : " ") + out.Configure->NameText();
    }
    EXPECT_EQ(Marks(view), c.marks);
    EXPECT_EQ(configured, c.configured);
    EXPECT_EQ(handled, c.handled);
}

// With the second click at 200 the counter runs 100 ticks to ULONG_MAX, one more to 0 and 200 to
// 200: 301 ms, inside the 700 ms limit, so the pair still counts as a double click.
constexpr unsigned long kNear = ULONG_MAX - 100;  // just before the clock wraps

// Worked cases: clicks at 1000 and 1700 are 700 ms apart and configure d2, while 1701 is too late.
// Four clicks 300 ms apart configure d2 twice, because the third click starts a new pair instead
// of closing one with the second. Button 2 and a Control click on the background are not counted
// as handled, while button 3 and a plain background click are handled and clear the Shift anchor.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ClickTable,
    ::testing::Values(
        ClickCase{"plain", {{2, 1, ' ', 0}}, "001000", "", 1},
        ClickCase{"plain moves", {{2, 1, ' ', 0}, {4, 1, ' ', 5000}}, "000010", "", 2},
        ClickCase{"control adds", {{1, 1, ' ', 0}, {3, 1, 'c', 5000}}, "010100", "", 2},
        ClickCase{"control removes", {{1, 1, ' ', 0}, {1, 1, 'c', 5000}}, "000000", "", 2},
        ClickCase{"shift after control is plain", {{1, 1, ' ', 0}, {3, 1, 'c', 5000}, {5, 1, 's', 9000}},
                  "000001", "", 3},
        ClickCase{"shift extends", {{1, 1, ' ', 0}, {4, 1, 's', 5000}}, "011110", "", 2},
        ClickCase{"shift back over the anchor",
                  {{1, 1, ' ', 0}, {4, 1, 's', 5000}, {0, 1, 's', 9000}}, "110000", "", 3},
        ClickCase{"shift keeps the anchor", {{3, 1, ' ', 0}, {5, 1, 's', 5000}, {2, 1, 's', 9000}},
                  "001100", "", 3},
        ClickCase{"shift without anchor is plain", {{3, 1, 's', 0}}, "000100", "", 1},
        ClickCase{"shift does not double click", {{3, 1, ' ', 0}, {3, 1, 's', 100}}, "000100", "", 2},
        ClickCase{"700 ms is a double click", {{2, 1, ' ', 1000}, {2, 1, ' ', 1700}}, "001000", "d2", 2},
        ClickCase{"701 ms is not", {{2, 1, ' ', 1000}, {2, 1, ' ', 1701}}, "001000", "", 2},
        ClickCase{"a third click starts a new pair",
                  {{2, 1, ' ', 1000}, {2, 1, ' ', 1300}, {2, 1, ' ', 1600}, {2, 1, ' ', 1900}}, "001000",
                  "d2 d2", 4},
        ClickCase{"two entries are no double click", {{2, 1, ' ', 1000}, {3, 1, ' ', 1100}}, "000100", "", 2},
        ClickCase{"double click across the clock's wrap", {{4, 1, ' ', kNear}, {4, 1, ' ', 200}}, "000010",
                  "d4", 2},
        ClickCase{"button 2 changes nothing", {{1, 1, ' ', 0}, {3, 2, ' ', 5000}}, "010000", "", 1},
        ClickCase{"button 3 forgets the anchor", {{1, 1, ' ', 0}, {3, 3, ' ', 5000}, {4, 1, 's', 9000}},
                  "000010", "", 2},
        ClickCase{"background forgets the anchor", {{1, 1, ' ', 0}, {-1, 1, ' ', 5000}, {3, 1, 's', 9000}},
                  "000100", "", 2},
        ClickCase{"control on the background", {{1, 1, ' ', 0}, {-1, 1, 'c', 5000}}, "010000", "", 1}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
        // Parameter names may hold only letters, digits and underscores, so "700 ms is a double
        // click" becomes "700_ms_is_a_double_click".
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(ViewModel, PlainClickMarksAnEntryWhoseMarkWasLost)
{
    AddDevices(3);
    ViewEntries view(4);
    Fill(view);
    view.Click(1, 1, false, false, 0);
    CurrGroup->Devices[1]->Marked = 0;  // changed elsewhere, not yet synced
    // Five seconds after the first click, so this is a second plain click, not a double click. It
    // still sets Marked again although the entry is already highlighted.
    view.Click(1, 1, false, false, 5000);
    EXPECT_EQ(Marks(view), "010");
}

// ---- The array in step with the list ---------------------------------------------------------

TEST_F(ViewModel, FindsEntriesByDeviceAlsoWhenPositionsDiffer)
{
    AddDevices(5);
    auto& list = CurrGroup->Devices;
    ViewEntries view(2);
    // Only d0, d2 and d4, so view positions and list indices differ for d2 and d4.
    for (int i : {0, 2, 4})
        view.Insert(std::make_unique<TestEntry>(list[static_cast<std::size_t>(i)]));
    EXPECT_EQ(Names(view), "d0 d2 d4");
    // Find returns the position in the view, and -1 for a device without an entry.
    EXPECT_EQ(view.Find(*list[0]), 0);
    EXPECT_EQ(view.Find(*list[4]), 2);
    EXPECT_EQ(view.Find(*list[1]), -1);

    // Filling the view later puts the missed devices in list order.
    Fill(view);
    EXPECT_EQ(Names(view), "d0 d1 d2 d3 d4");
    for (const DevicePtr& d : list) {
        // After the fill the view is in list order, so each position matches the device's Index.
        EXPECT_EQ(view.Find(*d), d->Index);
        EXPECT_EQ(d->ViewMask, 2u);
    }

    // The device list renumbers before it tells the views; the entry is
    // still found by its device.
    DevicePtr d1 = list[1];
    // RemoveDevice has already set Index to -1, so Find has to match the entry by its device and
    // cannot rely on the index.
    RemoveDevice(d1);
    ASSERT_EQ(d1->Index, -1);
    int pos = view.Find(*d1);
    ASSERT_EQ(pos, 1);
    // Take hands the entry to the caller and clears the device's ViewMask.
    std::unique_ptr<ViewEntry> taken = view.Take(static_cast<std::size_t>(pos));
    EXPECT_EQ(taken->Device, d1);
    EXPECT_EQ(d1->ViewMask, 0u);
    EXPECT_EQ(Names(view), "d0 d2 d3 d4");
    // The list itself shrank, so list[3] is now d4, at view position 3.
    EXPECT_EQ(view.Find(*list[3]), 3);
}

TEST_F(ViewModel, InsertsInSortedPlaceBetweenEntries)
{
    // With AutoAlign and name sorting, Insert puts each new entry in name order: alpha goes before
    // beta, charlie between beta and delta, and echo after delta.
    ProgramSettings().AutoAlign = 1;
    ProgramSettings().LastSort = SortByName;
    for (const char* name : {"beta", "delta"})
        AddDevice(Device(name), false);
    ViewEntries view(1);
    Fill(view);
    for (const char* name : {"alpha", "charlie", "echo"}) {
        AddDevice(Device(name), false);
        Fill(view);
    }
    EXPECT_EQ(Names(view), "alpha beta charlie delta echo");
}

TEST_F(ViewModel, ResortKeepsHighlightsAndTheAnchor)
{
    AddDevices(4);
    ViewEntries view(1);
    Fill(view);
    // A plain click on d1 sets the anchor; the Shift click then marks positions 1 to 2.
    view.Click(1, 1, false, false, 0);    // d1, the anchor
    view.Click(2, 1, false, true, 100);   // d1 and d2
    for (auto& d : CurrGroup->Devices)
        d->Name = std::string(1, static_cast<char>('z' - d->Index));
    SortDevices(SortByName);  // no view registered: resort by hand
    // Resort returns true when the order changed; the second call below finds nothing to move and
    // returns false.
    EXPECT_TRUE(view.Resort(CurrGroup->Devices));
    EXPECT_EQ(Names(view), "w x y z");  // d3 d2 d1 d0
    EXPECT_EQ(Marks(view), "0110");
    EXPECT_FALSE(view.Resort(CurrGroup->Devices));

    // The anchor moved with its entry: d1, now at 2.
    EXPECT_EQ(view.AnchorPosition(), 2);
    // Shift from the anchor, d1 at position 2, to position 3 marks exactly those two entries.
    view.Click(3, 1, false, true, 2000);
    EXPECT_EQ(Marks(view), "0011");
}

TEST_F(ViewModel, ResortLeavesUnlistedEntriesLast)
{
    AddDevices(3);
    ViewEntries view(1);
    Fill(view);
    DevicePtr gone = CurrGroup->Devices[0];
    // Reversed without its first device, d0: the list reads d2 d1. Resort still keeps d0's entry
    // and puts it after the listed ones.
    std::vector<DevicePtr> list(CurrGroup->Devices.rbegin(), CurrGroup->Devices.rend() - 1);
    view.Resort(list);
    EXPECT_EQ(Names(view), "d2 d1 d0");
    EXPECT_EQ(view.At(2).Device, gone);
}

TEST_F(ViewModel, TakingTheAnchorForgetsIt)
{
    AddDevices(3);
    ViewEntries view(1);
    Fill(view);
    view.Click(0, 1, false, false, 0);
    EXPECT_EQ(view.AnchorPosition(), 0);
    // Removing the anchor's own entry leaves d1 and d2 at positions 0 and 1 with no anchor, so the
    // Shift click after it acts as a plain click.
    view.Take(0);
    EXPECT_EQ(view.AnchorPosition(), -1);
    view.Click(1, 1, false, true, 5000);  // no anchor: plain
    EXPECT_EQ(Marks(view), "01");
}

TEST_F(ViewModel, SyncSelectionFollowsTheMarks)
{
    AddDevices(3);
    ViewEntries view(1);
    Fill(view);
    CurrGroup->Devices[0]->Marked = 1;
    CurrGroup->Devices[2]->Marked = 1;
    // Selected follows Marked. Entry 0's highlight comes on and gets one ShowSelected call, entry
    // 1 stays off and gets none, and the repeat sync adds no call.
    view.SyncSelection();
    EXPECT_EQ(Marks(view), "101");
    EXPECT_EQ(view.As<TestEntry>(0).shown, 1);
    EXPECT_EQ(view.As<TestEntry>(1).shown, 0);
    view.SyncSelection();
    EXPECT_EQ(view.As<TestEntry>(0).shown, 1);
}

// ---- Icons and texts ------------------------------------------------------------------------

struct IconCase {
    eDevState state;
    const char* type;
    int vorpodi;
    int large;
    int small;
};

TEST(ViewIcons, IndexTable)
{
    // Ok, Uploading and Switching share icons: the large one is 0 or 1 by VorpodiPort. The small
    // one is 5 for a type containing "NetBSD" (which wins over "Linux"), 6 for "Linux", matched
    // case-sensitively. Bad, Unknown or Checking, and Unconfigured take 2, 3 and 4 whatever the
    // type or port.
    const IconCase cases[] = {
        {eDevState_Ok, "", 0, 0, 0},
        {eDevState_Ok, "", 1, 1, 1},
        {eDevState_Ok, "Kolb R2 NetBSD", 1, 1, 5},
        {eDevState_Ok, "Kolb Linux 4", 0, 0, 6},
        {eDevState_Ok, "Kolb Linux 4", 1, 1, 6},
        {eDevState_Ok, "NetBSD and Linux", 0, 0, 5},
        {eDevState_Ok, "kolb linux", 0, 0, 0},  // case counts
        {eDevState_Uploading, "Linux", 0, 0, 6},
        {eDevState_Switching, "NetBSD", 1, 1, 5},
        {eDevState_Bad, "Linux", 1, 2, 2},
        {eDevState_Unknown, "NetBSD", 0, 3, 3},
        {eDevState_Checking, "", 1, 3, 3},
        {eDevState_Unconfigured, "Linux", 1, 4, 4},
    };
    for (const IconCase& c : cases) {
        InfoStruct d;
        d.State = c.state;
        d.FullDeviceName = c.type;
        d.VorpodiPort = c.vorpodi;
        EXPECT_EQ(GetIconIndex(d), c.large) << c.state << " " << c.type << " " << c.vorpodi;
        EXPECT_EQ(GetSmallIconIndex(d), c.small) << c.state << " " << c.type << " " << c.vorpodi;
    }
}

TEST(ViewTexts, NameStateAndAddress)
{
    InfoStruct d;
    EXPECT_EQ(EntryNameText(d), "???");
    d.Name = "";
    EXPECT_EQ(EntryNameText(d), "<empty>");
    d.Name = "gate";
    EXPECT_EQ(EntryNameText(d), "gate");

    // AppRes is program-wide, so the test sets known words and puts the old resources back at the
    // end.
    AppResources saved = AppRes;
    AppRes.okstring = "OK";
    AppRes.badstring = "bad";
    AppRes.unknownstring = "unknown";
    AppRes.unconfiguredstring = "unconfigured";
    AppRes.checkingstring = "checking";
    AppRes.uploadingstring = "uploading";
    AppRes.switchingstring = "switching";
    AppRes.serviastring = "Serial";
    const char* words[] = {"OK", "bad", "unknown", "unconfigured", "checking", "uploading", "switching"};
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(StateText(static_cast<eDevState>(s)), words[s]);
    // A state past the seven known ones falls back to the unknown word.
    EXPECT_EQ(StateText(static_cast<eDevState>(7)), "unknown");

    d.Port = "/dev/ttyS1";
    // Without an IP address the text is the serial word and the port; once an address is set, it
    // alone is shown.
    EXPECT_EQ(GetAddressText(d), "Serial /dev/ttyS1");
    d.IPAddress = "10.0.0.9";
    EXPECT_EQ(GetAddressText(d), "10.0.0.9");

    // An unset description and one of only blanks and tabs both count as blank.
    EXPECT_TRUE(DescriptionIsBlank(d));
    d.Description = " \t ";
    EXPECT_TRUE(DescriptionIsBlank(d));
    d.Description = " x";
    EXPECT_FALSE(DescriptionIsBlank(d));
    AppRes = saved;
}

}  // namespace

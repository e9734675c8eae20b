// The table's list and row dialogs as a model: the working copy and its
// lines, adding, copying, editing, deleting and sorting rows, the key test,
// taking the copy over or dropping it, static rows, and how the
// configuration dialog's OK meets open table dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/fields/fieldtypes.h"
#include "config/fields/table.h"
#include "config/fields/tablelist.h"
#include "tests/support/program_state.h"
#include "tests/unit/dialog_fixture.h"
#include "tests/unit/number_cases.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

// Lines in failure messages: "row: cell | cell".
void PrintTo(const TabLine& line, std::ostream* out)
{
    *out << line.Row << ":";
    for (const std::string& cell : line.Cells)
        *out << " " << cell << " |";
}

namespace {

using dialogfixture::Built;
using dialogfixture::Fill;
using dialogfixture::TreeText;

// A list table with AUTO_INDEX and an unlisted address column, a list
// table keyed by a choice whose items have values of their own, a list fed
// by the first table, and a static table.
const char* const kBody =
    "TABLE 1.5\n"
    "   DESCRIPTION \"Routes\"\n"
    "   NUM_COLUMNS 3\n"
    "   AUTO_INDEX 1, 3\n"
    "ENTRYFIELD_NUMBERS 1\n"
    "   DESCRIPTION \"No.\"\n"
    "ENTRYFIELD_TEXT 2\n"
    "   DESCRIPTION \"Name\"\n"
    "ENTRYFIELD_IPADDRESS 3\n"
    "TABLE 1.6\n"
    "   DESCRIPTION \"Ports\"\n"
    "   NUM_COLUMNS 2\n"
    "SELECTION_LIST 1\n"
    "   DESCRIPTION \"Port\"\n"
    "   ITEM_TEXT \"LAN\", \"ISDN\"\n"
    "   ITEM_VALUE \"1\", \"2\"\n"
    "ENTRYFIELD_TEXT 2\n"
    "   DESCRIPTION \"Use\"\n"
    "SELECTION_LIST_FROM_TABLE 1.7\n"
    "   DESCRIPTION \"Route\"\n"
    "   ITEMS_FROM_TABLE 1.5, 2\n"
    "TABLE 1.8\n"
    "   DESCRIPTION \"Lines\"\n"
    "   NUM_COLUMNS 2\n"
    "   STATIC_TABLE_MENU 1\n"
    "SELECTION_LIST 1\n"
    "   DESCRIPTION \"Line\"\n"
    "   ITEM_TEXT \"first\", \"second\", \"third\"\n"
    "   ITEM_VALUE \"1\", \"2\", \"3\"\n"
    "ENTRYFIELD_TEXT 2\n"
    "   DESCRIPTION \"Use\"\n";

// Records what the model tells the widgets and keeps a copy of the list as
// the view's calls build it, so that a test can hold it against ListLines.
struct RecordingView : TabDialogsView {
    std::vector<std::string> calls;
    std::vector<TabLine> lines;
    std::string rowTitle;

    void ShowList() override { calls.push_back("ShowList"); }
    void HideList() override { calls.push_back("HideList"); }
    void ListRebuilt(const std::vector<TabLine>& all) override
    {
        calls.push_back("ListRebuilt");
        lines = all;
    }
    void LinePut(int position, const TabLine& line, bool replace) override
    {
        calls.push_back((replace ? "Replace " : "Insert ") + std::to_string(position));
        if (replace)
            lines.at(static_cast<std::size_t>(position) - 1) = line;
        else
            lines.insert(lines.begin() + (position - 1), line);
    }
    void LineDeleted(int position) override
    {
        calls.push_back("Delete " + std::to_string(position));
        lines.erase(lines.begin() + (position - 1));
        for (auto it = lines.begin() + (position - 1); it != lines.end(); ++it)
            --it->Row;
    }
    void ShowRow(const std::string& title) override
    {
        calls.push_back("ShowRow");
        rowTitle = title;
    }
    void HideRow() override { calls.push_back("HideRow"); }
    void RaiseRow() override { calls.push_back("RaiseRow"); }
    void Bell() override { calls.push_back("Bell"); }
    void Refuse(ConfigField& column, const std::string& text) override
    {
        calls.push_back("Refuse " + column.Description + ": " + text);
    }
    void ShowDuplicate() override { calls.push_back("Duplicate"); }

    bool Saw(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

class TableListTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        static bool loaded = LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
        ASSERT_TRUE(loaded);
        b = dialogfixture::Build(kBody);
        ASSERT_EQ(b.fields.size(), 4u);
        for (ConfigField* f : {b.fields[0], b.fields[1], b.fields[3]})
            SetTabDialogsView(*f, &view);
    }
    void TearDown() override { SetDescMessageSink(nullptr); ProgramStateTest::TearDown(); }

    TabField& Routes() { return AsTabField(*b.fields[0]); }
    TabField& Ports() { return AsTabField(*b.fields[1]); }
    ConfigField& Fed() { return *b.fields[2]; }
    TabField& Lines() { return AsTabField(*b.fields[3]); }
    static ConfigField& Col(TabField& t, int position) { return *t.ColumnAt(position); }

    std::vector<std::string> FedTexts()
    {
        const std::vector<std::string>*values = nullptr, *texts = nullptr;
        Fed().GetItemValsProc(values, texts);
        return texts ? *texts : std::vector<std::string>{};
    }

    Built b;
    RecordingView view;
};

const char* const kFourRoutes =
    "<1.5>\n(1.5.1.1) = 004\n(1.5.1.2) = d\n"
    "<1.5>\n(1.5.2.1) = 001\n(1.5.2.2) = B\n"
    "<1.5>\n(1.5.3.1) = 003\n(1.5.3.2) = a\n"
    "<1.5>\n(1.5.4.1) = 002\n(1.5.4.2) = B\n";

TEST_F(TableListTest, AddWithTheAutoIndexToAnEmptyTable)
{
    Fill(b, "");
    PopupListTable(Routes());
    EXPECT_TRUE(AsTabField(Routes()).ListShown);
    EXPECT_EQ(ListDialogTitle(Routes()), "Routes List");
    // The unnamed address column is edited but not listed.
    EXPECT_EQ(ListHeadlines(Routes()), (std::vector<std::string>{"No.", "Name"}));
    EXPECT_TRUE(view.lines.empty());

    AddTabListList(Routes());
    EXPECT_TRUE(AsTabField(Routes()).RowShown);
    EXPECT_EQ(view.rowTitle, "Add to Routes");
    EXPECT_EQ(Col(Routes(), 1).GetActValProc(), "001");
    ASSERT_TRUE(Col(Routes(), 2).UserEdit("home"));
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    EXPECT_FALSE(AsTabField(Routes()).RowShown);

    const std::vector<TabLine> one{{1, {"001", "home"}}};
    EXPECT_EQ(ListLines(Routes()), one);
    EXPECT_EQ(view.lines, one);
    // The dialog's tree has nothing yet; the new row's cells are cells.
    EXPECT_EQ(TreeText(b), "");
    const SNMPNode* row = AsTabField(Routes()).WorkTree.get()->Sub(1);
    ASSERT_TRUE(row && row->Sub(1) && row->Sub(2));
    EXPECT_EQ(row->Sub(1)->Type, SNMPNodeCell);

    ApplyTabListList(Routes());
    EXPECT_FALSE(AsTabField(Routes()).ListShown);
    EXPECT_EQ(AsTabField(Routes()).WorkTree.get(), nullptr);
    EXPECT_EQ(TreeText(b), " <1.5>\n   (1.5.1.1) = 001\n   (1.5.1.2) = home\n   (1.5.1.3) = \n");
    EXPECT_TRUE(Routes().Changed());
}

TEST_F(TableListTest, ACopyTakesAFreeNumberAndTheFirstFreeRow)
{
    // Row 3 is missing; the index column holds 1, 2 and 4.
    Fill(b, "<1.5>\n(1.5.1.1) = 001\n(1.5.1.2) = a\n<1.5>\n(1.5.2.1) = 002\n(1.5.2.2) = b\n"
            "<1.5>\n(1.5.4.1) = 004\n(1.5.4.2) = d\n");
    PopupListTable(Routes());
    ASSERT_EQ(view.lines.size(), 3u);
    EXPECT_EQ(view.lines[2].Row, 4);

    CopyTabListList(Routes(), 2);
    EXPECT_EQ(view.rowTitle, "Copy entry 2 in Routes");
    EXPECT_EQ(Col(Routes(), 1).GetActValProc(), "003");
    EXPECT_EQ(Col(Routes(), 2).GetActValProc(), "b");
    EXPECT_EQ(Routes().EditRow, 0);
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    // Row 3 was free: the copy is listed between rows 2 and 4.
    EXPECT_TRUE(view.Saw("Insert 3"));
    const std::vector<TabLine> lines{{1, {"001", "a"}}, {2, {"002", "b"}}, {3, {"003", "b"}}, {4, {"004", "d"}}};
    EXPECT_EQ(ListLines(Routes()), lines);
    EXPECT_EQ(view.lines, lines);
}

TEST_F(TableListTest, TheFreeIndexReadsCellsAsWholeDecimalNumbers)
{
    struct Case {
        const char* cells;  // the index column's values, rows 1, 2, ...
        int free;
        const char* text;
    } cases[] = {
        {"", 1, "001"},
        {"1 2 3", 4, "004"},
        {"0002 1", 3, "003"},         // leading zeros
        {"2 3", 1, "001"},
        {"1,x2,3", 2, "002"},         // not a whole number: no number
        {"1,2x,3", 2, "002"},
        {"1,  2,3", 4, "004"},        // leading blanks
        {"1,99999999999,2", 3, "003"},
    };
    for (const Case& c : cases) {
        std::string text;
        std::string cells = c.cells;
        for (char& ch : cells)
            if (ch == ' ')
                ch = ',';
        int row = 0;
        std::size_t at = 0;
        while (!cells.empty() && at != std::string::npos) {
            const std::size_t comma = cells.find(',', at);
            std::string cell = cells.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            text += "<1.5>\n(1.5." + std::to_string(++row) + ".1) = " + cell + "\n";
            at = comma == std::string::npos ? comma : comma + 1;
        }
        Built fresh = dialogfixture::Build(kBody);
        Fill(fresh, text);
        TabField& t = AsTabField(*fresh.fields[0]);
        PopupListTable(t);
        EXPECT_EQ(GetFreeTabIndex(t), c.free) << c.cells;
        EXPECT_EQ(FormatTabIndex(t, c.free), c.text) << c.cells;
    }
}

TEST_F(TableListTest, KeysAreComparedAsTheyAreStored)
{
    Fill(b, "<1.6>\n(1.6.1.1) = 1\n(1.6.1.2) = office\n");
    PopupListTable(Ports());

    // A copy that keeps its key meets the box and stays open.
    CopyTabListList(Ports(), 1);
    EXPECT_EQ(Col(Ports(), 1).GetActValProc(), "LAN");
    EXPECT_EQ(ApplyTabRow(Ports()), TabRowResult::Duplicate);
    EXPECT_TRUE(view.Saw("Duplicate"));
    EXPECT_TRUE(AsTabField(Ports()).RowShown);
    EXPECT_EQ(ListLines(Ports()).size(), 1u);

    // The shown key "LAN" is stored as 1, which row 1 holds.
    AddTabListList(Ports());
    ASSERT_TRUE(Col(Ports(), 1).UserEdit("LAN"));
    EXPECT_EQ(ApplyTabRow(Ports()), TabRowResult::Duplicate);
    ASSERT_TRUE(Col(Ports(), 1).UserEdit("ISDN"));
    ASSERT_TRUE(Col(Ports(), 2).UserEdit("home"));
    EXPECT_EQ(ApplyTabRow(Ports()), TabRowResult::Stored);
    EXPECT_EQ(ListLines(Ports()), (std::vector<TabLine>{{1, {"LAN", "office"}}, {2, {"ISDN", "home"}}}));

    // An edited row may take another row's key.
    EditTabListList(Ports(), 2);
    EXPECT_EQ(view.rowTitle, "Edit entry 2 in Ports");
    ASSERT_TRUE(Col(Ports(), 1).UserEdit("LAN"));
    EXPECT_EQ(ApplyTabRow(Ports()), TabRowResult::Stored);
    EXPECT_TRUE(view.Saw("Replace 2"));
    EXPECT_EQ(view.lines, (std::vector<TabLine>{{1, {"LAN", "office"}}, {2, {"LAN", "home"}}}));
    EXPECT_EQ(GetSNMPValue(*AsTabField(Ports()).WorkTree.get(), MakeSNMPid("2.1")), "1");
}

TEST_F(TableListTest, DeletingALineMovesTheLaterRowsDown)
{
    Fill(b, kFourRoutes);
    PopupListTable(Routes());
    // Without a line, or beyond the last, nothing happens.
    DeleteTabListList(Routes(), 0);
    DeleteTabListList(Routes(), 5);
    EXPECT_EQ(ListLines(Routes()).size(), 4u);
    EXPECT_FALSE(view.Saw("Delete 0") || view.Saw("Delete 5"));

    // The row dialog edits row 4, which becomes row 3.
    EditTabListList(Routes(), 4);
    DeleteTabListList(Routes(), 2);
    EXPECT_TRUE(view.Saw("Delete 2"));
    const std::vector<TabLine> lines{{1, {"004", "d"}}, {2, {"003", "a"}}, {3, {"002", "B"}}};
    EXPECT_EQ(ListLines(Routes()), lines);
    EXPECT_EQ(view.lines, lines);
    EXPECT_EQ(Routes().EditRow, 3);
    ASSERT_TRUE(Col(Routes(), 2).UserEdit("C"));
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    EXPECT_EQ(ListLines(Routes())[2], (TabLine{3, {"002", "C"}}));

    // The row being edited is deleted: its dialog goes.
    EditTabListList(Routes(), 1);
    DeleteTabListList(Routes(), 1);
    EXPECT_FALSE(AsTabField(Routes()).RowShown);
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Ignored);
    EXPECT_EQ(ListLines(Routes()), (std::vector<TabLine>{{1, {"003", "a"}}, {2, {"002", "C"}}}));
}

TEST_F(TableListTest, SortingIsByteOrderAndKeepsEqualTextsInOrder)
{
    Fill(b, kFourRoutes);
    PopupListTable(Routes());
    EditTabListList(Routes(), 3);  // "a", which goes last
    SortTabList(Routes(), 2);
    const std::vector<TabLine> byName{{1, {"001", "B"}}, {2, {"002", "B"}}, {3, {"003", "a"}}, {4, {"004", "d"}}};
    EXPECT_EQ(ListLines(Routes()), byName);
    EXPECT_EQ(view.lines, byName);
    EXPECT_EQ(Routes().EditRow, 3);
    SortTabList(Routes(), 1);
    EXPECT_EQ(ListLines(Routes()), byName);
    // No such headline.
    SortTabList(Routes(), 3);
    EXPECT_EQ(ListLines(Routes()), byName);

    ApplyTabListList(Routes());
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.3.2")), "a");

    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"B", "a", -1}, {"ab", "abc", -1}, {"abc", "abc", 0}, {"", "a", -1}, {"\xe4", "z", 1}, {"a", "A", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareSortRecords({1, c.a}, {2, c.b}), c.sign) << c.a << " " << c.b;
        EXPECT_EQ(CompareSortRecords({1, c.b}, {2, c.a}), -c.sign) << c.a << " " << c.b;
    }
}

// Sorting a table with gaps and a child at component 0, which is no row:
// the rows become 1 to n in text order, the other child stays, and the
// columns keep their own ids, as every later read of the tree needs.
TEST_F(TableListTest, SortingRenumbersRowsWithGapsAndLeavesOtherChildren)
{
    Fill(b, "<1.5>\n(1.5.2.1) = 002\n(1.5.2.2) = b\n<1.5>\n(1.5.5.1) = 005\n(1.5.5.2) = a\n"
            "<1.5>\n(1.5.7.1) = 007\n(1.5.7.2) = c\n(1.5.0.2) = stray\n");
    std::vector<SNMPid> ids;
    for (const auto& column : Routes().Columns)
        ids.push_back(column->SNMPId);
    PopupListTable(Routes());
    EXPECT_EQ(GetFreeTabIndex(Routes()), 1);
    EditTabListList(Routes(), 3);  // row 7, "c"
    SortTabList(Routes(), 2);
    const std::vector<TabLine> byName{{1, {"005", "a"}}, {2, {"002", "b"}}, {3, {"007", "c"}}};
    EXPECT_EQ(ListLines(Routes()), byName);
    EXPECT_EQ(view.lines, byName);
    EXPECT_EQ(Routes().EditRow, 3);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(Routes().Columns[i]->SNMPId, ids[i]) << "column " << i + 1;

    CancelTabRow(Routes());
    ApplyTabListList(Routes());
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.1.2")), "a");
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.3.1")), "007");
    EXPECT_FALSE(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.7.1")));
    const SNMPNode* stray = FindSNMPNode(*b.dialog->SNMPTree, MakeSNMPid("1.5.65535.2"));
    ASSERT_TRUE(stray);
    EXPECT_EQ(stray->Value, "stray");
}

TEST_F(TableListTest, CancelKeepsTheTreeAndOKTakesTheCopyOver)
{
    const std::string text = "<1.5>\n (1.5.1.1) = 001\n (1.5.1.2) = home\n";
    Fill(b, text);
    const std::string filled = TreeText(b);
    EXPECT_EQ(FedTexts(), (std::vector<std::string>{"", "home"}));

    PopupListTable(Routes());
    AddTabListList(Routes());
    ASSERT_TRUE(Col(Routes(), 2).UserEdit("office"));
    ASSERT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    CloseTabListList(Routes());
    EXPECT_FALSE(AsTabField(Routes()).ListShown);
    EXPECT_EQ(TreeText(b), filled);
    EXPECT_EQ(FedTexts(), (std::vector<std::string>{"", "home"}));
    EXPECT_FALSE(Routes().Changed());

    // A list taken over without a change leaves the tree as it came.
    PopupListTable(Routes());
    ApplyTabListList(Routes());
    EXPECT_EQ(TreeText(b), filled);
    EXPECT_FALSE(Routes().Changed());

    PopupListTable(Routes());
    EXPECT_EQ(ListLines(Routes()).size(), 1u);  // a fresh copy
    AddTabListList(Routes());
    ASSERT_TRUE(Col(Routes(), 2).UserEdit("office"));
    ASSERT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    ApplyTabListList(Routes());
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.2.1")), "002");
    EXPECT_EQ(FindSNMPNode(*b.dialog->SNMPTree, MakeSNMPid("1.5"))->Type, SNMPNodeTable);
    EXPECT_EQ(FedTexts(), (std::vector<std::string>{"", "home", "office"}));
}

TEST_F(TableListTest, RowsWithGapsAreListedAndEditedAtTheirOwnNumbers)
{
    Fill(b, "<1.5>\n(1.5.1.2) = one\n<1.5>\n(1.5.2.2) = two\n<1.5>\n(1.5.5.2) = five\n");
    PopupListTable(Routes());
    EXPECT_EQ(ListLineRow(Routes(), 3), 5);
    EditTabListList2(Routes(), 3);
    EXPECT_EQ(view.rowTitle, "Edit entry 5 in Routes");
    EXPECT_EQ(Col(Routes(), 2).GetActValProc(), "five");
    ASSERT_TRUE(Col(Routes(), 2).UserEdit("FIVE"));
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    EXPECT_TRUE(view.Saw("Replace 3"));
    EXPECT_EQ(view.lines, ListLines(Routes()));
    // A line with no row behind it opens nothing.
    view.calls.clear();
    EditTabListList(Routes(), 4);
    CopyTabListList(Routes(), -1);
    EXPECT_FALSE(view.Saw("ShowRow"));

    // A new row takes the first free number and its place among the lines.
    AddTabListList(Routes());
    ASSERT_TRUE(Col(Routes(), 2).UserEdit("three"));
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    EXPECT_TRUE(view.Saw("Insert 3"));
    EXPECT_EQ(ListLineRow(Routes(), 3), 3);
    EXPECT_EQ(view.lines, ListLines(Routes()));
    ApplyTabListList(Routes());
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.5.2")), "FIVE");
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.3.2")), "three");
}

TEST_F(TableListTest, AStaticEntryOpensItsRowAndOKRelabelsIt)
{
    Fill(b, "<1.8>\n(1.8.1.1) = 1\n(1.8.1.2) = a\n<1.8>\n(1.8.2.1) = 2\n(1.8.2.2) = b\n"
            "<1.8>\n(1.8.3.1) = 3\n(1.8.3.2) = c\n");
    ASSERT_EQ(Lines().MenuEntries().size(), 3u);
    EXPECT_EQ(Lines().MenuEntries()[2].Text, "third");
    PopupListTable(Lines());  // a static table has no list
    EXPECT_FALSE(AsTabField(Lines()).ListShown);

    PopupSingleTable(Lines(), 2);
    EXPECT_EQ(view.rowTitle, "Edit entry 3 in Lines");
    EXPECT_EQ(Col(Lines(), 1).GetActValProc(), "third");
    EXPECT_EQ(Col(Lines(), 2).GetActValProc(), "c");
    ASSERT_TRUE(Col(Lines(), 1).UserEdit("first"));
    EXPECT_EQ(ApplyTabRow(Lines()), TabRowResult::Stored);
    // Written into the dialog's tree at once; the entry shows it.
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.8.3.1")), "1");
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.8.3.2")), "c");
    EXPECT_EQ(Lines().MenuEntries()[2].Text, "first");
    EXPECT_TRUE(Lines().Changed());
}

// The refusal names the column and the rule it breaks.
TEST_F(TableListTest, AnInvalidColumnIsRefusedWithItsRuleAndKeepsTheRow)
{
    Fill(b, "");
    PopupListTable(Routes());
    AddTabListList(Routes());
    ASSERT_TRUE(Col(Routes(), 2).UserEdit("office"));
    ASSERT_TRUE(Col(Routes(), 3).UserEdit("10.1.2"));
    view.calls.clear();
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Invalid);
    EXPECT_EQ(view.calls, (std::vector<std::string>{
                              "Refuse : " + FormatText(AppRes.fieldnottakenmsg, "???", AppRes.ruleipaddrmsg)}));
    EXPECT_TRUE(AsTabField(Routes()).RowShown);
    EXPECT_TRUE(ListLines(Routes()).empty());
    ASSERT_TRUE(Col(Routes(), 3).UserEdit("10.1.2.3"));
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    CancelTabRow(Routes());
    EXPECT_EQ(ApplyTabRow(Routes()), TabRowResult::Ignored);
}

TEST_F(TableListTest, TheConfigurationOKMeetsOpenTableDialogs)
{
    Fill(b, "<1.5>\n (1.5.1.1) = 001\n (1.5.1.2) = home\n");
    int oks = 0;
    b.dialog->OKProc = [&](ConfigDialog&) { ++oks; };

    PopupListTable(Routes());
    AddTabListList(Routes());
    ASSERT_TRUE(Col(Routes(), 2).UserEdit("office"));
    // The button again while the row dialog is up: raised, nothing lost.
    PopupListTable(Routes());
    EXPECT_TRUE(AsTabField(Routes()).RowShown);

    // A row not stored yet: the bell, the row dialog to the front.
    view.calls.clear();
    ConfigDialogOK(*b.dialog);
    EXPECT_EQ(oks, 0);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"Bell", "RaiseRow"}));

    ASSERT_EQ(ApplyTabRow(Routes()), TabRowResult::Stored);
    PopupListTable(Routes());  // raised, keeps the working copy
    EXPECT_EQ(ListLines(Routes()).size(), 2u);
    // The list still open: its edits are taken over.
    ConfigDialogOK(*b.dialog);
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(AsTabField(Routes()).ListShown);
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.2.2")), "office");

    // Going down drops an open copy.
    PopupListTable(Routes());
    DeleteTabListList(Routes(), 1);
    EditTabListList(Routes(), 1);
    Popdown_Config_Dialog(*b.dialog);
    EXPECT_FALSE(AsTabField(Routes()).ListShown);
    EXPECT_FALSE(AsTabField(Routes()).RowShown);
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.5.1.2")), "home");
}

TEST_F(TableListTest, TheListShowsJoinedRowsAndOKSplitsTheEdits)
{
    Built m = dialogfixture::Build("TABLE 1.9\n   DESCRIPTION \"Lists\"\n   NUM_COLUMNS 2\n   MERGE_ENTRYS 2\n"
                                   "ENTRYFIELD_TEXT 1\n   DESCRIPTION \"Name\"\n"
                                   "ENTRYFIELD_TEXT 2\n   DESCRIPTION \"Value\"\n   MAX_LEN 4\n");
    Fill(m, "<1.9>\n(1.9.1.1) = acl#0\n(1.9.1.2) = abcd\n<1.9>\n(1.9.2.1) = acl#1\n(1.9.2.2) = ef\n"
            "<1.9>\n(1.9.3.1) = net\n(1.9.3.2) = x\n");
    TabField& t = AsTabField(*m.fields[0]);
    PopupListTable(t);
    EXPECT_EQ(ListLines(t), (std::vector<TabLine>{{1, {"acl", "abcdef"}}, {2, {"net", "x"}}}));
    EditTabListList(t, 2);
    ASSERT_TRUE(Col(t, 2).UserEdit("xyz12"));
    ASSERT_EQ(ApplyTabRow(t), TabRowResult::Stored);
    // The configuration's OK takes the open list over, then splits.
    ConfigDialogOK(*m.dialog);
    const SNMPNode& tree = *m.dialog->SNMPTree;
    std::vector<std::string> cells;
    for (int row = 1; row <= 4; ++row)
        cells.push_back(GetSNMPValue(tree, MakeSNMPid("1.9." + std::to_string(row) + ".1")).value_or("-") + "=" +
                        GetSNMPValue(tree, MakeSNMPid("1.9." + std::to_string(row) + ".2")).value_or("-"));
    // Each rest goes to the first free row after its own.
    EXPECT_EQ(cells, (std::vector<std::string>{"acl#0=abcd", "net#0=xyz1", "acl#1=ef", "net#1=2"}));
}

TEST(TableListWidth, AutoIndexWidthsAreCutToSixtyFourOnce)
{
    Built b = dialogfixture::Build("TABLE 1.5\nAUTO_INDEX 1, 100000\nNUM_COLUMNS 1\nENTRYFIELD_NUMBERS 1\n"
                                   "TABLE 1.6\nAUTO_INDEX 1, -2\nNUM_COLUMNS 1\nENTRYFIELD_NUMBERS 1\n");
    ASSERT_EQ(b.fields.size(), 2u);
    EXPECT_EQ(b.messages, std::vector<std::string>{"AUTO_INDEX width 100000 of table 1.5 cut to 64\n"});
    const TabField& wide = AsTabField(*b.fields[0]);
    EXPECT_EQ(wide.AutoIndexWidth, 64);
    EXPECT_EQ(FormatTabIndex(wide, 7), std::string(63, '0') + "7");
    EXPECT_EQ(FormatTabIndex(*b.fields[1], 7), "7");
}

}  // namespace

// Typed numbers in a row dialog: what fits is stored times its factor,
// what leaves 32 bits is refused and the row takes the value it had.
TEST_F(TableListTest, NumbersBeyondThirtyTwoBitsNeverReachARow)
{
    const std::size_t columns = std::size(numbercases::kFactors);
    std::string body = "TABLE 1.9\n   DESCRIPTION \"Numbers\"\n   NUM_COLUMNS " + std::to_string(columns) + "\n";
    for (std::size_t i = 0; i < columns; ++i)
        body += numbercases::FieldLines("ENTRYFIELD_NUMERIC " + std::to_string(i + 1), numbercases::kFactors[i]) +
                "   DESCRIPTION \"n" + std::to_string(i + 1) + "\"\n";
    for (const numbercases::Case& c : numbercases::Cases()) {
        SCOPED_TRACE("factor " + std::to_string(c.factor) + " typed " + c.typed);
        Built numbers = dialogfixture::Build(body);
        ASSERT_EQ(numbers.fields.size(), 1u);
        TabField& table = AsTabField(*numbers.fields[0]);
        SetTabDialogsView(table, &view);
        std::string row = "<1.9>\n";
        for (std::size_t i = 1; i <= columns; ++i)
            row += "(1.9.1." + std::to_string(i) + ") = 120\n";
        Fill(numbers, row);
        const int column = static_cast<int>(
            std::find(std::begin(numbercases::kFactors), std::end(numbercases::kFactors), c.factor) -
            std::begin(numbercases::kFactors) + 1);
        PopupListTable(table);
        EditTabListList(table, 1);
        ASSERT_TRUE(AsTabField(table).RowShown);
        EXPECT_EQ(Col(table, column).UserEdit(c.typed), c.stored.has_value());
        EXPECT_EQ(ApplyTabRow(table), TabRowResult::Stored);
        ApplyTabListList(table);
        ConfigDialogOK(*numbers.dialog);
        const std::optional<std::string> value =
            GetSNMPValue(*numbers.dialog->SNMPTree, MakeSNMPid("1.9.1." + std::to_string(column)));
        EXPECT_EQ(value, c.stored.value_or("120"));
    }
}

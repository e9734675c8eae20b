// The table field as a model: reading its block and columns, ids, the
// static row menu computed at every Print, references to selection lists,
// defaults and the row index helpers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/fields/fieldtypes.h"
#include "config/fields/table.h"
#include "tests/support/program_state.h"
#include "tests/unit/dialog_fixture.h"
#include "tests/unit/field_fixture.h"
#include "util/settings.h"

namespace {

struct Built : dialogfixture::Built {
    std::vector<TabField*> tables;
};

Built Build(const std::string& body, bool hex = false)
{
    Built b{dialogfixture::Build(body, hex), {}};
    for (ConfigField* f : b.fields)
        if (auto* t = dynamic_cast<TabField*>(f))
            b.tables.push_back(t);
    return b;
}

using dialogfixture::Fill;

std::vector<int> Map(const TabField& t)
{
    return std::vector<int>(t.IconMap, t.IconMap + t.IconMapCount);
}

class TableFieldTest : public ProgramStateTest {
protected:
    void TearDown() override { SetDescMessageSink(nullptr); ProgramStateTest::TearDown(); }
};

TEST_F(TableFieldTest, StaticTableMenuNumbersAndPairs)
{
    struct Case {
        const char* lines;
        int menu, text, icon;
        std::vector<int> map;
    } cases[] = {
        {"STATIC_TABLE_MENU 1, 2, 3, 5, 0, 6, 1\n", 1, 2, 3, {5, 0, 6, 1}},
        {"STATIC_TABLE_MENU 1, 0, 3, 4\n", 1, 0, 3, {4, 4}},
        {"STATIC_TABLE_MENU 1, 0, 3, 2, 0, 4\n", 1, 0, 3, {2, 0, 4, 4}},
        // A second line sets the positions again and appends pairs.
        {"STATIC_TABLE_MENU 1, 0, 3, 2, 0, 4\nSTATIC_TABLE_MENU 2, 1, 3, 7, 9\n", 2, 1, 3, {2, 0, 4, 4, 7, 9}},
        // Four pairs at most, the fifth and a later line's are not kept.
        {"STATIC_TABLE_MENU 1, 0, 2, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5\nSTATIC_TABLE_MENU 1, 0, 2, 6, 6\n", 1, 0, 2,
         {1, 1, 2, 2, 3, 3, 4, 4}},
        {"STATIC_TABLE_MENU 1\n", 1, 0, 0, {}},
        {"STATIC_TABLE_MENU 1, x, 3\n", 1, 0, 3, {}},
    };
    for (const Case& c : cases) {
        Built b = Build(std::string("TABLE 1.5\nNUM_COLUMNS 1\n") + c.lines + "ENTRYFIELD_TEXT 1\n");
        ASSERT_EQ(b.tables.size(), 1u) << c.lines;
        const TabField& t = *b.tables[0];
        EXPECT_EQ(t.MenuCol, c.menu) << c.lines;
        EXPECT_EQ(t.MenuTextCol, c.text) << c.lines;
        EXPECT_EQ(t.IconCol, c.icon) << c.lines;
        EXPECT_EQ(Map(t), c.map) << c.lines;
        EXPECT_TRUE(t.IsStatic());
    }
}

TEST_F(TableFieldTest, ColumnsIdsAndAttributes)
{
    Built b = Build("TABLE 1.5\n DESCRIPTION \"Routes\", \"R\"\n NUM_COLUMNS 3\n MERGE_ENTRYS 2, \"~\", \" ;\", \"_\"\n"
                    " AUTO_INDEX 1, 3\n MAX_ITEMS 8\n DEFAULT_ADD x, \"1\", \"a\"\n STATIC_TABLE_JOIN 1\n"
                    " NO_SUCH_THING 4\n"
                    "ENTRYFIELD_TEXT 1\nENTRYFIELD_TEXT 2\n MAX_LEN 12\nENTRYFIELD_TEXT 3\nENTRYFIELD_TEXT 1.6\n");
    ASSERT_EQ(b.tables.size(), 1u);
    TabField& t = *b.tables[0];
    ASSERT_EQ(t.Columns.size(), 3u);
    EXPECT_EQ(t.Columns[1]->SNMPId, MakeSNMPid("1.5.2"));
    // The fourth field is back in the section.
    ASSERT_EQ(b.fields.size(), 2u);
    EXPECT_EQ(b.fields[1]->SNMPId, MakeSNMPid("1.6"));
    // The merge column takes joined values; its own length is kept.
    EXPECT_EQ(t.Columns[1]->MaxLen, 255);
    EXPECT_EQ(t.MergePartLen, 12);
    EXPECT_EQ(t.MergeSep, '~');
    EXPECT_EQ(t.BreakChars, " ;");
    EXPECT_EQ(t.MergeFill, '_');
    EXPECT_EQ(t.AutoIndexCol, 1);
    EXPECT_EQ(t.AutoIndexWidth, 3);
    EXPECT_EQ(t.MaxItems, 8);
    EXPECT_TRUE(t.Join);
    EXPECT_EQ(t.DefaultAdds, (std::vector<std::vector<std::string>>{{"1", "a"}}));
    EXPECT_EQ(t.ControlLabel(), "Routes\n- R");
    // A print name that repeats the label is not shown twice on the button.
    t.PrintName = "Routes";
    EXPECT_EQ(t.ControlLabel(), "Routes");
    t.PrintName = "R";
    EXPECT_EQ(b.messages, std::vector<std::string>{"NO_SUCH_THING ?Tab?  NO_SUCH_THING 4\n"});
    // Row 3's cell of column 2, and the column numbers.
    SNMPid cell = t.Columns[1]->SNMPId;
    InsertTabRowIndex(cell, 3);
    EXPECT_EQ(cell, MakeSNMPid("1.5.3.2"));
    RemoveTabRowIndex(cell);
    EXPECT_EQ(cell, MakeSNMPid("1.5.2"));
    EXPECT_EQ(GetTableSNMPId(t, 2), 3);
    EXPECT_EQ(GetTableSNMPId(t, 5), 6);

    // Hexadecimal ids: the column line gives the full id.
    Built h = Build("TABLE 0012\nNUM_COLUMNS 1\nENTRYFIELD_TEXT 0012-07\n", true);
    ASSERT_EQ(h.tables.size(), 1u);
    EXPECT_EQ(h.tables[0]->Columns[0]->SNMPId, MakeSNMPid("18.7"));
    EXPECT_EQ(GetTableSNMPId(*h.tables[0], 0), 7);
    EXPECT_EQ(h.tables[0]->ControlLabel(), "???");
}

TEST_F(TableFieldTest, RowMenuTextsPicturesAndGaps)
{
    Built b = Build("TABLE 1.5\nDESCRIPTION Ports\nNUM_COLUMNS 3\nSTATIC_TABLE_MENU 1, 2, 3, 5, 0, 6, 1, 8, 9, 4, -1\n"
                    "SELECTION_LIST 1\nITEM_TEXT \"LAN\", \"ISDN\"\n"
                    "SELECTION_LIST 2\nITEM_TEXT \"a\", \" b\", \"   \"\n"
                    "ENTRYFIELD_NUMERIC 3\n");
    Fill(b, "1.5.1.1 = 0\n1.5.1.2 = 1\n1.5.1.3 = 5\n"   // LAN ( b), picture 112
            "1.5.2.1 = 1\n1.5.2.2 = 2\n1.5.2.3 = 6\n"   // ISDN, blanks add nothing, 113
            "1.5.4.1 = 9\n1.5.4.3 = 7\n"                // no item, text index 0, no pair
            "1.5.6.1 = 0\n1.5.6.2 = 5\n1.5.6.3 = 8\n"   // an index beyond the texts; index 9
            "1.5.7.1 = 1\n1.5.7.3 = 4\n");              // index -1
    TabField& t = *b.tables[0];
    using E = TabMenuEntry;
    const std::vector<E> want{
        {1, "LAN ( b)", E::WithPicture, 0}, {2, "ISDN", E::WithPicture, 1}, {4, " (a)", E::NoPair, 0},
        {6, "LAN", E::BadIndex, 0},         {7, "ISDN (a)", E::BadIndex, 0},
    };
    EXPECT_EQ(t.MenuEntries(), want);
    EXPECT_EQ(t.RowCount, 5);
    // An entry opens the row it was built from, also past a gap: the
    // picture and the text of the third entry both open row 4.
    EXPECT_EQ(t.EntryRow(2), 4);
    EXPECT_EQ(t.EntryRow(7), 4);
    EXPECT_EQ(t.EntryRow(9), 7);
    EXPECT_EQ(b.messages, (std::vector<std::string>{"invalid index 9 for table Ports\n",
                                                    "invalid index -1 for table Ports\n"}));
    // Refreshing one row changes only its entry; a Print builds anew.
    const int builds = t.MenuBuilds();
    auto* tree = const_cast<SNMPNode*>(t.Tree);
    PutSNMPTree(*tree, std::string_view("1"), MakeSNMPid("1.5.4.1"));
    t.UpdateTabButtons(4);
    EXPECT_EQ(t.MenuEntries()[2].Text, "ISDN (a)");
    EXPECT_EQ(t.MenuBuilds(), builds);
    // One pair: every row shows its picture.
    Built one = Build("TABLE 1.5\nNUM_COLUMNS 3\nSTATIC_TABLE_MENU 1, 0, 3, 4\n"
                      "SELECTION_LIST 1\nITEM_TEXT \"LAN\"\nENTRYFIELD_TEXT 2\nENTRYFIELD_NUMERIC 3\n");
    Fill(one, "1.5.1.1 = 0\n1.5.1.3 = 1\n1.5.2.1 = 0\n");
    ASSERT_EQ(one.tables[0]->MenuEntries().size(), 2u);
    for (const E& e : one.tables[0]->MenuEntries())
        EXPECT_EQ(e, (E{e.Row, "LAN", E::WithPicture, 4}));
    // A menu column without items (a switch), and no table node: no menu.
    Built sw = Build("TABLE 1.5\nNUM_COLUMNS 1\nSTATIC_TABLE_MENU 1\nONOFF_SWITCH 1\n"
                     "TABLE 1.6\nNUM_COLUMNS 1\nSTATIC_TABLE_MENU 1\nSELECTION_LIST 1\nITEM_TEXT a\n");
    Fill(sw, "1.5.1.1 = 1\n");
    EXPECT_EQ(sw.tables[0]->MenuBuilds(), 0);
    EXPECT_EQ(sw.tables[1]->MenuBuilds(), 0);
}

TEST_F(TableFieldTest, OverlayTakesTheMenuOfTheTableReadLast)
{
    Built b = Build("TABLE 1.5\nNUM_COLUMNS 1\nSTATIC_TABLE_MENU 1, 0, 0, 3, 2\nSELECTION_LIST 1\nITEM_TEXT a, b\n"
                    "TABLE 1.6\nNUM_COLUMNS 1\nSTATIC_TABLE_OVERLAY\nREADONLY_TEXT 1\n");
    ASSERT_EQ(b.tables.size(), 2u);
    const TabField& overlay = *b.tables[1];
    EXPECT_EQ(overlay.MenuColField, b.tables[0]->Columns[0].get());
    EXPECT_EQ(overlay.MenuCol, 1);
    EXPECT_EQ(Map(overlay), (std::vector<int>{3, 2}));
    Fill(b, "1.6.1.1 = 1\n");
    EXPECT_EQ(overlay.MenuEntries(), (std::vector<TabMenuEntry>{{1, "b", TabMenuEntry::NoPair, 0}}));
    // With no table before it: the unknown-line message, nothing else.
    Built first = Build("TABLE 1.6\nNUM_COLUMNS 1\nSTATIC_TABLE_OVERLAY\nREADONLY_TEXT 1\n");
    EXPECT_FALSE(first.tables[0]->IsStatic());
    EXPECT_EQ(first.messages, std::vector<std::string>{"STATIC_TABLE_OVERLAY ?Tab? STATIC_TABLE_OVERLAY\n"});
}

TEST_F(TableFieldTest, SelectionListsTakeEveryPresentRow)
{
    Built b = Build("TABLE 1.5\nNUM_COLUMNS 2\nENTRYFIELD_TEXT 1\nDESCRIPTION a\nENTRYFIELD_TEXT 2\nDESCRIPTION b\n"
                    "SELECTION_LIST_FROM_TABLE 1.7\nITEMS_FROM_TABLE 1.5, 2\n");
    ASSERT_EQ(b.tables[0]->RefCount(), 1);
    ConfigField* list = b.fields[1];
    // Registered before any tree: the empty item alone.
    const std::vector<std::string>*values = nullptr, *texts = nullptr;
    ASSERT_TRUE(list->GetItemValsProc(values, texts));
    EXPECT_EQ(*texts, std::vector<std::string>{""});
    Fill(b, "1.5.1.2 = one\n1.5.2.2 = two\n1.5.4.2 = four\n1.7 = two\n");
    ASSERT_TRUE(list->GetItemValsProc(values, texts));
    EXPECT_EQ(*texts, (std::vector<std::string>{"", "one", "two", "four"}));
    EXPECT_EQ(b.tables[0]->DisplayText(), " | one ;;  | two ;;  | four");
}

std::unique_ptr<ConfigField> Column(const std::string& number, const std::string& label)
{
    return fieldfixture::ReadBlock<ConfigField>(
        [](FieldHost* parent, std::string_view rest, DescReader& reader) {
            return ReadConfigEntryField(parent, EntryModeText, false, rest, reader);
        },
        number, "DESCRIPTION " + label + "\n");
}

TEST_F(TableFieldTest, DefaultsBeforeTheTreeApplyOnceAtTheNextPrint)
{
    auto t = fieldfixture::ReadBlock<TabField>(ReadConfigTabField, "1.5",
                                               "NUM_COLUMNS 2\nDEFAULT_ADD x, \"7\", \"seven\"\n"
                                               "DEFAULT_ADD y, \"1\", \"one\"\n");
    ASSERT_TRUE(t);
    EXPECT_FALSE(AddTableConfigField(*t, Column("1", "k"), false));
    EXPECT_TRUE(AddTableConfigField(*t, Column("2", "v"), false));
    t->ResetProc();
    EXPECT_TRUE(t->ResetPending);
    // Row 2 holds key 1 already: that entry reuses it; key 7 takes the
    // first free number.
    SNMPNode tree;
    ParseSNMPText("1.5.2.1 = 1\n1.5.2.2 = old\n1.5.3.1 = 3\n", tree, false);
    t->PrintProc(tree);
    EXPECT_FALSE(t->ResetPending);
    EXPECT_EQ(t->DisplayText(), "7 | seven ;; 1 | one ;; 3 | ");
    const SNMPNode* node = t->TableNode(tree);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Type, SNMPNodeTable);
    EXPECT_EQ(node->Sub(1)->Sub(2)->Type, SNMPNodeCell);
    // A second Print does not apply them again.
    SNMPNode other;
    ParseSNMPText("1.5.1.1 = 9\n", other, false);
    t->PrintProc(other);
    EXPECT_EQ(t->DisplayText(), "9 | ");
    // With a tree, a Reset applies them at once and finds rows by their key.
    t->ResetProc();
    t->ResetProc();
    EXPECT_EQ(t->DisplayText(), "9 |  ;; 7 | seven ;; 1 | one");
}

TEST_F(TableFieldTest, OKGivesUntouchedTablesBackAsTheyCame)
{
    Built b = Build("TABLE 1.5\nNUM_COLUMNS 2\nENTRYFIELD_TEXT 1\nDESCRIPTION k\nSELECTION_LIST 2\nITEM_TEXT a, b\n");
    const std::string text = "  <1.5>\n    (1.5.1.1) = x\n    (1.5.1.2) = 7\n  <1.5>\n    (1.5.3.1) = y\n"
                             "  1.5.3.2 = plain\n  1.5.4.9 = other\n";
    SNMPNode sent;
    ParseSNMPText(text, sent, false);
    std::string want, out;
    SNMPTreeToString(want, sent, "\n", false);
    Fill(b, text);
    ConfigDialogOK(*b.dialog);
    SNMPTreeToString(out, *b.dialog->SNMPTree, "\n", false);
    EXPECT_EQ(out, want);
}

// Tables with columns, references, defaults and row menus made, filled,
// edited and destroyed many times (the sanitizer build watches memory).
TEST_F(TableFieldTest, CreateFillDestroyCycles)
{
    const std::string data = ORTEL_TEST_DATA;
    std::ifstream in(data + "/cfg/tables.cfg", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = text.substr(text.find('\n') + 1);
    SetDescMessageSink([](const std::string&) {});
    for (int cycle = 0; cycle < 100; ++cycle) {
        auto dialog = Create_Config_Dialog(data + "/dsc/" + (cycle % 2 ? "tables.DSC" : "selection-list.DSC"), -1, 0,
                                           false, false, nullptr);
        auto tree = std::make_unique<SNMPNode>();
        ParseSNMPText(text, *tree, false);
        Fill_Config_Dialog(*dialog, std::move(tree));
        ForEachTopField(*dialog, [](ConfigField& f) {
            if (f.Type == CfgTabField)
                f.ResetProc();
        });
        ConfigDialogOK(*dialog);
        Destroy_Config_Dialog(std::move(dialog));
    }
    SetDescMessageSink(nullptr);
}

}  // namespace

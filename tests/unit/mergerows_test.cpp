// Merged table rows: joining the parts of long values when the dialog is
// filled, splitting them again on OK, and the write-back of a table left
// unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/fields/fieldtypes.h"
#include "config/fields/mergerows.h"
#include "config/fields/sellist.h"
#include "config/fields/table.h"
#include "device/snmp.h"
#include "tests/support/program_state.h"
#include "tests/unit/run_command.h"
#include "util/settings.h"

namespace {

// Root directory of the test data; the DSC, configuration and sysinfo paths used below are all
// built under it.
const std::string Data = ORTEL_TEST_DATA;

// One row as the tests write it: its number, its name (none: no cell 1),
// the merge column's value (column 2 or 3) and one other cell (3 or 2).
struct Row {
    int number;
    std::optional<std::string> name;
    std::optional<std::string> value;
    // Defaults to absent so that most cases can list only three fields; because the comparison
    // below is defaulted, a cell that is lost or gained in other still makes a case fail.
    std::optional<std::string> other = std::nullopt;

    // The defaulted comparison checks number, name, value and other, so EXPECT_EQ on two vectors
    // of Rows checks every cell of every row and also their order.
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << r.number << ":" << r.name.value_or("<none>") << "=" << r.value.value_or("<none>")
               << (r.other ? " [" + *r.other + "]" : "");
}

// Builds a table node with one child per Row, keyed by its number. A cell is created only when its
// optional holds a value, so nullopt means the cell does not exist at all, not that it is empty.
// mergeCol chooses where value goes, and other takes the remaining one of columns 2 and 3: with
// mergeCol 3, value is cell 3 and other is cell 2.
SNMPNode Table(const std::vector<Row>& rows, int mergeCol = 2)
{
    SNMPNode table;
    table.Type = SNMPNodeTable;
    for (const Row& r : rows) {
        // Row numbers are cast to the 16-bit index type; the cases keep them at 65534 or below.
        SNMPNode& row = table.SubCreate(static_cast<std::uint16_t>(r.number));
        // Creates present cells only and gives each one the cell type; the split test later checks
        // that every cell, copied ones included, still has that type.
        auto cell = [&](int c, const std::optional<std::string>& v) {
            if (v) {
                SNMPNode& n = row.SubCreate(static_cast<std::uint16_t>(c));
                n.Value = *v;
                n.Type = SNMPNodeCell;
            }
        };
        cell(1, r.name);
        cell(mergeCol, r.value);
        cell(mergeCol == 3 ? 2 : 3, r.other);
    }
    return table;
}

// The inverse of Table. It walks the children in Subs order, takes each number from the child's
// index, and reads a missing cell as nullopt, so a comparison checks both the order and the
// numbering the code under test left behind.
std::vector<Row> Rows(const SNMPNode& table, int mergeCol = 2)
{
    std::vector<Row> rows;
    for (const SNMPNode::Child& c : table.Subs) {
        auto cell = [&](int n) -> std::optional<std::string> {
            const SNMPNode* x = c.node->Sub(static_cast<std::uint16_t>(n));
            // Value is itself an optional, so a cell node that exists but has no value also reads
            // back as nullopt.
            return x ? x->Value : std::nullopt;
        };
        rows.push_back({c.index, cell(1), cell(mergeCol), cell(mergeCol == 3 ? 2 : 3)});
    }
    return rows;
}

// Each case fills a fresh table with merge column 2 and separator '#', then joins it. The cases
// pin down the rule: a name of the form base#N, with N a whole decimal number cut at the last
// separator, is part N; the part-0 row takes the values of all parts in numeric order of N; and
// the other part rows are removed, with each later row moving down one number per removed row.
TEST(JoinMergedRows, PartsJoinIntoTheirPartZeroRowInNumberOrder)
{
    struct Case {
        const char* what;
        std::vector<Row> in, out;
    } cases[] = {
        {"parts in order", {{1, "x#0", "ab"}, {2, "x#1", "cd"}, {3, "y", "q"}}, {{1, "x", "abcd"}, {2, "y", "q"}}},
        {"another row between", {{1, "x#0", "ab"}, {2, "y", "q"}, {3, "x#1", "cd"}}, {{1, "x", "abcd"}, {2, "y", "q"}}},
        {"part 1 first", {{1, "x#1", "cd"}, {2, "x#0", "ab"}, {3, "y", "q"}}, {{1, "x", "abcd"}, {2, "y", "q"}}},
        {"numbers as numbers, any length",
         {{1, "a#0", "A"}, {2, "a#10", "K"}, {3, "a#9", "J"}, {4, "a#0002", "C"}, {5, "a#123456789012345678901", "Z"}},
         {{1, "a", "ACJKZ"}}},
        {"no part 0: left as they are",
         {{1, "a#1", "x"}, {2, "a#2", "y"}},
         {{1, "a#1", "x"}, {2, "a#2", "y"}}},
        {"suffixes that are no whole number",
         {{1, "x#", "e"}, {2, "x#+1", "f"}, {3, "x# 1", "g"}, {4, "x#0", "h"}},
         {{1, "x#", "e"}, {2, "x#+1", "f"}, {3, "x# 1", "g"}, {4, "x", "h"}}},
        {"the last separator cuts", {{1, "a#x#0", "p"}, {2, "a#x#1", "q"}, {3, "a#1", "r"}},
         {{1, "a#x", "pq"}, {2, "a#1", "r"}}},
        {"an empty base", {{1, "#0", "p"}, {2, "#1", "q"}}, {{1, "", "pq"}}},
        {"rows without a name never match",
         {{1, "n#0", "a"}, {2, std::nullopt, "b"}, {3, "n#1", "c"}},
         {{1, "n", "ac"}, {2, std::nullopt, "b"}}},
        {"gaps stay, later rows move down one number per removed row",
         {{1, "x#0", "a"}, {2, "x#1", "b"}, {4, "y", "c"}, {7, "x#2", "d"}, {9, "z", "e"}},
         {{1, "x", "abd"}, {3, "y", "c"}, {7, "z", "e"}}},
        {"a part without value adds nothing; the others' cells go",
         {{1, "x#0", "a", "kept"}, {2, "x#1", std::nullopt, "lost"}, {3, "x#2", "c"}},
         {{1, "x", "ac", "kept"}}},
        {"two parts numbered 0: the first joins them all",
         {{1, "d#1", "b"}, {2, "d#0", "a"}, {3, "d#00", "A"}},
         {{1, "d", "aAb"}}},
        {"a name of 2000 characters",
         {{1, std::string(2000, 'n') + "#0", "a"}, {2, std::string(2000, 'n') + "#1", "b"}},
         {{1, std::string(2000, 'n'), "ab"}}},
    };
    for (const Case& c : cases) {
        SNMPNode table = Table(c.in);
        // The arguments are the table, the merge column and the separator character. The return
        // value is ignored here and is checked in the next test.
        JoinMergedRows(table, 2, '#');
        EXPECT_EQ(Rows(table), c.out) << c.what;
    }
}

// With '~' as the separator, "r#0" is an ordinary name. "r~1" is removed, and the part-0 row,
// which was number 3, becomes number 2 and holds "ab".
TEST(JoinMergedRows, OtherSeparatorAndNodesKeptInPlace)
{
    SNMPNode table = Table({{1, "r~1", "b"}, {2, "r#0", "x"}, {3, "r~0", "a"}});
    // The part-0 row's node pointer is taken before the join so that its identity can be compared
    // after it is renumbered.
    const SNMPNode* kept = table.Sub(3);
    EXPECT_TRUE(JoinMergedRows(table, 2, '~'));
    EXPECT_EQ(Rows(table), (std::vector<Row>{{1, "r#0", "x"}, {2, "r", "ab"}}));
    // The row that takes the joined value is the part-0 row's own node.
    EXPECT_EQ(table.Sub(2), kept);
    // Once no parts are left, a second join returns false. A merge column of 0 also returns false.
    EXPECT_FALSE(JoinMergedRows(table, 2, '~'));
    EXPECT_FALSE(JoinMergedRows(table, 0, '~'));
}

// The cases pin down splitting. A value longer than partLen is cut into parts of at most partLen.
// A part also ends just after a break character. Each new part row takes the first free number
// after its own row and is visited again later. Trace for the first case: "ab,cdefgh" with a
// length of 5 gives "ab," (cut at the comma), then "cdefgh" goes to row 2, which is visited and
// cut into "cdefg" and "h" in row 3.
TEST(SplitMergedRows, LongValuesSplitIntoPartRows)
{
    struct Case {
        const char* what;
        int partLen;
        const char* breaks;
        std::vector<Row> in, out;
        bool rejoins = true;  // joining gives the values back
    } cases[] = {
        {"a comma ends a part; the new row is visited again",
         5,
         ",",
         {{1, "acl", "ab,cdefgh"}},
         {{1, "acl#0", "ab,"}, {2, "acl#1", "cdefg"}, {3, "acl#2", "h"}}},
        {"exactly the part length stays whole", 4, "", {{1, "a", "abcd"}}, {{1, "a", "abcd"}}},
        {"one more makes a row of one character", 4, "", {{1, "a", "abcde"}}, {{1, "a#0", "abcd"}, {2, "a#1", "e"}}},
        {"a part may end with the break character", 4, ",", {{1, "a", "ab,cdef"}}, {{1, "a#0", "ab,"}, {2, "a#1", "cdef"}}},
        {"a break character first in the value", 4, ",", {{1, "a", ",bcdef"}},
         {{1, "a#0", ","}, {2, "a#1", "bcde"}, {3, "a#2", "f"}}},
        {"a numbered name goes on with the next number", 2, "", {{1, "a#7", "abc"}}, {{1, "a#7", "ab"}, {2, "a#8", "c"}},
         false},
        {"a suffix that is no number splits as a whole base", 2, "", {{1, "a#x", "abc"}},
         {{1, "a#x#0", "ab"}, {2, "a#x#1", "c"}}},
        {"a row without a name splits as the empty name", 2, "", {{1, std::nullopt, "abc"}},
         {{1, "#0", "ab"}, {2, "#1", "c"}}},
        {"new rows take the first free numbers after their own",
         2,
         "",
         {{2, "p", "abc"}, {3, "q", "z"}, {5, "r", "defgh"}},
         {{2, "p#0", "ab"}, {3, "q", "z"}, {4, "p#1", "c"}, {5, "r#0", "de"}, {6, "r#1", "fg"}, {7, "r#2", "h"}}},
        {"other cells are copied into each new row",
         3,
         "",
         {{1, "s", "abcdefg", "keep"}},
         {{1, "s#0", "abc", "keep"}, {2, "s#1", "def", "keep"}, {3, "s#2", "g", "keep"}}},
        {"a part length below 1 splits nothing", 0, "", {{1, "a", "abc"}}, {{1, "a", "abc"}}, false},
        {"no row number left: the value stays whole",
         2,
         "",
         {{65533, "a", "ab"}, {65534, "b", "abc"}},
         {{65533, "a", "ab"}, {65534, "b", "abc"}}},
    };
    // Each case splits, then checks that every cell, copied ones included, kept the cell type. For
    // cases marked rejoins it then joins again and compares only the values row by row, because
    // names can come back different: a nameless row returns as "".
    for (const Case& c : cases) {
        SNMPNode table = Table(c.in);
        // The arguments are the table, the merge column, the part length, the separator and the
        // string of break characters.
        SplitMergedRows(table, 2, c.partLen, '#', c.breaks);
        EXPECT_EQ(Rows(table), c.out) << c.what;
        for (const SNMPNode::Child& row : table.Subs)
            for (const SNMPNode::Child& cell : row.node->Subs)
                EXPECT_EQ(cell.node->Type, SNMPNodeCell) << c.what << " row " << row.index;
        if (!c.rejoins)
            continue;
        JoinMergedRows(table, 2, '#');
        std::vector<Row> joined = Rows(table);
        ASSERT_EQ(joined.size(), c.in.size()) << c.what;
        for (std::size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(joined[i].value, c.in[i].value) << c.what;
    }
}

// A bounded random check: tables of rows with distinct names that are no
// part names (plain, with a suffix that is no number, empty, missing, very
// long), values of every length around the part length with and without
// break characters; splitting leaves no value longer than the part length,
// and joining again gives every row back, in order, with its cells.
TEST(MergedRows, SplitThenJoinKeepsEveryValue)
{
    // A fixed seed makes all 400 rounds build the same tables on every run, so the round number in
    // a failure message is enough to reproduce it.
    std::mt19937 random(20261215);
    // Returns a value from 0 to n-1 by taking the generator's output modulo n.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The alphabet holds both separators, every break character and some digits, so values can
    // contain text that looks like a separator or a part number.
    const std::string alphabet = "abc,; #~x09";
    for (int round = 0; round < 400; ++round) {
        const char sep = pick(2) ? '#' : '~';
        // A part length from 1 to 9. In two rounds of three the break characters are a prefix of
        // ",; " with one to three characters; otherwise there are none.
        const int partLen = 1 + pick(9);
        const std::string breaks = pick(3) ? std::string(",; ").substr(0, 1 + pick(3)) : std::string();
        std::vector<Row> rows;
        // From 0 to 11 rows; zero rows checks the empty table.
        const int count = pick(12);
        // At most one row per table gets an empty or missing name. Any nameless row that is split
        // takes parts of the empty base ("#0", "#1"), so a second such row would share that base.
        bool nameless = false;
        for (int i = 0; i < count; ++i) {
            // Numbers run 1..count without gaps, so the renumbering done by the join gives exactly
            // the original numbers back.
            Row r{static_cast<int>(rows.size()) + 1, std::nullopt, std::nullopt, std::nullopt};
            switch (pick(6)) {
            case 0:
                if (!nameless)
                    r.name = pick(2) ? std::optional<std::string>("") : std::nullopt;
                else
                    r.name = "n" + std::to_string(i);
                nameless = true;
                break;
            case 1:
                r.name = "n" + std::to_string(i) + sep + "x";  // a suffix that is no number
                break;
            case 2:
                // A name ending in the separator has an empty suffix, which is no number, like
                // "x#" in the join cases.
                r.name = "n" + std::to_string(i) + sep;
                break;
            case 3:
                // Names of 500 to 699 characters, each kept distinct by the index appended to it.
                r.name = std::string(500 + pick(200), 'L') + std::to_string(i);
                break;
            default:
                r.name = "n" + std::to_string(i);
            }
            // Seven rows in eight get a value, with a length from 0 to 4*partLen+2. Values
            // therefore range from empty, through exactly one part, to several parts, with break
            // characters falling anywhere.
            if (pick(8)) {
                std::string v;
                for (int k = pick(4 * partLen + 3); k > 0; --k)
                    v += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
                r.value = v;
            }
            if (pick(2))
                r.other = "o" + std::to_string(i);
            rows.push_back(r);
        }
        SNMPNode table = Table(rows);
        SplitMergedRows(table, 2, partLen, sep, breaks);
        // After the split, no value may be longer than partLen; a missing value counts as length
        // 0.
        for (const Row& r : Rows(table))
            ASSERT_LE(r.value.value_or("").size(), static_cast<std::size_t>(partLen)) << "round " << round;
        JoinMergedRows(table, 2, sep);
        std::vector<Row> back = Rows(table);
        // The join must remove exactly the rows that the split added.
        ASSERT_EQ(back.size(), rows.size()) << "round " << round;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Row want = rows[i];
            // A nameless row that was split comes back with the empty name.
            if (!want.name && want.value && want.value->size() > static_cast<std::size_t>(partLen))
                want.name = "";
            EXPECT_EQ(back[i], want) << "round " << round << " partLen " << partLen << " sep " << sep;
        }
    }
}

// ---- Through the configuration dialog ---------------------------------------------

struct Dialog {
    // Owns the dialog. The field pointers below point into it and are valid only while it lives.
    std::unique_ptr<ConfigDialog> dialog;
    std::vector<TabField*> tables;
    std::vector<ConfigField*> fields;
};

// Creates the configuration dialog from a DSC file, with description messages discarded while it
// is created. It then collects the top-level fields in their order, and from them the tables,
// found with dynamic_cast.
Dialog Open(const std::string& path)
{
    Dialog d;
    SetDescMessageSink([](const std::string&) {});
    d.dialog = Create_Config_Dialog(path, -1, 0, false, false, nullptr);
    // The message sink is removed again right after creation, so later code does not write into
    // the discarding sink.
    SetDescMessageSink(nullptr);
    ForEachTopField(*d.dialog, [&](ConfigField& f) {
        d.fields.push_back(&f);
        if (auto* t = dynamic_cast<TabField*>(&f))
            d.tables.push_back(t);
    });
    return d;
}

// Reads a whole file in binary mode, so the bytes, line endings included, compare exactly with
// program output.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Serialises a tree with "\n" between entries, so that whole trees can be compared as text.
std::string Text(const SNMPNode& tree)
{
    std::string text;
    SNMPTreeToString(text, tree, "\n", false);
    return text;
}

// Opens the merge-rows DSC and requires exactly four tables. It then parses the configuration,
// records its text before filling, and fills the dialog, which takes ownership of the tree.
class MergedDialog : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        d_ = Open(Data + "/dsc/merge-rows.DSC");
        ASSERT_EQ(d_.tables.size(), 4u);
        input_ = Slurp(Data + "/cfg/merge-rows.cfg");
        auto tree = std::make_unique<SNMPNode>();
        ParseSNMPText(input_, *tree, false);
        // Taken before the fill, because filling joins the merged rows in this same tree;
        // original_ is the only record of the rows as they came.
        original_ = Text(*tree);
        Fill_Config_Dialog(*d_.dialog, std::move(tree));
    }
    // Finds table t's node by its SNMP id in the dialog's own tree, so tests read and edit what
    // the dialog holds after the fill.
    SNMPNode& Node(int t) { return *FindSNMPNode(*d_.dialog->SNMPTree, d_.tables[t]->SNMPId); }

    Dialog d_;
    std::string input_, original_;
};

TEST_F(MergedDialog, FillJoinsEveryMergeTable)
{
    // The part rows of table 0 are joined into "abcd"; the other cell of row 1 stays with the
    // part-0 row.
    EXPECT_EQ(Rows(Node(0)), (std::vector<Row>{{1, "x", "abcd", "first piece"}, {2, "y", "q"}}));
    EXPECT_EQ(Rows(Node(1)), (std::vector<Row>{{1, "x", "abcd"},
                                               {2, "y", "q"},
                                               {3, "x#", "ef"},
                                               {4, std::nullopt, "no name"},
                                               {5, "xx#1", "not a piece of x"}}));
    // Separator '~', merge column 3: the part row's "kept 3" goes with it.
    EXPECT_EQ(Rows(Node(2), 3), (std::vector<Row>{{1, "rule", "permit any any", "kept 1"}}));
    // MERGE_ENTRYS 0 joins nothing.
    EXPECT_EQ(Rows(Node(3)), (std::vector<Row>{{1, "x#0", "abc"}, {2, "x#1", "def"}}));
}

// With nothing edited, OK writes back the rows exactly as they were read, parts included, instead
// of splitting the joined values again.
TEST_F(MergedDialog, UnchangedTablesWriteBackTheRowsTheyWereFilledWith)
{
    ConfigDialogOK(*d_.dialog);
    EXPECT_EQ(Text(*d_.dialog->SNMPTree), original_);
}

// Only the edited table is split again. Trace: row 1's "ab,cdefgh" is cut at the comma into "ab,",
// and the rest goes to 4, the first free number after 1. Row 3's "123456789" gives "12345", and
// the rest goes to 5. Row 4 is then visited and gives "cdefg" and "h" in 6. Each x part row gets a
// copy of "first piece".
TEST_F(MergedDialog, AChangedTableSplitsOnOkAndTheOthersStayAsFilled)
{
    SNMPNode& first = Node(0);
    first.Sub(1)->Sub(2)->Value = "ab,cdefgh";
    // A row added as the row dialog stores it.
    SNMPNode& row = first.SubCreate(3);
    row.SubCreate(1).Value = "new";
    row.SubCreate(2).Value = "123456789";
    ConfigDialogOK(*d_.dialog);
    // Rows are visited in number order, each new part row taking the first
    // free number after the row it comes from.
    EXPECT_EQ(Rows(Node(0)), (std::vector<Row>{{1, "x#0", "ab,", "first piece"},
                                               {2, "y", "q"},
                                               {3, "new#0", "12345"},
                                               {4, "x#1", "cdefg", "first piece"},
                                               {5, "new#1", "6789"},
                                               {6, "x#2", "h", "first piece"}}));
    // The other tables: exactly their lines of the input.
    const std::string text = Text(*d_.dialog->SNMPTree);
    // Everything from table <1.13.2> onward must match the input text, so the tables after the
    // edited one come back untouched.
    const std::size_t at = text.find("<1.13.2>"), was = original_.find("<1.13.2>");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at), original_.substr(was));
}

TEST_F(MergedDialog, MergeEntrys0NeitherJoinsNorSplits)
{
    // An eight-character value in the table with MERGE_ENTRYS 0 is written as it stands, in one
    // row.
    Node(3).Sub(1)->Sub(2)->Value = "abcdefgh";
    ConfigDialogOK(*d_.dialog);
    EXPECT_EQ(Rows(Node(3)), (std::vector<Row>{{1, "x#0", "abcdefgh"}, {2, "x#1", "def"}}));
}

// OK compares contents, not whether an edit happened: a value set back to what it was filled with
// leaves the whole tree equal to the input.
TEST_F(MergedDialog, ChangedThenChangedBackCountsAsUnchanged)
{
    std::optional<std::string>& v = Node(0).Sub(1)->Sub(2)->Value;
    v = "changed";
    v = "abcd";
    ConfigDialogOK(*d_.dialog);
    EXPECT_EQ(Text(*d_.dialog->SNMPTree), original_);
}

// Writes a small DSC with one merged table (MERGE_ENTRYS 2, STATIC_TABLE_MENU 3, a value limited
// by MAX_LEN 3) and a list that takes its items from column 1 of that table. It then fills the
// table with parts x#0/x#1 and a row y, and checks that the menu and the list both see the joined
// rows.
TEST(MergedRowsFill, RowMenuAndFedListsSeeTheJoinedRows)
{
    ProgramSettings().LanguageName = "English";
    char pattern[] = "/tmp/ortel-mergeXXXXXX.DSC";
    // mkstemps keeps the 4-character suffix ".DSC" and replaces the XXXXXX. Only the name is
    // needed, because the file is then written through an ofstream by that name, so the descriptor
    // is closed at once.
    const int fd = mkstemps(pattern, 4);
    ::close(fd);
    std::ofstream(pattern, std::ios::binary) << "VERSION \"R 1.0\" English\nSECTION s, c\n"
                                                "TABLE 1.20.1\n DESCRIPTION \"Static\"\n NUM_COLUMNS 3\n"
                                                " MERGE_ENTRYS 2\n STATIC_TABLE_MENU 3\n"
                                                "ENTRYFIELD_TEXT 1\n DESCRIPTION Name\n"
                                                "ENTRYFIELD_TEXT 2\n DESCRIPTION Value\n MAX_LEN 3\n"
                                                "SELECTION_LIST 3\n DESCRIPTION Kind\n ITEM_TEXT \"a\", \"b\"\n"
                                                "SELECTION_LIST_FROM_TABLE 1.20.5\n DESCRIPTION Use\n"
                                                " ITEMS_FROM_TABLE 1.20.1, 1\n";
    Dialog d = Open(pattern);
    // The file is removed right after Open, because the dialog has already read it.
    std::remove(pattern);
    ASSERT_EQ(d.tables.size(), 1u);
    auto tree = std::make_unique<SNMPNode>();
    ParseSNMPText("<1.20.1>\n(1.20.1.1.1) = x#0\n(1.20.1.1.2) = abc\n(1.20.1.1.3) = 0\n"
                  "<1.20.1>\n(1.20.1.2.1) = x#1\n(1.20.1.2.2) = d\n(1.20.1.2.3) = 0\n"
                  "<1.20.1>\n(1.20.1.3.1) = y\n(1.20.1.3.2) = e\n(1.20.1.3.3) = 1\n",
                  *tree, false);
    Fill_Config_Dialog(*d.dialog, std::move(tree));
    const TabField& t = *d.tables[0];
    // Two menu entries after the join: row 1 for x and row 2 for y. Row y stores 1 in column 3,
    // which selects the second item, "b".
    ASSERT_EQ(t.MenuEntries().size(), 2u);
    EXPECT_EQ(t.MenuEntries()[0].Row, 1);
    EXPECT_EQ(t.MenuEntries()[1].Row, 2);
    EXPECT_EQ(t.MenuEntries()[1].Text, "b");
    auto* list = dynamic_cast<SelListField*>(d.fields.back());
    ASSERT_NE(list, nullptr);
    // The list holds an empty first entry, then the names of the joined rows, with "x" instead of
    // "x#0" and "x#1".
    EXPECT_EQ(list->Values, (std::vector<std::string>{"", "x", "y"}));
    // Joining or splitting the rows of another field is a fault that stops
    // the program.
    EXPECT_DEATH(RemergeTable(*list), "no table");
    EXPECT_DEATH(UnmergeTable(*list), "no table");
}

// ---- Through the probe ------------------------------------------------------------

std::string Probe(const std::string& args, int& status)
{
    // Runs the probe binary through the shell with the given arguments and fixed DSC, sysinfo and
    // configuration files. Stderr is discarded, so only stdout is returned, and the exit status is
    // stored in status. HOME points to a directory that does not exist, so the run cannot pick up
    // files from the caller's home.
    const std::string base = std::string(ORTEL_PROBE) + " " + args + " --dsc " + Data +
                             "/dsc/merge-rows.DSC --sysinfo " + Data + "/sysinfo/r4100-dial.txt --config " + Data +
                             "/cfg/merge-rows.cfg 2>/dev/null";
    CommandRun run = RunShell("HOME=/nonexistent " + base);
    status = run.status;
    return run.out;
}

TEST(MergedRowsProbe, DumpShowsJoinedRowsAndConfigureSplitsOnlyChanges)
{
    int status = -1;
    const std::string dump = Probe("dsc-dump", status);
    EXPECT_EQ(status, 0);
    // The dump shows the joined rows, with cells separated by " | " and rows by " ;; ".
    EXPECT_NE(dump.find("\tx | abcd | first piece ;; y | q | \n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\trule | kept 1 | permit any any\n"), std::string::npos) << dump;

    // With no --set, configure must print the input file byte for byte.
    EXPECT_EQ(Probe("configure", status), Slurp(Data + "/cfg/merge-rows.cfg"));
    EXPECT_EQ(status, 0);

    const std::string changed = Probe("configure --set 1.13.3.1.3='permit udp any;deny all'", status);
    EXPECT_EQ(status, 0);
    // Setting the merge column of table 1.13.3 splits "permit udp any;deny all" into the parts
    // rule~0..2, which hold "permit ", "udp any;" and "deny all", each with a copy of "kept 1".
    EXPECT_NE(changed.find("(1.13.3.1.1) = rule~0\r\n    (1.13.3.1.2) = kept 1\r\n    (1.13.3.1.3) = permit \r\n"
                           "  <1.13.3>\r\n    (1.13.3.2.1) = rule~1\r\n    (1.13.3.2.2) = kept 1\r\n"
                           "    (1.13.3.2.3) = udp any;\r\n"
                           "  <1.13.3>\r\n    (1.13.3.3.1) = rule~2\r\n    (1.13.3.3.2) = kept 1\r\n"
                           "    (1.13.3.3.3) = deny all\r\n"),
              std::string::npos)
        << changed;
    // The unchanged tables go back as they came.
    const std::string in = Slurp(Data + "/cfg/merge-rows.cfg");
    // Everything before the first line of table 1.13.3 is identical to the input.
    EXPECT_EQ(changed.substr(0, changed.find("  <1.13.3>")), in.substr(0, in.find("  <1.13.3>")));
}

}  // namespace

/*
 * Tests for SNMP ids and the tree of SNMPNode built from text lines. ReadSNMPid turns dotted
 * decimal or dash/dot hexadecimal text into a fixed-size SNMPid. AddSNMPLine, ParseSNMPText and
 * the file readers grow a tree whose nodes are plain, table or cell. FindSNMPNode and GetSNMPValue
 * query the tree, Put, Remove, Dup and Free change it, and SNMPTreeToString or WriteSNMPTree write
 * it back in the form it was read from. Round-trip tests check text, tree and text again on random
 * trees and on files read through LineSource blocks of different sizes.
 */
#include "device/snmp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "util/linesource.h"

namespace {

// Lets expected ids be written in dotted form; a 0 component in them is the wildcard, stored and
// compared as 65535.
SNMPid Id(const char* dotted)
{
    return MakeSNMPid(dotted);
}

// Renders the whole tree in hexadecimal or decimal form, with each line ended by lineEnd.
std::string Text(const SNMPNode& root, bool hex, const char* lineEnd = "\n")
{
    std::string out;
    SNMPTreeToString(out, root, lineEnd, hex);
    return out;
}

// Builds a fresh tree from a block of text, so each test starts from an empty root.
SNMPNode Parse(std::string_view text, bool hex)
{
    SNMPNode root;
    ParseSNMPText(text, root, hex);
    return root;
}

// count is what ReadSNMPid returns: the number of components read, or -1 when the text is refused.
// In hexadecimal, '-' and '.' both separate components and digits may be upper or lower case, so
// "00a1-0B.ff" gives 0xa1, 0x0b, 0xff.
TEST(SnmpId, ReadsBothFormsAndRefusesWhatIsBeyondTheLimits)
{
    struct {
        const char* text;
        bool hex;
        int limit;
        int count;
        std::vector<std::uint16_t> components;
    } cases[] = {
        {"1.2.11.3", false, 32, 4, {1, 2, 11, 3}},
        {"  1-2", false, 32, 2, {1, 2}},
        {"1.0.3", false, 32, 3, {1, 65535, 3}},          // 0 is stored as 65535
        {"00a1-0B.ff", true, 32, 3, {0xa1, 0x0b, 0xff}},
        {"12x", false, 32, 1, {12}},                    // any other character ends the id
        {"", false, 32, 1, {65535}},                    // a component without digits is 0
        {"65535", false, 32, 1, {65535}},
        {"65536", false, 32, -1, {}},                   // a component beyond 16 bits
        {"1.99999999999999999999", false, 32, -1, {}},
        {"10000", true, 32, -1, {}},
        {"1.2.3", false, 2, -1, {}},                    // more components than allowed
        {"1.2", false, 2, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        SNMPid id;
        // Filling with 7 first makes the check on id[c.count] prove that the reader writes the
        // ending 0 itself.
        id.fill(7);
        EXPECT_EQ(ReadSNMPid(c.text, id, c.hex, c.limit), c.count) << c.text;
        if (c.count > 0) {
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(id[i], c.components[i]) << c.text << " component " << i;
            EXPECT_EQ(id[c.count], 0) << c.text;
            EXPECT_EQ(SNMPidLength(id), c.count);
        }
    }
    // 32 components fill the id; a 33rd is refused.
    std::string text = "1";
    for (int i = 1; i < 32; ++i)
        text += ".1";
    SNMPid id;
    EXPECT_EQ(ReadSNMPid(text, id, false), 32);
    EXPECT_EQ(SNMPidLength(id), 32);
    EXPECT_EQ(ReadSNMPid(text + ".1", id, false), -1);
    // A caller that keeps a component of its own in front.
    id.fill(0);
    id[0] = 9;
    EXPECT_EQ(ReadSNMPid("4.5", id, false, 31, 1), 2);
    EXPECT_EQ(CompareSNMPid(id, Id("9.4.5")), 0);
}

TEST(SnmpId, Compare)
{
    // A shorter prefix sorts first, and components compare as numbers, so 2 comes before 10.
    EXPECT_EQ(CompareSNMPid(Id("1.2"), Id("1.2.3")), -1);
    EXPECT_EQ(CompareSNMPid(Id("1.2.3"), Id("1.2")), 1);
    EXPECT_EQ(CompareSNMPid(Id("1.2.3"), Id("1.2.3")), 0);
    EXPECT_EQ(CompareSNMPid(Id("1.0"), Id("1.5")), 1);  // the wildcard compares as 65535
    EXPECT_EQ(CompareSNMPid(Id("2"), Id("10")), -1);
}

TEST(SnmpTree, PlainLineCreatesThePathAndWritesBackAtItsDepth)
{
    // One line also creates the nodes 1 and 1.2 without values. Writing indents by depth minus
    // one, so a node at depth 3 gets two blanks.
    SNMPNode root = Parse("1.2.3 = v", false);
    ASSERT_NE(FindSNMPNode(root, Id("1")), nullptr);
    ASSERT_NE(FindSNMPNode(root, Id("1.2")), nullptr);
    const SNMPNode* node = FindSNMPNode(root, Id("1.2.3"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Value, "v");
    EXPECT_EQ(node->Type, SNMPNodePlain);
    EXPECT_FALSE(FindSNMPNode(root, Id("1.2"))->Value);
    EXPECT_EQ(Text(root, false), "  1.2.3 = v\n");
}

// <…> marks a table, (…) a cell and {…} a plain node. A value keeps trailing blanks but loses its
// '\r'. "4.8 =" stores an empty value, which differs from having no value.
TEST(SnmpTree, LineForms)
{
    struct {
        const char* line;
        const char* id;
        eSNMPNode type;
        std::optional<std::string> value;
    } cases[] = {
        {"<1.2.3>", "1.2.3", SNMPNodeTable, std::nullopt},
        {"(1.2.3.1.4)", "1.2.3.1.4", SNMPNodeCell, std::nullopt},
        {"(1.2.3.1.4) = a b  ", "1.2.3.1.4", SNMPNodeCell, "a b  "},  // trailing blanks kept
        {"{7.1} = braces", "7.1", SNMPNodePlain, "braces"},
        {"1.0.3 = x", "1.0.3", SNMPNodePlain, "x"},
        {"   4.5 = lead\r", "4.5", SNMPNodePlain, "lead"},
        {"4.6=novalue", "4.6", SNMPNodePlain, std::nullopt},           // no blank ends the id
        {"4.7 = a = b", "4.7", SNMPNodePlain, "a = b"},                // the first '=' counts
        {"4.8 =", "4.8", SNMPNodePlain, ""},
        {"(4.9 = open", "4.9", SNMPNodeCell, std::nullopt},            // closing bracket missing
    };
    for (const auto& c : cases) {
        SNMPNode root;
        AddSNMPLine(root, c.line, false);
        const SNMPNode* node = FindSNMPNode(root, Id(c.id));
        ASSERT_NE(node, nullptr) << c.line;
        EXPECT_EQ(node->Type, c.type) << c.line;
        EXPECT_EQ(node->Value, c.value) << c.line;
    }
    // The cell is at depth 5, hence four blanks of indent.
    SNMPNode cell = Parse("(1.2.3.1.4)", false);
    EXPECT_EQ(Text(cell, false), "    (1.2.3.1.4)\n");  // a cell without value: its label alone
}

TEST(SnmpTree, LinesBeyondTheLimitsAreSkippedWhole)
{
    // id33 has 33 components and id32 drops the last one. The 33-component line, the bracketed
    // 32-component cell and the 16-bit overflow 70000 are all skipped, and so are blank lines,
    // which leaves only node 5 under the root.
    std::string id33 = "1";
    for (int i = 1; i < 33; ++i)
        id33 += ".2";
    std::string id32 = id33.substr(0, id33.size() - 2);
    SNMPNode root = Parse(id33 + " = x\n(" + id32 + ") = y\n70000.1 = z\n\n   \n5 = ok\n", false);
    ASSERT_EQ(root.Subs.size(), 1u);
    EXPECT_EQ(GetSNMPValue(root, Id("5")), "ok");
    // The bare form takes 32 components.
    SNMPNode full = Parse(id32 + " = deep", false);
    EXPECT_EQ(GetSNMPValue(full, Id(id32.c_str())), "deep");
}

TEST(SnmpTree, LastSettingWinsAndALineWithoutValueKeepsTheOld)
{
    // A later "1 = b" replaces a. "<1>" carries no value, so it only turns node 1 into a table and
    // keeps b.
    SNMPNode root = Parse("1 = a\n1 = b\n<1>\n", false);
    EXPECT_EQ(GetSNMPValue(root, Id("1")), "b");
    EXPECT_EQ(FindSNMPNode(root, Id("1"))->Type, SNMPNodeTable);
}

TEST(SnmpTree, HexadecimalCellsFindTheirRows)
{
    // "0012-01" names table 0x12 = 18, cell 1. A cell that already exists in the current row opens
    // the next row, so the third line lands in 18.2.1.
    SNMPNode root = Parse("0012-01 = a\n0012-02 = b\n0012-01 = c\n", true);
    EXPECT_EQ(GetSNMPValue(root, Id("18.1.1")), "a");
    EXPECT_EQ(GetSNMPValue(root, Id("18.1.2")), "b");
    EXPECT_EQ(GetSNMPValue(root, Id("18.2.1")), "c");
    EXPECT_EQ(FindSNMPNode(root, Id("18.2.1"))->Type, SNMPNodeCell);
    // Rows must follow one another from 1: a gap makes row 1 the last one.
    SNMPNode gap;
    // Only row 3 exists, so row 1 is missing. y therefore goes into row 1, and z, which repeats
    // cell 1, opens row 2 instead of going past row 3.
    PutSNMPTree(gap, "x", Id("18.3.1"));
    AddSNMPLine(gap, "0012-01 = y", true);
    EXPECT_EQ(GetSNMPValue(gap, Id("18.1.1")), "y");
    AddSNMPLine(gap, "0012-01 = z", true);
    EXPECT_EQ(GetSNMPValue(gap, Id("18.2.1")), "z");
}

TEST(SnmpTree, GetValueWithWildcard)
{
    SNMPNode root = Parse("1.2.1 = a\n1.2.3 = c\n1.2.4.9 = deep\n", false);
    // A wildcard joins the values of every child in index order, with one blank between them.
    // 1.2.4 has no value of its own and adds nothing. A missing exact node gives nullopt, whereas
    // a wildcard that matches nothing gives empty text.
    EXPECT_EQ(GetSNMPValue(root, Id("1.2.0")), "a c");
    EXPECT_EQ(GetSNMPValue(root, Id("1.2.0.9")), "deep");
    EXPECT_EQ(GetSNMPValue(root, Id("7.0")), "");  // missing node: empty text
    EXPECT_EQ(GetSNMPValue(root, Id("1.2.2")), std::nullopt);
    EXPECT_EQ(GetSNMPValue(root, Id("0.2.1")), "a");  // wildcard first: the root's children

    // Values that would make the result longer than 998 characters are left out.
    SNMPNode big;
    // Worked numbers: 600 x plus a blank plus 600 y would be 1201 characters, so y is skipped. 600
    // + 1 + 397 = 998 fits, and adding " w" would make 1000, so w is skipped.
    PutSNMPTree(big, std::string(600, 'x'), Id("1.1"));
    PutSNMPTree(big, std::string(600, 'y'), Id("1.2"));
    PutSNMPTree(big, std::string(397, 'z'), Id("1.3"));
    PutSNMPTree(big, "w", Id("1.4"));
    EXPECT_EQ(GetSNMPValue(big, Id("1.0")), std::string(600, 'x') + " " + std::string(397, 'z'));
}

TEST(SnmpTree, PutAndFreeRows)
{
    SNMPNode root;
    // Putting nullopt clears the value but does not remove the node.
    PutSNMPTree(root, "v", Id("3.1"));
    PutSNMPTree(root, std::nullopt, Id("3.1"));
    const SNMPNode* node = FindSNMPNode(root, Id("3.1"));
    ASSERT_NE(node, nullptr);  // the node stays, without value
    EXPECT_FALSE(node->Value);

    SNMPNode table;
    // The free row is the first missing index from 1. For the empty table that is 1, and with rows
    // 1, 2, 3 and 6 it is the gap at 4.
    EXPECT_EQ(GetFreeSNMPTableRow(table), 1);
    table.SubCreate(1);
    EXPECT_EQ(GetFreeSNMPTableRow(table), 2);
    table.SubCreate(2);
    table.SubCreate(3);
    EXPECT_EQ(GetFreeSNMPTableRow(table), 4);  // rows 1..NSubs-1 all exist
    table.SubCreate(6);
    EXPECT_EQ(GetFreeSNMPTableRow(table), 4);
    table.SubCreate(4);
    table.SubCreate(5);
    EXPECT_EQ(GetFreeSNMPTableRow(table), 7);
    SNMPNode sparse;
    sparse.SubCreate(2);
    EXPECT_EQ(GetFreeSNMPTableRow(sparse), 1);
}

TEST(SnmpTree, RemovingATableRowMovesTheLaterRowsDown)
{
    // Rows 1, 2, 4 and 5 and a child at component 0, which is no row.
    SNMPNode table;
    // Component 0 creates a child under the index SNMPWildcard, which RemoveSNMPTableRow never
    // counts as a row.
    ParseSNMPText("1.1 = a\n2.1 = b\n4.1 = d\n4.2.7 = deep\n5.1 = e\n0.1 = w\n", table, false);
    // Each child's index and its cell 1.
    auto rows = [&] {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& child : table.Subs)
            out.emplace_back(child.index, child.node->Sub(1)->Value.value_or("-"));
        return out;
    };
    using Rows = std::vector<std::pair<int, std::string>>;
    // Row 3 is missing, 0 is not a row and 9 is beyond the rows, so each call returns false and
    // the table is not changed.
    EXPECT_FALSE(RemoveSNMPTableRow(table, 3));
    EXPECT_FALSE(RemoveSNMPTableRow(table, 0));
    EXPECT_FALSE(RemoveSNMPTableRow(table, 9));
    // Removing row 2 moves rows 4 and 5 down to 3 and 4 along with their subtrees, which is why
    // deep is now found at 3.2.7.
    ASSERT_TRUE(RemoveSNMPTableRow(table, 2));
    EXPECT_EQ(rows(), (Rows{{1, "a"}, {3, "d"}, {4, "e"}, {SNMPWildcard, "w"}}));
    EXPECT_EQ(GetSNMPValue(table, Id("3.2.7")), "deep");
    // After rows 4 and 1 are removed, only the old row 4, holding d, is left, and it now sits at
    // index 2.
    ASSERT_TRUE(RemoveSNMPTableRow(table, 4));
    ASSERT_TRUE(RemoveSNMPTableRow(table, 1));
    EXPECT_EQ(rows(), (Rows{{2, "d"}, {SNMPWildcard, "w"}}));
}

TEST(SnmpTree, DupIsDeepAndFreeClears)
{
    SNMPNode root = Parse("<1.2>\n(1.2.1.1) = a\n5 = b\n", false);
    // The copy must not share nodes with root: changing root's node 5 leaves the copy's b
    // untouched.
    auto copy = DupSNMPTree(root);
    PutSNMPTree(root, "changed", Id("5"));
    EXPECT_EQ(GetSNMPValue(*copy, Id("5")), "b");
    EXPECT_EQ(Text(*copy, false), " <1.2>\n   (1.2.1.1) = a\n5 = b\n");
    // Freeing empties the root itself, so it has no children and NSubs is 0.
    FreeSNMPTree(root);
    EXPECT_TRUE(root.Subs.empty());
    EXPECT_EQ(root.NSubs(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
// Freed nodes go back to a pool, not to the allocator: a node used after
// its tree was freed must still be reported, also when another tree has
// taken slots from the pool meanwhile.
TEST(SnmpTreeDeathTest, ANodeUsedAfterItsTreeWasFreedIsReported)
{
    // The second parse takes pool slots before node is read, and fprintf forces the read of the
    // freed node's Subs.
    EXPECT_DEATH(
        {
            SNMPNode root = Parse("1.2.3 = a\n1.2.4 = b\n", false);
            SNMPNode* node = FindSNMPNode(root, Id("1.2"));
            FreeSNMPTree(root);
            SNMPNode other = Parse("7.1 = c\n7.2 = d\n7.3 = e\n", false);
            std::fprintf(stderr, "%zu\n", node->Subs.size());
        },
        "use-after-poison");
}
#endif

// In both forms a table writes its own label again before each row. Reading that text back
// rebuilds the same rows.
TEST(SnmpTree, WrittenExamples)
{
    SNMPNode dec;
    PutSNMPTree(dec, "a", Id("1.2.3.1.4"));
    PutSNMPTree(dec, "b", Id("1.2.3.1.5"));
    PutSNMPTree(dec, "c", Id("1.2.3.2.4"));
    // PutSNMPTree creates plain nodes, so the table and cell types are set by hand.
    FindSNMPNode(dec, Id("1.2.3"))->Type = SNMPNodeTable;
    for (const char* cell : {"1.2.3.1.4", "1.2.3.1.5", "1.2.3.2.4"})
        FindSNMPNode(dec, Id(cell))->Type = SNMPNodeCell;
    const std::string decText =
        "  <1.2.3>\r\n    (1.2.3.1.4) = a\r\n    (1.2.3.1.5) = b\r\n  <1.2.3>\r\n    (1.2.3.2.4) = c\r\n";
    EXPECT_EQ(Text(dec, false, "\r\n"), decText);
    EXPECT_EQ(Text(Parse(decText, false), false, "\r\n"), decText);

    SNMPNode hex;
    PutSNMPTree(hex, "a", Id("1.1.4"));
    PutSNMPTree(hex, "b", Id("1.1.5"));
    PutSNMPTree(hex, "c", Id("1.2.4"));
    FindSNMPNode(hex, Id("1"))->Type = SNMPNodeTable;
    for (const char* cell : {"1.1.4", "1.1.5", "1.2.4"})
        FindSNMPNode(hex, Id(cell))->Type = SNMPNodeCell;
    // In hexadecimal a cell line gives the table and the cell but no row; the row follows from the
    // order of the lines under the repeated <0001>.
    const std::string hexText = "<0001>\r\n  0001-04 = a\r\n  0001-05 = b\r\n<0001>\r\n  0001-04 = c\r\n";
    EXPECT_EQ(Text(hex, true, "\r\n"), hexText);
    SNMPNode back = Parse(hexText, true);
    EXPECT_EQ(GetSNMPValue(back, Id("1.2.4")), "c");
    EXPECT_EQ(Text(back, true, "\r\n"), hexText);
}

TEST(SnmpTree, HexadecimalTablesAreWrittenAfterTheOtherEntries)
{
    SNMPNode root;
    // The table 0001 is written after 0002 and abcd, even though its index is the lowest.
    AddSNMPLine(root, "<0001>", true);
    AddSNMPLine(root, "0001-02 = t", true);
    AddSNMPLine(root, "0002 = plain", true);
    AddSNMPLine(root, "abcd = big", true);
    EXPECT_EQ(Text(root, true), "0002 = plain\nabcd = big\n<0001>\n  0001-02 = t\n");
}

TEST(SnmpTree, ValuesNeverBreakTheirLine)
{
    SNMPNode root;
    // Line breaks in a value are dropped when it is written, so "2.2 = injected" stays part of
    // 2.1's value.
    PutSNMPTree(root, "one\r\n2.2 = injected\nx", Id("2.1"));
    EXPECT_EQ(Text(root, false, "\r\n"), " 2.1 = one2.2 = injectedx\r\n");
    EXPECT_EQ(FindSNMPNode(Parse(Text(root, false, "\r\n"), false), Id("2.2")), nullptr);
}

TEST(SnmpTree, LargeComponentsStaySmall)
{
    // Each line would cost a 65536-slot array in a dense tree.
    std::string text;
    // 2000 nodes, each with a child at component 0, which is stored at index 65535.
    for (int n = 1; n <= 2000; ++n)
        text += std::to_string(n) + ".0 = x\n";
    SNMPNode root = Parse(text, false);
    ASSERT_EQ(root.Subs.size(), 2000u);
    for (const auto& child : root.Subs) {
        // Each node holds a single child entry, while NSubs is one past the highest index, 65535.
        EXPECT_EQ(child.node->Subs.size(), 1u);
        EXPECT_EQ(child.node->NSubs(), 65536);
    }
}

TEST(SnmpTree, ReadFileAndWriteFile)
{
    std::FILE* f = std::tmpfile();
    std::string longValue(5000, 'L');
    std::string text = "1.1 = short\r\n1.2 = " + longValue + "\r\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    SNMPNode root;
    // The 5000-character value must arrive whole, not broken into several lines.
    ReadSNMPFile(f, root, false);
    EXPECT_EQ(GetSNMPValue(root, Id("1.2")), longValue);  // a long line is one line
    std::fclose(f);

    f = std::tmpfile();
    ASSERT_TRUE(WriteSNMPTree(f, root, "\r\n", false));
    std::rewind(f);
    // The buffer is exactly the size of the expected output: the text plus one indent blank on
    // each of the two lines.
    std::string back(static_cast<std::size_t>(text.size() + 2), '\0');
    back.resize(std::fread(back.data(), 1, back.size(), f));
    std::fclose(f);
    EXPECT_EQ(back, " 1.1 = short\r\n 1.2 = " + longValue + "\r\n");

    // Writing to /dev/full fails because the device is full, so WriteSNMPTree must report false.
    // The check is skipped where /dev/full cannot be opened.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full) {
        EXPECT_FALSE(WriteSNMPTree(full, root, "\r\n", false));
        std::fclose(full);
    }
}

// Random trees in the shapes each id form can hold survive text and back.
class SnmpRoundTrip : public ::testing::TestWithParam<bool> {};

// First puts plain entries with random ids: one component in hexadecimal, up to ten in decimal.
// Then it adds one to four tables whose rows run from 1 without gaps.
SNMPNode RandomTree(std::mt19937& rng, bool hex)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto value = [&] {
        // A value cannot start with white space: the reader skips it.
        std::string v;
        // Values are 0 to 12 printable ASCII characters, and the first is never a blank.
        for (int i = pick(0, 12); i > 0; --i)
            v += static_cast<char>(pick(v.empty() ? 0x21 : 0x20, 0x7e));
        return v;
    };
    SNMPNode root;
    SNMPid id{};
    for (int e = pick(5, 40); e > 0; --e) {
        id.fill(0);
        if (hex) {
            id[0] = static_cast<std::uint16_t>(pick(1, 0xffff));
        } else {
            int length = pick(1, 10);
            for (int i = 0; i < length; ++i)
                id[i] = static_cast<std::uint16_t>(pick(1, i == 0 ? 60000 : 65535));
        }
        PutSNMPTree(root, value(), id);
    }
    for (int t = pick(1, 4); t > 0; --t) {
        // A table: every row has the same cells, as a device writes them.
        SNMPid table{};
        table[0] = static_cast<std::uint16_t>(pick(1, hex ? 0xffff : 60000));
        if (!hex)
            table[1] = static_cast<std::uint16_t>(pick(1, 100));
        // A table id that is already in the tree is skipped rather than turned into a table.
        if (FindSNMPNode(root, table))
            continue;
        SNMPNode& node = TraverseCreateSNMPTree(root, table);
        node.Type = SNMPNodeTable;
        std::vector<std::uint16_t> cells;
        for (int c = pick(1, 5); c > 0; --c)
            cells.push_back(static_cast<std::uint16_t>(pick(1, 255)));
        for (int row = 1, rows = pick(1, 30); row <= rows; ++row)
            for (std::uint16_t cell : cells) {
                SNMPNode& leaf = node.SubCreate(static_cast<std::uint16_t>(row)).SubCreate(cell);
                leaf.Type = SNMPNodeCell;
                leaf.Value = value();
            }
    }
    return root;
}

// Compares values, child indexes and whole subtrees, and names the path in any failure. The type
// is compared only where a carries a value or a type other than plain.
void ExpectSameTree(const SNMPNode& a, const SNMPNode& b, const std::string& at)
{
    EXPECT_EQ(a.Value, b.Value) << at;
    if (a.Value || a.Type != SNMPNodePlain) {
        EXPECT_EQ(a.Type, b.Type) << at;
    }
    ASSERT_EQ(a.Subs.size(), b.Subs.size()) << at;
    for (std::size_t i = 0; i < a.Subs.size(); ++i) {
        ASSERT_EQ(a.Subs[i].index, b.Subs[i].index) << at;
        ExpectSameTree(*a.Subs[i].node, *b.Subs[i].node, at + "." + std::to_string(a.Subs[i].index));
    }
}

TEST_P(SnmpRoundTrip, RandomTreesSurviveTextAndBack)
{
    const bool hex = GetParam();
    // Fixed seeds make any failing round repeatable. The loop stops at the first failure so a
    // broken writer does not flood the output.
    std::mt19937 rng(hex ? 4711 : 815);
    for (int round = 0; round < 200; ++round) {
        SNMPNode tree = RandomTree(rng, hex);
        std::string text = Text(tree, hex, "\r\n");
        SNMPNode back = Parse(text, hex);
        ExpectSameTree(tree, back, "round " + std::to_string(round));
        ASSERT_EQ(Text(back, hex, "\r\n"), text);
        if (HasFailure())
            return;
    }
}

// Names the two instances Decimal and Hex.
INSTANTIATE_TEST_SUITE_P(Forms, SnmpRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Hex" : "Decimal"; });

// A file gives the tree its text gives, whatever its line ends and line
// lengths; read through a LineSource with the default block and with a tiny
// one, so that lines and line ends straddle many block edges.
TEST(SnmpFile, ReadsTheTreeOfItsText)
{
    std::string longValue;  // three blocks of the source and some
    for (int i = 0; i < 3 * 64 * 1024 + 123; ++i)
        longValue += static_cast<char>('a' + i % 26);
    struct {
        const char* name;
        std::string skipped;  // in front of the text; the file stands behind it
        std::string text;
        bool hex;
        const char* id;  // one value to look at
        std::optional<std::string> value;
    } cases[] = {
        {"lines far longer than a block", "",
         "1.1 = short\r\n1.2 = " + longValue + "\r\n1.3 = " + longValue.substr(7) + "\r\n1.4 = after\r\n", false,
         "1.2", longValue},
        {"CR LF, no final newline", "", "1.1 = a\r\n <1.2>\r\n  (1.2.1.1) = b c\r\n1.3 = x\ry\r\n9 = last", false, "9",
         "last"},
        {"hexadecimal, no final newline", "", "<0012>\r\n  0012-01 = a\r\n  0012-02 = b\r\n<0012>\r\n  0012-01 = c",
         true, "18.2.1", "c"},
        {"carriage return at the very end", "", "1.1 = a\r\n1.2 = b\r", false, "1.2", "b"},
        {"only the rest of the file", "1.9 = before\n", "1.1 = a\n", false, "1.9", std::nullopt},
        {"empty", "", "", false, "1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SNMPNode fromText = Parse(c.text, c.hex);
        // Each case is read once through ReadSNMPFile and once through a LineSource with 16-byte
        // blocks.
        for (std::size_t block : {LineSource::DefaultBlock, std::size_t{16}}) {
            SCOPED_TRACE(block);
            std::FILE* f = std::tmpfile();
            ASSERT_NE(f, nullptr);
            const std::string content = c.skipped + c.text;
            ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), f), content.size());
            // Reading starts at the file's current position, so the skipped part must not show up
            // in the tree, and 1.9 stays missing.
            ASSERT_EQ(std::fseek(f, static_cast<long>(c.skipped.size()), SEEK_SET), 0);
            SNMPNode fromFile;
            if (block == LineSource::DefaultBlock) {
                ReadSNMPFile(f, fromFile, c.hex);
            } else {
                LineSource source(f, block);
                ReadSNMPLines(source, fromFile, c.hex);
            }
            std::fclose(f);
            ExpectSameTree(fromText, fromFile, "root");
            EXPECT_EQ(Text(fromFile, c.hex, "\r\n"), Text(fromText, c.hex, "\r\n"));
            EXPECT_EQ(GetSNMPValue(fromFile, Id(c.id)), c.value);
        }
    }
}

}  // namespace

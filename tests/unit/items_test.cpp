#include "util/items.h"
#include "util/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct CutCase {
    const char* line;
    const char* item;
    bool present;
    const char* rest;
};

class CutItemTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutItemTable, CutsOneItem)
{
    const CutCase& c = GetParam();
    std::string line = c.line, out = "stale";
    EXPECT_EQ(CutItem(out, line), c.present);
    EXPECT_EQ(out, c.item);
    EXPECT_EQ(line, c.rest);
}

INSTANTIATE_TEST_SUITE_P(Items, CutItemTable, ::testing::Values(
    CutCase{"  word rest", "word", true, " rest"},
    CutCase{"a,b", "a", true, ",b"},
    CutCase{"\"\" next", "", true, " next"},                          // quoted empty: present
    CutCase{"", "", false, ""},
    CutCase{"   ", "", false, ""},
    CutCase{",b", "", false, ",b"},                                   // comma right after a separator
    CutCase{"\"a \\\"q\\\" b\" x", "a \"q\" b", true, " x"},         // escaped quotes inside
    CutCase{"\"ends in \\\\\" after", "ends in \\", true, " after"},  // escaped backslash closes at the quote
    CutCase{"\"unterminated rest", "unterminated rest", true, ""},
    CutCase{"a\\nb\\rc", "a\nb\nc", true, ""},                        // \n and \r both give a newline
    CutCase{"say\"hi\"", "say\"hi\"", true, ""},                      // a quote inside a bare item
    CutCase{"ab\\ cd", "ab", true, " cd"},                            // backslash does not protect a blank
    CutCase{"ab\\,cd", "ab", true, ",cd"},
    CutCase{"\"x\\", "x", true, ""},                                  // trailing backslash dropped
    CutCase{"\ttab\r\n", "tab", true, "\r\n"}));

TEST(Items, LongItemsAndLinesAreTakenWhole)
{
    std::string big(100000, 'x');
    std::string line = "\"" + big + "\" tail";
    std::string out;
    ASSERT_TRUE(CutItem(out, line));
    EXPECT_EQ(out, big);
    EXPECT_EQ(line, " tail");
}

TEST(Items, CutRawItemKeepsQuotesAndTakesBackslashLiterally)
{
    std::string line = "\"a\\nb\" c\\rd", out;
    EXPECT_TRUE(CutRawItem(out, line));
    EXPECT_EQ(out, "\"anb\"");
    CutSeparator(line);
    EXPECT_TRUE(CutRawItem(out, line));
    EXPECT_EQ(out, "crd");
    line = "\"\"";
    EXPECT_TRUE(CutRawItem(out, line));
    EXPECT_EQ(out, "\"\"");
}

TEST(Items, CutIntAndBool)
{
    struct {
        const char* line;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},   {"-7 x", true, -7},        {"\"\"", true, 0},
        {"12ab", false, 0}, {"", false, 0},            {"0x10", false, 0},
        {"99999999999", false, 0},                   // does not fit an int
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        int out = 555;
        EXPECT_EQ(CutInt(out, line), c.ok) << c.line;
        EXPECT_EQ(out, c.ok ? c.value : 555) << c.line;  // written only on success
    }
    std::string line = "12ab next";
    int out = 0;
    EXPECT_FALSE(CutInt(out, line));
    EXPECT_EQ(line, " next");  // the item is consumed all the same

    line = "5 0";
    EXPECT_TRUE(CutBool(out, line));
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(CutBool(out, line));
    EXPECT_EQ(out, 0);
}

TEST(Items, Separators)
{
    std::string line = "  ,, x";
    CutSeparator(line);
    EXPECT_EQ(line, ", x");
    std::string_view cursor = " \t,b";
    SepSeparator(cursor);
    EXPECT_EQ(cursor, "b");
}

TEST(Items, SymbolTableRule)
{
    SymTab table;
    SymTabSet(table, "Hello", "Hallo");
    SymTabSet(table, "empty", "");
    SymTabSet(table, "HELLO", "Guten Tag");  // same key in another case: the last setting wins
    EXPECT_EQ(*SymTabGet(table, "hello"), "Guten Tag");
    EXPECT_EQ(table.size(), 2u);

    struct {
        const char* text;
        const SymTab* table;
        const char* item;
        bool present;
    } cases[] = {
        {"str.hello rest", &table, "Guten Tag", true},
        {"\"str.HeLLo\"", &table, "Guten Tag", true},        // quoted items are looked up too
        {"str.unknown", &table, "str.unknown", true},          // unknown key: as written
        {"str.hello", nullptr, "str.hello", true},             // no table: no lookup
        {"str.", &table, "str.", true},                        // "str." alone is never looked up
        {"str.empty", &table, "", false},                      // unquoted, empty text: absent
        {"\"str.empty\"", &table, "", true},
        {"STR.hello", &table, "STR.hello", true},              // the prefix keeps its case
    };
    for (const auto& c : cases) {
        std::string_view cursor = c.text;
        std::string out;
        EXPECT_EQ(SepSymItem(out, cursor, c.table), c.present) << c.text;
        EXPECT_EQ(out, c.item) << c.text;
    }
    std::string_view cursor = "str.hello, b";
    std::string out;
    SepSymItem(out, cursor, &table);
    EXPECT_EQ(cursor, ", b");  // the cursor stops before the separator
    SymTabFree(table);
    EXPECT_EQ(SymTabGet(table, "hello"), nullptr);
}

TEST(Items, ItemLists)
{
    struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {"   ", {""}},
        {"", {}},
        {"x \"y z\" , w", {"x", "y z", "w"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> items;
        std::string_view cursor = c.text;
        EXPECT_EQ(SepSymItemList(items, cursor, nullptr), static_cast<int>(c.items.size())) << c.text;
        EXPECT_EQ(items, c.items) << c.text;
    }
}

TEST(Items, SepCharIntBool)
{
    std::string_view cursor = "xyz \"\" 12 0 bad";
    char c = '?';
    EXPECT_TRUE(SepChar(c, cursor));
    EXPECT_EQ(c, 'x');
    SepSeparator(cursor);
    EXPECT_TRUE(SepChar(c, cursor));
    EXPECT_EQ(c, '\0');
    SepSeparator(cursor);
    int n = 0;
    EXPECT_TRUE(SepInt(n, cursor));
    EXPECT_EQ(n, 12);
    SepSeparator(cursor);
    EXPECT_TRUE(SepBool(n, cursor));
    EXPECT_EQ(n, 0);
    SepSeparator(cursor);
    EXPECT_FALSE(SepInt(n, cursor));
    EXPECT_TRUE(cursor.empty());
}

TEST(Items, IsBlank)
{
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n\v\f"));
    EXPECT_FALSE(IsBlank("  x "));
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> TextFile(const std::string& bytes)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return {f, std::fclose};
}

TEST(Items, ReadLineTakesWholeLinesAndDropsLineEnds)
{
    std::string longLine(70000, 'q');
    auto file = TextFile("one\ntwo\r\n\r\n" + longLine + "\nlast");
    std::string line = "stale";
    std::vector<std::string> lines;
    while (ReadLine(file.get(), line))
        lines.push_back(line);
    EXPECT_EQ(line, "");  // empty at the end of the file
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", longLine, "last"}));
}

TEST(Items, GrowString)
{
    GrowString s = CreateString(0);
    EXPECT_GE(s.capacity(), 1u);
    ExtendString(s, 5000);
    EXPECT_GE(s.capacity(), 5000u);
    s.append(5000, 'a');
    EXPECT_EQ(s.size(), 5000u);
}

TEST(Items, ScrambleIsItsOwnInverse)
{
    for (std::string text : {std::string("secret"), std::string(""), std::string("5820417396-equal-to-key"),
                             std::string("\x01\xff\x80 binary", 11)}) {
        std::string s = text;
        ScramblePassword(s);
        if (!text.empty()) {
            EXPECT_NE(s, text);
        }
        ScramblePassword(s);
        EXPECT_EQ(s, text);
    }
    // The key is a setting: another key gives another scrambled form.
    std::string a = "pw", b = "pw";
    ScramblePassword(a);
    const std::string saved = ProgramSettings().ScrambleKey;
    ProgramSettings().ScrambleKey = "1111111111";
    ScramblePassword(b);
    ProgramSettings().ScrambleKey = saved;
    EXPECT_NE(a, b);
}

TEST(Items, MatchPattern)
{
    struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"[X;Y] 2", "Y 2", true},
        {"[X;Y] 2", "X 2", true},
        {"[X;Y] 2", "Z 2", false},
        {"[;A]B", "B", true},       // an empty first alternative is always taken
        {"[;A]B", "AB", false},     // ... so the text must go on as if the group were absent
        {"abc", "abcd", false},     // literals do not match a longer text
        {"abc", "abc", true},
        {"abc", "ABC", false},      // case matters
        {"", "", true},
        {"", "x", false},
        {"[a;ab]c", "abc", false},  // no backtracking
        {"[ab;a]c", "abc", true},
        {"x;y]", "x;y]", true},     // ';' and ']' are ordinary outside a group
        {"[a;b", "a", false},       // a group without ']' matches nothing
        {"[a;b", "[a;b", false},
        {"R[1;2]00[-S;]", "R200-S", true},
        {"R[1;2]00[-S;]", "R100", true},
        {"R[1;2]00[;-S]", "R200-S", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchPattern(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

}  // namespace

// What X is given of a text of any length: lines cut where X still draws
// them, the rest of a long text left off, short texts as they are.
TEST(Items, DisplayTextCutsWhatXCannotDraw)
{
    const std::string limit(DisplayLineLimit, 'a');
    EXPECT_EQ(DisplayText(""), "");
    EXPECT_EQ(DisplayText("name\nsecond line\n"), "name\nsecond line\n");
    EXPECT_EQ(DisplayText(limit), limit);
    EXPECT_EQ(DisplayText(limit + "b"), limit + "...");
    EXPECT_EQ(DisplayText(std::string(10000000, 'a')), limit + "...");
    // Each line on its own; line ends stay.
    EXPECT_EQ(DisplayText("x\n" + limit + "bbb\ny\n"), "x\n" + limit + "...\ny\n");
    // No character of UTF-8 is cut in two.
    const std::string umlauts = std::string(DisplayLineLimit - 1, 'a') + "\xc3\xa4\xc3\xa4";
    EXPECT_EQ(DisplayText(umlauts), std::string(DisplayLineLimit - 1, 'a') + "...");
    // Many lines: the first ones, then "...".
    std::string lines;
    for (std::size_t i = 0; i < 100000; ++i)
        lines += "line\n";
    const std::string shown = DisplayText(lines);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), static_cast<long>(DisplayLineCount));
    EXPECT_TRUE(shown.ends_with("line\n...")) << shown.substr(shown.size() - 20);
    std::string exact;
    for (std::size_t i = 0; i < DisplayLineCount; ++i)
        exact += limit.substr(0, 10) + "\n";
    EXPECT_EQ(DisplayText(exact), exact);
}

// The selection list and the selection buttons without a display: entries
// and their defaults, masks and the write-back of values as they came,
// the table form's entries from a table or from the tree, the buttons'
// comparisons and the printout lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/fields/fieldtypes.h"
#include "config/print.h"
#include "config/fields/radio.h"
#include "config/fields/sellist.h"
#include "tests/unit/field_fixture.h"

namespace {

const SNMPid Id = MakeSNMPid("1.1");

// Reads one block; rest is the keyword line after the keyword.
template <class Field>
std::unique_ptr<Field> Read(const std::string& rest, const std::string& block,
                            std::vector<std::string>* messages = nullptr)
{
    if constexpr (std::is_same_v<Field, SelListField>)
        return fieldfixture::ReadBlock<Field>(ReadConfigSelListField, rest, block, messages);
    else
        return fieldfixture::ReadBlock<Field>(ReadConfigRadioField, rest, block, messages);
}

auto List(const std::string& rest, const std::string& block, std::vector<std::string>* messages = nullptr)
{
    return Read<SelListField>(rest, block, messages);
}

auto Buttons(const std::string& block)
{
    return Read<RadioField>("1.1", block);
}

SNMPNode Tree(const char* value)
{
    SNMPNode tree;
    if (value)
        PutSNMPTree(tree, std::string_view(value), Id);
    return tree;
}

std::string Stored(const SNMPNode& tree)
{
    return GetSNMPValue(tree, Id).value_or("(absent)");
}

// What OK stores after the field was filled with value (nullptr: absent)
// and, when pick is given, the user chose that text.
template <class Field>
std::string WriteBack(Field& f, const char* value, const char* pick = nullptr)
{
    SNMPNode tree = Tree(value);
    f.PrintProc(tree);
    if (pick) {
        EXPECT_TRUE(f.UserEdit(pick)) << pick;
    }
    f.WriteProc(tree);
    return Stored(tree);
}

// The printout's text line of a field.
std::string Printed(const ConfigField& f, const char* value)
{
    return fieldfixture::PrintedLine(f, Tree(value));
}

const char* const MaskBlock = "DESCRIPTION \"Bits\"\n"
                              "ITEM_TEXT none, four, eight, both\n"
                              "ITEM_VALUE 0, 4, 8, 12\n";

// ---- Selection list -------------------------------------------------------------------

TEST(SelList, MaskOwnsItsBitsOfTheValue)
{
    auto f = List("1.1, 12", MaskBlock);
    ASSERT_TRUE(f->HasMask);
    EXPECT_EQ(f->Mask, 12u);
    SNMPNode tree = Tree("13");
    f->PrintProc(tree);
    EXPECT_EQ(f->GetActValProc(), "both");
    EXPECT_EQ(f->GetValProc(tree), "both");
    struct Case {
        const char* stored;
        const char* pick;
        const char* written;
    } cases[] = {
        {"13", "four", "5"},        // 13 AND NOT 12, OR 4
        {nullptr, "four", "4"},     // absent: the entry's value alone
        {"13", nullptr, "13"},      // unchanged: as it came
        {"0x1d", "eight", "25"},    // hexadecimal: 29 AND NOT 12 OR 8
        {"017", "none", "17"},      // never octal: 17 AND NOT 12
        {"abc", nullptr, "abc"},    // a text no entry has stays
        {"7x", "four", "7"},        // its leading number: 7 AND NOT 12 OR 4
        {"-1", "none", "-13"},      // all 32 bits
    };
    for (const Case& c : cases) {
        auto g = List("1.1, 12", MaskBlock);
        EXPECT_EQ(WriteBack(*g, c.stored, c.pick), c.written) << (c.stored ? c.stored : "absent") << " " << (c.pick ? c.pick : "-");
    }
}

TEST(SelList, TwoMaskedListsOnOneValueKeepEachOthersChanges)
{
    auto high = List("1.1, 12", MaskBlock);
    auto low = List("1.1, 3", "ITEM_TEXT off, low, mid, high\n");
    SNMPNode tree = Tree("13");
    high->PrintProc(tree);
    low->PrintProc(tree);
    EXPECT_EQ(low->GetActValProc(), "low");
    for (bool lowFirst : {false, true}) {
        SNMPNode t = tree;
        high->PrintProc(t);
        low->PrintProc(t);
        ASSERT_TRUE(high->UserEdit("four"));
        if (lowFirst)
            low->WriteProc(t);
        high->WriteProc(t);
        if (!lowFirst)
            low->WriteProc(t);
        EXPECT_EQ(Stored(t), "5") << lowFirst;
    }
    // Both changed: each its own bits.
    high->PrintProc(tree);
    low->PrintProc(tree);
    high->UserEdit("eight");
    low->UserEdit("high");
    high->WriteProc(tree);
    low->WriteProc(tree);
    EXPECT_EQ(Stored(tree), "11");
}

TEST(SelList, KeywordLineMask)
{
    struct Case {
        const char* rest;
        bool masked;
    } cases[] = {{"1.1, 12", true}, {"1.1 12", true}, {"1.1, 12x", false}, {"1.1, -1", false},
                 {"1.1", false},     {"1.1, 0x4", false}, {"1.1, 4294967295", false}, {"1.1, 2147483648", true}};
    for (const Case& c : cases) {
        auto f = List(c.rest, "ITEM_TEXT a\n");
        EXPECT_EQ(f->HasMask, c.masked) << c.rest;
        EXPECT_EQ(f->SNMPId, Id) << c.rest;
    }
}

TEST(SelList, EntriesTextsValuesAndEmptyItems)
{
    auto f = List("1.1", "ITEM_VALUE 5, 6, 7\nITEM_TEXT five\n");
    EXPECT_EQ(f->Texts, (std::vector<std::string>{"five", "hier fehlt jet", "hier fehlt jet"}));
    EXPECT_EQ(f->Values, (std::vector<std::string>{"5", "6", "7"}));
    auto g = List("1.1", "ITEM_TEXT a, b, c\n");
    EXPECT_EQ(g->Values, (std::vector<std::string>{"0", "1", "2"}));
    // An empty item (quoted or not) ends the line; a second line starts
    // again at 0.
    auto h = List("1.1", "ITEM_TEXT one, \"\", three\nITEM_VALUE 1, , 3\nITEM_TEXT uno\n");
    EXPECT_EQ(h->Texts, (std::vector<std::string>{"uno"}));
    EXPECT_EQ(h->Values, (std::vector<std::string>{"1"}));
    std::vector<std::string> messages;
    auto k = List("1.1", "ITEM_TEXT a\nBUTTON_TEXT x\nNEVER_EMPTY 1\nCONVERT_TO_UPPER 1\nSORT 2\nHELP_ID 7\n", &messages);
    EXPECT_EQ(messages, (std::vector<std::string>{"BUTTON_TEXT ?Sel? BUTTON_TEXT x\n"}));
    EXPECT_TRUE(k->NeverEmpty);
    EXPECT_EQ(k->HelpId, 7);
}

TEST(SelList, LongTextsAreWrappedAfterSixteenCharacters)
{
    auto f = List("1.1", "ITEM_TEXT \"a text of more than sixteen characters\", \"exactly sixteen!\"\n");
    EXPECT_EQ(f->Texts[0], "a text of more than\nsixteen characters");
    EXPECT_EQ(f->Texts[1], "exactly sixteen!");
    SNMPNode tree = Tree("0");
    f->PrintProc(tree);
    EXPECT_EQ(f->GetActValProc(), "a text of more than\nsixteen characters");
    EXPECT_EQ(f->DisplayText(), "a text of more than sixteen characters");
    EXPECT_EQ(Printed(*f, "0"), ": a text of more than\\012sixteen characters");
    // The user names it as it is shown on one line.
    EXPECT_TRUE(f->UserEdit("a text of more than sixteen characters"));
    EXPECT_FALSE(f->UserEdit("a text of more than\nsixteen characters"));
}

TEST(SelList, DefaultSelectionAtTheStartAndOnReset)
{
    struct Case {
        int selection;
        const char* start;  // before any value is shown
        const char* reset;  // after a value showed the second entry and Reset
    } cases[] = {
        {2, "c", "c"},
        {-1, "a", "a"},
        {5, "a", "b"},   // beyond the end: the menu's first; Reset changes nothing
        {-2, "a", "b"},  // below -1: the same
    };
    for (const Case& c : cases) {
        auto f = List("1.1", "ITEM_TEXT a, b, c\nDEFAULT_SELECTION " + std::to_string(c.selection) + "\n");
        EXPECT_EQ(f->GetActValProc(), c.start) << c.selection;
        f->PrintProc(Tree("1"));
        f->ResetProc();
        EXPECT_EQ(f->GetActValProc(), c.reset) << c.selection;
        // A value no entry has leaves the choice; absent too.
        f->PrintProc(Tree("9"));
        EXPECT_EQ(f->GetActValProc(), c.reset) << c.selection;
    }
}

TEST(SelList, ValuesNoEntryHasAndAbsentValues)
{
    auto f = List("1.1", "ITEM_TEXT a, b, c\nDEFAULT_SELECTION 1\n");
    EXPECT_EQ(f->GetValProc(Tree("9")), "9");
    EXPECT_EQ(f->GetValProc(Tree(nullptr)), "");
    EXPECT_EQ(WriteBack(*f, "9"), "9");         // as it came
    EXPECT_EQ(WriteBack(*f, nullptr), "1");     // absent: what is shown
    EXPECT_EQ(WriteBack(*f, "9", "c"), "2");
    EXPECT_EQ(Printed(*f, "9"), ": 9");
    EXPECT_EQ(Printed(*f, nullptr), ": a");     // the first entry's value
    // WriteAct matches values, not texts; a miss changes nothing.
    f->WriteActProc("2");
    EXPECT_EQ(f->GetActValProc(), "c");
    f->WriteActProc("b");
    EXPECT_EQ(f->GetActValProc(), "c");
    EXPECT_TRUE(f->Changed());
    // Values compare with case.
    auto g = List("1.1", "ITEM_TEXT upper, lower\nITEM_VALUE ON, on\n");
    g->PrintProc(Tree("on"));
    EXPECT_EQ(g->GetActValProc(), "lower");
    auto none = List("1.1", "DESCRIPTION x\n");
    EXPECT_EQ(Printed(*none, nullptr), "x: ");
    EXPECT_EQ(WriteBack(*none, nullptr), "(absent)");
}

TEST(SelList, TableReferenceForms)
{
    struct Case {
        const char* block;
        const char* ref;
    } cases[] = {
        {"ITEMS_FROM_TABLE 1.7.20, 1\n", "1.7.20.1"},
        {"ITEMS_FROM_TABLE 1.7.20\nITEM_TEXT_FROM_COLUMN 2\n", "1.7.20.2"},
        {"ITEMS_FROM_TABLE 1.7.20\n", "1.7.20"},
        {"ITEM_TEXT_FROM_COLUMN 3\n", "3"},
    };
    for (const Case& c : cases) {
        auto f = List("1.1", c.block);
        EXPECT_EQ(f->RefId, MakeSNMPid(c.ref)) << c.block;
        EXPECT_TRUE(f->IsTableForm());
    }
    SNMPid full{};
    for (int i = 0; i < SNMPidMax; ++i)
        full[i] = 1;
    SNMPid id = full;
    AppendSNMPIdItem(id, 9);
    EXPECT_EQ(id, full);
}

TEST(SelList, TableFormTakesAnyTextAndStoresItAsTyped)
{
    auto f = List("1.1", "ITEMS_FROM_TABLE 1.7.20, 1\nDEFAULT_SELECTION 1\nNEVER_EMPTY 1\n");
    EXPECT_EQ(WriteBack(*f, "host", "free text"), "free text");
    EXPECT_EQ(WriteBack(*f, "host"), "host");
    EXPECT_EQ(WriteBack(*f, nullptr), "host");  // absent: the text stays
    auto fresh = List("1.1", "ITEMS_FROM_TABLE 1.7.20, 1\nNEVER_EMPTY 1\n");
    EXPECT_EQ(WriteBack(*fresh, nullptr), "");  // the empty text, stored
    EXPECT_FALSE(fresh->ValidProc());
    f->PrintProc(Tree("x"));
    f->ResetProc();  // empties; DEFAULT_SELECTION has no effect
    EXPECT_EQ(f->GetActValProc(), "");
    f->WriteActProc("given");
    EXPECT_EQ(f->GetActValProc(), "given");
    EXPECT_TRUE(f->ValidProc());
    EXPECT_EQ(Printed(*f, nullptr), ": ");
}

TEST(SelList, EntriesFromATableKeepTheirLeadingEqualEntries)
{
    auto f = List("1.1", "ITEMS_FROM_TABLE 1.7.20, 1\n");
    // A table sends an empty name first, then its rows' texts.
    std::vector<std::string> names = {"", "alpha", "beta", "gamma"};
    f->AssignValProc(&names);
    EXPECT_EQ(f->Texts, names);
    EXPECT_EQ(f->Values, names);
    EXPECT_EQ(f->KeptByAssign(), 0);
    names = {"", "alpha", "delta"};
    f->AssignValProc(&names);
    EXPECT_EQ(f->Texts, names);
    EXPECT_EQ(f->KeptByAssign(), 2);
    f->AssignValProc(&names);
    EXPECT_EQ(f->KeptByAssign(), 3);
    // Choosing the empty entry stores the empty text.
    SNMPNode tree = Tree("alpha");
    f->PrintProc(tree);
    EXPECT_TRUE(f->UserEdit(f->Texts[0]));
    f->WriteProc(tree);
    EXPECT_EQ(Stored(tree), "");
    EXPECT_FALSE(f->FromTree);
    f->AssignValProc(nullptr);
    EXPECT_TRUE(f->FromTree);
    // An option form list takes no names.
    auto g = List("1.1", "ITEM_TEXT a\n");
    g->AssignValProc(&names);
    EXPECT_EQ(g->Texts, (std::vector<std::string>{"a"}));
}

TEST(SelList, EntriesFromTheTreesRows)
{
    auto f = List("1.1", "ITEMS_FROM_TABLE 1.9.1, 2\n");
    f->AssignValProc(nullptr);
    SNMPNode tree = Tree("r2");
    for (const char* cell : {"1.9.1.1.2=one", "1.9.1.2.2=two", "1.9.1.5.2=five", "1.9.1.6.1=no cell 2"}) {
        std::string s = cell;
        PutSNMPTree(tree, std::string_view(s).substr(s.find('=') + 1), MakeSNMPid(s.substr(0, s.find('='))));
    }
    f->PrintProc(tree);
    EXPECT_EQ(f->Texts, (std::vector<std::string>{"one", "two", "five"}));
    EXPECT_EQ(f->GetActValProc(), "r2");
    // Without the table node the entries stay.
    f->PrintProc(Tree("x"));
    EXPECT_EQ(f->Texts.size(), 3u);
}

// ---- Selection buttons --------------------------------------------------------------------

TEST(Radio, ValuesTextsShortTextsAndDefaults)
{
    auto f = Buttons("BUTTON_TEXT zero, one, two\n");
    EXPECT_EQ(f->Values, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_TRUE(f->IsOn(0));
    auto g = Buttons("BSHORT_TEXT s0, s1\nBUTTON_TEXT a, \"\", c\nBUTTON_VALUE 1, 2, 3, 4\n");
    EXPECT_EQ(g->Texts, (std::vector<std::string>{"a", "Hier fehlt jet", "Hier fehlt jet", "Hier fehlt jet"}));
    EXPECT_EQ(g->Values, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_FALSE(g->Shorts[2]);
    EXPECT_EQ(g->ShortOf(1), "s1");
    struct Case {
        int selection;
        int start;  // the button on at the start, -1 none
    } cases[] = {{1, 1}, {-1, 0}, {2, -1}, {-5, -1}};
    for (const Case& c : cases) {
        auto h = Buttons("BUTTON_TEXT a, b\nDEFAULT_SELECTION " + std::to_string(c.selection) + "\n");
        EXPECT_EQ(h->IsOn(0), c.start == 0) << c.selection;
        EXPECT_EQ(h->IsOn(1), c.start == 1) << c.selection;
        h->PrintProc(Tree("0"));
        h->ResetProc();
        EXPECT_EQ(h->IsOn(0), c.start != 1) << c.selection;  // Reset changes nothing when out of range
        EXPECT_EQ(h->IsOn(1), c.start == 1) << c.selection;
    }
}

TEST(Radio, PrintIgnoresCaseGetValAndPrintoutCompareExactly)
{
    auto f = Buttons("DESCRIPTION Mode\nBUTTON_TEXT \"automatic\", \"first\"\nBUTTON_VALUE AUTO, L1\n"
                     "BSHORT_TEXT auto\n");
    SNMPNode tree = Tree("auto");
    f->PrintProc(tree);
    EXPECT_TRUE(f->IsOn(0));
    EXPECT_EQ(f->GetActValProc(), "automatic");
    EXPECT_EQ(f->GetValProc(tree), "");
    EXPECT_EQ(f->GetValProc(Tree("AUTO")), "auto");  // its short text
    EXPECT_EQ(f->GetValProc(Tree("L1")), "first");
    EXPECT_EQ(Printed(*f, "auto"), "Mode: auto");
    EXPECT_EQ(Printed(*f, "L1"), "Mode: first");
    EXPECT_EQ(Printed(*f, nullptr), "Mode: auto");   // the first button's
    EXPECT_EQ(WriteBack(*f, "auto"), "auto");        // as it came
    EXPECT_EQ(WriteBack(*f, "auto", "first"), "L1");
    EXPECT_EQ(WriteBack(*f, nullptr), "L1");         // absent: what is shown
    EXPECT_EQ(WriteBack(*Buttons("BUTTON_TEXT a\nBUTTON_VALUE A\n"), nullptr), "A");
    // A value no button has: none on, nothing written.
    EXPECT_EQ(WriteBack(*f, "L9"), "L9");
    f->PrintProc(Tree("L9"));
    EXPECT_FALSE(f->IsOn(0) || f->IsOn(1));
    EXPECT_EQ(f->GetActValProc(), "");
    SNMPNode kept = Tree("L9");
    f->ResetProc();
    f->PrintProc(kept);
    f->MarkChanged();
    f->WriteProc(kept);
    EXPECT_EQ(Stored(kept), "L9");
    // WriteAct compares exactly.
    f->WriteActProc("l1");
    EXPECT_FALSE(f->IsOn(1));
    f->WriteActProc("L1");
    EXPECT_TRUE(f->IsOn(1));
    EXPECT_FALSE(f->UserEdit("L1"));  // the user names the text
}

TEST(Radio, TwoButtonsWithOneValueAreBothOn)
{
    auto f = Buttons("BUTTON_TEXT yes, \"also yes\", no\nBUTTON_VALUE 1, 1, 0\n");
    SNMPNode tree = Tree("1");
    f->PrintProc(tree);
    EXPECT_TRUE(f->IsOn(0) && f->IsOn(1) && !f->IsOn(2));
    f->MarkChanged();
    f->WriteProc(tree);
    EXPECT_EQ(Stored(tree), "1");
    ASSERT_TRUE(f->UserEdit("also yes"));
    EXPECT_TRUE(!f->IsOn(0) && f->IsOn(1));
    const std::vector<std::string>* values = nullptr;
    const std::vector<std::string>* texts = nullptr;
    EXPECT_TRUE(f->GetItemValsProc(values, texts));
    EXPECT_EQ(values, &f->Values);
    EXPECT_EQ(texts, &f->Texts);
}

}  // namespace

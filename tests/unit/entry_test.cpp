// The entry field without a display: the check while typing per mode,
// validity, the stored, shown and printed forms, item tables and the
// write-back of values as the device sent them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/fields/entry.h"
#include "config/fieldlist.h"
#include "config/fields/keywords.h"
#include "config/fields/fieldtypes.h"
#include "tests/support/program_state.h"
#include "tests/unit/dialog_fixture.h"
#include "tests/unit/field_fixture.h"
#include "tests/unit/number_cases.h"
#include "util/nls.h"
#include "util/settings.h"

namespace {

// Reads one entry block as the description parser would.
std::unique_ptr<EntryField> Entry(const std::string& keyword, const std::string& block,
                                  std::vector<std::string>* messages = nullptr)
{
    const FieldKeyword* kind = FindFieldKeyword(keyword, FieldGrammar::Description);
    if (kind && kind->type == CfgEntryField)
        return fieldfixture::ReadBlock<EntryField>(
            [&](FieldHost* host, std::string_view rest, DescReader& reader) { return kind->Read(host, rest, reader); },
            "1.1", block, messages);
    return nullptr;
}

SNMPNode Tree(const char* value)
{
    SNMPNode tree;
    if (value)
        PutSNMPTree(tree, std::string_view(value), MakeSNMPid("1.1"));
    return tree;
}

// Types a text character by character (as the user does); returns what the
// field shows afterwards.
std::string Type(EntryField& f, const std::string& text)
{
    for (char c : text)
        f.EditRange(f.Text().size(), f.Text().size(), std::string(1, c));
    return f.Text();
}

class EntryTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ProgramSettings().dateformat = "%d.%m.%Y";
        ProgramSettings().timeformat = "%H:%M";
        ProgramSettings().sectimeformat = "%H:%M:%S";
    }
};

TEST_F(EntryTest, CheckWhileTypingPerMode)
{
    auto ip = Entry("ENTRYFIELD_IPADDRESS", "");
    EXPECT_EQ(Type(*ip, "192.168.1.30"), "192.168.1.30");
    EXPECT_EQ(Type(*ip, "0"), "192.168.1.30");  // the last part would be 300
    EXPECT_EQ(Type(*ip, "."), "192.168.1.30");  // a fourth dot
    auto ip2 = Entry("ENTRYFIELD_IPADDRESS", "");
    EXPECT_EQ(Type(*ip2, "1..2x"), "1..2");     // two dots in a row while typing

    auto range = Entry("ENTRYFIELD_NUMERIC", "RANGE_MIN 10\nRANGE_MAX 99\n");
    EXPECT_EQ(Type(*range, "1"), "");                    // 1 is below the range
    EXPECT_TRUE(range->EditRange(0, 0, "15"));           // a pasted 15
    EXPECT_FALSE(range->EditRange(0, 1, ""));            // deleting the 1 leaves 5
    EXPECT_FALSE(range->EditRange(1, 2, ""));            // deleting the 5 leaves 1
    EXPECT_FALSE(range->EditRange(0, 2, ""));            // empty counts as 0
    EXPECT_TRUE(range->EditRange(1, 2, "7"));            // the 5 replaced by 7
    EXPECT_EQ(range->Text(), "17");

    auto factor = Entry("ENTRYFIELD_NUMERIC", "FACTOR 1000\nRANGE_MAX 5000\nDEFAULT_VALUE 1500\n");
    factor->ResetProc();
    EXPECT_EQ(factor->Text(), "1");
    EXPECT_TRUE(factor->EditRange(0, 1, "5"));   // 5000 is in range
    EXPECT_FALSE(factor->EditRange(0, 1, "6"));  // 6000 is not
    auto huge = Entry("ENTRYFIELD_NUMERIC", "FACTOR 1000\n");
    EXPECT_FALSE(huge->EditRange(0, 0, "3000000"));  // the product leaves 32 bits

    auto text = Entry("ENTRYFIELD_TEXT", "MAX_LEN 8\nNEVER_EMPTY 1\n");
    EXPECT_EQ(Type(*text, "abcdefghi"), "abcdefgh");
    EXPECT_FALSE(text->EditRange(8, 8, "x"));
    EXPECT_FALSE(text->EditRange(0, 8, "123456789"));  // a paste too long
    EXPECT_FALSE(text->EditRange(0, 8, ""));            // NEVER_EMPTY
    EXPECT_FALSE(text->EditRange(0, 0, "a\nb"));        // no line ends, ever
    auto neverEmptyAlone = Entry("ENTRYFIELD_TEXT", "NEVER_EMPTY\n");
    EXPECT_EQ(Type(*neverEmptyAlone, "a"), "a");
    EXPECT_TRUE(neverEmptyAlone->EditRange(0, 1, ""));  // a flag without number sets nothing

    auto hex = Entry("ENTRYFIELD_HEX", "RANGE_MAX 65535\n");
    EXPECT_EQ(Type(*hex, "fFg1"), "fF1");
    EXPECT_FALSE(hex->EditRange(3, 3, "23"));  // 0xff123 is beyond the range

    auto sign = Entry("ENTRYFIELD_NUMERIC", "ADD_TO_CHARSET \"-\"\nRANGE_MIN -50\n");
    EXPECT_EQ(Type(*sign, "42"), "42");
    EXPECT_TRUE(sign->EditRange(0, 0, "-"));
    EXPECT_EQ(sign->Text(), "-42");
    // A negative number typed from the sign on, and its digits erased back
    // to the sign: the sign alone is on its way, refused only at OK.
    auto typedSign = Entry("ENTRYFIELD_NUMERIC", "ADD_TO_CHARSET \"-\"\nRANGE_MIN -50\n");
    EXPECT_EQ(Type(*typedSign, "-42"), "-42");
    EXPECT_TRUE(typedSign->EditRange(1, 3, ""));
    EXPECT_EQ(typedSign->Text(), "-");
    EXPECT_FALSE(typedSign->ValidProc());
    EXPECT_EQ(Type(*typedSign, "7"), "-7");
    EXPECT_TRUE(typedSign->ValidProc());
    EXPECT_FALSE(typedSign->EditRange(1, 2, "99"));  // -99 is below the range
    auto noSign = Entry("ENTRYFIELD_NUMERIC", "");
    EXPECT_EQ(Type(*noSign, "-42"), "42");

    auto time = Entry("ENTRYFIELD_TIME", "");
    EXPECT_EQ(Type(*time, "12:39"), "12:39");
    EXPECT_FALSE(time->EditRange(0, 0, "3"));  // hour 312
    EXPECT_FALSE(time->EditRange(3, 3, "7"));  // minute 739
    auto date = Entry("ENTRYFIELD_DATE", "");
    EXPECT_EQ(Type(*date, "24.12.2026"), "24.12.2026");  // also the year digit by digit
    EXPECT_FALSE(date->EditRange(0, 0, "4"));  // day 424
    EXPECT_FALSE(date->EditRange(10, 10, "1"));  // a five-digit year

    auto masked = Entry("ENTRYFIELD_TEXT", "HIDDEN 1\nMAX_LEN 2\n");
    EXPECT_EQ(Type(*masked, "s3cr;t"), "******");  // no check but line ends
    EXPECT_EQ(masked->GetActValProc(), "s3cr;t");
    EXPECT_FALSE(masked->EditRange(0, 0, "\r"));
}

TEST_F(EntryTest, Validity)
{
    struct Case {
        const char* keyword;
        const char* block;
        const char* text;
        bool valid;
    } cases[] = {
        {"ENTRYFIELD_NUMERIC", "STEP 5\n", "15", true},
        {"ENTRYFIELD_NUMERIC", "STEP 5\n", "010", true},  // decimal 10, never octal
        {"ENTRYFIELD_NUMERIC", "STEP 5\n", "09", false},  // 9
        {"ENTRYFIELD_NUMERIC", "STEP 5\n", "0", true},
        {"ENTRYFIELD_NUMERIC", "STEP 5\nNEVER_ZERO 1\n", "0", false},
        {"ENTRYFIELD_NUMERIC", "NEVER_ZERO 3\n", "7", true},
        {"ENTRYFIELD_NUMERIC", "NEVER_ZERO 1\n", "", false},
        {"ENTRYFIELD_IPADDRESS", "NEVER_ZERO 1\n", "0.0.0.0", false},
        {"ENTRYFIELD_IPADDRESS", "", "10.0.0", false},  // incomplete
        {"ENTRYFIELD_IPADDRESS", "", "10..0.1", false},
        {"ENTRYFIELD_IPADDRESS", "", "10.0.0.1", true},
        {"ENTRYFIELD_IPADDRESS", "", "", true},
        {"ENTRYFIELD_IPADDRESS", "NEVER_EMPTY 1\n", "", false},
        {"ENTRYFIELD_TIME", "", "12", false},
        {"ENTRYFIELD_TIME", "", "12:30", true},
        {"ENTRYFIELD_TIME", "", "6:05", true},
        {"ENTRYFIELD_TIME", "", ":", false},          // parts missing went out as 00
        {"ENTRYFIELD_TIME", "", "6:", false},
        {"ENTRYFIELD_TIME", "", "12:3", false},
        {"ENTRYFIELD_TIME", "", "12:3x", false},      // the x was dropped
        {"ENTRYFIELD_DATE", "", "24.12", false},
        {"ENTRYFIELD_DATE", "", "24.12.26", true},
        {"ENTRYFIELD_DATE", "", "24.12.202", false},  // a year on its way
        {"ENTRYFIELD_DATE", "", "1.2.x3", false},     // the year went out as 0000
        {"ENTRYFIELD_DATE", "", "24.12.2026x", false},
        {"ENTRYFIELD_DATE", "YEAR_IS_WILDCARD 1\n", "24.12.", true},
        {"ENTRYFIELD_TEXT", "NEVER_EMPTY 1\n", "", false},
        {"ENTRYFIELD_TEXT", "HIDDEN 1\nNEVER_EMPTY 1\n", "x", true},  // judged by the clear text
    };
    for (const Case& c : cases) {
        auto f = Entry(c.keyword, c.block);
        f->WriteActProc(c.text);
        if (std::string(c.text) == "")
            f->PrintProc(Tree(nullptr));
        EXPECT_EQ(f->ValidProc(), c.valid) << c.keyword << " " << c.block << " \"" << c.text << "\"";
    }
}

// A time or date that is not whole: OK refuses it with the rule, and what
// a write stores is the text as typed, never one with parts filled in.
TEST_F(EntryTest, HalfTimesAndDatesAreRefusedAndNeverFilledIn)
{
    struct Case {
        const char* keyword;
        const char* typed;
    } cases[] = {{"ENTRYFIELD_TIME", ":"}, {"ENTRYFIELD_TIME", "6:"}, {"ENTRYFIELD_TIME", "12:3x"},
                 {"ENTRYFIELD_DATE", "24.12"}, {"ENTRYFIELD_DATE", "1.2.x3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto f = Entry(c.keyword, "");
        f->PrintProc(Tree("00:00"));
        ASSERT_TRUE(f->UserEdit(c.typed));
        const bool time = std::string(c.keyword) == "ENTRYFIELD_TIME";
        EXPECT_EQ(f->RefusalRule(), time ? TimeRuleText(false) : DateRuleText());
        EXPECT_EQ(f->InvalidRule(), f->RefusalRule());
        SNMPNode out;
        f->WriteProc(out);
        EXPECT_EQ(GetSNMPValue(out, f->SNMPId), c.typed);
    }
}

TEST_F(EntryTest, TimeBuddies)
{
    for (auto [end, valid] : {std::pair{"09:30", false}, {"10:00", true}}) {
        FieldList list;
        int half = 0;
        auto start = Entry("ENTRYFIELD_TIME", "LOWER_BUDDY 1\n");
        auto stop = Entry("ENTRYFIELD_TIME", "UPPER_BUDDY 1\n");
        EntryField* a = start.get();
        EntryField* b = stop.get();
        AttachField(list, std::move(start), half, false, 100, 460, false);
        AttachField(list, std::move(stop), half, false, 100, 460, false);
        a->WriteActProc("10:00");
        b->WriteActProc(end);
        EXPECT_EQ(a->ValidProc(), valid) << end;
        EXPECT_EQ(b->ValidProc(), valid) << end;
    }
    // No neighbour to compare with: valid.
    auto alone = Entry("ENTRYFIELD_TIME", "UPPER_BUDDY 1\n");
    alone->WriteActProc("01:00");
    EXPECT_TRUE(alone->ValidProc());
}

TEST_F(EntryTest, FormsPerMode)
{
    struct Case {
        const char* keyword;
        const char* block;
        const char* stored;
        const char* shown;     // PrintProc
        const char* value;     // GetValProc
        const char* typed;     // a text typed instead
        const char* written;   // what OK stores for it
    } cases[] = {
        {"ENTRYFIELD_NUMERIC", "FACTOR 1000\n", "2500", "2", "2", "3", "3000"},
        {"ENTRYFIELD_NUMERIC", "FACTOR 1000\n", "-1999", "-1", "-1", "4", "4000"},
        {"ENTRYFIELD_NUMERIC", "FACTOR 1000\n", "lots", "lots", "lots", "1", "1000"},
        {"ENTRYFIELD_TIME", "", "07:05", "07:05", "07:05", "23:59", "23:59"},
        {"ENTRYFIELD_DATE", "", "05032001", "05.03.2001", "05.03.2001", "1.2.26", "01022026"},
        {"ENTRYFIELD_DATE", "YEAR_IS_WILDCARD 1\n", "05030000", "05.03.0000", "", nullptr, nullptr},
        {"ENTRYFIELD_TEXT", "HIDDEN 1\n", "secret", "******", "*", "other", "other"},
        {"READONLY_TEXT", "ITEM_VALUE 1, 2\nITEM_TEXT On, Off\n", "2", "Off", "Off", nullptr, nullptr},
        {"READONLY_TEXT", "ITEM_VALUE 1, 2\nITEM_TEXT On, Off\n", "3", "3", "3", nullptr, nullptr},
        {"READONLY_TEXT", "ITEM_TEXT zero, one\n", "1", "one", "one", nullptr, nullptr},
        {"READONLY_TEXT", "ITEM_TEXT a, b\nITEM_TEXT x\n", "0", "x", "x", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        auto f = Entry(c.keyword, c.block);
        SNMPNode tree = Tree(c.stored);
        f->PrintProc(tree);
        EXPECT_EQ(f->Text(), c.shown) << c.keyword << " " << c.stored;
        if (std::string(c.value).empty() && std::string(c.keyword) == "ENTRYFIELD_DATE")
            EXPECT_NE(f->GetValProc(tree), "05.03.0000") << "the year wildcard";
        else
            EXPECT_EQ(f->GetValProc(tree), c.value) << c.keyword << " " << c.stored;
        // Untouched, the stored value goes back as it came.
        SNMPNode out;
        f->WriteProc(out);
        EXPECT_EQ(GetSNMPValue(out, f->SNMPId).value_or("?"), c.stored) << c.keyword;
        if (!c.typed)
            continue;
        ASSERT_TRUE(f->UserEdit(c.typed)) << c.keyword << " " << c.typed;
        f->WriteProc(out);
        EXPECT_EQ(GetSNMPValue(out, f->SNMPId).value_or("?"), c.written) << c.keyword << " " << c.typed;
    }
    // A read-only field with items and no value shows its first item and
    // writes that item's value back when asked to store what it shows.
    auto onOff = Entry("READONLY_TEXT", "ITEM_VALUE 1, 2\nITEM_TEXT On, Off\n");
    SNMPNode empty;
    onOff->PrintProc(empty);
    EXPECT_EQ(onOff->Text(), "On");
    SNMPNode out;
    onOff->WriteProc(out);
    EXPECT_EQ(GetSNMPValue(out, onOff->SNMPId).value_or("?"), "1");
}

TEST_F(EntryTest, ItemsAndUnknownAttributes)
{
    std::string texts = "ITEM_TEXT";
    for (int i = 0; i < 17; ++i)
        texts += " t" + std::to_string(i) + ",";
    auto many = Entry("READONLY_TEXT", texts + "\n");
    ASSERT_EQ(many->ItemTexts.size(), 17u);
    EXPECT_EQ(many->ItemValues[16], "16");
    auto gap = Entry("READONLY_TEXT", "ITEM_TEXT a, , c\n");
    EXPECT_EQ(gap->ItemTexts.size(), 1u);  // an empty item ends the line's list

    std::vector<std::string> messages;
    auto editable = Entry("ENTRYFIELD_TEXT", "ITEM_TEXT a, b\nCOLOUR red\n", &messages);
    EXPECT_TRUE(editable->ItemTexts.empty());
    EXPECT_EQ(messages, (std::vector<std::string>{"ITEM_TEXT ?Entry? ITEM_TEXT a, b\n", "COLOUR ?Entry? COLOUR red\n"}));
    auto zero = Entry("ENTRYFIELD_NUMERIC", "FACTOR 0\nSTEP 0\n");
    EXPECT_EQ(zero->Factor, 1);
    EXPECT_EQ(zero->Step, 1);
}

TEST_F(EntryTest, ADeviceValueTheCheckWouldRefuseIsShownAndKept)
{
    auto range = Entry("ENTRYFIELD_NUMERIC", "RANGE_MIN 10\nRANGE_MAX 99\n");
    SNMPNode tree = Tree("250");
    range->PrintProc(tree);
    EXPECT_EQ(range->Text(), "250");
    SNMPNode out;
    range->WriteProc(out);
    EXPECT_EQ(GetSNMPValue(out, range->SNMPId).value_or("?"), "250");
    // A default the check refuses is not shown.
    auto ip = Entry("ENTRYFIELD_IPADDRESS", "DEFAULT_VALUE 192.168.1.300\n");
    ip->PrintProc(Tree(nullptr));
    EXPECT_EQ(ip->Text(), "");
}

}  // namespace

// Typed numbers in a configuration dialog: a value that fits is stored
// times its factor, one that leaves 32 bits is refused while typing (the
// tree keeps the device's value), and a changed text beyond 32 bits fails
// OK's check.
TEST_F(EntryTest, NumbersBeyondThirtyTwoBitsNeverReachTheTreeOfADialog)
{
    std::string body;
    for (std::size_t i = 0; i < std::size(numbercases::kFactors); ++i)
        body += numbercases::FieldLines("ENTRYFIELD_NUMERIC 1.1." + std::to_string(i + 1), numbercases::kFactors[i]);
    for (const numbercases::Case& c : numbercases::Cases()) {
        SCOPED_TRACE("factor " + std::to_string(c.factor) + " typed " + c.typed);
        dialogfixture::Built b = dialogfixture::Build(body);
        ASSERT_EQ(b.fields.size(), std::size(numbercases::kFactors));
        dialogfixture::Fill(b, "1.1.1 = 120\n1.1.2 = 120\n1.1.3 = 120\n1.1.4 = 120\n1.1.5 = 120\n");
        const std::size_t at = static_cast<std::size_t>(
            std::find(std::begin(numbercases::kFactors), std::end(numbercases::kFactors), c.factor) -
            std::begin(numbercases::kFactors));
        ConfigField& field = *b.fields[at];
        EXPECT_EQ(field.UserEdit(c.typed), c.stored.has_value());
        EXPECT_EQ(FindInvalidField(*b.dialog), nullptr);
        ConfigDialogOK(*b.dialog);
        const std::optional<std::string> value =
            GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.1." + std::to_string(at + 1)));
        EXPECT_EQ(value, c.stored.value_or("120"));
    }

    // A device's value beyond 32 bits goes back as it came, also when a
    // view marked it changed but its text is still the device's.
    dialogfixture::Built b = dialogfixture::Build(body);
    dialogfixture::Fill(b, "1.1.4 = 99999999999\n");
    EXPECT_EQ(FindInvalidField(*b.dialog), nullptr);
    ConfigDialogOK(*b.dialog);
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.1.4")), "99999999999");
    b.fields[3]->MarkChanged();
    EXPECT_EQ(FindInvalidField(*b.dialog), nullptr);
    ConfigDialogOK(*b.dialog);
    EXPECT_EQ(GetSNMPValue(*b.dialog->SNMPTree, MakeSNMPid("1.1.4")), "99999999999");

    // Hexadecimal digits keep their rule: beyond 32 bits is the nearest limit.
    auto hex = Entry("ENTRYFIELD_HEX", "");
    EXPECT_TRUE(hex->EditRange(0, 0, "fffffffff"));
}

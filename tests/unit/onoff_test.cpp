// The on/off switch without a display: its two forms and texts, values and
// masks, the write-back of values as they came, the printout lines, and
// the CHANGE_ITEM references that a user's change runs in its dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/fields/entry.h"
#include "config/fields/fieldtypes.h"
#include "config/fields/onoff.h"
#include "config/print.h"
#include "tests/unit/field_fixture.h"
#include "util/resources.h"

namespace {

// The default OID used by Tree and Stored.
const SNMPid Id = MakeSNMPid("1.1");

void LoadTexts()
{
    // The static variable loads the resources once per process. Later calls only check the stored
    // result.
    static bool loaded = LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    ASSERT_TRUE(loaded);
}

// Reads one ONOFF_SWITCH block; rest is the keyword line after the keyword.
std::unique_ptr<ChkField> Switch(const std::string& rest, const std::string& block)
{
    // The resources are loaded first because a toggle's texts are taken from AppRes.offstring and
    // AppRes.onstring.
    LoadTexts();
    return fieldfixture::ReadBlock<ChkField>(ReadConfigChkField, rest, block);
}

SNMPNode Tree(const char* value)
{
    // A null value leaves the tree empty, so the field sees its value as absent rather than as an
    // empty string.
    SNMPNode tree;
    if (value)
        PutSNMPTree(tree, std::string_view(value), Id);
    return tree;
}

std::string Stored(const SNMPNode& tree, const SNMPid& id = Id)
{
    // "(absent)" stands for a missing value and cannot be confused with any text these tests
    // store.
    return GetSNMPValue(tree, id).value_or("(absent)");
}

std::string Printed(const ChkField& f, const char* value)
{
    return fieldfixture::PrintedLine(f, Tree(value));
}

// ---- Forms, values and texts --------------------------------------------------------------

TEST(Switch, FormsValuesAndTexts)
{
    LoadTexts();
    const std::string off = AppRes.offstring, on = AppRes.onstring;
    // This table shows the rules for reading VALUE_LIST and VALUE_TEXT. A later line of the same
    // keyword overwrites entries from the start, an unreadable item is skipped, and an empty item
    // ends the list. Values missing next to extra texts take their index, as the 2 in {7, 8, 2}
    // shows. Blocks with two texts or fewer come out as toggles showing the resource texts, and
    // three texts make a menu.
    struct Case {
        const char* block;
        bool toggle;
        std::vector<std::int32_t> values;
        std::vector<std::string> texts;
    } cases[] = {
        {"DESCRIPTION d\n", true, {0, 1}, {off, on}},
        {"VALUE_LIST 2, 5\nVALUE_TEXT a, b\n", true, {2, 5}, {off, on}},
        {"VALUE_LIST 1, 2, 3\nVALUE_TEXT x, y, z\n", false, {1, 2, 3}, {"x", "y", "z"}},
        {"VALUE_LIST 1, 2, 3\n", true, {1, 2, 3}, {off, on, "2"}},
        {"VALUE_TEXT a, b, c\nVALUE_LIST 7, 8\n", false, {7, 8, 2}, {"a", "b", "c"}},
        {"VALUE_LIST 1, x, 3\n", true, {1, 3}, {off, on}},
        {"VALUE_LIST 4, 5\nVALUE_LIST 9\n", true, {9, 5}, {off, on}},
        {"VALUE_LIST 1, , 3\n", true, {1}, {off}},
        {"VALUE_LIST 1, 2, 3\nVALUE_TEXT x, y, z\nVALUE_TEXT p\n", false, {1, 2, 3}, {"p", "y", "z"}},
    };
    for (const Case& c : cases) {
        auto f = Switch("1.1", c.block);
        EXPECT_EQ(f->IsToggle, c.toggle) << c.block;
        EXPECT_EQ(f->Values, c.values) << c.block;
        EXPECT_EQ(f->Texts, c.texts) << c.block;
    }
    std::vector<std::int32_t> eighteen;
    std::string list = "VALUE_LIST 0", texts = "VALUE_TEXT c0";
    for (int i = 1; i < 18; ++i) {
        list += ", " + std::to_string(i);
        texts += ", c" + std::to_string(i);
    }
    // Eighteen values and texts are all kept.
    auto many = Switch("1.1", list + "\n" + texts + "\n");
    EXPECT_EQ(many->ItemCount(), 18);
    EXPECT_EQ(many->Texts[17], "c17");
}

TEST(Switch, ShowingValuesAndDefaults)
{
    // Only DESCRIPTION: set only with DEFAULT_SELECTION 1.
    EXPECT_EQ(Switch("1.1", "DESCRIPTION d\n")->DisplayText(), "off");
    EXPECT_EQ(Switch("1.1", "DESCRIPTION d\nDEFAULT_SELECTION 1\n")->DisplayText(), "on");
    // shown is DisplayText after PrintProc has loaded the tree, and getval is GetValProc read
    // straight from the tree. Stored values are read as decimal ("010" is 10) or hexadecimal with
    // 0x, and a value matching no choice shows the first. Text that is not a number gives the
    // default. Without DEFAULT_SELECTION, an absent value reads as the first choice.
    struct Case {
        const char* block;
        const char* stored;
        const char* shown;  // what the dump shows
        const char* getval;
    } cases[] = {
        {"VALUE_LIST 2, 5\nVALUE_TEXT a, b\n", "5", "on", "On"},
        {"VALUE_LIST 2, 5\nVALUE_TEXT a, b\n", "2", "off", "Off"},
        {"VALUE_LIST 1, 2, 3\nVALUE_TEXT x, y, z\n", "2", "y", "y"},
        {"VALUE_LIST 1, 2, 3\nVALUE_TEXT x, y, z\n", "9", "x", "x"},        // no choice: the first
        {"VALUE_LIST 1, 2, 3\n", "3", "off", "2"},                          // a toggle is set only for 2
        {"VALUE_LIST 8, 10, 12\nVALUE_TEXT e, t, w\n", "010", "t", "t"},   // never octal
        {"VALUE_LIST 8, 10, 12\nVALUE_TEXT e, t, w\n", "0xc", "w", "w"},
        {"VALUE_LIST 8, 10, 12\nVALUE_TEXT e, t, w\nDEFAULT_SELECTION 12\n", "10x", "w", "t"},  // not a number: the default
        {"VALUE_LIST 8, 10, 12\nVALUE_TEXT e, t, w\nDEFAULT_SELECTION 12\n", nullptr, "w", "e"},
        {"VALUE_LIST 0, 1\nDEFAULT_SELECTION 1\n", "", "off", "Off"},       // empty: 0
    };
    for (const Case& c : cases) {
        auto f = Switch("1.1", c.block);
        SNMPNode tree = Tree(c.stored);
        f->PrintProc(tree);
        EXPECT_EQ(f->DisplayText(), c.shown) << c.block << (c.stored ? c.stored : "absent");
        EXPECT_EQ(f->GetValProc(tree), c.getval) << c.block << (c.stored ? c.stored : "absent");
    }
}

TEST(Switch, MaskAndWriteBack)
{
    // The values 0, 4 and 8 are compared with the stored value ANDed with the mask given after the
    // OID.
    const char* masked = "VALUE_LIST 0, 4, 8\nVALUE_TEXT neither, four, eight\n";
    struct Case {
        const char* rest;
        const char* block;
        const char* stored;
        const char* pick;  // nullptr: left as it came
        const char* written;
    } cases[] = {
        {"1.1, 12", masked, "7", nullptr, "7"},
        {"1.1, 12", masked, "7", "eight", "11"},        // 7 without bits 4 and 8, then 8
        {"1.1, 12", masked, "abc", "eight", "8"},       // over a text: no bits kept
        {"1.1, 12", masked, "abc", nullptr, "abc"},
        {"1.1, 12", masked, nullptr, nullptr, "0"},     // absent: the default shown
        {"1.1, 12", masked, "0x17", "four", "23"},      // 0x17 AND NOT 12 OR 4
        {"1.1, 0x4", "", "7", "on", "1"},               // no decimal mask: the whole value
        {"1.1", "VALUE_LIST 1, 2\n", "3", nullptr, "3"},  // a value no choice has stays
        {"1.1", "VALUE_LIST 1, 2\n", "3", "on", "2"},
        {"1.1", "VALUE_LIST 1, 2\nDEFAULT_SELECTION 2\n", nullptr, nullptr, "2"},
        {"1.1", "", "x", nullptr, "x"},
        {"1.1, 4294967295", masked, "-1", "four", "4"},  // the mask of all bits is none
    };
    for (const Case& c : cases) {
        auto f = Switch(c.rest, c.block);
        SNMPNode tree = Tree(c.stored);
        f->PrintProc(tree);
        if (c.pick) {
            ASSERT_TRUE(f->UserEdit(c.pick)) << c.pick;
        }
        f->WriteProc(tree);
        EXPECT_EQ(Stored(tree), c.written) << c.rest << " " << (c.stored ? c.stored : "absent") << " "
                                            << (c.pick ? c.pick : "-");
    }
    // A 7 read through the mask shows four.
    auto f = Switch("1.1, 12", masked);
    // 7 AND 12 is 4, which matches the choice "four".
    f->PrintProc(Tree("7"));
    EXPECT_EQ(f->GetActValProc(), "four");
}

TEST(Switch, TwoSwitchesOwningBitsOfOneValue)
{
    // The two switches share the value at 1.1. high owns bits 12 and low owns bits 3. From 13,
    // high reads 12 ("ab") and low reads 1 ("a"). After low picks "b", each write keeps the
    // other's bits from the tree, so the result is 12 OR 2, which is 14 in either order.
    const char* block = "VALUE_LIST 0, 4, 8, 12\nVALUE_TEXT n, a, b, ab\n";
    auto high = Switch("1.1, 12", block);
    auto low = Switch("1.1, 3", "VALUE_LIST 0, 1, 2, 3\nVALUE_TEXT n, a, b, ab\n");
    for (bool lowFirst : {false, true}) {
        SNMPNode tree = Tree("13");
        high->PrintProc(tree);
        low->PrintProc(tree);
        ASSERT_TRUE(low->UserEdit("b"));
        if (lowFirst)
            low->WriteProc(tree);
        high->WriteProc(tree);
        if (!lowFirst)
            low->WriteProc(tree);
        EXPECT_EQ(Stored(tree), "14") << lowFirst;
    }
}

TEST(Switch, WriteActTakesWholeNumbersOnly)
{
    auto f = Switch("1.1", "VALUE_LIST 1, 2, 3\nVALUE_TEXT x, y, z\n");
    f->PrintProc(Tree("2"));
    // Each of these texts is refused because it is not exactly a decimal number. The shown choice
    // stays "y" and the field does not count as changed.
    for (const char* text : {"3x", "", "three", " 3"})
        f->WriteActProc(text);
    EXPECT_EQ(f->GetActValProc(), "y");
    EXPECT_FALSE(f->Changed());
    f->WriteActProc("3");
    EXPECT_EQ(f->GetActValProc(), "z");
    EXPECT_TRUE(f->Changed());
    f->ResetProc();
    // ResetProc goes back to the default selection. When none matches a choice, the first choice
    // is used.
    EXPECT_EQ(f->GetActValProc(), "x");  // DEFAULT_SELECTION 0 is no choice: the first
}

TEST(Switch, PrintoutLines)
{
    // The second DESCRIPTION string is the label on the printout line.
    auto toggle = Switch("1.1", "DESCRIPTION \"Dial on demand\", \"Dialling\"\n");
    EXPECT_EQ(Printed(*toggle, "1"), "Dialling: " + std::string(AppRes.onstring));
    EXPECT_EQ(Printed(*toggle, nullptr), "Dialling: " + std::string(AppRes.offstring));
    auto menu = Switch("1.1, 12", "DESCRIPTION Line\nVALUE_LIST 8, 4, 10\nVALUE_TEXT eight, four, ten\n");
    EXPECT_EQ(Printed(*menu, "7"), "Line: four");
    // The stored value is read as decimal and then ANDed with the mask: 7 AND 12 is 4, and 10 AND
    // 12 is 8.
    EXPECT_EQ(Printed(*menu, "010"), "Line: eight");  // 10 AND 12 is 8
    EXPECT_EQ(Printed(*menu, "x"), "Line: eight");    // 0: no choice, the first
    auto plain = Switch("1.1", "DESCRIPTION Line\nVALUE_LIST 8, 10\nVALUE_TEXT eight, ten, twelve\n");
    EXPECT_EQ(Printed(*plain, "010"), "Line: ten");
    EXPECT_EQ(Printed(*plain, "12abc"), "Line: eight");  // 12 is no choice's value
}

// ---- CHANGE_ITEM in a dialog -----------------------------------------------------------------

class ChangeItems : public ::testing::Test {
protected:
    // Each test gets a fresh configuration file and dialog, filled with 1.1 = 1, 1.2 = "before"
    // and 1.3 = 5. Two numeric fields share the OID 1.3 and are told apart by "#1" and "#2". In
    // this configuration each CHANGE_ITEM line starts with the trigger value, followed by target,
    // text and trigger entries.
    void SetUp() override
    {
        LoadTexts();
        char name[] = "/tmp/ortel-switchXXXXXX";
        // mkstemp replaces the X's and creates the file. The descriptor is closed at once, because
        // the file is then written through the name.
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
        std::ofstream(path_) << "VERSION \"ORTEL R4100 4.2\"\n"
                                "SECTION S, C\n"
                                "ONOFF_SWITCH 1.1\n"
                                "   DESCRIPTION Switch\n"
                                "   CHANGE_ITEM 1, 1.2#1, on, 0, 1.3#1, 0\n"
                                "   CHANGE_ITEM 1, 1.9#1, nobody, 1 1.2, broken, 1, 1.3#1, 99\n"
                                "   CHANGE_ITEM 1, 1.3#2, 7, 1, 1.3#1, 99\n"
                                "ENTRYFIELD_TEXT 1.2\n"
                                "   DESCRIPTION Text\n"
                                "ENTRYFIELD_NUMERIC 1.3\n"
                                "   DESCRIPTION Number\n"
                                "   RANGE_MAX 50\n"
                                "ENTRYFIELD_NUMERIC 1.3\n"
                                "   DESCRIPTION Second number\n"
                                "TABLE 1.4\n"
                                "   NUM_COLUMNS 1\n"
                                "ONOFF_SWITCH 1\n"
                                "   CHANGE_ITEM 1, 1.2#1, from a row\n";
        dialog_ = Create_Config_Dialog(path_, -1, 0, false, false, nullptr);
        auto tree = std::make_unique<SNMPNode>();
        for (const char* v : {"1.1=1", "1.2=before", "1.3=5"}) {
            std::string s = v;
            // Each "id=value" entry is split at '='. The part before it becomes the OID and the
            // rest becomes the stored value.
            PutSNMPTree(*tree, std::string_view(s).substr(s.find('=') + 1), MakeSNMPid(s.substr(0, s.find('='))));
        }
        Fill_Config_Dialog(*dialog_, std::move(tree));
    }
    void TearDown() override
    {
        // The dialog is destroyed before its configuration file is removed.
        Destroy_Config_Dialog(std::move(dialog_));
        std::remove(path_.c_str());
    }

    ConfigField& Field(const char* id, int instance = 1)
    {
        // instance picks among fields that share an OID, counting from 1.
        ConfigField* f = FindConfigField(*dialog_, MakeSNMPid(id), instance);
        EXPECT_NE(f, nullptr) << id;
        return *f;
    }

    std::string path_;
    std::unique_ptr<ConfigDialog> dialog_;
};

TEST_F(ChangeItems, UserChangesRunTheReferencesOfTheNewValue)
{
    auto& sw = dynamic_cast<ChkField&>(Field("1.1"));
    // The unreadable reference drops the rest of its line: 1.3 is not set
    // to 99 by the second line.
    EXPECT_EQ(sw.ChangeItems.size(), 5u);
    // Filling fired nothing although the switch shows 1.
    EXPECT_EQ(Field("1.2").GetActValProc(), "before");
    EXPECT_FALSE(Field("1.2").Changed());

    // Picking "on" gives the value 1, which runs the entries with trigger 1: 1.2 gets "on", 1.3#2
    // gets 7 and 1.3#1 gets 99. 1.9 has no field in the dialog, so its entry changes nothing.
    ASSERT_TRUE(sw.UserEdit("on"));
    EXPECT_EQ(Field("1.2").GetActValProc(), "on");
    EXPECT_TRUE(Field("1.2").Changed());
    EXPECT_EQ(Field("1.3", 2).GetActValProc(), "7");
    // A target whose check refuses the value (99 beyond RANGE_MAX 50) keeps
    // its text and stays as it came.
    EXPECT_EQ(Field("1.3").GetActValProc(), "5");
    EXPECT_FALSE(Field("1.3").Changed());

    // The switch's new value is 0, so only the entries with trigger 0 run. 1.3#1 is set to 0, and
    // 1.2 keeps the "on" from before.
    ASSERT_TRUE(sw.UserEdit("off"));
    EXPECT_EQ(Field("1.2").GetActValProc(), "on");  // only trigger 0 ran
    EXPECT_EQ(Field("1.3").GetActValProc(), "0");

    // OK writes every field into the dialog's tree. Both fields of 1.3 write their value, so the
    // later field's value is the one stored.
    ConfigDialogOK(*dialog_);
    const SNMPNode& out = *dialog_->SNMPTree;
    EXPECT_EQ(Stored(out, MakeSNMPid("1.2")), "on");
    EXPECT_EQ(Stored(out, MakeSNMPid("1.3")), "7");  // the second field of 1.3 writes last
    EXPECT_EQ(Stored(out, MakeSNMPid("1.1")), "0");
    EXPECT_EQ(Stored(out, MakeSNMPid("1.9")), "(absent)");
}

TEST_F(ChangeItems, ProgrammaticChangesAndTableColumnsRunNothing)
{
    auto& sw = dynamic_cast<ChkField&>(Field("1.1"));
    // Changes made through ResetProc and WriteActProc are not user edits, so no CHANGE_ITEM runs.
    sw.ResetProc();
    sw.WriteActProc("1");
    EXPECT_EQ(Field("1.2").GetActValProc(), "before");
    EXPECT_EQ(Field("1.3").GetActValProc(), "5");
    // A switch of a table's row has no dialog to search.
    ConfigField& table = Field("1.4");
    ASSERT_EQ(table.Columns.size(), 1u);
    // The column's CHANGE_ITEM is read, but a user edit in the row does not reach the dialog's
    // 1.2.
    auto& column = dynamic_cast<ChkField&>(*table.Columns[0]);
    EXPECT_EQ(column.ChangeItems.size(), 1u);
    EXPECT_TRUE(column.UserEdit("on"));
    EXPECT_EQ(Field("1.2").GetActValProc(), "before");
}

}  // namespace

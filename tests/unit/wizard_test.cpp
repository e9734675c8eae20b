// Wizard conditions and actions on value trees, and the body reader on small
// files written here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/wizard.h"
#include "tests/support/step_clock.h"

namespace {

// Holds a uniquely named file under /tmp that keeps the given suffix, written with the given text
// and removed on destruction.
class TempFile {
public:
    TempFile(const std::string& text, const char* suffix)
    {
        std::string pattern = std::string("/tmp/ortel-wizXXXXXX") + suffix;
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // The suffix length tells mkstemps to replace only the six X's before it, so the extension
        // survives. The descriptor is closed at once and the text written through a fresh stream
        // on the path.
        int fd = mkstemps(name.data(), static_cast<int>(std::strlen(suffix)));
        path_ = name.data();
        ::close(fd);
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A description with a field at 1.2.1, a field at 2.1 (the id a WIZARD
// variable has in the wizard tree), and a table 1.4.1 whose first column is
// column 3, and a table 4 (the id of WIZARD variable 4 without its
// namespace).
const char* const kDescription =
    "VERSION \"ORTEL R4100 4.2\"\n"
    "SECTION \"S\", \"C\"\n"
    "ENTRYFIELD_TEXT 1.2.1\n"
    "   DESCRIPTION \"Address\"\n"
    "ENTRYFIELD_TEXT 2.1\n"
    "   DESCRIPTION \"Looks like a wizard variable\"\n"
    "TABLE 1.4.1\n"
    "   DESCRIPTION \"Sites\"\n"
    "   NUM_COLUMNS 2\n"
    "ENTRYFIELD_TEXT 3\n"
    "   DESCRIPTION \"Key\"\n"
    "ENTRYFIELD_TEXT 5\n"
    "   DESCRIPTION \"Name\"\n"
    "TABLE 4\n"
    "   DESCRIPTION \"A table whose id a wizard variable has\"\n"
    "   NUM_COLUMNS 1\n"
    "ENTRYFIELD_TEXT 7\n"
    "   DESCRIPTION \"Only column\"\n";

// Builds a config dialog from kDescription. Parser messages go to a sink that drops them, and the
// sink is cleared again before returning.
std::unique_ptr<ConfigDialog> ModelDialog()
{
    TempFile file(kDescription, ".DSC");
    SetDescMessageSink([](const std::string&) {});
    auto dialog = Create_Config_Dialog(file.Path(), -1, 0, false, false, nullptr);
    SetDescMessageSink(nullptr);
    return dialog;
}

// Tree ids carry the namespace as their first component: 1 for CONFIG, 2 for WIZARD, 3 for DEVICE
// and 4 for HOST. So CONFIG 1.1.1 is stored at 1.1.1.1.
void Put(WizardDialog& w, const char* id, const char* value)
{
    PutSNMPTree(w.SNMPTree, std::optional<std::string_view>(value), MakeSNMPid(id));
}

std::optional<std::string> Get(const WizardDialog& w, const char* id)
{
    return GetSNMPValue(w.SNMPTree, MakeSNMPid(id));
}

// One action line parsed and run.
bool RunLine(WizardDialog& w, const std::string& line)
{
    // The first word picks the parser for the rest of the line. An unknown keyword or a parse that
    // yields no action returns false and runs nothing.
    std::string rest = line, keyword;
    CutItem(keyword, rest);
    std::unique_ptr<WizardAction> action;
    if (keyword == "SET")
        action = ParseSETAction(w, rest);
    else if (keyword == "CAT")
        action = ParseCATAction(w, rest);
    else if (keyword == "CUT")
        action = ParseCUTAction(w, rest);
    else if (keyword == "DEL")
        action = ParseDELAction(w, rest);
    else if (keyword == "CPY")
        action = ParseCPYAction(w, rest);
    if (!action)
        return false;
    action->Exec(w, *action);
    return true;
}

// The wizard of the truth table: WIZARD.set = "abc", WIZARD.blank = "",
// WIZARD.unset named only, WIZARD.node without a value but with a child,
// CONFIG 1.1.1 = "router".  WIZARD.first is variable 1, so its id is 2.1.
struct TruthWizard {
    // Declared before w, so the dialog exists when the constructor points w.Config at it.
    std::unique_ptr<ConfigDialog> dialog = ModelDialog();
    WizardDialog w;
    TruthWizard()
    {
        w.Config = dialog.get();
        WizardOperand o;
        // WIZARD names get variable numbers in binding order: first 2.1, set 2.2, blank 2.3, unset
        // 2.4 and node 2.5. The values below fill them, with unset left valueless and node holding
        // only the child 2.5.1.
        for (const char* name : {"WIZARD.first", "WIZARD.set", "WIZARD.blank", "WIZARD.unset", "WIZARD.node"})
            BindOperand(w, name, o);
        Put(w, "2.2", "abc");
        Put(w, "2.3", "");
        Put(w, "2.5.1", "child");
        Put(w, "1.1.1.1", "router");
    }
    ~TruthWizard() { Destroy_Config_Dialog(std::move(dialog)); }

    // Each line must parse into exactly one condition; the list's result, 1 or 0, is returned.
    int Eval(const std::string& line)
    {
        WizardConditionList list;
        AddCondition(list, ParseCondition(w, line));
        EXPECT_EQ(list.size(), 1u) << line;
        return EvalConditions(w, list);
    }
};

// An unset variable compares equal to "" and counts as EMPTY, but not as EXISTS. A "*" operand
// makes EQUAL, CONTAINS, EMPTY and EXISTS false both plainly and negated. A first operand that
// cannot be bound fails the plain condition and passes the negated one.
TEST(WizardConditions, TruthTable)
{
    TruthWizard t;
    struct Case {
        const char* line;
        int expected;
    } cases[] = {
        // Literals, "*" and variables compared.
        {"WIZARD.set \"abc\" EQUAL", 1},
        {"WIZARD.set \"ab\" EQUAL", 0},
        {"WIZARD.set \"ab\" !EQUAL", 1},
        {"WIZARD.set WIZARD.set !EQUAL", 0},
        {"WIZARD.set * EQUAL", 0},
        {"WIZARD.set * !EQUAL", 0},
        {"* * EQUAL", 0},
        {"WIZARD.unset \"\" EQUAL", 1},
        {"WIZARD.unset WIZARD.blank EQUAL", 1},
        {"\"\" \"\" EQUAL", 1},
        {"\"x\" \"y\" !EQUAL", 1},
        // EMPTY: present and empty; "*" is never empty nor non-empty.
        {"WIZARD.unset * EMPTY", 1},
        {"WIZARD.blank * EMPTY", 1},
        {"WIZARD.set * EMPTY", 0},
        {"WIZARD.set * !EMPTY", 1},
        {"WIZARD.unset * !EMPTY", 0},
        {"\"\" * EMPTY", 1},
        {"\"x\" * !EMPTY", 1},
        {"* * EMPTY", 0},
        {"* * !EMPTY", 0},
        // CONTAINS
        {"WIZARD.set \"b\" CONTAINS", 1},
        {"WIZARD.set \"x\" CONTAINS", 0},
        {"WIZARD.set \"x\" !CONTAINS", 1},
        {"WIZARD.set \"\" CONTAINS", 1},
        {"WIZARD.set * CONTAINS", 0},
        {"WIZARD.set * !CONTAINS", 0},
        {"WIZARD.unset \"a\" !CONTAINS", 1},
        {"CONFIG.1.1.1 \"rout\" CONTAINS", 1},
        // A first operand that cannot be bound.
        {"bad \"\" CONTAINS", 0},
        {"bad \"\" !CONTAINS", 1},
        {"bad * EXISTS", 0},
        {"bad * !EXISTS", 1},
        {"OTHER.x * EXISTS", 0},
        // EXISTS: a value, a node, or a field of the dialog (CONFIG only).
        {"WIZARD.set * EXISTS", 1},
        {"WIZARD.blank * EXISTS", 1},
        {"WIZARD.node * EXISTS", 1},
        {"WIZARD.unset * EXISTS", 0},
        {"WIZARD.unset * !EXISTS", 1},
        {"CONFIG.1.1.1 * EXISTS", 1},
        {"CONFIG.1.9.9 * EXISTS", 0},
        {"CONFIG.1.9.9 * !EXISTS", 1},
        {"CONFIG.1.2.1 * EXISTS", 1},
        {"CONFIG.1.2.1 * !EXISTS", 0},
        {"CONFIG.2.1 * EXISTS", 1},
        {"WIZARD.first * EXISTS", 0},
        {"WIZARD.first * !EXISTS", 1},
        // Literals exist, "*" neither exists nor is missing.
        {"\"lit\" * EXISTS", 1},
        {"\"lit\" * !EXISTS", 0},
        {"* * EXISTS", 0},
        {"* * !EXISTS", 0},
        // Condition names in any case.
        {"WIZARD.set \"abc\" equal", 1},
        {"WIZARD.set \"z\" !Contains", 1},
    };
    // CONFIG.1.2.1 exists through its description field, without a value. WIZARD.first does not
    // exist, although CONFIG.2.1 (a description field with the same digits) does: only CONFIG
    // operands are looked up in the dialog.
    for (const Case& c : cases)
        EXPECT_EQ(t.Eval(c.line), c.expected) << c.line;
}

TEST(WizardConditions, AListHoldsWhenOneConditionHolds)
{
    TruthWizard t;
    WizardConditionList list;
    // An empty list evaluates to 0; after that one true condition is enough, as with an OR.
    EXPECT_EQ(EvalConditions(t.w, list), 0);
    AddCondition(list, ParseCondition(t.w, "WIZARD.set \"x\" EQUAL"));
    EXPECT_EQ(EvalConditions(t.w, list), 0);
    AddCondition(list, ParseCondition(t.w, "WIZARD.set * !EMPTY"));
    EXPECT_EQ(EvalConditions(t.w, list), 1);
}

TEST(WizardConditions, RefusedLinesAndTheirMessages)
{
    TruthWizard t;
    struct Case {
        const char* line;
        const char* err;
    } cases[] = {
        {"WIZARD.a \"x\" SIMILAR", "unknown condition 'SIMILAR'\n"},
        {"WIZARD.a \"x\"", "unknown condition ''\n"},
        {"bad \"x\" EQUAL", "Couldn't  parse bad in EQUAL\n"},
        {"WIZARD.a \"open !EQUAL", "unknown condition ''\n"},
        {"WIZARD.a \"open\" \"x !EQUAL", "unknown condition 'x !EQUAL'\n"},
        {"\"open * EMPTY", "unknown condition ''\n"},
        {"* bad CONTAINS", "Couldn't  parse bad in CONTAINS\n"},
        {"nodot * empty", "Couldn't  parse nodot in empty\n"},
    };
    // Messages go to stderr, exactly as printed, with a double space after "Couldn't". An unclosed
    // quote takes the rest of the line into the operand, so no condition word is left; WIZARD.a
    // needs no binding beforehand, while a name without a dot is refused.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ParseCondition(t.w, c.line), nullptr) << c.line;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.line;
    }
    // The second operand of EMPTY is read and ignored.
    testing::internal::CaptureStderr();
    // EMPTY ignores its second operand, so a second operand that cannot be bound still gives a
    // condition.
    EXPECT_NE(ParseCondition(t.w, "WIZARD.a bad EMPTY"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(WizardOperands, NamespacesNamesAndIds)
{
    auto dialog = ModelDialog();
    WizardDialog w;
    w.Config = dialog.get();
    BindStandardVariables(w);
    WizardOperand o;
    struct Case {
        const char* text;
        int bound;
        const char* id;  // the operand's id, dotted; nullptr for immediates
    } cases[] = {
        {"device.type", 1, "3.1"},
        {"DEVICE.ipaddr", 1, "3.2"},
        {"Device.flags.auto_dhcp", 1, "3.3"},
        {"host.ipaddr", 1, "4.1"},
        {"HOST.IPADDR", 1, "4.2"},
        {"wizard.type", 1, "2.1"},
        {"WIZARD.Type", 1, "2.2"},
        {"Wizard.type", 1, "2.1"},
        {"config.1.2.1", 1, "1.1.2.1"},
        {"CONFIG.1.4.0.3", 1, "1.1.4.0.3"},
        {"CONFIG.0.1", 0, nullptr},
        {"CONFIG.", 0, nullptr},
        {"CONFIG.1.2x", 0, nullptr},
        {"CONFIG.noalias", 0, nullptr},
        {"WIZARD.", 0, nullptr},
        {"nodot", 0, nullptr},
        {"OTHER.x", 0, nullptr},
        {"\"", 0, nullptr},
        {"\"abc", 0, nullptr},
        {"\"\"", 1, nullptr},
        {"*", 1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BindOperand(w, c.text, o), c.bound) << c.text;
        if (c.bound && c.id) {
            SNMPid id{};
            ReadSNMPid(c.id, id, false);
            EXPECT_EQ(o.Id, id) << c.text;
            EXPECT_EQ(o.IsImmediate, 0) << c.text;
        }
    }
    // Thirty-one components after CONFIG fit, thirty-two do not.
    std::string ids = "CONFIG";
    for (int i = 0; i < 31; ++i)
        ids += ".7";
    EXPECT_EQ(BindOperand(w, ids, o), 1);
    EXPECT_EQ(BindOperand(w, ids + ".7", o), 0);
    Destroy_Config_Dialog(std::move(dialog));
}

TEST(WizardOperands, HexadecimalIdsAndFieldIds)
{
    WizardDialog w;
    w.HexIds = true;
    WizardOperand o;
    // With HexIds the components are read as hexadecimal and joined by '-': "00Ff-0a" gives 0xff
    // and 0x0a after the namespace.
    ASSERT_EQ(BindOperand(w, "CONFIG.00Ff-0a", o), 1);
    EXPECT_EQ(o.Id[1], 0xff);
    EXPECT_EQ(o.Id[2], 0x0a);
    WizardContext context;
    context.Wizard = &w;
    std::string id;
    // Each call binds a new variable, v0 to v10. v10 is the eleventh, number 11, written "b" in
    // hex after "2-", and the text after the name, " 12", is kept.
    for (int i = 0; i < 11; ++i)
        MakeWizardFieldId(id, "v" + std::to_string(i) + " 12", context);
    EXPECT_EQ(id, "2-b 12");
    w.HexIds = false;
    // v10 is already bound, so it keeps number 11, now written in decimal with a dot.
    MakeWizardFieldId(id, "v10", context);
    EXPECT_EQ(id, "2.11");
}

// ---- Actions -------------------------------------------------------------------------

TEST(WizardActions, PlainValues)
{
    struct Case {
        const char* before;  // WIZARD.v's value, nullptr: never set
        const char* line;
        // CUT n keeps the first n characters, and CUT n m removes m characters after them:
        // "abcdef" with 2 3 gives "ab" + "f". A non-numeric m counts as absent, a negative number
        // leaves the value, and an unset value stays unset. CAT and SET with an unset source use
        // "", and a "*" source changes nothing.
        std::optional<std::string> after;
    } cases[] = {
        {"abcdef", "CUT WIZARD.v 2", "ab"},
        {"abcdef", "CUT WIZARD.v 2 3", "abf"},
        {"abcdef", "CUT WIZARD.v 2, 3", "abf"},
        {"abcdef", "CUT WIZARD.v 6", "abcdef"},
        {"abcdef", "CUT WIZARD.v 2 99", "ab"},
        {"abcdef", "CUT WIZARD.v 0", ""},
        {"abcdef", "CUT WIZARD.v 2 x", "ab"},
        {"abcdef", "CUT WIZARD.v -1", "abcdef"},
        {"abcdef", "CUT WIZARD.v 2 -1", "abcdef"},
        {nullptr, "CUT WIZARD.v 0", std::nullopt},
        {"ab", "CAT WIZARD.v \"cd\"", "abcd"},
        {"ab", "CAT WIZARD.v WIZARD.unset", "ab"},
        {nullptr, "CAT WIZARD.v \"cd\"", "cd"},
        {nullptr, "CAT WIZARD.v WIZARD.unset", ""},
        {"ab", "CAT WIZARD.v *", "ab"},
        {"old", "SET WIZARD.v *", "old"},
        {"old", "SET WIZARD.v \"\"", ""},
        {"old", "SET WIZARD.v WIZARD.unset", ""},
        {"old", "SET WIZARD.v \"new\"", "new"},
        {"old", "SET WIZARD.v device.type", "R4100"},
    };
    for (const Case& c : cases) {
        WizardDialog w;
        BindStandardVariables(w);
        // DEVICE.type, id 3.1, for the SET case that copies a standard variable.
        Put(w, "3.1", "R4100");
        WizardOperand o;
        // The first WIZARD variable, so WIZARD.v is 2.1 in every case.
        BindOperand(w, "WIZARD.v", o);
        if (c.before)
            Put(w, "2.1", c.before);
        EXPECT_TRUE(RunLine(w, c.line)) << c.line;
        EXPECT_EQ(Get(w, "2.1"), c.after) << c.line;
    }
}

TEST(WizardActions, LinesThatAreDropped)
{
    WizardDialog w;
    // Each line is refused: a literal or "*" as target, a missing or unbindable source, a CONFIG
    // target with a 0 in its id, a CPY from a literal or "*", or an unclosed quote.
    for (const char* line : {"SET \"lit\" \"x\"", "SET * \"x\"", "SET WIZARD.a", "SET WIZARD.a bad",
                             "SET CONFIG.1.4.0.2 \"x\"", "CAT WIZARD.a", "CUT WIZARD.a", "CUT WIZARD.a x",
                             "DEL \"lit\"", "DEL WIZARD.a bad", "CPY WIZARD.a \"lit\"", "CPY WIZARD.a *",
                             "CPY WIZARD.a", "CPY WIZARD.a CONFIG.1.0.2", "SET WIZARD.a \"open"})
        EXPECT_FALSE(RunLine(w, line)) << line;
    // No refused line left anything in the tree.
    EXPECT_TRUE(w.SNMPTree.Subs.empty());
}

// The rows of table 1.4.1 as "row:col=value" texts.
std::string Rows(const WizardDialog& w)
{
    // Table 1.4.1 of CONFIG, read as row index, then each cell as column=value, with "-" for a
    // cell without a value.
    const SNMPNode* table = FindSNMPNode(w.SNMPTree, MakeSNMPid("1.1.4.1"));
    if (!table)
        return "none";
    std::string text;
    for (const auto& row : table->Subs) {
        text += "[" + std::to_string(row.index);
        for (const auto& cell : row.node->Subs)
            text += " " + std::to_string(cell.index) + "=" + cell.node->Value.value_or("-");
        text += "]";
    }
    return text;
}

TEST(WizardActions, TableSetFindsTheRowByItsKey)
{
    WizardDialog w;
    // Without a dialog the key goes in column 1 and the values in columns 2, 3 and so on. The
    // second line finds row k1 by its key and rewrites it, an unset source giving "" in column 3;
    // "*" for k2 skips column 2.
    EXPECT_TRUE(RunLine(w, "SET CONFIG.1.4.1 \"k1\" \"one\""));
    EXPECT_TRUE(RunLine(w, "SET CONFIG.1.4.1 \"k1\" \"uno\" WIZARD.unset"));
    EXPECT_TRUE(RunLine(w, "SET CONFIG.1.4.1 \"k2\" * \"two\""));
    EXPECT_EQ(Rows(w), "[1 1=k1 2=uno 3=][2 1=k2 3=two]");
    const SNMPNode* table = FindSNMPNode(w.SNMPTree, MakeSNMPid("1.1.4.1"));
    EXPECT_EQ(table->Type, SNMPNodeTable);
    EXPECT_EQ(table->Sub(1)->Sub(1)->Type, SNMPNodeCell);
    // A table node takes a single source as a key too.
    EXPECT_TRUE(RunLine(w, "SET CONFIG.1.4.1 \"k3\""));
    EXPECT_EQ(Rows(w), "[1 1=k1 2=uno 3=][2 1=k2 3=two][3 1=k3]");
    // No key: nothing.
    EXPECT_TRUE(RunLine(w, "SET CONFIG.1.4.1 * \"x\""));
    EXPECT_EQ(Rows(w), "[1 1=k1 2=uno 3=][2 1=k2 3=two][3 1=k3]");
}

TEST(WizardActions, TableColumnsComeFromTheDescription)
{
    auto dialog = ModelDialog();
    WizardDialog w;
    w.Config = dialog.get();
    // The description gives table 1.4.1 columns 3 and 5, so a value past the second is dropped,
    // and k1's row is rewritten, not added.
    EXPECT_TRUE(RunLine(w, "SET CONFIG.1.4.1 \"k1\" \"one\""));
    EXPECT_TRUE(RunLine(w, "SET CONFIG.1.4.1 \"k1\" \"uno\""));
    EXPECT_TRUE(RunLine(w, "SET CONFIG.1.4.1 \"k2\" \"two\" \"no third column: 3\""));
    EXPECT_EQ(Rows(w), "[1 3=k1 5=uno][2 3=k2 5=two]");
    // Deleting k1 moves k2's row down to index 1.
    EXPECT_TRUE(RunLine(w, "DEL CONFIG.1.4.1 \"k1\""));
    EXPECT_EQ(Rows(w), "[1 3=k2 5=two]");
    // Only CONFIG tables are looked up in the description.
    EXPECT_TRUE(RunLine(w, "SET CONFIG.4 \"k\" \"v\""));
    // TABLE 4 has the single column 7, so the key lands at 1.4.1.7.
    EXPECT_EQ(Get(w, "1.4.1.7"), "k");
    WizardOperand o;
    for (const char* name : {"WIZARD.a", "WIZARD.b", "WIZARD.c"})
        BindOperand(w, name, o);
    // WIZARD.d is variable 4, id 2.4, the same digits as TABLE 4, but WIZARD tables take the plain
    // columns 1 and 2.
    EXPECT_TRUE(RunLine(w, "SET WIZARD.d \"k\" \"v\""));
    EXPECT_EQ(Get(w, "2.4.1.1"), "k");
    EXPECT_EQ(Get(w, "2.4.1.2"), "v");
    Destroy_Config_Dialog(std::move(dialog));
}

TEST(WizardActions, DelByKeyMovesLaterRowsDown)
{
    struct Case {
        const char* line;
        const char* rows;
    } cases[] = {
        {"DEL CONFIG.1.4.1 \"b\"", "[1 1=a][2 1=c][4 1=e]"},
        {"DEL CONFIG.1.4.1 \"a\"", "[1 1=b][2 1=c][4 1=e]"},
        {"DEL CONFIG.1.4.1 \"e\"", "[1 1=a][2 1=b][3 1=c]"},
        {"DEL CONFIG.1.4.1 \"x\"", "[1 1=a][2 1=b][3 1=c][5 1=e]"},
        {"DEL CONFIG.1.4.1 *", "[1 1=a][2 1=b][3 1=c][5 1=e]"},
        {"DEL CONFIG.1.4.1.2", "[1 1=a][3 1=c][5 1=e]"},
        {"DEL CONFIG.1.4.1.5", "[1 1=a][2 1=b][3 1=c]"},
        {"DEL CONFIG.1.4.1", "none"},
        {"DEL CONFIG.1.4.9 \"a\"", "[1 1=a][2 1=b][3 1=c][5 1=e]"},
        {"DEL CONFIG.1.9.9.9", "[1 1=a][2 1=b][3 1=c][5 1=e]"},
    };
    for (const Case& c : cases) {
        WizardDialog w;
        // Rows 1, 2, 3 and 5 hold "a", "b", "c" and "e"; row 4 is missing on purpose.
        for (const char* row : {"1", "2", "3", "5"})
            Put(w, ("1.1.4.1." + std::string(row) + ".1").c_str(), row[0] == '5' ? "e" : std::string(1, 'a' + row[0] - '1').c_str());
        // Deleting by key shifts each later row down one index: removing b turns 3 into 2 and 5
        // into 4. Deleting by row index leaves the gap, an unknown key or "*" deletes nothing, and
        // each line still runs.
        EXPECT_TRUE(RunLine(w, c.line)) << c.line;
        EXPECT_EQ(Rows(w), c.rows) << c.line;
    }
    // The last child gone, the parent's count shrinks.
    WizardDialog w;
    WizardOperand o;
    // a and b become 2.1 and 2.2, b being the last child of node 2.
    BindOperand(w, "WIZARD.a", o);
    BindOperand(w, "WIZARD.b", o);
    Put(w, "2.1", "x");
    Put(w, "2.2", "y");
    EXPECT_TRUE(RunLine(w, "DEL WIZARD.b"));
    EXPECT_EQ(FindSNMPNode(w.SNMPTree, MakeSNMPid("2"))->NSubs(), 2);
}

TEST(WizardActions, CpyMakesTheSourceAndCopiesDeep)
{
    WizardDialog w;
    Put(w, "1.1.4.1.1.1", "a");
    Put(w, "1.1.4.1.2.1", "b");
    Put(w, "2.1.7", "old child");
    // The target comes first and the source second. The target's old children, such as 2.1.7, are
    // dropped before the source's subtree is copied in.
    ASSERT_TRUE(RunLine(w, "CPY WIZARD.a CONFIG.1.4.1"));
    EXPECT_EQ(Get(w, "2.1.1.1"), "a");
    EXPECT_EQ(Get(w, "2.1.2.1"), "b");
    EXPECT_EQ(Get(w, "2.1.7"), std::nullopt);
    // A deep copy: changing the source leaves the copy.
    Put(w, "1.1.4.1.1.1", "changed");
    EXPECT_EQ(Get(w, "2.1.1.1"), "a");
    // A missing source is made, and the copy is empty.
    ASSERT_TRUE(RunLine(w, "CPY CONFIG.1.7.1 WIZARD.missing"));
    EXPECT_NE(FindSNMPNode(w.SNMPTree, MakeSNMPid("2.2")), nullptr);
    EXPECT_NE(FindSNMPNode(w.SNMPTree, MakeSNMPid("1.1.7.1")), nullptr);
    EXPECT_EQ(Get(w, "1.1.7.1"), std::nullopt);
    // Into its own subtree and out of it.
    ASSERT_TRUE(RunLine(w, "CPY CONFIG.1.4.1.2 CONFIG.1.4.1"));
    EXPECT_EQ(Get(w, "1.1.4.1.2.1.1"), "changed");
    ASSERT_TRUE(RunLine(w, "CPY CONFIG.1.4 CONFIG.1.4.1.2.1"));
    EXPECT_EQ(Get(w, "1.1.4.1"), "changed");
}

// RunActions skips an action when one of its conditions holds, checked when its turn comes, after
// the earlier actions. Here b is skipped because a is already "1". c runs, since a is not "9" and
// b was never set. The CAT then doubles a to "11".
TEST(WizardActions, RunActionsSkipsActionsWhoseConditionsHold)
{
    WizardDialog w;
    WizardActionList list;
    AppendAction(list, ParseSETAction(w, "WIZARD.a \"1\""));
    AppendAction(list, ParseSETAction(w, "WIZARD.b \"2\""));
    AddCondition(list.back()->Conditions, ParseCondition(w, "WIZARD.a \"1\" EQUAL"));
    AppendAction(list, ParseSETAction(w, "WIZARD.c \"3\""));
    AddCondition(list.back()->Conditions, ParseCondition(w, "WIZARD.a \"9\" EQUAL"));
    AddCondition(list.back()->Conditions, ParseCondition(w, "WIZARD.b * EXISTS"));
    AppendAction(list, ParseCATAction(w, "WIZARD.a WIZARD.a"));
    RunActions(w, list);
    EXPECT_EQ(Get(w, "2.1"), "11");
    EXPECT_EQ(Get(w, "2.2"), std::nullopt);
    EXPECT_EQ(Get(w, "2.3"), "3");
}

// ---- Reading a body ------------------------------------------------------------------

TEST(WizardBody, OpenFailureGoesToTheHookAndReadsNothing)
{
    WizardDialog w;
    std::string error;
    w.Hooks.openFailed = [&](const std::string& text) { error = text; };
    // The hook receives the system's error text, the call returns 0 and no page is read.
    EXPECT_EQ(ParseWizard(w, "/nonexistent/x.WIZ", 0, {}), 0);
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(w.PageCnt, 0);
}

TEST(WizardBody, LineCountAfterASecondThenHidden)
{
    // Twenty fields after a WIZARD header line and a SECTION.
    std::string body = "WIZARD w \"W\" * ORTEL\nSECTION\n";
    for (int i = 0; i < 20; ++i)
        body += "STATIC_TEXT \"t\"\n";
    TempFile file(body, ".WIZ");
    WizardDialog w;
    SteppingClock clock(300);
    std::vector<int> shown;
    int hidden = 0;
    w.Hooks.showLines = [&](int lines) { shown.push_back(lines); };
    w.Hooks.hide = [&] { ++hidden; };
    // Reading starts just past the header line, at SECTION, as a caller would start after having
    // read the header.
    ASSERT_EQ(ParseWizard(w, file.Path(), static_cast<long>(body.find('\n') + 1), {}), 1);
    // Every fourth line (1200 ms) the box shows the lines read so far.
    EXPECT_EQ(shown, (std::vector<int>{4, 8, 12, 16, 20}));
    EXPECT_EQ(hidden, 1);
    ASSERT_EQ(w.PageCnt, 1);
    EXPECT_EQ(w.Pages[0]->Fields.size(), 20u);
}

TEST(WizardBody, PagePlacementAndUnknownLines)
{
    const std::string body =
        "SECTION first page\n"
        "ENTRYFIELD_TEXT a\n"
        "   HIDDEN 1\n"
        "SEPARATOR\n"
        "WHATEVER x, y\n"
        "SELECTION_LIST s 12\n"
        "   ITEM_TEXT \"one\", \"two\"\n";
    TempFile file(body, ".WIZ");
    WizardDialog w;
    testing::internal::CaptureStderr();
    // The unknown line is reported on stderr with the file offset in brackets, here the start of
    // the line after it, and reading goes on.
    ASSERT_EQ(ParseWizard(w, file.Path(), 0, {}), 1);
    const std::string where = std::to_string(body.find("SELECTION_LIST"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[" + where + "] WHATEVER ??  x, y\n");
    ASSERT_EQ(w.PageCnt, 1);
    // The text after SECTION becomes the page's Rest, leading blank included.
    EXPECT_EQ(w.Pages[0]->Rest, " first page");
    const FieldList& f = w.Pages[0]->Fields;
    ASSERT_EQ(f.size(), 3u);
    // The first field hangs 3 below the form's top and each later field 3 below the one before.
    // HIDDEN is an attribute of a, and the SEPARATOR makes the second field.
    EXPECT_EQ(f[0]->Placement.top, (Attachment{Attachment::ToForm, 0, 3, nullptr}));
    EXPECT_EQ(f[1]->Placement.top, (Attachment{Attachment::ToField, 0, 3, f[0].get()}));
    EXPECT_EQ(f[2]->Placement.top, (Attachment{Attachment::ToField, 0, 3, f[1].get()}));
    EXPECT_EQ(f[2]->Placement.left, (Attachment{Attachment::ToForm, 0, 3, nullptr}));
    EXPECT_EQ(f[2]->Placement.right, (Attachment{Attachment::ToForm, 0, 3, nullptr}));
    // The selection list is attached to both sides of the form, 336 wide and managed.
    EXPECT_EQ(f[2]->Placement.width, 336);
    EXPECT_TRUE(f[2]->Placement.managed);
    EXPECT_EQ(f[0]->SNMPId, MakeSNMPid("2.1"));
    // The separator takes no variable number, so s is 2.2 right after a's 2.1.
    EXPECT_EQ(f[2]->SNMPId, MakeSNMPid("2.2"));
}

}  // namespace

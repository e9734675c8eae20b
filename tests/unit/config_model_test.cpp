// The configuration dialog as a model, without a display: placement plans,
// instances, aliases, the device's address and password fields, the
// language fallback, lookup, progress, write-back and the small text tools.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/field.h"
#include "config/fieldblock.h"
#include "config/fieldlist.h"
#include "config/fields/fieldtypes.h"
#include "config/helpkey.h"
#include "config/wordwrap.h"
#include "tests/support/config_dialog_script.h"
#include "tests/support/program_state.h"
#include "tests/support/step_clock.h"
#include "util/help.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

// A field from CreateConfigField with its layout inputs set: in these tests Arrange 1 gives a
// half-width column, 0 a full-width row, and Hidden keeps the field out of the managed layout.
std::unique_ptr<ConfigField> Field(int arrange = 0, bool hidden = false)
{
    auto f = CreateConfigField();
    f->Arrange = arrange;
    f->Hidden = hidden;
    return f;
}

// An AtPosition attachment at p with offset 0 and no field; the tests use it for column edges such
// as 1, 49, 98, 99 and 100.
Attachment Pos(int p)
{
    return {Attachment::AtPosition, p, 0, nullptr};
}
// Attached to the form's side with offset 3: the expected top of a section's first row and bottom
// of its last column.
Attachment FormSide()
{
    return {Attachment::ToForm, 0, 3, nullptr};
}
// Attached to field f with offset 3: the top of a field placed in the row under f.
Attachment Below(const ConfigField* f)
{
    return {Attachment::ToField, 0, 3, f};
}

// Appends fields to a section list as the dialog does and returns them.
struct Section {
    FieldList list;
    // Half-row state that AttachField reads and updates on every call, kept here between the
    // fields of one section as the dialog keeps it.
    int half = 0;
    // The defaults base 100 and 460 pixels are what the expected numbers below are worked from;
    // the raw pointer is taken before the move, because the list owns the field afterwards.
    ConfigField* Add(std::unique_ptr<ConfigField> f, bool layout = true, bool bottom = false, int base = 100,
                     int pixels = 460)
    {
        ConfigField* raw = f.get();
        AttachField(list, std::move(f), half, layout, base, pixels, bottom);
        return raw;
    }
};

TEST(Placement, HalfWidthRows)
{
    Section s;
    ConfigField* a = s.Add(Field(1));
    ConfigField* b = s.Add(Field(1));
    ConfigField* c = s.Add(Field(1));
    // The first fills 1 to 49 at the top, the second 49 to 98 beside it, the
    // third starts a new row below the first.
    EXPECT_EQ(a->Placement.left, Pos(1));
    EXPECT_EQ(a->Placement.right, Pos(49));
    EXPECT_EQ(a->Placement.top, FormSide());
    EXPECT_EQ(b->Placement.left, Pos(49));
    EXPECT_EQ(b->Placement.right, Pos(98));
    EXPECT_EQ(b->Placement.top, FormSide());
    EXPECT_EQ(c->Placement.left, Pos(1));
    EXPECT_EQ(c->Placement.right, Pos(49));
    EXPECT_EQ(c->Placement.top, Below(a));
    // 225 is 460 * 49 / 100 in integer arithmetic, the pixel width that goes with a right edge at
    // 49.
    EXPECT_EQ(a->Placement.width, 225);
    EXPECT_TRUE(a->Placement.managed);
}

TEST(Placement, FullWidthAndHalfAfterIt)
{
    Section s;
    ConfigField* half = s.Add(Field(1));  // the state is now 1
    ConfigField* full = s.Add(Field(0));
    ConfigField* next = s.Add(Field(1));
    EXPECT_EQ(full->Placement.left, Pos(1));
    EXPECT_EQ(full->Placement.right, Pos(99));
    EXPECT_EQ(full->Placement.top, Below(half));
    // 455 is 460 * 99 / 100, the same rule as the half column's with the right edge at 99.
    EXPECT_EQ(full->Placement.width, 455);
    // A half-width field after a full-width one starts a row below it, even
    // though the half-row state is 1.
    EXPECT_EQ(next->Placement.left, Pos(1));
    EXPECT_EQ(next->Placement.top, Below(full));
    EXPECT_EQ(s.half, 1);
}

// A hidden field keeps its place in the list, so the count is 3, but the next shown field attaches
// below the last shown one instead of below it.
TEST(Placement, HiddenFieldsAreCountedNeverManagedNorAttachedTo)
{
    Section s;
    ConfigField* shown = s.Add(Field());
    ConfigField* hidden = s.Add(Field(0, true));
    ConfigField* after = s.Add(Field());
    EXPECT_EQ(s.list.size(), 3u);
    EXPECT_FALSE(hidden->Placement.managed);
    EXPECT_EQ(after->Placement.top, Below(shown));
}

TEST(Placement, ModelDialogsAreOnlyAppended)
{
    Section s;
    // With layout false the field is only appended: nothing is planned and the half-row state
    // stays 0.
    ConfigField* f = s.Add(Field(1), false);
    // The second append is expected to return 2, the number of fields then in the list.
    EXPECT_EQ(AttachField(s.list, Field(), s.half, false, 100, 460, false), 2);
    EXPECT_FALSE(f->Placement.planned);
    EXPECT_EQ(s.half, 0);
}

TEST(Placement, OnlyTheLastColumnIsAttachedToTheBottom)
{
    // Base 70 with 400 pixels: the right edge becomes 69 and the width 400 * 69 / 100, which is
    // 276.
    Section s;
    ConfigField* a = s.Add(Field(), true, true, 70, 400);
    EXPECT_EQ(a->Placement.bottom, FormSide());
    // Adding a second bottom-attached field takes the bottom attachment away from the first,
    // leaving it the empty Attachment{}.
    ConfigField* b = s.Add(Field(), true, true, 70, 400);
    EXPECT_EQ(a->Placement.bottom, Attachment{});
    EXPECT_EQ(b->Placement.bottom, FormSide());
    EXPECT_EQ(b->Placement.right, Pos(69));
    EXPECT_EQ(b->Placement.width, 400 * 69 / 100);
}

// ---- Descriptions read into a dialog -------------------------------------------------

class TempDescription {
public:
    explicit TempDescription(const std::string& text)
    {
        // mkstemps with a suffix length of 4 fills only the XXXXXX and keeps the .DSC ending; the
        // descriptor is closed and the text is written by name instead.
        char pattern[] = "/tmp/ortel-modelXXXXXX.DSC";
        int fd = mkstemps(pattern, 4);
        path_ = pattern;
        ::close(fd);
        std::ofstream(path_, std::ios::binary) << text;
    }
    // The file is removed when the object goes out of scope, so Build's dialog must have read all
    // of it by the time Create_Config_Dialog returns.
    ~TempDescription() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct Built {
    std::unique_ptr<ConfigDialog> dialog;
    std::vector<std::string> messages;
};

Built Build(const std::string& text, bool gui = false)
{
    TempDescription file(text);
    Built built;
    // The sink captures built by reference; it is emptied right after creation so that no later
    // message is written into a Built that has already been returned.
    SetDescMessageSink([&](const std::string& m) { built.messages.push_back(m); });
    built.dialog = Create_Config_Dialog(file.Path(), -1, 0, gui, false, nullptr);
    SetDescMessageSink(nullptr);
    return built;
}

// Group frames are skipped while the fields inside a group are still visited, so a grouped field
// counts among the top fields.
std::vector<ConfigField*> TopFields(ConfigDialog& dialog)
{
    std::vector<ConfigField*> fields;
    ForEachTopField(dialog, [&](ConfigField& f) {
        if (f.Type != CfgFrameField)
            fields.push_back(&f);
    });
    return fields;
}

// Deriving from ProgramStateTest puts back the settings these tests change, such as LanguageName,
// before and after each test.
class DescriptionTest : public ProgramStateTest {
protected:
};

TEST_F(DescriptionTest, InstancesCountTopLevelFieldsWithOneId)
{
    // Instances count per id across top fields of any type: the text and the numeric field on
    // 1.2.3 get 1 and 2 and the grouped one gets 3, while fields without an id all keep 1.
    Built b = Build("VERSION \"R 1.0\" English\nSECTION s, c\n"
                    "ENTRYFIELD_TEXT 1.2.3\nENTRYFIELD_NUMERIC 1.2.3\nENTRYFIELD_TEXT\nENTRYFIELD_TEXT\n"
                    "TABLE 1.5\nNUM_COLUMNS 1\nENTRYFIELD_TEXT 1\nGROUP g\nENTRYFIELD_TEXT 1.2.3\n");
    auto fields = TopFields(*b.dialog);
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0]->Instance, 1);
    EXPECT_EQ(fields[1]->Instance, 2);
    EXPECT_EQ(fields[2]->Instance, 1);  // empty ids keep 1
    EXPECT_EQ(fields[3]->Instance, 1);
    EXPECT_EQ(fields[5]->Instance, 3);  // in a group, still top level
    EXPECT_EQ(FindConfigField(*b.dialog, MakeSNMPid("1.2.3"), 2), fields[1]);
    EXPECT_EQ(FindConfigField(*b.dialog, MakeSNMPid("1.2.3"), 3), fields[5]);
    EXPECT_EQ(FindConfigField(*b.dialog, MakeSNMPid("1.2.3"), 4), nullptr);
    // The table's column is never found.
    ASSERT_EQ(fields[4]->Columns.size(), 1u);
    // A column's id is the table's id followed by its own, so 1.5 and 1 give 1.5.1.
    EXPECT_EQ(fields[4]->Columns[0]->SNMPId, MakeSNMPid("1.5.1"));
    EXPECT_EQ(FindConfigField(*b.dialog, MakeSNMPid("1.5.1"), 1), nullptr);
    EXPECT_EQ(FindConfigField(*b.dialog, MakeSNMPid("1.5.1"), 0), nullptr);
}

TEST_F(DescriptionTest, AliasesSortedEqualNamesInArrivalOrder)
{
    // Aliases are sorted by name with ties left in file order, so the two a aliases list 1.2
    // before 1.3.
    Built b = Build("VERSION \"R 1.0\"\nSECTION s, c\n"
                    "ENTRYFIELD_TEXT 1.1\n ALIAS b\nENTRYFIELD_TEXT 1.2\n ALIAS a\nENTRYFIELD_TEXT 1.3\n ALIAS a\n");
    ASSERT_EQ(b.dialog->Aliases.size(), 3u);
    EXPECT_EQ(b.dialog->Aliases[0].Name, "a");
    EXPECT_EQ(b.dialog->Aliases[0].Id, MakeSNMPid("1.2"));
    EXPECT_EQ(b.dialog->Aliases[1].Id, MakeSNMPid("1.3"));
    EXPECT_EQ(b.dialog->Aliases[2].Name, "b");
    SNMPid id = MakeSNMPid("9");
    // Text after the alias name is appended to its id: b is 1.1, so b.2.3 resolves to 1.1.2.3.
    EXPECT_TRUE(ResolveConfigAlias(*b.dialog, "b.2.3", id));
    EXPECT_EQ(id, MakeSNMPid("1.1.2.3"));
    EXPECT_TRUE(ResolveConfigAlias(*b.dialog, "a", id));
    EXPECT_EQ(id, MakeSNMPid("1.2"));
    EXPECT_FALSE(ResolveConfigAlias(*b.dialog, "c.1", id));
    // Names compare case-sensitively, so A finds nothing.
    EXPECT_FALSE(ResolveConfigAlias(*b.dialog, "A", id));
    EXPECT_EQ(id, MakeSNMPid("1.2"));  // untouched on failure
}

TEST_F(DescriptionTest, FiveAddressFieldsOfSixAndTheLastPassword)
{
    std::string text = "VERSION \"R 1.0\"\nSECTION s, c\n";
    // Six very important address fields, of which only the first five are kept.
    for (int i = 1; i <= 6; ++i)
        text += "ENTRYFIELD_IPADDRESS 1." + std::to_string(i) + "\n VERY_IMPORTANT 1\n";
    text += "ENTRYFIELD_IPADDRESS 1.7\n";                        // not important
    text += "ENTRYFIELD_TEXT 2.1\n HIDDEN 1\n VERY_IMPORTANT 1\n";  // a password
    text += "ENTRYFIELD_TEXT 2.2\n HIDDEN 1\n VERY_IMPORTANT 1\n";  // the last one wins
    text += "READONLY_TEXT 2.3\n HIDDEN 1\n VERY_IMPORTANT 1\n";    // read-only: not masked
    text += "ENTRYFIELD_NUMBERS 2.4\n HIDDEN 1\n VERY_IMPORTANT 1\n";
    text += "ENTRYFIELD_TEXT 2.5\n VERY_IMPORTANT 1\n";
    Built b = Build(text);
    ASSERT_EQ(b.dialog->IPFields.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b.dialog->IPFields[i]->SNMPId, MakeSNMPid("1." + std::to_string(i + 1)));
    ASSERT_NE(b.dialog->PasswdField, nullptr);
    // 2.2 is the last hidden, very important entry text; the read-only field, the numbers field
    // and the unhidden text after it do not replace it.
    EXPECT_EQ(b.dialog->PasswdField->SNMPId, MakeSNMPid("2.2"));
}

TEST_F(DescriptionTest, FieldsNoSectionTakesAreDroppedBeforeAnythingNamesThem)
{
    // Everything before the first SECTION is discarded along with its very important mark, its
    // alias and its table, so the later field with id 2 stands alone.
    Built b = Build("VERSION \"R 1.0\"\nENTRYFIELD_IPADDRESS 1.1\n VERY_IMPORTANT 1\n ALIAS early\n"
                    "TABLE 1.9\nENTRYFIELD_TEXT 1\nSECTION s, c\nENTRYFIELD_TEXT 2\n");
    EXPECT_TRUE(b.dialog->IPFields.empty());
    EXPECT_TRUE(b.dialog->Aliases.empty());
    auto fields = TopFields(*b.dialog);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->SNMPId, MakeSNMPid("2"));  // not a column of the dropped table
}

TEST_F(DescriptionTest, EnglishFallbackWhenNoBlockFitsTheLanguage)
{
    // The first field comes before any VERSION block and is never counted; each language block
    // carries its own section.
    const std::string text = "ENTRYFIELD_TEXT 9.9\nVERSION \"R 1.0\" Deutsch\nSECTION Allgemein, Basis\n"
                             "ENTRYFIELD_TEXT 1.1\nVERSION \"R 1.0\" English\nSECTION General, Basic\n"
                             "ENTRYFIELD_TEXT 1.1\nENTRYFIELD_TEXT 1.2\n";
    ProgramSettings().LanguageName = "Francais";
    // With no block for Francais the English one is used, and the setting itself is changed to
    // English; the fixture puts it back.
    Built b = Build(text);
    EXPECT_EQ(ProgramSettings().LanguageName, "English");
    ASSERT_EQ(b.dialog->Classes.size(), 1u);
    EXPECT_EQ(b.dialog->Classes[0]->Name, "Basic");
    // Two fields: 1.1 and 1.2 of the English block.
    EXPECT_EQ(TopFields(*b.dialog).size(), 2u);

    ProgramSettings().LanguageName = "Deutsch";
    b = Build(text);
    EXPECT_EQ(ProgramSettings().LanguageName, "Deutsch");
    EXPECT_EQ(b.dialog->Classes[0]->Name, "Basis");

    // A block without a language is active for everyone: no fallback.
    ProgramSettings().LanguageName = "Italiano";
    b = Build("VERSION \"R 1.0\"\nSECTION a, b\n");
    EXPECT_EQ(ProgramSettings().LanguageName, "Italiano");
}

TEST_F(DescriptionTest, InitDataIsReadRawAndOnlyOnce)
{
    ProgramSettings().LanguageName = "Dutch";  // no block: a second pass
    // Inside INIT_DATA, lines are values, not description: a semicolon stays part of the value,
    // and SECTION x, y adds no class.
    Built b = Build("VERSION \"R 1.0\" English\nSECTION s, c\nENTRYFIELD_TEXT 1.1\nINIT_DATA\n"
                    "1.1 = first ; not a remark\nSECTION x, y\n# 1.2 = no comment\n<1.5>\n(1.5.1.1) = cell\n");
    EXPECT_EQ(GetSNMPValue(b.dialog->InitTree, MakeSNMPid("1.1")).value_or("?"), "first ; not a remark");
    EXPECT_EQ(GetSNMPValue(b.dialog->InitTree, MakeSNMPid("1.5.1.1")).value_or("?"), "cell");
    EXPECT_EQ(b.dialog->Classes.size(), 1u);
    // The class count stays at one and nothing is reported, even though Dutch forces a second
    // pass.
    EXPECT_TRUE(b.messages.empty());
}

TEST_F(DescriptionTest, UnknownKeywordsAreReported)
{
    // Only FROBNICATE is reported, as the keyword, " ** " and the rest of its line; MODULE and
    // SECTION_PLUGIN pass silently.
    Built b = Build("VERSION \"R 1.0\"\nSECTION s, c\nFROBNICATE 1, 2\nMODULE x\nSECTION_PLUGIN p\n");
    ASSERT_EQ(b.messages.size(), 1u);
    EXPECT_EQ(b.messages[0], "FROBNICATE ** 1, 2\n");
}

TEST_F(DescriptionTest, GroupsPlanTheirFieldsInsideTheFrame)
{
    // Built with gui set to true, unlike the other descriptions here.
    Built b = Build("VERSION \"R 1.0\"\nSECTION s, c\nGROUP Title\nENTRYFIELD_TEXT 1.1\nENTRYFIELD_TEXT 1.2\n"
                    "GROUP_LOGO 2\nENTRYFIELD_TEXT 1.3\nGROUP_LOGO 1\nENTRYFIELD_TEXT 1.4\nGROUP_END\n"
                    "GROUP_LOGO\nENTRYFIELD_TEXT 1.5\n",
                    true);
    ConfigSection& section = *b.dialog->Classes[0]->Sections[0];
    ASSERT_EQ(section.Groups.size(), 3u);  // GROUP_LOGO without a number makes none
    ConfigGroup& titled = *section.Groups[0];
    ConfigGroup& logo = *section.Groups[1];
    ConfigGroup& plain = *section.Groups[2];
    EXPECT_EQ(titled.TitleKind, 1);
    EXPECT_EQ(logo.TitleKind, 2);
    EXPECT_EQ(plain.TitleKind, 0);
    const FieldPlacement& first = titled.Fields[0]->Placement;
    // The first field of a titled group hangs from the title with offset 3 and spans from the
    // frame's side to position 100.
    EXPECT_EQ(first.top, (Attachment{Attachment::ToTitle, 0, 3, nullptr}));
    EXPECT_EQ(first.left, FormSide());
    EXPECT_EQ(first.right, Pos(100));
    EXPECT_EQ(first.width, 415);
    EXPECT_EQ(titled.Fields[1]->Placement.top, Below(titled.Fields[0].get()));
    const FieldPlacement& beside = logo.Fields[0]->Placement;
    EXPECT_EQ(beside.left, (Attachment{Attachment::ToLogo, 0, 3, nullptr}));
    EXPECT_EQ(beside.top, FormSide());
    EXPECT_GT(GroupLogoWidth(logo), 4);
    EXPECT_EQ(beside.width, (437 - GroupLogoWidth(logo)) * 95 / 100);
    EXPECT_EQ(plain.Fields[0]->Placement.top, FormSide());
    // The frames follow each other in the section, the last field after them.
    ASSERT_EQ(section.Fields.size(), 4u);
    EXPECT_EQ(section.Fields[1]->Placement.top, Below(section.Fields[0].get()));
    EXPECT_EQ(section.Fields[3]->Placement.top, Below(section.Fields[2].get()));
}

TEST_F(DescriptionTest, MissingFileGivesADialogWithoutClasses)
{
    // A missing file still yields a dialog object, only without classes; Destroy_Config_Dialog
    // takes it back by move.
    auto dialog = Create_Config_Dialog("/nonexistent/x.DSC", 0, 0, false, false, nullptr);
    EXPECT_TRUE(dialog->Classes.empty());
    Destroy_Config_Dialog(std::move(dialog));
}

// ---- Progress -----------------------------------------------------------------------

TEST_F(DescriptionTest, ProgressAppearsAfterTwoSecondsInFivePercentSteps)
{
    // 1000 lines at 10 ms each take 10 s; the box may appear only after 2 s, about 200 lines or 20
    // percent in, hence a first value between 15 and 25.
    std::string text = "VERSION \"R 1.0\"\nSECTION s, c\n";
    for (int i = 0; i < 1000; ++i)
        text += "STATIC_TEXT \"line " + std::to_string(1000 + i) + "\"\n";
    std::vector<int> shown;
    int hidden = 0;
    {
        // The clock sits in an inner scope, so it is uninstalled before the assertions and before
        // the second part installs its own.
        SteppingClock clock(10);  // ten milliseconds a line
        ScriptConfigDialogUi ui;
        ui.showProgress = [&](int p) { shown.push_back(p); };
        ui.hideProgress = [&] { ++hidden; };
        Build(text);
    }
    // Two seconds pass after some 200 lines, about a fifth of the file.
    ASSERT_FALSE(shown.empty());
    EXPECT_GE(shown.front(), 15);
    EXPECT_LE(shown.front(), 25);
    // From about 20 to 100 percent in steps of 5 there are at most 18 values, under the limit of
    // 20.
    EXPECT_LE(shown.size(), 20u);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i] % 5, 0);
        EXPECT_GT(shown[i], shown[i - 1]);
    }
    EXPECT_EQ(shown.back(), 100);
    // The box is hidden exactly once, when reading ends.
    EXPECT_EQ(hidden, 1);

    // A small file is read before the box would appear; an empty one too.
    shown.clear();
    // A step of 0 means the clock never advances, so the two-second mark is never reached and no
    // box appears.
    SteppingClock stopped(0);
    {
        ScriptConfigDialogUi ui;
        ui.showProgress = [&](int p) { shown.push_back(p); };
        ui.hideProgress = [] {};
        Build("VERSION \"R 1.0\"\n");
        Build("");
    }
    EXPECT_TRUE(shown.empty());
}

// ---- Write-back ----------------------------------------------------------------------

// A field whose shown form loses something: it shows its value in upper
// case and stores what it shows.
class UpperField : public ConfigField {
public:
    // Show upper-cases and Store writes the shown text, so a value that reaches the output with
    // its case unchanged must have come from the device tree, not from the field.
    UpperField() : ConfigField(CfgEntryField) { SNMPId = MakeSNMPid("1.1"); }
    std::string GetActValProc() const override { return shown; }
    std::string shown;

protected:
    void Show(const SNMPNode& tree) override
    {
        // A tree without 1.1 shows DEFAULT.
        shown = GetSNMPValue(tree, SNMPId).value_or("DEFAULT");
        for (char& c : shown)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    bool Edit(std::string_view text) override
    {
        shown = text;
        return true;
    }
    void Reset() override { shown = "RESET"; }
    bool WriteAct(std::string_view text) override
    {
        // A refused change item leaves shown as it was and reports false.
        if (text == "refused")
            return false;
        shown = text;
        return true;
    }
    void Store(SNMPNode& tree) override { PutSNMPTree(tree, std::string_view(shown), SNMPId); }
};

TEST(WriteBack, UnchangedFieldsWriteWhatCameChangedOnesWhatTheyShow)
{
    SNMPNode device;
    PutSNMPTree(device, std::string_view("mixed Case"), MakeSNMPid("1.1"));
    // Each case builds a fresh field, fills it from the device or from an empty tree, applies its
    // change and reads what WriteProc writes; unchanged writes mixed Case as it came rather than
    // MIXED CASE as shown, a refused change item counts as no change, and not sent has nothing to
    // keep, so it writes the shown DEFAULT.
    struct Case {
        const char* name;
        bool sent;
        std::function<void(UpperField&)> change;
        const char* written;
    } cases[] = {
        {"unchanged", true, [](UpperField&) {}, "mixed Case"},
        {"edited", true, [](UpperField& f) { f.UserEdit("typed"); }, "typed"},
        {"reset", true, [](UpperField& f) { f.ResetProc(); }, "RESET"},
        {"change item", true, [](UpperField& f) { f.WriteActProc("by switch"); }, "by switch"},
        {"refused change item", true, [](UpperField& f) { f.WriteActProc("refused"); }, "mixed Case"},
        {"not sent", false, [](UpperField&) {}, "DEFAULT"},
    };
    for (const Case& c : cases) {
        UpperField field;
        SNMPNode empty;
        field.PrintProc(c.sent ? device : empty);
        c.change(field);
        SNMPNode out;
        field.WriteProc(out);
        EXPECT_EQ(GetSNMPValue(out, field.SNMPId).value_or("(none)"), c.written) << c.name;
    }
}

// ---- Small tools --------------------------------------------------------------------------

TEST(TextTools, WrapByWidth)
{
    // Width here is the byte count, one unit per character.
    auto chars = [](std::string_view s) { return static_cast<int>(s.size()); };
    // At width 9, one two (7) fits and one two three (13) does not; a word longer than the width
    // stays whole on its own line, existing breaks are kept, and an empty text still counts as one
    // line.
    struct Case {
        std::string text;
        int width;
        std::string wrapped;
        int lines;
    } cases[] = {
        {"one two three four", 9, "one two\nthree\nfour", 3},
        {"short", 10, "short", 1},
        {"averyveryverylongword and more", 8, "averyveryverylongword\nand more", 2},
        {"line one\nline two\nline 3", 8, "line one\nline two\nline 3", 3},
        {"aa bb cc\ndd ee ff gg", 5, "aa bb\ncc\ndd ee\nff gg", 4},
        {"", 5, "", 1},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(WrapTextByWidth(text, c.width, chars), c.lines) << c.text;
        EXPECT_EQ(text, c.wrapped) << c.text;
    }
}

TEST(TextTools, WrapByChars)
{
    // At 16 characters the break goes at the space, and neither 20-character word is split.
    std::string text = std::string(20, 'a') + " " + std::string(20, 'b');
    WrapTextByChars(text, 16);
    EXPECT_EQ(text, std::string(20, 'a') + "\n" + std::string(20, 'b'));
    text = "ab cd ef";
    WrapTextByChars(text, 16);
    // ab cd ef is 8 characters and stays as it is.
    EXPECT_EQ(text, "ab cd ef");
}

TEST(TextTools, PrintLabel)
{
    ConfigField f;
    // PrintName wins over Description; with both empty the label is empty.
    EXPECT_EQ(GetPrintLabel(f), "");
    f.Description = "Label";
    EXPECT_EQ(GetPrintLabel(f), "Label");
    f.PrintName = "Printed";
    EXPECT_EQ(GetPrintLabel(f), "Printed");
}

TEST(TextTools, ReadItemRef)
{
    // A reference is a trigger, then id#instance, then the new value; quotes let a part hold
    // spaces and commas, and parts may be separated by a comma or a space.
    struct Case {
        const char* text;
        bool ok;
        const char* trigger;
        const char* id;
        int instance;
        const char* value;
    } cases[] = {
        {"0 1.2.3#1 off", true, "0", "1.2.3", 1, "off"},
        {"\"a b\", 1.2#2, \"x, y\"", true, "a b", "1.2", 2, "x, y"},
        {"1 1.2.3 off", false, "", "", 0, ""},      // no '#'
        {"1 1.2.3#x off", false, "", "", 0, ""},    // instance not a number
        {"1 1.2.3#2", false, "", "", 0, ""},        // no new value
        {"", false, "", "", 0, ""},
        {"str.t 1#1 str.v", true, "str.t", "1", 1, "str.v"},  // no string table
    };
    for (const Case& c : cases) {
        std::string_view cursor = c.text;
        ItemRef ref;
        ASSERT_EQ(ReadItemRef(cursor, ref, false), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(ref.Trigger, c.trigger) << c.text;
        EXPECT_EQ(ref.Id, MakeSNMPid(c.id)) << c.text;
        EXPECT_EQ(ref.Instance, c.instance) << c.text;
        EXPECT_EQ(ref.NewValue, c.value) << c.text;
    }
    // With the last argument true the id parts are read as hex: 0012 is 18 and 0a is 10.
    std::string_view hex = "1 0012-0a#1 v";
    ItemRef ref;
    ASSERT_TRUE(ReadItemRef(hex, ref, true));
    EXPECT_EQ(ref.Id, MakeSNMPid("18.10"));
}

TEST(HelpKey, HelpKeysAreTakenOthersPass)
{
    static char name[] = "idh_cfghelp_7";
    static char text[] = "help for seven";
    LabLinks = {HelpLink{name, text, 0}};
    std::vector<std::string> seen;
    ScriptConfigDialogUi ui;
    ui.showHelp = [&](const std::string& title, const std::string& t) { seen.push_back(title + "|" + t); };
    ConfigField f;
    f.Description = "Field";
    f.HelpId = 7;
    EXPECT_TRUE(KeyHelpHandler(f, 0xffbe));  // F1
    EXPECT_TRUE(KeyHelpHandler(f, 0xff6a));  // Help
    EXPECT_TRUE(KeyHelpHandler(f, 0xff91));  // KP_F1
    EXPECT_FALSE(KeyHelpHandler(f, 'a'));
    EXPECT_EQ(seen, std::vector<std::string>(3, "Field|help for seven"));
    // A HelpId of -1, or one without a topic, still takes the key but shows nothing, so seen stays
    // at three.
    f.HelpId = -1;
    EXPECT_TRUE(KeyHelpHandler(f, 0xffbe));
    f.HelpId = 8;  // no such topic
    EXPECT_TRUE(KeyHelpHandler(f, 0xffbe));
    EXPECT_EQ(seen.size(), 3u);
    // LabLinks is global and this is a plain TEST rather than a ProgramStateTest, so it clears the
    // links itself.
    LabLinks.clear();
}

}  // namespace

// ---- Sliders, texts and icons ----------------------------------------------------------

namespace {

struct OneField {
    std::unique_ptr<ConfigDialog> dialog;
    std::vector<std::string> messages;
    ConfigField* field = nullptr;
};

// Wraps a body in a minimal VERSION and SECTION header and keeps the first non-frame top field, or
// nullptr when there is none; the messages are copied out before the Built is dropped.
OneField Only(const std::string& body)
{
    OneField one;
    Built b = Build("VERSION \"R 1.0\"\nSECTION s, c\n" + body);
    one.dialog = std::move(b.dialog);
    one.messages = b.messages;
    auto fields = TopFields(*one.dialog);
    one.field = fields.empty() ? nullptr : fields[0];
    return one;
}

}  // namespace

#include "config/fields/simplefields.h"
#include "config/fields/slider.h"

TEST_F(DescriptionTest, ReversedSliderKeepsRangeMinAtTheLeft)
{
    // RANGE_MIN above RANGE_MAX marks the slider reversed and stores the range low to high, 0 to
    // 10.
    OneField one = Only("NUMERIC_SLIDER 1.1\nRANGE_MIN 10\nRANGE_MAX 0\nDESCRIPTION \"Reversed\"\n");
    auto* slider = dynamic_cast<ScaleField*>(one.field);
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->Reversed);
    EXPECT_EQ(slider->Min, 0);
    EXPECT_EQ(slider->Max, 10);
    EXPECT_EQ(slider->LabelText(), "Reversed");
    EXPECT_EQ(slider->Description, "");  // the slider keeps its label apart
    SNMPNode tree;
    PutSNMPTree(tree, std::string_view("10"), MakeSNMPid("1.1"));
    slider->PrintProc(tree);
    // Reversed, the position here is 10 minus the value: 10 gives 0 and, below, 3 gives 7.
    EXPECT_EQ(slider->Position, 0);  // the stored 10 is the left end
    ASSERT_TRUE(slider->UserEdit("10"));  // the user leaves it at the left end
    SNMPNode out;
    slider->WriteProc(out);
    EXPECT_EQ(GetSNMPValue(out, slider->SNMPId).value_or("?"), "10");
    slider->UserEdit("3");
    EXPECT_EQ(slider->Position, 7);
    EXPECT_EQ(slider->GetActValProc(), "3");
}

TEST_F(DescriptionTest, SliderRangesDefaultsAndWriteBack)
{
    // The slider size is a tenth of the range, at least 1: a range of 5 gives 0 and so 1, and 200
    // gives 20; the default range gives 10, its upper end shown by the default 500 being clamped
    // to 100, and STEP 0 still leaves a step of at least 1.
    struct Case {
        const char* block;
        int sliderSize, position;
    } cases[] = {
        {"NUMERIC_SLIDER 1.1\nRANGE_MIN 0\nRANGE_MAX 5\n", 1, 0},  // 5 / 10 is 0: at least 1
        {"NUMERIC_SLIDER 1.1\nRANGE_MAX 200\nDEFAULT_VALUE 50\n", 20, 50},
        {"NUMERIC_SLIDER 1.1\nDEFAULT_VALUE 500\n", 10, 100},  // the default clamped to the bar
        {"NUMERIC_SLIDER 1.1\nDEFAULT_VALUE x\nSTEP 0\n", 10, 0},
    };
    for (const Case& c : cases) {
        OneField one = Only(c.block);
        auto* slider = dynamic_cast<ScaleField*>(one.field);
        ASSERT_NE(slider, nullptr) << c.block;
        EXPECT_EQ(slider->SliderSize(), c.sliderSize) << c.block;
        EXPECT_EQ(slider->Position, c.position) << c.block;
        EXPECT_GE(slider->Step, 1) << c.block;
    }
    // Untouched, a value outside the range goes back as it came.
    OneField one = Only("NUMERIC_SLIDER 1.1\n");
    SNMPNode tree;
    PutSNMPTree(tree, std::string_view("250"), MakeSNMPid("1.1"));
    one.field->PrintProc(tree);
    // 250 lies outside the bar, which shows 100, yet WriteProc writes 250 back because the field
    // was not touched.
    EXPECT_EQ(one.field->GetActValProc(), "100");
    SNMPNode out;
    one.field->WriteProc(out);
    EXPECT_EQ(GetSNMPValue(out, MakeSNMPid("1.1")).value_or("?"), "250");
    // A value that is not a number leaves the bar where it is.
    PutSNMPTree(tree, std::string_view("lots"), MakeSNMPid("1.1"));
    // The field is set to 40 first, so the non-number lots can be seen to leave it there.
    one.field->WriteActProc("40");
    one.field->PrintProc(tree);
    EXPECT_EQ(one.field->GetActValProc(), "40");
}

// Ranges up to the 32-bit limits: the scroll bar's numbers stay ints, its
// ends are the range's ends, and a value goes there and back.
TEST_F(DescriptionTest, SliderBarsReachTheThirtyTwoBitLimits)
{
    // -2147483647 - 1 spells INT_MIN because 2147483648 alone does not fit an int; the fourth case
    // is the third reversed and is stored low to high.
    struct Case {
        const char* block;
        int min, max;
    } cases[] = {
        {"NUMERIC_SLIDER 1.1\nRANGE_MIN 0\nRANGE_MAX 200\n", 0, 200},
        {"NUMERIC_SLIDER 1.1\nRANGE_MIN 0\nRANGE_MAX 2147483647\n", 0, 2147483647},
        {"NUMERIC_SLIDER 1.1\nRANGE_MIN -2147483648\nRANGE_MAX 2147483647\n", -2147483647 - 1, 2147483647},
        {"NUMERIC_SLIDER 1.1\nRANGE_MIN 2147483647\nRANGE_MAX -2147483648\n", -2147483647 - 1, 2147483647},
        {"NUMERIC_SLIDER 1.1\nRANGE_MIN 2000000000\nRANGE_MAX 2147483000\n", 2000000000, 2147483000},
    };
    for (const Case& c : cases) {
        OneField one = Only(c.block);
        auto* slider = dynamic_cast<ScaleField*>(one.field);
        ASSERT_NE(slider, nullptr) << c.block;
        ASSERT_EQ(slider->Min, c.min) << c.block;
        ASSERT_EQ(slider->Max, c.max) << c.block;
        ScaleField::Bar bar = slider->BarNow();
        EXPECT_LT(bar.minimum, bar.maximum) << c.block;
        EXPECT_GT(bar.sliderSize, 0) << c.block;
        // Computed in long long: the bar's span must itself fit an int.
        EXPECT_LE(static_cast<long long>(bar.maximum) - bar.minimum, 2147483647LL) << c.block;
        EXPECT_EQ(slider->PositionAtBar(bar.minimum), c.min) << c.block;
        // The right end of the bar is maximum minus the slider size, and it must map to Max.
        EXPECT_EQ(slider->PositionAtBar(bar.maximum - bar.sliderSize), c.max) << c.block;
        // min / 2 + max / 2 gives a middle value without the int overflow of min + max.
        for (int value : {c.min, c.max, c.min / 2 + c.max / 2}) {
            ASSERT_TRUE(slider->UserEdit(std::to_string(value))) << c.block;
            bar = slider->BarNow();
            EXPECT_GE(bar.value, bar.minimum) << c.block;
            EXPECT_LE(bar.value, bar.maximum - bar.sliderSize) << c.block;
            long long back = slider->ValueOf(slider->PositionAtBar(bar.value));
            // The bar has kBarUnits steps, so a value may come back off by up to one step's share
            // of the range, plus one for rounding.
            long long tolerance = (static_cast<long long>(c.max) - c.min) / ScaleField::kBarUnits + 1;
            EXPECT_LE(std::llabs(back - value), tolerance) << c.block << value;
        }
    }
}

TEST_F(DescriptionTest, ABlankLineEndsASliderBlock)
{
    // The blank line ends the slider's block: HELP_ID after it is not the slider's, so HelpId
    // stays -1 and both lines are reported as unknown top-level keywords.
    OneField one = Only("NUMERIC_SLIDER 1.1\nRANGE_MAX 50\n\nHELP_ID 4\nBOGUS 1\n");
    auto* slider = dynamic_cast<ScaleField*>(one.field);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Max, 50);
    EXPECT_EQ(slider->HelpId, -1);
    EXPECT_EQ(one.messages, (std::vector<std::string>{"HELP_ID ** 4\n", "BOGUS ** 1\n"}));
    // Inside the block an unknown attribute is the slider's own message.
    one = Only("NUMERIC_SLIDER 1.1\nCPY a b\nSTEP 2\n");
    EXPECT_EQ(one.messages, (std::vector<std::string>{"CPY ?Entry? CPY a b\n"}));
}

TEST_F(DescriptionTest, StaticTextsWrapOnceAWidthAndKeepASpareLine)
{
    // The second STATIC_TEXT has no text and makes no field; the SEPARATOR is the second top
    // field.
    OneField one = Only("STATIC_TEXT \"first line\\nsecond\\nthird\"\nSTATIC_TEXT\nSEPARATOR\n");
    auto* text = dynamic_cast<LabField*>(one.field);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(TopFields(*one.dialog).size(), 2u);  // STATIC_TEXT without text makes none
    // 7 pixels a character.
    auto measure = [](std::string_view s) { return static_cast<int>(s.size()) * 7; };
    auto wrapped = text->Rewrap(200, 6, 4, 13, measure);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->lines, 3);
    // Three lines of text plus the spare make four lines of 13 + 2 pixels, plus 4: 64 pixels.
    EXPECT_EQ(wrapped->height, 4 * (13 + 2) + 4);
    // Rewrap returns nothing when the width has not changed since the last wrap.
    EXPECT_FALSE(text->Rewrap(200, 6, 4, 13, measure));  // the same width: nothing to do
    wrapped = text->Rewrap(56, 6, 4, 13, measure);      // 50 pixels: 7 characters a line
    ASSERT_TRUE(wrapped);
    // At 7 characters a line, first line (10 characters) splits at its space, while second and
    // third fit as they are.
    EXPECT_EQ(wrapped->text, "first\nline\nsecond\nthird");
}

TEST(IconFields, KindAndText)
{
    struct Case {
        const char* rest;
        int kind;
        const char* text;
    } cases[] = {{"2, \"Warning\"", 2, "Warning"}, {"1 Info", 1, "Info"}, {"x, \"Text\"", 0, "Text"}, {"-1", -1, ""}};
    for (const Case& c : cases) {
        // An empty temporary file behind the reader, so the rest passed in is all the icon field
        // has to read.
        auto file = std::unique_ptr<std::FILE, int (*)(std::FILE*)>(std::tmpfile(), std::fclose);
        DescReader reader;
        InitDescReader(reader, 0, 0, 0);
        reader.File = file.get();
        FieldHost host;
        // The kind is a leading number, optionally followed by a comma, and the text may be
        // quoted; a kind that is not a number gives 0, and -1 alone leaves the text empty.
        auto field = ReadConfigIconField(&host, c.rest, reader);
        auto* icon = dynamic_cast<LabField*>(field.get());
        ASSERT_NE(icon, nullptr) << c.rest;
        EXPECT_EQ(icon->IconKind, c.kind) << c.rest;
        EXPECT_EQ(icon->OrigText, c.text) << c.rest;
    }
}

// ---- OK -----------------------------------------------------------------------------------

// A field whose shown value would never reach the device as shown.
class NeverValid : public UpperField {
public:
    // Always invalid, so only the rule for which values get checked decides whether OK holds.
    bool ValidProc() const override { return false; }
    std::optional<std::string> RefusalRule() const override { return std::string("never"); }
};

TEST_F(DescriptionTest, InvalidEditedFieldsStopOkUntouchedDeviceValuesDoNot)
{
    Built b = Build("VERSION \"R 1.0\"\nSECTION s, c\nGROUP g\nSTATIC_TEXT \"text\"\n");
    ConfigSection& section = *b.dialog->Classes[0]->Sections[0];
    auto bad = std::make_unique<NeverValid>();
    NeverValid* field = bad.get();
    // The field is added to the built section afterwards; the group frame and the static text from
    // the description are never asked.
    PlaceFieldInSection(section, std::move(bad));
    SNMPNode device;
    PutSNMPTree(device, std::string_view("as sent"), MakeSNMPid("1.1"));
    Fill_Config_Dialog(*b.dialog, std::make_unique<SNMPNode>(device));
    // The device's own value is accepted; frames and texts are never asked.
    EXPECT_EQ(FindInvalidField(*b.dialog), nullptr);
    // An edit makes the field's own value count, and that value is refused.
    field->UserEdit("typed");
    EXPECT_EQ(FindInvalidField(*b.dialog), field);
    // A value the device did not send is checked as it shows.
    Fill_Config_Dialog(*b.dialog, std::make_unique<SNMPNode>());
    EXPECT_EQ(FindInvalidField(*b.dialog), field);
}

// OK holds up only for a value that would reach the device as another one:
// the checks of ranges, steps, zero and time buddies do not count (an
// overnight window breaks the buddy rule); the box text names the field,
// its section and the rule.
TEST_F(DescriptionTest, OkRefusesOnlyValuesThatWouldReachTheDeviceWrong)
{
    // The resources give AppRes the rule messages that the cases compare with.
    ASSERT_TRUE(LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes));
    Built b = Build("VERSION \"R 1.0\"\nSECTION \"ISDN\", c\n"
                    "ENTRYFIELD_NUMERIC 1.1\nDESCRIPTION \"Offset\"\nADD_TO_CHARSET \"-\"\nSTEP 15\n"
                    "ENTRYFIELD_NUMERIC 1.2\nDESCRIPTION \"Count\"\nNEVER_ZERO 1\n"
                    "ENTRYFIELD_IPADDRESS 1.3\nDESCRIPTION \"Gateway\"\n"
                    "ENTRYFIELD_TIME 1.4\nDESCRIPTION \"No calls from\"\nLOWER_BUDDY 1\n"
                    "ENTRYFIELD_TIME 1.5\nDESCRIPTION \"No calls until\"\nUPPER_BUDDY 1\n"
                    "ENTRYFIELD_TEXT 1.6\nDESCRIPTION \"Name\"\nNEVER_EMPTY 1\n"
                    "ENTRYFIELD_TEXT 1.7\nDESCRIPTION \"Password\"\nHIDDEN 1\n");
    struct Case {
        const char* id;
        std::string typed;
        const char* rule;  // nullptr: accepted
    };
    // 7 against STEP 15, 0 against NEVER_ZERO, an overnight window and an empty or whole address
    // all pass; a lone minus, a short or unfinished address and any control character in a text
    // are refused. The length 13 keeps the NUL inside the string, where a bare literal would end.
    const Case cases[] = {
        {"1.1", "7", nullptr},  // not a multiple of STEP
        {"1.2", "0", nullptr},  // NEVER_ZERO
        {"1.4", "23:00", nullptr},
        {"1.5", "07:00", nullptr},  // before "from": the window crosses midnight
        {"1.3", "", nullptr},
        {"1.3", "10.0.0.1", nullptr},
        {"1.1", "-", AppRes.rulesignmsg},
        {"1.3", "10.1", AppRes.ruleipaddrmsg},
        {"1.3", "10.0.0.", AppRes.ruleipaddrmsg},
        // A line break would send the rest as a line of its own (on a
        // console: a command).
        {"1.6", "gw\rreadconfig", AppRes.rulecontrolmsg},
        {"1.6", "gw\nreadconfig", AppRes.rulecontrolmsg},
        {"1.6", std::string("gw\0readconfig", 13), AppRes.rulecontrolmsg},
        {"1.7", std::string("pw\0readconfig", 13), AppRes.rulecontrolmsg},
        {"1.7", "pw\x1b", AppRes.rulecontrolmsg},
        {"1.7", "p w", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " = " + c.typed);
        SNMPNode device;
        // The device values are filled again for each case, so every case starts from the same
        // fields, unaffected by the edit before it.
        for (const char* line :
             {"1.1 = 60", "1.2 = 4", "1.3 = 10.0.0.1", "1.4 = 22:00", "1.5 = 06:30", "1.6 = gw", "1.7 = pw"})
            ParseSNMPText(line, device, false);
        Fill_Config_Dialog(*b.dialog, std::make_unique<SNMPNode>(device));
        ConfigField* field = FindConfigField(*b.dialog, MakeSNMPid(c.id), 1);
        ASSERT_NE(field, nullptr);
        const std::string before = field->GetActValProc();
        // UserEdit may already refuse a control character; then only the control-character rule
        // may be expected.
        if (!field->UserEdit(c.typed)) {
            // Refused while typing already: the field keeps its value.
            ASSERT_EQ(c.rule, AppRes.rulecontrolmsg);
            EXPECT_EQ(field->GetActValProc(), before);
            EXPECT_EQ(FindInvalidField(*b.dialog), nullptr);
            continue;
        }
        std::string rule;
        ConfigField* refused = FindInvalidField(*b.dialog, &rule);
        if (!c.rule) {
            EXPECT_EQ(refused, nullptr) << rule;
            continue;
        }
        EXPECT_EQ(refused, field);
        EXPECT_EQ(rule, c.rule);
        // The box text quotes the field's label and its section before the rule.
        EXPECT_EQ(RefusalText(*b.dialog, *field, rule),
                  "\"" + field->LabelText() + "\" in the section \"ISDN\" would not reach the device as shown:\n" + rule);
    }
}

// A text typed back to what the filling showed counts as unchanged: OK
// writes the device's value as it came (100 seconds shown as 1 minute), and
// a value that could not be typed now is not held up.
TEST_F(DescriptionTest, ATextTypedBackToItsFilledFormIsUnchanged)
{
    ASSERT_TRUE(LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes));
    Built b = Build("VERSION \"R 1.0\"\nSECTION s, c\n"
                    "ENTRYFIELD_NUMERIC 1.1\nUNIT \"min\"\nFACTOR 60\n"
                    "ENTRYFIELD_IPADDRESS 1.2\n");
    SNMPNode device;
    ParseSNMPText("1.1 = 100\n1.2 = 10.1\n", device, false);
    Fill_Config_Dialog(*b.dialog, std::make_unique<SNMPNode>(device));
    ConfigField* lease = FindConfigField(*b.dialog, MakeSNMPid("1.1"), 1);
    ConfigField* address = FindConfigField(*b.dialog, MakeSNMPid("1.2"), 1);
    ASSERT_TRUE(lease && address);
    // 15 differs from the shown 1, so it counts as changed; typing 1 again makes it unchanged, and
    // OK then writes 100 rather than 60.
    ASSERT_TRUE(lease->UserEdit("15"));
    EXPECT_TRUE(lease->Changed());
    ASSERT_TRUE(lease->UserEdit("1"));
    EXPECT_FALSE(lease->Changed());
    // The device's short 10.1 is accepted untouched; an edit to 10.1.2 is refused, and typing 10.1
    // back is accepted again as unchanged.
    ASSERT_TRUE(address->UserEdit("10.1.2"));
    EXPECT_EQ(FindInvalidField(*b.dialog), address);
    ASSERT_TRUE(address->UserEdit("10.1"));
    EXPECT_EQ(FindInvalidField(*b.dialog), nullptr);
    std::string written;
    // OKProc receives the dialog after the write-back; SNMPTreeToString serializes its tree one
    // value a line.
    b.dialog->OKProc = [&](ConfigDialog& d) { SNMPTreeToString(written, *d.SNMPTree, "\n", false); };
    ConfigDialogOK(*b.dialog);
    EXPECT_NE(written.find("1.1 = 100\n"), std::string::npos) << written;
    EXPECT_NE(written.find("1.2 = 10.1\n"), std::string::npos) << written;
}

// Merged rows are split for the write only: a second OK (after a failed
// write, or after the dialog came up again) writes the very same text,
// also when the device stored a part longer than the description allows.
TEST_F(DescriptionTest, EveryOkSplitsMergedRowsAsTheFirstDoes)
{
    Built b = Build("VERSION \"R 1.0\"\nSECTION s, c\n"
                    "TABLE 1.5\nNUM_COLUMNS 2\nMERGE_ENTRYS 2, \"#\", \",\"\n"
                    "ENTRYFIELD_TEXT 1\nMAX_LEN 16\nENTRYFIELD_TEXT 2\nMAX_LEN 8\n");
    const std::string device = "<1.5>\n(1.5.1.1) = web#0\n(1.5.1.2) = port 80,81\n"
                               "<1.5>\n(1.5.2.1) = dns\n(1.5.2.2) = port 53\n"
                               "<1.5>\n(1.5.3.1) = web#1\n(1.5.3.2) = 443\n";
    // Both passes run the same three OKs; in the edited one the joined value is far longer than
    // column 2's MAX_LEN of 8.
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "a joined value edited" : "unchanged");
        // A new tree for each pass, as Fill_Config_Dialog takes ownership of it.
        auto tree = std::make_unique<SNMPNode>();
        ParseSNMPText(device, *tree, false);
        Fill_Config_Dialog(*b.dialog, std::move(tree));
        if (edited) {
            // The joined row as the list dialog would store it.
            SNMPNode& table = TraverseCreateSNMPTree(*b.dialog->SNMPTree, MakeSNMPid("1.5"));
            PutSNMPTree(table, std::string_view("port 8080,8081,443"), MakeSNMPid("1.2"));
        }
        std::vector<std::string> texts;
        b.dialog->OKProc = [&](ConfigDialog& d) {
            std::string text;
            SNMPTreeToString(text, *d.SNMPTree, "\n", false);
            texts.push_back(text);
        };
        ConfigDialogOK(*b.dialog);
        ConfigDialogOK(*b.dialog);
        // Showing the dialog again between OKs must not change what the next OK splits.
        Popup_Config_Dialog(*b.dialog);
        ConfigDialogOK(*b.dialog);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1], texts[0]);
        EXPECT_EQ(texts[2], texts[0]);
        if (!edited) {
            // Untouched, the first OK writes exactly the device text, put through the same parse
            // and print so formatting compares equal.
            SNMPNode sent;
            ParseSNMPText(device, sent, false);
            std::string text;
            SNMPTreeToString(text, sent, "\n", false);
            EXPECT_EQ(texts[0], text);
        }
    }
}

TEST_F(DescriptionTest, OkOnADialogNeverFilledWritesIntoANewTree)
{
    // The blank line ends the slider block; nothing is ever filled, so OK has to make a tree, and
    // writes the default 7 into it.
    Built b = Build("VERSION \"R 1.0\"\nSECTION s, c\nNUMERIC_SLIDER 1.1\nDEFAULT_VALUE 7\n\n");
    int called = 0;
    b.dialog->OKProc = [&](ConfigDialog& d) {
        ++called;
        ASSERT_NE(d.SNMPTree, nullptr);
        EXPECT_EQ(GetSNMPValue(*d.SNMPTree, MakeSNMPid("1.1")).value_or("?"), "7");
    };
    ConfigDialogOK(*b.dialog);
    // OKProc runs exactly once.
    EXPECT_EQ(called, 1);
}

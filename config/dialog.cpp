/*
 * Builds a configuration dialog from a description file and runs its life cycle. ReadDescription
 * lets Parser pass over the file through a DescReader: each line's first item opens a section,
 * group or table, or reads a field, which AddFieldToDialog places and indexes by id and instance.
 * A pass that meets no active VERSION line is repeated with the language set to English.
 * Afterwards lists are aligned and selection lists are tied to their tables, and
 * Create_Config_Dialog prints every field from the INIT_DATA tree. Fill, OK, Popup and Popdown
 * then move values between the SNMP tree, the fields and their views.
 */
#include "config/dialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/descmessages.h"
#include "config/dialogui.h"
#include "config/fieldlist.h"
#include "config/fields/keywords.h"
#include "config/fields/fieldtypes.h"
#include "config/fields/table.h"
#include "config/fields/tablelist.h"
#include "util/clock.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/phases.h"
#include "util/picture_data.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/uislot.h"

namespace {

// GROUP_LOGO 2 gets this picture. Any other value gives a group without a logo.
constexpr int kLogoPicture = 26;

// This holds the interface installed with SetConfigDialogUi. ConfigDialogUiInUse reads it through
// Get.
UiSlot<ConfigDialogUi> g_ui{"ConfigDialogUi"};

// The deleter closes the description file on every way out of ReadDescription.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The share of the file read, shown in 5 % steps once two seconds have
// passed.  Its state belongs to one pass of one call.
class Progress {
public:
    explicit Progress(unsigned long long size) : size_(size)
    {
        // The clock is read only when the interface wants progress. Otherwise start_ stays 0 and
        // After returns early.
        if (ConfigDialogUiInUse().WantsDescProgress())
            start_ = ProgramClock().Milliseconds();
    }
    ~Progress()
    {
        if (shown_)
            ConfigDialogUiInUse().HideDescProgress();
    }

    void After(long position)
    {
        ConfigDialogUi& ui = ConfigDialogUiInUse();
        if (!ui.WantsDescProgress())
            return;
        // An empty file counts as read.
        const int percent = size_ == 0 ? 100 : static_cast<int>(static_cast<unsigned long long>(position) * 100 / size_);
        // The box is redrawn only when a 5 % step is crossed: going from 34 to 38 changes nothing,
        // and going from 34 to 41 shows 40.
        if (shown_ && percent / 5 != lastShown_ / 5) {
            lastShown_ = percent;
            ui.ShowDescProgress(percent / 5 * 5);
        }
        // The box first appears once more than 2000 ms have passed since the start, at the current
        // step. Each later call records its percent for the step test above.
        if (ProgramClock().Milliseconds() - start_ > 2000) {
            if (!shown_)
                ui.ShowDescProgress(percent / 5 * 5);
            shown_ = true;
            lastShown_ = percent;
        }
    }

private:
    unsigned long long size_;
    unsigned long start_ = 0;
    bool shown_ = false;
    int lastShown_ = -1;
};

// After a stringtable directive the second item of a VERSION line may be
// the option mask of the catalogue ("!0x20", "48") rather than a language.
bool LooksLikeMask(const std::string& item)
{
    // For example, "!0x20" and "48" pass, while "!", an empty item and "English" do not.
    const char* p = item.c_str();
    if (*p == '!')
        ++p;
    if (*p == '\0')
        return false;
    char* end = nullptr;
    std::strtol(p, &end, 0);
    return *end == '\0';
}

// A text as one quoted item that reads back unchanged.
std::string QuotedItem(std::string_view text)
{
    std::string item = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            item += '\\';
        item += c;
    }
    return item + '"';
}

void ResolveTableReference(ConfigDialog& dialog, ConfigField& field)
{
    // Only selection lists that carry a reference id are resolved.
    if (field.Type != CfgSelListField || field.RefId[0] == 0)
        return;
    const int n = SNMPidLength(field.RefId);
    SNMPid tableId = field.RefId;
    const int column = tableId[n - 1] == SNMPWildcard ? 0 : tableId[n - 1];
    tableId[n - 1] = 0;
    ConfigField* table = nullptr;
    // When several top-level fields carry the table id, the last one found wins.
    ForEachTopField(dialog, [&](ConfigField& f) {
        if (CompareSNMPid(f.SNMPId, tableId) == 0)
            table = &f;
    });
    // Only a table can feed a list; a list whose reference names another
    // field takes the rows of the tree, as one whose table is not here.
    if (table && table->Type == CfgTabField) {
        AddTableRef(*table, field, column);
        return;
    }
    if (table)
        DescMessage("ITEMS_FROM_TABLE ?Sel? %s is no table\n", SNMPidText(tableId, dialog.HexIds).c_str());
    field.AssignValProc(nullptr);
}

}  // namespace

ConfigDialog::ConfigDialog() = default;
ConfigDialog::~ConfigDialog() = default;

std::unique_ptr<FieldView> ConfigDialogUi::MakeFieldView(ConfigField&)
{
    return nullptr;
}

ConfigDialogUi& ConfigDialogUiInUse()
{
    return g_ui.Get();
}

void SetConfigDialogUi(ConfigDialogUi* ui)
{
    g_ui.Install(ui);
}

// ---- Records ------------------------------------------------------------------------

static ConfigClass& FindConfigClass(ConfigDialog& dialog, const std::string& name)
{
    // Classes are matched by exact name. A new class takes the dialog's GUI flag, and its sections
    // inherit it in turn.
    for (const auto& cls : dialog.Classes)
        if (cls->Name == name)
            return *cls;
    auto cls = std::make_unique<ConfigClass>();
    cls->Name = name;
    cls->GUI = dialog.GUI;
    dialog.Classes.push_back(std::move(cls));
    return *dialog.Classes.back();
}

static ConfigSection& AddConfigSection(ConfigClass& cls, const std::string& name)
{
    auto section = std::make_unique<ConfigSection>();
    section->Name = name;
    section->GUI = cls.GUI;
    cls.Sections.push_back(std::move(section));
    return *cls.Sections.back();
}

int GroupLogoWidth(const ConfigGroup& group)
{
    // Only a logo group (TitleKind 2) with a picture reserves room. For a picture 20 pixels wide,
    // the result is 24.
    if (group.TitleKind != 2 || group.Logo < 0)
        return 0;
    // A label's default margins: two pixels on each side.
    return PictureDataAt(group.Logo).width + 4;
}

static ConfigGroup& AddConfigGroup(ConfigSection& section, const std::string* title, int logo)
{
    auto group = std::make_unique<ConfigGroup>();
    group->Name = title ? *title : std::string();
    group->GUI = section.GUI;
    // A title wins over a logo. TitleKind 1 means titled, 2 means logo, and 0 means neither.
    group->TitleKind = title ? 1 : logo >= 0 ? 2 : 0;
    group->Logo = title ? -1 : logo;
    ConfigGroup& g = *group;
    section.Groups.push_back(std::move(group));
    // Each group is shown in the section's own list as a frame field, while the fields inside the
    // group go into group.Fields.
    auto frame = std::make_unique<FrameField>(g);
    g.Frame = frame.get();
    AttachField(section.Fields, std::move(frame), section.HalfState, section.GUI, 100, 460, false);
    return g;
}

static FieldHost* GetFieldParent(ConfigDialog& dialog, DescParseCtx& context)
{
    // Readers get their parent in this order: the open table, the group, the section, then the
    // dialog. Inactive text has no parent.
    if (!context.Active)
        return nullptr;
    if (context.OpenTable)
        return GetTableMenuParent(*context.OpenTable);
    if (context.Group)
        return context.Group;
    if (context.Section)
        return context.Section;
    return &dialog;
}

void PlaceFieldInSection(ConfigSection& section, std::unique_ptr<ConfigField> field)
{
    AttachField(section.Fields, std::move(field), section.HalfState, section.GUI, 100, 460, false);
}

static void PlaceFieldInGroup(ConfigGroup& group, std::unique_ptr<ConfigField> field)
{
    // Without a logo, the width is 437 and the field gets 437 * 95 / 100 = 415. With a 24-pixel
    // logo, it gets 413 * 95 / 100 = 392.
    const int width = 437 - GroupLogoWidth(group);
    // The new field is attached below the last visible field already in the group, so hidden
    // fields are skipped in the chain.
    ConfigField* last = nullptr;
    for (const auto& f : group.Fields)
        if (!f->Hidden)
            last = f.get();
    ConfigField& f = AppendField(group.Fields, std::move(field));
    // Without a GUI, the field is only appended and gets no placement.
    if (!group.GUI)
        return;
    FieldPlacement& p = f.Placement;
    p = {};
    p.planned = true;
    p.right = {Attachment::AtPosition, 100, 0, nullptr};
    p.left = group.TitleKind == 2 ? Attachment{Attachment::ToLogo, 0, 3, nullptr} : Attachment{Attachment::ToForm, 0, 3, nullptr};
    if (last)
        p.top = {Attachment::ToField, 0, 3, last};
    else if (group.TitleKind == 1)
        p.top = {Attachment::ToTitle, 0, 3, nullptr};
    else
        p.top = {Attachment::ToForm, 0, 3, nullptr};
    p.managed = !f.Hidden;
    p.width = width * 95 / 100;
    f.ReconfigProc(p.width);
}

static void AddAlias(DescParseCtx& context, std::string name, const SNMPid& id)
{
    auto& aliases = context.Dialog->Aliases;
    // The list is kept sorted by strcmp, which ResolveConfigAlias relies on. upper_bound puts a
    // repeated name after its earlier copies.
    auto at = std::upper_bound(aliases.begin(), aliases.end(), name,
                               [](const std::string& n, const ConfigAlias& a) { return std::strcmp(n.c_str(), a.Name.c_str()) < 0; });
    aliases.insert(at, ConfigAlias{std::move(name), id});
}

// Adds the field a reader returned; gives where it lives now, or nullptr
// when it was dropped (no field, an inactive block, or no section to take it).
static ConfigField* AddFieldToDialog(DescParseCtx& context, std::unique_ptr<ConfigField> field)
{
    if (!field || !context.Active)
        return nullptr;
    // A field that no section, group or table takes is dropped before
    // anything can name it.
    if (!context.OpenTable && !context.Group && !context.Section)
        return nullptr;
    ConfigField& f = *field;
    // Among very important entry fields, IP address fields are collected up to kMaxIPFields, and a
    // hidden text field becomes the password field, with a later one replacing an earlier one.
    if (f.VeryImportant && f.Type == CfgEntryField) {
        const int mode = GetEntryFieldMode(f);
        if (mode == EntryModeIPAddress) {
            if (static_cast<int>(context.IPFields.size()) < kMaxIPFields)
                context.IPFields.push_back(&f);
        } else if (mode == EntryModeText && GetEntryFieldHidden(f)) {
            context.PasswdField = &f;
        }
    }
    // The alias name is moved into the dialog's list. The field keeps only its id.
    if (f.AliasName) {
        AddAlias(context, std::move(*f.AliasName), f.SNMPId);
        f.AliasName.reset();
    }
    if (context.OpenTable) {
        // A field read inside a table goes to that table and gets no instance or index entry. A
        // true result closes the table, so the next field goes to the group or section.
        if (AddTableConfigField(*context.OpenTable, std::move(field), context.HexIds))
            context.OpenTable = nullptr;
        return &f;
    }
    ConfigDialog& dialog = *context.Dialog;
    f.Instance = 1;
    // Instances count up per id. The second field with an id already in the index gets 2.
    // FindConfigField reads FieldIndex, so each field is indexed before the next one is added.
    if (f.HasId())
        while (FindConfigField(dialog, f.SNMPId, f.Instance))
            ++f.Instance;
    f.Dialog = &dialog;
    if (f.HasId())
        dialog.FieldIndex[f.SNMPId].push_back(&f);
    if (context.Group)
        PlaceFieldInGroup(*context.Group, std::move(field));
    else
        PlaceFieldInSection(*context.Section, std::move(field));
    return &f;
}

// ---- Traversals ---------------------------------------------------------------------

void ForEachTopField(ConfigDialog& dialog, const std::function<void(ConfigField&)>& procedure)
{
    for (const auto& cls : dialog.Classes)
        for (const auto& section : cls->Sections) {
            for (const auto& f : section->Fields)
                procedure(*f);
            for (const auto& group : section->Groups)
                for (const auto& f : group->Fields)
                    procedure(*f);
        }
}

void ForEachFieldEverywhere(ConfigDialog& dialog, const std::function<void(ConfigField&)>& procedure)
{
    // The visit recurses into Columns, so columns of columns are reached too.
    std::function<void(ConfigField&)> visit = [&](ConfigField& f) {
        procedure(f);
        for (const auto& column : f.Columns)
            visit(*column);
    };
    // A table's columns are reached only here, not through ForEachTopField.
    ForEachTopField(dialog, visit);
}

// Once per list: each section's list, then each of its groups' lists.
static void ForEachFieldList(ConfigDialog& dialog, const std::function<void(FieldList&)>& procedure)
{
    for (const auto& cls : dialog.Classes)
        for (const auto& section : cls->Sections) {
            procedure(section->Fields);
            for (const auto& group : section->Groups)
                procedure(group->Fields);
        }
}

// ---- The parser ------------------------------------------------------------------------

namespace {

class Parser {
public:
    Parser(ConfigDialog& dialog, DescReader& reader) : dialog_(dialog), reader_(reader) {}

    // One pass over the file; true when an active VERSION line was seen.
    bool Pass(unsigned long long size)
    {
        // Every pass starts at offset 0 with the conditions cleared. Seek leaves the string table
        // as it is, and the init tree is freed because INIT_DATA is read again.
        reader_.FeatureMask = reader_.FeatureNeg = 0;
        reader_.HardwareMask = reader_.HardwareNeg = 0;
        reader_.ConfigMode = 0;
        reader_.Seek(0);
        FreeSNMPTree(dialog_.InitTree);
        ctx_ = {};
        ctx_.Dialog = &dialog_;
        ctx_.HexIds = reader_.HexIds != 0;
        ctx_.GUI = dialog_.GUI;
        className_.clear();
        matched_ = false;
        Progress progress(size);
        std::string line, keyword;
        // The loop stops after the read that meets the end, and the line that read returned is
        // still acted on in this iteration.
        while (!reader_.FileEnded()) {
            ReadDescLine(reader_, line);
            std::string_view cursor = line;
            if (SepSymItem(keyword, cursor, nullptr))
                Act(keyword, cursor);
            progress.After(reader_.Source().Tell());
        }
        return matched_;
    }

    void Finish()
    {
        // Only the last pass's context counts here. A pass that found no password field keeps
        // whatever the dialog already held.
        dialog_.IPFields = ctx_.IPFields;
        if (ctx_.PasswdField)
            dialog_.PasswdField = ctx_.PasswdField;
    }

private:
    FieldHost* Parent() { return GetFieldParent(dialog_, ctx_); }

    ConfigField* Add(std::unique_ptr<ConfigField> field, const char* keyword)
    {
        if (field)
            field->Keyword = keyword;
        return AddFieldToDialog(ctx_, std::move(field));
    }

    void Act(const std::string& keyword, std::string_view rest)
    {
        const SymTab* table = &reader_.StrTab;
        if (EqualNoCase(keyword, "VERSION")) {
            std::string token, language;
            SepSymItem(token, rest, nullptr);
            SepSeparator(rest);
            SepSymItem(language, rest, nullptr);
            // Once a stringtable has been seen (state is no longer 3), a mask-like second item is
            // not taken as a language.
            if (reader_.StrTabState != 3 && LooksLikeMask(language))
                language.clear();
            // A VERSION line with no language, or with the current one, makes the following text
            // active. Any other VERSION line drops the section, group and table, so fields up to
            // the next active VERSION are lost.
            ctx_.Active = language.empty() || language == ProgramSettings().LanguageName;
            if (ctx_.Active) {
                matched_ = true;
            } else {
                ctx_.Section = nullptr;
                ctx_.Group = nullptr;
                ctx_.OpenTable = nullptr;
            }
        } else if (EqualNoCase(keyword, "SECTION")) {
            std::string section, cls;
            SepSymItem(section, rest, table);
            SepSeparator(rest);
            SepSymItem(cls, rest, table);
            // The class is remembered even in inactive text, because SECTION_PLUGIN adds its
            // section to that class.
            className_ = cls;
            if (ctx_.Active) {
                ctx_.Section = &AddConfigSection(FindConfigClass(dialog_, cls), section);
                ctx_.Group = nullptr;
                ctx_.OpenTable = nullptr;
            }
        } else if (EqualNoCase(keyword, "SECTION_PLUGIN")) {
            std::string section;
            SepSymItem(section, rest, table);
            ctx_.OpenTable = nullptr;
            if (ctx_.Active) {
                ctx_.Section = &AddConfigSection(FindConfigClass(dialog_, className_), section);
                ctx_.Group = nullptr;
                // The placeholder text is quoted so that the label reader takes it as one item,
                // spaces included.
                std::string text = QuotedItem(AppRes.nopluginsstring);
                Add(ReadConfigLabField(Parent(), text, reader_), "STATIC_TEXT");
            }
        } else if (EqualNoCase(keyword, "MODULE") || EqualNoCase(keyword, "MULTICFG") ||
                   EqualNoCase(keyword, "USES_TABLE") || EqualNoCase(keyword, "FEATURES")) {
            // Read by other tools; nothing for the dialog.
        } else if (EqualNoCase(keyword, "GROUP")) {
            // A GROUP line outside a section is ignored.
            if (ctx_.Section) {
                std::string title;
                bool present = SepSymItem(title, rest, table);
                ctx_.Group = &AddConfigGroup(*ctx_.Section, present ? &title : nullptr, -1);
                ctx_.OpenTable = nullptr;
            }
        } else if (EqualNoCase(keyword, "GROUP_END")) {
            ctx_.Group = nullptr;
            ctx_.OpenTable = nullptr;
        } else if (EqualNoCase(keyword, "GROUP_LOGO")) {
            ctx_.OpenTable = nullptr;
            std::string item;
            if (ctx_.Section && SepSymItem(item, rest, nullptr)) {
                char* end = nullptr;
                // For example, "2" gives a logo group with kLogoPicture, while "5" or "x" gives a
                // group with neither title nor logo.
                long n = std::strtol(item.c_str(), &end, 10);
                if (item.empty() || *end != '\0')
                    n = -1;
                ctx_.Group = &AddConfigGroup(*ctx_.Section, nullptr, n == 2 ? kLogoPicture : -1);
            }
        } else if (const FieldKeyword* kind = FindFieldKeyword(keyword, FieldGrammar::Description)) {
            ConfigField* field = Add(kind->Read(Parent(), rest, reader_), kind->keyword);
            // The columns that follow a table belong to it.
            if (kind->type == CfgTabField) {
                ctx_.OpenTable = field;
                reader_.LastTable = field;
            }
        } else if (EqualNoCase(keyword, "INIT_DATA")) {
            // INIT_DATA takes the rest of the file as SNMP lines from the reader's source. MarkEnd
            // then ends this pass.
            ReadSNMPLines(reader_.Source(), dialog_.InitTree, reader_.HexIds != 0);
            reader_.MarkEnd();
        } else {
            // An unknown keyword is reported with the rest of its line, leading spaces removed, as
            // in "FOO ** bar".
            while (!rest.empty() && IsItemSpace(rest.front()))
                rest.remove_prefix(1);
            DescMessage("%s ** %.*s\n", keyword.c_str(), static_cast<int>(rest.size()), rest.data());
        }
    }

    ConfigDialog& dialog_;
    DescReader& reader_;
    DescParseCtx ctx_;
    std::string className_;
    bool matched_ = false;
};

}  // namespace

void ReadDescription(ConfigDialog& dialog, const std::string& path, DescReader& reader)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    // If the file cannot be opened, the dialog stays empty.
    if (!file)
        return;
    struct stat st {};
    // If fstat fails, the size is 0 and Progress counts the file as fully read.
    const unsigned long long size = fstat(fileno(file.get()), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
    reader.File = file.get();
    Parser parser(dialog, reader);
    // With the language set to German and no German or neutral VERSION, a second pass runs in
    // English and the setting stays English afterwards. If English also matches nothing, the loop
    // ends after that pass.
    while (!parser.Pass(size) && ProgramSettings().LanguageName != "English")
        ProgramSettings().LanguageName = "English";
    // Each list is aligned on its own, and so are the columns of each table in it.
    ForEachFieldList(dialog, [](FieldList& list) {
        AlignFields(list);
        for (const auto& f : list)
            if (f->Type == CfgTabField)
                AlignFields(f->Columns);
    });
    // References are resolved only after the whole file has been read, because a list may come
    // before the table it names.
    ForEachFieldEverywhere(dialog, [&](ConfigField& f) { ResolveTableReference(dialog, f); });
    parser.Finish();
    // File is cleared before the unique_ptr closes the stream, so the reader is not left with a
    // closed FILE.
    reader.File = nullptr;
}

// ---- Life cycle --------------------------------------------------------------------------

std::unique_ptr<ConfigDialog> Create_Config_Dialog(const std::string& file, int featureWord, int hwMask, bool gui,
                                                   bool hexIds, const std::string* title)
{
    auto dialog = std::make_unique<ConfigDialog>();
    dialog->GUI = gui;
    dialog->HexIds = hexIds;
    if (title)
        dialog->Title = *title;
    DescReader reader;
    InitDescReader(reader, hexIds, featureWord, hwMask);
    ReadDescription(*dialog, file, reader);
    // Each top-level field shows the INIT_DATA defaults and keeps a pointer to that tree until
    // Fill_Config_Dialog repoints it.
    ForEachTopField(*dialog, [&](ConfigField& f) {
        f.PrintProc(dialog->InitTree);
        f.ValueTree = &dialog->InitTree;
    });
    MarkPhase("description");
    if (gui) {
        // A dialog without a GUI gets no widgets and no "aligned" phase mark.
        ConfigDialogUiInUse().Realize(*dialog);
        MarkPhase("aligned");
    }
    return dialog;
}

void Fill_Config_Dialog(ConfigDialog& dialog, std::unique_ptr<SNMPNode> tree)
{
    dialog.SNMPTree = std::move(tree);
    // A null tree is replaced by an empty one, so every field is printed from a tree that exists.
    if (!dialog.SNMPTree)
        dialog.SNMPTree = std::make_unique<SNMPNode>();
    const SNMPNode& t = *dialog.SNMPTree;
    ForEachTopField(dialog, [&](ConfigField& f) {
        f.PrintProc(t);
        f.ValueTree = &t;
    });
    dialog.ViewsBehind = false;  // each field's print showed it
    ForEachTopField(dialog, [](ConfigField& f) {
        // Tables are merged again after each field's print has read its rows from the new tree.
        if (f.Type == CfgTabField)
            RemergeTable(f);
    });
}

ConfigField* FindInvalidField(ConfigDialog& dialog, std::string* rule)
{
    ConfigField* invalid = nullptr;
    ForEachTopField(dialog, [&](ConfigField& f) {
        // Frames and fields that cannot be edited are skipped, and once a field is found the rest
        // are skipped too, so the first refusal in traversal order wins.
        if (invalid || f.Type == CfgFrameField || !f.Editable())
            return;
        // An unchanged field that already holds a value is not checked.
        if (!f.Changed() && f.FilledValue())
            return;
        if (std::optional<std::string> broken = f.RefusalRule()) {
            invalid = &f;
            // The rule goes to the caller only when a place for it was given.
            if (rule)
                *rule = std::move(*broken);
        }
    });
    return invalid;
}

// The section that holds a top-level field; nullptr when none does.
static const ConfigSection* SectionOfField(const ConfigDialog& dialog, const ConfigField& field)
{
    for (const auto& cls : dialog.Classes)
        for (const auto& section : cls->Sections) {
            for (const auto& f : section->Fields)
                if (f.get() == &field)
                    return section.get();
            for (const auto& group : section->Groups)
                for (const auto& f : group->Fields)
                    if (f.get() == &field)
                        return section.get();
        }
    return nullptr;
}

std::string RefusalText(const ConfigDialog& dialog, const ConfigField& field, const std::string& rule)
{
    const ConfigSection* section = SectionOfField(dialog, field);
    // A field that no section holds, such as a table column, is named with an empty section.
    return FormatText(AppRes.fieldrefusedmsg, field.LabelText().c_str(), section ? section->Name.c_str() : "",
                      rule.c_str());
}

namespace {

// The tree as the user left it at the last OK, before its merged rows were
// split for the write.
void RestoreEditedTree(ConfigDialog& dialog)
{
    if (!dialog.EditedTree)
        return;
    if (dialog.SNMPTree)
        *dialog.SNMPTree = std::move(*dialog.EditedTree);  // the fields keep pointing at the root
    dialog.EditedTree.reset();
}

}  // namespace

void ConfigDialogOK(ConfigDialog& dialog)
{
    // The edited tree from an earlier OK is brought back first, so the write starts from the
    // merged rows rather than the split ones.
    RestoreEditedTree(dialog);
    // A dialog that was never filled (a new configuration) writes into a
    // tree of its own.
    if (!dialog.SNMPTree)
        dialog.SNMPTree = std::make_unique<SNMPNode>();
    // A table whose row dialog is shown holds a row not stored yet: the
    // user finishes it first.
    bool ready = true;
    ForEachTopField(dialog, [&](ConfigField& f) {
        if (f.Type == CfgTabField && !TabReadyForOK(f))
            ready = false;
    });
    // While a table row is unfinished, nothing is written and OKProc is not called.
    if (!ready)
        return;
    SNMPNode& tree = *dialog.SNMPTree;
    ForEachTopField(dialog, [&](ConfigField& f) { f.WriteProc(tree); });
    bool merging = false;
    ForEachTopField(dialog, [&](ConfigField& f) { merging = merging || IsMergeTable(f); });
    // The copy is taken before the tables are split, so Popup or the next OK can restore the
    // merged form.
    if (merging)
        dialog.EditedTree = std::make_unique<SNMPNode>(tree);
    ForEachTopField(dialog, [](ConfigField& f) {
        if (f.Type == CfgTabField)
            UnmergeTable(f);
    });
    if (dialog.OKProc)
        dialog.OKProc(dialog);
}

void ConfigDialogCancel(ConfigDialog& dialog)
{
    if (dialog.CancelProc)
        dialog.CancelProc(dialog);
}

void Popup_Config_Dialog(ConfigDialog& dialog)
{
    // A dialog shown again after OK gets back the tree as the user left it.
    RestoreEditedTree(dialog);
    if (dialog.ViewsBehind) {
        ForEachTopField(dialog, [](ConfigField& f) {
            // Views updated here are those of top-level fields only.
            if (f.View)
                f.View->Update();
        });
        dialog.ViewsBehind = false;
    }
    if (dialog.View)
        dialog.View->Popup();
}

void Popdown_Config_Dialog(ConfigDialog& dialog)
{
    ForEachTopField(dialog, [](ConfigField& f) {
        // Tables are closed before the dialog's view goes down, so any open row dialog goes down
        // with it.
        if (f.Type == CfgTabField)
            CloseConfigTabField(f);
    });
    if (dialog.View)
        dialog.View->Popdown();
}

void Destroy_Config_Dialog(std::unique_ptr<ConfigDialog> dialog)
{
    if (!dialog)
        return;
    // Popdown closes open tables before the view and the fields are destroyed.
    Popdown_Config_Dialog(*dialog);
    // Widgets go first: the views point into the fields.
    dialog->View.reset();
    dialog.reset();
}

// ---- Lookup ---------------------------------------------------------------------------------

ConfigField* FindConfigField(ConfigDialog& dialog, const SNMPid& id, int instance)
{
    auto it = dialog.FieldIndex.find(id);
    // The index is keyed by id and lists fields in the order they were added, each with a
    // different instance.
    if (it == dialog.FieldIndex.end())
        return nullptr;
    for (ConfigField* f : it->second)
        if (f->Instance == instance)
            return f;
    return nullptr;
}

std::string ConfigDialogWindowTitle(const ConfigDialog& dialog)
{
    std::string title = AppRes.conftitle;
    // For example, with the title "Router", the result is the base title followed by " - Router".
    if (!dialog.Title.empty())
        title += " - " + dialog.Title;
    return title;
}

bool ConfigDialogChanged(ConfigDialog& dialog)
{
    bool changed = false;
    ForEachTopField(dialog, [&](ConfigField& field) {
        // Frames never count. Once a change has been found, the remaining fields are skipped.
        if (changed || field.Type == CfgFrameField)
            return;
        changed = field.Changed();
        // A table also counts as changed for edits to its row list, and for a shown row whose
        // column fields were changed.
        if (auto* table = dynamic_cast<TabField*>(&field)) {
            // Rows added or deleted in its list, or a row being edited.
            changed = changed || table->WorkEdited;
            if (table->RowShown)
                for (const auto& column : table->Columns)
                    changed = changed || column->Changed();
        }
    });
    return changed;
}

bool ResolveConfigAlias(const ConfigDialog& dialog, std::string_view text, SNMPid& id)
{
    std::string_view name = text, suffix;
    // The text is split at its first dot. "lan.3.1" gives the alias "lan", and "3.1" is read onto
    // the end of its id.
    if (std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        name = text.substr(0, dot);
        suffix = text.substr(dot + 1);
    }
    for (const ConfigAlias& alias : dialog.Aliases) {
        int order = alias.Name.compare(name);
        // The list is sorted, so the search skips smaller names and stops at the first larger one.
        // Among equal names, the first one added wins.
        if (order < 0)
            continue;
        if (order > 0)
            return false;
        SNMPid found = alias.Id;
        if (!suffix.empty()) {
            const int n = SNMPidLength(found);
            // The suffix is read only when the alias id has room for further arcs.
            if (n < SNMPidMax)
                ReadSNMPid(suffix, found, false, SNMPidMax - n, n);
        }
        id = found;
        return true;
    }
    return false;
}

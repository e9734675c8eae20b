#pragma once
// The configuration dialog as a model: classes (pages chosen in an option
// menu), their sections (pages chosen by toggles), groups (frames inside a
// section) and fields, built from a description file.
//
//     VERSION "TYPE VERSION" [,] LANGUAGE   a language block; active when its
//                                          language is empty or the user's
//     SECTION name [,] class               the current section
//     SECTION_PLUGIN name                  a section with one fixed text
//     GROUP [title] / GROUP_LOGO n / GROUP_END
//     TABLE ...                            the fields below are its columns
//     ENTRYFIELD_TEXT id ... and the other field keywords
//     INIT_DATA                            the rest of the file is the
//                                          dialog's initial configuration
//
// When no block is active for the user's language, the file is read again in
// English, and the program stays in English from then on.
//
// A dialog that is shown gets its widgets from the user interface
// (ConfigDialogUi, config/dialogui.h); a model dialog (printing, wizards, the probe) never
// has any.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/descreader.h"
#include "config/field.h"
#include "device/snmp.h"

struct ConfigDialog;
struct ConfigGroup;

// The record of a group's frame in its section's field list.
class FrameField : public ConfigField {
public:
    explicit FrameField(ConfigGroup& group) : ConfigField(CfgFrameField), Group(&group) {}
    ConfigGroup* Group;
};

struct ConfigGroup : FieldHost {
    std::string Name;     // empty for an untitled group
    bool GUI = false;
    int TitleKind = 0;    // 0 none, 1 text title, 2 logo
    int Logo = -1;        // the logo's picture number, -1 none
    FieldList Fields;
    FrameField* Frame = nullptr;  // its record in the section's list
};

struct ConfigSection : FieldHost {
    std::string Name;
    bool GUI = false;
    std::vector<std::unique_ptr<ConfigGroup>> Groups;
    FieldList Fields;     // its own fields and its groups' frames, in file order
    int HalfState = 0;
};

struct ConfigClass {
    std::string Name;
    bool GUI = false;
    std::vector<std::unique_ptr<ConfigSection>> Sections;
};

struct ConfigAlias {
    std::string Name;
    SNMPid Id{};
};

using ConfigDialogProc = std::function<void(ConfigDialog& dialog)>;

// The widgets of a shown dialog, made by the user interface.
class DialogView {
public:
    virtual ~DialogView() = default;
    virtual void Popup() {}
    virtual void Popdown() {}
};

struct ConfigDialog : FieldHost {
    std::vector<std::unique_ptr<ConfigClass>> Classes;
    std::vector<ConfigField*> IPFields;  // at most 5 VERY_IMPORTANT address fields
    ConfigField* PasswdField = nullptr;  // the VERY_IMPORTANT masked text field
    bool GUI = false;
    bool HexIds = false;
    std::string Title;
    SNMPNode InitTree;                   // from INIT_DATA
    std::unique_ptr<SNMPNode> SNMPTree;  // the tree being edited
    // After OK, SNMPTree holds what goes out (merged rows split); this is
    // the tree as the user left it, put back before the dialog is used
    // again, so that a second OK splits nothing twice.
    std::unique_ptr<SNMPNode> EditedTree;
    std::vector<ConfigAlias> Aliases;    // sorted by name (strcmp)
    ConfigDialogProc OKProc, CancelProc;
    std::unique_ptr<DialogView> View;
    // The fields' views are made but do not show what the fields hold yet:
    // the fill shows it, or else the pop-up.
    bool ViewsBehind = false;
    // The top-level fields by id, in dialog order (FindConfigField).
    std::map<SNMPid, std::vector<ConfigField*>> FieldIndex;

    ConfigDialog();
    ~ConfigDialog();
};

constexpr int kMaxIPFields = 5;

// The parser's state during one pass.
struct DescParseCtx {
    ConfigDialog* Dialog = nullptr;
    ConfigSection* Section = nullptr;
    ConfigGroup* Group = nullptr;
    ConfigField* OpenTable = nullptr;
    bool Active = false;
    bool HexIds = false;
    std::vector<ConfigField*> IPFields;
    ConfigField* PasswdField = nullptr;
    bool GUI = false;
};


// ---- Building ------------------------------------------------------------------------

void ReadDescription(ConfigDialog& dialog, const std::string& path, DescReader& reader);
void PlaceFieldInSection(ConfigSection& section, std::unique_ptr<ConfigField> field);
// The logo label's width in a group: the picture and the label's margins.
int GroupLogoWidth(const ConfigGroup& group);

// ---- Traversals ------------------------------------------------------------------------

// Every field of every class, section by section: the section's own list,
// then each group's list (table columns are not visited).
void ForEachTopField(ConfigDialog& dialog, const std::function<void(ConfigField&)>& procedure);
// The same, descending into the columns of every table.
void ForEachFieldEverywhere(ConfigDialog& dialog, const std::function<void(ConfigField&)>& procedure);

// ---- Life cycle ------------------------------------------------------------------------

// Builds the dialog of a description file.  gui: it will be shown (fields
// are laid out and, when the user interface has set a realizer, get their
// widgets).  A file that cannot be read gives a dialog without classes.
std::unique_ptr<ConfigDialog> Create_Config_Dialog(const std::string& file, int featureWord, int hwMask, bool gui,
                                                   bool hexIds, const std::string* title);
// The dialog takes over the tree and shows it in every field.
void Fill_Config_Dialog(ConfigDialog& dialog, std::unique_ptr<SNMPNode> tree);
// The first top-level field, in dialog order, whose shown value would reach
// the device as another value (RefusalRule); rule, when given, gets the rule
// it breaks.  Only fields the user can edit count, and a value as the
// device sent it (or typed back to it) is always accepted.  nullptr when
// every field would arrive as shown.  A field's other checks (ValidProc:
// ranges, steps, buddies) do not hold OK up.
ConfigField* FindInvalidField(ConfigDialog& dialog, std::string* rule = nullptr);
// The text of the box that refuses OK: the field's label, its section and
// the rule.
std::string RefusalText(const ConfigDialog& dialog, const ConfigField& field, const std::string& rule);
// OK: every field writes its value into the edited tree, then OKProc.  The
// shown dialog checks FindInvalidField first.
void ConfigDialogOK(ConfigDialog& dialog);
void ConfigDialogCancel(ConfigDialog& dialog);
void Popup_Config_Dialog(ConfigDialog& dialog);
void Popdown_Config_Dialog(ConfigDialog& dialog);
// The title of the dialog's window: conftitle, then " - " and the dialog's
// Title when it has one.
std::string ConfigDialogWindowTitle(const ConfigDialog& dialog);
// Whether the user changed a field (a table's rows, a cell of a row being
// edited included) since the dialog was filled.
bool ConfigDialogChanged(ConfigDialog& dialog);
void Destroy_Config_Dialog(std::unique_ptr<ConfigDialog> dialog);


// ---- Lookup -----------------------------------------------------------------------------

ConfigField* FindConfigField(ConfigDialog& dialog, const SNMPid& id, int instance);
// The id of an ALIAS name with an optional decimal suffix ("name.2.3").
bool ResolveConfigAlias(const ConfigDialog& dialog, std::string_view text, SNMPid& id);

#pragma once
// The configuration field: one input element of a configuration dialog or a
// wizard page.
//
// A field is a model: its attributes from the description file, the value
// it was filled with, the value it shows (in the shown form: the locale's
// date, a number divided by its factor, an item's text), the conversions
// between the two, validation, printout and the user's edit path.  The
// widgets are an optional view (FieldView, fieldview.h), made only for dialogs that are
// shown; dialogs built as a model only (printing, a wizard's hidden dialog,
// ortel-probe) never make any.  Views read the model and hand every edit of
// the user to the model, so a test or the probe edits a field exactly as a
// user does.
//
// Write-back: a field keeps the value it was filled with and whether its
// shown value was set since (by the user, by a switch's CHANGE_ITEM, by a
// Reset).  Unchanged, it writes back exactly the value it was filled with;
// a value that did not come from the device is written as shown.
//
// Placement is computed as data (FieldPlacement, placement.h) when a field
// joins a list of a shown dialog (fieldlist.h) and applied to the widgets
// when they are made.
//
// The field types, their readers and their views are in config/fields/;
// what every reader shares (a block's common attributes) is fieldblock.h.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/fieldview.h"
#include "config/placement.h"
#include "device/snmp.h"

class ConfigField;
struct ConfigDialog;
class PrintContext;

enum eCfgFieldType {
    CfgFrameField = 0,  // a group's frame in its section's field list
    CfgEntryField = 1,
    CfgSepField = 2,
    CfgSelListField = 3,
    CfgLabField = 4,
    CfgChkField = 5,
    CfgRadioField = 6,
    CfgScaleField = 7,
    CfgTabField = 8,
};

// The modes of an entry field.
enum eEntryMode {
    EntryModeText = 0,  // also READONLY_TEXT
    EntryModeNumeric = 1,
    EntryModeNumbers = 2,
    EntryModeIPAddress = 3,
    EntryModeHex = 4,
    EntryModeTime = 5,
    EntryModeDate = 6,
};

using FieldList = std::vector<std::unique_ptr<ConfigField>>;

// Something that holds a list of fields and is handed to a field's reader as
// its parent: a section's page, a group's container, a table's row dialog, a
// wizard page or the dialog's form.  No parent (nullptr) tells a reader that
// its block is not active.
struct FieldHost {
    virtual ~FieldHost() = default;
    // The widget the fields' widgets are made in (shown dialogs only).
    void* HostWidget = nullptr;
};

// ---- CHANGE_ITEM references ------------------------------------------------------

struct ItemRef {
    SNMPid Id{};
    int Instance = 0;
    std::string Trigger;   // the switch value that sets the reference off
    std::string NewValue;  // the value given to the target
};

// ---- The field -------------------------------------------------------------------

class ConfigField {
public:
    ConfigField() = default;
    explicit ConfigField(eCfgFieldType type) : Type(type) {}
    virtual ~ConfigField();
    ConfigField(const ConfigField&) = delete;
    ConfigField& operator=(const ConfigField&) = delete;

    FieldHost* Parent = nullptr;    // what the reader was given
    ConfigField* Prev = nullptr;    // the neighbours in the list that holds it
    ConfigField* Next = nullptr;
    FieldList Columns;              // table fields: the columns
    eCfgFieldType Type = CfgFrameField;
    int HelpId = 0;                 // -1: no help topic
    bool Hidden = false;            // takes part in everything but is not displayed
    bool VeryImportant = false;
    int Arrange = 0;                // 1: half width
    bool MultiCfg = false;
    SNMPid SNMPId{};                // the value the field edits; empty: none
    SNMPid RefId{};                 // a selection list's table column
    int Instance = 0;               // n for the nth top-level field with this id
    int MaxLen = 0;
    const SNMPNode* ValueTree = nullptr;  // the tree the dialog last showed
    std::string Description;
    std::string PrintName;
    std::optional<std::string> AliasName;
    ConfigDialog* Dialog = nullptr;  // the dialog of a top-level field
    std::string Keyword;             // the description keyword that made it
    FieldPlacement Placement;
    std::unique_ptr<FieldView> View;

    bool HasId() const { return SNMPId[0] != 0; }

    // ---- The fifteen procedures ----------------------------------------------
    // Makes the widgets (only for dialogs and pages that are shown).
    virtual void RealizeProc();
    // Shows the tree's value for the field.  Notes the value it was filled
    // with, then the type shows it (Show).
    void PrintProc(const SNMPNode& tree);
    // The field's value as stored in the tree.
    virtual std::string GetValProc(const SNMPNode& tree) const { return {}; }
    // The value now shown, in the type's shown form.
    virtual std::string GetActValProc() const { return {}; }
    // Shows the field's default value.
    void ResetProc();
    // Stores the value into the tree: unchanged since filling, the value it
    // was filled with; else the shown value (Store).
    virtual void WriteProc(SNMPNode& tree);
    // Shows the given value (a wizard action, a switch's CHANGE_ITEM); a
    // value the type takes marks the field changed.
    void WriteActProc(std::string_view text);
    // A list of items taken from a table column; nullptr: no source exists.
    virtual void AssignValProc(const std::vector<std::string>* items) {}
    // Writes the field and its value to the printout.
    virtual void PrintoutProc(const SNMPNode& tree, PrintContext& context) const {}
    // True when the shown value may be stored.
    virtual bool ValidProc() const { return false; }
    // Why the shown value would reach the device as another value than the
    // user sees (a number beyond 32 bits, half an address): the rule it
    // breaks, for the box that refuses OK; nothing when it would arrive as
    // shown.
    virtual std::optional<std::string> RefusalRule() const { return std::nullopt; }
    // Why ValidProc refuses the shown value: the rule it breaks (all of
    // RefusalRule's and the field's own: a range, a step, NEVER_EMPTY), for
    // the box of a row dialog or wizard page; nothing when it is valid.
    virtual std::optional<std::string> InvalidRule() const { return std::nullopt; }
    // Adapts to the width the layout gives the field.
    virtual void ReconfigProc(int width);
    // The field's own item lists; false for types without items.
    virtual bool GetItemValsProc(const std::vector<std::string>*& values,
                                 const std::vector<std::string>*& texts) const;
    // Raises two running maxima to the widths the fixed parts need.
    virtual void GetAlignProc(int& first, int& second) const;
    // Applies the common widths.
    virtual void SetAlignProc(int first, int second);

    // ---- The user's edit path --------------------------------------------------
    // What the user typed or chose, in the shown form.  Views call it from
    // their callbacks, the probe from its command line; it marks the field
    // changed.  False when the type refuses the text (a keystroke its mode
    // does not allow).
    bool UserEdit(std::string_view shown);
    // Marks the shown value as set by the user without telling the view
    // (which is changing its widget itself).
    void MarkChanged() { changed_ = true; }
    // What the widgets display (stars for a masked text, the chosen item's
    // label, "on" or "off"): the probe's dump.
    virtual std::string DisplayText() const { return GetActValProc(); }
    // Whether the user can change the field's value (a separator, a text or
    // a read-only entry cannot).
    virtual bool Editable() const { return true; }
    // The label the user sees beside the field (a slider keeps its own).
    virtual const std::string& LabelText() const { return Description; }

    // ---- Write-back state -----------------------------------------------------
    // The value the tree held for the field when it was last filled;
    // nullopt when none came.
    const std::optional<std::string>& FilledValue() const { return filled_; }
    // Whether the shown value was set since the field was last filled and
    // differs from what the filling showed: a text typed back to what it was
    // counts as unchanged.
    bool Changed() const { return changed_ && !ShowsFilledValue(); }

protected:
    // The type's part of PrintProc, ResetProc, WriteActProc, UserEdit and
    // WriteProc.
    virtual void Show(const SNMPNode& tree) {}
    virtual void Reset() {}
    // WriteAct: false when the type refuses the text (the field then stays
    // as it was, changed or not).
    virtual bool WriteAct(std::string_view text) { return false; }
    virtual bool Edit(std::string_view shown) { return false; }
    virtual void Store(SNMPNode& tree) {}
    // Whether the field shows again exactly what the filling showed (types
    // that can tell; the others count every edit as a change).
    virtual bool ShowsFilledValue() const { return false; }
    // The view shows the model again.
    void Refresh()
    {
        if (View)
            View->Update();
    }

private:
    std::optional<std::string> filled_;
    bool changed_ = false;
};

// A record with the defaults: type CfgFrameField, every member 0 or empty.
std::unique_ptr<ConfigField> CreateConfigField();

// The name a field has in printouts: PrintName when set, else Description.
const std::string& GetPrintLabel(const ConfigField& field);

// The text of the box with which a row dialog or a wizard page refuses a
// field whose value ValidProc does not take: its label and the rule it
// breaks (InvalidRule).  Nothing when the field takes its value.
std::optional<std::string> NotTakenText(const ConfigField& field);

// The id in the configuration text's notation (decimal "1.2.3" or
// hexadecimal "0012-01"); "-" for an empty id.
std::string SNMPidText(const SNMPid& id, bool hex);

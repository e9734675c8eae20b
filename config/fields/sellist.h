#pragma once
// The selection list: one value chosen from a list.
//
//   SELECTION_LIST id [, mask]         (also SELECTION_LIST_FROM_TABLE)
//     ITEM_TEXT text, text ...         the entries' texts (wrapped after 16
//                                      characters; the breaks are kept)
//     ITEM_VALUE value, value ...      their stored values (default: index)
//     ITEMS_FROM_TABLE table [, col]   the entries come from a table column
//     ITEM_TEXT_FROM_COLUMN col
//     DEFAULT_SELECTION, NEVER_EMPTY, CONVERT_TO_UPPER, SORT, HELP_ID
//
// The option form is an option menu of the entries; a mask lets several
// lists share one value, each owning some of its bits.  The table form (a
// table reference) is a text field with an arrow whose menu offers the
// column's texts: from a table field of the dialog, which sends them, or,
// when the dialog has none, from the rows of the tree being shown.  There
// the user may type any text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/descreader.h"
#include "config/field.h"

class SelListField : public ConfigField {
public:
    SelListField() : ConfigField(CfgSelListField) {}

    // ---- Attributes -------------------------------------------------------
    int DefaultSelection = -1;
    bool HasMask = false;
    std::uint32_t Mask = 0;
    bool FromTree = false;  // the table is not in the dialog: rows of the tree
    bool NeverEmpty = false;
    bool ConvertToUpper = false;  // read, no effect
    int Sort = 0;                 // read, no effect
    std::vector<std::string> Texts;
    std::vector<std::string> Values;

    int ItemCount() const { return static_cast<int>(Texts.size()); }
    bool IsTableForm() const { return RefId[0] != 0; }
    // The table id and the column of the reference.
    SNMPid TableId() const;
    int Column() const;

    // ---- The fifteen procedures --------------------------------------------
    std::string GetValProc(const SNMPNode& tree) const override;
    std::string GetActValProc() const override;
    void AssignValProc(const std::vector<std::string>* items) override;
    void PrintoutProc(const SNMPNode& tree, PrintContext& context) const override;
    bool ValidProc() const override;
    std::optional<std::string> InvalidRule() const override;
    bool GetItemValsProc(const std::vector<std::string>*& values,
                         const std::vector<std::string>*& texts) const override;
    void WriteProc(SNMPNode& tree) override;
    // The current choice with its line breaks as blanks.
    std::string DisplayText() const override;

    // ---- What is shown ---------------------------------------------------
    // Option form: the index of the current entry; -1 when there is none.
    int Current() const { return current_; }
    // Table form: the text field's text.
    const std::string& Input() const { return input_; }
    // A value as the list sees it: through the mask when there is one.
    std::string Masked(std::string_view value) const;
    // The first entry with the value, or -1.
    int IndexOfValue(std::string_view value) const;
    // The first entry whose text (line breaks as blanks) is shown, or -1.
    int IndexOfShown(std::string_view shown) const;
    // The user picked an entry of the option menu (the view's widget shows
    // it already).
    void Pick(int index);
    // The user typed into the table form's text field.
    void Typed(std::string_view text);
    // How many leading entries the last AssignValProc kept.
    int KeptByAssign() const { return kept_; }

protected:
    void Show(const SNMPNode& tree) override;
    void Reset() override;
    bool WriteAct(std::string_view text) override;
    bool Edit(std::string_view shown) override;
    void Store(SNMPNode& tree) override;

private:
    // Entries from the rows of the tree (a list whose table is not in the
    // dialog).
    void EntriesFromTree(const SNMPNode& tree);

    int current_ = -1;
    std::string input_;
    int kept_ = 0;

    friend std::unique_ptr<ConfigField> ReadConfigSelListField(FieldHost*, std::string_view, DescReader&);
};

// Appends one component to an id; an id of 32 components takes none.
void AppendSNMPIdItem(SNMPid& id, std::uint16_t number);
// The items of a list attribute line into slots from index 0, up to its
// first empty item; each line starts again at 0.  Texts are wrapped after
// wrapAfter characters when it is above 0.
void ReadListSlots(std::vector<std::optional<std::string>>& slots, std::string_view cursor, const SymTab* table,
                   int wrapAfter);
// Line breaks as blanks: how a wrapped text reads on one line.
std::string OneLineText(std::string_view text);

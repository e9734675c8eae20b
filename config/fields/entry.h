#pragma once
// The entry field: one value typed or shown as a line of text.
//
//   ENTRYFIELD_TEXT, _NUMERIC, _NUMBERS, _IPADDRESS, _HEX, _TIME, _DATE id
//   READONLY_TEXT id          (shown, not editable; ITEM_TEXT/ITEM_VALUE map
//                              stored codes to words)
//
// The tree holds the stored form (a time HH:MM, a date DDMMYYYY, a number
// before its FACTOR is taken out), the field shows the locale's time and
// date and the number divided by FACTOR.  Every edit passes the check of
// the field's mode (VerifyEntry) before it is applied; a masked (HIDDEN)
// editable field takes every edit but CR and LF, shows one star a
// character and keeps its clear text in a SecretText.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/field.h"
#include "util/secret.h"

class EntryField : public ConfigField {
public:
    EntryField() : ConfigField(CfgEntryField) {}

    // ---- Attributes -------------------------------------------------------
    int Mode = EntryModeText;
    bool NeverEmpty = false;
    bool Fixed = false;  // READONLY_TEXT
    int RangeMin = -2147483647;
    int RangeMax = 2147483647;
    int Step = 1;
    int Factor = 1;
    bool ConvertToUpper = false;
    int NeverZero = 0;
    bool Masked = false;  // HIDDEN
    int UpperBuddy = 0;
    int LowerBuddy = 0;
    bool YearIsWildcard = false;
    std::optional<std::string> Unit;
    char Fill = '\0';
    std::string Charset;  // ADD_TO_CHARSET
    std::optional<std::string> DefaultValue;  // in display form
    std::vector<std::string> ItemTexts;        // an empty text: none
    std::vector<std::string> ItemValues;

    // ---- The fifteen procedures --------------------------------------------
    std::string GetValProc(const SNMPNode& tree) const override;
    std::string GetActValProc() const override;
    void PrintoutProc(const SNMPNode& tree, PrintContext& context) const override;
    bool ValidProc() const override;
    std::optional<std::string> RefusalRule() const override;
    std::optional<std::string> InvalidRule() const override;
    bool GetItemValsProc(const std::vector<std::string>*& values,
                         const std::vector<std::string>*& texts) const override;
    std::string DisplayText() const override;
    bool Editable() const override { return !Fixed; }

    // ---- Text and edits ----------------------------------------------------
    // What "Input" shows: stars for a masked field.
    const std::string& Text() const { return text_; }
    // The clear text of a masked field.
    std::string_view Clear() const { return clear_.View(); }
    bool IsMaskedEditable() const { return Masked && !Fixed; }
    // The check while typing: the current text with [from, to) replaced by
    // inserted.  True when the edit may be applied.
    bool VerifyEntry(std::size_t from, std::size_t to, std::string_view inserted) const;
    // One edit of the user (a keystroke, a paste): checked, applied, the
    // field marked changed.  The view calls it before its widget changes.
    bool EditRange(std::size_t from, std::size_t to, std::string_view inserted);
    // Shows a text through the edit check (Reset, WriteAct): a refused text
    // leaves the field as it was.
    bool PutText(std::string_view text);

    // The factor rule (Numeric with FACTOR): stored to shown and back.
    std::string StoredToShown(std::string_view stored) const;
    std::string ShownToStored(std::string_view shown) const;
    // A stored code's item text, or the code itself.
    std::string ItemTextOf(std::string_view value) const;

protected:
    void Show(const SNMPNode& tree) override;
    void Reset() override;
    bool WriteAct(std::string_view text) override;
    bool Edit(std::string_view text) override;
    void Store(SNMPNode& tree) override;
    bool ShowsFilledValue() const override;

private:
    // The text Show puts up for a value of the tree.
    std::string ShownFormOf(std::string_view value) const;
    // Sets the shown text without the check (a value from the device).
    void SetShown(std::string_view text);
    // The text the checks judge: the clear text of a masked field.
    std::string_view Current() const { return IsMaskedEditable() ? Clear() : std::string_view(text_); }
    // The rule the shown value breaks when it would reach the device as
    // another value (a part left out, half an address, a number beyond 32
    // bits), for RefusalRule and InvalidRule.
    std::optional<std::string> ShownAsStored() const;
    // The value as the tree holds it, shown (date, time, factor).
    std::string StoredForm(std::string_view text) const;

    std::string text_;
    SecretText clear_;
};

#pragma once
// The selection buttons: every choice of one value at once, as a column of
// one-of-many buttons below an optional label.
//
//   SELECTION_BUTTONS id
//     BUTTON_TEXT text, text ...       the buttons' texts
//     BUTTON_VALUE value, value ...    their stored values (default: index)
//     BSHORT_TEXT text, text ...       what stands for a choice outside the
//                                      field (table lists, GetVal)
//     DESCRIPTION, HELP_ID, DEFAULT_SELECTION
//
// Showing a stored value compares it without regard to case and may set
// several buttons (or none); everything else compares exactly.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/descreader.h"
#include "config/field.h"

class RadioField : public ConfigField {
public:
    RadioField() : ConfigField(CfgRadioField) {}

    // ---- Attributes -------------------------------------------------------
    int DefaultSelection = -1;
    std::vector<std::string> Texts;
    std::vector<std::optional<std::string>> Shorts;
    std::vector<std::string> Values;
    // The width the view last wrapped the texts to; -1 before the first.
    int LastWidth = -1;

    int ItemCount() const { return static_cast<int>(Texts.size()); }

    // ---- The fifteen procedures --------------------------------------------
    std::string GetValProc(const SNMPNode& tree) const override;
    std::string GetActValProc() const override;
    void PrintoutProc(const SNMPNode& tree, PrintContext& context) const override;
    bool ValidProc() const override { return true; }
    bool GetItemValsProc(const std::vector<std::string>*& values,
                         const std::vector<std::string>*& texts) const override;

    // ---- What is shown ---------------------------------------------------
    bool IsOn(int index) const { return index >= 0 && index < ItemCount() && on_[index]; }
    // The user set a button on (the radio box sets the others off).
    void Pick(int index);
    // The short text of a choice, or its text when it has none.
    const std::string& ShortOf(int index) const;
    // The first button whose value is exactly value, or -1.
    int IndexOfValue(std::string_view value) const;

protected:
    void Show(const SNMPNode& tree) override;
    void Reset() override;
    bool WriteAct(std::string_view text) override;
    bool Edit(std::string_view shown) override;
    void Store(SNMPNode& tree) override;

private:
    void SetOnly(int index);

    std::vector<bool> on_;

    friend std::unique_ptr<ConfigField> ReadConfigRadioField(FieldHost*, std::string_view, DescReader&);
};

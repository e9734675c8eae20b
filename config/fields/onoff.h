#pragma once
// The on/off switch: a toggle between two values, or an option menu when
// VALUE_TEXT gives more than two choices.
//
//   ONOFF_SWITCH id [, mask]
//     VALUE_LIST value, value ...      the choices' values (default: index)
//     VALUE_TEXT text, text ...        their texts; decides the form
//     DEFAULT_SELECTION value          shown when no value came
//     CHANGE_ITEM trigger, id#n, value ...
//                                      a user's change to the trigger value
//                                      shows value in another field
//     DESCRIPTION, HELP_ID, ARRANGE
//
// A toggle's texts are the words for off and on.  With a mask the switch
// owns only those bits of the stored number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/descreader.h"
#include "config/field.h"

class ChkField : public ConfigField {
public:
    ChkField() : ConfigField(CfgChkField) {}

    // ---- Attributes (ChkData) ----------------------------------------------
    std::vector<std::int32_t> Values;
    std::vector<std::string> Texts;
    std::uint32_t Mask = 0xffffffffu;  // all bits: no mask
    std::int32_t DefaultSelection = 0;  // a value, not an index
    bool IsToggle = true;
    std::vector<ItemRef> ChangeItems;

    int ItemCount() const { return static_cast<int>(Values.size()); }

    // ---- The fifteen procedures --------------------------------------------
    std::string GetValProc(const SNMPNode& tree) const override;
    std::string GetActValProc() const override;
    void PrintoutProc(const SNMPNode& tree, PrintContext& context) const override;
    bool ValidProc() const override { return true; }
    void WriteProc(SNMPNode& tree) override;
    // "on" or "off" for a toggle, the choice's text for an option menu.
    std::string DisplayText() const override;

    // ---- What is shown -----------------------------------------------------
    // Shows a value: a toggle is set exactly for its second value; an option
    // menu shows the first choice with the value, else its first.
    void SetChk(std::uint32_t value);
    // The index of the shown choice.
    int GetChkIndex() const { return index_; }
    // The user switched the toggle or picked a choice (the view's widget
    // shows it already): the CHANGE_ITEM references of the new value run.
    void Pick(int index);
    // The CHANGE_ITEM references whose trigger is the shown value show their
    // new values in their targets.
    void ChkValueChanged();

protected:
    void Show(const SNMPNode& tree) override;
    void Reset() override;
    bool WriteAct(std::string_view text) override;
    bool Edit(std::string_view shown) override;
    void Store(SNMPNode& tree) override;

private:
    int index_ = 0;

    friend std::unique_ptr<ConfigField> ReadConfigChkField(FieldHost*, std::string_view, DescReader&);
};

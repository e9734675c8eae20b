#pragma once
// The numeric slider: one integer value between RANGE_MIN and RANGE_MAX.
//
// A RANGE_MAX below RANGE_MIN makes a reversed slider: the bounds are
// swapped and the stored value is Min + Max - position, so RANGE_MIN always
// lies at the left end of the bar.
#include <string>
#include <vector>

#include "config/field.h"

class ScaleField : public ConfigField {
public:
    ScaleField() : ConfigField(CfgScaleField) {}

    std::string GetValProc(const SNMPNode& tree) const override;
    std::string GetActValProc() const override;
    bool ValidProc() const override { return true; }
    void PrintoutProc(const SNMPNode& tree, PrintContext& context) const override;
    const std::string& LabelText() const override { return Label; }

    // The position of a stored value, clamped to the bar; and the stored
    // value of a position.
    int PositionOf(int value) const;
    int ValueOf(int position) const
    {
        return Reversed ? static_cast<int>(static_cast<long long>(Min) + Max - position) : position;
    }
    // The scroll bar's slider size and its maximum (Max + slider size).
    int SliderSize() const;

    // The scroll bar's own numbers.  A bar holds ints, its maximum included
    // (the range plus the slider): a range that fits is the bar's range as it
    // is; a wider one (up to the 32-bit limits) is spread over kBarUnits
    // steps, and the arithmetic runs in 64 bits.
    static constexpr int kBarUnits = 1 << 20;
    struct Bar {
        int minimum, maximum, sliderSize, increment, value;
    };
    Bar BarNow() const;
    // The position that a bar value stands for.
    int PositionAtBar(int barValue) const;

    int Position = 0;  // where the bar stands
    int Min = 0;
    int Max = 100;
    int Default = 0;
    int Step = 1;
    bool Reversed = false;
    std::string Label;  // DESCRIPTION: the slider's own label
    std::vector<std::string> ItemTexts;

protected:
    void Show(const SNMPNode& tree) override;
    void Reset() override;
    bool WriteAct(std::string_view text) override;
    bool Edit(std::string_view text) override;
    void Store(SNMPNode& tree) override;
};

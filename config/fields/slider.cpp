#include "config/fields/slider.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "config/fieldblock.h"
#include "config/fields/fieldtypes.h"
#include "config/print.h"
#include "util/items.h"

namespace {

// A whole decimal number, as the slider takes it from a tree or a text.
bool WholeNumber(std::string_view text, int& out)
{
    std::string s(text);
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

int ScaleField::PositionOf(int value) const
{
    long position = Reversed ? static_cast<long>(Min) + Max - value : value;
    if (position < Min)
        position = Min;
    if (position > Max)
        position = Max;
    return static_cast<int>(position);
}

int ScaleField::SliderSize() const
{
    const long size = (static_cast<long>(Max) - Min) / 10;
    return size < 1 ? 1 : static_cast<int>(size);
}

namespace {

// Whether the bar can hold the range as it is: Max plus the slider size is
// still an int, and so is the distance from Min to that maximum.
bool RangeFitsBar(long long min, long long max, long long size)
{
    return max + size <= INT_MAX && max + size - min <= INT_MAX;
}

}  // namespace

ScaleField::Bar ScaleField::BarNow() const
{
    const long long min = Min, max = Max, size = SliderSize();
    if (RangeFitsBar(min, max, size))
        return {Min, static_cast<int>(max + size), static_cast<int>(size), Step, Position};
    const long long range = max - min;  // above 0 here
    const int barSize = kBarUnits / 10;
    const long long step = static_cast<long long>(Step) * kBarUnits / range;
    const long long value = (static_cast<long long>(Position) - min) * kBarUnits / range;
    return {0, kBarUnits + barSize, barSize, static_cast<int>(std::max(1LL, step)), static_cast<int>(value)};
}

int ScaleField::PositionAtBar(int barValue) const
{
    const long long min = Min, max = Max;
    long long position = barValue;
    if (!RangeFitsBar(min, max, SliderSize()))
        position = min + (static_cast<long long>(barValue) * (max - min) + kBarUnits / 2) / kBarUnits;
    return static_cast<int>(std::clamp(position, min, max));
}

std::string ScaleField::GetValProc(const SNMPNode& tree) const
{
    return HasId() ? GetSNMPValue(tree, SNMPId).value_or(std::string()) : std::string();
}

std::string ScaleField::GetActValProc() const
{
    return std::to_string(ValueOf(Position));
}

void ScaleField::Show(const SNMPNode& tree)
{
    int value;
    if (HasId() && WholeNumber(GetValProc(tree), value))
        Position = PositionOf(value);
}

void ScaleField::Reset()
{
    Position = PositionOf(Default);
}

bool ScaleField::WriteAct(std::string_view text)
{
    return Edit(text);
}

bool ScaleField::Edit(std::string_view text)
{
    int value;
    if (!WholeNumber(text, value))
        return false;
    Position = PositionOf(value);
    return true;
}

// The value as stored (the default when none or no number came): a
// reversed slider prints what the device holds, as every field does.
void ScaleField::PrintoutProc(const SNMPNode& tree, PrintContext& context) const
{
    int value;
    if (!WholeNumber(GetValProc(tree), value))
        value = Default;
    PrintText(context, Label + ": " + std::to_string(value), 15, 10, 10, false, false);
}

void ScaleField::Store(SNMPNode& tree)
{
    if (HasId())
        PutSNMPTree(tree, std::string_view(GetActValProc()), SNMPId);
}

std::unique_ptr<ConfigField> ReadConfigScaleField(FieldHost* parent, std::string_view rest, DescReader& reader)
{
    auto field = NewBlockField<ScaleField>(parent, reader);
    if (!field)
        return nullptr;
    ReadFieldId(rest, field->SNMPId, reader.HexIds != 0);
    // The attributes follow without a gap: a line without an item ends the
    // block, and what follows belongs to the parser.  Unknown attributes
    // are reported as an entry field's.
    ScaleField& f = *field;
    FieldBlockRules rules{.tag = "Entry", .blankLineEnds = true, .ownLabel = &f.Label};
    ReadFieldBlock(reader, f, rules, [&](const std::string& keyword, std::string_view& cursor) {
        auto is = [&](const char* word) { return EqualNoCase(keyword, word); };
        if (is("DEFAULT_VALUE")) {
            SepInt(f.Default, cursor);
        } else if (is("RANGE_MIN")) {
            SepInt(f.Min, cursor);
        } else if (is("RANGE_MAX")) {
            SepInt(f.Max, cursor);
        } else if (is("STEP")) {
            SepInt(f.Step, cursor);
        } else if (is("ITEM_TEXT")) {
            f.ItemTexts.clear();
            SepSymItemList(f.ItemTexts, cursor, &reader.StrTab);
        } else {
            return false;
        }
        return true;
    });
    field->Reversed = field->Max < field->Min;
    if (field->Reversed)
        std::swap(field->Min, field->Max);
    if (field->Step < 1)
        field->Step = 1;
    // The bar starts at the default, within its range.
    field->Position = field->PositionOf(field->Default);
    return field;
}

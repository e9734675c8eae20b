/*
 * Reads and serves the fields without a value: the separator, and the static text and icon, which
 * share LabField and differ only by IconKind. Rewrap wraps OrigText again whenever the layout
 * offers a new width.
 */
#include "config/fields/simplefields.h"

#include "config/fieldblock.h"
#include "config/fields/fieldtypes.h"
#include "config/wordwrap.h"
#include "util/items.h"

bool LabField::GetItemValsProc(const std::vector<std::string>*& values, const std::vector<std::string>*& texts) const
{
    // A static text answers as any field does; an icon leaves the outputs untouched and reports
    // false.
    if (IconKind == -1)
        return ConfigField::GetItemValsProc(values, texts);
    return false;
}

std::optional<LabField::Wrapped> LabField::Rewrap(int width, int reserved, int marginH, int fontHeight,
                                                  const std::function<int(std::string_view)>& measure)
{
    // A repeated width returns nothing, so layout passes at one width do no wrapping work.
    if (width == LastWidth)
        return std::nullopt;
    LastWidth = width;
    Wrapped w;
    w.text = OrigText;
    w.lines = WrapTextByWidth(w.text, width - reserved, measure);
    // Each line takes fontHeight + 2; for example, 3 lines at font height 12 with marginH 4 give 4
    // × 14 + 4 = 60.
    w.height = (w.lines + 1) * (fontHeight + 2) + marginH;
    return w;
}

std::unique_ptr<ConfigField> ReadConfigSepField(FieldHost* parent, DescReader& reader)
{
    return NewBlockField<SepField>(parent, reader);
}

std::unique_ptr<ConfigField> ReadConfigLabField(FieldHost* parent, std::string_view rest, DescReader& reader)
{
    auto field = NewBlockField<LabField>(parent, reader);
    // A static text without its text item yields no field.
    if (!field || !SepSymItem(field->OrigText, rest, &reader.StrTab))
        return nullptr;
    TraceItem(field->OrigText);
    return field;
}

std::unique_ptr<ConfigField> ReadConfigIconField(FieldHost* parent, std::string_view rest, DescReader& reader)
{
    auto field = NewBlockField<LabField>(parent, reader);
    if (!field)
        return nullptr;
    int kind = 0;
    // An unreadable icon kind becomes 0; the text after it is optional.
    if (!SepInt(kind, rest))
        kind = 0;
    field->IconKind = kind;
    SepSeparator(rest);
    SepSymItem(field->OrigText, rest, &reader.StrTab);
    TraceItem(field->OrigText);
    return field;
}

/*
 * RadioField keeps one on flag per choice in on_. The flags run parallel to Texts, Values and
 * Shorts, which ReadConfigRadioField builds to the same length. Show, WriteAct, Edit, Pick and
 * Reset only set flags, and Store writes the value of the first button that is on. GetValProc and
 * the printout map a stored value back to a choice's short text.
 */
#include "config/fields/radio.h"

#include <algorithm>

#include "config/fieldblock.h"
#include "config/fields/fieldtypes.h"
#include "config/print.h"
#include "config/fields/sellist.h"
#include "util/items.h"

namespace {

// This text stands in for a button whose BUTTON_TEXT slot is missing.
constexpr const char* kNoText = "Hier fehlt jet";

}  // namespace

const std::string& RadioField::ShortOf(int index) const
{
    // index must lie within the choices; Shorts has as many slots as Texts.
    const auto& s = Shorts[index];
    return s ? *s : Texts[index];
}

int RadioField::IndexOfValue(std::string_view value) const
{
    for (std::size_t i = 0; i < Values.size(); ++i)
        if (Values[i] == value)
            return static_cast<int>(i);
    return -1;
}

void RadioField::SetOnly(int index)
{
    for (std::size_t i = 0; i < on_.size(); ++i)
        on_[i] = static_cast<int>(i) == index;
}

std::string RadioField::GetValProc(const SNMPNode& tree) const
{
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    // A missing value gives an empty string, not the first choice.
    if (!v)
        return {};
    const int i = IndexOfValue(*v);
    // A stored value that matches no button also gives an empty string.
    return i >= 0 ? ShortOf(i) : std::string();
}

std::string RadioField::GetActValProc() const
{
    // This returns the first button that is on, or an empty string when none is.
    for (int i = 0; i < ItemCount(); ++i)
        if (on_[i])
            return Texts[i];
    return {};
}

bool RadioField::GetItemValsProc(const std::vector<std::string>*& values,
                                 const std::vector<std::string>*& texts) const
{
    // These point into the field's own vectors, so they stay valid only while the field and its
    // lists do.
    values = &Values;
    texts = &Texts;
    return true;
}

void RadioField::Show(const SNMPNode& tree)
{
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    // Without a stored value, the buttons keep their current state.
    if (!v)
        return;
    for (int i = 0; i < ItemCount(); ++i)
        on_[i] = EqualNoCase(Values[i], *v);
}

void RadioField::Reset()
{
    // -1 stands for the first button; any other out-of-range default leaves the buttons as they
    // are.
    const int i = DefaultSelection == -1 ? 0 : DefaultSelection;
    if (i >= 0 && i < ItemCount())
        SetOnly(i);
}

bool RadioField::WriteAct(std::string_view text)
{
    // Exact comparison: an unknown text turns every button off, and the call still reports
    // success.
    for (int i = 0; i < ItemCount(); ++i)
        on_[i] = Values[i] == text;
    return true;
}

bool RadioField::Edit(std::string_view shown)
{
    // The text is compared with each button's text in its OneLineText form.
    for (int i = 0; i < ItemCount(); ++i)
        if (OneLineText(Texts[i]) == shown) {
            SetOnly(i);
            return true;
        }
    return false;
}

void RadioField::Pick(int index)
{
    // An index outside the buttons is ignored.
    if (index < 0 || index >= ItemCount())
        return;
    SetOnly(index);
    MarkChanged();
}

void RadioField::Store(SNMPNode& tree)
{
    if (!HasId())
        return;
    // Only the first button that is on is stored; with none on, the tree is left unchanged.
    for (int i = 0; i < ItemCount(); ++i)
        if (on_[i]) {
            PutSNMPTree(tree, std::string_view(Values[i]), SNMPId);
            return;
        }
}

void RadioField::PrintoutProc(const SNMPNode& tree, PrintContext& context) const
{
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    // A missing value prints as the first choice's value, or as empty when there are no choices.
    if (!v)
        v = Values.empty() ? std::string() : Values[0];
    const int i = IndexOfValue(*v);
    // A value that matches no button is printed as it stands.
    PrintText(context, GetPrintLabel(*this) + ": " + (i >= 0 ? ShortOf(i) : *v), 15, 10, 10, false, false);
}

// ---- Reading -------------------------------------------------------------------------------

std::unique_ptr<ConfigField> ReadConfigRadioField(FieldHost* parent, std::string_view rest, DescReader& reader)
{
    auto field = NewBlockField<RadioField>(parent, reader);
    if (!field)
        return nullptr;
    RadioField& f = *field;
    ReadFieldId(rest, f.SNMPId, reader.HexIds != 0);
    std::vector<std::optional<std::string>> texts, values, shorts;
    const SymTab* table = &reader.StrTab;
    ReadFieldBlock(reader, f, {.tag = "Radio"}, [&](const std::string& keyword, std::string_view& at) {
        if (EqualNoCase(keyword, "DEFAULT_SELECTION"))
            SepInt(f.DefaultSelection, at);
        else if (EqualNoCase(keyword, "BUTTON_TEXT"))
            ReadListSlots(texts, at, table, 0);
        else if (EqualNoCase(keyword, "BUTTON_VALUE"))
            ReadListSlots(values, at, table, 0);
        else if (EqualNoCase(keyword, "BSHORT_TEXT"))
            ReadListSlots(shorts, at, table, 0);
        else
            return false;
        return true;
    });
    // The longest list sets the count: three texts and two values give a third value of "2".
    const std::size_t count = std::max({texts.size(), values.size(), shorts.size()});
    for (std::size_t i = 0; i < count; ++i) {
        f.Texts.push_back(i < texts.size() && texts[i] ? *texts[i] : std::string(kNoText));
        f.Values.push_back(i < values.size() && values[i] ? *values[i] : std::to_string(i));
        // A missing short text stays empty, so ShortOf falls back to the text.
        f.Shorts.push_back(i < shorts.size() ? shorts[i] : std::nullopt);
    }
    f.on_.assign(count, false);
    // A default of -1 turns on the first button; any other out-of-range default leaves all of them
    // off.
    const int first = f.DefaultSelection == -1 ? 0 : f.DefaultSelection;
    if (first >= 0 && first < static_cast<int>(count))
        f.on_[first] = true;
    return field;
}

/*
 * ChkField turns a stored number into one of its choices. Only the number's bits under Mask count,
 * and index_ holds the chosen position in Values and Texts. Show, Reset and WriteAct set index_
 * through SetChk from a value, while Edit and Pick set it from an index. Store writes the chosen
 * value back and keeps the stored bits outside the mask. A user's Pick marks the field changed and
 * runs the CHANGE_ITEM references whose trigger is the new value. ReadConfigChkField builds the
 * parallel Values and Texts from the description and decides whether the field is a toggle or an
 * option menu.
 */
#include "config/fields/onoff.h"

#include <optional>

#include "config/dialog.h"
#include "config/fieldblock.h"
#include "config/fields/fieldnumbers.h"
#include "config/fields/fieldtypes.h"
#include "config/print.h"
#include "config/fields/sellist.h"
#include "util/items.h"
#include "util/resources.h"

std::string ChkField::GetValProc(const SNMPNode& tree) const
{
    // Without an id or a stored value, v stays empty; a field with no texts returns an empty
    // string before v is looked at.
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    if (Texts.empty())
        return {};
    if (!v)
        return Texts[0];
    // Only the masked bits of the leading number are compared: with Mask 0x0f, a leading number
    // 0x35 gives 5, which is matched against Values.
    const std::uint32_t seen = LeadingStoredNumber(*v) & Mask;
    for (int i = 0; i < ItemCount(); ++i)
        if (static_cast<std::uint32_t>(Values[i]) == seen)
            return Texts[i];
    // A value that matches no choice reads as the first text.
    return Texts[0];
}

std::string ChkField::GetActValProc() const
{
    // An index outside the choices gives an empty string.
    return index_ >= 0 && index_ < ItemCount() ? Texts[index_] : std::string();
}

std::string ChkField::DisplayText() const
{
    // Only index 1 reads "on"; every other index reads "off".
    if (IsToggle)
        return index_ == 1 ? "on" : "off";
    return GetActValProc();
}

void ChkField::SetChk(std::uint32_t value)
{
    if (IsToggle) {
        // A toggle is on only when it has a second value and value equals it: with Values {0, 4},
        // 4 gives index 1, while 0 and 7 both give 0.
        index_ = ItemCount() > 1 && static_cast<std::uint32_t>(Values[1]) == value ? 1 : 0;
        return;
    }
    // An option menu falls back to its first choice; with duplicate values the first match wins.
    index_ = 0;
    for (int i = 0; i < ItemCount(); ++i)
        if (static_cast<std::uint32_t>(Values[i]) == value) {
            index_ = i;
            return;
        }
}

void ChkField::Show(const SNMPNode& tree)
{
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    std::uint32_t value;
    // Only a stored value that is wholly a number is masked and shown; otherwise DefaultSelection
    // is used as a value, not as an index.
    if (v && WholeStoredNumber(*v, value))
        SetChk(value & Mask);
    else
        SetChk(static_cast<std::uint32_t>(DefaultSelection));
}

void ChkField::Reset()
{
    SetChk(static_cast<std::uint32_t>(DefaultSelection));
}

bool ChkField::WriteAct(std::string_view text)
{
    std::uint32_t value;
    // Empty or non-numeric text fails and leaves the shown choice unchanged.
    if (text.empty() || !WholeStoredNumber(text, value))
        return false;
    SetChk(value & Mask);
    return true;
}

bool ChkField::Edit(std::string_view shown)
{
    int index = -1;
    // A toggle accepts only the words DisplayText gives; an option menu needs an exact text match,
    // and the first one found wins.
    if (IsToggle) {
        if (shown == "on")
            index = 1;
        else if (shown == "off")
            index = 0;
    } else {
        for (int i = 0; i < ItemCount() && index < 0; ++i)
            if (Texts[i] == shown)
                index = i;
    }
    // A toggle with a single value rejects "on", because index 1 is out of range.
    if (index < 0 || index >= ItemCount())
        return false;
    index_ = index;
    // Unlike Pick, Edit does not call MarkChanged before running the references.
    ChkValueChanged();
    return true;
}

void ChkField::Pick(int index)
{
    // An out-of-range index picks the first choice instead of being refused.
    if (index < 0 || index >= ItemCount())
        index = 0;
    index_ = index;
    MarkChanged();
    ChkValueChanged();
}

void ChkField::ChkValueChanged()
{
    // A switch of a table's row or of a wizard page has no dialog in which
    // to look for its targets.
    if (ChangeItems.empty() || !Dialog || index_ < 0 || index_ >= ItemCount())
        return;
    // Triggers are compared as decimal text: a chosen value of 3 runs only the references whose
    // trigger is "3".
    const std::string value = std::to_string(Values[index_]);
    for (const ItemRef& ref : ChangeItems) {
        if (ref.Trigger != value)
            continue;
        // A reference whose target is not in the dialog is skipped.
        if (ConfigField* target = FindConfigField(*Dialog, ref.Id, ref.Instance))
            target->WriteActProc(ref.NewValue);
    }
}

void ChkField::WriteProc(SNMPNode& tree)
{
    // With a mask, an unchanged field that has a filled value hands that value and the mask to
    // KeepMaskedBits instead of the base class write.
    if (Mask != 0xffffffffu && !Changed() && FilledValue() && HasId()) {
        KeepMaskedBits(tree, SNMPId, *FilledValue(), Mask);
        return;
    }
    ConfigField::WriteProc(tree);
}

void ChkField::Store(SNMPNode& tree)
{
    if (!HasId() || index_ < 0 || index_ >= ItemCount())
        return;
    std::uint32_t rest = 0, old;
    std::optional<std::string> v = GetSNMPValue(tree, SNMPId);
    // The bits outside the mask survive: with Mask 0x0f, an old value 0x35 and a chosen value 2,
    // the stored value becomes 0x32. With all bits masked, rest stays 0.
    if (Mask != 0xffffffffu && v && WholeStoredNumber(*v, old))
        rest = old & ~Mask;
    PutSNMPTree(tree, std::string_view(BitsText(rest | static_cast<std::uint32_t>(Values[index_]))), SNMPId);
}

void ChkField::PrintoutProc(const SNMPNode& tree, PrintContext& context) const
{
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    std::string text;
    if (!Texts.empty()) {
        const std::uint32_t seen =
            (v ? LeadingStoredNumber(*v) : static_cast<std::uint32_t>(Values[0])) & Mask;
        text = Texts[0];
        for (int i = 0; i < ItemCount(); ++i)
            if (static_cast<std::uint32_t>(Values[i]) == seen) {
                text = Texts[i];
                break;
            }
    }
    PrintText(context, GetPrintLabel(*this) + ": " + text, 15, 10, 10, false, false);
}

// ---- Reading -------------------------------------------------------------------------------

std::unique_ptr<ConfigField> ReadConfigChkField(FieldHost* parent, std::string_view rest, DescReader& reader)
{
    // A null result means the block field could not be made, and nothing else is read.
    auto field = NewBlockField<ChkField>(parent, reader);
    if (!field)
        return nullptr;
    ChkField& f = *field;
    const bool hex = reader.HexIds != 0;
    std::string item;
    std::uint32_t mask;
    // Mask is set only when ReadIdAndMask reports one, so it otherwise covers all bits.
    if (ReadIdAndMask(rest, f.SNMPId, hex, mask))
        f.Mask = mask;
    std::vector<std::optional<std::string>> texts;
    int count = 0;
    const SymTab* table = &reader.StrTab;
    // New slots take their own index as value, so choices without VALUE_LIST are 0, 1, 2 and so
    // on.
    auto grow = [&](int n) {
        while (static_cast<int>(f.Values.size()) < n)
            f.Values.push_back(static_cast<std::int32_t>(f.Values.size()));
    };
    ReadFieldBlock(reader, f, {.tag = "Chk"}, [&](const std::string& keyword, std::string_view& at) {
        auto is = [&](const char* word) { return EqualNoCase(keyword, word); };
        if (is("VALUE_LIST")) {
            // An item that is not wholly a number gives its place to the next.
            int position = 0;
            for (;;) {
                SepSeparator(at);
                // An empty item or the end of the list stops reading.
                if (!SepSymItem(item, at, table) || item.empty())
                    break;
                std::uint32_t value;
                if (!WholeDecimal(item, value))
                    continue;
                grow(position + 1);
                f.Values[position++] = static_cast<std::int32_t>(value);
                count = std::max(count, position);
            }
        } else if (is("VALUE_TEXT")) {
            ReadListSlots(texts, at, table, 0);
            count = std::max(count, static_cast<int>(texts.size()));
            // The form is decided by the count known at VALUE_TEXT, including any VALUE_LIST read
            // before it. For example, three values followed by two texts give count 3 and an
            // option menu.
            f.IsToggle = count <= 2;
        } else if (is("DEFAULT_SELECTION")) {
            SepInt(f.DefaultSelection, at);
        } else if (is("ARRANGE")) {
            SepInt(f.Arrange, at);
        } else if (is("CHANGE_ITEM")) {
            for (;;) {
                ItemRef ref;
                if (!ReadItemRef(at, ref, hex))
                    break;
                f.ChangeItems.push_back(std::move(ref));
            }
        } else {
            return false;
        }
        return true;
    });
    // A toggle described without lists gets the two choices 0 and 1.
    if (f.IsToggle && count == 0)
        count = 2;
    grow(count);
    f.Values.resize(count);
    f.Texts.assign(count, std::string());
    for (int i = 0; i < count; ++i) {
        // A choice without a text shows its index as digits.
        if (i < static_cast<int>(texts.size()) && texts[i])
            f.Texts[i] = *texts[i];
        else
            f.Texts[i] = std::to_string(i);
    }
    if (f.IsToggle) {
        // A toggle's texts are always the resource words for off and on, whatever VALUE_TEXT gave.
        f.Texts[0] = AppRes.offstring;
        if (count > 1)
            f.Texts[1] = AppRes.onstring;
    }
    // DefaultSelection is passed as a value, so the first choice holding it is shown.
    f.SetChk(static_cast<std::uint32_t>(f.DefaultSelection));
    return field;
}

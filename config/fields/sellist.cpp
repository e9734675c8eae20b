/*
 * Implements a selection list field that holds one choice among the parallel Texts and Values
 * vectors, in one of two forms chosen by whether RefId is set. In the option form, current_
 * indexes the entries: Show and WriteAct map a stored value, seen through the mask, to an index,
 * and Store writes that entry's value back, merged into the other bits when masked. In the table
 * form, input_ holds free text and the entries come from AssignValProc, either sent by a table
 * field or, once FromTree is set, read from a column of the shown tree's rows.
 * ReadConfigSelListField builds the field from a description block, filling texts and values slot
 * by slot before pairing them.
 */
#include "config/fields/sellist.h"

#include <algorithm>
#include <optional>

#include "config/fieldblock.h"
#include "config/fields/fieldnumbers.h"
#include "config/fields/fieldtypes.h"
#include "config/print.h"
#include "config/wordwrap.h"
#include "util/items.h"
#include "util/resources.h"

namespace {

// Text given to each entry whose ITEM_TEXT slot was never filled.
constexpr const char* kNoText = "hier fehlt jet";
// ITEM_TEXT items are wrapped after this many characters; ITEM_VALUE items are not wrapped.
constexpr int kWrapAfter = 16;

}  // namespace

void AppendSNMPIdItem(SNMPid& id, std::uint16_t number)
{
    // When the id already has SNMPidMax components, the number is dropped without notice.
    const int n = SNMPidLength(id);
    if (n < SNMPidMax)
        id[n] = number;
}

std::string OneLineText(std::string_view text)
{
    // Each newline becomes a blank, so "Auto\nstart" reads "Auto start", which is the form the
    // one-line widgets show.
    std::string line(text);
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    return line;
}

// ---- The reference --------------------------------------------------------------------

SNMPid SelListField::TableId() const
{
    // The last component of RefId is taken as the column and zeroed to give the table's id; Column
    // reads that same component back.
    SNMPid id = RefId;
    const int n = SNMPidLength(id);
    if (n > 0)
        id[n - 1] = 0;
    return id;
}

int SelListField::Column() const
{
    const int n = SNMPidLength(RefId);
    // An empty reference gives column 0, for which EntriesFromTree reads no cells.
    return n > 0 ? RefId[n - 1] : 0;
}

// ---- Values and entries ---------------------------------------------------------------

std::string SelListField::Masked(std::string_view value) const
{
    if (!HasMask)
        return std::string(value);
    // For example, a stored 13 with mask 12 keeps 12, so lists sharing one value each see only
    // their own bits.
    return BitsText(LeadingStoredNumber(value) & Mask);
}

int SelListField::IndexOfValue(std::string_view value) const
{
    // A linear scan where the first match wins, so duplicate values always resolve to the lowest
    // index.
    for (std::size_t i = 0; i < Values.size(); ++i)
        if (Values[i] == value)
            return static_cast<int>(i);
    return -1;
}

int SelListField::IndexOfShown(std::string_view shown) const
{
    for (std::size_t i = 0; i < Texts.size(); ++i)
        if (OneLineText(Texts[i]) == shown)
            return static_cast<int>(i);
    return -1;
}

std::string SelListField::GetValProc(const SNMPNode& tree) const
{
    // A missing id or tree value gives an empty text; a value with no matching entry is returned
    // as masked rather than as a text.
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    if (!v)
        return {};
    const std::string seen = Masked(*v);
    const int i = IndexOfValue(seen);
    return i >= 0 ? Texts[i] : seen;
}

std::string SelListField::GetActValProc() const
{
    // An out-of-range current_, such as -1 before any choice, gives an empty text, which is what
    // ValidProc tests.
    if (IsTableForm())
        return input_;
    return current_ >= 0 && current_ < ItemCount() ? Texts[current_] : std::string();
}

std::string SelListField::DisplayText() const
{
    return OneLineText(GetActValProc());
}

bool SelListField::GetItemValsProc(const std::vector<std::string>*& values,
                                   const std::vector<std::string>*& texts) const
{
    values = &Values;
    texts = &Texts;
    return true;
}

bool SelListField::ValidProc() const
{
    // Only a NEVER_EMPTY list can be invalid, and only while its current text is empty.
    return !NeverEmpty || !GetActValProc().empty();
}

std::optional<std::string> SelListField::InvalidRule() const
{
    if (ValidProc())
        return std::nullopt;
    return std::string(AppRes.ruleemptymsg);
}

// ---- Showing ------------------------------------------------------------------------------

void SelListField::EntriesFromTree(const SNMPNode& tree)
{
    // Each row is a sub node of the table; its cell is the row's sub node numbered by the column.
    // Rows with no such cell or no value are skipped.
    const SNMPNode* table = FindSNMPNode(tree, TableId());
    if (!table)
        return;
    const int column = Column();
    std::vector<std::string> names;
    for (const SNMPNode::Child& row : table->Subs) {
        const SNMPNode* cell = column > 0 ? row.node->Sub(static_cast<std::uint16_t>(column)) : nullptr;
        if (cell && cell->Value)
            names.push_back(*cell->Value);
    }
    // The list is never null here, so AssignValProc replaces the entries instead of setting
    // FromTree again.
    AssignValProc(&names);
}

void SelListField::Show(const SNMPNode& tree)
{
    // The entries are rebuilt from this tree before the value is read, so the menu matches the
    // rows being shown.
    if (FromTree && IsTableForm())
        EntriesFromTree(tree);
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    if (!v)
        return;
    if (IsTableForm()) {
        input_ = *v;
        return;
    }
    // A value matching no entry leaves the previous choice in place.
    const int i = IndexOfValue(Masked(*v));
    if (i >= 0)
        current_ = i;
}

void SelListField::Reset()
{
    if (IsTableForm()) {
        input_.clear();
        return;
    }
    // An unset default (-1) means the first entry; any other out-of-range default leaves current_
    // unchanged.
    const int i = DefaultSelection == -1 ? 0 : DefaultSelection;
    if (i >= 0 && i < ItemCount())
        current_ = i;
}

// WriteAct takes a stored value and matches it through the mask, while Edit takes shown text and
// matches it against the one-line texts; both return false when nothing matches.
bool SelListField::WriteAct(std::string_view text)
{
    if (IsTableForm()) {
        input_ = text;
        return true;
    }
    const int i = IndexOfValue(Masked(text));
    if (i < 0)
        return false;
    current_ = i;
    return true;
}

bool SelListField::Edit(std::string_view shown)
{
    if (IsTableForm()) {
        input_ = shown;
        return true;
    }
    const int i = IndexOfShown(shown);
    if (i < 0)
        return false;
    current_ = i;
    return true;
}

void SelListField::Pick(int index)
{
    // An index of -1, which IndexOf gives for an unknown widget, is ignored and marks nothing
    // changed.
    if (index < 0 || index >= ItemCount())
        return;
    current_ = index;
    MarkChanged();
}

void SelListField::Typed(std::string_view text)
{
    input_ = text;
    MarkChanged();
}

// ---- Storing ------------------------------------------------------------------------------

void SelListField::WriteProc(SNMPNode& tree)
{
    // A masked list left as it came keeps its own bits as they came; the
    // other bits are whatever the other lists of the value made of them.
    if (HasMask && !Changed() && FilledValue() && HasId()) {
        KeepMaskedBits(tree, SNMPId, *FilledValue(), Mask);
        return;
    }
    ConfigField::WriteProc(tree);
}

void SelListField::Store(SNMPNode& tree)
{
    if (!HasId())
        return;
    if (IsTableForm()) {
        PutSNMPTree(tree, std::string_view(input_), SNMPId);
        return;
    }
    if (current_ < 0 || current_ >= ItemCount())
        return;
    if (!HasMask) {
        PutSNMPTree(tree, std::string_view(Values[current_]), SNMPId);
        return;
    }
    // The entry's value is the list's own bits, not masked again.
    std::optional<std::string> old = GetSNMPValue(tree, SNMPId);
    // Bits outside the mask come from the old value, and the entry supplies the rest: an old value
    // of 0xF3 with mask 0x0C and an entry value of 0x08 keeps 0xF3 and stores 0xFB.
    const std::uint32_t rest = (old ? LeadingStoredNumber(*old) : 0u) & ~Mask;
    PutSNMPTree(tree, std::string_view(BitsText(rest | LeadingStoredNumber(Values[current_]))), SNMPId);
}

// Names sent by a table (or read from the tree) become the entries: the
// leading entries that have the same texts stay as they are.
void SelListField::AssignValProc(const std::vector<std::string>* items)
{
    // Only the table form takes entries from outside. A null list means no table field will send
    // names, so Show reads them from the tree instead.
    if (!IsTableForm())
        return;
    if (!items) {
        FromTree = true;
        return;
    }
    const std::size_t count = items->size();
    std::size_t keep = 0;
    // For example, Texts {a,b,c} and items {a,x} keep 1 entry and end as {a,x}; each new name
    // serves as both text and value.
    while (keep < count && keep < Texts.size() && Texts[keep] == (*items)[keep])
        ++keep;
    Texts.resize(keep);
    Values.resize(keep);
    for (std::size_t i = keep; i < count; ++i) {
        Texts.push_back((*items)[i]);
        Values.push_back((*items)[i]);
    }
    kept_ = static_cast<int>(keep);
    Refresh();
}

void SelListField::PrintoutProc(const SNMPNode& tree, PrintContext& context) const
{
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    // With no value in the tree, the option form prints its first entry and the table form prints
    // an empty text.
    if (!v)
        v = !IsTableForm() && !Values.empty() ? Values[0] : std::string();
    const std::string seen = Masked(*v);
    const int i = IndexOfValue(seen);
    PrintText(context, GetPrintLabel(*this) + ": " + (i >= 0 ? Texts[i] : seen), 15, 10, 10, false, false);
}

// ---- Reading -------------------------------------------------------------------------------

namespace {

bool ReadColumn(std::string_view& cursor, int& column)
{
    std::string item;
    std::uint32_t value;
    // The column must be a whole decimal; otherwise the result is false and column is left
    // untouched.
    if (!SepSymItem(item, cursor, nullptr) || !WholeDecimal(item, value))
        return false;
    column = static_cast<int>(value);
    return true;
}

}  // namespace

void ReadListSlots(std::vector<std::optional<std::string>>& slots, std::string_view cursor, const SymTab* table,
                   int wrapAfter)
{
    std::string item;
    // Item i of this line goes to slot i and overwrites any earlier line's item there: "a, b"
    // followed by "c" gives the slots {c, b}.
    for (std::size_t i = 0;; ++i) {
        SepSeparator(cursor);
        if (!SepSymItem(item, cursor, table) || item.empty())
            return;
        if (wrapAfter > 0)
            WrapTextByChars(item, wrapAfter);
        if (slots.size() <= i)
            slots.resize(i + 1);
        slots[i] = item;
    }
}

std::unique_ptr<ConfigField> ReadConfigSelListField(FieldHost* parent, std::string_view rest, DescReader& reader)
{
    auto field = NewBlockField<SelListField>(parent, reader);
    if (!field)
        return nullptr;
    SelListField& f = *field;
    const bool hex = reader.HexIds != 0;
    std::string item;
    std::uint32_t mask;
    // A mask with all bits set is treated as no mask, so the value is stored whole.
    if (ReadIdAndMask(rest, f.SNMPId, hex, mask) && mask != 0xffffffffu) {
        f.HasMask = true;
        f.Mask = mask;
    }
    std::vector<std::optional<std::string>> texts, values;
    const SymTab* table = &reader.StrTab;
    ReadFieldBlock(reader, f, {.tag = "Sel"}, [&](const std::string& keyword, std::string_view& at) {
        int flag = 0;
        auto is = [&](const char* word) { return EqualNoCase(keyword, word); };
        if (is("DEFAULT_SELECTION")) {
            SepInt(f.DefaultSelection, at);
        } else if (is("ITEM_TEXT")) {
            ReadListSlots(texts, at, table, kWrapAfter);
        } else if (is("ITEM_VALUE")) {
            ReadListSlots(values, at, table, 0);
        } else if (is("NEVER_EMPTY")) {
            if (SepBool(flag, at))
                f.NeverEmpty = flag;
        } else if (is("CONVERT_TO_UPPER")) {
            if (SepBool(flag, at))
                f.ConvertToUpper = flag;
        } else if (is("SORT")) {
            SepInt(f.Sort, at);
        } else if (is("ITEMS_FROM_TABLE")) {
            SNMPid id{};
            // The column may follow the table id here or come later from ITEM_TEXT_FROM_COLUMN; if
            // both are given, both are appended.
            if (SepSymItem(item, at, nullptr) && ReadSNMPid(item, id, hex) > 0) {
                f.RefId = id;
                SepSeparator(at);
                int column;
                if (ReadColumn(at, column))
                    AppendSNMPIdItem(f.RefId, static_cast<std::uint16_t>(column));
            }
        } else if (is("ITEM_TEXT_FROM_COLUMN")) {
            int column;
            if (ReadColumn(at, column))
                AppendSNMPIdItem(f.RefId, static_cast<std::uint16_t>(column));
        } else {
            // Unknown keywords are handed back to ReadFieldBlock as not consumed.
            return false;
        }
        return true;
    });
    // The longer of the two slot lists sets the count. Missing texts get kNoText, and missing
    // values get their index: texts {A,B,C} with values {"5"} give the values 5, 1, 2.
    const std::size_t count = std::max(texts.size(), values.size());
    for (std::size_t i = 0; i < count; ++i) {
        f.Texts.push_back(i < texts.size() && texts[i] ? *texts[i] : std::string(kNoText));
        f.Values.push_back(i < values.size() && values[i] ? *values[i] : std::to_string(i));
    }
    // The option menu starts on the default entry, or on its first.
    if (!f.IsTableForm() && count > 0)
        f.current_ = f.DefaultSelection >= 0 && f.DefaultSelection < static_cast<int>(count) ? f.DefaultSelection : 0;
    return field;
}

#include "config/fields/entry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "config/fieldblock.h"
#include "config/fields/fieldtypes.h"
#include "config/print.h"
#include "device/device.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/nls.h"
#include "util/resources.h"

namespace {

// A number as a whole text in the given base ("" counts as 0).  False
// when characters are left over, and for a decimal number that does not
// fit in 32 bits: it would reach the device as another value.  A
// hexadecimal number beyond 32 bits counts as the nearest limit.
bool WholeInteger(std::string_view text, int base, long long& value)
{
    if (text.empty()) {
        value = 0;
        return true;
    }
    std::string s(text);
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(s.c_str(), &end, base);
    if (*end != '\0' || end == s.c_str())
        return false;
    const bool outside = errno == ERANGE || value > INT_MAX || value < INT_MIN;
    if (outside && base == 10)
        return false;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    return true;
}

// A sign without digits.
bool IsLoneSign(std::string_view text)
{
    return text == "-" || text == "+";
}

// A whole decimal number that, times the factor, does not fit in 32 bits.
bool DecimalBeyond32Bits(std::string_view text, int factor)
{
    std::string s(text);
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0')
        return false;
    if (errno == ERANGE)
        return true;
    const long long product = value * (factor == 0 ? 1 : factor);
    return product > INT_MAX || product < INT_MIN;
}

bool IpAddressAccepted(std::string_view text)
{
    int dots = 0;
    long run = 0;
    for (char c : text) {
        if (c == '.') {
            if (++dots > 3)
                return false;
            run = 0;
            continue;
        }
        // Every other character counts as a digit.
        run = run * 10 + (c - '0');
        if (run > 255 || run < 0)
            return false;
    }
    return true;
}

bool CompleteIpAddress(std::string_view text)
{
    int parts = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (i == start)
                return false;
            ++parts;
            start = i + 1;
        }
    }
    return parts == 4;
}

}  // namespace

// ---- Forms -----------------------------------------------------------------------------

std::string EntryField::StoredToShown(std::string_view stored) const
{
    long long value;
    if (Mode != EntryModeNumeric || Factor == 1 || !WholeInteger(stored, 10, value))
        return std::string(stored);
    return std::to_string(value / Factor);
}

std::string EntryField::ShownToStored(std::string_view shown) const
{
    long long value;
    if (Mode != EntryModeNumeric || Factor == 1 || !WholeInteger(shown, 10, value))
        return std::string(shown);
    // The edit check lets no product through that leaves 32 bits; a text
    // that did not pass it (a device's value) goes back as it is.
    const long long product = value * Factor;
    if (product > INT_MAX || product < INT_MIN)
        return std::string(shown);
    return std::to_string(product);
}

std::string EntryField::ItemTextOf(std::string_view value) const
{
    for (std::size_t i = 0; i < ItemValues.size() && i < ItemTexts.size(); ++i)
        if (ItemValues[i] == value && !ItemTexts[i].empty())
            return ItemTexts[i];
    return std::string(value);
}

std::string EntryField::StoredForm(std::string_view v) const
{
    switch (Mode) {
    case EntryModeTime:
        return TimeToLocale(v);
    case EntryModeDate:
        return DateToLocale(v, false);
    default:
        return StoredToShown(v);
    }
}

// ---- Showing -------------------------------------------------------------------------------

void EntryField::SetShown(std::string_view text)
{
    if (IsMaskedEditable()) {
        clear_.Assign(text);
        text_.assign(text.size(), '*');
    } else {
        text_.assign(text);
    }
}

bool EntryField::PutText(std::string_view text)
{
    if (!IsMaskedEditable() && !VerifyEntry(0, text_.size(), text))
        return false;
    if (IsMaskedEditable() && text.find_first_of("\r\n") != std::string_view::npos)
        return false;
    SetShown(text);
    return true;
}

std::string EntryField::ShownFormOf(std::string_view value) const
{
    std::string shown = Fixed && !ItemTexts.empty() ? ItemTextOf(value) : std::string(value);
    return shown == value ? StoredForm(value) : shown;
}

bool EntryField::ShowsFilledValue() const
{
    return FilledValue() && Current() == ShownFormOf(*FilledValue());
}

void EntryField::Show(const SNMPNode& tree)
{
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    std::string text;
    if (v) {
        text = ShownFormOf(*v);
    } else if (Fixed && !ItemTexts.empty()) {
        text = ItemTexts[0];
    }
    if (!text.empty()) {
        // A value from the device is shown as it is, even one that the
        // check while typing would refuse.
        SetShown(text);
        return;
    }
    // The default goes through the check: a text it refuses leaves the
    // field as it was.
    PutText(DefaultValue.value_or(std::string()));
}

void EntryField::Reset()
{
    PutText(DefaultValue.value_or(std::string()));
}

bool EntryField::WriteAct(std::string_view text)
{
    return PutText(text);
}

bool EntryField::Edit(std::string_view text)
{
    if (Fixed)
        return false;
    return PutText(text);
}

bool EntryField::EditRange(std::size_t from, std::size_t to, std::string_view inserted)
{
    if (Fixed)
        return false;
    if (IsMaskedEditable()) {
        if (inserted.find_first_of("\r\n") != std::string_view::npos)
            return false;
        clear_.Replace(from, to, inserted);
        text_.assign(clear_.Size(), '*');
    } else {
        if (!VerifyEntry(from, to, inserted))
            return false;
        text_.replace(from, to - from, inserted);
    }
    MarkChanged();
    return true;
}

// ---- The check while typing ------------------------------------------------------------------

bool EntryField::VerifyEntry(std::size_t from, std::size_t to, std::string_view inserted) const
{
    const std::string& old = text_;
    if (from > old.size())
        from = old.size();
    if (to < from)
        to = from;
    if (to > old.size())
        to = old.size();
    for (char ch : inserted) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // A line end would reach the device as another value than shown.
        if (c == '\r' || c == '\n')
            return false;
        if (Charset.find(ch) != std::string::npos)
            continue;
        switch (Mode) {
        case EntryModeNumeric:
        case EntryModeNumbers:
            if (!std::isdigit(c))
                return false;
            break;
        case EntryModeIPAddress:
            if (!std::isdigit(c) && c != '.')
                return false;
            break;
        case EntryModeHex:
            if (!std::isxdigit(c))
                return false;
            break;
        default:
            break;
        }
    }
    std::string result = old.substr(0, from);
    result.append(inserted);
    result.append(old, to, std::string::npos);
    switch (Mode) {
    case EntryModeNumeric:
    case EntryModeHex: {
        // A sign the field takes, typed first or left by erasing the digits
        // after it, is a number on its way (OK refuses it alone).
        if (Mode == EntryModeNumeric && IsLoneSign(result))
            return true;
        long long value;
        if (!WholeInteger(result, Mode == EntryModeHex ? 16 : 10, value))
            return false;
        const long long product = value * (Factor == 0 ? 1 : Factor);
        // A product that leaves 32 bits must never reach a device.
        if (product > INT_MAX || product < INT_MIN)
            return false;
        return product >= RangeMin && product <= RangeMax;
    }
    case EntryModeIPAddress:
        return IpAddressAccepted(result);
    case EntryModeTime: {
        std::string out;
        return TimeFromLocale(out, result);
    }
    case EntryModeDate: {
        // A date is typed a character at a time: a text that the end of a
        // sample date in the locale's form completes is a date on its way.
        std::string out;
        if (result.empty() || DateFromLocale(out, result))
            return true;
        const std::string sample = DateToLocale("28122000", false);
        for (std::size_t k = 0; k <= sample.size(); ++k)
            if (DateFromLocale(out, result + sample.substr(k)))
                return true;
        return false;
    }
    default:
        if (NeverEmpty && result.empty())
            return false;
        return static_cast<unsigned>(MaxLen) >= result.size();
    }
}

// ---- Values ---------------------------------------------------------------------------------

std::string EntryField::GetValProc(const SNMPNode& tree) const
{
    if (Masked)
        return "*";
    std::optional<std::string> v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    if (!v)
        return {};
    switch (Mode) {
    case EntryModeTime:
        return TimeToLocale(*v);
    case EntryModeDate:
        return DateToLocale(*v, YearIsWildcard);
    default:
        break;
    }
    if (Fixed && !ItemTexts.empty()) {
        std::string text = ItemTextOf(*v);
        if (text != *v)
            return text;
    }
    return StoredToShown(*v);
}

std::string EntryField::GetActValProc() const
{
    return std::string(Current());
}

std::string EntryField::DisplayText() const
{
    if (Fixed && Masked)
        return "*";
    return text_;
}

void EntryField::Store(SNMPNode& tree)
{
    if (!HasId())
        return;
    std::string text(Current());
    for (std::size_t i = 0; i < ItemTexts.size() && i < ItemValues.size(); ++i)
        if (!ItemTexts[i].empty() && ItemTexts[i] == text) {
            text = ItemValues[i];
            break;
        }
    std::string out;
    if (Mode == EntryModeDate) {
        // A text that is no whole date (a masked date) goes as it is: never
        // with parts the user did not give.
        if (FullDateFromLocale(out, text, YearIsWildcard))
            text = out;
    } else if (Mode == EntryModeTime) {
        if (FullTimeFromLocale(out, text))
            text = out;
    } else {
        text = ShownToStored(text);
    }
    PutSNMPTree(tree, std::string_view(text), SNMPId);
}

bool EntryField::ValidProc() const
{
    return !InvalidRule();
}

std::optional<std::string> EntryField::InvalidRule() const
{
    if (std::optional<std::string> rule = ShownAsStored())
        return rule;
    const std::string_view text = Current();
    if (!Fixed && HasControlCharacter(text))
        return std::string(AppRes.rulecontrolmsg);
    const int step = Step == 0 ? 1 : Step;
    if (Mode == EntryModeNumeric && (NeverZero != 0 || step != 1)) {
        // Decimal, or hexadecimal after "0x"; never octal.
        long long value;
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        if (text.empty())
            return std::string(AppRes.ruleemptymsg);
        if (!WholeInteger(hex ? text.substr(2) : text, hex ? 16 : 10, value))
            return std::string(AppRes.rulewholemsg);
        if (NeverZero != 0 && value == 0)
            return std::string(AppRes.rulezeromsg);
        if (value % step != 0)
            return FormatText(AppRes.rulestepmsg, step);
        return std::nullopt;
    }
    if (Mode == EntryModeIPAddress && NeverZero != 0 && text == "0.0.0.0")
        return std::string(AppRes.rulenoaddrmsg);
    if (Mode == EntryModeTime && (UpperBuddy != 0 || LowerBuddy != 0)) {
        const ConfigField* other = UpperBuddy != 0 ? Prev : Next;
        if (!other)
            return std::nullopt;
        const std::string theirText = other->GetActValProc();
        std::string mine, theirs;
        if (!FullTimeFromLocale(mine, text) || !FullTimeFromLocale(theirs, theirText))
            return std::nullopt;
        if (UpperBuddy != 0 && mine < theirs)
            return FormatText(AppRes.rulenotbeforemsg, theirText.c_str());
        if (UpperBuddy == 0 && mine > theirs)
            return FormatText(AppRes.rulenotaftermsg, theirText.c_str());
        return std::nullopt;
    }
    if (NeverEmpty && text.empty())
        return std::string(AppRes.ruleemptymsg);
    return std::nullopt;
}

std::optional<std::string> EntryField::RefusalRule() const
{
    if (Fixed)
        return std::nullopt;
    return ShownAsStored();
}

std::optional<std::string> EntryField::ShownAsStored() const
{
    const std::string_view text = Current();
    // A line break would make the rest of the value another line of the
    // configuration (on a console: another command).
    if (HasControlCharacter(text))
        return std::string(AppRes.rulecontrolmsg);
    std::string converted;
    switch (Mode) {
    case EntryModeNumeric:
        if (IsLoneSign(text))
            return std::string(AppRes.rulesignmsg);
        if (DecimalBeyond32Bits(text, Factor)) {
            // The limits in the unit shown: the stored number is the shown
            // one times the factor.
            const long long factor = Factor == 0 ? 1 : Factor;
            long long low = INT_MIN / factor, high = INT_MAX / factor;
            if (low > high)
                std::swap(low, high);
            return FormatText(AppRes.rulenumbermsg, static_cast<int>(low), static_cast<int>(high));
        }
        return std::nullopt;
    case EntryModeIPAddress:
        // Half an address reaches a device as another one ("10.1" is
        // 10.0.0.1 to most readers).
        if (!text.empty() && !CompleteIpAddress(text))
            return std::string(AppRes.ruleipaddrmsg);
        return std::nullopt;
    case EntryModeTime:
        // Hours and minutes, both given: a part left out would go out as 00.
        if (!text.empty() && !FullTimeFromLocale(converted, text))
            return TimeRuleText(false);
        return std::nullopt;
    case EntryModeDate:
        // Every part given (a wildcard year may be left out): a part left
        // out would go out as 0.
        if (!text.empty() && !FullDateFromLocale(converted, text, YearIsWildcard))
            return DateRuleText();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool EntryField::GetItemValsProc(const std::vector<std::string>*& values, const std::vector<std::string>*& texts) const
{
    values = &ItemValues;
    texts = &ItemTexts;
    return true;
}

void EntryField::PrintoutProc(const SNMPNode& tree, PrintContext& context) const
{
    std::string value;
    if (Masked) {
        value = "*";
    } else if (auto v = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt) {
        value = StoredForm(*v);
    }
    std::string line = GetPrintLabel(*this) + ": " + value + " ";
    if (Unit)
        line += *Unit;
    PrintText(context, line, 15, 10, 10, false, false);
}

// ---- Reading -------------------------------------------------------------------------------

namespace {

// Puts the items of a line in order from index 0; an empty item ends the
// line's list.  New entries have no text and their index as value.
void ReadItems(EntryField& f, std::string_view cursor, const SymTab* table, bool texts)
{
    std::string item;
    for (std::size_t i = 0;; ++i) {
        SepSeparator(cursor);
        if (!SepSymItem(item, cursor, table) || item.empty())
            return;
        while (f.ItemTexts.size() <= i) {
            f.ItemValues.push_back(std::to_string(f.ItemTexts.size()));
            f.ItemTexts.emplace_back();
        }
        (texts ? f.ItemTexts : f.ItemValues)[i] = item;
    }
}

}  // namespace

std::unique_ptr<ConfigField> ReadConfigEntryField(FieldHost* parent, int mode, bool fixed, std::string_view rest,
                                                  DescReader& reader)
{
    auto field = NewBlockField<EntryField>(parent, reader);
    if (!field)
        return nullptr;
    EntryField& f = *field;
    f.Mode = mode;
    f.Fixed = fixed;
    f.MaxLen = 255;
    ReadFieldId(rest, f.SNMPId, reader.HexIds != 0);
    const SymTab* table = &reader.StrTab;
    std::string text;
    ReadFieldBlock(reader, f, {.tag = "Entry"}, [&](const std::string& keyword, std::string_view& cursor) {
        int flag = 0;
        auto is = [&](const char* word) { return EqualNoCase(keyword, word); };
        if (is("UNIT")) {
            if (SepSymItem(text, cursor, table))
                f.Unit = text;
        } else if (is("ADD_TO_CHARSET")) {
            SepSymItem(f.Charset, cursor, table);
        } else if (is("DEFAULT_VALUE")) {
            if (SepSymItem(text, cursor, table))
                f.DefaultValue = text;
        } else if (is("RANGE_MIN")) {
            SepInt(f.RangeMin, cursor);
        } else if (is("RANGE_MAX")) {
            SepInt(f.RangeMax, cursor);
        } else if (is("NEVER_EMPTY")) {
            if (SepBool(flag, cursor))
                f.NeverEmpty = flag;
        } else if (is("CONVERT_TO_UPPER")) {
            if (SepBool(flag, cursor))
                f.ConvertToUpper = flag;
        } else if (is("VERY_IMPORTANT")) {
            if (SepBool(flag, cursor))
                f.VeryImportant = flag;
        } else if (is("HIDDEN")) {
            if (SepBool(flag, cursor))
                f.Hidden = flag;
        } else if (is("YEAR_IS_WILDCARD")) {
            if (SepBool(flag, cursor))
                f.YearIsWildcard = flag;
        } else if (is("MAX_LEN")) {
            SepInt(f.MaxLen, cursor);
        } else if (is("NEVER_ZERO")) {
            SepInt(f.NeverZero, cursor);
        } else if (is("STEP")) {
            SepInt(f.Step, cursor);
        } else if (is("FACTOR")) {
            SepInt(f.Factor, cursor);
        } else if (is("LOWER_BUDDY")) {
            SepInt(f.LowerBuddy, cursor);
        } else if (is("UPPER_BUDDY")) {
            SepInt(f.UpperBuddy, cursor);
        } else if (is("FILL")) {
            char c;
            if (SepChar(c, cursor))
                f.Fill = c;
        } else if (is("ARRANGE")) {
            SepInt(f.Arrange, cursor);
        } else if (fixed && is("ITEM_TEXT")) {
            ReadItems(f, cursor, table, true);
        } else if (fixed && is("ITEM_VALUE")) {
            ReadItems(f, cursor, nullptr, false);
        } else {
            return false;
        }
        return true;
    });
    // FACTOR 0 and STEP 0 would divide by zero: they count as 1.
    if (f.Factor == 0)
        f.Factor = 1;
    if (f.Step == 0)
        f.Step = 1;
    f.Masked = f.Hidden;
    if (!fixed)
        f.Hidden = false;
    if (f.DefaultValue && f.Factor != 1) {
        long long value;
        if (WholeInteger(*f.DefaultValue, 10, value))
            f.DefaultValue = std::to_string(value / f.Factor);
    }
    return field;
}

int GetEntryFieldMode(const ConfigField& field)
{
    auto* entry = dynamic_cast<const EntryField*>(&field);
    return entry ? entry->Mode : -1;
}

bool GetEntryFieldHidden(const ConfigField& field)
{
    auto* entry = dynamic_cast<const EntryField*>(&field);
    return entry && entry->IsMaskedEditable();
}

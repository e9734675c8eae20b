/*
 * Parses and writes the 32-bit numbers of stored values and description lines, and puts a field's
 * masked bits back into a stored value. Digits and HexPrefix serve the three parsers.
 * KeepMaskedBits reads both the filled and the current value with WholeStoredNumber and writes its
 * result with BitsText.
 */
#include "config/fields/fieldnumbers.h"

#include <cctype>
#include <optional>

#include "config/field.h"
#include "config/fieldblock.h"
#include "util/items.h"

namespace {

// Reads digits of a base at p, keeping the low 32 bits; the number of
// digits read.
std::size_t Digits(std::string_view text, std::size_t p, int base, std::uint32_t& value)
{
    std::size_t start = p;
    value = 0;
    for (; p < text.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            break;
        // Unsigned arithmetic wraps, so a number too long keeps its low 32 bits: "4294967296"
        // reads as 0.
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    return p - start;
}

bool HexPrefix(std::string_view text, std::size_t p)
{
    // Both characters must be present. "0x" alone still counts as a prefix, and the parser then
    // finds no digits after it.
    return p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X');
}

}  // namespace

bool WholeDecimal(std::string_view text, std::uint32_t& value)
{
    std::size_t p = 0;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        negative = text[p++] == '-';
    // At most ten digits keep v within unsigned long long, so the range check below sees the true
    // value.
    if (p == text.size() || text.size() - p > 10)
        return false;
    unsigned long long v = 0;
    for (; p < text.size(); ++p) {
        if (!std::isdigit(static_cast<unsigned char>(text[p])))
            return false;
        v = v * 10 + static_cast<unsigned>(text[p] - '0');
    }
    // Example: "-1" gives 0xFFFFFFFF, "-2147483648" is the lowest text accepted and "4294967295"
    // the highest.
    if (negative ? v > 2147483648ull : v > 4294967295ull)
        return false;
    value = static_cast<std::uint32_t>(negative ? 0ull - v : v);
    return true;
}

bool WholeStoredNumber(std::string_view text, std::uint32_t& value)
{
    value = 0;
    if (text.empty())
        return true;
    std::size_t p = 0;
    bool negative = false;
    if (text[p] == '-' || text[p] == '+')
        negative = text[p++] == '-';
    const bool hex = HexPrefix(text, p);
    if (hex)
        p += 2;
    // Every character after the sign and prefix must be a digit, so "0x" alone, "-" alone and "12
    // " all fail.
    const std::size_t n = Digits(text, p, hex ? 16 : 10, value);
    if (n == 0 || p + n != text.size())
        return false;
    if (negative)
        value = 0u - value;
    return true;
}

std::uint32_t LeadingStoredNumber(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        negative = text[p++] == '-';
    std::uint32_t value = 0;
    // A "0x" without hex digits falls back to decimal, which reads only the "0": "0xg" gives 0.
    if (HexPrefix(text, p) && Digits(text, p + 2, 16, value) > 0)
        return negative ? 0u - value : value;
    Digits(text, p, 10, value);
    return negative ? 0u - value : value;
}

std::string BitsText(std::uint32_t bits)
{
    // 0xFFFFFFFF is written "-1".
    return std::to_string(static_cast<std::int32_t>(bits));
}

bool ReadIdAndMask(std::string_view rest, SNMPid& id, bool hex, std::uint32_t& mask)
{
    std::string item;
    id.fill(0);
    if (SepSymItem(item, rest, nullptr))
        ReadFieldId(item, id, hex);
    SepSeparator(rest);
    // The id is read when present and otherwise stays all zero. The result is true only when a
    // mask item follows and parses wholly.
    return SepSymItem(item, rest, nullptr) && WholeDecimal(item, mask);
}

void KeepMaskedBits(SNMPNode& tree, const SNMPid& id, std::string_view filled, std::uint32_t mask)
{
    std::uint32_t was, now;
    std::optional<std::string> current = GetSNMPValue(tree, id);
    if (!WholeStoredNumber(filled, was) || !current || !WholeStoredNumber(*current, now))
        return;
    // Example: mask 0x0F, filled 0x23 and current 0x15 give 0x13, written "19". The tree is
    // written only when the masked bits differ.
    if ((now & mask) != (was & mask))
        PutSNMPTree(tree, std::string_view(BitsText((now & ~mask) | (was & mask))), id);
}

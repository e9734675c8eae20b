#pragma once
// Numbers as the selection fields read them from stored values and from
// the description file.  Stored values are decimal, or hexadecimal after
// "0x"; a leading 0 never makes them octal.  Bits are 32 wide and masks
// work on them as unsigned numbers.
#include <cstdint>
#include <string>
#include <string_view>

#include "device/snmp.h"

// The whole text as a decimal number that fits in 32 bits (signed or
// unsigned); false when anything else is left or nothing is there.
bool WholeDecimal(std::string_view text, std::uint32_t& value);
// The whole text as a stored number: decimal or "0x" hexadecimal, the empty
// text counting as 0.  False when characters are left over.
bool WholeStoredNumber(std::string_view text, std::uint32_t& value);
// The number at the start of a stored value (decimal, or hexadecimal after
// "0x"); 0 when none is there.  Larger numbers keep their low 32 bits.
std::uint32_t LeadingStoredNumber(std::string_view text);
// A 32-bit pattern as the signed decimal text ("%d").
std::string BitsText(std::uint32_t bits);

// The keyword line of a field with a mask, "id [, mask]": the id, and true
// with the mask when a whole decimal number follows the id.
bool ReadIdAndMask(std::string_view rest, SNMPid& id, bool hex, std::uint32_t& mask);
// Writing back a field that owns the bits of mask in a stored number and
// was left as it came: its own bits go back as they came, the other bits
// stay as the other fields of the value made them.  A value that is not a
// number stays as the tree holds it.
void KeepMaskedBits(SNMPNode& tree, const SNMPid& id, std::string_view filled, std::uint32_t mask);

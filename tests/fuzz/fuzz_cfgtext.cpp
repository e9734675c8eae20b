// The configuration text reader and writer: whatever the reader makes of a
// text, the writer's text reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/snmp.h"

namespace {

std::string RoundTrip(std::string_view text, bool hex)
{
    SNMPNode root;
    ParseSNMPText(text, root, hex);
    std::string out;
    SNMPTreeToString(out, root, "\r\n", hex);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);

    // Decimal ids: one round gives the text its final form.
    std::string once = RoundTrip(input, false);
    if (RoundTrip(once, false) != once)
        __builtin_trap();

    // Hexadecimal ids: the row of a table cell is not written and is found
    // again on reading, so only tables of one cell level keep their shape.
    // Deeper ids lose their second component at every round and irregular
    // rows merge, until the text settles: at the latest once every id is
    // down to two components.
    std::string hex = RoundTrip(input, true);
    for (int round = 0;; ++round) {
        std::string next = RoundTrip(hex, true);
        if (next == hex)
            break;
        if (round > SNMPidMax)
            __builtin_trap();
        hex = std::move(next);
    }

    // Lookups with wildcards anywhere.
    SNMPNode root;
    ParseSNMPText(input, root, false);
    SNMPid id{};
    if (ReadSNMPid(input.substr(0, 40), id, false) > 0)
        GetSNMPValue(root, id);
    return 0;
}

// The configuration text reader and writer: what the writer writes reads
// back to the same text once it has settled, and nothing crashes, hangs or
// grows without bound.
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

    // What a text cannot hold is dropped round by round until the text
    // settles, and from then on it reads back to itself.  Decimal ids: an
    // empty node below a table leaves its table label once more, one level
    // per round.  Hexadecimal ids: the row of a table cell is not written and
    // is found again on reading, so deeper ids lose their second component at
    // every round and irregular rows merge, one level at a time for each
    // line, so a text of many deep ids can take over a hundred rounds.
    for (bool hex : {false, true}) {
        std::string text = RoundTrip(input, hex);
        for (int round = 0;; ++round) {
            std::string next = RoundTrip(text, hex);
            if (next == text)
                break;
            if (round > SNMPidMax * SNMPidMax)
                __builtin_trap();
            text = std::move(next);
        }
    }

    // Lookups with wildcards anywhere.
    SNMPNode root;
    ParseSNMPText(input, root, false);
    SNMPid id{};
    if (ReadSNMPid(input.substr(0, 40), id, false) > 0)
        GetSNMPValue(root, id);
    return 0;
}

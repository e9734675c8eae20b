// The help file reader on arbitrary bytes: a damaged file is refused whole,
// never read past its end, never a huge allocation.  The same bytes as a
// topic text go through the row layout (fixed-width measure, tiny and zero
// widths) and the word reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/help.h"
#include "util/helpview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LoadHelpImage(bytes);
    const HelpMeasure fixed{[](std::string_view text, bool bold) { return static_cast<int>(text.size()) * (bold ? 8 : 7); },
                            [](int) { return 9; }};
    for (int width : {225, 7, 1, 0, -45})
        LayoutHelpText(bytes, width, fixed, LabLinks);
    HelpWords(bytes);
    ClearHelp();
    return 0;
}

// The help file reader on arbitrary bytes: a damaged file is refused whole,
// never read past its end, never a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadHelpImage(std::string_view(reinterpret_cast<const char*>(data), size));
    ClearHelp();
    return 0;
}

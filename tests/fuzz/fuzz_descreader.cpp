// The description reader on arbitrary bytes: every line of any length comes
// out whole, stepping back to a block keyword reads the same line again, and
// the reader always reaches "END".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/descreader.h"
#include "util/items.h"
#include "util/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the device and the user.
    const int feature = data[0] & 0x7f ? data[0] & 0x3f : -1;
    const int hw = data[1] & 0x0f;
    const bool wizard = data[1] & 0x10;
    ProgramSettings().LanguageName = data[1] & 0x20 ? "Deutsch" : "English";
    data += 2;
    size -= 2;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size ? size : 1, "r");
    if (!file)
        return 0;
    if (size == 0)
        std::fgetc(file);  // an empty file
    DescReader reader;
    InitDescReader(reader, 0, feature, hw);
    reader.WizardKeywords = wizard;
    reader.File = file;
    std::string line, again, keyword;
    std::size_t lines = 0;
    while (ReadDescLine(reader, line)) {
        if (line.size() > size)
            std::abort();
        std::string_view cursor = line;
        SepSymItem(keyword, cursor, nullptr);
        if (IsBlockKeyword(reader, keyword)) {
            ReadDescLine(reader, again);
            if (again != line)
                std::abort();
        }
        if (++lines > size + 2)
            std::abort();  // more lines than bytes: the reader is going round
    }
    if (line != "END" || !reader.AtEnd())
        std::abort();
    std::fclose(file);
    return 0;
}

// The item cutters, the cursor readers and the pattern matcher on arbitrary
// text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);

    std::string line(input), item;
    int number = 0;
    for (int i = 0; i < 64 && !line.empty(); ++i) {
        switch (i % 4) {
        case 0: CutItem(item, line); break;
        case 1: CutRawItem(item, line); break;
        case 2: CutInt(number, line); break;
        default: CutSeparator(line); break;
        }
        if (item.size() > size)
            __builtin_trap();  // an item never grows beyond its line
    }

    SymTab table;
    SymTabSet(table, "a", "text");
    SymTabSet(table, "EMPTY", "");
    std::string_view cursor = input;
    std::vector<std::string> items;
    SepSymItemList(items, cursor, &table);
    if (!cursor.empty())
        __builtin_trap();  // a list takes every item

    // The first line is a pattern, the rest the text it is matched with.
    std::size_t nl = input.find('\n');
    if (nl != std::string_view::npos)
        MatchPattern(input.substr(0, nl), input.substr(nl + 1));

    std::string password(input);
    ScramblePassword(password);
    ScramblePassword(password);
    if (password != input)
        __builtin_trap();
    return 0;
}

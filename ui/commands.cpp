#include "ui/commands.h"

#include <algorithm>

const Command* FindCommand(std::span<const Command> table, std::string_view name)
{
    auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) { return name == c.name; });
    return it == table.end() ? nullptr : &*it;
}

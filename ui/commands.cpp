/*
 * Finds rows of the command table by action name or by the widget name of one of their places.
 * Each lookup scans the table in order and returns the first match. All lookups but the choice one
 * share a template, which compares against the field a lambda picks.
 */
#include "ui/commands.h"

#include <algorithm>

namespace {

// Key returns the compared field of a row; a null field never matches, so rows not offered there
// are skipped.
template <typename Key>
const Command* FindBy(std::span<const Command> table, std::string_view name, Key key)
{
    auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) {
        const char* k = key(c);
        return k && name == k;
    });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

const Command* FindCommand(std::span<const Command> table, std::string_view name)
{
    return FindBy(table, name, [](const Command& c) { return c.name; });
}

const Command* FindMenuCommand(std::span<const Command> table, std::string_view widget)
{
    return FindBy(table, widget, [](const Command& c) { return c.menu.widget; });
}

const Command* FindSymbolCommand(std::span<const Command> table, std::string_view widget)
{
    return FindBy(table, widget, [](const Command& c) { return c.symbol.widget; });
}

const Command* FindPopupCommand(std::span<const Command> table, std::string_view widget)
{
    return FindBy(table, widget, [](const Command& c) { return c.popup.widget; });
}

const Command* FindTreeCommand(std::span<const Command> table, std::string_view entry)
{
    return FindBy(table, entry, [](const Command& c) { return c.tree; });
}

// Checks all three toggles of every row in table order, skipping empty slots; no match gives both
// pointers null.
ChoiceRow FindChoiceCommand(std::span<const Command> table, std::string_view widget)
{
    for (const Command& row : table)
        for (const ChoiceToggle& toggle : row.choice.toggles)
            if (toggle.widget && widget == toggle.widget)
                return {&row, &toggle};
    return {};
}

const Command* FindCascadeCommand(std::span<const Command> table, std::string_view widget)
{
    return FindBy(table, widget, [](const Command& c) { return c.choice.cascade.widget; });
}

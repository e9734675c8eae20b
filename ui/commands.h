#pragma once
// The command table's rows, without widgets.  Every user command of the main
// window's menus, the symbol bar, the device popup menu and the group tree's
// menus is one row: its name (the name of its toolkit action, by which menus,
// buttons, keys and tests invoke it), the widget whose label resource names
// it, the rule of when it can be chosen and its handler.  The table itself
// and the binding of widgets to rows are in commands_x.h.
#include <span>
#include <string_view>

#include "ui/sensitivity.h"

// How a command was invoked (commands_x.h): the widget, the device of a
// device popup menu, the action's argument.
struct CommandCall;

struct Command {
    const char* name;       // the action's name
    const char* label;      // the menu entry whose labelString resource names it
    SensitivityRule rule;   // when its main window entries can be chosen
    void (*run)(const CommandCall& call);
};

// The row of that name (compared exactly), or nullptr.
const Command* FindCommand(std::span<const Command> table, std::string_view name);

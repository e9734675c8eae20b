#pragma once
// The command table's rows, without widgets.  Every user command of the main
// window's menus, the symbol bar, the device popup menu and the group tree's
// menus is one row: its name (the name of its toolkit action, by which menus,
// buttons, keys and tests invoke it), the widgets that offer it with the rule
// of when each can be chosen, and what it does.  The rows are the only place
// that binds a widget to a command: the menus, the symbol bar, the popup
// menu and the group tree's menus lay out widgets by name and take their
// commands, arguments and rules from the row that names them.  The table
// itself is in commands_x.h.
#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <variant>

#include "device/queue.h"
#include "ui/sensitivity.h"

// How a command was invoked (commands_x.h): the widget, the device of a
// device popup menu, the action's argument.
struct CommandCall;

// A widget of the main window that offers the command, and when it can be
// chosen.
struct CommandPlace {
    const char* widget = nullptr;  // nullptr: not offered there
    SensitivityRule rule = SensitivityRule::Anytime;
};

// The popup menu's item, and when it can be chosen for the entry's device.
struct PopupPlace {
    const char* widget = nullptr;
    DeviceRule rule = DeviceRule::AnyDevice;
};

// A radio toggle that chooses the command's argument: the image of a
// firmware image toggle; none for a view's toggle, whose view gives its own
// name as it registers.
struct ChoiceToggle {
    const char* widget = nullptr;
    const char* arg = nullptr;
};

// The toggles that choose the command's argument, by widget name, in the
// main window's menus and in the device popup menu; the cascade entry of
// the main window's menu that holds them, with the rule it follows; and
// when the popup menu's toggles can be chosen for the entry's device (a
// toggle also needs its argument to be there: an image in its slot).
struct ChoicePlace {
    std::array<ChoiceToggle, 3> toggles{};
    CommandPlace cascade{};
    DeviceRule popup = DeviceRule::AnyDevice;
};

// What a command on the marked devices does for one device: the operation
// itself, as its module offers it (called without a step's end or batch).
using DeviceOperationFn = std::variant<std::monostate, void (*)(const DevicePtr&),
                                       void (*)(const DevicePtr&, std::function<void()>),
                                       void (*)(const DevicePtr&, QueueToken)>;

// What a command does is one of its last three columns, in this order:
// given a device, the device operation; else the plain one (on the marked
// devices, or a command of no device); else, a command with only a device
// operation acts on the first marked device; run takes the whole call (the
// widget and the argument).
struct Command {
    const char* name;               // the action's name
    CommandPlace menu{};            // the entry of a main window menu
    CommandPlace symbol{};          // the button of the symbol bar
    PopupPlace popup{};             // the item of the device popup menu
    const char* tree = nullptr;     // the entry of a group tree menu: "<menu>.<entry>"
    ChoicePlace choice{};           // the toggles that choose the argument
    void (*plain)() = nullptr;      // without a device given
    DeviceOperationFn device{};     // on the one device given (the popup's, a double click's)
    void (*run)(const CommandCall& call) = nullptr;
};

// The row of that name (compared exactly), or nullptr.
const Command* FindCommand(std::span<const Command> table, std::string_view name);
// The row whose menu entry, symbol button or popup item has that widget name.
const Command* FindMenuCommand(std::span<const Command> table, std::string_view widget);
const Command* FindSymbolCommand(std::span<const Command> table, std::string_view widget);
const Command* FindPopupCommand(std::span<const Command> table, std::string_view widget);
// The row whose group tree menu entry is "<menu>.<entry>".
const Command* FindTreeCommand(std::span<const Command> table, std::string_view entry);
// The row that holds the choice toggle of that widget name, and the toggle.
struct ChoiceRow {
    const Command* row = nullptr;
    const ChoiceToggle* toggle = nullptr;
};
ChoiceRow FindChoiceCommand(std::span<const Command> table, std::string_view widget);
// The row whose choice toggles sit in the main window's cascade of that name.
const Command* FindCascadeCommand(std::span<const Command> table, std::string_view widget);

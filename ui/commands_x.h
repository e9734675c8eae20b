#pragma once
// The command table (see commands.h) on the display.  Every row is a toolkit
// action of its name, registered in the application context by
// RegisterCommands; a menu entry, symbol button or toggle is bound to the
// row that names it (BindCommand), so that choosing it calls the action, and
// a test or a translation can call the same action.  A test that wants to see the
// invocations registers actions of the same names after these (the toolkit
// takes the last registered) and may pass them on with RunCommand.
//
// A command on the marked devices acts on one device alone when it is given
// one (the device popup menu, the double click on an entry): the device record
// itself goes with the call.
#include <Xm/Xm.h>

#include <cstddef>
#include <span>
#include <string>

#include "device/device.h"
#include "ui/commands.h"

struct CommandCall {
    Widget widget = nullptr;  // the entry, button or toggle chosen
    DevicePtr device;         // the device of a device popup menu; else the marked devices
    std::string arg;          // the action's first argument, empty without
};

inline constexpr std::size_t kCommandCount = 40;

// Every row, in menu order.
std::span<const Command> CommandTable();

// Registers the rows as actions of the context; again for the same context
// does nothing.
void RegisterCommands(XtAppContext app);

// Choosing the widget (its callback, activate by default) calls the action of
// the row named, with arg as its argument when given and, for a command on one
// device, that device.  The name must be a row's.
void BindCommand(Widget w, const char* name, const char* arg = nullptr,
                 const char* callback = XmNactivateCallback, const DevicePtr& device = nullptr);

// A radio toggle of that name in parent, bound to the row that names it as a
// choice toggle (see commands.h), on its value change, with the toggle's
// argument (arg where the row leaves it to the maker) and, for a command on
// one device, the device.  A name no row holds: the toggle alone.
Widget AddChoiceToggle(Widget parent, const char* name, const char* arg = nullptr, const DevicePtr& device = nullptr);

// Calls the action of the row named on the widget, for the device when given.
void InvokeCommand(Widget w, const char* name, const DevicePtr& device = nullptr);

// What a row's action was given: the widget, its first parameter as the
// argument and the device of the binding or invocation that called it (an
// action takes only texts: the device is handed over beside them, and taken
// once).  An action invoked by name alone has no device.
CommandCall TakeCommandCall(Widget w, String* params, Cardinal count);

// Runs the row (see commands.h) for the call.  A device erased meanwhile:
// nothing happens.  While a transfer holds the program only Exit acts.
void RunCommand(const Command& command, const CommandCall& call);

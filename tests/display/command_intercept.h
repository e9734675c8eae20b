#pragma once
// Sees the invocations of the command table's actions: after the program's
// own actions, an action of the same name for every row (the toolkit calls
// the last registered).  While a watcher is set, every invocation goes to it
// first; a watcher that returns false, and every invocation while none is
// set, runs the row as the program's action would.
#include <X11/Intrinsic.h>

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "ui/commands_x.h"

namespace command_intercept {

struct Invocation {
    std::string name;
    Widget widget = nullptr;
    DevicePtr device;  // the device the command was given, if any
    std::string arg;
};

using Watcher = std::function<bool(const Invocation&)>;

inline Watcher& Current()
{
    static Watcher watcher;
    return watcher;
}

template <std::size_t I>
void Act(Widget w, XEvent*, String* params, Cardinal* count)
{
    const Command& row = CommandTable()[I];
    const CommandCall call = TakeCommandCall(w, params, count ? *count : 0);
    if (Current() && Current()({row.name, w, call.device, call.arg}))
        return;
    RunCommand(row, call);
}

template <std::size_t... I>
std::array<XtActionsRec, kCommandCount> Actions(std::index_sequence<I...>)
{
    return {{{const_cast<String>(CommandTable()[I].name), Act<I>}...}};
}

// Registers the watching actions once, after the program's (the main
// window registers those when it is made).
inline void Install(XtAppContext app)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RegisterCommands(app);
    static std::array<XtActionsRec, kCommandCount> actions = Actions(std::make_index_sequence<kCommandCount>());
    XtAppAddActions(app, actions.data(), static_cast<Cardinal>(actions.size()));
}

// Sets the watcher for the scope.
class Watch {
public:
    explicit Watch(Watcher watcher) : saved_(std::exchange(Current(), std::move(watcher))) {}
    ~Watch() { Current() = std::move(saved_); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    Watcher saved_;
};

}  // namespace command_intercept

#pragma once
// Drives ortel-cfgview from outside: starts it on a device, finds its
// dialog's window by title, clicks into its windows and waits for its exit
// status.  Every wait is for a condition (the window shown and still, the
// process ended) within the tests' one generous limit.
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/menukeys.h"
#include "tests/e2e/xwindows.h"
#include "tests/support/patience.h"
#include "tests/support/steady_cursor.h"

extern char** environ;

namespace cfgview {

struct Viewer {
    pid_t pid = -1;
    std::string out;  // the file its standard output goes to
    Window window = 0;
};

inline Window FindTitled(Display* d, const std::string& title)
{
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i)
            if (xwindows::Title(d, children[i]) == title)
                found = children[i];
        XFree(children);
    }
    return found;
}

inline bool Viewable(Display* d, Window w)
{
    XWindowAttributes a{};
    return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The window titled `title` once it is shown and has stopped changing (laid
// out and drawn), or 0.
inline Window WaitTitled(Display* d, const std::string& title)
{
    Window w = 0;
    if (!menukeys::WaitFor([&] { return Viewable(d, w = FindTitled(d, title)); }, patience::LimitMs()))
        return 0;
    menukeys::WaitStill(d, w, 300);
    return w;
}

// args: the device's options (--dsc, --sysinfo, --config, ...).  The
// viewer's text cursor does not blink: its windows can look still.
inline Viewer StartViewer(Display* d, const std::string& program, const std::string& args)
{
    Viewer v;
    char out[] = "/tmp/ortel-cfgviewXXXXXX";
    close(mkstemp(out));
    v.out = out;
    std::string command = "exec env HOME=/nonexistent XENVIRONMENT=" + SteadyCursorResources() + " " + program +
                          args + " --userlevel 1 > " + v.out;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    posix_spawn(&v.pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
    v.window = WaitTitled(d, "Configuration - gw-berlin");
    return v;
}

// A click at x, y of the window.  The viewer takes its input in order: a
// key typed or a click made after it reaches the viewer after this one.
inline void ClickAt(Window window, int x, int y)
{
    menukeys::Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                       "click", "1"});
}

// The exit status, -1 for a signal, -2 when it had to be killed.
inline int Wait(Viewer& v)
{
    int status = -1;
    if (menukeys::WaitFor([&] { return waitpid(v.pid, &status, WNOHANG) == v.pid; }, patience::LimitMs()))
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    kill(v.pid, SIGKILL);
    waitpid(v.pid, &status, 0);
    return -2;
}

}  // namespace cfgview

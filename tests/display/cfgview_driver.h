#pragma once
// Drives ortel-cfgview from outside: starts it on a device, finds its
// dialog's window by title and waits for its exit status.
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/xwindows.h"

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

// args: the device's options (--dsc, --sysinfo, --config, ...).
inline Viewer StartViewer(Display* d, const std::string& program, const std::string& args)
{
    Viewer v;
    char out[] = "/tmp/ortel-cfgviewXXXXXX";
    close(mkstemp(out));
    v.out = out;
    std::string command = "exec env HOME=/nonexistent " + program + args + " --userlevel 1 > " + v.out;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    posix_spawn(&v.pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
    for (int i = 0; i < 200 && !v.window; ++i) {
        usleep(50000);
        v.window = FindTitled(d, "Configuration - gw-berlin");
    }
    usleep(300000);  // drawn
    return v;
}

// The exit status, -1 for a signal, -2 when it had to be killed.
inline int Wait(Viewer& v)
{
    int status = -1;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(v.pid, &status, WNOHANG) == v.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(50000);
    }
    kill(v.pid, SIGKILL);
    waitpid(v.pid, &status, 0);
    return -2;
}

}  // namespace cfgview

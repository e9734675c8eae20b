#pragma once
// Driving the program's menus from outside with xdotool, every wait with a
// deadline.
//
// A menu that shows does not take keys yet: the program grabs the keyboard
// and moves the focus into the menu a moment after it maps it, and a key
// typed in between goes to the main window, where the menu's grab drops it.
// The mnemonic of an insensitive entry does nothing either and leaves the
// menu posted, holding the grab.  So a key is typed once the focus is in the
// menu, its effect (another menu posted, the menus gone, the highlight
// moved) is waited for, a key without an effect is typed once more, and a
// menu left up is taken down.  A window that has just shown is still laid
// out, filled and drawn: WaitStill lets it settle before a click on a part
// of it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/patience.h"
#include "tests/unit/run_command.h"

namespace menukeys {

using Clock = std::chrono::steady_clock;

using ::ExecWords;

// Runs the program with these words, without a shell and with its output
// thrown away; ends it when it has not ended after ms milliseconds.  Gives
// its exit status, or -1 when it could not start or had to be ended.
inline int RunBounded(const std::vector<std::string>& words, int ms = patience::LimitMs())
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, 1);
        ExecWords(words);
    }
    int status = 0;
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); waitpid(pid, &status, WNOHANG) != pid;) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xdotool with these arguments; "windowfocus --sync" on a window that never
// gets the focus would otherwise wait for ever.
inline int Xdotool(const std::vector<std::string>& args, int ms = patience::LimitMs())
{
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), args.begin(), args.end());
    return RunBounded(words, ms);
}

inline std::vector<Window> ChildrenOf(Display* d, Window w)
{
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    if (XQueryTree(d, w, &root, &parent, &kids, &n) && kids) {
        out.assign(kids, kids + n);
        XFree(kids);
    }
    return out;
}

// The posted menus: the viewable override-redirect windows of some size,
// bottom to top.
inline std::vector<Window> PostedMenus(Display* d)
{
    std::vector<Window> menus;
    for (Window w : ChildrenOf(d, DefaultRootWindow(d))) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.override_redirect && a.width > 20 &&
            a.height > 20)
            menus.push_back(w);
    }
    return menus;
}

// The keyboard focus is a posted menu or a window inside one.
inline bool FocusInMenu(Display* d)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const std::vector<Window> menus = PostedMenus(d);
    for (Window w = focus; w && w != PointerRoot && w != DefaultRootWindow(d);) {
        for (Window m : menus)
            if (w == m)
                return true;
        Window root, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &root, &parent, &kids, &n))
            return false;
        if (kids)
            XFree(kids);
        w = parent;
    }
    return false;
}

// The window's pixels, or "" when it is not viewable.
inline std::string WindowLook(Display* d, Window w)
{
    XWindowAttributes a{};
    if (!w || !XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return "";
    std::string look;
    if (XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                  AllPlanes, ZPixmap)) {
        look.assign(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
        XDestroyImage(image);
    }
    return look;
}

// What a key typed into a menu changes: which menus are posted and their
// pixels.
inline std::string MenuLook(Display* d)
{
    std::string look;
    for (Window w : PostedMenus(d))
        look += std::to_string(w) + ":" + WindowLook(d, w);
    return look;
}

template <class Done>
bool WaitFor(const Done& done, int ms)
{
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); !done();) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The look once it has stayed the same for quietMs (a window just mapped
// may still be drawn, laid out or filled), or the last look after ms.
template <class Look>
std::string SettledLook(const Look& lookNow, int quietMs, int ms)
{
    std::string look = lookNow();
    auto still = Clock::now();
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string now = lookNow();
        if (now != look) {
            look = std::move(now);
            still = Clock::now();
        } else if (Clock::now() - still >= std::chrono::milliseconds(quietMs)) {
            break;
        }
    }
    return look;
}

// Waits until the window has looked the same for quietMs; false when it was
// still changing after ms.
inline bool WaitStill(Display* d, Window w, int quietMs = 500, int ms = patience::LimitMs())
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    SettledLook([&] { return WindowLook(d, w); }, quietMs, ms);
    return Clock::now() < end;
}

// Types the keys one at a time into the posted menu (a cascade's mnemonic,
// an entry's, arrow keys, Return).  A mnemonic or Return has had its effect
// once another menu is posted or the menus are gone; an arrow key once the
// menus look different.  Gives "" once the last key has had its effect, else
// what went wrong, naming the key.  A menu left posted after a failure is
// taken down with Escape so that it holds no grab.
inline std::string TypeIntoMenu(Display* d, const std::vector<std::string>& keys, int ms = patience::LimitMs())
{
    if (!WaitFor([&] { return !PostedMenus(d).empty(); }, ms))
        return "no menu is posted for the keys";
    // Without the focus in the menu the key is typed all the same: the
    // retry below is the fallback.
    const auto posted = Clock::now();
    const bool early = !FocusInMenu(d);
    const bool focused = WaitFor([&] { return FocusInMenu(d); }, ms);
    if (early)  // the moment in which a key would have been lost
        std::fprintf(stderr, "menukeys: the focus went into the menu %lld ms after it was posted\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - posted).count()));
    std::string failure;
    for (const std::string& key : keys) {
        const bool arrow = key == "Up" || key == "Down" || key == "Left" || key == "Right";
        bool taken = false;
        for (int attempt = 0; attempt < 2 && !taken; ++attempt) {
            const std::vector<Window> menus = PostedMenus(d);
            const std::string look = arrow ? SettledLook([&] { return MenuLook(d); }, 100, 2000) : "";
            if (Xdotool({"key", key}) != 0)
                return "xdotool could not type \"" + key + "\"";
            taken = WaitFor([&] { return arrow ? MenuLook(d) != look : PostedMenus(d) != menus; }, ms);
            if (!taken)
                std::fprintf(stderr, "menukeys: the key \"%s\" had no effect%s\n", key.c_str(),
                             attempt == 0 ? ", typed again" : "");
        }
        if (!taken) {
            failure = "the menu did not take the key \"" + key + "\" (typed twice" +
                      (focused ? "" : "; the keyboard focus never went into the menu") + ")";
            break;
        }
    }
    for (int i = 0; i < 4 && !PostedMenus(d).empty(); ++i) {
        if (failure.empty())
            failure = "the menu stayed up after the keys";
        Xdotool({"key", "Escape"});
        WaitFor([&] { return PostedMenus(d).empty(); }, ms);
    }
    return failure;
}

}  // namespace menukeys

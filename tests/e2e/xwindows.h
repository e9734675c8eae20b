#pragma once
// Looking at another process's windows with Xlib: their titles, the
// window manager's close request and whether the program has caught up with
// what it was sent.  Shared by the end-to-end tests and the start-up
// benchmark.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace xwindows {

// The program's windows come and go while we look at them: errors about
// windows that are gone are expected.
inline int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

inline std::string Title(Display* d, Window w)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW, as a window manager's close button.
inline void SendDelete(Display* d, Window w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
}

// The pixels of a part of w; "" when they cannot be read.
inline std::string Pixels(Display* d, Window w, int x, int y, unsigned width, unsigned height)
{
    XImage* image = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return "";
    std::string pixels;
    for (unsigned row = 0; row < height; ++row)
        for (unsigned column = 0; column < width; ++column)
            pixels += std::to_string(XGetPixel(image, static_cast<int>(column), static_cast<int>(row))) + ",";
    XDestroyImage(image);
    return pixels;
}

// Lays a window of our own over the top-left width x height of w and takes
// it away again: that part of w is exposed, to be drawn again.
inline void CoverAndUncover(Display* d, Window w, unsigned width, unsigned height)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XSetWindowAttributes set{};
    set.override_redirect = True;
    set.background_pixel = BlackPixel(d, DefaultScreen(d));
    Window cover = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &set);
    XMapRaised(d, cover);
    XSync(d, False);  // covered now: taken away, it leaves w to be drawn again
    XDestroyWindow(d, cover);
    XSync(d, False);
}

// Lays a window of our own over the top-left corner of w, a window of the
// program, and takes it away: the server fills the corner with its
// background, and the program gets an exposure after every event sent to
// it before, and draws the corner again when it comes to it, in turn (also
// while a modal box holds its input).  True once the corner shows what it
// showed before; false after ms or when w cannot be read.  The sentinel of
// a check that an earlier input had no effect.
inline bool CaughtUp(Display* d, Window w, int ms)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return false;
    // The menu bar's first entry, in a main window: a text that only the
    // program draws.
    const unsigned width = static_cast<unsigned>(std::min(120, a.width));
    const unsigned height = static_cast<unsigned>(std::min(30, a.height));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A window is viewable before its program has drawn it (a busy program
    // draws at its first look at its input): the text must be there, and
    // stay, before the window is drawn again from it.
    auto drawn = [](const std::string& pixels) {
        // More than one colour: the first pixel's value is not all there is.
        const std::string first = pixels.substr(0, pixels.find(',') + 1);
        for (std::size_t at = 0; at < pixels.size();) {
            const std::size_t next = pixels.find(',', at) + 1;
            if (pixels.compare(at, next - at, first) != 0)
                return true;
            at = next;
        }
        return false;
    };
    std::string before = Pixels(d, w, 0, 0, width, height);
    for (std::string again;; before = std::move(again)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        again = Pixels(d, w, 0, 0, width, height);
        if (drawn(before) && again == before)
            break;
    }
    CoverAndUncover(d, w, width, height);
    while (Pixels(d, w, 0, 0, width, height) != before) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace xwindows

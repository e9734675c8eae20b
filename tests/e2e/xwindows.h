#pragma once
// Looking at another process's windows with Xlib: their titles and the
// window manager's close request.  Shared by the end-to-end tests and the
// start-up benchmark.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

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

}  // namespace xwindows

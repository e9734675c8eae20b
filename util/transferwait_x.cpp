#include "util/transferwait_x.h"

#include <X11/Xlib.h>
#include <Xm/AtomMgr.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "util/widgets_x.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kServeEvery = std::chrono::milliseconds(20);

struct ServeState {
    std::vector<Widget> boxes;  // boxes whose input is served
    Widget menubar = nullptr;   // the main window's menu bar and its menus
    bool menus = false;         // served now (during a firmware upload)
    Clock::time_point last;
    bool serving = false;
    Atom protocols = None;
    Atom deleteWindow = None;
};

ServeState& State()
{
    static ServeState state;
    return state;
}

Widget ShellOf(Widget w)
{
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

bool Within(Widget w, Widget ancestor)
{
    for (; w; w = XtParent(w))
        if (w == ancestor)
            return true;
    return false;
}

// Whether the event is the user's input to the menu bar or its menus.
bool ForMenus(Display* display, const XEvent& event)
{
    const ServeState& state = State();
    if (!state.menubar || !state.menus)
        return false;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
    case FocusIn:
    case FocusOut: break;
    default: return false;
    }
    return Within(XtWindowToWidget(display, event.xany.window), state.menubar);
}

// Chooses the events to serve; calls no Xlib function.
Bool Wanted(Display* display, XEvent* event, XPointer)
{
    const ServeState& state = State();
    if (ForMenus(display, *event))
        return True;
    switch (event->type) {
    case Expose:
    case GraphicsExpose:
    case NoExpose:
        return True;
    case ClientMessage:
        if (AppShell && event->xclient.window == XtWindow(AppShell) &&
            event->xclient.message_type == state.protocols && event->xclient.format == 32 &&
            static_cast<Atom>(event->xclient.data.l[0]) == state.deleteWindow)
            return True;
        break;
    default: break;
    }
    Widget shell = ShellOf(XtWindowToWidget(display, event->xany.window));
    if (!shell)
        return False;
    return std::any_of(state.boxes.begin(), state.boxes.end(),
                       [&](Widget box) { return XtIsManaged(box) && XtParent(box) == shell; })
               ? True
               : False;
}

void Forget(Widget box, XtPointer, XtPointer)
{
    std::erase(State().boxes, box);
}

}  // namespace

void ServeWindowsDuringTransfer()
{
    ServeState& state = State();
    if (!AppShell || !XtIsRealized(AppShell) || state.serving)
        return;
    const Clock::time_point now = Clock::now();
    if (now - state.last < kServeEvery)
        return;
    state.last = now;
    Display* display = XtDisplay(AppShell);
    if (state.protocols == None) {
        state.protocols = XmInternAtom(display, const_cast<char*>("WM_PROTOCOLS"), False);
        state.deleteWindow = XmInternAtom(display, const_cast<char*>("WM_DELETE_WINDOW"), False);
    }
    state.serving = true;
    XEvent event;
    while (XCheckIfEvent(display, &event, Wanted, nullptr)) {
        // The menu bar of the main window takes the pointer also while a
        // wait or progress box holds that window; a menu once up takes its
        // input as always.
        Widget target = XtWindowToWidget(display, event.xany.window);
        if ((event.type == ButtonPress || event.type == ButtonRelease) && target &&
            XtParent(target) == state.menubar)
            XtDispatchEventToWidget(target, &event);
        else
            XtDispatchEvent(&event);
    }
    XFlush(display);
    state.serving = false;
}

void ServeInputDuringTransfer(Widget box)
{
    ServeState& state = State();
    if (!box || std::find(state.boxes.begin(), state.boxes.end(), box) != state.boxes.end())
        return;
    state.boxes.push_back(box);
    XtAddCallback(box, XmNdestroyCallback, Forget, nullptr);
}

void ServeMenusDuringTransfer(Widget menubar)
{
    State().menubar = menubar;
}

void ServeMenusNow(bool on)
{
    State().menus = on;
}

bool ServingTransferInput()
{
    return State().serving;
}

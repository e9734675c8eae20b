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

// Chooses the events to serve; calls no Xlib function.
Bool Wanted(Display* display, XEvent* event, XPointer)
{
    const ServeState& state = State();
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
    while (XCheckIfEvent(display, &event, Wanted, nullptr))
        XtDispatchEvent(&event);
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

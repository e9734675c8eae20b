#include "util/transferwait_x.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <Xm/AtomMgr.h>
#include <Xm/MenuShell.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include "util/widgets_x.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kServeEvery = std::chrono::milliseconds(20);

struct ServeState {
    std::vector<Widget> boxes;  // boxes whose input is served
    Widget menubar = nullptr;   // the main window's menu bar and its menus
    Widget menuKeys = nullptr;  // the manager below the shell that takes F10 and the mnemonics
    KeyCode f10 = 0;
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
    if (!state.menubar)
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

// Whether the box is one whose input is served (ServeInputDuringTransfer).
bool ServedShell(Widget shell)
{
    const ServeState& state = State();
    return std::any_of(state.boxes.begin(), state.boxes.end(),
                       [&](Widget box) { return XtIsManaged(box) && XtParent(box) == shell; });
}

// Whether the event is a key that opens the main window's menu bar: F10 or
// one with Alt (a mnemonic), typed into the main window or into a box that
// holds the program while the transfer runs (a wait or progress box, which
// has the keyboard then).  Other keys there wait for the main loop; the
// boxes whose input is served and the menus once up keep theirs.
bool OpensMenus(Display* display, const XEvent& event)
{
    const ServeState& state = State();
    if (!state.menuKeys || (event.type != KeyPress && event.type != KeyRelease))
        return false;
    if (event.xkey.keycode != state.f10 && !(event.xkey.state & Mod1Mask))
        return false;
    Widget shell = ShellOf(XtWindowToWidget(display, event.xany.window));
    return shell && !XmIsMenuShell(shell) && !ServedShell(shell);
}

// The widget of the menu bar that has the keyboard when the menu bar is
// active (F10 lit its first entry), else nullptr: the keys typed into the
// main window then go to it.
Widget ActiveMenuBarKeys(Display* display, const XEvent& event)
{
    const ServeState& state = State();
    if (!state.menuKeys || (event.type != KeyPress && event.type != KeyRelease))
        return nullptr;
    if (ShellOf(XtWindowToWidget(display, event.xany.window)) != ShellOf(state.menuKeys))
        return nullptr;
    Widget focus = XmGetFocusWidget(state.menuKeys);
    return focus && Within(focus, state.menubar) ? focus : nullptr;
}

bool IsInput(const XEvent& event)
{
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
        return true;
    default:
        return false;
    }
}

// Whether the event is one to serve.
bool Chosen(Display* display, const XEvent& event)
{
    const ServeState& state = State();
    if (ForMenus(display, event) || OpensMenus(display, event) || ActiveMenuBarKeys(display, event))
        return true;
    switch (event.type) {
    case Expose:
    case GraphicsExpose:
    case NoExpose:
        return true;
    case ClientMessage:
        if (AppShell && event.xclient.window == XtWindow(AppShell) &&
            event.xclient.message_type == state.protocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == state.deleteWindow)
            return true;
        break;
    default: break;
    }
    Widget shell = ShellOf(XtWindowToWidget(display, event.xany.window));
    return shell && ServedShell(shell);
}

// Chooses the events to serve; calls no Xlib function.  With an order (a
// bool, false at the start of the queue), no input is chosen that comes
// after input not chosen: what the user typed or clicked stays in order
// (a Cancel in a wait box goes before a click on the menu bar).
Bool Wanted(Display* display, XEvent* event, XPointer order)
{
    bool* inputLeft = reinterpret_cast<bool*>(order);
    const bool input = IsInput(*event);
    if (inputLeft && input && *inputLeft)
        return False;
    const bool chosen = Chosen(display, *event);
    if (inputLeft && input && !chosen)
        *inputLeft = true;
    return chosen ? True : False;
}

void Forget(Widget box, XtPointer, XtPointer)
{
    std::erase(State().boxes, box);
}

}  // namespace

namespace {

// Dispatches an event that Wanted chose.  The menu bar of the main window
// takes the pointer and its keys also while a wait or progress box holds
// that window; a menu once up takes its input as always.
void DispatchServed(Display* display, XEvent& event)
{
    const ServeState& state = State();
    Widget target = XtWindowToWidget(display, event.xany.window);
    if (OpensMenus(display, event))
        XtDispatchEventToWidget(state.menuKeys, &event);
    else if (Widget keys = ActiveMenuBarKeys(display, event))
        XtDispatchEventToWidget(keys, &event);
    else if ((event.type == ButtonPress || event.type == ButtonRelease) && target &&
             XtParent(target) == state.menubar)
        XtDispatchEventToWidget(target, &event);
    else
        XtDispatchEvent(&event);
}

void ServeNow()
{
    ServeState& state = State();
    if (!AppShell || !XtIsRealized(AppShell) || state.serving)
        return;
    state.last = Clock::now();
    Display* display = XtDisplay(AppShell);
    if (state.protocols == None) {
        state.protocols = XmInternAtom(display, const_cast<char*>("WM_PROTOCOLS"), False);
        state.deleteWindow = XmInternAtom(display, const_cast<char*>("WM_DELETE_WINDOW"), False);
        state.f10 = XKeysymToKeycode(display, XK_F10);
    }
    state.serving = true;
    XEvent event;
    for (bool inputLeft = false; XCheckIfEvent(display, &event, Wanted, reinterpret_cast<XPointer>(&inputLeft));
         inputLeft = false)
        DispatchServed(display, event);
    XFlush(display);
    state.serving = false;
}

}  // namespace

void ServeWindowsDuringTransfer()
{
    if (Clock::now() - State().last < kServeEvery)
        return;
    ServeNow();
}

void ProcessEventsDuringTransfer(const std::function<bool()>& stop)
{
    if (!AppShell || !XtIsRealized(AppShell))
        return;
    // Event by event in their order, each looked at as ServeNow does: a key
    // that comes in the meantime (the release of F10 after its press) is
    // served too.  Once the wait is cancelled, what follows waits for the
    // transfer's end.  Only what is there already is taken: the transfer
    // called this from its wait and must get back to its socket, so nothing
    // here may block for an event that is not yet in.
    Display* display = XtDisplay(AppShell);
    for (;;) {
        if (stop && stop())
            return;
        const XtInputMask pending = XtAppPending(AppContext);
        if (!pending)
            return;
        if (!(pending & XtIMXEvent) || XEventsQueued(display, QueuedAlready) == 0) {
            const XtInputMask other = pending & ~XtIMXEvent;
            if (!other)
                return;
            XtAppProcessEvent(AppContext, other);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (Chosen(display, event))
            DispatchServed(display, event);
        else
            XtDispatchEvent(&event);
    }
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
    ServeState& state = State();
    state.menubar = menubar;
    // The menu bar's keys are heard by the manager just below its shell.
    state.menuKeys = menubar;
    while (state.menuKeys && XtParent(state.menuKeys) && !XtIsShell(XtParent(state.menuKeys)))
        state.menuKeys = XtParent(state.menuKeys);
}

bool ServingTransferInput()
{
    return State().serving;
}

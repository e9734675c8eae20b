#include "util/keyboard_x.h"

#include <X11/IntrinsicP.h>
#include <X11/Xlib.h>
#include <Xm/MessageB.h>

#include "util/widgets_x.h"

namespace {

Widget ShellOf(Widget w)
{
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

// A focus request for a window that went away between the check and the
// request is refused by the server: that error is no fault of the program.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

void SetInputFocus(Widget shell)
{
    Display* display = XtDisplay(shell);
    XSync(display, False);
    XErrorHandler before = XSetErrorHandler(IgnoreError);
    XSetInputFocus(display, XtWindow(shell), RevertToParent, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(before);
}

// The keyboard for a shell once it is on the screen: the handler's client
// data is the widget inside it that takes the keyboard focus (the shell
// itself for none).
void TakeWhenMapped(Widget shell, XtPointer client, XEvent* event, Boolean*)
{
    if (event->type != MapNotify)
        return;
    XtRemoveEventHandler(shell, StructureNotifyMask, False, TakeWhenMapped, client);
    GiveKeyboardTo(static_cast<Widget>(client));
}

}  // namespace

void GiveKeyboardTo(Widget w)
{
    Widget shell = ShellOf(w);
    if (!shell || shell->core.being_destroyed)
        return;
    XtRemoveEventHandler(shell, StructureNotifyMask, False, TakeWhenMapped, w);
    if (!WindowIsViewable(shell)) {
        XtAddEventHandler(shell, StructureNotifyMask, False, TakeWhenMapped, w);
        return;
    }
    SetInputFocus(shell);
    if (w != shell && XtIsManaged(w))
        XmProcessTraversal(w, XmTRAVERSE_CURRENT);
}

void KeyboardReturn::Remember()
{
    Forget();
    if (!AppShell)
        return;
    Display* display = XtDisplay(AppShell);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return;
    Widget shell = ShellOf(XtWindowToWidget(display, focus));
    if (!shell)
        return;
    // A widget made insensitive meanwhile (its dialog busy) keeps nothing:
    // the dialog puts its own keyboard back.
    Widget w = XmGetFocusWidget(shell);
    Remember(w && XtIsSensitive(w) ? w : shell);
}

void KeyboardReturn::Remember(Widget w)
{
    Forget();
    if (!w || w->core.being_destroyed)
        return;
    widget_ = w;
    XtAddCallback(widget_, XmNdestroyCallback, Gone, this);
}

bool KeyboardReturn::GiveBack()
{
    Widget w = widget_;
    Forget();
    Widget shell = ShellOf(w);
    if (!shell || !WindowIsViewable(shell))
        return false;
    SetInputFocus(shell);
    if (w != shell && XtIsManaged(w) && XtIsSensitive(w))
        XmProcessTraversal(w, XmTRAVERSE_CURRENT);
    return true;
}

void KeyboardReturn::Forget()
{
    if (widget_)
        XtRemoveCallback(widget_, XmNdestroyCallback, Gone, this);
    widget_ = nullptr;
}

void KeyboardReturn::Gone(Widget, XtPointer client, XtPointer)
{
    static_cast<KeyboardReturn*>(client)->widget_ = nullptr;
}

void SetMessageBoxDefault(Widget box, bool cancelFirst)
{
    Widget button = cancelFirst ? XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON) : nullptr;
    XtVaSetValues(box, XmNdefaultButtonType, cancelFirst ? XmDIALOG_CANCEL_BUTTON : XmDIALOG_OK_BUTTON,
                  XmNinitialFocus, button, nullptr);
}

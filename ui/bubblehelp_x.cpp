#include "ui/bubblehelp_x.h"

#include <Xm/Label.h>
#include <X11/Shell.h>

#include <algorithm>

#include "util/widgets_x.h"

namespace {

// While a tip is up its widget is looked at this often: a widget that turned
// insensitive or was unmapped under the pointer gets no leave event.
constexpr unsigned long kWatchMs = 250;
// Distance of the tip below its widget.
constexpr int kGap = 4;

}  // namespace

BubbleHelp::BubbleHelp(Widget parent, const char* name, int waitPeriodMs) : waitMs_(waitPeriodMs)
{
    Args args;
    args.Add(XmNoverrideRedirect, True);
    args.Add(XmNallowShellResize, True);
    args.Add(XmNsaveUnder, True);
    shell_ = XtCreatePopupShell(name, transientShellWidgetClass, parent, args.List(), args.Count());
    label_ = XmCreateLabel(shell_, const_cast<char*>("BubbleLabel"), nullptr, 0);
    XtManageChild(label_);
}

BubbleHelp::~BubbleHelp()
{
    Hide();
    for (auto& [w, text] : texts_)
        XtRemoveCallback(w, XmNdestroyCallback, WidgetDestroyed, this);
}

void BubbleHelp::AddWidget(Widget w, const std::string& text)
{
    auto [it, added] = texts_.insert_or_assign(w, text);
    if (!added)
        return;
    XtAddEventHandler(w, EnterWindowMask | LeaveWindowMask | ButtonPressMask, False, EventProc, this);
    XtAddCallback(w, XmNdestroyCallback, WidgetDestroyed, this);
}

void BubbleHelp::EventProc(Widget w, XtPointer self, XEvent* event, Boolean*)
{
    auto* bubble = static_cast<BubbleHelp*>(self);
    if (event->type == EnterNotify)
        bubble->Enter(w);
    else
        bubble->Hide();  // LeaveNotify, ButtonPress
}

// The keyboard went from the window of the shown tip's widget to another
// one, as to a dialog that opened, or to a menu.
void BubbleHelp::FocusProc(Widget, XtPointer self, XEvent* event, Boolean*)
{
    if (event->type == FocusOut && event->xfocus.detail != NotifyInferior)
        static_cast<BubbleHelp*>(self)->Hide();
}

void BubbleHelp::Enter(Widget w)
{
    Hide();
    pending_ = w;
    waitTimer_ = XtAppAddTimeOut(XtWidgetToApplicationContext(w), static_cast<unsigned long>(waitMs_),
                                 WaitDone, this);
}

void BubbleHelp::WaitDone(XtPointer self, XtIntervalId*)
{
    auto* bubble = static_cast<BubbleHelp*>(self);
    bubble->waitTimer_ = 0;
    Widget w = bubble->pending_;
    bubble->pending_ = nullptr;
    if (w && XtIsSensitive(w) && bubble->PointerInside(w))
        bubble->Popup(w);
}

void BubbleHelp::WatchShown(XtPointer self, XtIntervalId*)
{
    auto* bubble = static_cast<BubbleHelp*>(self);
    bubble->watchTimer_ = 0;
    Widget w = bubble->shown_;
    if (!w)
        return;
    if (!XtIsSensitive(w) || !bubble->PointerInside(w)) {
        bubble->Hide();
        return;
    }
    bubble->watchTimer_ = XtAppAddTimeOut(XtWidgetToApplicationContext(w), kWatchMs, WatchShown, bubble);
}

void BubbleHelp::WidgetDestroyed(Widget w, XtPointer self, XtPointer)
{
    auto* bubble = static_cast<BubbleHelp*>(self);
    if (bubble->pending_ == w || bubble->shown_ == w)
        bubble->Hide();
    bubble->texts_.erase(w);
}

void BubbleHelp::CancelTimers()
{
    if (waitTimer_)
        XtRemoveTimeOut(waitTimer_);
    if (watchTimer_)
        XtRemoveTimeOut(watchTimer_);
    waitTimer_ = watchTimer_ = 0;
}

void BubbleHelp::Hide()
{
    CancelTimers();
    pending_ = nullptr;
    if (shown_) {
        XtPopdown(shell_);
        if (focusShell_)
            XtRemoveEventHandler(focusShell_, FocusChangeMask, False, FocusProc, this);
    }
    shown_ = focusShell_ = nullptr;
}

// Whether the pointer is on w's window itself, not on another window that
// covers it there (a dialog that opened on top, whose modal grab keeps the
// leave event from us).
bool BubbleHelp::PointerInside(Widget w) const
{
    if (!XtIsRealized(w))
        return false;
    Display* display = XtDisplay(w);
    const Window target = XtWindow(w);
    // From the root down through the mapped windows under the pointer.
    Window window = RootWindowOfScreen(XtScreen(w));
    for (;;) {
        Window root, child;
        int rootX, rootY, x, y;
        unsigned int buttons;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &buttons))
            return false;  // on another screen
        if (window == target)
            return true;
        if (child == None)
            return false;
        window = child;
    }
}

void BubbleHelp::Popup(Widget w)
{
    auto it = texts_.find(w);
    if (it == texts_.end())
        return;
    SetLabelText(label_, it->second.c_str());
    if (!XtIsRealized(shell_))
        XtRealizeWidget(shell_);

    // Below the widget, starting at the pointer, kept on the screen; never
    // under the pointer, where it would take the widget's leave event.
    Display* display = XtDisplay(w);
    Window root, child;
    int pointerX, pointerY, x, y;
    unsigned int buttons;
    XQueryPointer(display, XtWindow(w), &root, &child, &pointerX, &pointerY, &x, &y, &buttons);
    int widgetX = 0, widgetY = 0;
    XTranslateCoordinates(display, XtWindow(w), root, 0, 0, &widgetX, &widgetY, &child);
    Dimension width = 0, height = 0, borderWidth = 0;
    XtVaGetValues(shell_, XmNwidth, &width, XmNheight, &height, XmNborderWidth, &borderWidth, nullptr);
    Screen* screen = XtScreen(w);
    int outerWidth = width + 2 * borderWidth;
    int outerHeight = height + 2 * borderWidth;
    int tipX = std::clamp(pointerX, 0, std::max(0, WidthOfScreen(screen) - outerWidth));
    Dimension widgetHeight = 0;
    XtVaGetValues(w, XmNheight, &widgetHeight, nullptr);
    int tipY = widgetY + widgetHeight + kGap;
    if (tipY + outerHeight > HeightOfScreen(screen))
        tipY = std::max(0, widgetY - outerHeight - kGap);
    XtVaSetValues(shell_, XmNx, tipX, XmNy, tipY, nullptr);
    XtPopup(shell_, XtGrabNone);
    shown_ = w;
    focusShell_ = w;
    while (!XtIsShell(focusShell_))
        focusShell_ = XtParent(focusShell_);
    XtAddEventHandler(focusShell_, FocusChangeMask, False, FocusProc, this);
    watchTimer_ = XtAppAddTimeOut(XtWidgetToApplicationContext(w), kWatchMs, WatchShown, this);
}

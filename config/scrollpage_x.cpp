#include "config/scrollpage_x.h"

#include <X11/IntrinsicP.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "util/widgets_x.h"

// The page scrolls by moving the field form inside a plain drawing area of
// the visible size, with a scroll bar of our own.  A scrolled window that
// scrolls by itself keeps its visible area as a clipping drop site above
// every input field, and the drag and drop manager rebuilds that part of
// its tree for each field made or destroyed: a large dialog took seconds.
//
// The scroll bar is made when a page is first shown taller than its room:
// most pages never need one, and the toolkit registers every scroll bar it
// makes with the drag and drop manager, which costs several round trips to
// the server (and a server grab) each, and leaves an entry in the display's
// table of drop targets for good.
//
// The toolkit lets the keyboard reach only fields that are at least partly
// in view, so the field with the focus is kept in view with a margin that
// shows its neighbours.

namespace {

struct PageParts {
    Widget view = nullptr, form = nullptr, bar = nullptr;
};

PageParts Parts(Widget window)
{
    PageParts p;
    XtVaGetValues(window, XmNworkWindow, &p.view, XmNverticalScrollBar, &p.bar, nullptr);
    if (p.view) {
        WidgetList kids = nullptr;
        Cardinal count = 0;
        XtVaGetValues(p.view, XmNchildren, &kids, XmNnumChildren, &count, nullptr);
        if (count)
            p.form = kids[0];
    }
    return p;
}

int Height(Widget w)
{
    Dimension h = 0;
    XtVaGetValues(w, XmNheight, &h, nullptr);
    return h;
}

// Moves the form so that its row `top` is the first one shown.
void ScrollTo(const PageParts& p, int top)
{
    const int range = std::max(0, Height(p.form) - Height(p.view));
    top = std::clamp(top, 0, range);
    if (p.form->core.y != -top)
        XtMoveWidget(p.form, 0, static_cast<Position>(-top));
    if (!p.bar)
        return;
    int value = 0;
    XtVaGetValues(p.bar, XmNvalue, &value, nullptr);
    if (XtIsManaged(p.bar) && value != top)
        XmScrollBarSetValues(p.bar, top, Height(p.view), 0, 0, False);
}

void BarMoved(Widget, XtPointer client, XtPointer call);

// Whether w is part of what its dialog shows, or will show when it pops up:
// it and every parent up to the shell's child are managed (another
// section's page is not).
bool Shown(Widget w)
{
    for (; w && XtParent(w) && !XtIsShell(XtParent(w)); w = XtParent(w))
        if (!XtIsManaged(w))
            return false;
    return w && XtParent(w);
}

Widget MakeBar(Widget window, Widget view)
{
    Widget bar = XtVaCreateWidget("VertScrollBar", xmScrollBarWidgetClass, window, XmNorientation, XmVERTICAL,
                                  nullptr);
    XmScrolledWindowSetAreas(window, nullptr, bar, view);
    for (const char* reason : {XmNvalueChangedCallback, XmNdragCallback, XmNincrementCallback,
                               XmNdecrementCallback, XmNpageIncrementCallback, XmNpageDecrementCallback,
                               XmNtoTopCallback, XmNtoBottomCallback})
        XtAddCallback(bar, reason, BarMoved, window);
    return bar;
}

// The form follows the width of the visible area, and the scroll bar the
// heights of both, whatever makes either change.  The scroll bar comes and
// goes first: it takes its room from the visible area, and the form is then
// laid out once, for the width that is left.
//
// While the dialog around the page is realized the first time, the visible
// area passes through the toolkit's interim sizes: the scroll bar follows
// them, but the form, whose layout is the costly part, is given its width
// only once the dialog has its windows (its owner calls FitScrolledPage).  A
// page not shown is fitted when it is shown.
void Fit(Widget window)
{
    if (!Shown(window))
        return;
    PageParts p = Parts(window);
    if (!p.view || !p.form)
        return;
    const int view = std::max(1, Height(p.view)), form = std::max(1, Height(p.form));
    if (form > view) {
        if (!p.bar)
            p.bar = MakeBar(window, p.view);
        if (!XtIsManaged(p.bar))
            XtManageChild(p.bar);
    } else if (p.bar && XtIsManaged(p.bar)) {
        XtUnmanageChild(p.bar);
    }
    if (XtIsRealized(XtParent(window))) {
        Dimension viewWidth = 0, formWidth = 0;
        XtVaGetValues(p.view, XmNwidth, &viewWidth, nullptr);
        XtVaGetValues(p.form, XmNwidth, &formWidth, nullptr);
        if (viewWidth > 1 && viewWidth != formWidth)
            XtResizeWidget(p.form, viewWidth, p.form->core.height, p.form->core.border_width);
    }
    if (form > view) {
        const int top = std::clamp(-static_cast<int>(p.form->core.y), 0, form - view);
        XtVaSetValues(p.bar, XmNminimum, 0, XmNmaximum, form, XmNsliderSize, view, XmNvalue, top, XmNincrement,
                      std::max(1, view / 10), XmNpageIncrement, std::max(1, view - view / 10), nullptr);
        ScrollTo(p, top);
    } else if (p.form->core.y != 0) {
        XtMoveWidget(p.form, 0, 0);
    }
}

void SizeChanged(Widget, XtPointer client, XEvent* event, Boolean*)
{
    // A window made at its final size reports no change, and one shown with
    // its parent no mapping: then its first exposure counts.
    if (event->type == ConfigureNotify || event->type == MapNotify || event->type == Expose)
        Fit(static_cast<Widget>(client));
}

void BarMoved(Widget, XtPointer client, XtPointer call)
{
    auto* cb = static_cast<XmScrollBarCallbackStruct*>(call);
    ScrollTo(Parts(static_cast<Widget>(client)), cb->value);
}

// The scrolled page that holds w, or nullptr.
Widget PageOf(Widget w)
{
    for (Widget p = w ? XtParent(w) : nullptr; p; p = XtParent(p))
        if (XmIsScrolledWindow(p) && std::string_view(XtName(p)) == "PageScroller")
            return p;
    return nullptr;
}

// Scrolls so that w is in view with `margin` pixels above and below it
// where the page has them.
void Reveal(Widget window, Widget w, int margin)
{
    PageParts p = Parts(window);
    if (!p.view || !p.form)
        return;
    Position x = 0, y = 0;
    XtTranslateCoords(w, 0, 0, &x, &y);
    Position formX = 0, formY = 0;
    XtTranslateCoords(p.form, 0, 0, &formX, &formY);
    const int top = y - formY, bottom = top + Height(w), view = Height(p.view);
    margin = std::min(margin, std::max(0, (view - (bottom - top)) / 2));
    int shown = -static_cast<int>(p.form->core.y);
    if (top - margin < shown)
        shown = top - margin;
    else if (bottom + margin > shown + view)
        shown = bottom + margin - view;
    ScrollTo(p, shown);
}

// Before a key moves the focus, the field with the focus comes into view with room
// for the next and the one before, so that Tab and Shift+Tab find them.
void KeyPressed(Widget w, XtPointer, String action, XEvent* event, String*, Cardinal*)
{
    if (!event || event->type != KeyPress || w->core.being_destroyed || !action)
        return;
    // Only the keys that move the focus: the field stays where the user
    // types and points.
    const std::string_view name(action);
    if (name.find("TabGroup") == name.npos && name.find("tab-group") == name.npos &&
        name.find("Traverse") == name.npos && name.find("traverse") == name.npos)
        return;
    Widget focus = XmGetFocusWidget(w);
    if (Widget page = PageOf(focus))
        Reveal(page, focus, Height(Parts(page).view) / 3);
    // Tab and Shift+Tab: the control they go to is brought into view first
    // (the toolkit would skip it), wherever the keyboard comes from.
    if (name.find("TabGroup") == name.npos && name.find("tab-group") == name.npos)
        return;
    const bool back = name.find("Prev") != name.npos || name.find("prev") != name.npos;
    if (Widget target = TabTarget(focus, !back))
        if (Widget page = PageOf(target))
            Reveal(page, target, 4);
}

}  // namespace

ScrolledPage CreateScrolledPage(Widget parent, ArgList attachments, Cardinal count, int width)
{
    std::vector<Arg> args(attachments, attachments + count);
    auto add = [&args](const char* name, XtArgVal value) {
        Arg a;
        XtSetArg(a, const_cast<char*>(name), value);
        args.push_back(a);
    };
    add(XmNscrollingPolicy, XmAPPLICATION_DEFINED);
    add(XmNscrollBarDisplayPolicy, XmSTATIC);
    add(XmNshadowThickness, 0);
    add(XmNspacing, 0);
    ScrolledPage page;
    page.window = XtCreateWidget("PageScroller", xmScrolledWindowWidgetClass, parent, args.data(),
                                 static_cast<Cardinal>(args.size()));
    Widget view = XtVaCreateManagedWidget("ClipWindow", xmDrawingAreaWidgetClass, page.window, XmNresizePolicy,
                                          XmRESIZE_NONE, XmNmarginWidth, 0, XmNmarginHeight, 0, XmNshadowThickness, 0, nullptr);
    XmScrolledWindowSetAreas(page.window, nullptr, nullptr, view);
    page.form = XtVaCreateManagedWidget("Container", xmFormWidgetClass, view, XmNresizePolicy, XmRESIZE_ANY,
                                        nullptr);
    if (width > 1)
        XtVaSetValues(page.form, XmNwidth, static_cast<Dimension>(width), nullptr);
    for (Widget w : {page.window, view, page.form})
        XtAddEventHandler(w, StructureNotifyMask | ExposureMask, False, SizeChanged, page.window);
    XtAddCallback(view, XmNresizeCallback, [](Widget, XtPointer client, XtPointer) { Fit(static_cast<Widget>(client)); },
                  page.window);
    static bool hooked = false;
    if (!hooked) {
        XtAppAddActionHook(XtWidgetToApplicationContext(parent), KeyPressed, nullptr);
        hooked = true;
    }
    return page;
}

void FitScrolledPage(Widget window)
{
    Fit(window);
}

void ShowOnPage(Widget w)
{
    if (Widget page = PageOf(w))
        Reveal(page, w, 4);
}

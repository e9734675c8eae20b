#pragma once
// The scrolled field areas of configuration dialogs and wizard pages, seen
// by the display tests: where a widget lies, whether it is in view, the
// scroll bars a page has, and paging down with the real pointer.
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>

#include <algorithm>
#include <string>

#include "tests/display/harness.h"

namespace pagescroll {

// w's rectangle in the coordinates of other's window.
inline XRectangle RectIn(Widget w, Widget other)
{
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), XtWindow(other), 0, 0, &x, &y, &child);
    return {static_cast<short>(x), static_cast<short>(y), width, height};
}

// The visible part of a page: the scrolled window's work area.
inline Widget VisibleArea(Widget scroller)
{
    Widget clip = nullptr;
    XtVaGetValues(scroller, XmNworkWindow, &clip, nullptr);
    return clip;
}

// Whether w lies wholly in the visible part of the scrolled window.
inline bool InView(Widget w, Widget scroller)
{
    Widget clip = VisibleArea(scroller);
    Dimension clipWidth = 0, clipHeight = 0;
    XtVaGetValues(clip, XmNwidth, &clipWidth, XmNheight, &clipHeight, nullptr);
    XRectangle r = RectIn(w, clip);
    return r.y >= 0 && r.y + r.height <= clipHeight && r.x >= 0 && r.x < clipWidth;
}

// The scrolled window around w, or nullptr.
inline Widget ScrollerOf(Widget w)
{
    for (Widget p = w ? XtParent(w) : nullptr; p; p = XtParent(p))
        if (XmIsScrolledWindow(p))
            return p;
    return nullptr;
}

// How many scroll bars the scrolled window has made.
inline long ScrollBarsOf(Widget scroller)
{
    WidgetList kids = nullptr;
    Cardinal count = 0;
    XtVaGetValues(scroller, XmNchildren, &kids, XmNnumChildren, &count, nullptr);
    return std::count_if(kids, kids + count, [](Widget w) { return XmIsScrollBar(w); });
}

// Pages down with the pointer on the scroll bar until w is in view (or the
// bar is at its end): a click into the trough below the slider, and on the
// bottom arrow once the slider reaches down to where that click goes.
inline void ScrollByPointer(Widget scroller, Widget w)
{
    Widget bar = nullptr;
    XtVaGetValues(scroller, XmNverticalScrollBar, &bar, nullptr);
    auto value = [&bar] {
        int v = 0;
        XtVaGetValues(bar, XmNvalue, &v, nullptr);
        return v;
    };
    auto click = [&bar](int y) {
        Dimension width = 0;
        XtVaGetValues(bar, XmNwidth, &width, nullptr);
        int rootX = 0, rootY = 0;
        Window child;
        XTranslateCoordinates(XtDisplay(bar), XtWindow(bar), DefaultRootWindow(XtDisplay(bar)), width / 2, y, &rootX,
                              &rootY, &child);
        harness::Xdotool({"mousemove", std::to_string(rootX), std::to_string(rootY), "click", "1"});
        harness::Settle();
    };
    for (int clicks = 0; clicks < 40 && !InView(w, scroller); ++clicks) {
        if (!bar || !harness::Viewable(bar))
            return;
        Dimension width = 0, height = 0;
        XtVaGetValues(bar, XmNwidth, &width, XmNheight, &height, nullptr);
        const int before = value();
        click(height - width - 3);  // just above the bottom arrow
        if (value() == before) {
            click(height - width / 2);  // the bottom arrow
            if (value() == before)
                return;
        }
    }
}

}  // namespace pagescroll

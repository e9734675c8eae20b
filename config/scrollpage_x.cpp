#include "config/scrollpage_x.h"

#include <Xm/Form.h>
#include <Xm/ScrolledW.h>

#include <string_view>
#include <vector>

namespace {

// The form follows the width of the visible area, whatever makes either
// change (the dialog's size, the scroll bar coming or going, new fields).
void MatchWidth(Widget window)
{
    Widget clip = nullptr, form = nullptr;
    XtVaGetValues(window, XmNclipWindow, &clip, XmNworkWindow, &form, nullptr);
    if (!clip || !form)
        return;
    Dimension clipWidth = 0, formWidth = 0;
    XtVaGetValues(clip, XmNwidth, &clipWidth, nullptr);
    XtVaGetValues(form, XmNwidth, &formWidth, nullptr);
    if (clipWidth > 1 && clipWidth != formWidth)
        XtVaSetValues(form, XmNwidth, clipWidth, nullptr);
}

void SizeChanged(Widget, XtPointer client, XEvent* event, Boolean*)
{
    // A window made at its final size reports no change, and one shown with
    // its parent no mapping: then its first exposure counts.
    if (event->type == ConfigureNotify || event->type == MapNotify || event->type == Expose)
        MatchWidth(static_cast<Widget>(client));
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
    add(XmNscrollingPolicy, XmAUTOMATIC);
    add(XmNscrollBarDisplayPolicy, XmAS_NEEDED);
    add(XmNshadowThickness, 0);
    add(XmNspacing, 0);
    ScrolledPage page;
    page.window = XtCreateWidget("PageScroller", xmScrolledWindowWidgetClass, parent, args.data(),
                                 static_cast<Cardinal>(args.size()));
    page.form = XtVaCreateManagedWidget("Container", xmFormWidgetClass, page.window, XmNresizePolicy, XmRESIZE_ANY,
                                        nullptr);
    if (width > 1)
        XtVaSetValues(page.form, XmNwidth, static_cast<Dimension>(width), nullptr);
    // The fields never scroll sideways.
    Widget clip = nullptr, across = nullptr;
    XtVaGetValues(page.window, XmNclipWindow, &clip, XmNhorizontalScrollBar, &across, nullptr);
    if (across)
        XtUnmanageChild(across);
    for (Widget w : {page.window, clip, page.form})
        if (w)
            XtAddEventHandler(w, StructureNotifyMask | ExposureMask, False, SizeChanged, page.window);
    // A field reached by the keyboard scrolls into view.
    XtAddCallback(
        page.window, XmNtraverseObscuredCallback,
        [](Widget window, XtPointer, XtPointer call) {
            auto* obscured = static_cast<XmTraverseObscuredCallbackStruct*>(call);
            XmScrollVisible(window, obscured->traversal_destination, 4, 4);
        },
        nullptr);
    return page;
}

void ShowOnPage(Widget w)
{
    for (Widget p = w ? XtParent(w) : nullptr; p; p = XtParent(p)) {
        if (XmIsScrolledWindow(p) && std::string_view(XtName(p)) == "PageScroller") {
            XmScrollVisible(p, w, 4, 4);
            return;
        }
    }
}

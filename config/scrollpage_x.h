#pragma once
// The field area of a configuration dialog's section and of a wizard page:
// a form for the fields inside a scrolled window that shows a vertical
// scroll bar when the fields are taller than the room the dialog gives.
// The form always has the width of the visible area, so fields placed by
// position across the width stay where they were; keyboard traversal
// scrolls the field that gets the focus into view.
#include <Xm/Xm.h>

struct ScrolledPage {
    Widget window = nullptr;  // the scrolled window "PageScroller": attach and manage this one
    Widget form = nullptr;    // the form "Container" for the fields, managed
};

// Makes the page in parent with the attachments given for the scrolled
// window; the scrolled window is not managed.  width: the width that the
// visible area will have, as near as the caller knows it, given to the
// form at once so that the fields are laid out for it from the start.
ScrolledPage CreateScrolledPage(Widget parent, ArgList attachments, Cardinal count, int width);

// Gives the form the width of the visible area and the scroll bar the
// heights, for a page that is shown (nothing for one that is not).  The
// page does so itself whenever its size changes, except while the dialog
// around it is realized the first time: then its owner calls this once the
// dialog has its windows, before it is mapped.
void FitScrolledPage(Widget window);

// Scrolls the page that holds w so that w is in view (nothing when w is on
// no scrolled page).
void ShowOnPage(Widget w);

/*
 * Removes the tool-tip trait record from widgets whose record holds no tip string, for one widget
 * or recursively for a whole tree. The recursive form treats the widget itself, then its composite
 * children, then its pop-up children, each the same way.
 */
#include "util/tooltip_x.h"

#include <Xm/ToolTipT.h>
#include <Xm/TraitP.h>
#include <X11/CompositeP.h>
#include <X11/IntrinsicP.h>

void ForgetEmptyToolTip(Widget w)
{
    auto* record = static_cast<XmToolTipTrait>(XmeTraitGet(w, XmQTtoolTip));
    // A widget without a record, or whose record has a tip, is left as it is.
    if (!record || record->tool_tip_string)
        return;
    XmeTraitRemove(w, XmQTtoolTip);
    XtFree(reinterpret_cast<char*>(record));
}

void ForgetEmptyToolTips(Widget root)
{
    ForgetEmptyToolTip(root);
    if (XtIsComposite(root)) {
        const CompositePart& composite = reinterpret_cast<CompositeWidget>(root)->composite;
        for (Cardinal i = 0; i < composite.num_children; ++i)
            ForgetEmptyToolTips(composite.children[i]);
    }
    if (XtIsWidget(root))
        for (Cardinal i = 0; i < root->core.num_popups; ++i)
            ForgetEmptyToolTips(root->core.popup_list[i]);
}

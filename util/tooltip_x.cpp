#include "util/tooltip_x.h"

#include <Xm/ToolTipT.h>
#include <Xm/TraitP.h>

void ForgetEmptyToolTip(Widget w)
{
    auto* record = static_cast<XmToolTipTrait>(XmeTraitGet(w, XmQTtoolTip));
    if (!record || record->tool_tip_string)
        return;
    XmeTraitRemove(w, XmQTtoolTip);
    XtFree(reinterpret_cast<char*>(record));
}

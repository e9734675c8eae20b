#include "config/placement_x.h"

#include <Xm/Form.h>
#include <Xm/Xm.h>
#include <X11/Xutil.h>

namespace {

struct SideNames {
    const char* attachment;
    const char* position;
    const char* offset;
    const char* widget;
};

void ApplySide(Widget w, Attachment a, const SideNames& names, const PlacementTargets& targets)
{
    // A field without widgets takes no room: what would be attached to it
    // is attached where it would have been.
    while (a.kind == Attachment::ToField && a.field && targets.widgetOf && !targets.widgetOf(a.field)) {
        const Attachment& instead = a.field->Placement.top;
        a = {instead.kind, instead.position, instead.offset, instead.field};
    }
    switch (a.kind) {
    case Attachment::Unattached:
        XtVaSetValues(w, names.attachment, XmATTACH_NONE, names.offset, 0, nullptr);
        break;
    case Attachment::ToForm:
        XtVaSetValues(w, names.attachment, XmATTACH_FORM, names.offset, a.offset, nullptr);
        break;
    case Attachment::AtPosition:
        XtVaSetValues(w, names.attachment, XmATTACH_POSITION, names.position, a.position, nullptr);
        break;
    case Attachment::ToField:
    case Attachment::ToTitle:
    case Attachment::ToLogo: {
        Widget other = a.kind == Attachment::ToTitle ? targets.title
                       : a.kind == Attachment::ToLogo ? targets.logo
                       : targets.widgetOf ? targets.widgetOf(a.field) : nullptr;
        if (other)
            XtVaSetValues(w, names.attachment, XmATTACH_WIDGET, names.widget, other, names.offset, a.offset, nullptr);
        else
            XtVaSetValues(w, names.attachment, XmATTACH_FORM, names.offset, a.offset, nullptr);
        break;
    }
    }
}

void KeyHelpEvent(Widget, XtPointer data, XEvent* event, Boolean* continueToDispatch)
{
    if (event->type != KeyPress)
        return;
    KeySym keysym = NoSymbol;
    char buffer[8];
    XLookupString(&event->xkey, buffer, sizeof buffer, &keysym, nullptr);
    if (KeyHelpHandler(*static_cast<const ConfigField*>(data), keysym))
        *continueToDispatch = False;
}

}  // namespace

void ApplyFieldPlacement(Widget w, const FieldPlacement& p, const PlacementTargets& targets)
{
    if (!w || !p.planned)
        return;
    ApplySide(w, p.left, {XmNleftAttachment, XmNleftPosition, XmNleftOffset, XmNleftWidget}, targets);
    ApplySide(w, p.right, {XmNrightAttachment, XmNrightPosition, XmNrightOffset, XmNrightWidget}, targets);
    ApplySide(w, p.top, {XmNtopAttachment, XmNtopPosition, XmNtopOffset, XmNtopWidget}, targets);
    ApplySide(w, p.bottom, {XmNbottomAttachment, XmNbottomPosition, XmNbottomOffset, XmNbottomWidget}, targets);
    if (p.managed)
        XtManageChild(w);
    else
        XtUnmanageChild(w);
}

void InstallKeyHelp(Widget w, const ConfigField& field)
{
    XtInsertEventHandler(w, KeyPressMask, False, KeyHelpEvent, const_cast<ConfigField*>(&field), XtListHead);
}

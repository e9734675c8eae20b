/*
 * Turns a field's FieldPlacement into Motif form resources and applies them, either to a widget
 * already made or, inside a PlacementAtCreation scope, to the argument list of the field's top
 * widget as it is created. Scopes nest as a stack through g_creating, and AddCreationPlacement
 * adds the sides at most once per scope and only for that scope's own field. It also installs the
 * key handler that hands key presses to KeyHelpHandler.
 */
#include "config/placement_x.h"

#include "config/helpkey.h"

#include <Xm/Form.h>
#include <Xm/Xm.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct SideNames {
    const char* attachment;
    const char* position;
    const char* offset;
    const char* widget;
};

// The resources of one side, added to args: one set of values for the
// four sides, one geometry pass of the form.
void ApplySide(std::vector<Arg>& args, Attachment a, const SideNames& names, const PlacementTargets& targets)
{
    // A field without widgets takes no room: what would be attached to it
    // is attached where it would have been.
    while (a.kind == Attachment::ToField && a.field && targets.widgetOf && !targets.widgetOf(a.field)) {
        // Follows widgetless fields through their top sides: a side attached to field B, where B
        // has no widget and B's top is to the form with offset 5, becomes attached to the form
        // with offset 5.
        const Attachment& instead = a.field->Placement.top;
        a = {instead.kind, instead.position, instead.offset, instead.field};
    }
    auto add = [&](const char* name, XtArgVal value) {
        Arg arg;
        XtSetArg(arg, const_cast<char*>(name), value);
        args.push_back(arg);
    };
    switch (a.kind) {
    case Attachment::Unattached:
        // The offset is set as well, since resources not named keep the values of an earlier
        // placement.
        add(names.attachment, XmATTACH_NONE);
        add(names.offset, 0);
        break;
    case Attachment::ToForm:
        add(names.attachment, XmATTACH_FORM);
        add(names.offset, a.offset);
        break;
    case Attachment::AtPosition:
        add(names.attachment, XmATTACH_POSITION);
        add(names.position, a.position);
        break;
    case Attachment::ToField:
    case Attachment::ToTitle:
    case Attachment::ToLogo: {
        Widget other = a.kind == Attachment::ToTitle ? targets.title
                       : a.kind == Attachment::ToLogo ? targets.logo
                       : targets.widgetOf ? targets.widgetOf(a.field) : nullptr;
        if (other) {
            add(names.attachment, XmATTACH_WIDGET);
            add(names.widget, reinterpret_cast<XtArgVal>(other));
        } else {
            add(names.attachment, XmATTACH_FORM);
        }
        add(names.offset, a.offset);
        break;
    }
    }
}

// The one field whose top widget is being made with its placement.
PlacementAtCreation* g_creating = nullptr;

// The four sides' resources.
std::vector<Arg> PlacementArgs(const FieldPlacement& p, const PlacementTargets& targets)
{
    std::vector<Arg> args;
    args.reserve(12);
    ApplySide(args, p.left, {XmNleftAttachment, XmNleftPosition, XmNleftOffset, XmNleftWidget}, targets);
    ApplySide(args, p.right, {XmNrightAttachment, XmNrightPosition, XmNrightOffset, XmNrightWidget}, targets);
    ApplySide(args, p.top, {XmNtopAttachment, XmNtopPosition, XmNtopOffset, XmNtopWidget}, targets);
    ApplySide(args, p.bottom, {XmNbottomAttachment, XmNbottomPosition, XmNbottomOffset, XmNbottomWidget}, targets);
    return args;
}

void KeyHelpEvent(Widget, XtPointer data, XEvent* event, Boolean* continueToDispatch)
{
    if (event->type != KeyPress)
        return;
    KeySym keysym = NoSymbol;
    char buffer[8];
    // Only the key symbol is used; the text the key produces is ignored.
    XLookupString(&event->xkey, buffer, sizeof buffer, &keysym, nullptr);
    // A help key stops dispatch so the widget's later handlers never see it; any other key passes
    // on.
    if (KeyHelpHandler(*static_cast<const ConfigField*>(data), keysym))
        *continueToDispatch = False;
}

}  // namespace

void ApplyFieldPlacement(Widget w, const FieldPlacement& p, const PlacementTargets& targets)
{
    // Fields never laid out keep whatever resources and managed state their widgets already have.
    if (!w || !p.planned)
        return;
    std::vector<Arg> args = PlacementArgs(p, targets);
    XtSetValues(w, args.data(), static_cast<Cardinal>(args.size()));
    // Managed or unmanaged only after the attachments are set, so the form places the widget with
    // its final sides.
    ManageAsPlaced(w, p);
}

void ManageAsPlaced(Widget w, const FieldPlacement& p)
{
    if (!w || !p.planned)
        return;
    if (p.managed)
        XtManageChild(w);
    else
        XtUnmanageChild(w);
}

PlacementAtCreation::PlacementAtCreation(const ConfigField& field, PlacementTargets targets, int width)
    : field_(field), targets_(std::move(targets)), width_(width), outer_(g_creating)
{
    // Pushes this scope and remembers the enclosing one, so nested creations restore it as they
    // end in reverse order.
    g_creating = this;
}

PlacementAtCreation::~PlacementAtCreation()
{
    g_creating = outer_;
}

void AddCreationPlacement(const ConfigField& field, std::vector<Arg>& args)
{
    PlacementAtCreation* at = g_creating;
    // Only the innermost scope counts, and only once: widgets made later for the same field inside
    // the scope get no form sides.
    if (!at || &at->field_ != &field || at->placed_ || !field.Placement.planned)
        return;
    const std::vector<Arg> sides = PlacementArgs(field.Placement, at->targets_);
    args.insert(args.end(), sides.begin(), sides.end());
    at->placed_ = true;
}

int CreationWidth(const ConfigField& field)
{
    const PlacementAtCreation* at = g_creating;
    // A negative width gives 0, as does any field that is not the current scope's.
    return at && &at->field_ == &field ? std::max(0, at->width_) : 0;
}

void AddBesideLabel(Args& args, Widget label)
{
    // Spans the form from position 0 to position 100 in height and sits right of the label,
    // kBesideLabelGap pixels away.
    args.Add(XmNtopAttachment, XmATTACH_POSITION);
    args.Add(XmNtopPosition, 0);
    args.Add(XmNbottomAttachment, XmATTACH_POSITION);
    args.Add(XmNbottomPosition, 100);
    args.Add(XmNleftAttachment, XmATTACH_WIDGET);
    args.Add(XmNleftWidget, reinterpret_cast<XtArgVal>(label));
    args.Add(XmNleftOffset, kBesideLabelGap);
}

void InstallKeyHelp(Widget w, const ConfigField& field)
{
    // XtListHead puts this handler ahead of the widget's other event handlers; the field is kept
    // by pointer and must outlive the widget.
    XtInsertEventHandler(w, KeyPressMask, False, KeyHelpEvent, const_cast<ConfigField*>(&field), XtListHead);
}

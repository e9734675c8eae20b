// The common part of the field views: the top widget and the watches on
// widgets the toolkit may destroy first.
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>

#include "config/fieldview_x.h"

#include "config/placement_x.h"
#include "config/scrollpage_x.h"
#include "util/refusal_x.h"

namespace {

void ForgetTop(Widget, XtPointer client, XtPointer)
{
    *static_cast<Widget*>(client) = nullptr;
}

}  // namespace

XFieldView::~XFieldView()
{
    // The widgets usually go with their dialog's shell, perhaps only when
    // the toolkit's dispatch has ended; a view that dies first takes its
    // own and leaves nothing that points back to it.
    DestroyTracked(top_);
}

Widget XFieldView::ParentWidget() const
{
    return field_.Parent ? static_cast<Widget>(field_.Parent->HostWidget) : nullptr;
}

Widget XFieldView::CreateTop(const char* name, WidgetClass widgetClass, Widget parent, std::vector<Arg> args)
{
    AddCreationPlacement(field_, args);
    return XtCreateWidget(name, widgetClass, parent, args.data(), static_cast<Cardinal>(args.size()));
}

Widget XFieldView::CreateTopOptionMenu(const char* name, Widget parent, std::vector<Arg> args)
{
    AddCreationPlacement(field_, args);
    return XmCreateOptionMenu(parent, const_cast<char*>(name), args.data(), static_cast<Cardinal>(args.size()));
}

Widget FieldWidget(const ConfigField& field)
{
    auto* view = dynamic_cast<XFieldView*>(field.View.get());
    return view ? view->Top() : nullptr;
}

void Track(Widget& w)
{
    XtAddCallback(w, XmNdestroyCallback, ForgetTop, &w);
}

void Untrack(Widget& w)
{
    if (w)
        XtRemoveCallback(w, XmNdestroyCallback, ForgetTop, &w);
}

void DestroyTracked(Widget& w)
{
    if (!w)
        return;
    Widget gone = w;
    Untrack(w);
    w = nullptr;
    if (!gone->core.being_destroyed)
        XtDestroyWidget(gone);
}

// Brings the field into view on its scrolled page, raises its dialog and
// puts the keyboard into it.
static void FocusField(const ConfigField& field)
{
    auto* view = dynamic_cast<XFieldView*>(field.View.get());
    Widget w = view ? view->FocusWidget() : nullptr;
    if (!w)
        return;
    ShowOnPage(w);
    FocusInDialog(w);
}

void RefuseField(ConfigField& field, const std::string& text, std::function<void()> reveal)
{
    Widget owner = FieldWidget(field);
    ConfigField* refused = &field;
    ShowRefusalBox(owner, text, [refused, reveal = std::move(reveal)] {
        if (reveal)
            reveal();
        FocusField(*refused);
    });
}

#pragma once
// The widgets of configuration fields.
#include <X11/Intrinsic.h>

#include <functional>
#include <string>
#include <vector>

#include "config/field.h"

class XFieldView : public FieldView {
public:
    explicit XFieldView(ConfigField& field) : field_(field) {}
    // The outermost widget: the one the layout attaches and manages.
    Widget Top() const { return top_; }
    // The widget that takes the keyboard focus.
    virtual Widget FocusWidget() const { return top_; }
    ~XFieldView() override;

protected:
    // The widget the field's widgets are made in.
    Widget ParentWidget() const;
    // The top widget, made with args and, where its dialog places it so,
    // its form attachments (placement_x.h); an option menu for CreateTopOptionMenu.
    Widget CreateTop(const char* name, WidgetClass widgetClass, Widget parent, std::vector<Arg> args = {});
    Widget CreateTopOptionMenu(const char* name, Widget parent, std::vector<Arg> args);
    ConfigField& field_;
    Widget top_ = nullptr;
};

// One resource for an argument list.
inline Arg ResourceArg(const char* name, XtArgVal value)
{
    Arg arg;
    XtSetArg(arg, const_cast<char*>(name), value);
    return arg;
}

// The top widget of a field's view, or nullptr.
Widget FieldWidget(const ConfigField& field);

// Refuses the field's value with the refusal box (util/refusal_x.h), text
// naming the field and the rule; the box's OK first runs reveal, when
// given (a dialog shows the field's class and section), then FocusField.
void RefuseField(ConfigField& field, const std::string& text, std::function<void()> reveal = {});

// Views forget their widgets when the toolkit destroys them first.
void Track(Widget& w);
// A view that goes takes its watches away first: inside an event's dispatch
// the toolkit ends a destroyed widget only after the view has gone, when
// nothing may point back into the view.  Untrack takes the watch away,
// DestroyTracked also destroys the widget (unless the toolkit is at it).
void Untrack(Widget& w);
void DestroyTracked(Widget& w);

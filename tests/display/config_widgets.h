#pragma once
// The tests' way to the widgets of a shown configuration dialog and of its
// tables, found from what the dialog's model holds (the widget its fields
// are made in) and by the widgets' names, so that a test tells the dialogs
// of several open ones apart.
#include "tests/display/harness.h"

#include <X11/IntrinsicP.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/fieldview_x.h"
#include "config/scrollpage_x.h"
#include "config/fields/table.h"
#include "config/fields/tablelist.h"

namespace cfgwidgets {

// The ancestor of w (or w) with that name; nullptr for none.
inline Widget AncestorNamed(Widget w, const char* name)
{
    for (; w; w = XtParent(w))
        if (std::string(XtName(w)) == name)
            return w;
    return nullptr;
}

// The dialog's form "ConfigDialog_Form": the one its sections' pages are
// made in; nullptr while the dialog shows no widgets.
inline Widget DialogForm(const ConfigDialog& dialog)
{
    for (const auto& cls : dialog.Classes)
        for (const auto& section : cls->Sections)
            if (section->HostWidget)
                return AncestorNamed(static_cast<Widget>(section->HostWidget), "ConfigDialog_Form");
    return nullptr;
}

// The table's row dialog's form "SingleDialog_Form", which its columns are
// made in; nullptr before a row was first opened.
inline Widget RowDialog(const ConfigField& table)
{
    return static_cast<Widget>(AsTabField(table).ColumnHost.HostWidget);
}

// The table's list dialog's form "TabList_Form", the one with the table's
// list title; nullptr before the list was first opened.
inline Widget ListDialog(const ConfigField& table)
{
    Widget found = nullptr;
    for (Widget form : harness::BoxesNamed("TabList_Form"))
        if (harness::DialogTitle(form) == ListDialogTitle(table)) {
            EXPECT_EQ(found, nullptr) << "two list dialogs titled " << ListDialogTitle(table);
            found = form;
        }
    return found;
}

// A static table's row menu entries "Buttons" (the pictures first, then the
// texts), as its option menu "Activator" holds them now.
inline std::vector<Widget> RowMenuEntries(const ConfigField& table)
{
    std::vector<Widget> entries;
    Widget activator = FieldWidget(table);
    Widget menu = nullptr;
    if (activator)
        XtVaGetValues(activator, XmNsubMenuId, &menu, nullptr);
    for (Widget child : harness::Children(menu))
        if (!child->core.being_destroyed && std::string(XtName(child)) == "Buttons")
            entries.push_back(child);
    return entries;
}

// The child of parent with exactly that name (names may hold blanks and
// dots, which a widget path cannot); nullptr for none.
inline Widget ChildNamed(Widget parent, const std::string& name)
{
    for (Widget child : harness::Children(parent))
        if (!child->core.being_destroyed && name == XtName(child))
            return child;
    return nullptr;
}

// Brings the field into view as a user does: chooses its class in the
// dialog's class menu "SelButton" and its section's toggle, then scrolls
// its page to it and moves the keyboard focus there.  Records a failure
// when a widget on the way is not there.
inline void ShowField(const ConfigDialog& dialog, const ConfigField& field)
{
    Widget form = DialogForm(dialog);
    ASSERT_NE(form, nullptr) << "the dialog shows no widgets";
    // The section whose page holds the field's widget (or the widget its
    // fields are made in, for a field without one).
    Widget shown = FieldWidget(field);
    if (!shown && field.Parent)
        shown = static_cast<Widget>(field.Parent->HostWidget);
    const auto onPage = [shown](Widget page) {
        for (Widget w = shown; w && page; w = XtParent(w))
            if (w == page)
                return true;
        return false;
    };
    for (const auto& cls : dialog.Classes)
        for (const auto& section : cls->Sections) {
            if (!onPage(static_cast<Widget>(section->HostWidget)))
                continue;
            Widget option = harness::Find("SelButton", form);
            Widget menu = nullptr;
            if (option)
                XtVaGetValues(option, XmNsubMenuId, &menu, nullptr);
            Widget classButton = ChildNamed(menu, cls->Name);
            ASSERT_NE(classButton, nullptr) << "no class entry " << cls->Name;
            harness::Call(classButton, XmNactivateCallback);
            XtVaSetValues(option, XmNmenuHistory, classButton, nullptr);
            // The class's page: the child of the form that holds the
            // section's page.
            Widget container = static_cast<Widget>(section->HostWidget);
            while (container && XtParent(container) != form)
                container = XtParent(container);
            Widget box = container ? XtNameToWidget(container, "Frame.ButtonBox") : nullptr;
            ASSERT_NE(box, nullptr) << "no section toggles of class " << cls->Name;
            for (const auto& other : cls->Sections) {
                Widget toggle = ChildNamed(box, other->Name);
                ASSERT_NE(toggle, nullptr) << "no section toggle " << other->Name;
                XmToggleButtonSetState(toggle, other.get() == section.get(), True);
            }
        }
    if (auto* view = dynamic_cast<XFieldView*>(field.View.get()))
        if (Widget w = view->FocusWidget()) {
            ShowOnPage(w);
            XmProcessTraversal(w, XmTRAVERSE_CURRENT);
        }
}

}  // namespace cfgwidgets

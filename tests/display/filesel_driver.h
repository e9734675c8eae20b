#pragma once
// The program's file selection box in a dialog, reached by the names of its
// widgets (util/filesel_x.h) and driven as its user does: the directory it
// shows, a double click on a list entry, a mask typed and Return.
#include "tests/display/harness.h"

#include <X11/IntrinsicP.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fileseldriver {

// The part of that name of the file selection box in the dialog's form
// ("FileSelectorForm" itself, "List", "SelInp", "MaskInp", "PathInp",
// "PathMenu").
inline Widget Part(Widget form, const std::string& name)
{
    if (name == "FileSelectorForm")
        return harness::Find("*FileSelectorForm", form);
    return harness::Find("*FileSelectorForm*" + name, form);
}

// The directory the box shows: its directory menu "PathMenu" holds one
// button per directory from the root ("/") down to it, named by the
// directory.
inline std::string Directory(Widget form)
{
    Widget menu = Part(form, "PathMenu");
    WidgetList children = nullptr;
    Cardinal n = 0;
    if (menu)
        XtVaGetValues(menu, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    std::string path;
    for (Cardinal i = 0; i < n; ++i) {
        if (children[i]->core.being_destroyed)
            continue;
        const std::string name = XtName(children[i]);
        if (path.empty())
            path = name;
        else
            path += (path == "/" ? "" : "/") + name;
    }
    return path;
}

// A double click on the list's entry with that text ("\name" for a
// directory): the entry is selected and the list's default action runs.
inline void DoubleClick(Widget form, const std::string& text)
{
    Widget list = Part(form, "List");
    const std::vector<std::string> items = harness::ListItems(list);
    auto at = std::find(items.begin(), items.end(), text);
    ASSERT_NE(at, items.end()) << text;
    const int position = static_cast<int>(at - items.begin()) + 1;
    XmListSelectPos(list, position, False);
    XmListCallbackStruct call{};
    call.reason = XmCR_DEFAULT_ACTION;
    call.item_position = position;
    harness::Call(list, XmNdefaultActionCallback, &call);
    harness::Settle();
}

// The mask typed into "MaskInp" and Return.
inline void SetMask(Widget form, const std::string& mask)
{
    Widget field = Part(form, "MaskInp");
    ASSERT_NE(field, nullptr);
    XmTextFieldSetString(field, const_cast<char*>(mask.c_str()));
    harness::Call(field, XmNactivateCallback);
    harness::Settle();
}

}  // namespace fileseldriver

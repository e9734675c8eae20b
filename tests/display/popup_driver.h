// The device popup menu driven with the real pointer: the main window with
// its three views as main makes them, the menu hook connected, and helpers
// that find an entry's name label, post its menu with mouse button 3 and
// choose items, through sub-menus too.
#pragma once

#include "tests/display/harness.h"

#include <Xm/ToggleB.h>

#include <string>
#include <vector>

#include "device/device.h"
#include "device/options.h"
#include "ui/mainwin_x.h"
#include "ui/popupmenu_x.h"
#include "ui/view_model.h"
#include "ui/views_x.h"
#include "tests/display/pane_views.h"
#include "util/widgets_x.h"

namespace popupdriver {

// The main window with the views registered as main does (large, small,
// detail), each entry with its popup menu; the detail view shown.
inline void OpenViews()
{
    harness::OpenMainWindow(700, 500);
}

inline void CollectNamed(Widget w, const char* name, std::vector<Widget>& found)
{
    if (std::string(XtName(w)) == name)
        found.push_back(w);
    if (!XtIsComposite(w))
        return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        CollectNamed(children[i], name, found);
}

// The "NameLabel" of the device's entry in the view, or nullptr.
inline Widget NameLabel(const char* view, const InfoStruct& device)
{
    std::vector<Widget> labels;
    CollectNamed(PaneViewNamed(view).TopWidget, "NameLabel", labels);
    for (Widget w : labels)
        if (harness::LabelText(w) == EntryNameText(device))
            return w;
    ADD_FAILURE() << "no entry for " << EntryNameText(device) << " in " << view;
    return nullptr;
}

// The menu of the label and its items, found by name (nullptr when there
// is none yet).
inline Widget Menu(Widget label)
{
    return label ? XtNameToWidget(label, "*Popup") : nullptr;
}
inline Widget Item(Widget label, const std::string& name)
{
    return label ? XtNameToWidget(label, ("*" + name).c_str()) : nullptr;
}

inline bool Posted(Widget label)
{
    Widget menu = Menu(label);
    return menu && harness::Viewable(menu);
}

// The toolkit lets a click on an item count only a moment after its menu
// was posted (one some 20 ms after it goes unheeded): a least time, which a
// loaded machine can only make longer.
inline void AfterPosting()
{
    harness::Pump(100);
}

// Button 3 on the label; true when its menu came up.
inline bool Post(Widget label)
{
    // A new or changed entry is laid out first.
    harness::PumpUntil([&] { return harness::Viewable(label); });
    harness::Settle();
    harness::ClickWidget(label, 3);
    return harness::PumpUntil([&] { return Posted(label); });
}

// Takes a posted menu down without choosing anything.
inline void Unpost(Widget label)
{
    harness::Xdotool({"key", "Escape"});
    harness::PumpUntil([&] { return !Posted(label); });
    // A sub-menu that stayed open.
    harness::Xdotool({"key", "Escape"});
    harness::Settle();
}

// Posts the label's menu and chooses the item at the path of cascade
// buttons and item ("PEdit_Button", "PSaveConfButton") with the pointer.
inline bool Choose(Widget label, const std::vector<std::string>& path)
{
    if (!Post(label))
        return false;
    for (const std::string& name : path) {
        Widget w = Item(label, name);
        if (!w || !harness::PumpUntil([&] { return harness::Viewable(w); })) {
            ADD_FAILURE() << name << " is not on the screen";
            Unpost(label);
            return false;
        }
        AfterPosting();
        harness::ClickWidget(w, 1);
    }
    return harness::PumpUntil([&] { return !Posted(label); });
}

}  // namespace popupdriver

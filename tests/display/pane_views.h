#pragma once
// The tests' way to a device view of the main window's pane: the views the
// program registered in ViewList, by their name (LargeViewName, ...).
#include <gtest/gtest.h>

#include <cstdlib>

#include "device/device.h"
#include "ui/views_x.h"

// The registered pane view of that name; the test stops with a failure when
// there is none.
inline PaneView& PaneViewNamed(const char* name)
{
    for (DeviceView* view : ViewList)
        if (view->Name == name)
            if (auto* pane = dynamic_cast<PaneView*>(view))
                return *pane;
    ADD_FAILURE() << "no device view " << name << " is registered";
    std::abort();
}

#pragma once
// The device list's message boxes.

#include <Xm/Xm.h>

#include <string>

// Connects the erase confirmation to the device list.
void InstallDeviceListBoxes();

// The device list's error box (its OK does nothing; IgnoreDevlistMessage).
void ShowDevlistError(const std::string& text);
void IgnoreDevlistMessage(Widget w, XtPointer client, XtPointer call);
// The device list's progress box: no buttons; prepared empty, shown with a
// text, taken down.  It only redraws, it takes no events.
void PrepareDevlistProgress();
void ShowDevlistProgress(const std::string& text);
void HideDevlistProgress();
// The boxes, nullptr before their first use.
Widget DevlistErrorBox();
Widget DevlistProgressBox();

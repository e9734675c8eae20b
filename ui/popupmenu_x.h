#pragma once
// The device popup menu on a view entry's name label: mouse button 3 there
// posts the menu "Popup" for the entry's device.  The menu is made when the
// pointer first comes onto the label and its items at the first press, so a
// view of many devices pays for a menu only where one is asked for:
//
//   "PConfigButton"
//   "PEdit" (sub-menu): "PSaveConfButton", "PLoadConfButton",
//       "PFirmware" (sub-menu): "PUploadButton", "FW1Button", "FW2Button"
//   "PExtras" (sub-menu): "PAssistButton", "PSetTimeButton",
//       "PMonitorButton", "PTelnetButton"
//   "PCheckButton", "PDelButton", "PPrintButton", "PPropButton"
//
// Every item invokes its row of the command table (ui/commands_x.h) by name
// for the entry's device alone.
// The image toggles and the sensitivity of the monitor and telnet follow the
// device at every update of its entry.
#include <Xm/Xm.h>

#include <memory>

#include "device/device.h"
#include "ui/views_x.h"

// The popup menu for the device, hung on the label (every view entry has one).
// The record may go before or after the label.
std::unique_ptr<KordexPopup> AddKordexPopup(Widget label, const DevicePtr& device);

// An image toggle of the popup menu the widget is in chosen: until the
// switch has ended the toggles show the image asked for (PopupSwitchFirmDone).
void PopupSwitchImage(Widget w, int image);

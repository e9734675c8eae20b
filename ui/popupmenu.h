#pragma once
// The device popup menu of a view entry, without widgets: what the firmware
// image toggles show, and the end of an image switch chosen there.
//
// Every item is a row of the command table (commands.h), which names the
// item and says when it can be chosen for a device; it is invoked for the
// entry's device:
// it acts at once on that device alone, whatever is marked, and belongs to no
// batch, so a batch that runs meanwhile is neither moved on nor stopped.
#include <string>

#include "device/device.h"
#include "ui/sensitivity.h"

// What the toggle of image (0 or 1) shows: the text of GetFirmwareImageLabel;
// set when the slot holds an image and it is the device's FirmStatus1;
// sensitive when the slot holds an image and the device meets the rule of
// the command's popup toggles (its row in the command table).
struct ImageToggleLook {
    std::string label;
    bool set = false;
    bool sensitive = false;
};
ImageToggleLook PopupImageToggle(const InfoStruct& device, int image, DeviceRule rule);

// The end of an image switch chosen in the menu: when it did not happen
// (ok 0), every view shows the device again, which also resets its image
// toggles; after a switch the device's check has updated the views already.
// Nothing for an erased device.
void PopupSwitchFirmDone(const DevicePtr& device, int ok);

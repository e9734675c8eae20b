/*
 * Works out what a popup image toggle shows from the device's state and, when an image switch did
 * not happen, has every view show the device again.
 */
#include "ui/popupmenu.h"

ImageToggleLook PopupImageToggle(const InfoStruct& device, int image, DeviceRule rule)
{
    ImageToggleLook look;
    const bool present = GetFirmwareImageLabel(look.label, &device, image);
    look.set = present && device.FirmStatus1 == image;
    look.sensitive = present && DeviceRuleHolds(rule, device);
    return look;
}

void PopupSwitchFirmDone(const DevicePtr& device, int ok)
{
    if (ok || !device || device->Removed)
        return;
    for (DeviceView* view : ViewList)
        view->UpdateEntry(device);
}

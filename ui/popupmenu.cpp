#include "ui/popupmenu.h"

ImageToggleLook PopupImageToggle(const InfoStruct& device, int image)
{
    ImageToggleLook look;
    const bool present = GetFirmwareImageLabel(look.label, &device, image);
    look.set = present && device.FirmStatus1 == image;
    look.sensitive = present && !device.IsSerial();
    return look;
}

void PopupSwitchFirmDone(const DevicePtr& device, int ok)
{
    if (ok || !device || device->Removed)
        return;
    for (DeviceView* view : ViewList)
        view->UpdateEntry(device);
}

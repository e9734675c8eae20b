#pragma once
// The device clock dialog "SetTimeDialog": sets the clock of one device to
// the PC's clock at the moment of OK, or to a typed date and time.  While
// nothing is typed, the fields show the PC's clock, updated every second.
// One dialog object (util/dialogs.h), made on first use.
#include <Xm/Xm.h>

#include "device/device.h"

// Opens the dialog for the device: a device that is not ready is checked
// first and left alone when it still is not; a device that reported no time
// gets the noclockmsg box instead.
void Start_SetTime_Dialog(const DevicePtr& device);


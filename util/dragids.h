#pragma once
// Device drags between the device views and the group tree carry the id of a
// device of this process, never a pointer.  The drag source answers the id
// only while the device list knows it; the drop takes an id only when this
// process's own drag source has just answered it, and then looks the device
// up again by that id.
#include <functional>

// Installed by the device list: whether the id still names a device.
// Without a check every id is refused.
void SetDragDeviceCheck(std::function<bool(unsigned long id)> check);
bool DragDeviceKnown(unsigned long id);

// Called by the drag source when it hands the id to a drop.
void NoteDragAnswer(unsigned long id);

// Called by the drop with the id it received: true once for the id that this
// process's drag source answered within the last few seconds.
bool TakeOwnDragDevice(unsigned long id);

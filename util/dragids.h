#pragma once
// Device drags between the device views and the group tree carry the id of a
// device of this process, never a pointer.  The drag source answers the id
// only while the device list knows it; the drop takes an id only when this
// process's own drag source has just answered it, and then looks the device
// up again by that id.

// Whether an id still names a device: the device list's, installed by the
// wiring.  The base class refuses every id.
class DragDeviceCheck {
public:
    virtual ~DragDeviceCheck() = default;
    virtual bool Known(unsigned long id) { return false; }
};

// Installs check (not owned; nullptr: the base class again).
void SetDragDeviceCheck(DragDeviceCheck* check);
bool DragDeviceKnown(unsigned long id);

// Called by the drag source when it hands the id to a drop.
void NoteDragAnswer(unsigned long id);

// Called by the drop with the id it received: true once for the id that this
// process's drag source answered within the last few seconds.
bool TakeOwnDragDevice(unsigned long id);

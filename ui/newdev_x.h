#pragma once
// The dialog "NewDevDialog": a new device typed in by hand, or the
// properties of a listed device with a second page that shows what its last
// check reported.
//
// It is one modal dialog, built on first use and kept; each opening sets
// every field again.  OK adds a new device to the current group, or writes
// the properties into the device and updates it; OK with a time-out that is
// not a whole number from 1 up, or without the address (or port) of the
// chosen connection, only rings the bell.  Cancel and the window's close
// change nothing.  An opening for a device's properties hands its queue
// token to NextMarkedDevice when it ends, once, whichever way.  Openings
// asked for while the dialog is up wait their turn.
#include <Xm/Xm.h>

#include "device/device.h"
#include "device/queue.h"

// Opens the dialog for a new device (device nullptr) or for the device's
// properties; token is the step's queue token (empty outside a batch).
void Start_NewDevice_Dialog(const DevicePtr& device, QueueToken token = QueueToken());

// The buttons' procedures; the window's close calls NewDevCancel.
void NewDevCancel(Widget w, XtPointer client, XtPointer call);

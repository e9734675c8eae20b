#pragma once
// The two password dialogs.
//
// The password prompt "GetPWDDialog" asks for a device's password after the
// device has refused a request.  It is one modal dialog, built on first use
// and kept.  Requests that come while it is open wait their turn; every
// request is answered exactly once, by its OK or its Cancel procedure.  OK
// stores the typed password and the state of "SaveButton" in the device
// record first.  A device that was taken out of its list (Removed) while
// its request waited is answered by Cancel and left untouched.
//
// The confirmation "AckPWD" makes the user type a new device password a
// second time.  One dialog is made per call and destroyed when answered.

#include <functional>
#include <string_view>

#include "device/device.h"

using PasswordProc = std::function<void(const DevicePtr&)>;

// Shows the prompt for device, or queues the request while the prompt is
// busy with another one.  The prompt holds the device until it answers.
void Start_GetPWD_Dialog(const DevicePtr& device, PasswordProc okProc, PasswordProc cancelProc);

// Called once: with true when the typed text equals newPassword and the user
// pressed OK, with false when the user cancelled.  The caller binds its own
// record into the procedure.
using PasswordAckProc = std::function<void(bool ok)>;

// Shows a new confirmation; newPassword is copied.
void Start_PWDAck_Dialog(std::string_view newPassword, PasswordAckProc proc);

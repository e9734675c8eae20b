#pragma once
// The device clock dialog "SetTimeDialog": sets the clock of one device to
// the PC's clock at the moment of OK, or to a typed date and time.  While
// nothing is typed, the fields show the PC's clock, updated every second.
// Made on first use and kept.
#include <Xm/Xm.h>

#include <string>

#include "device/device.h"

// Opens the dialog for the device: a device that is not ready is checked
// first and left alone when it still is not; a device that reported no time
// gets the noclockmsg box instead.
void Start_SetTime_Dialog(const DevicePtr& device);

void CreateSetTimeDialog();
// Fills the fields with the PC's clock (the fields' checks let it pass).
void ShowCurrentTime();
// The one-second clock: each tick shows the PC's clock again.
void TickTime();
void StartClockTimer();
void StopClockTimer();
// Sends the time part built at OK; a refused password opens the prompt
// when askPassword is 1 (its OK sends the same time part again), any other
// failure the error box.
void SendSetTime(const DevicePtr& device, const std::string& timePart, int askPassword);

// Widget procedures.
void SetTimeOK(Widget w, XtPointer client, XtPointer call);
void SetTimeCancel(Widget w, XtPointer client, XtPointer call);
void SysTimeToggled(Widget w, XtPointer client, XtPointer call);
void VerifyDate(Widget w, XtPointer client, XtPointer call);
void VerifyTime(Widget w, XtPointer client, XtPointer call);
// The password prompt's OK (with the request's time part) and Cancel.
void RetrySetTime(const DevicePtr& device, const std::string& timePart);
void SetTimePwdCancel(const DevicePtr& device);
// OK of the dialog's message box: nothing to do, the box closes.
void IgnoreSetTimeMessage(Widget w, XtPointer client, XtPointer call);

// Closes the dialog and its message box, stops the clock and forgets the
// device, as at start (the widgets stay made).
void ResetSetTimeDialog();

// For tests: the dialog's form and its message box once made (nullptr
// before), and whether the clock ticks.
Widget SetTimeDialogForm();
Widget SetTimeMessageBox();
bool ClockTimerRunning();

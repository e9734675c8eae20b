#pragma once
// The device list's message boxes.

#include <Xm/Xm.h>

#include <functional>
#include <string>

#include "device/device.h"

// Asks whether the device is to be erased; the answer comes from the event
// loop (OK: ok, Cancel: cancel).
void ShowEraseConfirmation(const InfoStruct& device, std::function<void()> ok, std::function<void()> cancel);

// The device list's error box (its OK does nothing; IgnoreDevlistMessage).
void ShowDevlistError(const std::string& text);
// The device list's progress box: no buttons; prepared empty, shown with a
// text, taken down.  It only redraws, it takes no events.
void PrepareDevlistProgress();
void ShowDevlistProgress(const std::string& text);
void HideDevlistProgress();

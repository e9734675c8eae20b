#pragma once
// The device list's message boxes.

// Connects the erase confirmation to the device list.
void InstallDeviceListBoxes();

#pragma once
// Which commands of the main window can be chosen, from the marked devices of
// the current group, and the marking commands themselves.  No widgets here:
// the command table (commands.h) gives each command its rule.
#include <vector>

#include "device/device.h"

// What the rules look at: the marked devices of the current group.
struct MarkSummary {
    int marked = 0;           // marked devices
    int lanMarked = 0;        // marked devices with an IP address
    bool uploadable = false;  // some marked device takes a firmware upload (AnyMarkedUploadable)
};

MarkSummary SummarizeMarks();

enum class SensitivityRule {
    Anytime,      // whatever is marked
    AnyMarked,   // at least one device marked
    OneMarked,   // exactly one device marked
    LanMarked,   // at least one marked device reached over the LAN
    Uploadable,  // some marked device takes a firmware upload
};

bool RuleHolds(SensitivityRule rule, const MarkSummary& marks);

// When a command of the device popup menu can be chosen for its device.
enum class DeviceRule {
    AnyDevice,
    LanDevice,  // the device has an IP address (the monitor, the terminal)
};

bool DeviceRuleHolds(DeviceRule rule, const InfoStruct& device);

// ---- Marking

// Marks every unmarked device; true when any mark changed.
bool MarkAllDevices(const std::vector<DevicePtr>& devices);
// Flips every device's mark; true when the list has any device.
bool InvertDeviceMarks(const std::vector<DevicePtr>& devices);
// The first marked device in list order, or nullptr.
DevicePtr FirstMarkedDevice(const std::vector<DevicePtr>& devices);

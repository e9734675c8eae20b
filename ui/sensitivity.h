#pragma once
// Which commands of the main window can be chosen, from the marked devices of
// the current group, and the marking commands themselves.  No widgets here:
// the command table (commands.h) gives each command its rule.
#include <vector>

#include "device/device.h"

// What the rules look at: the marked devices of a list.
struct MarkSummary {
    int marked = 0;           // marked devices
    int lanMarked = 0;        // marked devices with an IP address
    bool uploadable = false;  // some marked device takes a firmware upload
};

MarkSummary SummarizeMarks(const std::vector<DevicePtr>& devices);

// A device takes a firmware upload unless it is ok and its configuration
// status carries the no-upload bit.
constexpr int kConfigStatusNoUpload = 0x100;
bool TakesFirmwareUpload(const InfoStruct& device);

enum class SensitivityRule {
    Anytime,      // whatever is marked
    AnyMarked,   // at least one device marked
    OneMarked,   // exactly one device marked
    LanMarked,   // at least one marked device reached over the LAN
    Uploadable,  // some marked device takes a firmware upload
};

bool RuleHolds(SensitivityRule rule, const MarkSummary& marks);

// ---- Marking

// Marks every unmarked device; true when any mark changed.
bool MarkAllDevices(const std::vector<DevicePtr>& devices);
// Flips every device's mark; true when the list has any device.
bool InvertDeviceMarks(const std::vector<DevicePtr>& devices);
// The first marked device in list order, or nullptr.
DevicePtr FirstMarkedDevice(const std::vector<DevicePtr>& devices);

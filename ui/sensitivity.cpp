/*
 * Derives the command sensitivity from the marked devices and changes marks for whole device
 * lists. SummarizeMarks counts what MarkedDevices yields and keeps AnyMarkedUploadable's answer;
 * RuleHolds then tests a rule against that summary alone. The marking helpers report whether
 * anything changed, so the caller knows when to refresh.
 */
#include "ui/sensitivity.h"

#include "device/queue.h"

MarkSummary SummarizeMarks()
{
    MarkSummary marks;
    for (const DevicePtr& device : MarkedDevices()) {
        ++marks.marked;
        // A device counts as LAN-marked when it is not serial.
        if (!device->IsSerial())
            ++marks.lanMarked;
    }
    marks.uploadable = AnyMarkedUploadable();
    return marks;
}

bool RuleHolds(SensitivityRule rule, const MarkSummary& marks)
{
    switch (rule) {
    case SensitivityRule::Anytime:
        return true;
    case SensitivityRule::AnyMarked:
        return marks.marked > 0;
    case SensitivityRule::OneMarked:
        return marks.marked == 1;
    case SensitivityRule::LanMarked:
        return marks.lanMarked > 0;
    case SensitivityRule::Uploadable:
        return marks.uploadable;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

bool DeviceRuleHolds(DeviceRule rule, const InfoStruct& device)
{
    // LanDevice holds only for a device that is not serial.
    return rule == DeviceRule::AnyDevice || !device.IsSerial();
}

bool MarkAllDevices(const std::vector<DevicePtr>& devices)
{
    bool changed = false;
    for (const DevicePtr& device : devices) {
        if (!device->Marked) {
            device->Marked = 1;
            changed = true;
        }
    }
    return changed;
}

bool InvertDeviceMarks(const std::vector<DevicePtr>& devices)
{
    for (const DevicePtr& device : devices)
        device->Marked = !device->Marked;
    // Every flip changes a mark, so any non-empty list counts as changed.
    return !devices.empty();
}

DevicePtr FirstMarkedDevice(const std::vector<DevicePtr>& devices)
{
    for (const DevicePtr& device : devices)
        if (device->Marked)
            return device;
    return nullptr;
}

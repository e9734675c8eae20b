#pragma once
// Which commands of the main window can be chosen, from the marked devices of
// the current group, and the marking commands themselves.  No widgets here:
// the main window applies the table to its menu entries and symbol buttons.
#include <array>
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
    AnyMarked,   // at least one device marked
    OneMarked,   // exactly one device marked
    LanMarked,   // at least one marked device reached over the LAN
    Uploadable,  // some marked device takes a firmware upload
};

bool RuleHolds(SensitivityRule rule, const MarkSummary& marks);

// A command whose sensitivity follows the marks, by its widget name.  Every
// other entry and button of the main window is always sensitive.
struct CommandRule {
    const char* widget;
    SensitivityRule rule;
};

constexpr std::array<CommandRule, 21> kCommandRules = {{
    {"ConfigureButton", SensitivityRule::AnyMarked},
    {"CheckButton", SensitivityRule::AnyMarked},
    {"EraseButton", SensitivityRule::AnyMarked},
    {"PropertiesButton", SensitivityRule::AnyMarked},
    {"PrintButton", SensitivityRule::AnyMarked},
    {"SaveConfigButton", SensitivityRule::AnyMarked},
    {"RestoreConfigButton", SensitivityRule::AnyMarked},
    {"Firmware_Button", SensitivityRule::AnyMarked},
    {"AssistButton", SensitivityRule::AnyMarked},
    {"SymbolDeleteButton", SensitivityRule::AnyMarked},
    {"SymbolCheckButton", SensitivityRule::AnyMarked},
    {"SymbolConfigButton", SensitivityRule::AnyMarked},
    {"SymbolAssistButton", SensitivityRule::AnyMarked},
    // Follows the marks, not the LAN marks: the monitor does nothing for a
    // serial device.
    {"SymbolMonitorButton", SensitivityRule::AnyMarked},
    {"SymbolSaveConfButton", SensitivityRule::AnyMarked},
    {"SymbolLoadConfButton", SensitivityRule::AnyMarked},
    {"SetTimeButton", SensitivityRule::OneMarked},
    {"MonitorButton", SensitivityRule::LanMarked},
    {"TelnetButton", SensitivityRule::LanMarked},
    {"BrowseButton", SensitivityRule::LanMarked},
    {"SymbolUploadButton", SensitivityRule::Uploadable},
}};

// ---- Marking

// Marks every unmarked device; true when any mark changed.
bool MarkAllDevices(const std::vector<DevicePtr>& devices);
// Flips every device's mark; true when the list has any device.
bool InvertDeviceMarks(const std::vector<DevicePtr>& devices);
// The first marked device in list order, or nullptr.
DevicePtr FirstMarkedDevice(const std::vector<DevicePtr>& devices);

#pragma once
// The device popup menu of a view entry, without widgets: its commands,
// which of them can be chosen for a device, what the firmware image toggles
// show, and the end of an image switch chosen there.
//
// Every command is a row of the command table invoked for the entry's device:
// it acts at once on that device alone, whatever is marked, and belongs to no
// batch, so a batch that runs meanwhile is neither moved on nor stopped.
#include <array>
#include <string>

#include "device/device.h"

// The push-button commands of the menu, by widget name, in menu order.
enum class PopupCommand {
    Configure,
    SaveConfig,
    RestoreConfig,
    Upload,
    Wizard,
    SetTime,
    Monitor,
    Telnet,
    Check,
    Erase,
    Print,
    Properties,
};

struct PopupCommandName {
    PopupCommand command;
    const char* widget;
    const char* action;  // its row of the command table
};

inline constexpr std::array<PopupCommandName, 12> kPopupCommands = {{
    {PopupCommand::Configure, "PConfigButton", "Configure"},
    {PopupCommand::SaveConfig, "PSaveConfButton", "SaveConfig"},
    {PopupCommand::RestoreConfig, "PLoadConfButton", "RestoreConfig"},
    {PopupCommand::Upload, "PUploadButton", "Upload"},
    {PopupCommand::Wizard, "PAssistButton", "Assist"},
    {PopupCommand::SetTime, "PSetTimeButton", "SetTime"},
    {PopupCommand::Monitor, "PMonitorButton", "Monitor"},
    {PopupCommand::Telnet, "PTelnetButton", "Telnet"},
    {PopupCommand::Check, "PCheckButton", "Check"},
    {PopupCommand::Erase, "PDelButton", "Erase"},
    {PopupCommand::Print, "PPrintButton", "Print"},
    {PopupCommand::Properties, "PPropButton", "Properties"},
}};

// Whether the command can be chosen for the device: the monitor and telnet
// need the device's IP address.
bool PopupCommandSensitive(PopupCommand command, const InfoStruct& device);

// What the toggle of image (0 or 1) shows: the text of GetFirmwareImageLabel;
// set when the slot holds an image and it is the device's FirmStatus1;
// sensitive when the slot holds an image and the device has an IP address.
struct ImageToggleLook {
    std::string label;
    bool set = false;
    bool sensitive = false;
};
ImageToggleLook PopupImageToggle(const InfoStruct& device, int image);

// The end of an image switch chosen in the menu: when it did not happen
// (ok 0), every view shows the device again, which also resets its image
// toggles; after a switch the device's check has updated the views already.
// Nothing for an erased device.
void PopupSwitchFirmDone(const DevicePtr& device, int ok);

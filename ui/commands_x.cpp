#include "ui/commands_x.h"

#include <Xm/ToggleB.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "config/configjob.h"
#include "config/newconf.h"
#include "config/wizardjob.h"
#include "device/extcmd.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "device/transfer.h"
#include "ui/fileconfig.h"
#include "ui/grouptree_x.h"
#include "ui/mainwin_x.h"
#include "ui/newdev_x.h"
#include "ui/optdialog_x.h"
#include "ui/popupmenu_x.h"
#include "ui/printjob.h"
#include "ui/search_x.h"
#include "ui/settime_x.h"
#include "ui/startup_x.h"
#include "ui/upload.h"
#include "util/helpview_x.h"
#include "util/settings.h"
#include "util/transferwait_x.h"

namespace {

using SR = SensitivityRule;

// The device a command for one device acts on: the popup menu's, else the
// first marked device of the current group (none: the command does nothing).
DevicePtr TargetDevice(const CommandCall& call)
{
    if (call.device)
        return call.device;
    return CurrGroup ? FirstMarkedDevice(CurrGroup->Devices) : nullptr;
}

// A command that acts on the popup menu's device, else on every marked device.
template <void (*ForDevice)(const DevicePtr&), void (*ForMarked)()>
void OnDeviceOrMarked(const CommandCall& call)
{
    if (call.device)
        ForDevice(call.device);
    else
        ForMarked();
}

// A command for one device: the popup menu's or the first marked one.
template <void (*ForDevice)(const DevicePtr&)>
void OnTargetDevice(const CommandCall& call)
{
    if (DevicePtr device = TargetDevice(call))
        ForDevice(device);
}

template <void (*Proc)()>
void Plain(const CommandCall&)
{
    Proc();
}

// The state a toggle command sets: the toggle's own when a toggle invoked
// it, else the other one.
bool ToggleValue(const CommandCall& call, bool current)
{
    if (call.widget && XmIsToggleButton(call.widget))
        return XmToggleButtonGetState(call.widget);
    return !current;
}

void Configure1(const DevicePtr& d) { ConfigureDevice(d); }
void Erase1(const DevicePtr& d) { EraseDeviceOperation(d, QueueToken()); }
void Properties1(const DevicePtr& d) { Start_NewDevice_Dialog(d); }
void Print1(const DevicePtr& d) { Start_PrintDevice_Dialog(d); }
void Save1(const DevicePtr& d) { SaveConfigStep(d, {}); }
void Restore1(const DevicePtr& d) { RestoreConfigStep(d, {}); }
void Wizard1(const DevicePtr& d) { StartWizard(d); }
void Monitor1(const DevicePtr& d) { StartMonitor(d); }
void NewDevice() { Start_NewDevice_Dialog(nullptr); }

void Upload(const CommandCall& call)
{
    StartUploadDialog(call.device);
}

void SwitchImage(const CommandCall& call)
{
    const int image = std::atoi(call.arg.c_str());
    if (call.device)
        PopupSwitchImage(call.widget, image);
    else
        MenuSwitchImage(call.widget, image);
}

void MarkAll(const CommandCall&)
{
    if (CurrGroup && MarkAllDevices(CurrGroup->Devices))
        UpdateSensitivity();
}

void InvertMarks(const CommandCall&)
{
    if (CurrGroup && InvertDeviceMarks(CurrGroup->Devices))
        UpdateSensitivity();
}

void SymbolBar(const CommandCall& call)
{
    ShowSymbolBar(ToggleValue(call, SymbolBarShown()));
}

void StatusBar(const CommandCall& call)
{
    ShowStatusBar(ToggleValue(call, StatusBarShown()));
}

// Both the View menu's toggle and the tree menu's: the option flips, and
// both toggles show it.
void TreeView(const CommandCall&)
{
    ProgramSettings().TreeView = !ProgramSettings().TreeView;
    ApplyTreeView();
}

void ChooseView(const CommandCall& call)
{
    ChooseViewByToggle(call.widget, call.arg);
}

template <int Key>
void Align(const CommandCall&)
{
    SortDevices(Key);
}

void AutoAlign(const CommandCall& call)
{
    SetAutoAlign(ToggleValue(call, ProgramSettings().AutoAlign != 0));
}

void Telnet(const CommandCall& call)
{
    if (call.device)
        StartTelnet(call.device);
    else
        TelnetMarked();
}

void Search(const CommandCall&)
{
    Start_Search_Dialog();
}

void SearchAll(const CommandCall&)
{
    SearchDevices(0, nullptr);
}

// Menu order: the Device, Edit, View, Extras and Help menus (the popup menu's
// items are rows of these), then the group tree's menus.
constexpr std::array<Command, kCommandCount> kTable = {{
    {"Configure", "ConfigureButton", SR::AnyMarked, OnDeviceOrMarked<Configure1, ConfigureMarked>},
    {"NewDevice", "NewButton", SR::Anytime, Plain<NewDevice>},
    {"Search", "SearchButton", SR::Anytime, Search},
    {"Check", "CheckButton", SR::AnyMarked, OnDeviceOrMarked<CheckDevice, CheckMarked>},
    {"CheckAll", "CheckAllButton", SR::Anytime, Plain<CheckAll>},
    {"Erase", "EraseButton", SR::AnyMarked, OnDeviceOrMarked<Erase1, EraseMarked>},
    {"Properties", "PropertiesButton", SR::AnyMarked, OnDeviceOrMarked<Properties1, PropertiesOfMarked>},
    {"Print", "PrintButton", SR::AnyMarked, OnDeviceOrMarked<Print1, PrintMarked>},
    {"Quit", "ExitButton", SR::Anytime, Plain<DoQuit>},
    {"SaveConfig", "SaveConfigButton", SR::AnyMarked, OnDeviceOrMarked<Save1, SaveConfigOfMarked>},
    {"RestoreConfig", "RestoreConfigButton", SR::AnyMarked, OnDeviceOrMarked<Restore1, RestoreConfigOfMarked>},
    {"NewConfig", "NewConfigButton", SR::Anytime, Plain<Start_NewConf_Dialog>},
    {"EditConfigFile", "EditConfigButton", SR::Anytime, Plain<StartEditConfigFile>},
    {"PrintConfigFile", "PrintConfigButton", SR::Anytime, Plain<StartPrintConfigFile>},
    {"Upload", "UploadButton", SR::Uploadable, Upload},
    // The image toggles: the argument is the image, 0 or 1; the toggles'
    // sensitivity follows the device (the status line sets it).
    {"SwitchImage", "FW1Button", SR::Anytime, SwitchImage},
    {"MarkAll", "MarkAllButton", SR::Anytime, MarkAll},
    {"InvertMarks", "InvMarkButton", SR::Anytime, InvertMarks},
    {"ToggleSymbolBar", "SymbolBarButton", SR::Anytime, SymbolBar},
    {"ToggleStatusBar", "StatusBarButton", SR::Anytime, StatusBar},
    {"ToggleTreeView", "TreeViewButton", SR::Anytime, TreeView},
    // The argument is the view's name; each view's toggle carries its label.
    {"ShowView", nullptr, SR::Anytime, ChooseView},
    {"AlignByName", "NameAlignButton", SR::Anytime, Align<SortByName>},
    {"AlignByDescription", "DescrAlignButton", SR::Anytime, Align<SortByDescription>},
    {"AlignByAddress", "AddressAlignButton", SR::Anytime, Align<SortByAddress>},
    {"AlignByStatus", "StatusAlignButton", SR::Anytime, Align<SortByStatus>},
    {"AutoAlign", "AutoAlignButton", SR::Anytime, AutoAlign},
    {"Options", "OptionButton", SR::Anytime, Plain<ShowOptionsDialog>},
    {"Assist", "AssistButton", SR::AnyMarked, OnDeviceOrMarked<Wizard1, AssistMarked>},
    {"SetTime", "SetTimeButton", SR::OneMarked, OnTargetDevice<Start_SetTime_Dialog>},
    {"Monitor", "MonitorButton", SR::LanMarked, OnTargetDevice<Monitor1>},
    {"Telnet", "TelnetButton", SR::LanMarked, Telnet},
    {"Browse", "BrowseButton", SR::LanMarked, Plain<BrowseMarked>},
    {"HelpIndex", "IndexButton", SR::Anytime, Plain<Start_Help_Dialog>},
    {"About", "InfoButton", SR::Anytime, Plain<ShowAboutBox>},
    // Start-up's search with AUTOSEARCH: every interface, without the
    // dialog and without a box when nothing is found.
    {"SearchAll", nullptr, SR::Anytime, SearchAll},
    // The group tree: an entry's menu acts on the entry's group, the pane's
    // menu on the current group.
    {"AddGroup", "AddButton", SR::Anytime, Plain<AddGroupBelowPointer>},
    {"DeleteGroup", "DelButton", SR::Anytime, Plain<DeletePointerGroup>},
    {"RenameGroup", "RenameButton", SR::Anytime, Plain<RenamePointerGroup>},
    {"AddGroupToCurrent", "AddButton", SR::Anytime, Plain<AddGroupBelowCurrent>},
}};

constexpr std::string_view kDevicePrefix = "device=";

template <std::size_t I>
void Action(Widget w, XEvent*, String* params, Cardinal* count)
{
    RunCommand(kTable[I], w, params, count ? *count : 0);
}

template <std::size_t... I>
std::array<XtActionsRec, kCommandCount> MakeActions(std::index_sequence<I...>)
{
    return {{{const_cast<String>(kTable[I].name), Action<I>}...}};
}

// What a bound widget calls: its row's name, argument and device.
struct Binding {
    const char* name;
    std::string arg;
    DevicePtr device;
};

// Calls the action with the argument and, for one device, "device=<id>".
void CallAction(Widget w, const char* name, XEvent* event, const std::string& arg, const DevicePtr& device)
{
    std::string deviceParam;
    std::vector<String> params;
    if (!arg.empty())
        params.push_back(const_cast<String>(arg.c_str()));
    if (device) {
        deviceParam = std::string(kDevicePrefix) + std::to_string(device->Id);
        params.push_back(deviceParam.data());
    }
    XtCallActionProc(w, name, event, params.empty() ? nullptr : params.data(), static_cast<Cardinal>(params.size()));
}

void CallBinding(Widget w, XtPointer client, XtPointer call)
{
    const auto* binding = static_cast<const Binding*>(client);
    XEvent* event = call ? static_cast<XmAnyCallbackStruct*>(call)->event : nullptr;
    // A copy: the command may destroy the widget, and the binding with it.
    const Binding b = *binding;
    CallAction(w, b.name, event, b.arg, b.device);
}

void FreeBinding(Widget, XtPointer client, XtPointer)
{
    delete static_cast<Binding*>(client);
}

}  // namespace

std::span<const Command> CommandTable()
{
    return kTable;
}

void RegisterCommands(XtAppContext app)
{
    static std::vector<XtAppContext> registered;
    for (XtAppContext done : registered)
        if (done == app)
            return;
    registered.push_back(app);
    static std::array<XtActionsRec, kCommandCount> actions = MakeActions(std::make_index_sequence<kCommandCount>());
    XtAppAddActions(app, actions.data(), static_cast<Cardinal>(actions.size()));
}

void BindCommand(Widget w, const char* name, const char* arg, const char* callback, const DevicePtr& device)
{
    auto* binding = new Binding{name, arg ? arg : "", device};
    XtAddCallback(w, callback, CallBinding, binding);
    XtAddCallback(w, XmNdestroyCallback, FreeBinding, binding);
}

void InvokeCommand(Widget w, const char* name, const DevicePtr& device)
{
    CallAction(w, name, nullptr, "", device);
}

DevicePtr CommandDevice(String* params, Cardinal count)
{
    for (Cardinal i = 0; i < count; ++i) {
        std::string_view param = params[i];
        if (param.starts_with(kDevicePrefix))
            return FindDeviceById(std::strtoul(params[i] + kDevicePrefix.size(), nullptr, 10));
    }
    return nullptr;
}

void RunCommand(const Command& command, Widget w, String* params, Cardinal count)
{
    CommandCall call{w, nullptr, ""};
    for (Cardinal i = 0; i < count; ++i) {
        std::string_view param = params[i];
        if (!param.starts_with(kDevicePrefix)) {
            call.arg = param;
            continue;
        }
        // A device erased meanwhile: the command does nothing.
        call.device = CommandDevice(params + i, 1);
        if (!call.device || call.device->Removed)
            return;
    }
    // Chosen while a transfer holds the program (from its own wait loop or
    // a menu opened meanwhile): only Exit acts (it asks first); anything
    // else could start another transfer.
    if ((ServingTransferInput() || TransferScope::Active()) && std::string_view(command.name) != "Quit") {
        if (w)
            XBell(XtDisplayOfObject(w), 0);
        return;
    }
    command.run(call);
}

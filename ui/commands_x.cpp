#include "ui/commands_x.h"

#include <Xm/ToggleB.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <variant>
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
#include "util/widgets_x.h"

namespace {

using SR = SensitivityRule;
using DR = DeviceRule;

// The state a toggle command sets: the toggle's own when a toggle invoked
// it, else the other one.
bool ToggleValue(const CommandCall& call, bool current)
{
    if (call.widget && XmIsToggleButton(call.widget))
        return XmToggleButtonGetState(call.widget);
    return !current;
}

void NewDevice()
{
    Start_NewDevice_Dialog(nullptr);
}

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

void MarkAll()
{
    if (CurrGroup && MarkAllDevices(CurrGroup->Devices))
        UpdateSensitivity();
}

void InvertMarks()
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
void TreeView()
{
    ProgramSettings().TreeView = !ProgramSettings().TreeView;
    ApplyTreeView();
}

void ChooseView(const CommandCall& call)
{
    ChooseViewByToggle(call.widget, call.arg);
}

template <int Key>
void Align()
{
    SortDevices(Key);
}

void AutoAlign(const CommandCall& call)
{
    SetAutoAlign(ToggleValue(call, ProgramSettings().AutoAlign != 0));
}

void SearchAll()
{
    SearchDevices(0, nullptr);
}

// Menu order: the Device, Edit, View, Extras and Help menus (the popup menu's
// items are rows of these), then the group tree's menus.  A place without a
// rule can be chosen whatever is marked.
constexpr std::array<Command, kCommandCount> kTable = {{
    {.name = "Configure", .menu = {"ConfigureButton", SR::AnyMarked},
     .symbol = {"SymbolConfigButton", SR::AnyMarked}, .popup = {"PConfigButton"},
     .plain = ConfigureMarked, .device = ConfigureDevice},
    {.name = "NewDevice", .menu = {"NewButton"}, .symbol = {"SymbolNewButton"}, .plain = NewDevice},
    {.name = "Search", .menu = {"SearchButton"}, .symbol = {"SymbolSearchButton"}, .plain = Start_Search_Dialog},
    {.name = "Check", .menu = {"CheckButton", SR::AnyMarked}, .symbol = {"SymbolCheckButton", SR::AnyMarked},
     .popup = {"PCheckButton"}, .plain = CheckMarked, .device = CheckDevice},
    {.name = "CheckAll", .menu = {"CheckAllButton"}, .symbol = {"SymbolCheckAllButton"}, .plain = CheckAll},
    {.name = "Erase", .menu = {"EraseButton", SR::AnyMarked}, .symbol = {"SymbolDeleteButton", SR::AnyMarked},
     .popup = {"PDelButton"}, .plain = EraseMarked, .device = EraseDeviceOperation},
    {.name = "Properties", .menu = {"PropertiesButton", SR::AnyMarked}, .popup = {"PPropButton"},
     .plain = PropertiesOfMarked, .device = Start_NewDevice_Dialog},
    {.name = "Print", .menu = {"PrintButton", SR::AnyMarked}, .popup = {"PPrintButton"}, .plain = PrintMarked,
     .device = Start_PrintDevice_Dialog},
    {.name = "Quit", .menu = {"ExitButton"}, .plain = DoQuit},
    {.name = "SaveConfig", .menu = {"SaveConfigButton", SR::AnyMarked},
     .symbol = {"SymbolSaveConfButton", SR::AnyMarked}, .popup = {"PSaveConfButton"},
     .plain = SaveConfigOfMarked, .device = SaveConfigStep},
    {.name = "RestoreConfig", .menu = {"RestoreConfigButton", SR::AnyMarked},
     .symbol = {"SymbolLoadConfButton", SR::AnyMarked}, .popup = {"PLoadConfButton"},
     .plain = RestoreConfigOfMarked, .device = RestoreConfigStep},
    {.name = "NewConfig", .menu = {"NewConfigButton"}, .plain = Start_NewConf_Dialog},
    {.name = "EditConfigFile", .menu = {"EditConfigButton"}, .plain = StartEditConfigFile},
    {.name = "PrintConfigFile", .menu = {"PrintConfigButton"}, .plain = StartPrintConfigFile},
    // The menu entry is reached through the Firmware menu, which needs a
    // mark (see SwitchImage); the symbol button needs a device that takes
    // an upload.
    {.name = "Upload", .menu = {"UploadButton"}, .symbol = {"SymbolUploadButton", SR::Uploadable},
     .popup = {"PUploadButton"}, .run = Upload},
    // The image toggles of the Firmware menu and of the popup menu: the
    // argument is the image, 0 or 1.  A toggle can be chosen while its slot
    // holds an image (the status line and the popup menu show the images);
    // the Firmware menu's cascade entry follows its rule, the popup menu's
    // toggles need a device with an IP address.
    {.name = "SwitchImage",
     .choice = {.toggles = {{{"FW1Button", "0"}, {"FW2Button", "1"}}},
                .cascade = {"Firmware_Button", SR::AnyMarked},
                .popup = DR::LanDevice},
     .run = SwitchImage},
    {.name = "MarkAll", .menu = {"MarkAllButton"}, .plain = MarkAll},
    {.name = "InvertMarks", .menu = {"InvMarkButton"}, .plain = InvertMarks},
    {.name = "ToggleSymbolBar", .menu = {"SymbolBarButton"}, .run = SymbolBar},
    {.name = "ToggleStatusBar", .menu = {"StatusBarButton"}, .run = StatusBar},
    {.name = "ToggleTreeView", .menu = {"TreeViewButton"}, .tree = "TreePopup.PopupTreeButton", .plain = TreeView},
    // The View menu's toggle of each view; the argument is the view's name.
    {.name = "ShowView", .choice = {.toggles = {{{"LargeSymsButton"}, {"SmallSymsButton"}, {"DetailsButton"}}}},
     .run = ChooseView},
    {.name = "AlignByName", .menu = {"NameAlignButton"}, .plain = Align<SortByName>},
    {.name = "AlignByDescription", .menu = {"DescrAlignButton"}, .plain = Align<SortByDescription>},
    {.name = "AlignByAddress", .menu = {"AddressAlignButton"}, .plain = Align<SortByAddress>},
    {.name = "AlignByStatus", .menu = {"StatusAlignButton"}, .plain = Align<SortByStatus>},
    {.name = "AutoAlign", .menu = {"AutoAlignButton"}, .run = AutoAlign},
    {.name = "Options", .menu = {"OptionButton"}, .symbol = {"SymbolOptionsButton"}, .plain = ShowOptionsDialog},
    {.name = "Assist", .menu = {"AssistButton", SR::AnyMarked}, .symbol = {"SymbolAssistButton", SR::AnyMarked},
     .popup = {"PAssistButton"}, .plain = AssistMarked, .device = StartWizard},
    // The clock and the monitor act on the popup menu's device, else on the
    // first marked one.
    {.name = "SetTime", .menu = {"SetTimeButton", SR::OneMarked}, .popup = {"PSetTimeButton"},
     .device = Start_SetTime_Dialog},
    // The symbol button follows the marks, not the LAN marks as the menu
    // entry does: the monitor does nothing for a serial device.
    {.name = "Monitor", .menu = {"MonitorButton", SR::LanMarked}, .symbol = {"SymbolMonitorButton", SR::AnyMarked},
     .popup = {"PMonitorButton", DR::LanDevice}, .device = StartMonitor},
    {.name = "Telnet", .menu = {"TelnetButton", SR::LanMarked}, .popup = {"PTelnetButton", DR::LanDevice},
     .plain = TelnetMarked, .device = StartTelnet},
    {.name = "Browse", .menu = {"BrowseButton", SR::LanMarked}, .plain = BrowseMarked},
    {.name = "HelpIndex", .menu = {"IndexButton"}, .symbol = {"SymbolHelpButton"}, .plain = Start_Help_Dialog},
    {.name = "About", .menu = {"InfoButton"}, .plain = ShowAboutBox},
    // Start-up's search with AUTOSEARCH: every interface, without the
    // dialog and without a box when nothing is found.
    {.name = "SearchAll", .plain = SearchAll},
    // The group tree: an entry's menu acts on the entry's group, the pane's
    // menu on the current group.
    {.name = "AddGroup", .tree = "GrpPopup.AddButton", .plain = AddGroupBelowPointer},
    {.name = "DeleteGroup", .tree = "GrpPopup.DelButton", .plain = DeletePointerGroup},
    {.name = "RenameGroup", .tree = "GrpPopup.RenameButton", .plain = RenamePointerGroup},
    {.name = "AddGroupToCurrent", .tree = "TreePopup.AddButton", .plain = AddGroupBelowCurrent},
}};

// The device of the binding or invocation whose action runs now: an action
// takes only texts, so the device goes beside them and the action takes it.
DevicePtr PendingDevice;

template <std::size_t I>
void Action(Widget w, XEvent*, String* params, Cardinal* count)
{
    RunCommand(kTable[I], TakeCommandCall(w, params, count ? *count : 0));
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

// Hands the device to the action called in its scope; an action that did
// not take it leaves it to nobody.
class HandOver {
public:
    explicit HandOver(const DevicePtr& device) { PendingDevice = device; }
    ~HandOver() { PendingDevice = nullptr; }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;
};

// Calls the binding's action with its argument and device.
void CallBinding(Widget w, XtPointer client, XtPointer call)
{
    XEvent* event = call ? static_cast<XmAnyCallbackStruct*>(call)->event : nullptr;
    // A copy: the command may destroy the widget, and the binding with it.
    const Binding b = *static_cast<const Binding*>(client);
    String param = const_cast<String>(b.arg.c_str());
    HandOver hand(b.device);
    XtCallActionProc(w, b.name, event, b.arg.empty() ? nullptr : &param, b.arg.empty() ? 0 : 1);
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

Widget AddChoiceToggle(Widget parent, const char* name, const char* arg, const DevicePtr& device)
{
    Widget toggle = AddRadioToggle(parent, name, nullptr, nullptr);
    const ChoiceRow choice = FindChoiceCommand(kTable, name);
    if (choice.row)
        BindCommand(toggle, choice.row->name, choice.toggle->arg ? choice.toggle->arg : arg,
                    XmNvalueChangedCallback, device);
    return toggle;
}

void InvokeCommand(Widget w, const char* name, const DevicePtr& device)
{
    HandOver hand(device);
    XtCallActionProc(w, name, nullptr, nullptr, 0);
}

CommandCall TakeCommandCall(Widget w, String* params, Cardinal count)
{
    return {w, std::exchange(PendingDevice, nullptr), count ? params[0] : ""};
}

void RunCommand(const Command& command, const CommandCall& call)
{
    // A device erased meanwhile: the command does nothing.
    if (call.device && call.device->Removed)
        return;
    // Chosen while a transfer holds the program (from its own wait loop or
    // a menu opened meanwhile): only Exit acts (it asks first); anything
    // else could start another transfer.
    if ((ServingTransferInput() || TransferScope::Active()) && std::string_view(command.name) != "Quit") {
        if (call.widget)
            XBell(XtDisplayOfObject(call.widget), 0);
        return;
    }
    DevicePtr device = call.device;
    if (!device && !command.plain && !command.run && CurrGroup)
        device = FirstMarkedDevice(CurrGroup->Devices);
    if (device) {
        if (auto* op = std::get_if<void (*)(const DevicePtr&)>(&command.device))
            return (*op)(device);
        if (auto* step = std::get_if<void (*)(const DevicePtr&, std::function<void()>)>(&command.device))
            return (*step)(device, {});
        if (auto* queued = std::get_if<void (*)(const DevicePtr&, QueueToken)>(&command.device))
            return (*queued)(device, QueueToken());
    }
    if (command.plain)
        command.plain();
    else if (command.run)
        command.run(call);
}

#include "ui/wiring_x.h"

#include <functional>

#include "config/configjob.h"
#include "config/configjob_x.h"
#include "config/dialog_x.h"
#include "config/field.h"
#include "config/fields/fieldtypes_x.h"
#include "config/fieldview_x.h"
#include "config/helpkey.h"
#include "config/newconf_x.h"
#include "config/wizard_x.h"
#include "device/conftransfer_x.h"
#include "device/devlist_x.h"
#include "device/extcmd.h"
#include "device/firmware.h"
#include "device/firmware_x.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "ui/fileconfig.h"
#include "ui/fileconfig_x.h"
#include "ui/grouptree_x.h"
#include "ui/mainwin_x.h"
#include "ui/newdev_x.h"
#include "ui/optdialog_x.h"
#include "ui/popupmenu_x.h"
#include "ui/printjob.h"
#include "ui/printjob_x.h"
#include "ui/search_x.h"
#include "ui/settime_x.h"
#include "ui/startup_x.h"
#include "ui/upload.h"
#include "ui/upload_x.h"
#include "ui/views_x.h"
#include "util/helpview_x.h"
#include "util/transferwait_x.h"

// A table that gains a member must gain a line in UnsetHooks too.
static_assert(sizeof(MainWindowHooks) == 24 * sizeof(std::function<void()>));
static_assert(sizeof(ViewHookSet) == 3 * sizeof(std::function<void()>));
static_assert(sizeof(StartupHookTable) == 2 * sizeof(std::function<void()>));

void WireDeviceListBoxes()
{
    DeviceHooks.ConfirmErase = ShowEraseConfirmation;
}

void WireSysinfoBoxes()
{
    DeviceHooks.RequestSysinfo = [](const DevicePtr& device, std::string& text, int timeout) {
        return RequestSysinfoResult(device, text, timeout);
    };
    DeviceHooks.AddWorkTimer = AddToolkitTimer;
    StartupHooks.CheckDevices = CheckFlaggedDevices;
    DeviceHooks.ServeWindows = ServeWindowsDuringTransfer;
    CloseDisplayOnExec();
}

namespace {

// Installs the boxes given, else the program's own set of that kind.
template <typename Boxes, typename Interface>
void InstallBoxes(Boxes* given, void (*install)(Interface*))
{
    static Boxes own;
    install(given ? given : &own);
}

}  // namespace

void WireFirmwareBoxes(FirmwareMessageBoxes* boxes)
{
    InstallBoxes(boxes, SetFirmwareUi);
}

void WireConfigTransferBoxes(ConfigTransferBoxesX* boxes)
{
    InstallBoxes(boxes, SetConfigTransferUi);
}

void WireConfigJobBoxes(ConfigJobBoxesX* boxes)
{
    InstallBoxes(boxes, SetConfigJobUi);
}

void WireWizardDialog(WizardBoxesX* boxes)
{
    InstallBoxes(boxes, SetWizardJobUi);
}

void WirePrintDialog()
{
    static PrintDialogX dialog;
    SetPrintUi(&dialog);
    MarkedOperations.PrintDevice = [](const DevicePtr& device, QueueToken token) {
        Start_PrintDevice_Dialog(device, [token] { NextMarkedDevice(token); });
    };
}

void WireFileConfigDialog()
{
    static FileConfigDialogX dialog;
    SetFileConfigUi(&dialog);
    NewConfUi.ShowList = ShowNewConfList;
    NewConfUi.ShowError = ShowNewConfError;
    WireConfigFiles();
    MainHooks.NewConfig = Start_NewConf_Dialog;
    MainHooks.EditConfigFile = StartEditConfigFile;
    MainHooks.PrintConfigFile = StartPrintConfigFile;
}

void WireSearch()
{
    MainHooks.Search = Start_Search_Dialog;
    StartupHooks.Search = [] { SearchDevices(0, nullptr); };
}

void WireConfigDialogUi()
{
    SetFieldViewFactory(MakeFieldView);
    SetDialogRealizer(RealizeConfigDialog);
    SetDescProgressHooks(DescProgressBox());
}

void WireNewDeviceDialog()
{
    MainHooks.NewDevice = [] { Start_NewDevice_Dialog(nullptr); };
    MarkedOperations.PropertiesOfDevice = Start_NewDevice_Dialog;
}

void WireOptionsDialog()
{
    MainHooks.Options = ShowOptionsDialog;
    MainHooks.About = ShowAboutBox;
}

void WireSetTimeDialog()
{
    MainHooks.SetTime = Start_SetTime_Dialog;
}

void WireUploadDialog()
{
    static UploadDialogX dialog;
    SetUploadUi(&dialog);
    MainHooks.UploadMarked = [] { StartUploadDialog(nullptr); };
    ViewHooks.UploadDevice = [](const DevicePtr& device) { StartUploadDialog(device); };
}

void WireGroupTree()
{
    DeviceHooks.BuildGroupTree = BuildGroupTree;
    DeviceHooks.SelectGroup = SelectGroup;
    DeviceHooks.DestroyGroupEntry = DestroyGroupEntry;
    DeviceHooks.GroupEntryExpanded = GroupEntryExpanded;
}

void WireMainMenu()
{
    MainHooks.Quit = DoQuit;
    // The batch entries go through the marked-device queue, which runs the
    // operation its module set for each device.
    MainHooks.CheckMarked = CheckMarked;
    MainHooks.CheckAll = CheckAll;
    MainHooks.EraseMarked = EraseMarked;
    MainHooks.TelnetMarked = TelnetMarked;
    MainHooks.BrowseMarked = BrowseMarked;
    MainHooks.Monitor = [](const DevicePtr& device) { StartMonitor(device); };
    MainHooks.ConfigureMarked = ConfigureMarked;
    MainHooks.PropertiesOfMarked = PropertiesOfMarked;
    MainHooks.PrintMarked = PrintMarked;
    MainHooks.SaveConfigOfMarked = SaveConfigOfMarked;
    MainHooks.RestoreConfigOfMarked = RestoreConfigOfMarked;
    MainHooks.AssistMarked = AssistMarked;
    // Configuring one device: the double click on its entry.
    ViewHooks.ConfigureDevice = [](const DevicePtr& device) { ConfigureDevice(device); };
    // The image toggles of the main window and of the device popup menu.
    MainHooks.SwitchFirm = [](const DevicePtr& device, int image, void (*done)(const DevicePtr&, int ok)) {
        StartSwitchFirm(device, image, done);
    };
    ViewHooks.AddKordexPopup = AddKordexPopup;
    MainHooks.HelpIndex = Start_Help_Dialog;
    SetShowHelpTextHook(ShowHelpText);
}

void WireProgram()
{
    WireDeviceListBoxes();
    WireDeviceChecks();
    WireMarkedQueue();
    WireSysinfoBoxes();
    WireFirmwareBoxes();
    WireConfigTransferBoxes();
    WireConfigJobBoxes();
    WireFileConfigDialog();
    WireSearch();
    WireConfigDialogUi();
    WireNewDeviceDialog();
    WireOptionsDialog();
    WireSetTimeDialog();
    WireUploadDialog();
    WireGroupTree();
    WireWizardDialog();
    WireConfigJobs();
    WirePrintDialog();  // after the display-free step that ends a print at once
    WireMainMenu();
}

void UnwireProgram()
{
    UnwireCore();
    MainHooks = {};
    ViewHooks = {};
    StartupHooks = {};
}

std::vector<std::string> UnsetHooks()
{
    std::vector<std::string> unset = UnsetCoreHooks();
#define ORTEL_CHECK_HOOK(table, member) NoteIfUnset(unset, static_cast<bool>(table.member), #table "." #member)
    ORTEL_CHECK_HOOK(MainHooks, ConfigureMarked);
    ORTEL_CHECK_HOOK(MainHooks, NewDevice);
    ORTEL_CHECK_HOOK(MainHooks, Search);
    ORTEL_CHECK_HOOK(MainHooks, CheckMarked);
    ORTEL_CHECK_HOOK(MainHooks, CheckAll);
    ORTEL_CHECK_HOOK(MainHooks, EraseMarked);
    ORTEL_CHECK_HOOK(MainHooks, PropertiesOfMarked);
    ORTEL_CHECK_HOOK(MainHooks, PrintMarked);
    ORTEL_CHECK_HOOK(MainHooks, Quit);
    ORTEL_CHECK_HOOK(MainHooks, SaveConfigOfMarked);
    ORTEL_CHECK_HOOK(MainHooks, RestoreConfigOfMarked);
    ORTEL_CHECK_HOOK(MainHooks, NewConfig);
    ORTEL_CHECK_HOOK(MainHooks, EditConfigFile);
    ORTEL_CHECK_HOOK(MainHooks, PrintConfigFile);
    ORTEL_CHECK_HOOK(MainHooks, UploadMarked);
    ORTEL_CHECK_HOOK(MainHooks, SwitchFirm);
    ORTEL_CHECK_HOOK(MainHooks, Options);
    ORTEL_CHECK_HOOK(MainHooks, AssistMarked);
    ORTEL_CHECK_HOOK(MainHooks, SetTime);
    ORTEL_CHECK_HOOK(MainHooks, Monitor);
    ORTEL_CHECK_HOOK(MainHooks, TelnetMarked);
    ORTEL_CHECK_HOOK(MainHooks, BrowseMarked);
    ORTEL_CHECK_HOOK(MainHooks, HelpIndex);
    ORTEL_CHECK_HOOK(MainHooks, About);
    ORTEL_CHECK_HOOK(ViewHooks, ConfigureDevice);
    ORTEL_CHECK_HOOK(ViewHooks, AddKordexPopup);
    ORTEL_CHECK_HOOK(ViewHooks, UploadDevice);
    ORTEL_CHECK_HOOK(StartupHooks, Search);
    ORTEL_CHECK_HOOK(StartupHooks, CheckDevices);
#undef ORTEL_CHECK_HOOK
    return unset;
}

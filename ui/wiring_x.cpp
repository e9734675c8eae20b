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
    DeviceHooks.ServeWindows = ServeWindowsDuringTransfer;
    CloseDisplayOnExec();
}

namespace {

// The list of description files and its error box; the file dialog takes an
// edited new configuration.
class NewConfBoxesX : public NewConfUi {
public:
    void ShowList(const DSCCatalog& catalog) override { ShowNewConfList(catalog); }
    void ChooseFile(NewConfEdit& edit) override { Start_SaveNewConfig_Dialog(edit); }
    void ShowError(const std::string& text) override { ShowNewConfError(text); }
};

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
    SetPrintUi(&PrintDialogUi());
    MarkedOperations.PrintDevice = [](const DevicePtr& device, QueueToken token) {
        Start_PrintDevice_Dialog(device, [token] { NextMarkedDevice(token); });
    };
}

void WireFileConfigDialog()
{
    SetFileConfigUi(&FileConfigDialogUi());
    static NewConfBoxesX newConf;
    SetNewConfUi(&newConf);
    WireConfigFiles();
}

void WireConfigDialogUi()
{
    static ConfigDialogUiX boxes;
    SetConfigDialogUi(&boxes);
}

void WireNewDeviceDialog()
{
    MarkedOperations.PropertiesOfDevice = Start_NewDevice_Dialog;
}

void WireUploadDialog()
{
    SetUploadUi(&UploadDialogUi());
}

void WireGroupTree()
{
    DeviceHooks.BuildGroupTree = BuildGroupTree;
    DeviceHooks.SelectGroup = SelectGroup;
    DeviceHooks.DestroyGroupEntry = DestroyGroupEntry;
    DeviceHooks.GroupEntryExpanded = GroupEntryExpanded;
}

void WireProgram()
{
    WireDeviceListBoxes();
    WireSysinfoBoxes();
    WireFirmwareBoxes();
    WireConfigTransferBoxes();
    WireConfigJobBoxes();
    WireFileConfigDialog();
    WireConfigDialogUi();
    WireNewDeviceDialog();
    WireUploadDialog();
    WireGroupTree();
    WireWizardDialog();
    WireConfigJobs();
    WirePrintDialog();
}

void UnwireProgram()
{
    UnwireCore();
}

/*
 * Installs the widget-side implementations into the program's interface slots. Each Wire function
 * either passes a function-local static adapter or hands over an object from another module's
 * accessor. An adapter forwards each interface call to the matching dialog or window function.
 * WireProgram calls every Wire function once, and the adapters outlive any later UnwireProgram.
 */
#include "ui/wiring_x.h"

#include <functional>
#include <utility>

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

namespace {

class DeviceListBoxesX : public DeviceListUi {
public:
    void ConfirmErase(const InfoStruct& device, std::function<void()> ok, std::function<void()> cancel) override
    {
        ShowEraseConfirmation(device, std::move(ok), std::move(cancel));
    }
};

// The system information request with its boxes, the toolkit's timer and
// the windows served during transfers.
class DeviceWorkX : public DeviceWorkUi {
public:
    SysinfoResult RequestSysinfo(const DevicePtr& device, std::string& text, int timeout) override
    {
        return RequestSysinfoResult(device, text, timeout);
    }
    // Both capability queries answer true, because this adapter always supplies the toolkit timer
    // and window serving behind them.
    bool HasWorkTimer() const override { return true; }
    void AddWorkTimer(unsigned long ms, WorkProc proc) override { AddToolkitTimer(ms, std::move(proc)); }
    bool ServesWindows() const override { return true; }
    void ServeWindows() override { ServeWindowsDuringTransfer(); }
};

class GroupTreeX : public GroupTreeUi {
public:
    void BuildGroupTree(DeviceGroup& group) override { ::BuildGroupTree(group); }
    bool SelectGroup(DeviceGroup& group) override
    {
        ::SelectGroup(group);
        // Reports success unconditionally, whatever ::SelectGroup did with the group.
        return true;
    }
    void DestroyGroupEntry(DeviceGroup& group) override { ::DestroyGroupEntry(group); }
    bool GroupEntryExpanded(const DeviceGroup& group) override { return ::GroupEntryExpanded(group); }
};

// The display-free steps and the two that open the program's own dialogs.
class ProgramQueueSteps : public QueueSteps {
public:
    bool Provides(Operation operation) const override
    {
        // Adds properties and print to the four operations the base class answers; the save,
        // restore, wizard and configure steps are inherited unchanged.
        return operation == kProperties || operation == kPrint || QueueSteps::Provides(operation);
    }
    void PropertiesOfDevice(const DevicePtr& device, QueueToken token) override
    {
        // The queue token itself goes to the dialog, so the dialog decides when the queue moves
        // on; the print step instead gets a ready-made callback.
        Start_NewDevice_Dialog(device, token);
    }
    void PrintDevice(const DevicePtr& device, QueueToken token) override
    {
        // The same kind of continuation as NextOf in wiring.cpp: the token is copied into the
        // lambda, and calling it advances the queue.
        Start_PrintDevice_Dialog(device, [token] { NextMarkedDevice(token); });
    }
};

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
    // There is one static per template instantiation, so each box type has its own default object.
    // It is constructed on the first call even when a given object is installed instead.
    static Boxes own;
    // Example: WireFirmwareBoxes() passes nullptr and installs the static FirmwareMessageBoxes; a
    // test that passes its own object installs that pointer, which must stay alive while
    // installed.
    install(given ? given : &own);
}

}  // namespace

void WireDeviceListBoxes()
{
    static DeviceListBoxesX boxes;
    SetDeviceListUi(&boxes);
}

void WireStatusLine()
{
    SetStatusLineUi(&MainStatusLine());
}

void WireSysinfoBoxes()
{
    static DeviceWorkX work;
    SetDeviceWorkUi(&work);
    CloseDisplayOnExec();
}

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
}

void WireFileConfigDialog()
{
    SetFileConfigUi(&FileConfigDialogUi());
    static NewConfBoxesX newConf;
    SetNewConfUi(&newConf);
}

void WireConfigDialogUi()
{
    static ConfigDialogUiX boxes;
    SetConfigDialogUi(&boxes);
}

void WireMarkedOperations()
{
    static ProgramQueueSteps steps;
    // This is the same slot WireQueueSteps fills, so whichever call runs last decides which steps
    // the queue uses.
    SetMarkedOperationUi(&steps);
}

void WireUploadDialog()
{
    SetUploadUi(&UploadDialogUi());
}

void WireGroupTree()
{
    static GroupTreeX tree;
    SetGroupTreeUi(&tree);
}

void WireProgram()
{
    WireDeviceListBoxes();
    WireStatusLine();
    WireDeviceDrags();
    WireSysinfoBoxes();
    WireFirmwareBoxes();
    WireConfigTransferBoxes();
    WireConfigJobBoxes();
    WireFileConfigDialog();
    WireConfigDialogUi();
    // WireQueueSteps is not called here, because this call installs the superset of its steps.
    WireMarkedOperations();
    WireUploadDialog();
    WireGroupTree();
    WireWizardDialog();
    WirePrintDialog();
}

void UnwireProgram()
{
    // The static adapters are not destroyed; only the slots that UnwireCore resets stop referring
    // to them.
    UnwireCore();
}

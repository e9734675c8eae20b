#include "ui/wiring.h"

#include <functional>
#include <typeinfo>

#include "config/configjob.h"
#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/field.h"
#include "config/fieldview.h"
#include "config/helpkey.h"
#include "config/newconf.h"
#include "config/wizardjob.h"
#include "config/wizardrun.h"
#include "device/conftransfer.h"
#include "device/device.h"
#include "device/firmware.h"
#include "device/listfile.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "ui/fileconfig.h"
#include "ui/printjob.h"
#include "ui/upload.h"
#include "util/clock.h"

// A table that gains a member must gain a line in UnsetCoreHooks too.
static_assert(sizeof(DeviceListHooks) == 8 * sizeof(std::function<void()>));
static_assert(sizeof(MarkedOperationTable) == 6 * sizeof(std::function<void()>));
static_assert(sizeof(NewConfHooks) == 3 * sizeof(std::function<void()>));
static_assert(sizeof(DescProgressHooks) == 2 * sizeof(std::function<void()>));

void WireConfigJobs()
{
    MarkedOperations.ConfigureDevice = [](const DevicePtr& device, QueueToken token) {
        ConfigureDevice(device, [token] { NextMarkedDevice(token); });
    };
    MarkedOperations.StartWizard = [](const DevicePtr& device, QueueToken token) {
        StartWizard(device, [token] { NextMarkedDevice(token); });
    };
}

void WireConfigFiles()
{
    NewConfUi.ChooseFile = [](NewConfEdit& edit) { Start_SaveNewConfig_Dialog(edit); };
    MarkedOperations.SaveConfigOfDevice = [](const DevicePtr& device, QueueToken token) {
        SaveConfigStep(device, [token] { NextMarkedDevice(token); });
    };
    MarkedOperations.RestoreConfigOfDevice = [](const DevicePtr& device, QueueToken token) {
        RestoreConfigStep(device, [token] { NextMarkedDevice(token); });
    };
}

void UnwireCore()
{
    DeviceHooks = {};
    MarkedOperations = {};
    NewConfUi = {};
    WizardHostInterfaces = ListHostInterfaces;
    UseListFileOpener(nullptr);
    SetFieldViewFactory(nullptr);
    SetDialogRealizer(nullptr);
    SetDescProgressHooks({});
    SetDescMessageSink(nullptr);
    SetShowHelpTextHook(nullptr);
    SetConfigTransferUi(nullptr);
    SetFirmwareUi(nullptr);
    SetConfigJobUi(nullptr);
    SetWizardJobUi(nullptr);
    SetPrintUi(nullptr);
    SetFileConfigUi(nullptr);
    SetUploadUi(nullptr);
    SetProgramClock(nullptr);
}

namespace {

// An interface slot is unset while it holds its base class.
template <typename Interface>
bool HoldsBase(Interface& installed)
{
    return typeid(installed) == typeid(Interface);
}

}  // namespace

void NoteIfUnset(std::vector<std::string>& unset, bool set, const char* name)
{
    if (!set)
        unset.push_back(name);
}

std::vector<std::string> UnsetCoreHooks()
{
    std::vector<std::string> unset;
#define ORTEL_CHECK_HOOK(table, member) NoteIfUnset(unset, static_cast<bool>(table.member), #table "." #member)
    ORTEL_CHECK_HOOK(DeviceHooks, ConfirmErase);
    ORTEL_CHECK_HOOK(DeviceHooks, BuildGroupTree);
    ORTEL_CHECK_HOOK(DeviceHooks, SelectGroup);
    ORTEL_CHECK_HOOK(DeviceHooks, DestroyGroupEntry);
    ORTEL_CHECK_HOOK(DeviceHooks, GroupEntryExpanded);
    ORTEL_CHECK_HOOK(DeviceHooks, RequestSysinfo);
    ORTEL_CHECK_HOOK(DeviceHooks, AddWorkTimer);
    ORTEL_CHECK_HOOK(DeviceHooks, ServeWindows);
    ORTEL_CHECK_HOOK(MarkedOperations, PropertiesOfDevice);
    ORTEL_CHECK_HOOK(MarkedOperations, SaveConfigOfDevice);
    ORTEL_CHECK_HOOK(MarkedOperations, RestoreConfigOfDevice);
    ORTEL_CHECK_HOOK(MarkedOperations, StartWizard);
    ORTEL_CHECK_HOOK(MarkedOperations, ConfigureDevice);
    ORTEL_CHECK_HOOK(MarkedOperations, PrintDevice);
    ORTEL_CHECK_HOOK(NewConfUi, ShowList);
    ORTEL_CHECK_HOOK(NewConfUi, ChooseFile);
    ORTEL_CHECK_HOOK(NewConfUi, ShowError);
    ORTEL_CHECK_HOOK(CurrentDescProgressHooks(), show);
    ORTEL_CHECK_HOOK(CurrentDescProgressHooks(), hide);
#undef ORTEL_CHECK_HOOK
    NoteIfUnset(unset, static_cast<bool>(CurrentFieldViewFactory()), "FieldViewFactory");
    NoteIfUnset(unset, static_cast<bool>(CurrentDialogRealizer()), "DialogRealizer");
    NoteIfUnset(unset, static_cast<bool>(CurrentShowHelpTextHook()), "ShowHelpTextHook");
    NoteIfUnset(unset, !HoldsBase(ConfigTransferBoxes()), "ConfigTransferUi");
    NoteIfUnset(unset, !HoldsBase(FirmwareBoxes()), "FirmwareUi");
    NoteIfUnset(unset, !HoldsBase(ConfigJobBoxes()), "ConfigJobUi");
    NoteIfUnset(unset, !HoldsBase(WizardJobBoxes()), "WizardJobUi");
    NoteIfUnset(unset, !HoldsBase(PrintBoxes()), "PrintUi");
    NoteIfUnset(unset, !HoldsBase(FileConfigBoxes()), "FileConfigUi");
    NoteIfUnset(unset, !HoldsBase(UploadBoxes()), "UploadUi");
    return unset;
}

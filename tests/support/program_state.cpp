#include "tests/support/program_state.h"

#include <vector>

#include "config/confedit.h"
#include "config/configjob.h"
#include "config/newconf.h"
#include "config/wizardrun.h"
#include "device/credstore.h"
#include "device/device.h"
#include "device/firmware.h"
#include "device/listfile.h"
#include "device/options.h"
#include "device/queue.h"
#include "device/serial.h"
#include "device/sysinfo.h"
#include "ui/fileconfig.h"
#include "ui/grouptree.h"
#include "ui/printjob.h"
#include "ui/search.h"
#include "ui/upload.h"
#include "ui/wiring.h"
#include "util/dialogs.h"
#include "util/help.h"
#include "util/settings.h"
#include "util/uislot.h"

// What a reset puts back, by the groups of tests/module_state.txt:
// - settings, interface slots (the drag check among them) and the program
//   clock: UnwireCore, Settings{}, initglobals;
// - the program's data: the root and current group, the erase waiting for
//   its confirmation and the erased system devices (InitDeviceGroups), the
//   aliases and the list file's read state (ClearListFileState), the
//   credential store session (no store, not asked: a test never reaches the
//   user's keyring), the marked-device queue, the serial port pattern of
//   the search, the views and the status line;
// - operations under way: configuration jobs and the reads for them, edits
//   of configuration files and new configurations, the description
//   catalogue, wizard runs (each closed with its dialog), firmware switches
//   and uploads, the upload dialog's device, question and batch, the print
//   and configuration-file dialogs' jobs, deferred device checks, the group
//   tree's drop, delete question and rename;
// - the help file's texts and links (none loaded).
// Left as they are: device and group numbers, queue steps and tokens and the
// help generation (they only count up, so that nothing of an earlier test
// matches a later one); the last drag answer (it names a device number,
// never used again); the busy flags and transfer count (held by scopes, so
// no transfer outlives its test); commands left running (processes, reaped
// by CollectFinishedCommands); what is loaded or made once (resources,
// pictures, the X connection, shared boxes) and the constant empty objects.
// The display's own state is put back by the resets a display harness adds
// (AddStateReset).

namespace {

std::vector<void (*)()>& ExtraResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

// Operations under way, dropped without running their ends: a reset never
// moves a queue on or tells a view.
void DropOperations()
{
    CloseConfigJobs();
    for (ConfFileEdit* edit : OpenConfigEdits())
        CloseEditedConfig(*edit->Dialog, *edit);
    for (NewConfEdit* edit : OpenNewConfigs())
        FreeNewConfEdit(*edit);
    FreeNewConfLists();
    for (WizardRun* run : OpenWizardRuns())
        DestroyWizard(*run);
    DropFirmwareOperations();
    DropDeferredChecks();
    DropGroupTreeRequests();
    ResetMarkedQueue();
}

}  // namespace

void AddStateReset(void (*reset)())
{
    for (auto* known : ExtraResets())
        if (known == reset)
            return;
    ExtraResets().push_back(reset);
}

void ResetProgramState(KeepState keep)
{
    for (auto* reset : ExtraResets())
        reset();
    DropOperations();
    // A kept window keeps its status line.
    StatusLineUi* statusLine = nullptr;
    if (keep == KeepState::kWindow)
        for (UiSlotBase* slot : UiSlots())
            if (auto* kept = dynamic_cast<UiSlot<StatusLineUi>*>(slot))
                statusLine = kept->Current();
    UnwireCore();
    SetStatusLineUi(statusLine);
    DropDialogs();
    // The views go first, so that no view of an earlier test is told about
    // the fresh root group.
    if (keep != KeepState::kWindow)
        ViewList.clear();
    ProgramSettings() = Settings{};
    initglobals();
    UseCredentialStore(nullptr);
    SerialSearchPattern = kSerialPortPattern;
    ClearHelp();
}

void ResetSettings()
{
    ProgramSettings() = Settings{};
    SetOptionDefaults();
}

#include "tests/support/program_state.h"

#include "device/device.h"
#include "device/options.h"
#include "ui/wiring.h"
#include "util/dialogs.h"
#include "util/settings.h"

void ResetProgramState(KeepState keep)
{
    UnwireCore();
    DropDialogs();
    // The views go first, so that no view of an earlier test is told about
    // the fresh root group.
    if (keep != KeepState::kWindow) {
        ViewList.clear();
        StatusLine = nullptr;
    }
    ProgramSettings() = Settings{};
    initglobals();
}

void ResetSettings()
{
    ProgramSettings() = Settings{};
    SetOptionDefaults();
}

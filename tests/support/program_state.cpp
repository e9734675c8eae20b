#include "tests/support/program_state.h"

#include "device/device.h"
#include "device/options.h"
#include "ui/wiring.h"
#include "util/settings.h"

void ResetProgramState()
{
    UnwireCore();
    // The views go first, so that no view of an earlier test is told about
    // the fresh root group.
    ViewList.clear();
    StatusLine = nullptr;
    ResetSettings();
    initglobals();
}

void ResetSettings()
{
    ProgramSettings() = Settings{};
    SetOptionDefaults();
}

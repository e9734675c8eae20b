// The display-free wiring: what is unset is named, the reset takes every
// hook back, and the program clock is the one source of the wall time.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "config/newconf.h"
#include "device/conftransfer.h"
#include "device/device.h"
#include "device/queue.h"
#include "tests/support/program_state.h"
#include "ui/search.h"
#include "ui/wiring.h"
#include "util/clock.h"

namespace {

bool Lists(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class Wiring : public ProgramStateTest {};

TEST_F(Wiring, NothingIsSetAfterTheReset)
{
    const std::vector<std::string> unset = UnsetHooks();
    // The interface slots of the modules in this program, each named once.
    for (const char* name : {"DeviceWorkUi", "MarkedOperationUi", "NewConfUi", "ConfigDialogUi", "ConfigTransferUi",
                             "FirmwareUi", "FileConfigUi", "StatusLineUi", "DragDeviceCheck"})
        EXPECT_TRUE(Lists(unset, name)) << name;
    EXPECT_EQ(std::set<std::string>(unset.begin(), unset.end()).size(), unset.size());
}

TEST_F(Wiring, EachPartSetsItsHooksAndTheResetTakesThemBack)
{
    const std::vector<std::string> fresh = UnsetHooks();
    WireQueueSteps();
    WireDeviceDrags();
    const std::vector<std::string> unset = UnsetHooks();
    for (const char* name : {"MarkedOperationUi", "DragDeviceCheck"})
        EXPECT_FALSE(Lists(unset, name)) << name;
    // The display-free steps are there; the print and properties steps
    // are the widget side's.
    for (MarkedOperationUi::Operation operation :
         {MarkedOperationUi::kConfigure, MarkedOperationUi::kWizard, MarkedOperationUi::kSaveConfig,
          MarkedOperationUi::kRestoreConfig})
        EXPECT_TRUE(MarkedOperations().Provides(operation)) << operation;
    EXPECT_FALSE(MarkedOperations().Provides(MarkedOperationUi::kPrint));
    EXPECT_FALSE(MarkedOperations().Provides(MarkedOperationUi::kProperties));
    // What only the widget side sets is still open.
    EXPECT_TRUE(Lists(unset, "DeviceListUi"));
    EXPECT_TRUE(Lists(unset, "NewConfUi"));

    ResetProgramState();
    EXPECT_EQ(UnsetHooks(), fresh);
    EXPECT_FALSE(MarkedOperations().Provides(MarkedOperationUi::kConfigure));
}

TEST_F(Wiring, TheProgramClockIsTheSystemsUntilOneIsInstalled)
{
    const std::time_t before = std::time(nullptr);
    const std::time_t now = ProgramClock().Now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, std::time(nullptr));

    FixedClock fixed(1044100800);
    SetProgramClock(&fixed);
    EXPECT_EQ(ProgramClock().Now(), 1044100800);
    fixed.Set(1044100860);
    EXPECT_EQ(ProgramClock().Now(), 1044100860);

    ResetProgramState();
    EXPECT_NE(&ProgramClock(), &fixed);
    EXPECT_GE(ProgramClock().Now(), now);
}

}  // namespace

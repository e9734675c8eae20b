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
    // Members of the tables and the interface slots of the modules in this
    // program, each named once.
    for (const char* name : {"DeviceHooks.RequestSysinfo", "MarkedOperations.PrintDevice", "NewConfUi",
                             "ConfigDialogUi", "DeviceHooks.AddWorkTimer", "ConfigTransferUi", "FirmwareUi",
                             "FileConfigUi"})
        EXPECT_TRUE(Lists(unset, name)) << name;
    EXPECT_EQ(std::set<std::string>(unset.begin(), unset.end()).size(), unset.size());
}

TEST_F(Wiring, EachPartSetsItsHooksAndTheResetTakesThemBack)
{
    const std::vector<std::string> fresh = UnsetHooks();
    WireConfigJobs();
    WireConfigFiles();
    const std::vector<std::string> unset = UnsetHooks();
    for (const char* name : {"MarkedOperations.ConfigureDevice",
                             "MarkedOperations.StartWizard",
                             "MarkedOperations.SaveConfigOfDevice", "MarkedOperations.RestoreConfigOfDevice"})
        EXPECT_FALSE(Lists(unset, name)) << name;
    // What only the widget side sets is still open: the print step is the
    // print dialog's alone, so the parts may be wired in any order.
    EXPECT_TRUE(Lists(unset, "DeviceHooks.ConfirmErase"));
    EXPECT_TRUE(Lists(unset, "MarkedOperations.PrintDevice"));
    EXPECT_TRUE(Lists(unset, "NewConfUi"));

    ResetProgramState();
    EXPECT_EQ(UnsetHooks(), fresh);
    EXPECT_FALSE(MarkedOperations.ConfigureDevice);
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

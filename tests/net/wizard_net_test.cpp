// The setup wizard's device side without a display, on the test LAN with
// the device simulator: the queue goes on exactly once for every device
// whatever becomes of it (a wizard opened, no wizard, a refused read, a
// device that does not answer its check); a device erased while its wizard
// is open is written but neither changed nor checked; fifty starts and
// cancels leave nothing behind (this test also runs in the sanitizer
// build).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "config/wizardjob.h"
#include "device/conftransfer.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "device/worktimer.h"
#include "tests/net/net_fixture.h"
#include "tests/net/wizard_sim.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "ui/wiring.h"
#include "util/settings.h"

namespace {

using testnet::ReadAll;
using wizardsim::Count;
using wizardsim::RunOf;
using testnet::TempDir;

using testnet::Eventually;

class WizardDevice : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        ProgramSettings().LibPath = wizardsim::Data + "/wizdev/lib";
        TestDeviceWork().addWorkTimer = nullptr;
    }
    void TearDown() override
    {
        for (WizardRun* run : OpenWizardRuns())
            DestroyWizard(*run);
        TestMarkedOperations().startWizard = nullptr;
        TestDeviceWork().addWorkTimer = nullptr;
        ProgramStateTest::TearDown();
    }

    std::string Log(int k) const { return ReadAll(states_[k].path() + "/log"); }
    DevicePtr NewDevice(const std::string& address, const std::string& password = "")
    {
        DevicePtr d = CreateInfoStruct();
        d->IPAddress = address;
        d->Password = password;
        d->Timeout = 1;
        d->CheckOnAdd = 0;
        d->State = eDevState_Unknown;
        d->Marked = 1;
        AddDevice(d, false);
        return d;
    }
    // The first setup's pages with a name, the device's second address and
    // a password, then Finish.
    static void Finish(WizardRun& run, const std::string& address)
    {
        run.Forward();
        ASSERT_EQ(run.State, 0);
        ASSERT_TRUE(run.GetWizardPage(0)->Fields.front()->UserEdit("gw-test"));
        run.Forward();
        ASSERT_EQ(run.State, 1);
        for (const auto& field : run.GetWizardPage(1)->Fields)
            ASSERT_TRUE(field->UserEdit(field->LabelText() == "LAN address" ? address : "n3w"));
        run.Forward();
        ASSERT_EQ(run.State, 2);
        run.Forward();
    }

    TempDir states_[2], files_;
    std::map<int, std::unique_ptr<testnet::Server>> sims_;
};

TEST_F(WizardDevice, TheQueueGoesOnOnceForEveryDeviceWhateverBecomesOfIt)
{
    sims_[0] = wizardsim::Start(0, states_[0].path(), files_.path());
    sims_[1] = wizardsim::Start(1, states_[1].path(), files_.path(), {"--password", "s3cret"}, "ORTEL R4300");
    const auto& lan = *testnet::TheLan();
    DevicePtr silent = NewDevice("192.0.2.99");                  // its check fails
    DevicePtr refused = NewDevice(lan.devices[0].addr, "wrong");  // read refused, the prompt given up
    DevicePtr none = NewDevice(lan.devices[1].addr, "s3cret");    // no wizard for its type
    DevicePtr good = NewDevice(lan.devices[0].addr);             // its wizard opens
    std::vector<WorkProc> timers;
    TestDeviceWork().addWorkTimer = [&](unsigned long, WorkProc proc) { timers.push_back(std::move(proc)); };
    std::map<InfoStruct*, int> ends;
    TestMarkedOperations().startWizard = [&](const DevicePtr& device, QueueToken token) {
        StartWizard(device, [&, device, token] {
            ++ends[device.get()];
            NextMarkedDevice(token);
        });
    };
    AssistMarked();
    for (int step = 0; step < 20 && !timers.empty(); ++step) {
        auto due = std::move(timers);
        timers.clear();
        for (auto& proc : due)
            proc();
    }
    EXPECT_FALSE(MarkedQueueBusy());
    for (const DevicePtr& d : {silent, refused, none, good})
        EXPECT_EQ(ends[d.get()], 1) << d->IPAddress;
    EXPECT_EQ(silent->State, eDevState_Bad);
    EXPECT_FALSE(RunOf(silent) || RunOf(refused) || RunOf(none));
    ASSERT_TRUE(RunOf(good));
    EXPECT_EQ(RunOf(good)->Selected, 0);  // DEFAULT, unconfigured
    EXPECT_TRUE(Eventually([&] { return Count(Log(1), "readconfig ok") == 1; })) << Log(1);
}

TEST_F(WizardDevice, ErasedWhileOpenIsWrittenButNeitherChangedNorChecked)
{
    sims_[0] = wizardsim::Start(0, states_[0].path(), files_.path());
    const auto& d0 = testnet::TheLan()->devices[0];
    DevicePtr d = NewDevice(d0.addr);
    int ends = 0;
    StartWizard(d, [&] { ++ends; });
    EXPECT_EQ(ends, 1);
    WizardRun* run = RunOf(d);
    ASSERT_TRUE(run);
    RemoveDevice(d);
    ASSERT_TRUE(d->Removed);
    const int checks = Count(Log(0), "sysinfo");
    Finish(*run, d0.alt);
    EXPECT_FALSE(RunOf(d));
    // The simulator logs a write once it has waited for late packets.
    EXPECT_TRUE(Eventually([&] { return Count(Log(0), "writeconfig ok") == 1; })) << Log(0);
    EXPECT_EQ(ReadAll(states_[0].path() + "/config"), ReadAll(wizardsim::Data + "/golden/wizard-first-setup.cfg"));
    EXPECT_EQ(d->IPAddress, d0.addr);
    EXPECT_EQ(d->Password, "");
    EXPECT_EQ(Count(Log(0), "sysinfo"), checks) << Log(0);
}

TEST_F(WizardDevice, FiftyStartsAndCancelsLeaveNothingBehind)
{
    sims_[0] = wizardsim::Start(0, states_[0].path(), files_.path());
    DevicePtr d = NewDevice(testnet::TheLan()->devices[0].addr);
    int ends = 0;
    for (int i = 0; i < 50; ++i) {
        StartWizard(d, [&] { ++ends; });
        WizardRun* run = RunOf(d);
        ASSERT_TRUE(run) << i;
        if (i % 2)
            run->Forward();  // the body read, a page shown
        run->WizardCancel();
        ASSERT_FALSE(RunOf(d));
    }
    EXPECT_EQ(ends, 50);
    // The simulator logs a read once the last acknowledgement is in, which
    // may come after our side has already finished.
    EXPECT_TRUE(Eventually([&] { return Count(Log(0), "readconfig ok") == 50; })) << Log(0);
    EXPECT_EQ(Count(Log(0), "writeconfig"), 0);
    EXPECT_EQ(Count(Log(0), "sysinfo ok"), 1);  // checked once, unconfigured and ready since
}

}  // namespace

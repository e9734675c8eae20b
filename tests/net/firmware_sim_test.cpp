// Firmware switch and upload on the test LAN, against the device simulator
// and tftpd-hpa, with a scripted user: the requests on the wire, the password
// prompt on every refusal, the restart wait with a device that falls silent,
// failures that are checked again, and a device erased while its upload is
// pending.  Every completion is counted.
#include <gtest/gtest.h>

#include "device/firmware.h"
#include "device/tftp.h"
#include "device/worktimer.h"
#include "tests/net/firmware_sim.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "tests/unit/firmware_image.h"
#include "tests/unit/firmware_script.h"
#include "util/settings.h"

namespace {

using firmwaretest::Completions;
using firmwaretest::ScriptUi;
using firmwaretest::ViewSpy;
using testnet::ReadAll;
using testnet::Seconds;
using testnet::Server;
using testnet::TempDir;
using Clock = std::chrono::steady_clock;
using Calls = std::vector<std::pair<const InfoStruct*, int>>;

using firmwaresim::kPassword;

// Counts the places where what occurs in text. Each search resumes one character after the last
// hit, so overlapping hits count: "aaa" holds "aa" twice. An empty what matches at every position
// from 0 to text.size(), giving text.size() + 1.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The simulator keeps its files (image, trial, flash_N, log) in state_, and the tests read them
// back to see what reached the device. files_ holds the image that is uploaded.
class FirmwareSim : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // Fails the test before any simulator or image exists when this process is not on the test
        // LAN's PC; the steps after it are then skipped.
        ORTEL_REQUIRE_LAN();
        firmwaretest::StartFresh(views_, ui_);
        // A fixed seed gives the same 2 MiB (2097152 bytes) on every run. UploadOfTwoMebibytes
        // compares the flash file against image_.
        image_ = testimage::Make({.size = 2 * 1024 * 1024, .seed = 3});
        testimage::Write(files_ / "image.bin", image_);
    }
    void TearDown() override
    {
        // Runs the settling check while ui_ is still the firmware UI. The pointer is cleared
        // afterwards because ui_ is destroyed with the fixture.
        firmwaretest::ExpectSettled(views_);
        SetFirmwareUi(nullptr);
        ProgramStateTest::TearDown();
    }

    // Points the simulator at this fixture's state folder, which is where Log() and the
    // ReadAll(state_ / ...) checks look.
    void StartSim(const std::vector<std::string>& options = {}) { sim_ = firmwaresim::StartSim(state_.path(), options); }
    // Registered through AddDevice. Any password other than kPassword makes the simulator refuse
    // the request.
    DevicePtr Device(const std::string& password = kPassword) { return firmwaresim::SimDevice(password); }

    std::string Path() { return files_ / "image.bin"; }
    std::string Log() { return ReadAll(state_ / "log"); }

    ViewSpy views_;
    ScriptUi ui_;
    Completions done_;
    std::string image_;
    TempDir state_, files_;
    std::unique_ptr<Server> sim_;
};

TEST_F(FirmwareSim, SwitchSendsActivateImageAfterTheConfirmation)
{
    StartSim();
    DevicePtr d = Device();
    // Makes the switch ask first; onSwitch then answers that question with OK.
    ProgramSettings().AckFirmSwitch = 1;
    ui_.onSwitch = [] { SwitchFirmAckOK(); };
    auto start = Clock::now();
    StartSwitchFirm(d, 1, done_.Proc());
    // StartSwitchFirm returns only after the restart wait has run.
    EXPECT_GE(Seconds(start), kRestartWaitSeconds);
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"ask-switch", "restart"}));
    EXPECT_EQ(ReadAll(state_ / "image"), "1");
    EXPECT_EQ(Count(Log(), "activateimage_1 ok"), 1);
    // It came back running its other image.
    EXPECT_EQ(d->State, eDevState_Ok);
    // 3.40 is the version SimDevice gave Images[1]. The record therefore reads the image it
    // switched to.
    EXPECT_EQ(d->FirmStatus1, 1);
    EXPECT_EQ(d->FirmVersion.str(), "3.40");
    EXPECT_EQ(d->Images[1].Date.str(), "01.02.2023");
}

TEST_F(FirmwareSim, SwitchAsksForThePasswordOnEveryRefusal)
{
    StartSim();
    DevicePtr d = Device("old");
    // The device starts with "old", so the first request is refused. The prompt then supplies
    // "wrong", which is refused again, and then kPassword, which is accepted. That makes two
    // prompts and two refusals.
    std::vector<std::string> typed = {"wrong", kPassword};
    // Takes the next typed password and answers OK. The cancel callback is not used here.
    ui_.onPassword = [&](const DevicePtr& device, FirmwarePasswordProc ok, FirmwarePasswordProc) {
        device->Password = typed.front();
        typed.erase(typed.begin());
        ok(device);
    };
    StartSwitchFirm(d, 0, done_.Proc());
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"password", "password", "restart"}));
    EXPECT_EQ(Count(Log(), "activateimage_0 refused"), 2);
    EXPECT_EQ(Count(Log(), "activateimage_0 ok"), 1);

    // Cancel in the prompt: completed with 0, and the device is checked
    // again instead of staying "switching".
    d->Password = "old";
    ui_.log.clear();
    ui_.onPassword = nullptr;
    StartSwitchFirm(d, 1, done_.Proc());
    EXPECT_EQ(done_.Count(), 2);
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"password"}));
    EXPECT_EQ(d->State, eDevState_Ok);
    // Still "0" from the first switch, because the switch to image 1 was cancelled.
    EXPECT_EQ(ReadAll(state_ / "image"), "0");
}

TEST_F(FirmwareSim, SwitchOfADeviceThatDoesNotAnswer)
{
    StartSim({"--silent"});
    DevicePtr d = Device();
    // A one-second time-out keeps the wait for the silent device short.
    d->Timeout = 1;
    StartSwitchFirm(d, 1, done_.Proc());
    ASSERT_EQ(ui_.log.size(), 1u);
    // The single message is the switch error carrying the transport's timeout text.
    EXPECT_EQ(ui_.log[0], std::string("switch-error ") + TftpTextFormat(TftpText::kTimeout));
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 0}}));
    EXPECT_EQ(d->State, eDevState_Bad);  // checked again, not left "switching"
}

TEST_F(FirmwareSim, UploadOfTwoMebibytes)
{
    StartSim();
    DevicePtr d = Device();
    std::vector<eDevState> seen;
    // Records the device's state at the moment of the restart request, then calls the base
    // FirmwareUi behaviour with kRestartRequestTimeout.
    ui_.restart = [&](const DevicePtr& device, std::string& text) {
        seen.push_back(device->State);
        return ui_.FirmwareUi::RequestAfterRestart(device, text, kRestartRequestTimeout);
    };
    StartUpload(d, Path(), 0, done_.Proc());
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    // The restart is asked for exactly once, and the device is still marked as uploading when that
    // happens.
    EXPECT_EQ(seen, (std::vector<eDevState>{eDevState_Uploading}));
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "flash_0"), image_));
    EXPECT_EQ(Count(Log(), "writeflash_0 ok"), 1);
    // At most one box, because a fast transfer may show none.
    EXPECT_LE(ui_.boxShown, 1);
    EXPECT_EQ(ui_.boxHidden, 1);
    // Its new image status: the image went into the other slot, which runs.
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_EQ(d->FirmStatus1, 1);
    // The version and date the simulator reports after the upload, not the 3.40 and 3.42 that
    // SimDevice set.
    EXPECT_EQ(d->Images[1].Version.str(), "3.50");
    EXPECT_EQ(d->Images[1].Date.str(), "01.06.2024");
    EXPECT_EQ(d->FirmVersion.str(), "3.50");
    EXPECT_EQ(d->FirmDate.str(), "01.06.2024");
}

TEST_F(FirmwareSim, TrialUploadAsksForSeconds)
{
    StartSim();
    DevicePtr d = Device();
    std::string small = testimage::Make({.size = 3000, .seed = 9});
    testimage::Write(Path(), small);
    // A trial value of 5 reaches the device as 300, both in the trial file and in the request name
    // writeflash_1_300.
    StartUpload(d, Path(), 5, done_.Proc());
    EXPECT_EQ(done_.LastOk(), 1);
    EXPECT_EQ(ReadAll(state_ / "trial"), "300");
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "flash_1"), small));
    EXPECT_EQ(Count(Log(), "writeflash_1_300 ok"), 1);
    EXPECT_EQ(ui_.boxShown, 0) << "an upload within a second shows no box";
}

TEST_F(FirmwareSim, UploadAsksForThePasswordOnEveryRefusal)
{
    StartSim();
    DevicePtr d = Device("old");
    // Both the empty password and the starting "old" are refused, so the prompt opens twice.
    std::vector<std::string> typed = {"", kPassword};
    // -1 would mean the prompt never opened.
    int boxHiddenAtPrompt = -1;
    ui_.onPassword = [&](const DevicePtr& device, FirmwarePasswordProc ok, FirmwarePasswordProc) {
        // This is overwritten on each prompt. The value checked below comes from the second
        // prompt, by which time the box has been hidden twice.
        boxHiddenAtPrompt = ui_.boxHidden;
        device->Password = typed.front();
        typed.erase(typed.begin());
        ok(device);
    };
    StartUpload(d, Path(), 0, done_.Proc());
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"password", "password", "restart"}));
    EXPECT_EQ(boxHiddenAtPrompt, 2) << "the upload box goes before the prompt opens";
    EXPECT_EQ(Count(Log(), "writeflash_0 refused"), 2);
    EXPECT_TRUE(testnet::SameBytes(ReadAll(state_ / "flash_0"), image_));

    // Cancel in the prompt ends the upload with 0; the device is checked again.
    d->Password = "old";
    ui_.log.clear();
    ui_.onPassword = nullptr;
    StartUpload(d, Path(), 0, done_.Proc());
    EXPECT_EQ(done_.Count(), 2);
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"password"}));
    EXPECT_EQ(d->State, eDevState_Ok);
}

TEST_F(FirmwareSim, DeviceSilentAfterTheFlashComesBackWithItsNewImage)
{
    // The simulator ignores requests for a while after the flash. The upload below takes at least
    // 8 seconds and the log shows ignored requests, so the restart wait keeps asking until the
    // device answers.
    StartSim({"--silent-after-firmware", "8"});
    DevicePtr d = Device();
    // 3.60 differs from every version SimDevice set, so the reported version proves it came from
    // the new image.
    std::string small = testimage::Make({.size = 10000, .version = "3.60"});
    testimage::Write(Path(), small);
    auto start = Clock::now();
    StartUpload(d, Path(), 0, done_.Proc());
    EXPECT_GE(Seconds(start), 8.0);
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    EXPECT_GE(Count(Log(), "request ignored"), 1);
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_EQ(d->FirmVersion.str(), "3.60");
    EXPECT_EQ(d->FirmStatus1, 1);
}

TEST_F(FirmwareSim, TransferFailuresAreReportedAndCheckedAgain)
{
    StartSim({"--error-at", "5"});
    DevicePtr d = Device();
    int checked = 0;
    // Counts the checks made after the failure and still fetches the real answer from the
    // simulator.
    TestDeviceWork().requestSysinfo = [&](const DevicePtr& device, std::string& text, int timeout) {
        ++checked;
        std::string error;
        return FetchSysinfo(*device, timeout, text, error, nullptr);
    };
    // Keeps the error box open. Completion waits for UploadErrorOK, so until then nothing has
    // completed and the device stays in the uploading state.
    ui_.closeUploadError = false;
    StartUpload(d, Path(), 0, done_.Proc());
    ASSERT_EQ(ui_.log.size(), 1u);
    EXPECT_NE(ui_.log[0].find("flash write failed"), std::string::npos) << ui_.log[0];
    EXPECT_EQ(done_.Count(), 0) << "completed when the error box is closed";
    EXPECT_EQ(d->State, eDevState_Uploading);
    UploadErrorOK();
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 0}}));
    // Closing the box led to exactly one check, and that check found the device Ok.
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(d->State, eDevState_Ok);

    // An address that cannot be resolved: the transport's text.
    d->IPAddress = "no-such-device.invalid";
    ui_.log.clear();
    ui_.closeUploadError = true;
    StartUpload(d, Path(), 0, done_.Proc());
    ASSERT_EQ(ui_.log.size(), 1u);
    EXPECT_EQ(ui_.log[0], std::string("upload-error ") + TftpTextFormat(TftpText::kResolve));
    EXPECT_EQ(done_.Count(), 2);
    // The check after the failure cannot reach the address either, so the device ends up Bad.
    EXPECT_EQ(d->State, eDevState_Bad);
    // Restores the default check for later tests.
    TestDeviceWork().requestSysinfo = nullptr;
}

// The device is erased while the transfer runs (as a dispatched event would
// do when the upload box comes up), while the password prompt is open, and
// during the restart wait.
class ErasingUi : public ScriptUi {
public:
    // The device to erase when the upload box is shown; null erases nothing.
    DevicePtr victim;
    void ShowUploadBox() override
    {
        // The base call comes first so the box counters still rise.
        ScriptUi::ShowUploadBox();
        if (victim)
            RemoveDevice(victim);
    }
};

TEST_F(FirmwareSim, DeviceErasedDuringTheUpload)
{
    StartSim({"--delay-ms", "1"});
    ErasingUi ui;
    // This test uses its own UI; ui_ is restored at the end for TearDown.
    SetFirmwareUi(&ui);
    DevicePtr d = Device();
    ui.victim = d;
    StartUpload(d, Path(), 0, done_.Proc());
    EXPECT_TRUE(d->Removed);
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 0}}));
    EXPECT_EQ(ui.boxShown, 1);
    EXPECT_EQ(ui.boxHidden, 1);
    EXPECT_TRUE(ui.log.empty()) << "the erased device is not asked again";
    // No status request reached the simulator after the device was erased.
    EXPECT_EQ(Count(Log(), "sysinfo"), 0);

    // In the password prompt: the prompt answers an erased device's request
    // with Cancel.
    DevicePtr e = Device("old");
    ui.victim = nullptr;
    ui.onPassword = [&](const DevicePtr& device, FirmwarePasswordProc, FirmwarePasswordProc cancel) {
        RemoveDevice(device);
        cancel(device);
    };
    StartUpload(e, Path(), 0, done_.Proc());
    EXPECT_EQ(done_.Count(), 2);
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(Count(Log(), "sysinfo"), 0);

    // During the restart wait, which runs on the main loop's timer.
    std::vector<WorkProc> timers;
    // Holds the restart wait's timer instead of running it, so the test decides when it fires.
    TestDeviceWork().addWorkTimer = [&](unsigned long, WorkProc proc) { timers.push_back(std::move(proc)); };
    DevicePtr f = Device();
    std::string small = testimage::Make({.size = 2000});
    testimage::Write(Path(), small);
    StartUpload(f, Path(), 0, done_.Proc());
    // Still 2: the third upload has not completed while its timer is held.
    EXPECT_EQ(done_.Count(), 2);
    ASSERT_EQ(timers.size(), 1u);
    // Erased before the held timer fires; firing it then completes with 0 and sends no status
    // request.
    RemoveDevice(f);
    timers[0]();
    TestDeviceWork().addWorkTimer = nullptr;
    EXPECT_EQ(done_.Count(), 3);
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(Count(Log(), "sysinfo"), 0);
    SetFirmwareUi(&ui_);
}

TEST_F(FirmwareSim, UploadToTftpdHpaIsByteIdentical)
{
    TempDir root;
    testnet::WriteAll(root / "sysinfo", "name: tftpd\r\nip-address: 192.0.2.11\r\nversion: 3.50 / 01.06.2024\r\n");
    const auto& dev = testnet::TheLan()->devices[0];
    // tftpd-hpa on the device host, serving root and allowed to create files (-c). The sysinfo
    // file stands in for the device's answer.
    Server tftpd(dev.ns, {ORTEL_IN_TFTPD, "-L", "-u", "root", "-c", "-p", "-s", root.path(), "-a", "0.0.0.0:69"});
    ASSERT_TRUE(tftpd.WaitListening());
    DevicePtr d = Device("");
    StartUpload(d, Path(), 0, done_.Proc());
    EXPECT_EQ(done_.calls, (Calls{{d.get(), 1}}));
    // The upload is stored under its request name, writeflash_0, in the served folder.
    EXPECT_TRUE(testnet::SameBytes(ReadAll(root / "writeflash_0"), image_));
    // The name and version come from the sysinfo file written above.
    EXPECT_EQ(d->NameText(), "tftpd");
    EXPECT_EQ(d->FirmVersion.str(), "3.50");
}

}  // namespace

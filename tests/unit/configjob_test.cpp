// The configure job without a display: a scripted dialog view and boxes, a
// device console on a pseudo-terminal for the read and the write, and a
// main-loop timer fired by hand for the re-check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/configjob.h"
#include "config/descmessages.h"
#include "config/field.h"
#include "device/conftransfer.h"
#include "device/options.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "tests/support/config_dialog_script.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "tests/unit/test_files.h"
#include "tests/sim/console_sim.h"
#include "tests/unit/fake_timer.h"
#include "tests/unit/test_devices.h"
#include "ui/wiring.h"
#include "util/resources.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
// Root of the test data: the description file linked into the library folder and the saved
// configuration that the simulated console serves both come from here.
const std::string Data = ORTEL_TEST_DATA;

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text)
{
    // Strips a trailing '\r' so that CRLF text from a device compares equal to LF lines from a
    // file. For example, "a\r\nb\n" gives {"a", "b"}: a final line end adds no empty line, and
    // empty text gives an empty vector.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// What a shown dialog's widgets would be told.
struct ViewLog {
    // Counts of Popup and Popdown calls. A second popup tells a test that the dialog was shown
    // again after a cancel or a failed write.
    int popups = 0, popdowns = 0;
};
// A global, because the realize lambda in SetUp captures nothing and so cannot reach the fixture.
// SetUp points it at the fixture's views_ before any dialog is realized.
ViewLog* g_views = nullptr;

// A dialog view that only counts being shown and hidden. SetUp installs it as every dialog's View.
class CountingView : public DialogView {
public:
    void Popup() override { ++g_views->popups; }
    void Popdown() override { ++g_views->popdowns; }
};

// Records boxes instead of showing them. ConfirmPassword does not answer at once: it keeps a
// callback, so a test decides later whether the user matched the password or cancelled.
class ScriptBoxes : public ConfigJobUi {
public:
    std::vector<std::string> errors;
    std::vector<std::string> confirmations;
    std::vector<std::function<void(bool)>> openConfirmations;
    int progressShown = 0;

    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowProgress(const std::string&) override { ++progressShown; }
    void ConfirmPassword(const std::string& newPassword, std::function<void()> ok,
                         std::function<void()> cancel) override
    {
        confirmations.push_back(newPassword);
        // Folds ok and cancel into one callable: calling it with true runs ok, calling it with
        // false runs cancel.
        openConfirmations.push_back([ok = std::move(ok), cancel = std::move(cancel)](bool matched) {
            if (matched)
                ok();
            else
                cancel();
        });
    }
};

class ConfigureJob : public ProgramStateTest {
protected:
    static void SetUpTestSuite()
    {
        // Loaded once for the whole suite. AppRes supplies message texts such as
        // cannotfindverinfmsg that the first test compares against.
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // mkdtemp fills in the XXXXXX in place, so the template must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/ortel-job-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directory(dir_ + "/lib");
        // A link rather than a copy puts the device's description file in the library folder.
        // LibPath then points there, and the "no description file" message quotes that path.
        fs::create_symlink(Data + "/dsc/router-full.DSC", dir_ + "/lib/router-full.DSC");
        ProgramSettings().LibPath = dir_ + "/lib";
        ProgramSettings().UserLevel = 1;
        g_views = &views_;
        dialogUi_ = std::make_unique<ScriptConfigDialogUi>();
        // Every dialog that is realized gets a CountingView, so popups and popdowns are counted
        // for all jobs.
        dialogUi_->realize = [](ConfigDialog& d) { d.View = std::make_unique<CountingView>(); };
        SetConfigJobUi(&boxes_);
        SetDescMessageSink([](const std::string&) {});
        // The sysinfo request stands in for the device check. It counts calls in checks_ and
        // answers with sysinfo_; an empty sysinfo_ makes the check fail.
        TestDeviceWork().requestSysinfo = [this](const DevicePtr&, std::string& text, int) {
            ++checks_;
            text = sysinfo_;
            return text.empty() ? SysinfoResult::kFailed : SysinfoResult::kAnswered;
        };
    }
    void TearDown() override
    {
        // Closes dialogs that a test left open before the UI hooks are removed, so no job outlives
        // its test.
        for (ConfigJob* job : OpenConfigJobs())
            CloseConfigJob(*job->Dialog, *job);
        dialogUi_.reset();
        SetConfigJobUi(nullptr);
        SetDescMessageSink(nullptr);
        TestDeviceWork().requestSysinfo = nullptr;
        fs::remove_all(dir_);
        ProgramStateTest::TearDown();
    }

    // The name and password must match those that Device() sets, or the login fails. The config
    // text is what a test later expects to see written back.
    sim::ConsoleOptions Console() const
    {
        sim::ConsoleOptions o;
        o.name = "lab";
        o.password = "s3cret";
        o.config = ReadFile(Data + "/cfg/router-full.cfg");
        return o;
    }
    DevicePtr Device(const std::string& port)
    {
        // The device has no address and uses the console's pseudo-terminal as its port. Its name,
        // device name and firmware agree with sysinfo_ so that the check accepts it.
        DevicePtr d = TestDevice("lab", "", port);
        d->Password = "s3cret";
        d->State = eDevState_Ok;
        d->FullDeviceName = "ORTEL R4100";
        d->FirmVersion = "4.21";
        d->FirmDate = "12.03.2001";
        d->FeatureWord = 0x12;
        AddDevice(d, false);
        return d;
    }
    // Configures the device; the job whose dialog came up.
    ConfigJob* Open(const DevicePtr& d)
    {
        // Expects the done callback to have run exactly once by the time ConfigureDevice returns.
        // The newest open job is taken as the one this call opened.
        int done = 0;
        ConfigureDevice(d, [&] { ++done; });
        EXPECT_EQ(done, 1);
        auto jobs = OpenConfigJobs();
        return jobs.empty() ? nullptr : jobs.back();
    }
    ConfigField* Field(ConfigJob& job, const char* id)
    {
        // Looks up a field by its SNMP id with index 1.
        return FindConfigField(*job.Dialog, MakeSNMPid(id), 1);
    }

    std::string dir_;
    ViewLog views_;
    ScriptBoxes boxes_;
    std::unique_ptr<ScriptConfigDialogUi> dialogUi_;
    int checks_ = 0;
    // Kept consistent with Device(); a test clears it to make the check fail.
    std::string sysinfo_ = "name: lab\ndevice: ORTEL R4100\nversion: 4.21 / 12.03.2001\n";
};

TEST_F(ConfigureJob, TextWithoutFirstLineOrDescription)
{
    // Three rejected texts: one with no header line, an empty one, and one whose header names a
    // device that has no description file in the library folder. Each gives one error box, a null
    // result and no job.
    DevicePtr d = TestDevice("lab", "10.0.0.9");
    EXPECT_EQ(ConfigDevice2(d, "  1.1.1 = x\r\n"), nullptr);
    EXPECT_EQ(ConfigDevice2(d, ""), nullptr);
    EXPECT_EQ(ConfigDevice2(d, "[ORTEL Z9] v7.0 / 1.1.2000\r\n  1.1.1 = x\r\n"), nullptr);
    EXPECT_EQ(boxes_.errors, (std::vector<std::string>{
                                 AppRes.cannotfindverinfmsg, AppRes.cannotfindverinfmsg,
                                 "No description file for ORTEL Z9, firmware version 7.0.\n"
                                 "Library folder searched: " + ProgramSettings().LibPath,
                             }));
    EXPECT_TRUE(OpenConfigJobs().empty());
}

TEST_F(ConfigureJob, UnchangedOkWritesTheDevicesOwnConfigurationAndChecksAfterTwentySeconds)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = Device(console.Path());
    // Created before the job opens so that it catches the re-check timer the job queues.
    FakeTimer timer;
    ConfigJob* job = Open(d);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->Dialog->Title, "lab");
    EXPECT_EQ(views_.popups, 1);

    ConfigDialogOK(*job->Dialog);
    EXPECT_EQ(views_.popdowns, 1);
    EXPECT_TRUE(boxes_.confirmations.empty());  // the password did not change
    // Waits until the console has recorded one completed write.
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    std::vector<std::string> want = Lines(ReadFile(Data + "/cfg/router-full.cfg"));
    // The first recorded line is empty, because it is the line end that follows the write command.
    want.insert(want.begin(), "");  // the command's own line end
    EXPECT_EQ(console.Record().written, want);
    EXPECT_GT(boxes_.progressShown, 0);

    // The re-check waits 20 seconds on the main loop, then the job ends.
    ASSERT_EQ(timer.due.size(), 1u);
    EXPECT_EQ(timer.due[0].first, kRecheckAfterWriteMs);
    EXPECT_EQ(checks_, 0);
    EXPECT_EQ(OpenConfigJobs().size(), 1u);
    // Firing the timer runs one check, which ends the job. The password is unchanged because no
    // field was edited.
    timer.FireAll();
    EXPECT_EQ(checks_, 1);
    EXPECT_TRUE(OpenConfigJobs().empty());
    EXPECT_EQ(d->Password, "s3cret");
}

TEST_F(ConfigureJob, StatusBitChecksAtOnce)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = Device(console.Path());
    // With this status the check runs inside the OK handling, so no timer is queued and the job is
    // gone when OK returns.
    d->ConfigStatus = kRecheckAtOnceStatus;
    FakeTimer timer;
    ConfigJob* job = Open(d);
    ASSERT_NE(job, nullptr);
    ConfigDialogOK(*job->Dialog);
    EXPECT_EQ(checks_, 1);
    EXPECT_TRUE(timer.due.empty());
    EXPECT_TRUE(OpenConfigJobs().empty());
}

TEST_F(ConfigureJob, NewPasswordIsConfirmedAndTakenAfterTheWrite)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = Device(console.Path());
    // The check runs at once, so the job ends without a timer having to be fired.
    d->ConfigStatus = kRecheckAtOnceStatus;
    ConfigJob* job = Open(d);
    ASSERT_NE(job, nullptr);
    ConfigField* password = Field(*job, "1.1.4");
    ASSERT_NE(password, nullptr);
    ASSERT_TRUE(password->UserEdit("n3w"));

    // Cancel in the confirmation: back to the dialog, nothing written.
    ConfigDialogOK(*job->Dialog);
    ASSERT_EQ(boxes_.confirmations, std::vector<std::string>{"n3w"});
    // false stands for Cancel in the confirmation box.
    boxes_.openConfirmations.back()(false);
    EXPECT_EQ(views_.popups, 2);
    EXPECT_EQ(console.Record().writeconfigsDone, 0);
    EXPECT_EQ(password->GetActValProc(), "n3w");  // the edit is kept
    EXPECT_EQ(OpenConfigJobs().size(), 1u);

    // OK: the write logs in with the old password, the record then takes the new one.
    ConfigDialogOK(*job->Dialog);
    ASSERT_EQ(boxes_.openConfirmations.size(), 2u);
    boxes_.openConfirmations.back()(true);
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    sim::ConsoleRecord r = console.Record();
    EXPECT_EQ(r.refusals, 0);
    // The written configuration carries the new value in the same "  id = value" form as the
    // configuration file.
    EXPECT_NE(std::find(r.written.begin(), r.written.end(), "  1.1.4 = n3w"), r.written.end());
    // With no refusals the login used the old password; only after the write does the device
    // record take the new one.
    EXPECT_EQ(d->Password, "n3w");
    EXPECT_TRUE(OpenConfigJobs().empty());
}

TEST_F(ConfigureJob, FailedWriteShowsTheErrorAndTheDialogAgain)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = Device(console.Path());
    ConfigJob* job = Open(d);
    ASSERT_NE(job, nullptr);
    // An edit makes the configuration differ from the device's. The port is then moved to a path
    // that does not exist, so the write fails.
    ASSERT_TRUE(Field(*job, "1.1.2")->UserEdit("Cellar"));
    d->Port = dir_ + "/no-such-port";
    ConfigDialogOK(*job->Dialog);
    ASSERT_EQ(boxes_.errors.size(), 1u);
    EXPECT_EQ(views_.popups, 2);
    ASSERT_EQ(OpenConfigJobs().size(), 1u);
    EXPECT_EQ(Field(*job, "1.1.2")->GetActValProc(), "Cellar");
    EXPECT_EQ(checks_, 0);

    // The dialog's Cancel ends it unwritten.
    ConfigDialogCancel(*job->Dialog);
    EXPECT_TRUE(OpenConfigJobs().empty());
}

TEST_F(ConfigureJob, ErasedDeviceIsWrittenButNeitherUpdatedNorChecked)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = Device(console.Path());
    FakeTimer timer;
    ConfigJob* job = Open(d);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(Field(*job, "1.1.4")->UserEdit("n3w"));
    // The device is removed while its dialog is open; the job still writes but then skips the
    // password update and the check.
    RemoveDevice(d);
    ASSERT_TRUE(d->Removed);
    ConfigDialogOK(*job->Dialog);
    // at(0) fails loudly if no confirmation was asked for.
    boxes_.openConfirmations.at(0)(true);
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    EXPECT_EQ(d->Password, "s3cret");
    EXPECT_TRUE(timer.due.empty());
    EXPECT_EQ(checks_, 0);
    EXPECT_TRUE(OpenConfigJobs().empty());
}

// One dialog per device: Configure while the dialog is open raises it and
// reads nothing (the step ends at once, so a batch goes on); so does
// Configure while the new password is being confirmed.  Once written, the
// job only waits for the check: Configure reads again.
TEST_F(ConfigureJob, ConfigureOfADeviceWhoseDialogIsOpenRaisesIt)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = Device(console.Path());
    FakeTimer timer;
    // Counts readconfig commands in a fresh snapshot of the console record on each call.
    auto reads = [&] {
        const auto commands = console.Record().commands;
        return std::count_if(commands.begin(), commands.end(),
                             [](const std::string& c) { return c.find("readconfig") != std::string::npos; });
    };
    ConfigJob* job = Open(d);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(reads(), 1);
    // A second Configure returns the same job and shows its dialog once more instead of reading
    // again.
    EXPECT_EQ(Open(d), job);
    EXPECT_EQ(OpenConfigJobs().size(), 1u);
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(views_.popups, 2);  // raised

    ASSERT_TRUE(Field(*job, "1.1.4")->UserEdit("n3w"));
    ConfigDialogOK(*job->Dialog);
    ASSERT_EQ(boxes_.openConfirmations.size(), 1u);
    EXPECT_EQ(Open(d), job);
    EXPECT_EQ(views_.popups, 2);  // the confirmation is up, not the dialog
    boxes_.openConfirmations.back()(true);
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    ASSERT_EQ(OpenConfigJobs().size(), 1u);  // waiting for the check
    EXPECT_EQ(job->State, ConfigJob::Stage::kWritten);
    // The record took "n3w" after the write, but the simulated console still accepts only its own
    // password. Without this reset the new read could not log in.
    d->Password = "s3cret";  // the simulated console keeps its own
    ConfigJob* again = Open(d);
    EXPECT_NE(again, job);
    EXPECT_EQ(OpenConfigJobs().size(), 2u);
    EXPECT_EQ(reads(), 2);
}

TEST_F(ConfigureJob, ADeviceThatFailsItsCheckIsSkipped)
{
    // A device in the bad state is checked before anything else. Because sysinfo_ is empty the
    // check fails, the step ends and no dialog opens.
    DevicePtr d = TestDevice("gone", "", dir_ + "/no-such-port");
    d->State = eDevState_Bad;
    AddDevice(d, false);
    sysinfo_.clear();  // the check fails
    int done = 0;
    ConfigureDevice(d, [&] { ++done; });
    EXPECT_EQ(checks_, 1);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(OpenConfigJobs().empty());
}

TEST_F(ConfigureJob, PrintReachesItsHookOncePerMarkedDevice)
{
    std::vector<std::string> printed;
    for (const char* name : {"a", "b", "c"}) {
        DevicePtr d = TestDevice(name, "10.0.0.9");
        d->Marked = true;
        AddDevice(d, false);
    }
    FakeTimer timer;
    // The hook records each device and hands the token back, and NextMarkedDevice moves the queue
    // on to the next marked device.
    TestMarkedOperations().printDevice = [&](const DevicePtr& d, QueueToken token) {
        printed.push_back(d->NameText());
        NextMarkedDevice(token);
    };
    PrintMarked();
    // Fires until a pass runs no timer, since each step may queue the next one on the main loop.
    while (timer.FireAll() > 0) {
    }
    EXPECT_EQ(printed, (std::vector<std::string>{"a", "b", "c"}));

    // Without a print dialog nothing waits, even with the configure job wired.
    TestMarkedOperations().printDevice = nullptr;
    // With the print hook cleared, print is not offered; after PrintMarked the queue is left idle.
    WireQueueSteps();
    EXPECT_FALSE(MarkedOperations().Provides(MarkedOperationUi::kPrint));
    PrintMarked();
    while (timer.FireAll() > 0) {
    }
    EXPECT_FALSE(MarkedQueueBusy());
}

TEST(DeviceAddressAfterAWrite, TheBestUnicastMatch)
{
    // One row per case: the old address, the addresses the device reports, and the address
    // expected to be chosen, or none.
    struct Case {
        std::string old;
        std::vector<std::string> addrs;
        std::optional<std::string> chosen;
    } cases[] = {
        {"192.168.1.5", {"10.0.0.1", "192.168.1.7"}, "192.168.1.7"},
        {"192.168.1.5", {"192.168.1.7", "192.168.1.6"}, "192.168.1.7"},  // the first of the best
        {"192.168.1.5", {"10.0.0.1", "192.168.1.5", "192.168.1.4"}, "192.168.1.5"},  // the old one stays
        {"192.168.1.5", {"0.0.0.0", "255.255.255.255"}, std::nullopt},
        {"255.255.255.254", {"255.255.255.255", "10.0.0.1"}, "10.0.0.1"},
        {"224.0.0.5", {"224.0.0.6", "239.1.1.1"}, std::nullopt},  // multicast never
        {"192.168.1.5", {"63.87.254.250"}, std::nullopt},  // not one bit in common
        {"192.168.1.5", {}, std::nullopt},
        {"192.168.1.5", {"", "x.y", "10.0.0.300"}, std::nullopt},
        {"", {"10.0.0.1"}, std::nullopt},
    };
    // Streams the old address with any failure so that the failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDeviceAddress(c.old, c.addrs), c.chosen) << c.old;
}

}  // namespace

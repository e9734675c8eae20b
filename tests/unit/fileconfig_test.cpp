// The configuration-file dialog and new configurations without a display: a
// scripted dialog, device consoles on pseudo-terminals for saving and
// loading, and the marked-device queue on a timer fired by hand.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/confedit.h"
#include "config/descmessages.h"
#include "config/newconf.h"
#include "device/conftransfer.h"
#include "device/headers.h"
#include "device/options.h"
#include "device/queue.h"
#include "tests/support/program_state.h"
#include "tests/unit/test_files.h"
#include "tests/sim/console_sim.h"
#include "tests/unit/conftransfer_script.h"
#include "tests/unit/fake_timer.h"
#include "tests/unit/run_command.h"
#include "tests/unit/test_devices.h"
#include "ui/fileconfig.h"
#include "ui/printjob.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
using testfiles::WriteFile;
// The test data directory, fixed at build time; SetUp points LibPath at its newlib.
const std::string Data = ORTEL_TEST_DATA;

// Records every title and directory shown. showing holds the current title and is cleared by
// HideDialog. bells counts calls to Bell.
class ScriptFileDialog : public FileConfigUi {
public:
    std::vector<std::string> titles, directories;
    // The title of the dialog on screen, if it is shown.
    std::optional<std::string> showing;
    int bells = 0, hidden = 0;
    void ShowDialog(const std::string& title, const std::string& directory) override
    {
        titles.push_back(title);
        directories.push_back(directory);
        showing = title;
    }
    void HideDialog() override
    {
        ++hidden;
        showing.reset();
    }
    // Shown to save a device's configuration.
    bool Saving() const { return showing && showing->starts_with(FormatText(AppRes.confformsg, AppRes.savestring, "")); }
    void Bell() override { ++bells; }
};

class FileConfig : public ProgramStateTest {
protected:
    // The resources are loaded once for the whole suite, because the titles and messages compared
    // in the tests come from AppRes.
    static void SetUpTestSuite()
    {
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // mkdtemp replaces the XXXXXX in tmpl in place, giving each test a new directory.
        char tmpl[] = "/tmp/ortel-fileconf-XXXXXX";
        dir_ = mkdtemp(tmpl);
        ProgramSettings().LibPath = Data + "/newlib";
        SetFileConfigUi(&dialog_);
        SetConfigTransferUi(&transfer_);
        SetPrintUi(&print_);
        // A fixed clock, so file headers written by the program can be compared with ortel-probe
        // output made with the same clock.
        SetProgramClock(conftest::AtFeb2003());
        SetDescMessageSink([](const std::string&) {});
        SetNewConfUi(&newConf_);
    }
    // Ends the file dialog, the print job, the open edits and the new configurations while the
    // script UIs are still installed, then unhooks them.
    void TearDown() override
    {
        FileConfigCancel();
        PrintCancel();
        for (ConfFileEdit* e : OpenConfigEdits())
            CloseEditedConfig(*e->Dialog, *e);
        for (NewConfEdit* e : OpenNewConfigs())
            FreeNewConfEdit(*e);
        SetNewConfUi(nullptr);
        SetFileConfigUi(nullptr);
        SetConfigTransferUi(nullptr);
        SetPrintUi(nullptr);
        SetDescMessageSink(nullptr);
        fs::remove_all(dir_);
        ProgramStateTest::TearDown();
    }

    // A simulated console with password s3cret whose configuration sets 1.1.1 to the device name,
    // so each saved file shows which device it came from.
    std::unique_ptr<sim::ConsoleSim> Console(const std::string& name)
    {
        sim::ConsoleOptions o;
        o.name = name;
        o.password = "s3cret";
        o.config = "[ORTEL R4100] v4.21 / 12.03.2001\n  1.1.1 = " + name + "\n";
        return std::make_unique<sim::ConsoleSim>(o);
    }
    // The device type and firmware match the console's "[ORTEL R4100] v4.21" line. The password
    // defaults to the console's own.
    DevicePtr Device(const sim::ConsoleSim& console, const std::string& name, const std::string& password = "s3cret")
    {
        DevicePtr d = TestDevice(name, "", console.Path());
        d->Password = password;
        d->State = eDevState_Ok;
        d->FullDeviceName = "ORTEL R4100";
        d->FirmVersion = "4.21";
        AddDevice(d, false);
        return d;
    }

    std::string dir_;
    ScriptFileDialog dialog_;
    conftest::ScriptUi transfer_;
    // Counts the print dialogs shown.
    struct PrintScript : PrintUi {
        std::vector<std::string> titles;
        void ShowDialog(const std::string& title, bool, const std::string&) override { titles.push_back(title); }
    } print_;
    // The file dialog takes an edited new configuration; its errors are kept.
    struct NewConfScript : NewConfUi {
        std::vector<std::string>& errors;
        std::vector<std::string> shown;
        explicit NewConfScript(std::vector<std::string>& e) : errors(e) {}
        void ShowList(const DSCCatalog& catalog) override { shown = catalog.EnumNames; }
        // ChooseFile passes the edited configuration straight to the save file dialog.
        void ChooseFile(NewConfEdit& edit) override { Start_SaveNewConfig_Dialog(edit); }
        void ShowError(const std::string& text) override { errors.push_back(text); }
    };
    std::vector<std::string> errors_;
    NewConfScript newConf_{errors_};
};

TEST_F(FileConfig, ThreeMarkedDevicesSaveInOrderOneAfterThePrompt)
{
    std::vector<std::unique_ptr<sim::ConsoleSim>> consoles;
    for (const char* name : {"alpha", "beta", "gamma"}) {
        consoles.push_back(Console(name));
        // beta gets the wrong password "old", so exactly one password prompt is expected;
        // typedPassword answers it.
        DevicePtr d = Device(*consoles.back(), name, std::string(name) == "beta" ? "old" : "s3cret");
        d->Marked = true;
    }
    transfer_.typedPassword = "s3cret";
    // Each device's save step ends by handing the queue token to NextMarkedDevice, which moves on
    // to the next marked device.
    MarkedOperations.SaveConfigOfDevice = [](const DevicePtr& device, QueueToken token) {
        SaveConfigStep(device, [token] { NextMarkedDevice(token); });
    };
    FakeTimer timer;
    SaveConfigOfMarked();
    std::vector<std::string> order;
    // At most 20 rounds. A save dialog on screen is answered with a file named after the last word
    // of its title, and the loop stops once the queue is idle.
    for (int round = 0; round < 20; ++round) {
        timer.FireAll();
        if (dialog_.Saving()) {
            std::string name = dialog_.titles.back().substr(dialog_.titles.back().rfind(' ') + 1);
            order.push_back(name);
            FileConfigOK(dir_ + "/" + name + ".rdx", dir_);
        }
        if (!MarkedQueueBusy())
            break;
    }
    // Clears the hooks so later tests start without them.
    MarkedOperations = {};
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(dialog_.titles.front(), "Save configuration of alpha");
    EXPECT_EQ(transfer_.passwordsAsked, 1);
    for (const char* name : {"alpha", "beta", "gamma"})
        EXPECT_NE(ReadFile(dir_ + "/" + name + ".rdx").find(std::string("1.1.1 = ") + name), std::string::npos)
            << name;
    EXPECT_FALSE(MarkedQueueBusy());
    // The next opening, in any mode, starts where the last file was chosen.
    StartEditConfigFile();
    EXPECT_EQ(dialog_.directories.back(), dir_);
}

TEST_F(FileConfig, LoadingAnotherTypeAsksOnce)
{
    auto console = Console("alpha");
    DevicePtr d = Device(*console, "alpha");
    const std::string other = dir_ + "/other.rdx";
    // The header names firmware 1.0 and the type line names ORTEL A220, so the type does not match
    // the device.
    WriteFile(other, DeviceSaveHeader("x", {1, 2, 2003}, "1.0", -1, 0) + "[ORTEL A220] v1.0 / x\r\n  1.1.1 = y\r\n");
    int steps = 0;
    Start_FileConfig_Dialog(d, true, [&] { ++steps; });
    EXPECT_EQ(dialog_.titles.back(), "Load configuration of alpha");
    // answerMismatch is false here, so the type question is cancelled: the step ends and the
    // device is never logged in.
    FileconfGotName(other, dir_);  // Cancel in the question
    EXPECT_EQ(transfer_.Mismatches(), 1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(console->Record().logins, 0);

    transfer_.answerMismatch = true;
    Start_FileConfig_Dialog(d, true, [&] { ++steps; });
    FileconfGotName(other, dir_);
    EXPECT_EQ(transfer_.Mismatches(), 2);
    EXPECT_EQ(steps, 2);
    ASSERT_TRUE(console->WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    // The file's lines are written under the device's own type line, with an empty first line
    // before it.
    EXPECT_EQ(console->Record().written, (std::vector<std::string>{"", "[ORTEL R4100] v4.21", "  1.1.1 = y"}));

    // Equal but for case: loaded without a question, under the device's type line.
    const std::string lower = dir_ + "/lower.rdx";
    WriteFile(lower, DeviceSaveHeader("x", {1, 2, 2003}, "4.21", -1, 0) + "[ortel r4100] v4.21 / x\r\n  1.1.1 = z\r\n");
    Start_FileConfig_Dialog(d, true, [&] { ++steps; });
    FileconfGotName(lower, dir_);
    EXPECT_EQ(transfer_.Mismatches(), 2);
    ASSERT_TRUE(console->WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 2; }));
    EXPECT_EQ(console->Record().written.back(), "  1.1.1 = z");
}

// Loading a file of another type onto the marked devices: the question comes
// for each; Cancel leaves its device unloaded and the queue goes on to the
// next marked device, OK loads under the device's own type line.
TEST_F(FileConfig, TypeQuestionOnTheMarkedDevicesCancelGoesOnOkLoads)
{
    // Two marked devices; the queue passes each one to RestoreConfigStep.
    std::vector<std::unique_ptr<sim::ConsoleSim>> consoles;
    for (const char* name : {"alpha", "beta"}) {
        consoles.push_back(Console(name));
        Device(*consoles.back(), name)->Marked = true;
    }
    const std::string other = dir_ + "/other.rdx";
    WriteFile(other, DeviceSaveHeader("x", {1, 2, 2003}, "1.0", -1, 0) + "[ORTEL A220] v1.0 / x\r\n  1.1.1 = y\r\n");
    MarkedOperations.RestoreConfigOfDevice = [](const DevicePtr& device, QueueToken token) {
        RestoreConfigStep(device, [token] { NextMarkedDevice(token); });
    };
    FakeTimer timer;
    RestoreConfigOfMarked();
    std::vector<std::string> order;
    for (int round = 0; round < 20 && MarkedQueueBusy(); ++round) {
        timer.FireAll();
        // kLoad means a load dialog is waiting for a file name. The device name is the last word
        // of its title.
        if (FileConfigMode() == FileConfMode::kLoad) {
            const std::string name = dialog_.titles.back().substr(dialog_.titles.back().rfind(' ') + 1);
            order.push_back(name);
            transfer_.answerMismatch = name == "beta";  // Cancel for alpha, OK for beta
            FileconfGotName(other, dir_);
        }
    }
    MarkedOperations = {};
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "beta"}));
    // Two type questions are expected, but only beta gets a transfer wait.
    EXPECT_EQ(transfer_.log, (std::vector<std::string>{"mismatch ORTEL R4100", "mismatch ORTEL R4100",
                                                       "wait " + FormatText(AppRes.transconftomsg, "beta")}));
    EXPECT_FALSE(MarkedQueueBusy());
    ASSERT_TRUE(consoles[1]->WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    EXPECT_EQ(consoles[1]->Record().written, (std::vector<std::string>{"", "[ORTEL R4100] v4.21", "  1.1.1 = y"}));
    EXPECT_EQ(consoles[0]->Record().logins, 0);
    EXPECT_EQ(consoles[0]->Record().writeconfigsDone, 0);
}

// A file that cannot be read, or has no complete header, gets its error at
// once in Restore, Edit and Print: no type question, no print destination.
// Only a readable file of another type asks.
TEST_F(FileConfig, UnreadableFilesGetTheirErrorBeforeAnyQuestion)
{
    // Counts print dialogs and keeps print errors; it replaces print_ for this test.
    struct RecordingPrint : PrintUi {
        std::vector<std::string> errors;
        int dialogs = 0;
        void ShowDialog(const std::string&, bool, const std::string&) override { ++dialogs; }
        void ShowError(const std::string& text) override { errors.push_back(text); }
    } print;
    SetPrintUi(&print);
    auto console = Console("alpha");
    DevicePtr d = Device(*console, "alpha");
    // A directory named like a configuration file, a file without a header, one of another type,
    // and a path that is never created.
    const std::string directory = dir_ + "/folder.rdx";
    fs::create_directory(directory);
    const std::string headerless = dir_ + "/plain.rdx";
    WriteFile(headerless, "(Configuration of 'x' from 01.02.2003)\r\n  1.1.1 = y\r\n");
    const std::string other = dir_ + "/other.rdx";
    WriteFile(other, DeviceSaveHeader("x", {1, 2, 2003}, "1.0", -1, 0) + "[ORTEL A220] v1.0 / x\r\n  1.1.1 = y\r\n");
    const std::string missing = dir_ + "/missing.rdx";
    struct Case {
        std::string path;
        // An empty restoreReason marks the case where the type question comes and nothing else is
        // checked.
        std::string restoreReason;  // empty: the type question comes
        std::string editError;
    } cases[] = {
        {missing, FormatText(AppRes.loaderrormsg, std::strerror(ENOENT)),
         FormatText(AppRes.cannotopenmsg, missing.c_str())},
        {directory, FormatText(AppRes.loaderrormsg, std::strerror(EISDIR)),
         FormatText(AppRes.cannotopenmsg, directory.c_str())},
        {headerless, AppRes.cannotfindverinfmsg, AppRes.cannotfindverinfmsg},
        {other, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        transfer_.log.clear();
        int steps = 0;
        Start_FileConfig_Dialog(d, true, [&] { ++steps; });
        FileconfGotName(c.path, dir_);
        EXPECT_EQ(steps, 1);
        // The readable file of another type asks the question, and the edit and print checks are
        // skipped for it.
        if (c.restoreReason.empty()) {
            EXPECT_EQ(transfer_.log, std::vector<std::string>{"mismatch ORTEL R4100"});
            continue;
        }
        // An unreadable file gives the transfer error naming the device and the reason, with no
        // question.
        EXPECT_EQ(transfer_.Mismatches(), 0);
        EXPECT_EQ(transfer_.log, (std::vector<std::string>{
                                     "error " + FormatText(AppRes.nottransconftomsg, "alpha", c.restoreReason.c_str())}));

        transfer_.log.clear();
        StartEditConfigFile();
        FileconfGotName(c.path, dir_);
        EXPECT_EQ(transfer_.log, std::vector<std::string>{"edit-error " + c.editError});
        EXPECT_TRUE(OpenConfigEdits().empty());

        print.errors.clear();
        print.dialogs = 0;
        StartPrintConfigFile();
        FileconfGotName(c.path, dir_);
        EXPECT_EQ(print.errors, std::vector<std::string>{c.editError});
        // The print dialog count stays 0 because the error comes before any print job is set up.
        EXPECT_EQ(print.dialogs, 0);  // no print job: its dialog never showed
    }
    EXPECT_EQ(console->Record().logins, 0);
}

TEST_F(FileConfig, OkWithoutAFileKeepsTheDialogForTheSameDevice)
{
    auto console = Console("alpha");
    DevicePtr d = Device(*console, "alpha");
    int steps = 0;
    Start_FileConfig_Dialog(d, false, [&] { ++steps; });
    // OK with no file name rings the bell and keeps the same save dialog; the step ends only at
    // Cancel.
    FileConfigOK(std::nullopt, dir_);
    EXPECT_EQ(dialog_.bells, 1);
    EXPECT_EQ(dialog_.showing, "Save configuration of alpha");
    EXPECT_EQ(steps, 0);
    FileConfigCancel();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(dialog_.showing);
}

TEST_F(FileConfig, FileLabelText)
{
    const std::string saved = dir_ + "/saved.rdx";
    WriteFile(saved, DeviceSaveHeader("gw", {5, 3, 2024}, "4.21", -1, 0) + "[ORTEL R4100] v4.21 / x\r\n");
    const std::string plain = dir_ + "/plain.rdx";
    WriteFile(plain, "  1.1.1 = x\r\n");
    const std::string fifo = dir_ + "/fifo.rdx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The header date 5 March 2024 is shown as 03/05/2024.
    EXPECT_EQ(ConfigFileInfo(saved), FormatText(AppRes.conffrommsg, "03/05/2024"));  // the locale's date form
    // A file without a header, a FIFO and a missing file each give a single space. The FIFO is not
    // opened in a way that waits for a writer.
    EXPECT_EQ(ConfigFileInfo(plain), " ");
    EXPECT_EQ(ConfigFileInfo(fifo), " ");  // at once, not waiting for a writer
    EXPECT_EQ(ConfigFileInfo(dir_ + "/missing.rdx"), " ");
}

TEST_F(FileConfig, EditAndPrintModesOpenTheirOperations)
{
    const std::string saved = dir_ + "/new.rdx";
    // ortel-probe writes a new configuration file for the R4200 type, used below as an existing
    // saved file.
    ASSERT_EQ(RunShell(std::string(ORTEL_PROBE) + " newconfig --libpath " + ProgramSettings().LibPath +
                       " --name 'ORTEL R4200 1.3' --out " + saved)
                  .status,
              0);
    StartEditConfigFile();
    EXPECT_EQ(dialog_.titles.back(), AppRes.confeditmsg);
    FileconfGotName(saved, dir_);
    ASSERT_EQ(OpenConfigEdits().size(), 1u);
    EXPECT_EQ(OpenConfigEdits()[0]->Path, saved);

    StartPrintConfigFile();
    EXPECT_EQ(dialog_.titles.back(), AppRes.confprintmsg);
    FileconfGotName(saved, dir_);
    EXPECT_EQ(print_.titles, std::vector<std::string>{AppRes.printfiletitle});
}

// A new configuration from the list to the file, as ortel-probe newconfig
// writes it for the same changes.
TEST_F(FileConfig, NewConfigurationFromTheListToTheFile)
{
    // A reference, so it follows each new list that ShowList stores.
    const std::vector<std::string>& shown = newConf_.shown;
    Start_NewConf_Dialog();
    // The list shown must match ortel-probe's catalog list, one name per line.
    CommandRun list = RunShell(std::string(ORTEL_PROBE) + " catalog list --libpath " + ProgramSettings().LibPath);
    std::vector<std::string> listed;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);)
        listed.push_back(line);
    EXPECT_EQ(shown, listed);
    EXPECT_EQ(NewConfChoose(-1), nullptr);  // nothing chosen: nothing happens

    Start_NewConf_Dialog();
    auto at = std::find(shown.begin(), shown.end(), "ORTEL R4200 1.3");
    ASSERT_NE(at, shown.end());
    NewConfEdit* edit = NewConfChoose(static_cast<int>(at - shown.begin()));
    ASSERT_NE(edit, nullptr);
    // Field 1.1.2 is the one that ortel-probe sets with Location=Cellar further down.
    ConfigField* location = FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1);
    ASSERT_TRUE(location && location->UserEdit("Cellar"));
    // OK in the configuration dialog opens the file dialog for the new configuration.
    ConfigDialogOK(*edit->Dialog);
    EXPECT_EQ(dialog_.showing, AppRes.confnewmsg);
    EXPECT_EQ(dialog_.titles.back(), AppRes.confnewmsg);

    // A failing write: the box, then the file dialog again with the edits.
    const std::string path = dir_ + "/new.rdx";
    // With SIGXFSZ ignored, a write past the 20-byte file size limit fails with EFBIG and does not
    // kill the test. The limit is put back right after the one write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    FileconfGotName(path, dir_);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(errors_, std::vector<std::string>{FormatText(AppRes.writeerrormsg, std::strerror(EFBIG))});
    EXPECT_EQ(dialog_.showing, AppRes.confnewmsg);
    // The failed write leaves no file, and the file dialog is shown again with the edits kept.
    EXPECT_FALSE(fs::exists(path));

    FileconfGotName(path, dir_);
    EXPECT_TRUE(OpenNewConfigs().empty());
    const std::string probe = dir_ + "/probe.rdx";
    // ortel-probe builds the same configuration with the same change and a fixed clock, so the two
    // files must be byte for byte equal.
    ASSERT_EQ(RunShell(std::string(ORTEL_PROBE) + " newconfig --libpath " + ProgramSettings().LibPath +
                       " --name 'ORTEL R4200 1.3' --set Location=Cellar --out " + probe +
                       " --clock '2003-02-01 12:00:00'")
                  .status,
              0);
    EXPECT_EQ(ReadFile(path), ReadFile(probe));

    // Cancel in the file dialog gives the new configuration up; the next one
    // starts from INIT_DATA again.
    Start_NewConf_Dialog();
    edit = NewConfChoose(static_cast<int>(at - shown.begin()));
    location = FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1);
    ASSERT_TRUE(location->UserEdit("Attic"));
    ConfigDialogOK(*edit->Dialog);
    // Cancel in the file dialog discards the new configuration, so the next choice starts with the
    // field empty.
    FileConfigCancel();
    EXPECT_TRUE(OpenNewConfigs().empty());
    Start_NewConf_Dialog();
    edit = NewConfChoose(static_cast<int>(at - shown.begin()));
    EXPECT_EQ(FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1)->GetActValProc(), "");
}

TEST_F(FileConfig, ANewConfigurationWaitsWhileTheDialogServesAnotherUse)
{
    Start_NewConf_Dialog();
    const std::vector<std::string>& names = newConf_.shown;
    auto at = std::find(names.begin(), names.end(), "ORTEL R4200 1.3");
    NewConfEdit* edit = NewConfChoose(static_cast<int>(at - names.begin()));
    ASSERT_NE(edit, nullptr);
    // The print dialog takes the file dialog first, so the new configuration's OK has to wait.
    StartPrintConfigFile();
    ConfigDialogOK(*edit->Dialog);
    EXPECT_EQ(dialog_.showing, AppRes.confprintmsg);
    // Cancelling the print dialog shows the waiting new-configuration dialog, which then saves
    // normally.
    FileConfigCancel();
    EXPECT_EQ(dialog_.showing, AppRes.confnewmsg);
    FileconfGotName(dir_ + "/waited.rdx", dir_);
    EXPECT_TRUE(fs::exists(dir_ + "/waited.rdx"));
}

// Saving and loading asked for while the dialog serves another use wait
// their turn; a device erased while waiting only ends its step.
TEST_F(FileConfig, SaveAndLoadWaitTheirTurn)
{
    auto alpha = Console("alpha");
    auto beta = Console("beta");
    auto gamma = Console("gamma");
    DevicePtr a = Device(*alpha, "alpha");
    DevicePtr b = Device(*beta, "beta");
    DevicePtr c = Device(*gamma, "gamma");
    int stepsA = 0, stepsB = 0, stepsC = 0;
    // The edit dialog holds the file dialog, so the save and load requests for the three devices
    // wait in order behind it.
    StartEditConfigFile();
    Start_FileConfig_Dialog(a, false, [&] { ++stepsA; });
    Start_FileConfig_Dialog(b, true, [&] { ++stepsB; });
    Start_FileConfig_Dialog(c, false, [&] { ++stepsC; });
    EXPECT_EQ(dialog_.titles, std::vector<std::string>{AppRes.confeditmsg});
    // gamma is marked removed while it waits. Its turn later ends its step without showing a
    // dialog.
    c->Removed = true;

    FileConfigCancel();
    EXPECT_EQ(dialog_.showing, "Save configuration of alpha");
    EXPECT_EQ(dialog_.titles.back(), "Save configuration of alpha");
    FileConfigCancel();
    EXPECT_EQ(stepsA, 1);
    EXPECT_EQ(dialog_.showing, "Load configuration of beta");
    EXPECT_EQ(dialog_.titles.back(), "Load configuration of beta");
    FileConfigCancel();
    EXPECT_EQ(stepsB, 1);
    EXPECT_EQ(stepsC, 1);  // gone meanwhile: its step ends, no dialog
    EXPECT_FALSE(dialog_.showing);
    // Three dialogs in all: edit, save for alpha and load for beta.
    EXPECT_EQ(dialog_.titles.size(), 3u);
}

}  // namespace

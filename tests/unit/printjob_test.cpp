// Print jobs without a display: a scripted dialog, a device console on a
// pseudo-terminal for the device job, real shell commands and files as
// destinations.  The documents are compared with ortel-probe's printout of
// the same configuration and checked with Ghostscript.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/field.h"
#include "device/conftransfer.h"
#include "device/extcmd.h"
#include "device/options.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "tests/support/program_state.h"
#include "tests/unit/conftransfer_script.h"
#include "tests/unit/test_files.h"
#include "tests/sim/console_sim.h"
#include "tests/unit/fake_timer.h"
#include "tests/unit/run_command.h"
#include "tests/unit/test_devices.h"
#include "ui/printjob.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
using testfiles::WriteFile;
// Root of the fixture files; the DSC library link, the system information and the configuration
// below all come from it.
const std::string Data = ORTEL_TEST_DATA;
// The printouts' clock: the probe is given the same time.
const char kClock[] = "2003-02-01 12:00:00";
using conftest::Feb2003;

// Our children that have ended but were never collected.
int Zombies()
{
    int n = 0;
    std::string self = std::to_string(getpid());
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::string stat = ReadFile(e.path().string() + "/stat");
        // The command name in /proc/<pid>/stat is in parentheses and may itself hold spaces or
        // ')', so the search runs from the end; the state and the parent pid follow right after ")
        // ".
        std::size_t close = stat.rfind(')');
        // Entries whose stat text has no ')', such as the non-process entries of /proc, are passed
        // over.
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        // Only zombies whose parent is this process count, so other processes' leftovers cannot
        // fail a test.
        n += state == "Z" && ppid == self;
    }
    return n;
}

// The directory iterator holds a descriptor of its own while counting, so the result is only
// compared with another call, never with an absolute number.
int OpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Records every call the print code makes to its user interface, so tests can check titles,
// errors, bells and whether the dialog is still up.
class ScriptDialog : public PrintUi {
public:
    std::vector<std::string> titles, errors;
    int bells = 0, hidden = 0;
    // The dialog is on screen, waiting for an answer.
    bool showing = false;
    // The destination defaults the job offered in the most recent ShowDialog.
    bool lastToCommand = false;
    std::string lastCommand;

    void ShowDialog(const std::string& title, bool toCommand, const std::string& command) override
    {
        titles.push_back(title);
        lastToCommand = toCommand;
        lastCommand = command;
        showing = true;
    }
    void HideDialog() override
    {
        ++hidden;
        showing = false;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void Bell() override { ++bells; }
};

class Printing : public ProgramStateTest {
protected:
    static void SetUpTestSuite()
    {
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
        // A destination command that exits before reading everything, such as head -c 10, makes
        // the next write fail with an error instead of killing the test process.
        std::signal(SIGPIPE, SIG_IGN);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // mkdtemp fills in the XXXXXX in place; each test gets its own directory, which TearDown
        // removes.
        char tmpl[] = "/tmp/ortel-print-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directory(dir_ + "/lib");
        // The library holds only the router description, as a link, so the job and the probe read
        // the same DSC file.
        fs::create_symlink(Data + "/dsc/router-full.DSC", dir_ + "/lib/router-full.DSC");
        ProgramSettings().LibPath = dir_ + "/lib";
        SetPrintUi(&dialog_);
        SetProgramClock(conftest::AtFeb2003());
        SetDescMessageSink([](const std::string&) {});
    }
    void TearDown() override
    {
        // A job a test left open is cancelled while dialog_ is still attached, and only then is
        // the interface detached.
        PrintCancel();
        SetPrintUi(nullptr);
        SetDescMessageSink(nullptr);
        // Clears a PrintDevice hook such as the one ThreeMarkedDevicesCancelOnTheSecond installs,
        // so it cannot reach the next test.
        MarkedOperations = {};
        fs::remove_all(dir_);
        ProgramStateTest::TearDown();
    }

    // What ortel-probe prints for the fixture configuration.
    std::string ProbeDocument() const
    {
        // The probe gets the same library path, system information and configuration as the
        // simulated console, so its standard output is the reference document.
        CommandRun run = RunShell(std::string(ORTEL_PROBE) + " print --libpath " + ProgramSettings().LibPath +
                                  " --sysinfo " + Data + "/sysinfo/r4100-dial.txt --config " + Data +
                                  "/cfg/router-full.cfg --clock '" + kClock + "'");
        EXPECT_EQ(run.status, 0);
        return run.out;
    }
    // The device of the fixture's system information, on a console.
    DevicePtr Device(const std::string& port)
    {
        DevicePtr d = TestDevice("", "", port);
        // The device is built from the same system information text that the probe is given.
        SortDataIn(*d, ReadFile(Data + "/sysinfo/r4100-dial.txt"));
        d->Port = port;
        // With the address cleared, the console port is the device's only way in.
        d->IPAddress.clear();
        // Must equal the password of Console(), or the login on the simulated console fails.
        d->Password = "s3cret";
        d->State = eDevState_Ok;
        AddDevice(d, false);
        return d;
    }
    sim::ConsoleOptions Console() const
    {
        sim::ConsoleOptions o;
        o.name = "gw-berlin";
        o.password = "s3cret";
        o.config = ReadFile(Data + "/cfg/router-full.cfg");
        return o;
    }
    // Returns the checker's standard output, which the tests treat as a pass when empty; more is
    // appended as is, so it must begin with a space.
    std::string PsCheck(const std::string& doc, const std::string& more = "")
    {
        return RunShell(std::string(ORTEL_PS_CHECK) + " " + doc + " --text 'Configuration of gw-berlin'" + more)
            .out;
    }

    std::string dir_;
    ScriptDialog dialog_;
};

TEST_F(Printing, DeviceJobToACommandAndToAFileEqualsTheProbesPrintout)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = Device(console.Path());
    const std::string want = ProbeDocument();
    ASSERT_FALSE(want.empty());

    int steps = 0;
    // The callback counts finished jobs, whether they printed or not.
    Start_PrintDevice_Dialog(d, [&] { ++steps; });
    ASSERT_EQ(dialog_.titles, std::vector<std::string>{"Print configuration of gw-berlin"});
    EXPECT_TRUE(dialog_.lastToCommand);
    EXPECT_EQ(dialog_.lastCommand, "lpr");
    const std::string viaCommand = dir_ + "/cmd.ps";
    // The command copies its standard input into a file, so the delivered bytes can be compared
    // with the probe's printout.
    PrintOK(true, "cat > '" + viaCommand + "'", std::nullopt);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(ProgramSettings().PrintCmd, "cat > '" + viaCommand + "'");  // kept for the next time
    EXPECT_TRUE(dialog_.errors.empty()) << dialog_.errors.front();
    EXPECT_EQ(ReadFile(viaCommand), want);
    EXPECT_EQ(PsCheck(viaCommand), "");

    Start_PrintDevice_Dialog(d, [&] { ++steps; });
    const std::string file = dir_ + "/file.ps";
    // A file name given to the open dialog delivers the job at once and records file as the chosen
    // destination (PrintToCmd 0).
    PrintGotName(file);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(ProgramSettings().PrintToCmd, 0);
    EXPECT_EQ(ReadFile(file), want);

    // A file job of the same configuration saved from the device.
    const std::string saved = dir_ + "/saved.rdx";
    SaveConfig(d, saved);
    // The configuration saved from the device, printed as a file job, must give the same document
    // as the device job.
    PrintConfigFile(saved);
    EXPECT_EQ(dialog_.titles.back(), AppRes.printfiletitle);
    const std::string fromFile = dir_ + "/fromfile.ps";
    PrintOK(false, "", fromFile);
    EXPECT_EQ(ReadFile(fromFile), want);
}

TEST_F(Printing, OkWithoutAFileKeepsTheJobAndCancelMovesOn)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = Device(console.Path());
    int steps = 0;
    Start_PrintDevice_Dialog(d, [&] { ++steps; });
    // OK with neither a file nor a command rings the bell and leaves the dialog up; the job has
    // not ended, so steps stays 0.
    PrintOK(false, "", std::nullopt);
    EXPECT_EQ(dialog_.bells, 1);
    EXPECT_TRUE(dialog_.showing);
    EXPECT_EQ(steps, 0);
    PrintCancel();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(dialog_.showing);
    // No login happened, so the device is not contacted before a destination is given.
    EXPECT_EQ(console.Record().logins, 0);
}

TEST_F(Printing, ThreeMarkedDevicesCancelOnTheSecond)
{
    std::vector<std::unique_ptr<sim::ConsoleSim>> consoles;
    for (int i = 0; i < 3; ++i) {
        sim::ConsoleOptions o = Console();
        o.name = "dev" + std::to_string(i);  // the console's prompt carries the name
        consoles.push_back(std::make_unique<sim::ConsoleSim>(o));
        DevicePtr d = Device(consoles.back()->Path());
        d->Name = o.name;
        d->Marked = true;
    }
    // Each marked device gets its own print dialog, and the batch goes on when that job ends,
    // through its token.
    MarkedOperations.PrintDevice = [](const DevicePtr& device, QueueToken token) {
        Start_PrintDevice_Dialog(device, [token] { NextMarkedDevice(token); });
    };
    FakeTimer timer;
    PrintMarked();
    int answered = 0;
    // Steps run from timer events; each round fires them and answers a dialog once it is up,
    // cancelling the second one; 20 rounds bound the loop if a dialog never appears.
    for (int round = 0; round < 20 && answered < 3; ++round) {
        timer.FireAll();
        if (!dialog_.showing)
            continue;
        if (answered == 1)
            PrintCancel();
        else
            PrintGotName(dir_ + "/" + std::to_string(answered) + ".ps");
        ++answered;
    }
    // Drains whatever the last answer scheduled, so the queue can finish.
    while (timer.FireAll() > 0) {
    }
    EXPECT_EQ(dialog_.titles, (std::vector<std::string>{"Print configuration of dev0", "Print configuration of dev1",
                                                        "Print configuration of dev2"}));
    EXPECT_TRUE(fs::exists(dir_ + "/0.ps"));
    // The cancelled device writes no file, but the batch still goes on to the third device.
    EXPECT_FALSE(fs::exists(dir_ + "/1.ps"));
    EXPECT_TRUE(fs::exists(dir_ + "/2.ps"));
    EXPECT_FALSE(MarkedQueueBusy());
}

TEST_F(Printing, ASilentDeviceStartsNoCommand)
{
    sim::ConsoleOptions o = Console();
    o.silent = true;
    sim::ConsoleSim console(o);
    DevicePtr d = Device(console.Path());
    int steps = 0;
    Start_PrintDevice_Dialog(d, [&] { ++steps; });
    const std::string marker = dir_ + "/started";
    // The command would create the marker when started; since the device does not answer, the test
    // expects no marker, while the job still ends once.
    PrintOK(true, "touch '" + marker + "'; cat > /dev/null", std::nullopt);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(Printing, DestinationsThatFail)
{
    const std::string doc(512 * 1024, 'x');  // more than a pipe holds
    // Baseline for checking that no case leaves a descriptor open.
    const int fds = OpenDescriptors();
    struct Case {
        std::string command;
        std::string error;
    } cases[] = {
        {"head -c 10 > /dev/null", FormatText(AppRes.printcmdearlymsg, "head -c 10 > /dev/null")},
        {"no-such-printer-command", FormatText(AppRes.printcmdstartmsg, "no-such-printer-command")},
        {"", AppRes.printnocmdmsg},
        {"   ", AppRes.printnocmdmsg},
        {"cat > /dev/null", ""},
        {"cat > /dev/null; exit 3", ""},  // the exit status is the command's own business
    };
    // DeliverDocument returns the error text, or an empty string on success; the cases cover a
    // reader that stops after 10 bytes, a missing program, blank commands and a nonzero exit after
    // reading everything.
    for (const Case& c : cases)
        EXPECT_EQ(DeliverDocument(true, c.command, doc), c.error) << c.command;
    // Failing and succeeding commands alike leave no unreaped child and no open descriptor.
    EXPECT_EQ(Zombies(), 0);
    EXPECT_EQ(OpenDescriptors(), fds);

    // Files: a new one, an old one that keeps its mode, and a failing write
    // that keeps the old one.
    const std::string file = dir_ + "/out.ps";
    EXPECT_EQ(DeliverDocument(false, file, "first"), "");
    WriteFile(file, "old");
    chmod(file.c_str(), 0640);
    // Overwriting an existing file keeps the 0640 mode set on it just before.
    EXPECT_EQ(DeliverDocument(false, file, "second"), "");
    EXPECT_EQ(ReadFile(file), "second");
    struct stat st{};
    stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // With SIGXFSZ ignored, going past RLIMIT_FSIZE makes the write fail with EFBIG instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // A 100-byte limit against a 512 KiB document makes the write fail partway.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error = DeliverDocument(false, file, doc);
    // Restored before the expectations, so a failing check cannot leave the limit on later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(error, FormatText(AppRes.ioerrormsg, std::strerror(EFBIG)));
    // The failed write leaves the earlier content in place.
    EXPECT_EQ(ReadFile(file), "second");

    // A FIFO that nobody reads is an error at once, not a wait.
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // ENXIO is what a non-blocking open for writing returns on a FIFO without a reader, so the
    // delivery fails at once instead of blocking.
    EXPECT_EQ(DeliverDocument(false, fifo, "x"), FormatText(AppRes.ioerrormsg, std::strerror(ENXIO)));
    EXPECT_EQ(OpenDescriptors(), fds);
}

TEST_F(Printing, AFileWithoutHeaderTouchesNoDestination)
{
    const std::string saved = dir_ + "/plain.rdx";
    // A configuration line with no bracketed version header before it.
    WriteFile(saved, "  1.1.1 = x\r\n");
    const std::string file = dir_ + "/old.ps";
    WriteFile(file, "old");
    PrintConfigFile(saved);
    PrintGotName(file);
    // The job reports the missing version information and never writes to old.ps.
    EXPECT_EQ(dialog_.errors, std::vector<std::string>{AppRes.cannotfindverinfmsg});
    EXPECT_EQ(ReadFile(file), "old");
}

}  // namespace

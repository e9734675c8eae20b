// Printing a device on the test LAN against the device simulator: the
// document that reaches a print command and a file equals ortel-probe's
// printout of the same configuration (fixed clock) and passes the
// Ghostscript checks; a file job of the configuration saved from the device
// gives the same document; a silent device starts no command.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/descreader.h"
#include "config/field.h"
#include "device/conftransfer.h"
#include "device/options.h"
#include "device/sysinfo.h"
#include "device/tftp.h"
#include "tests/support/program_state.h"
#include "tests/unit/conftransfer_script.h"
#include "tests/net/net_fixture.h"
#include "tests/unit/run_command.h"
#include "ui/printjob.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

using testnet::ReadAll;
using testnet::SameBytes;
using testnet::Server;
using testnet::TempDir;

// Runs the program's print entry points against a device simulator process and compares the bytes
// they write with the probe's printout of the same inputs. SetUp installs a recording Dialog as
// the print UI, a fixed program clock and a message sink that drops description messages. TearDown
// cancels any job still open before unhooking these. Each test starts the simulator with StartSim
// before building its device record with Device, which points the record at the same LAN host.
const std::string Data = ORTEL_TEST_DATA;
// The printouts' clock: the probe is given the same time.
const char kClock[] = "2003-02-01 12:00:00";
using conftest::Feb2003;
// Given both to the simulator's --password and to the device record, so the two agree.
constexpr char kPassword[] = "s3cret";

// Records what a real dialog would show: shown counts ShowDialog calls, and errors keeps each
// error text so the tests can require none.
class Dialog : public PrintUi {
public:
    std::vector<std::string> errors;
    int shown = 0;
    void ShowDialog(const std::string&, bool, const std::string&) override { ++shown; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
};

class PrintOnTheLan : public ProgramStateTest {
protected:
    static void SetUpTestSuite()
    {
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
        // Writing to a pipe whose reader has gone raises SIGPIPE, which ends the process by
        // default; ignoring it makes the write fail instead.
        std::signal(SIGPIPE, SIG_IGN);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        ProgramSettings().LibPath = Data + "/newlib";
        SetPrintUi(&dialog_);
        SetProgramClock(conftest::AtFeb2003());
        SetDescMessageSink([](const std::string&) {});
    }
    void TearDown() override
    {
        PrintCancel();
        SetPrintUi(nullptr);
        SetDescMessageSink(nullptr);
        ProgramStateTest::TearDown();
    }

    void StartSim(const std::vector<std::string>& options = {})
    {
        // The first host of the test LAN; the simulator runs in its network namespace, and Device
        // uses the same address.
        const auto& host = testnet::TheLan()->devices[0];
        std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", state_.path(), "--password", kPassword, "--name",
            "gw-berlin", "--ip", host.addr, "--config", Data + "/cfg/router-full.cfg", "--retransmit-ms", "300"};
        // Extra options go last, so the silent test only has to pass {"--silent"}.
        cmd.insert(cmd.end(), options.begin(), options.end());
        sim_ = std::make_unique<Server>(host.ns, cmd);
        ASSERT_TRUE(sim_->WaitListening());
    }
    // The record as a check of the fixture's system information leaves it.
    DevicePtr Device()
    {
        DevicePtr d = CreateInfoStruct();
        SortDataIn(*d, ReadAll(Data + "/sysinfo/r4100-dial.txt"));
        d->IPAddress = testnet::TheLan()->devices[0].addr;
        d->Password = kPassword;
        d->Timeout = 2;
        d->CheckOnAdd = 0;
        d->State = eDevState_Ok;
        AddDevice(d, false);
        return d;
    }
    std::string ProbeDocument() const
    {
        // The probe gets the same library path, system information, configuration and clock as the
        // program, so the two documents can be compared byte for byte.
        CommandRun run = RunShell(std::string(ORTEL_PROBE) + " print --libpath " + ProgramSettings().LibPath +
                                  " --sysinfo " + Data + "/sysinfo/r4100-dial.txt --config " + Data +
                                  "/cfg/router-full.cfg --clock '" + kClock + "'");
        EXPECT_EQ(run.status, 0);
        return run.out;
    }

    Dialog dialog_;
    TempDir state_, files_;
    std::unique_ptr<Server> sim_;
};

TEST_F(PrintOnTheLan, CommandFileAndFileJobGiveTheProbesDocument)
{
    StartSim();
    DevicePtr d = Device();
    const std::string want = ProbeDocument();
    ASSERT_FALSE(want.empty());

    int steps = 0;
    // steps counts the dialog's completion callback; after PrintOK it must be exactly 1.
    Start_PrintDevice_Dialog(d, [&] { ++steps; });
    const std::string viaCommand = files_ / "cmd.ps";
    // The command copies its input into viaCommand, which makes the bytes sent to the command
    // readable.
    PrintOK(true, "cat > '" + viaCommand + "'", std::nullopt);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(dialog_.errors.empty());
    EXPECT_TRUE(SameBytes(ReadAll(viaCommand), want));
    // The checker prints nothing when the document passes, so any output is its complaint.
    EXPECT_EQ(RunShell(std::string(ORTEL_PS_CHECK) + " " + viaCommand + " --text 'Configuration of gw-berlin'").out,
              "");

    Start_PrintDevice_Dialog(d, [&] { ++steps; });
    const std::string file = files_ / "file.ps";
    // The file job reuses the same steps counter, which therefore reaches 2.
    PrintGotName(file);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(SameBytes(ReadAll(file), want));

    const std::string saved = files_ / "saved.rdx";
    // The configuration is saved from the device and then printed from the file, and it must give
    // the same document.
    SaveConfig(d, saved);
    PrintConfigFile(saved);
    const std::string fromFile = files_ / "fromfile.ps";
    PrintGotName(fromFile);
    EXPECT_TRUE(SameBytes(ReadAll(fromFile), want));
}

TEST_F(PrintOnTheLan, ASilentDeviceStartsNoCommand)
{
    StartSim({"--silent"});
    DevicePtr d = Device();
    int steps = 0;
    Start_PrintDevice_Dialog(d, [&] { ++steps; });
    const std::string marker = files_ / "started";
    // touch would create the marker as soon as the command started, so a missing marker shows that
    // no command ran, even though the callback still fired once.
    PrintOK(true, "touch '" + marker + "'; cat > /dev/null", std::nullopt);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace

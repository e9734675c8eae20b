// The configuration-file dialog's save and load on the test LAN against the
// device simulator, with a scripted dialog: a saved configuration equals the
// saver's golden file, and the next opening starts in its folder; a file of
// another type asks once, OK writes its body under the device's own type
// line, Cancel writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <string>
#include <vector>

#include "device/conftransfer.h"
#include "device/headers.h"
#include "device/options.h"
#include "device/tftp.h"
#include "tests/net/net_fixture.h"
#include "tests/net/served.h"
#include "tests/support/program_state.h"
#include "tests/unit/conftransfer_script.h"
#include "ui/fileconfig.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

using testnet::ReadAll;
using testnet::SameBytes;
using testnet::Server;
using testnet::TempDir;

// Root of the test data: the device's configuration is read from its cfg folder and the saved file
// is compared with its golden folder.
const std::string Data = ORTEL_TEST_DATA;
// The simulator is started with this password and the device is given the same one, so no request
// here is refused and no password prompt comes up.
constexpr char kPassword[] = "s3cret";

// Stands in for the file dialog: it shows nothing and keeps every title and starting folder it was
// opened with, in order; the tests check the last entry of each.
class Dialog : public FileConfigUi {
public:
    std::vector<std::string> titles, directories;
    void ShowDialog(const std::string& title, const std::string& directory) override
    {
        titles.push_back(title);
        directories.push_back(directory);
    }
};

class FileConfigOnTheLan : public ProgramStateTest {
protected:
    static void SetUpTestSuite()
    {
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        SetFileConfigUi(&dialog_);
        SetConfigTransferUi(&transfer_);
        // A fixed program clock, so a saved file can be compared byte for byte with the golden
        // file.
        SetProgramClock(conftest::AtFeb2003());
        const auto& host = testnet::TheLan()->devices[0];
        // The device sends LF line ends; the saved file has CR LF.
        std::string config = ReadAll(Data + "/cfg/router-full.cfg");
        std::erase(config, '\r');
        testnet::WriteAll(files_ / "device.cfg", config);
        // Each test gets a fresh simulator with its own state folder, so its log, config and
        // stored files start empty of earlier tests' requests.
        sim_ = std::make_unique<Server>(host.ns, std::vector<std::string>{ORTEL_DEVSIM, "--state", state_.path(),
            "--password", kPassword, "--name", "SIM1", "--ip", host.addr, "--config", files_ / "device.cfg",
            "--retransmit-ms", "300"});
        // Asserted before the device is added, so a test never runs against a host with nothing
        // listening.
        ASSERT_TRUE(sim_->WaitListening());
        device_ = CreateInfoStruct();
        device_->Name = "SIM1";
        device_->IPAddress = host.addr;
        device_->Password = kPassword;
        // Timeout of 3 matches the --timeout 3 that the conftransfer benchmark passes to the plain
        // read.
        device_->Timeout = 3;
        device_->CheckOnAdd = 0;
        device_->State = eDevState_Ok;
        device_->FullDeviceName = "ORTEL R4100";
        device_->FirmVersion = "4.21";
        device_->FeatureWord = 0x12;
        device_->HwMask = 0xa;
        AddDevice(device_, false);
    }
    void TearDown() override
    {
        // Called before the interfaces are unset, so a dialog a test left open is ended while its
        // UI objects still exist.
        FileConfigCancel();
        SetFileConfigUi(nullptr);
        SetConfigTransferUi(nullptr);
        ProgramStateTest::TearDown();
    }
    // Polls the simulator log until what occurs at least want times and returns the last count
    // seen. With want 0 the first look already satisfies it, so the result is whatever was logged
    // at that moment.
    int Logged(const std::string& what, int want)
    {
        int n = 0;
        testnet::Eventually([&] {
            std::string log = ReadAll(state_ / "log");
            n = 0;
            // The search restarts one byte after each match, so overlapping matches are counted
            // too.
            for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
                ++n;
            return n >= want;
        });
        return n;
    }

    Dialog dialog_;
    conftest::ScriptUi transfer_;
    TempDir state_, files_;
    std::unique_ptr<Server> sim_;
    DevicePtr device_;
};

TEST_F(FileConfigOnTheLan, SaveEqualsTheGoldenFileAndTheNextOpeningStartsThere)
{
    int steps = 0;
    // false opens the save dialog, as the title checked below shows; true opens the load dialog.
    Start_FileConfig_Dialog(device_, false, [&] { ++steps; });
    ASSERT_EQ(dialog_.titles.back(), "Save configuration of SIM1");
    // The whole read and save happen inside this call: the step counter is already 1 right after
    // it.
    FileConfigOK(files_ / "saved.rdx", files_.path());
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(SameBytes(ReadAll(files_ / "saved.rdx"), ReadAll(Data + "/golden/saved-router-full.rdx")));
    // The load dialog reopens in the folder that was passed to the last OK.
    Start_FileConfig_Dialog(device_, true, [&] { ++steps; });
    EXPECT_EQ(dialog_.directories.back(), files_.path());
}

TEST_F(FileConfigOnTheLan, AnotherTypeAsksOnce)
{
    const std::string body = "  1.1.1 = other\r\n";
    const std::string file = files_ / "other.rdx";
    // A header for firmware 1.0 and an A220 type line, so the file's type differs from the
    // device's R4100.
    testnet::WriteAll(file, DeviceSaveHeader("x", {1, 2, 2003}, "1.0", -1, 0) + "[ORTEL A220] v1.0 / x\r\n" + body);
    int steps = 0;
    Start_FileConfig_Dialog(device_, true, [&] { ++steps; });
    // answerMismatch still starts false, so the warning is answered with Cancel; the continuation
    // runs anyway and counts a step.
    FileconfGotName(file, files_.path());
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(transfer_.Mismatches(), 1);
    // Waits for everything sent so far to be served before the log is read, so zero writes is not
    // a count taken too early.
    testnet::ServedSoFar(device_->IPAddress, [&] { return ReadAll(state_ / "log"); });
    EXPECT_EQ(Logged("writeconfig", 0), 0);

    transfer_.answerMismatch = true;
    Start_FileConfig_Dialog(device_, true, [&] { ++steps; });
    FileconfGotName(file, files_.path());
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(transfer_.Mismatches(), 2);
    EXPECT_EQ(Logged("writeconfig ok", 1), 1);
    // The file's type line is replaced by the device's own type and version, without the file's
    // part after the slash; the body goes out unchanged.
    EXPECT_EQ(ReadAll(state_ / "config"), "[ORTEL R4100] v4.21\r\n" + body);
}

}  // namespace

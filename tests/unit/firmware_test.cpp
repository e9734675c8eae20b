// Firmware switch and upload without a network: the request names, the date
// comparison, the upload meter, the checks before an upload in their order,
// the restart wait, and whole uploads over a console on a pseudo-terminal to
// lrzsz's rx.  Every operation's completion is counted.
#include "device/firmware.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>

#include "device/serial.h"
#include "device/tftp.h"
#include "device/tftp_engine.h"
#include "tests/sim/console_sim.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "tests/unit/fake_timer.h"
#include "tests/unit/firmware_image.h"
#include "tests/unit/firmware_script.h"
#include "tests/unit/test_devices.h"
#include "util/settings.h"

namespace {

// ---- Requests and dates ----------------------------------------------------------

TEST(FirmwareRequests, Names)
{
    struct Case {
        std::string password;
        int image, minutes;
        std::string activate, flash;
    } cases[] = {
        {"", 0, 0, "activateimage_0", "writeflash_0"},
        {"s3cret", 1, 0, "s3cretactivateimage_1", "s3cretwriteflash_0"},
        {"pw", 1, 5, "pwactivateimage_1", "pwwriteflash_1_300"},  // trial time in seconds
        {"", 0, 1, "activateimage_0", "writeflash_1_60"},
        {"pw", 0, -3, "pwactivateimage_0", "pwwriteflash_0"},
        {"pw", 0, INT_MAX, "pwactivateimage_0", "pwwriteflash_1_128849018820"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActivateImageRequest(c.password, c.image), c.activate);
        EXPECT_EQ(WriteFlashRequest(c.password, c.minutes), c.flash) << c.minutes;
    }
}

TEST(FirmwareRequests, PasswordRefusal)
{
    struct Case {
        const char* text;
        bool refused;
    } cases[] = {
        {"Device error: access denied - Illegal TFTP operation", true},
        {"xillegal tftp operation", true},
        {"ILLEGAL TFTP OPERATION!", false},
        {"illegal tftp operation", false},  // nothing before it
        {"illegal tftp operation denied", false},
        {"", false},
        {"Timed out", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPasswordRefusal(c.text), c.refused) << c.text;
}

TEST(FirmwareDates, OlderComparison)
{
    struct Case {
        const char* fileRaw;    // header field DDMMYYYY
        const char* deviceDate; // FirmDate as the device reports it
        bool older;
    } cases[] = {
        {"04031999", "05.03.1999", true},
        {"05031999", "05.03.1999", false},
        {"06031999", "05.03.1999", false},
        {"31121998", "01.01.1999", true},
        {"01012000", "31.12.1999", false},
        {"01011990", "17052023", false},      // no '.': eight '0', nothing is older
        {"01011990", "", false},
        {"01012024", "5.3.2024", true},        // one-digit parts are right-aligned
        {"04032024", "5.3", false},            // no year: 00000305
        {"01011999", "05.03.99", false},       // a short year: 00990305
        {"01011999", "123.04.2000", true},     // at most two characters a part
        {"01031999", "05.03.19991", true},     // at most four for the year
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirmwareIsOlder(c.fileRaw, c.deviceDate), c.older) << c.fileRaw << " / " << c.deviceDate;

    EXPECT_EQ(FirmwareFileDate("05031999"), "19990305");
    EXPECT_EQ(DeviceFirmwareDate("05.03.1999"), "19990305");
    EXPECT_EQ(DeviceFirmwareDate("17052023"), "00000000");
    EXPECT_EQ(DeviceFirmwareDate("5."), "00000005");
    EXPECT_EQ(DeviceFirmwareDate("05.3."), "00000305");
    EXPECT_EQ(DeviceFirmwareDate("05.03.99"), "00990305");
    EXPECT_EQ(DeviceFirmwareDate("123.456.78901"), "78904512");
}

TEST(FirmwareSize, BlocksOfATftpWrite)
{
    const std::uint64_t max = tftp::kMaxWriteBlocks;
    // size / block + 1 blocks, the last one possibly empty.
    EXPECT_FALSE(ImageTooLargeForTftp((max - 1) * 1024 + 1023, 1024));
    EXPECT_TRUE(ImageTooLargeForTftp(max * 1024, 1024));
    EXPECT_FALSE(ImageTooLargeForTftp((max - 1) * 512 + 511, 100));  // asked for 512 at least
    EXPECT_TRUE(ImageTooLargeForTftp(max * 512, 512));
    EXPECT_FALSE(ImageTooLargeForTftp(0, 1024));
    EXPECT_TRUE(ImageTooLargeForTftp(std::uint64_t(1) << 40, 1436));
}

TEST(UploadMeter, ShowsAfterOneSecondThenRatesAndPictures)
{
    UploadMeter m;
    m.Start(10000);
    EXPECT_TRUE(m.Progress(10999, 500, 1000).quiet);  // an upload that ends within a second shows nothing
    EXPECT_FALSE(m.Shown());

    UploadMeter::Step s = m.Progress(11000, 250, 1000);
    EXPECT_FALSE(s.quiet);
    EXPECT_TRUE(s.show);
    EXPECT_TRUE(s.rate);
    EXPECT_EQ(s.percent, 25);
    EXPECT_EQ(s.bytesPerSecond, 250);
    EXPECT_TRUE(s.picture);
    EXPECT_EQ(s.pictureIndex, 1);

    s = m.Progress(11399, 300, 1000);  // neither a new rate nor, at 399 ms, a new picture
    EXPECT_FALSE(s.show || s.rate || s.picture);
    s = m.Progress(11400, 400, 1000);
    EXPECT_TRUE(s.picture);
    EXPECT_EQ(s.pictureIndex, 0);
    EXPECT_FALSE(s.rate);

    s = m.Progress(13500, 1000, 1000);  // whole seconds since the last rate: 2
    EXPECT_TRUE(s.rate);
    EXPECT_EQ(s.percent, 100);
    EXPECT_EQ(s.bytesPerSecond, 375);
}

TEST(UploadMeter, SixtyFourBitArithmeticAndAnEmptyImage)
{
    UploadMeter m;
    m.Start(0);
    const std::int64_t big = std::int64_t(6) << 30;  // 6 GiB: bytes x 100 overflows 32 bits
    UploadMeter::Step s = m.Progress(1000, big / 2, big);
    EXPECT_EQ(s.percent, 50);
    EXPECT_EQ(s.bytesPerSecond, INT_MAX);  // clamped, not wrapped
    UploadMeter empty;
    empty.Start(0);
    s = empty.Progress(1000, 0, 0);
    EXPECT_TRUE(s.rate);
    EXPECT_EQ(s.percent, 100);
    // Bytes beyond the length (padded serial blocks) stay at 100 %.
    UploadMeter padded;
    padded.Start(0);
    EXPECT_EQ(padded.Progress(1000, 384, 300).percent, 100);
}

// ---- The operations with a scripted user -------------------------------------------

using firmwaretest::Completions;
using firmwaretest::ScriptUi;
using firmwaretest::ViewSpy;

std::string TempPath(const std::string& leaf)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs of the same test (other builds, other checkouts) apart.
    return testing::TempDir() + "/" + info->test_suite_name() + "_" + info->name() + "_" +
           std::to_string(getpid()) + "_" + leaf;
}

const char kAnswer[] = "name: gw\r\ndevice: SIMROUTER 100\r\nip-address: 10.0.0.1\r\nintranet-address: 0.0.0.0\r\n";

class FirmwareFlow : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        firmwaretest::StartFresh(views_, ui_);
        TestDeviceWork().requestSysinfo = [this](const DevicePtr&, std::string& text, int) {
            ++checks_;
            text = checkAnswer_;
            return checkAnswer_.empty() ? SysinfoResult::kFailed : SysinfoResult::kAnswered;
        };
        image_ = TempPath("image.bin");
        testimage::Write(image_, testimage::Make({}));
    }
    void TearDown() override
    {
        firmwaretest::ExpectSettled(views_);
        SetFirmwareUi(nullptr);
        TestDeviceWork().requestSysinfo = nullptr;
        std::remove(image_.c_str());
        ProgramStateTest::TearDown();
    }

    // A ready LAN device of the type that the test image fits.
    DevicePtr LanDevice()
    {
        DevicePtr d = TestDevice("gw", "192.0.2.250");
        d->State = eDevState_Ok;
        d->FullDeviceName = "SIMROUTER 100";
        d->FirmDate = "17.05.2023";
        AddDevice(d, false);
        return d;
    }

    ViewSpy views_;
    ScriptUi ui_;
    Completions done_;
    int checks_ = 0;
    std::string checkAnswer_ = kAnswer;
    std::string image_;
};

TEST_F(FirmwareFlow, ANotReadyDeviceIsCheckedFirst)
{
    DevicePtr d = LanDevice();
    d->State = eDevState_Bad;
    checkAnswer_.clear();  // still not reachable
    StartUpload(d, image_, 0, done_.Proc());
    EXPECT_EQ(checks_, 1);
    EXPECT_EQ(d->State, eDevState_Bad);
    EXPECT_EQ(done_.calls, (std::vector<std::pair<const InfoStruct*, int>>{{d.get(), 0}}));
    EXPECT_TRUE(ui_.log.empty());

    // Checked and ready now: the checks go on (here to the type question,
    // the check having told the device type).
    d->State = eDevState_Unknown;
    checkAnswer_ = "device: OTHER 1\nip-address: 0.0.0.0\nintranet-address: 0.0.0.0\n";
    StartUpload(d, image_, 0, done_.Proc());
    EXPECT_EQ(d->State, eDevState_Unconfigured);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"ask-mismatch OTHER 1"}));
    AbortUpload();
    EXPECT_EQ(done_.Count(), 2);
    EXPECT_EQ(done_.LastOk(), 0);
}

TEST_F(FirmwareFlow, ChecksInOrderAndNothingIsSentOnRefusal)
{
    DevicePtr d = LanDevice();
    // The no-upload bit comes before the file is even looked at.
    d->ConfigStatus = 0x100;
    StartUpload(d, "/nonexistent/image.bin", 0, done_.Proc());
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"no-upload"}));
    EXPECT_EQ(done_.Count(), 1);
    d->ConfigStatus = 0x20;

    // Files that hold no header: no message at all.
    std::string shortFile = TempPath("short.bin");
    testimage::Write(shortFile, testimage::Make({}).substr(0, 127));
    std::string fifo = TempPath("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string dir = TempPath("dir");
    std::filesystem::create_directory(dir);
    ui_.log.clear();
    for (const std::string& path : {std::string("/nonexistent/image.bin"), shortFile, fifo, dir})
        StartUpload(d, path, 0, done_.Proc());
    EXPECT_TRUE(ui_.log.empty());
    EXPECT_EQ(done_.Count(), 5);

    // A header whose check word is wrong: never sent, and said so.
    std::string corrupt = testimage::Make({});
    corrupt[100] ^= 0x10;
    std::string corruptFile = TempPath("corrupt.bin");
    testimage::Write(corruptFile, corrupt);
    StartUpload(d, corruptFile, 0, done_.Proc());
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"file-error The file is not a valid firmware image"}));
    EXPECT_EQ(done_.Count(), 6);
    for (const auto& call : done_.calls)
        EXPECT_EQ(call.second, 0);
    EXPECT_EQ(d->State, eDevState_Ok);  // never "uploading"
    EXPECT_EQ(checks_, 0);
    std::remove(shortFile.c_str());
    std::remove(fifo.c_str());
    std::filesystem::remove(dir);
    std::remove(corruptFile.c_str());
}

TEST_F(FirmwareFlow, TypeQuestionThenOlderWarning)
{
    DevicePtr d = LanDevice();
    d->FullDeviceName = "OTHER 1";
    d->FirmDate = "05.03.2030";  // newer than the image's 01.06.2024
    StartUpload(d, image_, 0, done_.Proc());
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"ask-mismatch OTHER 1"}));
    EXPECT_TRUE(UploadPending());
    WarnOlderOK(true);  // not the question that is open: ignored
    AbortUpload();
    EXPECT_EQ(done_.Count(), 1);
    AbortUpload();  // nothing pending any more
    IncompUploadOK();
    EXPECT_EQ(done_.Count(), 1);

    ui_.log.clear();
    StartUpload(d, image_, 0, done_.Proc());
    IncompUploadOK();
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"ask-mismatch OTHER 1", "ask-older"}));
    AbortUpload();
    EXPECT_EQ(done_.Count(), 2);
    EXPECT_EQ(ProgramSettings().WarnOldUpload, 1);

    // Without WARNOLDUPLOAD there is no warning; with it and a device date
    // without dots no image is older.  Either way the next step reads the
    // image; a serial port that does not exist ends it there, with the port
    // and the reason.
    d->IPAddress.clear();
    d->Port = TempPath("no-such-port");
    d->FullDeviceName = "SIMROUTER 100";
    ProgramSettings().WarnOldUpload = 0;
    ui_.log.clear();
    StartUpload(d, image_, 0, done_.Proc());
    EXPECT_EQ(ui_.log.size(), 1u);
    EXPECT_EQ(ui_.log[0], "upload-error " + SerialOpenErrorText(d->Port, ENOENT));
    EXPECT_EQ(done_.Count(), 3);
    EXPECT_EQ(checks_, 1) << "checked again after the failure";
    EXPECT_EQ(d->State, eDevState_Ok);
}

TEST_F(FirmwareFlow, WarnAgainButtonTurnsTheWarningOff)
{
    DevicePtr d = LanDevice();
    d->IPAddress.clear();
    d->Port = TempPath("no-such-port");
    d->FirmDate = "05.03.2030";
    ui_.onOlder = [] { WarnOlderOK(true); };
    StartUpload(d, image_, 0, done_.Proc());
    EXPECT_EQ(ProgramSettings().WarnOldUpload, 0);
    ASSERT_EQ(ui_.log.size(), 2u);
    EXPECT_EQ(ui_.log[0], "ask-older");
    EXPECT_EQ(done_.Count(), 1);

    ProgramSettings().WarnOldUpload = 1;
    ui_.onOlder = [] { WarnOlderOK(false); };
    StartUpload(d, image_, 0, done_.Proc());
    EXPECT_EQ(ProgramSettings().WarnOldUpload, 1);
    EXPECT_EQ(done_.Count(), 2);
}

TEST_F(FirmwareFlow, ASecondUploadIsRefusedWhileOneIsPending)
{
    DevicePtr a = LanDevice();
    a->FullDeviceName = "OTHER 1";
    DevicePtr b = LanDevice();
    StartUpload(a, image_, 0, done_.Proc());
    ASSERT_TRUE(UploadPending());
    Completions second;
    StartUpload(b, image_, 0, second.Proc());
    EXPECT_EQ(second.calls, (std::vector<std::pair<const InfoStruct*, int>>{{b.get(), 0}}));
    EXPECT_EQ(done_.Count(), 0);
    // The first keeps its state: its question is still the open one.
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"ask-mismatch OTHER 1"}));
    AbortUpload();
    EXPECT_EQ(done_.calls, (std::vector<std::pair<const InfoStruct*, int>>{{a.get(), 0}}));
}

TEST_F(FirmwareFlow, ImagesTooLargeForTftpAreRefusedBeforeTheStart)
{
    DevicePtr d = LanDevice();
    ProgramSettings().WarnOldUpload = 0;
    std::string big = TempPath("big.bin");
    testimage::Write(big, testimage::Make({}));
    // Sparse: only the header is on the disk.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(tftp::kMaxWriteBlocks) * 1024), 0);
    StartUpload(d, big, 0, done_.Proc());
    ASSERT_EQ(ui_.log.size(), 1u);
    EXPECT_EQ(ui_.log[0], std::string("file-error ") + TftpTextFormat(TftpText::kSize));
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_EQ(views_.updates[d.get()], 0);
    std::remove(big.c_str());
}

TEST_F(FirmwareFlow, AnErasedDeviceIsLeftAlone)
{
    DevicePtr d = LanDevice();
    d->FullDeviceName = "OTHER 1";
    StartUpload(d, image_, 0, done_.Proc());
    RemoveDevice(d);
    ASSERT_TRUE(d->Removed);
    IncompUploadOK();
    EXPECT_EQ(done_.calls, (std::vector<std::pair<const InfoStruct*, int>>{{d.get(), 0}}));
    EXPECT_EQ(checks_, 0);

    // Started on an erased device: refused at once.
    StartUpload(d, image_, 0, done_.Proc());
    StartSwitchFirm(d, 1, done_.Proc());
    EXPECT_EQ(done_.Count(), 3);
    EXPECT_TRUE(ui_.log.size() == 1);
}

TEST_F(FirmwareFlow, SwitchConfirmationAndSerialDevices)
{
    DevicePtr d = LanDevice();
    ProgramSettings().AckFirmSwitch = 1;
    StartSwitchFirm(d, 1, done_.Proc());
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"ask-switch"}));
    // One switch at a time.
    Completions second;
    StartSwitchFirm(d, 0, second.Proc());
    EXPECT_EQ(second.Count(), 1);
    StartSwitchFirm(d, 0, nullptr);  // no completion at all: nothing to call
    SwitchFirmAckCancel();
    EXPECT_EQ(done_.calls, (std::vector<std::pair<const InfoStruct*, int>>{{d.get(), 0}}));
    EXPECT_EQ(d->State, eDevState_Ok);
    SwitchFirmAckOK();  // nothing pending: ignored
    EXPECT_EQ(done_.Count(), 1);

    DevicePtr serial = TestDevice("console", "", "/dev/null");
    StartSwitchFirm(serial, 1, done_.Proc());
    EXPECT_EQ(done_.Count(), 2);
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(ui_.log.size(), 1u);
}

TEST_F(FirmwareFlow, RestartWait)
{
    DevicePtr d = LanDevice();
    struct Case {
        SysinfoResult result;
        std::string text;
        eDevState state;
        int ok;
    } cases[] = {
        {SysinfoResult::kAnswered, "ip-address: 10.0.0.1\nversion: 3.50 / 01.06.2024\n", eDevState_Ok, 1},
        {SysinfoResult::kAnswered, "ip-address: 0.0.0.0\nintranet-address: 0.0.0.0\n", eDevState_Unconfigured, 1},
        {SysinfoResult::kEmpty, "", eDevState_Bad, 0},
        {SysinfoResult::kFailed, "", eDevState_Bad, 0},
    };
    for (const Case& c : cases) {
        d->State = eDevState_Uploading;
        ui_.restart = [&](const DevicePtr&, std::string& text) {
            text = c.text;
            return c.result;
        };
        int got = -1;
        int before = views_.updates[d.get()];
        WaitAndRecheck(0, d, [&](int ok) { got = ok; });
        EXPECT_EQ(got, c.ok);
        EXPECT_EQ(d->State, c.state);
        EXPECT_EQ(views_.updates[d.get()], before + 1);
    }
    EXPECT_EQ(d->FirmVersion.str(), "3.50");

    // With the main loop's timer: the wait runs on it, and a request that
    // meets a running transfer is asked again a second later.
    FakeTimer timer;
    int busy = 1;
    ui_.restart = [&](const DevicePtr&, std::string& text) {
        if (busy-- > 0)
            return SysinfoResult::kBusy;
        text = "ip-address: 10.0.0.2\n";
        return SysinfoResult::kAnswered;
    };
    int got = -1;
    WaitAndRecheck(kRestartWaitSeconds, d, [&](int ok) { got = ok; });
    ASSERT_EQ(timer.due.size(), 1u);
    EXPECT_EQ(timer.due[0].first, 4000u);
    timer.FireAll();
    ASSERT_EQ(timer.due.size(), 1u);
    EXPECT_EQ(timer.due[0].first, static_cast<unsigned long>(kBusyRetryMs));
    EXPECT_EQ(got, -1);
    timer.FireAll();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(d->IPAddrText.str(), "10.0.0.2");

    // A device erased during the wait is not asked.
    ui_.log.clear();
    WaitAndRecheck(kRestartWaitSeconds, d, [&](int ok) { got = ok; });
    RemoveDevice(d);
    int before = views_.updates[d.get()];
    timer.FireAll();
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(ui_.log.empty());
    EXPECT_EQ(views_.updates[d.get()], before);
}

// ---- Over a console, to lrzsz's rx -----------------------------------------------

sim::ConsoleOptions Console(const std::string& rxFile)
{
    sim::ConsoleOptions o;
    o.name = "lab";
    o.password = "secret";
    o.sysinfo = "name: lab\ndevice: SIMROUTER 100\nip-address: 0.0.0.0\nintranet-address: 0.0.0.0\n"
                "version: 3.50 / 01.06.2024\n";
    o.rxFile = rxFile;
    return o;
}

DevicePtr SerialDevice(const std::string& port, const std::string& password)
{
    DevicePtr d = TestDevice("lab", "", port);
    d->Password = password;
    d->State = eDevState_Ok;
    d->FullDeviceName = "SIMROUTER 100";
    d->FirmDate = "17.05.2023";
    AddDevice(d, false);
    return d;
}

TEST_F(FirmwareFlow, SerialUploadThroughRx)
{
    sim::ConsoleSim console(Console(TempPath("rx.bin")));
    DevicePtr d = SerialDevice(console.Path(), "secret");
    std::string image = testimage::Make({.size = 20000, .seed = 7});
    testimage::Write(image_, image);
    int updatesAtDone = -1;
    ui_.restart = nullptr;  // the real request, over the console
    StartUpload(d, image_, 0, [&](const DevicePtr& device, int ok) {
        done_.calls.emplace_back(device.get(), ok);
        updatesAtDone = views_.updates[d.get()];
    });
    EXPECT_EQ(done_.calls, (std::vector<std::pair<const InfoStruct*, int>>{{d.get(), 1}}));
    EXPECT_EQ(d->State, eDevState_Unconfigured);
    EXPECT_EQ(d->FirmVersion.str(), "3.50");
    EXPECT_EQ(updatesAtDone, 2);  // uploading, then the answer

    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.receiversDone == 1; }));
    sim::ConsoleRecord r = console.Record();
    EXPECT_EQ(r.rxStatus, 0);
    std::size_t padded = (image.size() + 127) / 128 * 128;
    EXPECT_TRUE(r.received == image + std::string(padded - image.size(), '\0')) << r.received.size();
    ASSERT_GE(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[0], "do /f/f");
    EXPECT_EQ(r.commands[1], "sysinfo");
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"restart"}));
}

TEST_F(FirmwareFlow, FailedSerialUploadsAreFailures)
{
    // The receiver cancels, within the image or as its answer to EOT: the
    // upload failed, the device is checked again.
    const std::string cancelled = "upload-error " + std::string(SerialMessageText(SerialText::Cancelled));
    testimage::Write(image_, testimage::Make({.size = 5000}));
    for (sim::XmodemPeer peer : {sim::XmodemPeer::CancelAfter, sim::XmodemPeer::CanEot}) {
        sim::ConsoleOptions o = Console(TempPath("rx.bin"));
        o.xmodem = peer;
        o.cancelAfterBlocks = 2;
        sim::ConsoleSim console(o);
        DevicePtr d = SerialDevice(console.Path(), "secret");
        ui_.log.clear();
        done_.calls.clear();
        checks_ = 0;
        StartUpload(d, image_, 0, done_.Proc());
        EXPECT_EQ(ui_.log, (std::vector<std::string>{cancelled}));
        EXPECT_EQ(done_.calls, (std::vector<std::pair<const InfoStruct*, int>>{{d.get(), 0}}));
        EXPECT_EQ(checks_, 1);
        EXPECT_EQ(d->State, eDevState_Ok);
    }

    // A refused password is an error of the console: no prompt.
    sim::ConsoleSim refusing(Console(TempPath("rx2.bin")));
    DevicePtr e = SerialDevice(refusing.Path(), "wrong");
    ui_.log.clear();
    ui_.closeUploadError = false;
    StartUpload(e, image_, 0, done_.Proc());
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"upload-error " + std::string(SerialMessageText(SerialText::PasswordRefused))}));
    EXPECT_EQ(e->State, eDevState_Uploading);
    EXPECT_EQ(done_.Count(), 1) << "completed only once the box is closed";
    UploadErrorOK();
    UploadErrorOK();
    EXPECT_EQ(done_.Count(), 2);
    EXPECT_EQ(done_.LastOk(), 0);
    EXPECT_EQ(e->State, eDevState_Ok);
}

}  // namespace

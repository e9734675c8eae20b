// The firmware upload dialog without a display: the text that describes an
// image, the file list's filter, the trial time as typed, the title, and the
// uploads a choice starts (one device, or the marked devices one after the
// other), with the firmware module's questions answered by a script.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/firmware.h"
#include "device/queue.h"
#include "tests/support/program_state.h"
#include "tests/unit/fake_timer.h"
#include "tests/unit/firmware_image.h"
#include "tests/unit/firmware_script.h"
#include "ui/upload.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

class UploadTexts : public ProgramStateTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes)); }
};

// Puts the check word right again after bytes were changed.
void Resum(std::string& image)
{
    unsigned sum = 0;
    for (std::size_t i = 2; i < 128; ++i)
        sum += static_cast<unsigned char>(image[i]);
    unsigned word = (0xFFFFu - sum) & 0xFFFFu;
    image[0] = static_cast<char>(word >> 8);
    image[1] = static_cast<char>(word & 0xff);
}

FirmwareHeader HeaderOf(const std::string& image)
{
    FirmwareHeader h{};
    std::copy_n(reinterpret_cast<const unsigned char*>(image.data()), h.size(), h.begin());
    return h;
}

// An image of the kind, date 31.12.2000, version 3.50, and the previous
// version (zero bytes when empty) at 123.
std::string Image(char kind, const std::string& prev = "")
{
    std::string image = testimage::Make({.size = 200, .date = "31122000", .kind = kind});
    for (std::size_t i = 0; i < 4; ++i)
        image[123 + i] = i < prev.size() ? prev[i] : '\0';
    Resum(image);
    return image;
}

TEST_F(UploadTexts, TheLabelNamesKindVersionAndDate)
{
    const std::string tail = std::string(AppRes.versionstring) + " 3.50\n" + AppRes.ofstring + " 12-31-2000";
    struct Case {
        char kind;
        std::string prev;
        std::string expected;
    } cases[] = {
        {'C', "", std::string(AppRes.pcmciaupgradestring) + "\n" + tail},
        {'D', "", std::string(AppRes.dataupgradestring) + "\n" + tail},
        {'F', "", std::string(AppRes.fwupgradestring) + "\n" + tail},
        {'L', "", std::string(AppRes.bootloaderstring) + "\n" + tail},
        {'f', "", std::string(AppRes.fwupgradestring) + "\n" + tail},
        {'X', "", std::string(AppRes.uploadstring) + "\n" + tail},
        // A first upgrade names the version it upgrades from, when it has one.
        {'U', "", std::string(AppRes.firstupgradestring) + "\n" + tail},
        {'u', "", std::string(AppRes.firstupgradestring) + "\n" + tail},
        {'U', "3.10", std::string(AppRes.firstupgradestring) + "\n" + AppRes.versionstring + " 3.50\n" +
                          AppRes.firstupgradeprevstring + "3.10\n" + AppRes.ofstring + " 12-31-2000"},
        {'u', "2.9", std::string(AppRes.firstupgradestring) + "\n" + AppRes.versionstring + " 3.50\n" +
                         AppRes.firstupgradeprevstring + "2.9\n" + AppRes.ofstring + " 12-31-2000"},
        // Another kind keeps the bytes at 123 to itself.
        {'F', "3.10", std::string(AppRes.fwupgradestring) + "\n" + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirmwareInfoText(HeaderOf(Image(c.kind, c.prev))), c.expected) << c.kind << " " << c.prev;
}

class UploadFiles : public UploadTexts {
protected:
    void SetUp() override
    {
        UploadTexts::SetUp();
        dir_ = fs::path(testing::TempDir()) / ("upload_test." + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        UploadTexts::TearDown();
    }
    std::string At(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(UploadFiles, OnlyRegularFilesWithAValidHeaderPassTheFilter)
{
    std::string good = Image('F');
    testimage::Write(At("good.bin"), good);
    std::string bad = good;
    bad[1] = static_cast<char>(bad[1] + 1);
    testimage::Write(At("badsum.bin"), bad);
    testimage::Write(At("short.bin"), good.substr(0, 127));
    testimage::Write(At("header-only.bin"), good.substr(0, 128));
    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
    fs::create_symlink(At("good.bin"), At("link.bin"));
    struct Case {
        std::string name;
        bool listed;
    } cases[] = {{"good.bin", true}, {"header-only.bin", true}, {"link.bin", true}, {"badsum.bin", false},
                 {"short.bin", false}, {"fifo", false}, {"sub", false}, {"missing", false}};
    for (const Case& c : cases)
        EXPECT_EQ(FirmwareFileFilter(At(c.name)), c.listed) << c.name;

    // The label: the description for a valid image, one blank otherwise.
    FirmwareInfo info = ShowFirmwareInfo(At("good.bin"));
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.text, FirmwareInfoText(HeaderOf(good)));
    for (const char* name : {"badsum.bin", "short.bin", "fifo", "sub", ""}) {
        info = ShowFirmwareInfo(*name ? At(name) : "");
        EXPECT_FALSE(info.valid) << name;
        EXPECT_EQ(info.text, " ") << name;
    }
}

TEST(UploadTrial, TheTextIsAWholeNumberOfMinutesAboveZero)
{
    struct Case {
        const char* text;
        std::optional<int> minutes;
    } cases[] = {
        {"5", 5},
        {"0x0A", 10},  // 600 seconds
        {"0X1f", 31},
        {"010", 10},   // never octal
        {"35791394", 35791394},  // 2147483640 seconds
        {"5 ", std::nullopt},
        {"0", std::nullopt},
        {"0x0", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"x", std::nullopt},
        {"0x", std::nullopt},
        {"5m", std::nullopt},
        {"35791395", std::nullopt},  // its seconds do not fit 32 bits
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadTrialMinutes(c.text), c.minutes) << '"' << c.text << '"';
}

TEST_F(UploadTexts, TheTitleNamesTheDeviceOrSeveral)
{
    DevicePtr d = CreateInfoStruct();
    d->Name = "gw";
    EXPECT_EQ(UploadDialogTitle(d.get()), FormatText(AppRes.uploadtitle, "gw"));
    d->Name.reset();
    EXPECT_EQ(UploadDialogTitle(d.get()), FormatText(AppRes.uploadtitle, ""));
    EXPECT_EQ(UploadDialogTitle(nullptr), FormatText(AppRes.uploadtitle, AppRes.multiplestring));
}

// ---- The uploads a choice starts ----------------------------------------------------

// The dialog as a script sees it.
class ScriptDialog : public UploadUi {
public:
    Log log;
    std::string title, directory;
    bool shown = false;
    void ShowDialog(const std::string& t, const std::string& d) override
    {
        shown = true;
        title = t;
        directory = d;
        log.push_back("show");
    }
    void HideDialog() override
    {
        shown = false;
        log.push_back("hide");
    }
    void Bell() override { log.push_back("bell"); }
    void AskUpload(std::function<void()>, std::function<void()>) override { log.push_back("ask"); }
};

class UploadBatches : public UploadFiles {
protected:
    void SetUp() override
    {
        UploadFiles::SetUp();
        timer_.Install();
        firmwaretest::StartFresh(views_, firmware_);
        SetUploadUi(&dialog_);
        // The image fits no device below: each upload stops at the type
        // question, which the test answers when it likes.
        testimage::Write(At("image.bin"), testimage::Make({.patterns = {"OTHER_1"}}));
    }
    void TearDown() override
    {
        firmwaretest::ExpectSettled(views_);
        EXPECT_FALSE(UploadsUnderWay());
        EXPECT_FALSE(MarkedQueueBusy());
        SetFirmwareUi(nullptr);
        SetUploadUi(nullptr);
        UploadFiles::TearDown();
    }

    DevicePtr Marked(const std::string& name, int configStatus = 0)
    {
        DevicePtr d = CreateInfoStruct();
        d->Name = name;
        d->IPAddress = "192.0.2.1";
        d->State = eDevState_Ok;
        d->FullDeviceName = name;
        d->ConfigStatus = configStatus;
        d->Marked = 1;
        d->CheckOnAdd = 0;  // already checked: no request goes out
        AddDevice(d, false);
        return d;
    }

    UploadChoice Choice(const std::string& name, bool trial = false, const std::string& text = "5")
    {
        return {name.empty() ? std::nullopt : std::optional(At(name)), dir_.string(), trial, text};
    }

    firmwaretest::ViewSpy views_;
    firmwaretest::ScriptUi firmware_;
    ScriptDialog dialog_;
    FakeTimer timer_;
};

TEST_F(UploadBatches, MarkedDevicesOneAfterTheOtherEachOnce)
{
    DevicePtr a = Marked("A");
    DevicePtr b = Marked("B", 0x100);  // takes no upload
    DevicePtr c = Marked("C");
    StartUploadDialog(nullptr);
    EXPECT_EQ(dialog_.title, FormatText(AppRes.uploadtitle, AppRes.multiplestring));
    EXPECT_EQ(dialog_.directory, ".");
    UploadOK(Choice("image.bin", true, "0x0A"));
    EXPECT_EQ(dialog_.log, (Log{"show", "hide"}));
    EXPECT_EQ(ProgramSettings().UpxPath, dir_.string());
    EXPECT_TRUE(UploadsUnderWay());
    EXPECT_TRUE(firmware_.log.empty()) << "the first step runs from the timer";

    EXPECT_EQ(timer_.FireAll(), 1);
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch A"}));
    // Opened again while A's upload waits: OK rings the bell, starts nothing.
    StartUploadDialog(c);
    UploadOK(Choice("image.bin"));
    UploadGotName(At("image.bin"), Choice("image.bin"));
    EXPECT_EQ(dialog_.log, (Log{"show", "hide", "show", "bell", "bell"}));
    EXPECT_TRUE(dialog_.shown);
    UploadCancel();
    EXPECT_TRUE(timer_.due.empty());

    AbortUpload();  // A ends; B's turn comes by the timer
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch A"}));
    EXPECT_EQ(timer_.FireAll(), 1);
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch A", "no-upload"}));
    EXPECT_EQ(timer_.FireAll(), 1);
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch A", "no-upload", "ask-mismatch C"}));
    EXPECT_TRUE(UploadsUnderWay());
    AbortUpload();
    EXPECT_TRUE(timer_.due.empty());
    EXPECT_EQ(firmware_.log.size(), 3u);
    EXPECT_FALSE(UploadsUnderWay());

    // Done: the next OK starts a new batch.
    StartUploadDialog(nullptr);
    UploadOK(Choice("image.bin"));
    EXPECT_EQ(timer_.FireAll(), 1);
    EXPECT_EQ(firmware_.log.back(), "ask-mismatch A");
    AbortUpload();
    timer_.FireAll();
    timer_.FireAll();
    AbortUpload();
    EXPECT_TRUE(timer_.due.empty());
}

TEST_F(UploadBatches, OneDeviceWithoutTheQueue)
{
    DevicePtr a = Marked("A");
    DevicePtr lone = Marked("Lone");
    lone->Marked = 0;
    StartUploadDialog(lone);
    EXPECT_EQ(dialog_.title, FormatText(AppRes.uploadtitle, "Lone"));
    // A double click or Return hands the path over.
    UploadGotName(At("image.bin"), Choice(""));
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch Lone"}));
    EXPECT_FALSE(MarkedQueueBusy());
    EXPECT_TRUE(UploadsUnderWay());
    AbortUpload();
    EXPECT_FALSE(UploadsUnderWay());
    EXPECT_TRUE(timer_.due.empty()) << "the marked devices are left alone";
}

TEST_F(UploadBatches, ABadChoiceStartsNothing)
{
    Marked("A");
    StartUploadDialog(nullptr);
    // No file typed or selected: nothing at all.
    UploadOK(Choice(""));
    EXPECT_EQ(dialog_.log, (Log{"show"}));
    // A trial time that is not a number above 0: the bell, the dialog stays.
    for (const char* text : {"5 ", "0", "", "-1", "x", "010x", "35791395"}) {
        UploadOK(Choice("image.bin", true, text));
        EXPECT_EQ(dialog_.log.back(), "bell") << text;
        EXPECT_TRUE(dialog_.shown);
    }
    // Without the toggle the text does not count.
    UploadOK(Choice("image.bin", false, "x"));
    EXPECT_FALSE(dialog_.shown);
    EXPECT_TRUE(timer_.FireAll());
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch A"}));
    AbortUpload();
    // After Cancel an OK that was never pressed is no choice.
    StartUploadDialog(nullptr);
    UploadCancel();
    std::size_t before = dialog_.log.size();
    UploadOK(Choice("image.bin"));
    EXPECT_EQ(dialog_.log.size(), before);
    EXPECT_TRUE(timer_.due.empty());
}

TEST_F(UploadBatches, TheConfirmationComesFirst)
{
    Marked("A");
    ProgramSettings().AckUpload = 1;
    StartUploadDialog(nullptr);
    UploadOK(Choice("image.bin"));
    EXPECT_EQ(dialog_.log, (Log{"show", "hide", "ask"}));
    // Cancel: nothing is started, and the directory shown stays UPXPATH.
    UploadAckCancel();
    EXPECT_TRUE(timer_.due.empty());
    EXPECT_FALSE(UploadsUnderWay());
    EXPECT_EQ(ProgramSettings().UpxPath, dir_.string());
    UploadAckOK();  // no question open: nothing
    EXPECT_TRUE(timer_.due.empty());

    StartUploadDialog(nullptr);
    EXPECT_EQ(dialog_.directory, dir_.string());
    UploadOK(Choice("image.bin"));
    UploadAckOK();
    EXPECT_TRUE(UploadsUnderWay());
    EXPECT_EQ(timer_.FireAll(), 1);
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch A"}));
    AbortUpload();
}

// A reset leaves no open dialog and no choice waiting for the question: a
// test after one that stopped there starts nothing by answering it.
TEST_F(UploadBatches, AResetForgetsTheDialogAndTheChoiceAtTheQuestion)
{
    DevicePtr a = Marked("A");
    ProgramSettings().AckUpload = 1;
    StartUploadDialog(a);
    UploadOK(Choice("image.bin"));
    EXPECT_EQ(dialog_.log, (Log{"show", "hide", "ask"}));
    EXPECT_EQ(UploadDialogDevice(), a);

    ResetProgramState();
    timer_.Install();
    firmwaretest::StartFresh(views_, firmware_);
    SetUploadUi(&dialog_);
    EXPECT_EQ(UploadDialogDevice(), nullptr);
    UploadAckOK();
    UploadOK(Choice("image.bin"));  // the dialog is not open
    EXPECT_TRUE(timer_.due.empty());
    EXPECT_FALSE(UploadsUnderWay());
    EXPECT_TRUE(firmware_.log.empty());
}

TEST_F(UploadBatches, TheBatchKeepsItsPathWhenTheFileIsReplaced)
{
    // The batch holds the path chosen: a file written there later is what
    // the device gets, and the dialog's next choice does not change it.
    DevicePtr a = Marked("A");
    DevicePtr b = Marked("B");
    testimage::Write(At("other.bin"), testimage::Make({.patterns = {"B"}}));
    StartUploadDialog(nullptr);
    UploadOK(Choice("image.bin"));
    timer_.FireAll();
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch A"}));
    StartUploadDialog(nullptr);
    UploadOK(Choice("other.bin"));  // refused: the batch is under way
    UploadCancel();
    AbortUpload();
    timer_.FireAll();
    // B is asked about image.bin (made for OTHER 1), not other.bin (made for B).
    EXPECT_EQ(firmware_.log, (Log{"ask-mismatch A", "ask-mismatch B"}));
    AbortUpload();
}

}  // namespace

// The firmware upload dialog on a display of its own, over a directory of
// fixture files (valid images, a bad check word, a short file, a FIFO, a
// subdirectory): what the list shows (screenshot), the label and the
// sensitivity of OK and the trial widgets, the title, the widgets' places,
// the bell for a bad trial time, the ACKUPLOAD question, and reopening in
// the directory of the last choice with the mask "*".
#include "tests/display/upload_driver.h"

#include <Xm/ToggleB.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "device/firmware.h"
#include "tests/support/program_state.h"
#include "tests/unit/firmware_image.h"
#include "ui/mainwin_x.h"
#include "ui/upload.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using namespace uploaddriver;

// Records what the firmware module was asked to do.
class NoFirmware : public FirmwareUi {
public:
    int asked = 0;
    void AskIncompatibleUpload(const InfoStruct&, FirmwareAnswerProc, FirmwareAnswerProc cancel) override
    {
        ++asked;
        cancel();
    }
};

class UploadDialogTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenAppWithMainForm();
        WireUploadDialog();
        SetFirmwareUi(&firmware_);
        ProgramSettings().AckUpload = 0;
        dir_ = fs::path(testing::TempDir()) / ("upload_display." + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        testimage::Write(dir_ / "firmware.bin", testimage::Make({.date = "31122000", .kind = 'F'}));
        testimage::Write(dir_ / "Loader.img", testimage::Make({.version = "1.07", .kind = 'L'}));
        std::string bad = testimage::Make({});
        bad[0] = static_cast<char>(bad[0] ^ 1);
        testimage::Write(dir_ / "badsum.bin", bad);
        testimage::Write(dir_ / "short.bin", testimage::Make({}).substr(0, 100));
        ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
        testimage::Write(dir_ / "sub" / "inner.bin", testimage::Make({.patterns = {"OTHER"}}));
        ProgramSettings().UpxPath = dir_.string();
    }
    void TearDown() override
    {
        if (Form() && harness::Managed(Form()))
            UploadCancel();
        if (Widget ack = harness::ShownBoxIfAny(AppRes.acktitle))
            harness::Call(ack, XmNcancelCallback);
        fs::remove_all(dir_);
        ProgramStateTest::TearDown();
    }

    void ExpectChoiceWidgets(bool sensitive)
    {
        for (const char* name : {"OKButton", "TestButton", "TestTimeLab1", "TestTimeInp", "TestTimeLab2"})
            EXPECT_EQ(harness::Sensitive(Child(name)), sensitive) << name;
        EXPECT_TRUE(harness::Sensitive(Child("CancelButton")));
    }

    NoFirmware firmware_;
    fs::path dir_;
};

TEST_F(UploadDialogTest, ListsTheImagesAndDescribesTheOneSelected)
{
    StartUploadDialog(nullptr);
    ASSERT_TRUE(harness::PumpUntil([] { return Form() && harness::Viewable(Form()); }));
    EXPECT_EQ(harness::DialogTitle(Form()), FormatText(AppRes.uploadtitle, AppRes.multiplestring));
    EXPECT_EQ(harness::ListItems(fileseldriver::Part(Form(), "List")), (Texts{"\\.", "\\..", "\\sub", "firmware.bin", "Loader.img"}));
    EXPECT_EQ(FieldText(fileseldriver::Part(Form(), "MaskInp")), "*");
    EXPECT_EQ(LabelLines(Child("FileLabel")), " ");
    EXPECT_FALSE(XmToggleButtonGetState(Child("TestButton")));
    EXPECT_EQ(FieldText(Child("TestTimeInp")), "5");
    ExpectChoiceWidgets(false);
    harness::Screenshot(Form(), "upload-dialog-empty");

    // A directory selected changes nothing; an image fills the label.
    ClickEntry("\\sub", 1);
    ExpectChoiceWidgets(false);
    ClickEntry("firmware.bin", 1);
    EXPECT_EQ(LabelLines(Child("FileLabel")), std::string(AppRes.fwupgradestring) + "\n" + AppRes.versionstring +
                                                  " 3.50\n" + AppRes.ofstring + " 12-31-2000");
    ExpectChoiceWidgets(true);
    ClickEntry("Loader.img", 1);
    EXPECT_EQ(harness::LabelText(Child("FileLabel")), AppRes.bootloaderstring);
    EXPECT_NE(LabelLines(Child("FileLabel")).find(std::string(AppRes.versionstring) + " 1.07"), std::string::npos);
    harness::Screenshot(Form(), "upload-dialog-selected");

    // The places: the box on the left, the buttons and the label on the right.
    auto x = [](Widget w) {
        Position p = 0;
        XtVaGetValues(w, XmNx, &p, nullptr);
        return static_cast<int>(p);
    };
    auto width = [](Widget w) {
        Dimension d = 0;
        XtVaGetValues(w, XmNwidth, &d, nullptr);
        return static_cast<int>(d);
    };
    int formWidth = width(Form());
    Widget box = fileseldriver::Part(Form(), "FileSelectorForm");
    EXPECT_LE(x(box) + width(box), formWidth * 64 / 100 + 1);
    for (const char* name : {"OKButton", "CancelButton", "FileLabel", "TestButton", "TestTimeLab1"})
        EXPECT_NEAR(x(Child(name)), formWidth * 65 / 100, 1) << name;
    EXPECT_GT(x(Child("TestTimeInp")), x(Child("TestTimeLab1")));
    EXPECT_GT(x(Child("TestTimeLab2")), x(Child("TestTimeInp")));
}

// Tab goes round the dialog in reading order, the file selector's parts
// first, the buttons last.
TEST_F(UploadDialogTest, TabGoesRoundInReadingOrder)
{
    StartUploadDialog(nullptr);
    ASSERT_TRUE(harness::PumpUntil([] { return Form() && harness::Viewable(Form()); }));
    std::vector<Widget> buttons;  // OK waits for a file
    for (const char* name : {"OKButton", "CancelButton"})
        if (harness::Sensitive(Child(name)))
            buttons.push_back(Child(name));
    const std::vector<Widget> round = harness::TabRoundInReadingOrder(Form(), Child("*PathInp"), buttons);
    for (const char* name : {"*PathInp", "*DirUpButton", "*List", "*SelInp", "*MaskInp"})
        EXPECT_NE(std::find(round.begin(), round.end(), Child(name)), round.end()) << name;
    UploadCancel();
}

TEST_F(UploadDialogTest, TitleNamesTheDevice)
{
    DevicePtr d = CreateInfoStruct();
    d->Name = "gw-west";
    StartUploadDialog(d);
    EXPECT_EQ(harness::DialogTitle(Form()), FormatText(AppRes.uploadtitle, "gw-west"));
    EXPECT_EQ(UploadDialogDevice(), d);
    // The file list shows a useful number of rows, not three to five.
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(Form()); }));
    int rows = 0;
    XtVaGetValues(harness::Find("*List", Form()), XmNvisibleItemCount, &rows, nullptr);
    EXPECT_GE(rows, 10);
    UploadCancel();
    EXPECT_FALSE(harness::Managed(Form()));
}

TEST_F(UploadDialogTest, BadTrialTimeRingsTheBellAndTheDialogStays)
{
    DevicePtr d = CreateInfoStruct();
    d->Name = "gw";
    d->State = eDevState_Ok;
    d->FullDeviceName = "SIMROUTER 100";
    d->CheckOnAdd = 0;  // checked before
    AddDevice(d, false);
    StartUploadDialog(d);
    ASSERT_TRUE(harness::PumpUntil([] { return harness::Viewable(Form()); }));
    ClickEntry("\\sub", 2);
    ClickEntry("inner.bin", 1);
    harness::ClickWidget(Child("TestButton"));
    EXPECT_TRUE(XmToggleButtonGetState(Child("TestButton")));
    Type(Child("TestTimeInp"), "5 ");
    harness::ClickWidget(Child("OKButton"));
    EXPECT_TRUE(harness::Viewable(Form()));
    EXPECT_FALSE(UploadsUnderWay());
    EXPECT_EQ(firmware_.asked, 0);

    // Typed well, OK starts the upload (which asks about the type).
    Type(Child("TestTimeInp"), "0x0A");
    harness::ClickWidget(Child("OKButton"));
    EXPECT_FALSE(harness::Managed(Form()));
    EXPECT_EQ(firmware_.asked, 1);
    EXPECT_FALSE(UploadsUnderWay());
    EXPECT_EQ(ProgramSettings().UpxPath, (dir_ / "sub").string());
}

TEST_F(UploadDialogTest, ConfirmationCancelKeepsTheDirectoryAndReopensThere)
{
    ProgramSettings().AckUpload = 1;
    DevicePtr d = CreateInfoStruct();
    d->Name = "gw";
    StartUploadDialog(d);
    ASSERT_TRUE(harness::PumpUntil([] { return harness::Viewable(Form()); }));
    ClickEntry("\\sub", 2);
    fileseldriver::SetMask(Form(), "*.img");
    EXPECT_EQ(harness::ListItems(fileseldriver::Part(Form(), "List")), (Texts{"\\.", "\\.."}));
    fileseldriver::SetMask(Form(), "*");
    ClickEntry("inner.bin", 2);  // a double click chooses
    EXPECT_FALSE(harness::Managed(Form()));
    Widget ack = harness::AwaitBox(AppRes.acktitle);
    ASSERT_TRUE(ack);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(ack); }));
    EXPECT_EQ(harness::DialogTitle(ack), AppRes.acktitle);
    EXPECT_EQ(harness::MessageLines(ack), AppRes.warnuploadmsg);
    harness::Screenshot(ack, "upload-confirmation");
    harness::Call(ack, XmNcancelCallback);
    EXPECT_FALSE(harness::Managed(ack));
    EXPECT_EQ(firmware_.asked, 0);
    EXPECT_FALSE(UploadsUnderWay());
    EXPECT_EQ(ProgramSettings().UpxPath, (dir_ / "sub").string());

    // Opened again: in the last directory, mask "*", everything reset.
    StartUploadDialog(nullptr);
    ASSERT_TRUE(harness::PumpUntil([] { return harness::Viewable(Form()); }));
    EXPECT_EQ(fileseldriver::Directory(Form()), (dir_ / "sub").string());
    EXPECT_EQ(FieldText(fileseldriver::Part(Form(), "PathInp")), "sub");
    EXPECT_EQ(FieldText(fileseldriver::Part(Form(), "MaskInp")), "*");
    EXPECT_EQ(harness::ListItems(fileseldriver::Part(Form(), "List")), (Texts{"\\.", "\\..", "inner.bin"}));
    EXPECT_EQ(LabelLines(Child("FileLabel")), " ");
    ExpectChoiceWidgets(false);
    EXPECT_EQ(FieldText(Child("TestTimeInp")), "5");

    // The window manager's close is Cancel.
    harness::SendDeleteWindow(XtParent(Form()));
    ASSERT_TRUE(harness::PumpUntil([] { return !harness::Managed(Form()); }));
    EXPECT_EQ(firmware_.asked, 0);
}

// A reset takes the dialog and its question box off the screen and out of
// the widget tree, so the next test builds its own.
TEST_F(UploadDialogTest, AResetTakesTheDialogAndItsQuestionAway)
{
    ProgramSettings().AckUpload = 1;
    DevicePtr d = CreateInfoStruct();
    d->Name = "gw";
    StartUploadDialog(d);
    ASSERT_TRUE(harness::PumpUntil([] { return harness::Viewable(Form()); }));
    ClickEntry("firmware.bin", 2);  // a double click chooses
    Widget ack = harness::AwaitBox(AppRes.acktitle);
    ASSERT_TRUE(ack);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(ack); }));
    Widget ackShell = XtParent(ack);
    Window ackWindow = XtWindow(ackShell);

    ResetProgramState();
    harness::Sync();
    EXPECT_EQ(Form(), nullptr);
    EXPECT_TRUE(harness::BoxesNamed(AppRes.acktitle).empty());
    EXPECT_EQ(XtWindowToWidget(XtDisplay(AppShell), ackWindow), nullptr);

    WireUploadDialog();
    StartUploadDialog(nullptr);
    ASSERT_TRUE(harness::PumpUntil([] { return harness::Viewable(Form()); }));
    EXPECT_EQ(FieldText(Child("TestTimeInp")), "5");
    EXPECT_EQ(firmware_.asked, 0);
}

}  // namespace

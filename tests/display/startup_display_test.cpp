// In-process parts of start-up and shutdown: the quit confirmation with its
// toggle, the start timer's help loading, and the normal font taken from a
// core font, a font set or an Xft font.
#include "tests/display/harness.h"

#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/ToggleB.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/configjob.h"
#include "config/dialog.h"
#include "device/listfile.h"
#include "tests/unit/test_devices.h"
#include "ui/wiring_x.h"
#include "tests/display/command_intercept.h"
#include "tests/support/program_state.h"
#include "util/widgets_x.h"
#include "ui/startup_x.h"
#include "util/format_check.h"
#include "util/help.h"
#include "util/normalfont_x.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

namespace fs = std::filesystem;

class StartupParts : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenAppWithMainForm();
    }
};

TEST_F(StartupParts, QuitQuestionAndItsToggle)
{
    ProgramSettings().AckQuit = 1;
    DoQuit();
    Widget box = harness::AwaitBox(AppRes.confirmtitle);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
    EXPECT_EQ(harness::MessageText(box), AppRes.confirmquitmsg);
    EXPECT_EQ(harness::DialogTitle(box), AppRes.confirmtitle);
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON)));

    Widget toggle = harness::Find("*AckQuitButton");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(XtParent(toggle), box);
    EXPECT_FALSE(XmToggleButtonGetState(toggle));
    unsigned char alignment = 0;
    XtVaGetValues(toggle, XmNalignment, &alignment, nullptr);
    EXPECT_EQ(alignment, XmALIGNMENT_BEGINNING);
    EXPECT_EQ(harness::LabelText(toggle), "Do not ask again");
    harness::Screenshot(box, "quit_question");

    // Cancel with the toggle unset keeps asking.
    harness::Call(box, XmNcancelCallback);
    EXPECT_EQ(ProgramSettings().AckQuit, 1);
    // Ticked and cancelled: the question is off, the program goes on.
    XmToggleButtonSetState(toggle, True, False);
    harness::Call(box, XmNcancelCallback);
    EXPECT_EQ(ProgramSettings().AckQuit, 0);

    // The same box and toggle are shown again, the toggle as it was left.
    ProgramSettings().AckQuit = 1;
    DoQuit();
    EXPECT_EQ(harness::ShownBox(AppRes.confirmtitle), box);
    EXPECT_EQ(harness::Find("*AckQuitButton"), toggle);
    EXPECT_TRUE(XmToggleButtonGetState(toggle));
    XmToggleButtonSetState(toggle, False, False);
    XtUnmanageChild(box);
}

// The quit question names the windows whose changes quitting would throw
// away, and then starts on Cancel; with none it is the plain question.
// With ACKQUIT off it is asked all the same, the toggle ticked, and
// answering it leaves the option off.
TEST_F(StartupParts, QuitQuestionNamesTheDialogsWithUnwrittenChanges)
{
    WireConfigDialogUi();
    ProgramSettings().LibPath = std::string(ORTEL_SHARE_DIR) + "/library";
    ProgramSettings().UserLevel = 1;
    ProgramSettings().WarnSimple = 0;
    std::ifstream in(std::string(ORTEL_TEST_DATA) + "/samples/r3100.cfg", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ConfigJob* job = ConfigDevice2(TestDevice("gw-office", "192.0.2.12"), text);
    ASSERT_NE(job, nullptr);
    ConfigField* location = FindConfigField(*job->Dialog, MakeSNMPid("1.1.2"), 1);
    ASSERT_NE(location, nullptr);
    const std::string named = std::string(AppRes.conftitle) + " - gw-office";

    struct Case {
        const char* what;
        int ackQuit;
        const char* edit;  // typed into Location; nullptr: nothing
        bool names;
    };
    for (const Case& c : {Case{"unchanged", 1, nullptr, false}, Case{"typed back as it was", 1, "Office, first floor", false},
                          Case{"edited", 1, "Cellar", true}, Case{"edited, the question off", 0, "Cellar", true}}) {
        SCOPED_TRACE(c.what);
        if (c.edit)
            location->UserEdit(c.edit);
        ProgramSettings().AckQuit = c.ackQuit;
        DoQuit();
        Widget box = harness::AwaitBox(AppRes.confirmtitle);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
        const std::string lines = harness::MessageLines(box);
        Widget cancel = XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON);
        Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
        Widget byDefault = nullptr;
        XtVaGetValues(box, XmNdefaultButton, &byDefault, nullptr);
        if (c.names) {
            EXPECT_EQ(lines, std::string(AppRes.confirmquitmsg) + "\n" + AppRes.unwrittenquitmsg + "\n    " + named);
            EXPECT_EQ(byDefault, cancel);
            harness::Screenshot(box, "quit-names-the-dialog");
        } else {
            EXPECT_EQ(lines, AppRes.confirmquitmsg);
            EXPECT_EQ(byDefault, ok);
        }
        EXPECT_EQ(XmToggleButtonGetState(harness::Find("*AckQuitButton")), c.ackQuit == 0);
        harness::Call(box, XmNcancelCallback);
        XtUnmanageChild(box);
        EXPECT_EQ(ProgramSettings().AckQuit, c.ackQuit);
        ASSERT_EQ(OpenConfigJobs(), std::vector<ConfigJob*>{job}) << "Cancel keeps the dialog";
    }
    XmToggleButtonSetState(harness::Find("*AckQuitButton"), False, False);
    EXPECT_EQ(location->GetActValProc(), "Cellar") << "Cancel keeps the edit";
    CloseConfigJobs();
}

// Tab goes round every control of the boxes of the way out in reading
// order: the quit question's check box, then its buttons; the three
// buttons of the question about a list file that changed meanwhile.
TEST_F(StartupParts, TabReachesEveryButtonOfTheQuitBoxes)
{
    ProgramSettings().AckQuit = 1;
    DoQuit();
    Widget toggle = harness::Find("*AckQuitButton");
    ASSERT_NE(toggle, nullptr);
    Widget quit = XtParent(toggle);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(quit); }));
    EXPECT_EQ(harness::Names(harness::TabCycle(toggle)),
              harness::Names({toggle, XmMessageBoxGetChild(quit, XmDIALOG_OK_BUTTON),
                     XmMessageBoxGetChild(quit, XmDIALOG_CANCEL_BUTTON)}));
    XtUnmanageChild(quit);

    fs::path home = fs::temp_directory_path() / ("startup_tab." + std::to_string(getpid()));
    fs::create_directories(home);
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    const fs::path file = ListFilePath(nullptr);
    std::ofstream(file) << "ACKQUIT 0\n";
    ReadCFGFile();
    std::ofstream(file) << "ACKQUIT 0\nAUTOSEARCH 0\n";  // another program's write
    ASSERT_TRUE(UserListFileChanged());  // else the program would end here
    SaveAndExit();
    Widget changed = harness::Find("*ListChangedBox");
    ASSERT_NE(changed, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(changed); }));
    Widget ok = XmMessageBoxGetChild(changed, XmDIALOG_OK_BUTTON);
    EXPECT_EQ(harness::Names(harness::TabCycle(ok)),
              harness::Names({ok, harness::Find("KeepButton", changed), XmMessageBoxGetChild(changed, XmDIALOG_CANCEL_BUTTON)}));
    harness::Screenshot(changed, "list-changed-box");
    XtUnmanageChild(changed);
    ClearListFileState();
    setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(home);
}

TEST_F(StartupParts, ListFileThatCannotBeWrittenIsReported)
{
    fs::path home = fs::temp_directory_path() / ("startup_save." + std::to_string(getpid()));
    fs::create_directories(home / ".ortelcraft");  // a directory: the file cannot replace it
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);

    SaveAndExit();  // returns: the write failed
    Widget box = harness::AwaitBox("SaveErrorBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
    EXPECT_EQ(XtName(box), std::string("SaveErrorBox"));
    EXPECT_EQ(harness::DialogTitle(box), AppRes.errortitle);
    std::string text = harness::MessageText(box);
    EXPECT_NE(text.find((home / ".ortelcraft").string()), std::string::npos) << text;
    EXPECT_NE(text.find("Is a directory"), std::string::npos) << text;
    EXPECT_EQ(harness::LabelText(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON)), "Try again");
    EXPECT_EQ(harness::LabelText(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON)), "Quit without saving");
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON)));
    harness::Screenshot(box, "save_error");

    // Try again while it still cannot be written: the box is up again.
    harness::Call(box, XmNokCallback);
    EXPECT_TRUE(XtIsManaged(box));
    XtUnmanageChild(box);

    setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(home);
}

TEST_F(StartupParts, MissingKeyringLibraryIsSaidInTheStartBoxBesideTheListFileProblem)
{
    const std::string loader = "libsecret-1.so.0: cannot open shared object file: No such file or directory";
    ReportUnreadableListFile("Permission denied");
    ReportCredentialStoreProblem(loader);
    StartupWork(nullptr, nullptr);
    Widget box = harness::AwaitBox(AppRes.errortitle);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
    // (The lines of both paragraphs; MessageLines leaves the empty one out.)
    const std::string lines = harness::MessageLines(box);
    EXPECT_EQ(lines, FormatText(AppRes.listreaderrormsg, "Permission denied") + "\n" +
                         FormatText(AppRes.keyringlibraryerrormsg, loader.c_str()));
    EXPECT_NE(lines.find("\n" + loader + "\nSaved passwords are kept in the device list file."), std::string::npos)
        << lines;
    harness::Screenshot(box, "keyring_library_missing");
    XtUnmanageChild(box);
}

TEST_F(StartupParts, StartTimerLoadsTheHelpOfTheLanguage)
{
    fs::path dir = fs::temp_directory_path() / ("startup_display." + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(ORTEL_HELP_EN, dir / "ortelcraft.hlp.nl");
    ProgramSettings().LibPath = dir.string();
    ProgramSettings().AutoSearch = 1;
    int searches = 0;
    command_intercept::Install(AppContext);
    command_intercept::Watch watch([&](const command_intercept::Invocation& call) {
        searches += call.name == "SearchAll";
        return true;
    });

    ProgramSettings().LanguageName = "Dutch";
    StartupWork(nullptr, nullptr);
    EXPECT_FALSE(ContentLinks.empty());
    EXPECT_EQ(searches, 1);

    ProgramSettings().LanguageName = "English";  // no English file there: no help
    ProgramSettings().AutoSearch = 0;
    StartupWork(nullptr, nullptr);
    EXPECT_TRUE(ContentLinks.empty());
    EXPECT_EQ(searches, 1);

    fs::remove_all(dir);
}

// A label whose render table has one rendition made from args.
Widget LabelWithRendition(const char* name, ArgList args, Cardinal count)
{
    Widget label = XmCreateLabel(harness::OpenAppWithMainForm(), const_cast<char*>(name), nullptr, 0);
    XmRendition rendition = XmRenditionCreate(label, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), args, count);
    XmRenderTable table = XmRenderTableAddRenditions(nullptr, &rendition, 1, XmMERGE_REPLACE);
    XtVaSetValues(label, XmNrenderTable, table, nullptr);
    XmRenditionFree(rendition);
    XmRenderTableFree(table);
    return label;
}

TEST_F(StartupParts, NormalFontFromCoreFontFontSetAndXft)
{
    const char* fixed = "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1";
    Arg args[3];

    XtSetArg(args[0], XmNfontName, fixed);
    XtSetArg(args[1], XmNfontType, XmFONT_IS_FONT);
    SetNormalFont(LabelWithRendition("CoreFont", args, 2));
    ASSERT_NE(NormalFont, nullptr);
    EXPECT_EQ(NormalXftFont, nullptr);
    // The fixed font is 7 pixels wide; "M" reaches above and "g" below the
    // base line, together less than the font's full height.
    EXPECT_EQ(NormalTextWidth("Mg"), 14);
    int coreHeight = NormalFontHeight;
    EXPECT_GT(coreHeight, 8);
    EXPECT_LE(coreHeight, NormalFont->ascent + NormalFont->descent);

    XtSetArg(args[0], XmNfontName, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-*-*");
    XtSetArg(args[1], XmNfontType, XmFONT_IS_FONTSET);
    SetNormalFont(LabelWithRendition("FontSet", args, 2));
    ASSERT_NE(NormalFont, nullptr);
    EXPECT_EQ(NormalFontHeight, coreHeight);
    EXPECT_EQ(NormalTextWidth("Mg"), 14);

    XtSetArg(args[0], XmNfontName, "DejaVu Sans");
    XtSetArg(args[1], XmNfontType, XmFONT_IS_XFT);
    XtSetArg(args[2], XmNfontSize, 20);
    SetNormalFont(LabelWithRendition("XftFont", args, 3));
    EXPECT_EQ(NormalFont, nullptr);
    ASSERT_NE(NormalXftFont, nullptr);
    EXPECT_GT(NormalFontHeight, coreHeight);
    int mg = NormalTextWidth("Mg");
    EXPECT_GT(mg, 14);
    EXPECT_EQ(NormalTextWidth("MgMg"), 2 * mg);
    EXPECT_GT(NormalTextWidth("\xc3\xa9t\xc3\xa9"), 0);  // UTF-8
    EXPECT_GT(NormalTextWidth("\xe9t\xe9"), 0);          // Latin-1
}

}  // namespace

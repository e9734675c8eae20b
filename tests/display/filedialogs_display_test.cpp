// The dialogs that choose files, on a display of their own: the print
// dialog's two destinations, the configuration-file dialog's label and
// modes, and a new configuration from the list of descriptions to its file,
// typed with xdotool.  Screenshots of each.
#include "tests/unit/test_files.h"
#include "config/descmessages.h"
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"
#include "tests/display/filesel_driver.h"

#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/confedit.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/newconf.h"
#include "config/newconf_x.h"
#include "device/conftransfer.h"
#include "tests/unit/conftransfer_script.h"
#include "tests/support/program_state.h"
#include "tests/unit/run_command.h"
#include "ui/fileconfig_x.h"
#include "ui/printjob_x.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/normalfont_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
using testfiles::WriteFile;
// The root of the test data comes from the ORTEL_TEST_DATA build definition. The fixture takes the
// description library from its newlib folder.
const std::string Data = ORTEL_TEST_DATA;

std::string LabelOf(Widget w)
{
    XmString s = nullptr;
    // Reading XmNlabelString returns a copy of the compound string, which is freed once its text
    // has been taken.
    XtVaGetValues(w, XmNlabelString, &s, nullptr);
    std::string text = harness::XmText(s);
    XmStringFree(s);
    return text;
}

bool Shown(Widget w)
{
    // The null check comes first, so Shown can take the result of a search that found nothing.
    return w && harness::Managed(w) && harness::Viewable(w);
}

class FileDialogs : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenAppWithMainForm();
        // SetNormalFont runs only once for the whole test program. It gets a label made unmanaged
        // under the main window, and later tests reuse the font it sets up.
        static bool fontMade = false;
        if (!fontMade) {
            SetNormalFont(XtVaCreateWidget("StatusLabel", xmLabelWidgetClass, harness::Find("*Mainwindow"), nullptr));
            fontMade = true;
        }
        WireConfigDialogUi();
        WirePrintDialog();
        WireFileConfigDialog();
        char tmpl[] = "/tmp/ortel-filedlg-XXXXXX";
        // mkdtemp fills in the X's of tmpl itself and returns tmpl, which dir_ copies before tmpl
        // goes out of scope.
        dir_ = mkdtemp(tmpl);
        ProgramSettings().LibPath = Data + "/newlib";
        ProgramSettings().LanguageName = "English";
        ProgramSettings().UserLevel = 0;
        ProgramSettings().WarnSimple = 0;
        // With RdxPath set to "." the configuration-file dialog starts in the working directory,
        // which becomes dir_ below. The label test expects exactly dir_.
        ProgramSettings().RdxPath = ".";
        // The new-configuration test compares the saved file byte for byte with one the probe
        // writes under a given --clock. The program's clock is therefore fixed to match.
        SetProgramClock(conftest::AtFeb2003());
        SetDescMessageSink([](const std::string&) {});
        fs::create_directory(dir_ + "/sub");
        WriteFile(dir_ + "/a.ps", "%!PS\n");
        // b.rdx starts with a header line, while plain.rdx has none. The label test expects the
        // header's date to show in the dialog and plain.rdx to show a blank.
        WriteFile(dir_ + "/b.rdx", "(Configuration of 'b' from 05.03.2024)\r\n(4.21)\r\n[ORTEL R4100] v4.21 / x\r\n");
        WriteFile(dir_ + "/plain.rdx", "  1.1.1 = x\r\n");
        // Opening a FIFO for reading blocks while no writer exists. Selecting fifo.rdx checks that
        // the dialog's label does not hang on it.
        mkfifo((dir_ + "/fifo.rdx").c_str(), 0600);
        cwd_ = fs::current_path();
        // The dialogs start on the working directory, so the fixture moves into dir_ and TearDown
        // moves back to cwd_.
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        // Open dialogs and edits are closed before the working directory is restored and dir_ is
        // removed, so nothing still points into the removed folder.
        FileConfigCancel();
        PrintCancel();
        for (ConfFileEdit* e : OpenConfigEdits())
            CloseEditedConfig(*e->Dialog, *e);
        for (NewConfEdit* e : OpenNewConfigs())
            FreeNewConfEdit(*e);
        fs::current_path(cwd_);
        fs::remove_all(dir_);
        ProgramStateTest::TearDown();
    }

    std::string dir_;
    fs::path cwd_;
};

TEST_F(FileDialogs, PrintDialogShowsTheBoxOrTheCommandNeverBoth)
{
    const std::string saved = dir_ + "/new.rdx";
    // The probe writes a real configuration file for the dialog to print. A non-zero exit status
    // stops the test here.
    ASSERT_EQ(RunShell(std::string(ORTEL_PROBE) + " newconfig --libpath " + ProgramSettings().LibPath +
                       " --name 'ORTEL R4200 1.3' --out " + saved)
                  .status,
              0);
    // With PrintToCmd set to 1, the dialog opens on the command destination. The checks below
    // expect the command field to be managed and the file box not.
    ProgramSettings().PrintToCmd = 1;
    ProgramSettings().PrintCmd = "lpr -P front";
    PrintConfigFile(saved);
    Widget form = harness::DialogForm("PrintDialog");
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(form); }));
    // Application modal: the main window waits, other dialogs go on.
    unsigned char style = 0;
    XtVaGetValues(form, XmNdialogStyle, &style, nullptr);
    EXPECT_EQ(style, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    Widget fileBox = fileseldriver::Part(form, "FileSelectorForm"), cmdInp = harness::Find("*CmdInp", form);
    Widget toFile = harness::Find("*DestFileButton", form), toCmd = harness::Find("*DestCmdButton", form);
    EXPECT_TRUE(harness::Managed(cmdInp));
    EXPECT_FALSE(harness::Managed(fileBox));
    // XmTextFieldGetString returns a copy that is freed with XtFree.
    char* cmd = XmTextFieldGetString(cmdInp);
    EXPECT_STREQ(cmd, "lpr -P front");
    XtFree(cmd);
    harness::Screenshot(form, "print-dialog-command");

    harness::ClickWidget(toFile);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Managed(fileBox); }));
    EXPECT_FALSE(harness::Managed(cmdInp));
    EXPECT_TRUE(XmToggleButtonGetState(toFile));
    EXPECT_FALSE(XmToggleButtonGetState(toCmd));
    // The box is on the working directory with the PostScript files.
    EXPECT_EQ(fileseldriver::Directory(form), dir_);
    std::vector<std::string> items = harness::ListItems(fileseldriver::Part(form, "List"));
    // The print dialog's file box shows PostScript files only: a.ps is listed and b.rdx is not.
    EXPECT_NE(std::find(items.begin(), items.end(), "a.ps"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "b.rdx"), items.end());
    harness::Screenshot(form, "print-dialog-file");

    // A file typed in the selection field and Return print into it.
    Widget selInp = fileseldriver::Part(form, "SelInp");
    harness::FocusWidget(selInp);
    harness::Xdotool({"type", "out.ps"});
    harness::Xdotool({"key", "Return"});
    // The file appears only after the print has run. At that point the dialog has closed and the
    // file destination has been stored as PrintToCmd 0.
    ASSERT_TRUE(harness::PumpUntil([&] { return fs::exists(dir_ + "/out.ps"); }));
    EXPECT_FALSE(Shown(form));
    EXPECT_EQ(ProgramSettings().PrintToCmd, 0);
    // rfind starting at position 0 checks only the start of the text, so this tests that the
    // output begins with the PostScript header.
    EXPECT_EQ(ReadFile(dir_ + "/out.ps").rfind("%!PS-Adobe", 0), 0u);

    // Reopened after a directory change: the working directory and "*.ps" again.
    PrintConfigFile(saved);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(form); }));
    EXPECT_TRUE(harness::Managed(fileBox));
    // A leading backslash marks directory entries in the list.
    fileseldriver::DoubleClick(form, "\\sub");
    ASSERT_EQ(fileseldriver::Directory(form), dir_ + "/sub");
    // The mask is changed here to show that reopening the dialog restores "*.ps" rather than
    // keeping the last mask.
    fileseldriver::SetMask(form, "*");
    PrintCancel();
    PrintConfigFile(saved);
    EXPECT_EQ(fileseldriver::Directory(form), dir_);
    char* mask = XmTextFieldGetString(fileseldriver::Part(form, "MaskInp"));
    EXPECT_STREQ(mask, "*.ps");
    XtFree(mask);

    // The command destination with an empty command: stored, and the box says so.
    harness::ClickWidget(toCmd);
    XmTextFieldSetString(cmdInp, const_cast<char*>(""));
    harness::ClickWidget(harness::Find("*OKButton", form));
    // The box is found by its error title. It is checked and then unmanaged at the end, so it does
    // not stay open for later tests.
    Widget error = harness::AwaitBox(AppRes.errortitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(error); }));
    EXPECT_EQ(harness::MessageText(error), AppRes.printnocmdmsg);
    EXPECT_EQ(ProgramSettings().PrintCmd, "");
    // The empty command is still stored, together with the command destination, even though the
    // print is refused.
    EXPECT_EQ(ProgramSettings().PrintToCmd, 1);
    harness::Screenshot(error, "print-no-command");
    XtUnmanageChild(error);
}

// Tab goes round the configuration file dialog and the print dialog in
// reading order, OK and Cancel last.
TEST_F(FileDialogs, TabGoesThroughTheFileDialogsInReadingOrder)
{
    StartEditConfigFile();
    Widget form = harness::DialogForm("FileConfigDialog");
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(form); }));
    // OK is the starting point. OK and Cancel are passed as the widgets expected last, so the
    // round reads in reading order with the buttons at the end.
    std::vector<Widget> round = harness::TabRoundInReadingOrder(
        form, harness::Find("*OKButton", form), {harness::Find("*OKButton", form), harness::Find("*CancelButton", form)});
    EXPECT_EQ(harness::Names(round), (std::vector<std::string>{"PathInp", "DirUpButton", "List", "SelInp", "MaskInp",
                                                               "OKButton", "CancelButton"}));
    FileConfigCancel();

    // The print dialog opens on the file destination here, so its round passes through the file
    // box's fields and has no command field.
    ProgramSettings().PrintToCmd = 0;
    PrintConfigFile(dir_ + "/b.rdx");
    Widget print = harness::DialogForm("PrintDialog");
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(print); }));
    round = harness::TabRoundInReadingOrder(print, harness::Find("*OKButton", print),
                                            {harness::Find("*OKButton", print), harness::Find("*CancelButton", print)});
    EXPECT_EQ(harness::Names(round), (std::vector<std::string>{"DestFileButton", "PathInp", "DirUpButton", "List",
                                                               "SelInp", "MaskInp", "OKButton", "CancelButton"}));
    harness::Screenshot(print, "print-dialog-tab-order");
}

TEST_F(FileDialogs, ConfigurationFileDialogLabelAndEditMode)
{
    ProgramSettings().RdxPath = ".";
    StartEditConfigFile();
    Widget form = harness::DialogForm("FileConfigDialog");
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(form); }));
    unsigned char style = 0;
    XtVaGetValues(form, XmNdialogStyle, &style, nullptr);
    EXPECT_EQ(style, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    Widget list = fileseldriver::Part(form, "List");
    EXPECT_EQ(fileseldriver::Directory(form), dir_);
    // The list shows a useful number of rows, not three to five.
    int rows = 0;
    XtVaGetValues(list, XmNvisibleItemCount, &rows, nullptr);
    // At least ten visible rows are required.
    EXPECT_GE(rows, 10);
    std::vector<std::string> items = harness::ListItems(list);
    EXPECT_NE(std::find(items.begin(), items.end(), "b.rdx"), items.end());
    // The FIFO is listed among the .rdx files even though it is not a regular file.
    EXPECT_NE(std::find(items.begin(), items.end(), "fifo.rdx"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "a.ps"), items.end());
    Widget label = harness::Find("*FileLabel", form);
    auto select = [&](const char* name) {
        auto at = std::find(items.begin(), items.end(), name);
        // List positions count from 1. Notify set to True runs the selection callbacks, which are
        // what update the file label.
        XmListSelectPos(list, static_cast<int>(at - items.begin()) + 1, True);
        harness::Settle();
    };
    select("b.rdx");
    // The label shows the first line of its text.
    const std::string dated = FormatText(AppRes.conffrommsg, "03/05/2024");
    EXPECT_EQ(LabelOf(label), dated.substr(0, dated.find('\n')));
    harness::Screenshot(form, "config-file-dialog");
    select("plain.rdx");
    // A file with no recognised header shows a single blank on the label.
    EXPECT_EQ(LabelOf(label), " ");
    select("fifo.rdx");  // at once, without a writer
    EXPECT_EQ(LabelOf(label), " ");

    // A saved file opened in the editor by a double click; the next opening
    // starts in its folder.
    const std::string saved = dir_ + "/sub/new.rdx";
    ASSERT_EQ(RunShell(std::string(ORTEL_PROBE) + " newconfig --libpath " + ProgramSettings().LibPath +
                       " --name 'ORTEL R4200 1.3' --out " + saved)
                  .status,
              0);
    // The first double click enters sub, and the second opens new.rdx in the editor, which closes
    // the file dialog.
    fileseldriver::DoubleClick(form, "\\sub");
    fileseldriver::DoubleClick(form, "new.rdx");
    EXPECT_FALSE(Shown(form));
    ASSERT_EQ(OpenConfigEdits().size(), 1u);
    // The folder of the opened file is stored, and the next opening of the file dialog, checked
    // below, starts there.
    EXPECT_EQ(ProgramSettings().RdxPath, dir_ + "/sub");
    StartPrintConfigFile();
    EXPECT_EQ(fileseldriver::Directory(form), dir_ + "/sub");
    FileConfigCancel();
}

// The Edit menu's new configuration: the list, the dialog from INIT_DATA,
// a typed change, and a file name typed in the file dialog.
TEST_F(FileDialogs, NewConfigurationFromTheListToTheFile)
{
    Start_NewConf_Dialog();
    Widget list = harness::Find("*List", harness::DialogForm("NewConfDialog"));
    Widget ok = harness::Find("*OKButton", harness::DialogForm("NewConfDialog"));
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(harness::DialogForm("NewConfDialog")); }));
    // The probe's catalog listing gives the expected entries in order, one per line.
    CommandRun names = RunShell(std::string(ORTEL_PROBE) + " catalog list --libpath " + ProgramSettings().LibPath);
    std::vector<std::string> want;
    std::istringstream lines(names.out);
    for (std::string line; std::getline(lines, line);)
        want.push_back(line);
    std::vector<std::string> items = harness::ListItems(list);
    EXPECT_EQ(items, want);
    // OK stays insensitive until a description is chosen from the list.
    EXPECT_FALSE(harness::Sensitive(ok));
    harness::Screenshot(harness::DialogForm("NewConfDialog"), "new-config-list");
    const int position = static_cast<int>(std::find(items.begin(), items.end(), "ORTEL R4200 1.3") - items.begin()) + 1;
    // Notify set to True runs the list's selection callback, which makes OK sensitive.
    XmListSelectPos(list, position, True);
    EXPECT_TRUE(harness::Sensitive(ok));
    harness::ClickWidget(ok);
    ASSERT_EQ(OpenNewConfigs().size(), 1u);
    NewConfEdit* edit = OpenNewConfigs()[0];
    Widget dialog = cfgwidgets::DialogForm(*edit->Dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(dialog); }));
    ConfigField* name = FindConfigField(*edit->Dialog, MakeSNMPid("1.1.1"), 1);
    ConfigField* location = FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1);
    // INIT_DATA gives the name field its starting value before anything is typed.
    EXPECT_EQ(name->GetActValProc(), "R4200");  // from INIT_DATA
    Widget input = harness::Find("*Input", FieldWidget(*location));
    harness::FocusWidget(input);
    harness::Xdotool({"type", "Cellar"});
    // The typed text reaches the field through real key presses, so the test waits until the
    // field's value has changed.
    ASSERT_TRUE(harness::PumpUntil([&] { return location->GetActValProc() == "Cellar"; }));
    // Activating OK's callback directly ends the configuration dialog, which opens the file dialog
    // next.
    harness::Call(harness::Find("*OKButton", dialog), XmNactivateCallback);

    // The file dialog: a typed name and Return.
    Widget files = harness::DialogForm("FileConfigDialog");
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(files); }));
    harness::FocusWidget(fileseldriver::Part(files, "SelInp"));
    harness::Xdotool({"type", "fresh.rdx"});
    harness::Screenshot(files, "new-config-file-dialog");
    harness::Xdotool({"key", "Return"});
    ASSERT_TRUE(harness::PumpUntil([&] { return fs::exists(dir_ + "/fresh.rdx"); }));
    // Saving the file ends the new configuration, so no edit is left open.
    EXPECT_TRUE(OpenNewConfigs().empty());
    const std::string probe = dir_ + "/probe.rdx";
    // The probe writes the same configuration with the same Location and clock. A byte-for-byte
    // match therefore checks everything the dialog saved.
    ASSERT_EQ(RunShell(std::string(ORTEL_PROBE) + " newconfig --libpath " + ProgramSettings().LibPath +
                       " --name 'ORTEL R4200 1.3' --set Location=Cellar --out " + probe +
                       " --clock '2003-02-01 12:00:00'")
                  .status,
              0);
    EXPECT_EQ(ReadFile(dir_ + "/fresh.rdx"), ReadFile(probe));

    // Reopened: nothing chosen, OK insensitive again.
    Start_NewConf_Dialog();
    // A reopened dialog starts with nothing chosen, so OK is insensitive again.
    EXPECT_FALSE(harness::Sensitive(ok));
    NewConfCancel();
    XtUnmanageChild(harness::DialogForm("NewConfDialog"));
}

}  // namespace

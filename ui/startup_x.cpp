#include "ui/startup_x.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/unwritten.h"
#include "device/listfile.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "device/transfer.h"
#include "ui/commands_x.h"
#include "ui/mainwin_x.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/help.h"
#include "util/keyboard_x.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/transferwait_x.h"
#include "util/widgets_x.h"

static void StopWatchingTransfer();
static void QuitAckOK(Widget w, XtPointer client, XtPointer call);
static void QuitAckCancel(Widget w, XtPointer client, XtPointer call);


namespace {

constexpr unsigned long kTransferWatchMs = 250;

// The ways out and what the start reports: the boxes (each made on first
// use) with the quit question's toggle, the user's choice to write this
// run's list over the file that another program changed, and the list file
// problems not yet shown.
class StartupDialogs : public DialogObject {
public:
    void Destroy() override { DestroyShellsOf({quit_, transferQuit_, saveError_, listChanged_, listFileError_}); }

    // One more paragraph for the start's error box.
    void AddProblem(const std::string& text);
    void ShowProblems();
    void Quit();
    void SaveAndExit();
    // The answer to the quit question (ACKQUIT taken from its toggle).
    void QuitAnswered(bool ok);
    void StopWatchingTransfer();
    void Reset();

private:
    static StartupDialogs& Self() { return TheDialog<StartupDialogs>(); }
    static void RetrySave(Widget, XtPointer, XtPointer);
    static void QuitWithoutSaving(Widget, XtPointer, XtPointer) { std::exit(1); }
    static void ReplaceChangedFile(Widget, XtPointer, XtPointer);
    static void KeepChangedFile(Widget, XtPointer, XtPointer) { std::exit(0); }
    static void KeepProgram(Widget, XtPointer, XtPointer);
    static void IgnoreListFileError(Widget, XtPointer, XtPointer) {}
    static void TransferQuitOK(Widget, XtPointer, XtPointer);
    static void TransferQuitCancel(Widget, XtPointer, XtPointer);
    static void WatchTransfer(XtPointer, XtIntervalId*);

    void TakeAckQuitToggle();
    void ShowSaveError(const std::string& reason);
    void AskChangedList();
    void ShowTransferQuit(const std::string& device);

    Widget quit_ = nullptr;
    Widget transferQuit_ = nullptr;
    Widget ackQuitToggle_ = nullptr;
    Widget saveError_ = nullptr;
    Widget listChanged_ = nullptr;
    Widget listFileError_ = nullptr;
    bool replaceChangedList_ = false;
    // The device of the transfer the quit question names, and the timer
    // that looks whether that transfer has ended.
    std::string transferDevice_;
    XtIntervalId transferTimer_ = 0;
    // Where the keyboard was when the user asked to quit.
    KeyboardReturn keyboard_;
    std::string listFileProblems_;
};

StartupDialogs& State()
{
    return TheDialog<StartupDialogs>();
}

// ACKQUIT from the toggle: a ticked toggle turns the question off.
void StartupDialogs::TakeAckQuitToggle()
{
    if (ackQuitToggle_)
        ProgramSettings().AckQuit = XmToggleButtonGetState(ackQuitToggle_) ? 0 : 1;
}

void StartupDialogs::RetrySave(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(Self().saveError_);
    ::SaveAndExit();
}

// A modal message box of the way out, without a Help button; its button
// labels come from the resource file under its name.
Widget MakeExitBox(const char* name, const char* titleText, int picture, bool autoUnmanage)
{
    Args args;
    XmString title = MakeXmString(titleText);
    args.Add(XmNdialogTitle, reinterpret_cast<XtArgVal>(title));
    args.Add(XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    args.Add(XmNautoUnmanage, autoUnmanage);
    Pixmap symbol = GetPixmap(picture);
    if (symbol != None)
        args.Add(XmNsymbolPixmap, static_cast<XtArgVal>(symbol));
    Widget box = XmCreateMessageDialog(AppShell, const_cast<char*>(name), args.List(), args.Count());
    TabThroughMessageBox(box);
    XmStringFree(title);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    return box;
}

void StartupDialogs::ShowSaveError(const std::string& reason)
{
    if (!saveError_) {
        // A failed retry shows the box again from inside its own callback.
        saveError_ = MakeExitBox("SaveErrorBox", AppRes.errortitle, ePixmap_Error, false);
        XtAddCallback(saveError_, XmNokCallback, RetrySave, nullptr);
        XtAddCallback(saveError_, XmNcancelCallback, QuitWithoutSaving, nullptr);
    }
    std::string text(std::strlen(AppRes.writeerrormsg) + reason.size() + 1, '\0');
    std::snprintf(text.data(), text.size(), AppRes.writeerrormsg, reason.c_str());
    text.resize(std::strlen(text.c_str()));
    XmString message = MakeXmString(text.c_str());
    XtVaSetValues(saveError_, XmNmessageString, message, nullptr);
    XmStringFree(message);
    // Also answered when the quit came during a transfer.
    ServeInputDuringTransfer(saveError_);
    XtManageChild(saveError_);
}

void StartupDialogs::ReplaceChangedFile(Widget, XtPointer, XtPointer)
{
    Self().replaceChangedList_ = true;
    ::SaveAndExit();
}

// Cancel: back to the program, the keyboard where it was.
void StartupDialogs::KeepProgram(Widget, XtPointer, XtPointer)
{
    Self().keyboard_.GiveBack();
}

// The per-user file changed since this run read it: ask before it is
// written over.  Cancel, Escape and the window's close go back.
void StartupDialogs::AskChangedList()
{
    if (!listChanged_) {
        listChanged_ = MakeExitBox("ListChangedBox", AppRes.confirmtitle, ePixmap_Warning, true);
        // A further button of a message box goes between OK and Cancel.
        Widget keep = XmCreatePushButton(listChanged_, const_cast<char*>("KeepButton"), nullptr, 0);
        XtAddCallback(keep, XmNactivateCallback, KeepChangedFile, nullptr);
        XtManageChild(keep);
        XtAddCallback(listChanged_, XmNokCallback, ReplaceChangedFile, nullptr);
        XtAddCallback(listChanged_, XmNcancelCallback, KeepProgram, nullptr);
        // Return and the keyboard start on Cancel: no one overwrites the
        // other window's changes by accident.
        SetMessageBoxDefault(listChanged_, true);
    }
    const std::string text = FormatText(AppRes.listchangedmsg, ListFilePath(nullptr).c_str());
    XmString message = MakeXmString(text.c_str());
    XtVaSetValues(listChanged_, XmNmessageString, message, nullptr);
    XmStringFree(message);
    // Also answered when the quit came during a transfer.
    ServeInputDuringTransfer(listChanged_);
    XtManageChild(listChanged_);
}

void StartupDialogs::ShowProblems()
{
    if (listFileProblems_.empty())
        return;
    ShowMessage(listFileError_, GetPixmap(ePixmap_Error), listFileProblems_.c_str(), AppRes.errortitle,
                IgnoreListFileError, nullptr, nullptr);
    XtManageChild(listFileError_);
    listFileProblems_.clear();
}

void StartupDialogs::AddProblem(const std::string& text)
{
    if (!listFileProblems_.empty())
        listFileProblems_ += "\n\n";
    listFileProblems_ += text;
}

}  // namespace

void ReportUnreadableListFile(const std::string& problem)
{
    State().AddProblem(FormatText(AppRes.listreaderrormsg, problem.c_str()));
}

void ReportLeftOutLines(const std::string& file, const LeftOutLines& leftOut)
{
    const int lines = static_cast<int>(std::min<std::size_t>(leftOut.lines, INT_MAX));
    State().AddProblem(leftOut.copyError.empty()
                           ? FormatText(AppRes.listleftoutmsg, file.c_str(), lines, leftOut.copy.c_str())
                           : FormatText(AppRes.listnocopymsg, file.c_str(), lines, leftOut.copyError.c_str()));
}

void ReportCredentialStoreProblem(const std::string& problem)
{
    State().AddProblem(FormatText(AppRes.keyringlibraryerrormsg, problem.c_str()));
}

void StartupWork(XtPointer, XtIntervalId*)
{
    State().ShowProblems();
    OpenHelp(ProgramSettings().LibPath, HelpFileName(ProgramSettings().LanguageName));
    // The group tree pane first: the checks and the search may take long.
    ApplyTreeView();
    // Only now, with the main window up and both list files applied: a
    // device the user erased is never asked, a readdressed one only at its
    // new address.  The devices that do not answer are named in one box
    // once the checks are over.
    {
        SysinfoFailures failures;
        CheckFlaggedDevices();
        failures.Show();
    }
    if (ProgramSettings().AutoSearch)
        InvokeCommand(AppShell, "SearchAll");
}

namespace {

void StartupDialogs::TransferQuitOK(Widget, XtPointer, XtPointer)
{
    ::StopWatchingTransfer();
    ::SaveAndExit();
}

void StartupDialogs::TransferQuitCancel(Widget, XtPointer, XtPointer)
{
    ::StopWatchingTransfer();
    Self().keyboard_.GiveBack();
}

// The question, then the windows whose changes quitting throws away.
std::string QuitText(const std::string& question, const std::vector<std::string>& unwritten)
{
    std::string text = question;
    if (!unwritten.empty()) {
        text += std::string("\n\n") + AppRes.unwrittenquitmsg;
        for (const std::string& title : unwritten)
            text += "\n    " + title;
    }
    return text;
}

// The transfer's question while the transfer runs; once it has ended, the
// box says so and asks the ordinary question.
void StartupDialogs::ShowTransferQuit(const std::string& device)
{
    std::string text;
    if (!device.empty())
        text = QuitText(FormatText(AppRes.transferquitmsg, device.c_str()), UnwrittenWindows());
    else
        text = QuitText(FormatText(AppRes.transferendedmsg, transferDevice_.c_str()) + "\n" + AppRes.confirmquitmsg,
                        UnwrittenWindows());
    ShowMessage(transferQuit_, GetPixmap(ePixmap_Question), text.c_str(), AppRes.confirmtitle, TransferQuitOK,
                TransferQuitCancel, nullptr);
    // Return never ends the transfer nor throws edits away.
    SetMessageBoxDefault(transferQuit_, true);
}

// Looks whether the transfer has ended while its question is up.
void StartupDialogs::WatchTransfer(XtPointer, XtIntervalId*)
{
    StartupDialogs& self = Self();
    self.transferTimer_ = 0;
    if (!self.transferQuit_ || !XtIsManaged(self.transferQuit_))
        return;
    if (RunningTransferDevice().empty()) {
        self.ShowTransferQuit("");
        return;
    }
    self.transferTimer_ = XtAppAddTimeOut(AppContext, kTransferWatchMs, WatchTransfer, nullptr);
}

// Stops looking whether the transfer the quit question names has ended.
void StartupDialogs::StopWatchingTransfer()
{
    if (transferTimer_)
        XtRemoveTimeOut(transferTimer_);
    transferTimer_ = 0;
}

void StartupDialogs::Quit()
{
    // The keyboard goes back there when the user stays.
    keyboard_.Remember();
    const std::vector<std::string> unwritten = UnwrittenWindows();
    // Quitting ends a transfer half done: always asked, whatever ACKQUIT
    // says.  The box is answered while the transfer goes on.
    if (const std::string device = RunningTransferDevice(); !device.empty()) {
        transferDevice_ = device;
        ShowTransferQuit(device);
        ServeInputDuringTransfer(transferQuit_);
        XtManageChild(transferQuit_);
        StopWatchingTransfer();
        transferTimer_ = XtAppAddTimeOut(AppContext, kTransferWatchMs, WatchTransfer, nullptr);
        return;
    }
    // Changes not yet written are never thrown away unasked.
    if (!ProgramSettings().AckQuit && unwritten.empty()) {
        ::SaveAndExit();
        return;
    }
    const std::string text = QuitText(AppRes.confirmquitmsg, unwritten);
    ShowMessage(quit_, GetPixmap(ePixmap_Question), text.c_str(), AppRes.confirmtitle, QuitAckOK, QuitAckCancel,
                nullptr);
    if (!ackQuitToggle_) {
        ackQuitToggle_ = XmCreateToggleButton(quit_, const_cast<char*>("AckQuitButton"), nullptr, 0);
        XtVaSetValues(ackQuitToggle_, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
        XtManageChild(ackQuitToggle_);
        XmToggleButtonSetState(ackQuitToggle_, False, False);
    }
    // Asked only for the changes: the question stays off unless the user
    // unticks the toggle.
    if (!ProgramSettings().AckQuit)
        XmToggleButtonSetState(ackQuitToggle_, True, False);
    SetMessageBoxDefault(quit_, !unwritten.empty());
    XtManageChild(quit_);
}

void StartupDialogs::QuitAnswered(bool ok)
{
    TakeAckQuitToggle();
    if (ok)
        ::SaveAndExit();
    else
        keyboard_.GiveBack();
}

void StartupDialogs::SaveAndExit()
{
    if (Widget form = MainWindowForm()) {
        Dimension width = 0, height = 0;
        XtVaGetValues(form, XmNwidth, &width, XmNheight, &height, nullptr);
        ProgramSettings().MainWidth = width;
        ProgramSettings().MainHeight = height;
    }
    StoreTreeWidth();
    if (!replaceChangedList_ && UserListFileChanged()) {
        AskChangedList();
        return;
    }
    errno = 0;
    if (WriteCFGFile(nullptr) == 0)
        std::exit(0);
    int error = errno;
    std::string reason = ListFilePath(nullptr);
    if (error)
        reason += std::string(": ") + std::strerror(error);
    ShowSaveError(reason);
}

void StartupDialogs::Reset()
{
    listFileProblems_.clear();
    replaceChangedList_ = false;
    StopWatchingTransfer();
    keyboard_.Forget();
    for (Widget box : {quit_, transferQuit_, saveError_, listChanged_, listFileError_})
        if (box)
            XtUnmanageChild(box);
}

}  // namespace

static void StopWatchingTransfer()
{
    State().StopWatchingTransfer();
}

void DoQuit()
{
    State().Quit();
}

void DoQuitProc(Widget, XtPointer, XtPointer)
{
    DoQuit();
}

static void QuitAckOK(Widget, XtPointer, XtPointer)
{
    State().QuitAnswered(true);
}

static void QuitAckCancel(Widget, XtPointer, XtPointer)
{
    State().QuitAnswered(false);
}

void SaveAndExit()
{
    State().SaveAndExit();
}

// ---- Back to the state at start ------------------------------------------------------

void ResetStartupState()
{
    if (StartupDialogs* state = FindDialog<StartupDialogs>())
        state->Reset();
}

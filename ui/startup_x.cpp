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

// The ways out and what the start reports: the boxes (each made on first
// use) with the quit question's toggle, the user's choice to write this
// run's list over the file that another program changed, and the list file
// problems not yet shown.
struct StartupDialogs : DialogObject {
    void Destroy() override { DestroyShellsOf({quit, transferQuit, saveError, listChanged, listFileError}); }

    Widget quit = nullptr;
    Widget transferQuit = nullptr;
    Widget ackQuitToggle = nullptr;
    Widget saveError = nullptr;
    Widget listChanged = nullptr;
    Widget listFileError = nullptr;
    bool replaceChangedList = false;
    // The device of the transfer the quit question names, and the timer
    // that looks whether that transfer has ended.
    std::string transferDevice;
    XtIntervalId transferTimer = 0;
    // Where the keyboard was when the user asked to quit.
    KeyboardReturn keyboard;
    std::string listFileProblems;
};

StartupDialogs& State()
{
    return TheDialog<StartupDialogs>();
}

constexpr unsigned long kTransferWatchMs = 250;

// ACKQUIT from the toggle: a ticked toggle turns the question off.
void TakeAckQuitToggle()
{
    if (Widget toggle = State().ackQuitToggle)
        ProgramSettings().AckQuit = XmToggleButtonGetState(toggle) ? 0 : 1;
}

void RetrySave(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(State().saveError);
    SaveAndExit();
}

void QuitWithoutSaving(Widget, XtPointer, XtPointer)
{
    std::exit(1);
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

void ShowSaveError(const std::string& reason)
{
    StartupDialogs& state = State();
    if (!state.saveError) {
        // A failed retry shows the box again from inside its own callback.
        state.saveError = MakeExitBox("SaveErrorBox", AppRes.errortitle, ePixmap_Error, false);
        XtAddCallback(state.saveError, XmNokCallback, RetrySave, nullptr);
        XtAddCallback(state.saveError, XmNcancelCallback, QuitWithoutSaving, nullptr);
    }
    std::string text(std::strlen(AppRes.writeerrormsg) + reason.size() + 1, '\0');
    std::snprintf(text.data(), text.size(), AppRes.writeerrormsg, reason.c_str());
    text.resize(std::strlen(text.c_str()));
    XmString message = MakeXmString(text.c_str());
    XtVaSetValues(state.saveError, XmNmessageString, message, nullptr);
    XmStringFree(message);
    // Also answered when the quit came during a transfer.
    ServeInputDuringTransfer(state.saveError);
    XtManageChild(state.saveError);
}

void ReplaceChangedFile(Widget, XtPointer, XtPointer)
{
    State().replaceChangedList = true;
    SaveAndExit();
}

void KeepChangedFile(Widget, XtPointer, XtPointer)
{
    std::exit(0);
}

// Cancel: back to the program, the keyboard where it was.
void KeepProgram(Widget, XtPointer, XtPointer)
{
    State().keyboard.GiveBack();
}

// The per-user file changed since this run read it: ask before it is
// written over.  Cancel, Escape and the window's close go back.
void AskChangedList()
{
    StartupDialogs& state = State();
    if (!state.listChanged) {
        state.listChanged = MakeExitBox("ListChangedBox", AppRes.confirmtitle, ePixmap_Warning, true);
        // A further button of a message box goes between OK and Cancel.
        Widget keep = XmCreatePushButton(state.listChanged, const_cast<char*>("KeepButton"), nullptr, 0);
        XtAddCallback(keep, XmNactivateCallback, KeepChangedFile, nullptr);
        XtManageChild(keep);
        XtAddCallback(state.listChanged, XmNokCallback, ReplaceChangedFile, nullptr);
        XtAddCallback(state.listChanged, XmNcancelCallback, KeepProgram, nullptr);
        // Return and the keyboard start on Cancel: no one overwrites the
        // other window's changes by accident.
        SetMessageBoxDefault(state.listChanged, true);
    }
    const std::string text = FormatText(AppRes.listchangedmsg, ListFilePath(nullptr).c_str());
    XmString message = MakeXmString(text.c_str());
    XtVaSetValues(state.listChanged, XmNmessageString, message, nullptr);
    XmStringFree(message);
    // Also answered when the quit came during a transfer.
    ServeInputDuringTransfer(state.listChanged);
    XtManageChild(state.listChanged);
}

void IgnoreListFileError(Widget, XtPointer, XtPointer) {}

void ShowListFileProblems()
{
    StartupDialogs& state = State();
    if (state.listFileProblems.empty())
        return;
    ShowMessage(state.listFileError, GetPixmap(ePixmap_Error), state.listFileProblems.c_str(), AppRes.errortitle,
                IgnoreListFileError, nullptr, nullptr);
    XtManageChild(state.listFileError);
    state.listFileProblems.clear();
}

// One more paragraph for the start's error box.
void AddStartupProblem(const std::string& text)
{
    StartupDialogs& state = State();
    if (!state.listFileProblems.empty())
        state.listFileProblems += "\n\n";
    state.listFileProblems += text;
}

}  // namespace

void ReportUnreadableListFile(const std::string& problem)
{
    AddStartupProblem(FormatText(AppRes.listreaderrormsg, problem.c_str()));
}

void ReportLeftOutLines(const std::string& file, const LeftOutLines& leftOut)
{
    const int lines = static_cast<int>(std::min<std::size_t>(leftOut.lines, INT_MAX));
    AddStartupProblem(leftOut.copyError.empty()
                          ? FormatText(AppRes.listleftoutmsg, file.c_str(), lines, leftOut.copy.c_str())
                          : FormatText(AppRes.listnocopymsg, file.c_str(), lines, leftOut.copyError.c_str()));
}

void ReportCredentialStoreProblem(const std::string& problem)
{
    AddStartupProblem(FormatText(AppRes.keyringlibraryerrormsg, problem.c_str()));
}

void StartupWork(XtPointer, XtIntervalId*)
{
    ShowListFileProblems();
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

void TransferQuitOK(Widget, XtPointer, XtPointer)
{
    StopWatchingTransfer();
    SaveAndExit();
}

void TransferQuitCancel(Widget, XtPointer, XtPointer)
{
    StopWatchingTransfer();
    State().keyboard.GiveBack();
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
void ShowTransferQuit(const std::string& device)
{
    StartupDialogs& state = State();
    std::string text;
    if (!device.empty())
        text = QuitText(FormatText(AppRes.transferquitmsg, device.c_str()), UnwrittenWindows());
    else
        text = QuitText(FormatText(AppRes.transferendedmsg, state.transferDevice.c_str()) + "\n" +
                            AppRes.confirmquitmsg,
                        UnwrittenWindows());
    ShowMessage(state.transferQuit, GetPixmap(ePixmap_Question), text.c_str(), AppRes.confirmtitle, TransferQuitOK,
                TransferQuitCancel, nullptr);
    // Return never ends the transfer nor throws edits away.
    SetMessageBoxDefault(state.transferQuit, true);
}

// Looks whether the transfer has ended while its question is up.
void WatchTransfer(XtPointer, XtIntervalId*)
{
    StartupDialogs& state = State();
    state.transferTimer = 0;
    if (!state.transferQuit || !XtIsManaged(state.transferQuit))
        return;
    if (RunningTransferDevice().empty()) {
        ShowTransferQuit("");
        return;
    }
    state.transferTimer = XtAppAddTimeOut(AppContext, kTransferWatchMs, WatchTransfer, nullptr);
}

}  // namespace

// Stops looking whether the transfer the quit question names has ended.
static void StopWatchingTransfer()
{
    StartupDialogs& state = State();
    if (state.transferTimer)
        XtRemoveTimeOut(state.transferTimer);
    state.transferTimer = 0;
}

void DoQuit()
{
    StartupDialogs& state = State();
    // The keyboard goes back there when the user stays.
    state.keyboard.Remember();
    const std::vector<std::string> unwritten = UnwrittenWindows();
    // Quitting ends a transfer half done: always asked, whatever ACKQUIT
    // says.  The box is answered while the transfer goes on.
    if (const std::string device = RunningTransferDevice(); !device.empty()) {
        state.transferDevice = device;
        ShowTransferQuit(device);
        ServeInputDuringTransfer(state.transferQuit);
        XtManageChild(state.transferQuit);
        StopWatchingTransfer();
        state.transferTimer = XtAppAddTimeOut(AppContext, kTransferWatchMs, WatchTransfer, nullptr);
        return;
    }
    // Changes not yet written are never thrown away unasked.
    if (!ProgramSettings().AckQuit && unwritten.empty()) {
        SaveAndExit();
        return;
    }
    const std::string text = QuitText(AppRes.confirmquitmsg, unwritten);
    ShowMessage(state.quit, GetPixmap(ePixmap_Question), text.c_str(), AppRes.confirmtitle, QuitAckOK,
                QuitAckCancel, nullptr);
    if (!state.ackQuitToggle) {
        state.ackQuitToggle = XmCreateToggleButton(state.quit, const_cast<char*>("AckQuitButton"), nullptr, 0);
        XtVaSetValues(state.ackQuitToggle, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
        XtManageChild(state.ackQuitToggle);
        XmToggleButtonSetState(state.ackQuitToggle, False, False);
    }
    // Asked only for the changes: the question stays off unless the user
    // unticks the toggle.
    if (!ProgramSettings().AckQuit)
        XmToggleButtonSetState(state.ackQuitToggle, True, False);
    SetMessageBoxDefault(state.quit, !unwritten.empty());
    XtManageChild(state.quit);
}

void DoQuitProc(Widget, XtPointer, XtPointer)
{
    DoQuit();
}

static void QuitAckOK(Widget, XtPointer, XtPointer)
{
    TakeAckQuitToggle();
    SaveAndExit();
}

static void QuitAckCancel(Widget, XtPointer, XtPointer)
{
    TakeAckQuitToggle();
    State().keyboard.GiveBack();
}

void SaveAndExit()
{
    if (Widget form = MainWindowForm()) {
        Dimension width = 0, height = 0;
        XtVaGetValues(form, XmNwidth, &width, XmNheight, &height, nullptr);
        ProgramSettings().MainWidth = width;
        ProgramSettings().MainHeight = height;
    }
    StoreTreeWidth();
    if (!State().replaceChangedList && UserListFileChanged()) {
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

// ---- Back to the state at start ------------------------------------------------------

void ResetStartupState()
{
    StartupDialogs* state = FindDialog<StartupDialogs>();
    if (!state)
        return;
    state->listFileProblems.clear();
    state->replaceChangedList = false;
    StopWatchingTransfer();
    state->keyboard.Forget();
    for (Widget box : {state->quit, state->transferQuit, state->saveError, state->listChanged, state->listFileError})
        if (box)
            XtUnmanageChild(box);
}

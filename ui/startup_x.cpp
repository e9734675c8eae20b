#include "ui/startup_x.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/listfile.h"
#include "device/sysinfo.h"
#include "device/transfer.h"
#include "ui/commands_x.h"
#include "ui/mainwin_x.h"
#include "util/format_check.h"
#include "util/help.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/transferwait_x.h"
#include "util/widgets_x.h"


namespace {

Widget Quit = nullptr;
Widget TransferQuit = nullptr;
Widget AckQuitToggle = nullptr;
Widget SaveError = nullptr;
Widget ListChanged = nullptr;
// The user chose to write this run's list over the file that another
// program changed.
bool ReplaceChangedList = false;
Widget ListFileError = nullptr;
std::string ListFileProblems;

// ACKQUIT from the toggle: a ticked toggle turns the question off.
void TakeAckQuitToggle()
{
    if (AckQuitToggle)
        ProgramSettings().AckQuit = XmToggleButtonGetState(AckQuitToggle) ? 0 : 1;
}

void RetrySave(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(SaveError);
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
    if (!SaveError) {
        // A failed retry shows the box again from inside its own callback.
        SaveError = MakeExitBox("SaveErrorBox", AppRes.errortitle, ePixmap_Error, false);
        XtAddCallback(SaveError, XmNokCallback, RetrySave, nullptr);
        XtAddCallback(SaveError, XmNcancelCallback, QuitWithoutSaving, nullptr);
    }
    std::string text(std::strlen(AppRes.writeerrormsg) + reason.size() + 1, '\0');
    std::snprintf(text.data(), text.size(), AppRes.writeerrormsg, reason.c_str());
    text.resize(std::strlen(text.c_str()));
    XmString message = MakeXmString(text.c_str());
    XtVaSetValues(SaveError, XmNmessageString, message, nullptr);
    XmStringFree(message);
    // Also answered when the quit came during a transfer.
    ServeInputDuringTransfer(SaveError);
    XtManageChild(SaveError);
}

void ReplaceChangedFile(Widget, XtPointer, XtPointer)
{
    ReplaceChangedList = true;
    SaveAndExit();
}

void KeepChangedFile(Widget, XtPointer, XtPointer)
{
    std::exit(0);
}

// The per-user file changed since this run read it: ask before it is
// written over.  Cancel, Escape and the window's close go back.
void AskChangedList()
{
    if (!ListChanged) {
        ListChanged = MakeExitBox("ListChangedBox", AppRes.confirmtitle, ePixmap_Warning, true);
        // A further button of a message box goes between OK and Cancel.
        Widget keep = XmCreatePushButton(ListChanged, const_cast<char*>("KeepButton"), nullptr, 0);
        XtAddCallback(keep, XmNactivateCallback, KeepChangedFile, nullptr);
        XtManageChild(keep);
        XtAddCallback(ListChanged, XmNokCallback, ReplaceChangedFile, nullptr);
        XtVaSetValues(ListChanged, XmNdefaultButtonType, XmDIALOG_CANCEL_BUTTON, nullptr);
    }
    const std::string text = FormatText(AppRes.listchangedmsg, ListFilePath(nullptr).c_str());
    XmString message = MakeXmString(text.c_str());
    XtVaSetValues(ListChanged, XmNmessageString, message, nullptr);
    XmStringFree(message);
    XtManageChild(ListChanged);
}

void IgnoreListFileError(Widget, XtPointer, XtPointer) {}

void ShowListFileProblems()
{
    if (ListFileProblems.empty())
        return;
    ShowMessage(ListFileError, GetPixmap(ePixmap_Error), ListFileProblems.c_str(), AppRes.errortitle,
                IgnoreListFileError, nullptr, nullptr);
    XtManageChild(ListFileError);
    ListFileProblems.clear();
}

}  // namespace

void ReportUnreadableListFile(const std::string& problem)
{
    if (!ListFileProblems.empty())
        ListFileProblems += "\n\n";
    ListFileProblems += FormatText(AppRes.listreaderrormsg, problem.c_str());
}

Widget QuitBox()
{
    return Quit;
}

Widget SaveErrorBox()
{
    return SaveError;
}

Widget ListChangedBox()
{
    return ListChanged;
}

void StartupWork(XtPointer, XtIntervalId*)
{
    ShowListFileProblems();
    OpenHelp(ProgramSettings().LibPath, HelpFileName(ProgramSettings().LanguageName));
    // Only now, with the main window up and both list files applied: a
    // device the user erased is never asked, a readdressed one only at its
    // new address.
    CheckFlaggedDevices();
    if (ProgramSettings().AutoSearch)
        InvokeCommand(AppShell, "SearchAll");
    ApplyTreeView();
}

namespace {

void TransferQuitOK(Widget, XtPointer, XtPointer)
{
    SaveAndExit();
}

void TransferQuitCancel(Widget, XtPointer, XtPointer) {}

}  // namespace

void DoQuit()
{
    // Quitting ends a transfer half done: always asked, whatever ACKQUIT
    // says.  The box is answered while the transfer goes on.
    if (const std::string device = RunningTransferDevice(); !device.empty()) {
        const std::string text = FormatText(AppRes.transferquitmsg, device.c_str());
        ShowMessage(TransferQuit, GetPixmap(ePixmap_Question), text.c_str(), AppRes.confirmtitle, TransferQuitOK,
                    TransferQuitCancel, nullptr);
        ServeInputDuringTransfer(TransferQuit);
        XtManageChild(TransferQuit);
        return;
    }
    if (!ProgramSettings().AckQuit) {
        SaveAndExit();
        return;
    }
    ShowMessage(Quit, GetPixmap(ePixmap_Question), AppRes.confirmquitmsg, AppRes.confirmtitle, QuitAckOK,
                QuitAckCancel, nullptr);
    if (!AckQuitToggle) {
        AckQuitToggle = XmCreateToggleButton(Quit, const_cast<char*>("AckQuitButton"), nullptr, 0);
        XtVaSetValues(AckQuitToggle, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
        XtManageChild(AckQuitToggle);
        XmToggleButtonSetState(AckQuitToggle, False, False);
    }
    XtManageChild(Quit);
}

void DoQuitProc(Widget, XtPointer, XtPointer)
{
    DoQuit();
}

void QuitAckOK(Widget, XtPointer, XtPointer)
{
    TakeAckQuitToggle();
    SaveAndExit();
}

void QuitAckCancel(Widget, XtPointer, XtPointer)
{
    TakeAckQuitToggle();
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
    if (!ReplaceChangedList && UserListFileChanged()) {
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
    ListFileProblems.clear();
    ReplaceChangedList = false;
    for (Widget box : {Quit, TransferQuit, SaveError, ListChanged, ListFileError})
        if (box)
            XtUnmanageChild(box);
}

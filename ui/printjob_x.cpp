/*
 * Motif side of the print job: one PrintDialogWidgets object, reached through TheDialog, is both
 * the job's PrintUi and the owner of the dialog's widgets. Show builds the dialog on first use,
 * then resets its title, destination, command text and file box each time. The static callbacks
 * keep no state; they read the controls and hand the answers to PrintOK, CmdOK, PrintGotName or
 * PrintCancel, which decide whether the dialog goes down.
 */
#include "ui/printjob_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "util/dialogs.h"
#include "util/filesel_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

static void SetPrintDestination(bool command);

namespace {

// The print dialog's widgets and its error box, each made on first use.
class PrintDialogWidgets : public DialogObject, public PrintUi {
public:
    void Destroy() override { DestroyShellsOf({shell_, errorBox_}); }

    // The print job's boxes.
    void ShowDialog(const std::string& title, bool toCommand, const std::string& command) override
    {
        Show(title, toCommand, command);
    }
    void HideDialog() override { Hide(); }

    void Create();
    void Show(const std::string& title, bool toCommand, const std::string& command);
    // Before Create has run form_ is null, so hiding a dialog that was never shown does nothing.
    void Hide()
    {
        if (form_)
            XtUnmanageChild(form_);
    }
    void ShowError(const std::string& text) override;
    // Needs form_ for its display; without a made dialog there is no bell.
    void Bell() override
    {
        if (form_)
            XBell(XtDisplay(form_), 0);
    }
    void SetDestination(bool command);

private:
    // The callbacks are registered with no client data, so they find this single object through
    // TheDialog, the same one D() returns.
    static PrintDialogWidgets& Self() { return TheDialog<PrintDialogWidgets>(); }
    static void OKProc(Widget, XtPointer, XtPointer);
    static void CmdOKProc(Widget, XtPointer, XtPointer);
    static void CancelProc(Widget, XtPointer, XtPointer);
    static void DestinationToggled(Widget w, XtPointer, XtPointer call);
    static void IgnorePrintMessage(Widget, XtPointer, XtPointer) {}

    Widget shell_ = nullptr, form_ = nullptr, buttonBox_ = nullptr, ok_ = nullptr, cancel_ = nullptr;
    Widget cmdLab_ = nullptr, cmdInp_ = nullptr, destLab_ = nullptr, destBox_ = nullptr;
    Widget destFile_ = nullptr, destCmd_ = nullptr;
    XxFileSel* fileSel_ = nullptr;
    Widget errorBox_ = nullptr;
};

PrintDialogWidgets& D()
{
    return TheDialog<PrintDialogWidgets>();
}

// With the command toggle set no file is passed; otherwise the file box's selection goes along,
// and PrintOK rings the bell and keeps the dialog when there is none.
void PrintDialogWidgets::OKProc(Widget, XtPointer, XtPointer)
{
    PrintDialogWidgets& self = Self();
    bool toCommand = XmToggleButtonGetState(self.destCmd_) != False;
    PrintOK(toCommand, TextFieldValue(self.cmdInp_), toCommand ? std::nullopt : XxFileSelGetSelection(self.fileSel_));
}

void PrintDialogWidgets::CmdOKProc(Widget, XtPointer, XtPointer)
{
    CmdOK(TextFieldValue(Self().cmdInp_));
}

void PrintDialogWidgets::CancelProc(Widget, XtPointer, XtPointer)
{
    PrintCancel();
}

// A radio box reports both the toggle going off and the one coming on; acting only on the one set
// makes each switch count once.
void PrintDialogWidgets::DestinationToggled(Widget w, XtPointer, XtPointer call)
{
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        SetPrintDestination(w == Self().destCmd_);
}

void PrintDialogWidgets::Create()
{
    // Show calls this every time; after the first build it returns at once.
    if (form_)
        return;
    form_ = CreateShellForm("PrintDialog", 370, kFileDialogHeight, shell_);
    // Application modal: the rest of the program takes no input while the dialog is up.
    XtVaSetValues(form_, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    Args boxArgs;
    SetPosAttachments(boxArgs, -1, 1, 99, -1);
    buttonBox_ = XmCreateForm(form_, const_cast<char*>("ButtonBox"), boxArgs.List(), boxArgs.Count());
    XtManageChild(buttonBox_);
    const OkCancelColumn buttons = AddOkCancelColumn(buttonBox_, 0, 0, 100, 5, OKProc, CancelProc);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;

    fileSel_ = XxFileSelCreate(form_, 1, 15, -1, 99);
    Args selArgs;
    AttachRightWidget(selArgs, buttonBox_, 3);
    XtSetValues(fileSel_->form, selArgs.List(), selArgs.Count());
    // A double click or Return in the file box picks that file directly, without OK.
    fileSel_->accept = [](const std::string& path) { PrintGotName(path); };

    Args labArgs;
    SetPosAttachments(labArgs, 1, 16, -1, -1);
    cmdLab_ = XmCreateLabel(form_, const_cast<char*>("CmdLab"), labArgs.List(), labArgs.Count());
    Args inpArgs;
    SetPosAttachments(inpArgs, -1, 16, -1, -1);
    AttachLeftWidget(inpArgs, cmdLab_, 3);
    AttachRightWidget(inpArgs, buttonBox_, 3);
    cmdInp_ = XmCreateTextField(form_, const_cast<char*>("CmdInp"), inpArgs.List(), inpArgs.Count());
    // Return in the command field prints to the command at once, whatever the destination toggles
    // show.
    XtAddCallback(cmdInp_, XmNactivateCallback, CmdOKProc, nullptr);
    MatchHeight(cmdLab_, cmdInp_);

    Args destLabArgs;
    SetPosAttachments(destLabArgs, 1, 1, -1, 15);
    destLabArgs.Add(XmNalignment, XmALIGNMENT_CENTER);
    destLab_ = XmCreateLabel(form_, const_cast<char*>("DestLab"), destLabArgs.List(), destLabArgs.Count());
    XtManageChild(destLab_);
    Args destArgs;
    SetPosAttachments(destArgs, -1, 1, -1, 15);
    AttachLeftWidget(destArgs, destLab_, 3);
    AttachRightWidget(destArgs, buttonBox_, 3);
    destArgs.Add(XmNorientation, XmHORIZONTAL);
    destBox_ = XmCreateRadioBox(form_, const_cast<char*>("DestBox"), destArgs.List(), destArgs.Count());
    XtManageChild(destBox_);
    destFile_ = AddRadioToggle(destBox_, "DestFileButton", DestinationToggled, nullptr);
    destCmd_ = AddRadioToggle(destBox_, "DestCmdButton", DestinationToggled, nullptr);

    XtVaSetValues(form_, XmNdefaultButton, ok_, XmNcancelButton, cancel_, nullptr);
    // Closing through the window manager is a Cancel, so a waiting device job still ends its step.
    SetCloseHandler(shell_, CancelProc, nullptr);
    TabInReadingOrderWhenShown(form_, {ok_, cancel_});
}

void PrintDialogWidgets::SetDestination(bool command)
{
    // No notify: DestinationToggled is not called back, so setting the toggles here does not
    // re-enter this method.
    XmToggleButtonSetState(destCmd_, command ? True : False, False);
    XmToggleButtonSetState(destFile_, command ? False : True, False);
    if (command) {
        XtUnmanageChild(fileSel_->form);
        XtManageChild(cmdLab_);
        XtManageChild(cmdInp_);
    } else {
        XtUnmanageChild(cmdLab_);
        XtUnmanageChild(cmdInp_);
        XtManageChild(fileSel_->form);
    }
}

void PrintDialogWidgets::Show(const std::string& title, bool toCommand, const std::string& command)
{
    Create();
    // Every show overwrites title, destination and command text with what the job passes, so
    // command text left unconfirmed in an earlier showing is gone.
    SetDialogTitle(form_, title.c_str());
    SetDestination(toCommand);
    SetTextFieldValue(cmdInp_, command);
    // Always the working directory and the PostScript files.
    XxFileSelSetMask(fileSel_, "*.ps");
    XxFileSelSetStartPath(fileSel_, ".");
    XtManageChild(form_);
}

void PrintDialogWidgets::ShowError(const std::string& text)
{
    // The box's answer is ignored; it only has to be dismissed.
    ShowMessage(errorBox_, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, IgnorePrintMessage, nullptr,
                nullptr);
    XtManageChild(errorBox_);
    ForceDialog(errorBox_);
}

}  // namespace

void CreatePrintDialog()
{
    D().Create();
}

// Shows the file box or the command field.
static void SetPrintDestination(bool command)
{
    D().SetDestination(command);
}

PrintUi& PrintDialogUi()
{
    return D();
}

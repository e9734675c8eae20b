#include "ui/printjob_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "util/dialogs.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct PrintDialogWidgets : DialogObject {
    void Destroy() override { DestroyShellsOf({shell, errorBox}); }

    Widget shell = nullptr, form = nullptr, buttonBox = nullptr, ok = nullptr, cancel = nullptr;
    Widget cmdLab = nullptr, cmdInp = nullptr, destLab = nullptr, destBox = nullptr;
    Widget destFile = nullptr, destCmd = nullptr;
    XxFileSel* fileSel = nullptr;
    Widget errorBox = nullptr;
};

PrintDialogWidgets& D()
{
    return TheDialog<PrintDialogWidgets>();
}

std::string FieldText(Widget field)
{
    return TextFieldValue(field);
}

void OKProc(Widget, XtPointer, XtPointer)
{
    PrintDialogWidgets& d = D();
    bool toCommand = XmToggleButtonGetState(d.destCmd) != False;
    PrintOK(toCommand, FieldText(d.cmdInp), toCommand ? std::nullopt : XxFileSelGetSelection(d.fileSel));
}

void CmdOKProc(Widget, XtPointer, XtPointer)
{
    CmdOK(FieldText(D().cmdInp));
}

void CancelProc(Widget, XtPointer, XtPointer)
{
    PrintCancel();
}

void DestinationToggled(Widget w, XtPointer, XtPointer call)
{
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        SetPrintDestination(w == D().destCmd);
}

void IgnorePrintMessage(Widget, XtPointer, XtPointer) {}

}  // namespace

void CreatePrintDialog()
{
    PrintDialogWidgets& d = D();
    if (d.form)
        return;
    d.form = CreateShellForm("PrintDialog", 370, kFileDialogHeight, d.shell);
    XtVaSetValues(d.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    Args boxArgs;
    SetPosAttachments(boxArgs, -1, 1, 99, -1);
    d.buttonBox = XmCreateForm(d.form, const_cast<char*>("ButtonBox"), boxArgs.List(), boxArgs.Count());
    XtManageChild(d.buttonBox);
    const OkCancelColumn buttons = AddOkCancelColumn(d.buttonBox, 0, 0, 100, 5, OKProc, CancelProc);
    d.ok = buttons.ok;
    d.cancel = buttons.cancel;

    d.fileSel = XxFileSelCreate(d.form, 1, 15, -1, 99);
    Args selArgs;
    AttachRightWidget(selArgs, d.buttonBox, 3);
    XtSetValues(d.fileSel->form, selArgs.List(), selArgs.Count());
    d.fileSel->accept = [](const std::string& path) { PrintGotName(path); };

    Args labArgs;
    SetPosAttachments(labArgs, 1, 16, -1, -1);
    d.cmdLab = XmCreateLabel(d.form, const_cast<char*>("CmdLab"), labArgs.List(), labArgs.Count());
    Args inpArgs;
    SetPosAttachments(inpArgs, -1, 16, -1, -1);
    AttachLeftWidget(inpArgs, d.cmdLab, 3);
    AttachRightWidget(inpArgs, d.buttonBox, 3);
    d.cmdInp = XmCreateTextField(d.form, const_cast<char*>("CmdInp"), inpArgs.List(), inpArgs.Count());
    XtAddCallback(d.cmdInp, XmNactivateCallback, CmdOKProc, nullptr);
    MatchHeight(d.cmdLab, d.cmdInp);

    Args destLabArgs;
    SetPosAttachments(destLabArgs, 1, 1, -1, 15);
    destLabArgs.Add(XmNalignment, XmALIGNMENT_CENTER);
    d.destLab = XmCreateLabel(d.form, const_cast<char*>("DestLab"), destLabArgs.List(), destLabArgs.Count());
    XtManageChild(d.destLab);
    Args destArgs;
    SetPosAttachments(destArgs, -1, 1, -1, 15);
    AttachLeftWidget(destArgs, d.destLab, 3);
    AttachRightWidget(destArgs, d.buttonBox, 3);
    destArgs.Add(XmNorientation, XmHORIZONTAL);
    d.destBox = XmCreateRadioBox(d.form, const_cast<char*>("DestBox"), destArgs.List(), destArgs.Count());
    XtManageChild(d.destBox);
    d.destFile = AddRadioToggle(d.destBox, "DestFileButton", DestinationToggled, nullptr);
    d.destCmd = AddRadioToggle(d.destBox, "DestCmdButton", DestinationToggled, nullptr);

    XtVaSetValues(d.form, XmNdefaultButton, d.ok, XmNcancelButton, d.cancel, nullptr);
    SetCloseHandler(d.shell, CancelProc, nullptr);
    TabInReadingOrderWhenShown(d.form, {d.ok, d.cancel});
}

void SetPrintDestination(bool command)
{
    PrintDialogWidgets& d = D();
    XmToggleButtonSetState(d.destCmd, command ? True : False, False);
    XmToggleButtonSetState(d.destFile, command ? False : True, False);
    if (command) {
        XtUnmanageChild(d.fileSel->form);
        XtManageChild(d.cmdLab);
        XtManageChild(d.cmdInp);
    } else {
        XtUnmanageChild(d.cmdLab);
        XtUnmanageChild(d.cmdInp);
        XtManageChild(d.fileSel->form);
    }
}

void PrintDialogX::ShowDialog(const std::string& title, bool toCommand, const std::string& command)
{
    PrintDialogWidgets& d = D();
    CreatePrintDialog();
    SetDialogTitle(d.form, title.c_str());
    SetPrintDestination(toCommand);
    SetTextFieldValue(d.cmdInp, command);
    // Always the working directory and the PostScript files.
    XxFileSelSetMask(d.fileSel, "*.ps");
    XxFileSelSetStartPath(d.fileSel, ".");
    XtManageChild(d.form);
}

void PrintDialogX::HideDialog()
{
    if (D().form)
        XtUnmanageChild(D().form);
}

void PrintDialogX::ShowError(const std::string& text)
{
    PrintDialogWidgets& d = D();
    ShowMessage(d.errorBox, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, IgnorePrintMessage, nullptr,
                nullptr);
    XtManageChild(d.errorBox);
    ForceDialog(d.errorBox);
}

void PrintDialogX::Bell()
{
    if (D().form)
        XBell(XtDisplay(D().form), 0);
}

XxFileSel* PrintFileSel()
{
    return D().fileSel;
}

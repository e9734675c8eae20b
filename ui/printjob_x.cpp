#include "ui/printjob_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct PrintDialogWidgets {
    Widget shell = nullptr, form = nullptr, buttonBox = nullptr, ok = nullptr, cancel = nullptr;
    Widget cmdLab = nullptr, cmdInp = nullptr, destLab = nullptr, destBox = nullptr;
    Widget destFile = nullptr, destCmd = nullptr;
    XxFileSel* fileSel = nullptr;
    Widget errorBox = nullptr;
} D;

std::string FieldText(Widget field)
{
    char* text = XmTextFieldGetString(field);
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

void OKProc(Widget, XtPointer, XtPointer)
{
    bool toCommand = XmToggleButtonGetState(D.destCmd) != False;
    PrintOK(toCommand, FieldText(D.cmdInp), toCommand ? std::nullopt : XxFileSelGetSelection(D.fileSel));
}

void CmdOKProc(Widget, XtPointer, XtPointer)
{
    CmdOK(FieldText(D.cmdInp));
}

void CancelProc(Widget, XtPointer, XtPointer)
{
    PrintCancel();
}

void DestinationToggled(Widget w, XtPointer, XtPointer call)
{
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        SetPrintDestination(w == D.destCmd);
}

void IgnorePrintMessage(Widget, XtPointer, XtPointer) {}

}  // namespace

void CreatePrintDialog()
{
    if (D.form)
        return;
    D.form = CreateShellForm("PrintDialog", 370, kFileDialogHeight, D.shell);
    XtVaSetValues(D.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    Args boxArgs;
    SetPosAttachments(boxArgs, -1, 1, 99, -1);
    D.buttonBox = XmCreateForm(D.form, const_cast<char*>("ButtonBox"), boxArgs.List(), boxArgs.Count());
    XtManageChild(D.buttonBox);
    Args okArgs;
    SetPosAttachments(okArgs, 0, 0, 100, -1);
    D.ok = XmCreatePushButton(D.buttonBox, const_cast<char*>("OKButton"), okArgs.List(), okArgs.Count());
    XtAddCallback(D.ok, XmNactivateCallback, OKProc, nullptr);
    XtManageChild(D.ok);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, 0, -1, 100, -1);
    AttachTopWidget(cancelArgs, D.ok, 5);
    D.cancel = XmCreatePushButton(D.buttonBox, const_cast<char*>("CancelButton"), cancelArgs.List(),
                                  cancelArgs.Count());
    XtAddCallback(D.cancel, XmNactivateCallback, CancelProc, nullptr);
    XtManageChild(D.cancel);

    D.fileSel = XxFileSelCreate(D.form, 1, 15, -1, 99);
    Args selArgs;
    AttachRightWidget(selArgs, D.buttonBox, 3);
    XtSetValues(D.fileSel->form, selArgs.List(), selArgs.Count());
    D.fileSel->accept = [](const std::string& path) { PrintGotName(path); };

    Args labArgs;
    SetPosAttachments(labArgs, 1, 16, -1, -1);
    D.cmdLab = XmCreateLabel(D.form, const_cast<char*>("CmdLab"), labArgs.List(), labArgs.Count());
    Args inpArgs;
    SetPosAttachments(inpArgs, -1, 16, -1, -1);
    AttachLeftWidget(inpArgs, D.cmdLab, 3);
    AttachRightWidget(inpArgs, D.buttonBox, 3);
    D.cmdInp = XmCreateTextField(D.form, const_cast<char*>("CmdInp"), inpArgs.List(), inpArgs.Count());
    XtAddCallback(D.cmdInp, XmNactivateCallback, CmdOKProc, nullptr);
    MatchHeight(D.cmdLab, D.cmdInp);

    Args destLabArgs;
    SetPosAttachments(destLabArgs, 1, 1, -1, 15);
    destLabArgs.Add(XmNalignment, XmALIGNMENT_CENTER);
    D.destLab = XmCreateLabel(D.form, const_cast<char*>("DestLab"), destLabArgs.List(), destLabArgs.Count());
    XtManageChild(D.destLab);
    Args destArgs;
    SetPosAttachments(destArgs, -1, 1, -1, 15);
    AttachLeftWidget(destArgs, D.destLab, 3);
    AttachRightWidget(destArgs, D.buttonBox, 3);
    destArgs.Add(XmNorientation, XmHORIZONTAL);
    D.destBox = XmCreateRadioBox(D.form, const_cast<char*>("DestBox"), destArgs.List(), destArgs.Count());
    XtManageChild(D.destBox);
    D.destFile = AddRadioToggle(D.destBox, "DestFileButton", DestinationToggled, nullptr);
    D.destCmd = AddRadioToggle(D.destBox, "DestCmdButton", DestinationToggled, nullptr);

    XtVaSetValues(D.form, XmNdefaultButton, D.ok, XmNcancelButton, D.cancel, nullptr);
    SetCloseHandler(D.shell, CancelProc, nullptr);
    TabInReadingOrderWhenShown(D.form, {D.ok, D.cancel});
}

void SetPrintDestination(bool command)
{
    XmToggleButtonSetState(D.destCmd, command ? True : False, False);
    XmToggleButtonSetState(D.destFile, command ? False : True, False);
    if (command) {
        XtUnmanageChild(D.fileSel->form);
        XtManageChild(D.cmdLab);
        XtManageChild(D.cmdInp);
    } else {
        XtUnmanageChild(D.cmdLab);
        XtUnmanageChild(D.cmdInp);
        XtManageChild(D.fileSel->form);
    }
}

void PrintDialogX::ShowDialog(const std::string& title, bool toCommand, const std::string& command)
{
    CreatePrintDialog();
    SetDialogTitle(D.form, title.c_str());
    SetPrintDestination(toCommand);
    XmTextFieldSetString(D.cmdInp, const_cast<char*>(command.c_str()));
    // Always the working directory and the PostScript files.
    XxFileSelSetMask(D.fileSel, "*.ps");
    XxFileSelSetStartPath(D.fileSel, ".");
    XtManageChild(D.form);
}

void PrintDialogX::HideDialog()
{
    if (D.form)
        XtUnmanageChild(D.form);
}

void PrintDialogX::ShowError(const std::string& text)
{
    ShowMessage(D.errorBox, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, IgnorePrintMessage, nullptr,
                nullptr);
    XtManageChild(D.errorBox);
    ForceDialog(D.errorBox);
}

void PrintDialogX::Bell()
{
    if (D.form)
        XBell(XtDisplay(D.form), 0);
}

Widget PrintDialogForm()
{
    return D.form;
}

XxFileSel* PrintFileSel()
{
    return D.fileSel;
}

Widget PrintErrorBox()
{
    return D.errorBox;
}

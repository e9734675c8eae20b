#include "ui/upload_x.h"

#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "ui/mainwin_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct UploadWidgets {
    Widget shell = nullptr, form = nullptr, ok = nullptr, cancel = nullptr, label = nullptr;
    Widget test = nullptr, lab1 = nullptr, input = nullptr, lab2 = nullptr;
    XxFileSel* fileSel = nullptr;
    Widget ackBox = nullptr;
} D;

// What the dialog holds when a file is chosen.
UploadChoice Choice(std::optional<std::string> path)
{
    return {std::move(path), XxFileSelCurrentPath(D.fileSel), XmToggleButtonGetState(D.test) != False,
            TextFieldValue(D.input)};
}

// The label and the sensitivity of OK and the trial widgets for a file.
void ShowInfo(const std::string& path)
{
    FirmwareInfo info = ShowFirmwareInfo(path);
    SetLabelText(D.label, info.text.c_str());
    for (Widget w : {D.ok, D.test, D.lab1, D.lab2, D.input})
        XtSetSensitive(w, info.valid ? True : False);
}

void OKProc(Widget, XtPointer, XtPointer)
{
    UploadOK(Choice(XxFileSelGetSelection(D.fileSel)));
}

void CancelProc(Widget, XtPointer, XtPointer)
{
    UploadCancel();
}

void AckOKProc(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(D.ackBox);
    UploadAckOK();
}

void AckCancelProc(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(D.ackBox);
    UploadAckCancel();
}

Widget Make(WidgetClass cls, const char* name, Args& args)
{
    return XtCreateManagedWidget(name, cls, D.form, args.List(), args.Count());
}

}  // namespace

void CreateUploadDialog()
{
    if (D.form)
        return;
    D.form = CreateShellForm("UploadDialog", 450, kFileDialogHeight, D.shell);
    XtVaSetValues(D.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    Args okArgs;
    SetPosAttachments(okArgs, 65, 1, 99, -1);
    D.ok = Make(xmPushButtonWidgetClass, "OKButton", okArgs);
    XtAddCallback(D.ok, XmNactivateCallback, OKProc, nullptr);
    XtSetSensitive(D.ok, False);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, 65, -1, 99, -1);
    AttachTopWidget(cancelArgs, D.ok, 0);
    D.cancel = Make(xmPushButtonWidgetClass, "CancelButton", cancelArgs);
    XtAddCallback(D.cancel, XmNactivateCallback, CancelProc, nullptr);

    Args labelArgs;
    SetPosAttachments(labelArgs, 65, 33, 99, 64);
    labelArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    D.label = Make(xmLabelWidgetClass, "FileLabel", labelArgs);
    SetLabelText(D.label, " ");

    D.fileSel = XxFileSelCreate(D.form, 1, 1, 64, 99);
    D.fileSel->filter = FirmwareFileFilter;
    D.fileSel->browse = ShowInfo;
    D.fileSel->accept = [](const std::string& path) { UploadGotName(path, Choice(path)); };

    D.test = AddCheckToggle(D.form, "TestButton", nullptr);
    Args testArgs;
    SetPosAttachments(testArgs, 65, -1, -1, 83);
    testArgs.Add(XmNvisibleWhenOff, True);
    testArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    XtSetValues(D.test, testArgs.List(), testArgs.Count());

    Args lab1Args;
    SetPosAttachments(lab1Args, 65, 84, -1, 99);
    D.lab1 = Make(xmLabelWidgetClass, "TestTimeLab1", lab1Args);
    Args lab2Args;
    SetPosAttachments(lab2Args, -1, 84, 99, 99);
    D.lab2 = Make(xmLabelWidgetClass, "TestTimeLab2", lab2Args);
    Args inputArgs;
    SetPosAttachments(inputArgs, -1, 84, -1, 99);
    AttachLeftWidget(inputArgs, D.lab1, 5);
    AttachRightWidget(inputArgs, D.lab2, 5);
    D.input = Make(xmTextFieldWidgetClass, "TestTimeInp", inputArgs);

    XtVaSetValues(D.form, XmNdefaultButton, D.ok, XmNcancelButton, D.cancel, nullptr);
    SetCloseHandler(D.shell, CancelProc, nullptr);
    TabInReadingOrderWhenShown(D.form, {D.ok, D.cancel});
}

void UploadDialogX::ShowDialog(const std::string& title, const std::string& directory)
{
    CreateUploadDialog();
    SetDialogTitle(D.form, title.c_str());
    XmToggleButtonSetState(D.test, False, False);
    XmTextFieldSetString(D.input, const_cast<char*>("5"));
    XxFileSelSetMask(D.fileSel, "*");
    XxFileSelSetStartPath(D.fileSel, directory);
    ShowInfo("");
    XtManageChild(D.form);
}

void UploadDialogX::HideDialog()
{
    if (D.form) {
        XtUnmanageChild(D.form);
        XSync(XtDisplay(D.form), False);
    }
}

void UploadDialogX::Bell()
{
    if (D.form)
        XBell(XtDisplay(D.form), 0);
}

void UploadDialogX::AskUpload()
{
    bool made = D.ackBox != nullptr;
    ShowMessage(D.ackBox, GetPixmap(ePixmap_Warning), AppRes.warnuploadmsg, AppRes.acktitle, AckOKProc,
                AckCancelProc, nullptr);
    if (!made)
        SetCloseHandler(XtParent(D.ackBox), AckCancelProc, nullptr);
    XtManageChild(D.ackBox);
    ForceDialog(D.ackBox);
}

Widget UploadDialogForm()
{
    return D.form;
}

XxFileSel* UploadFileSel()
{
    return D.fileSel;
}

Widget UploadAckBox()
{
    return D.ackBox;
}

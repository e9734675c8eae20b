#include "ui/upload_x.h"

#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "ui/mainwin_x.h"
#include "util/dialogs.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct UploadWidgets : DialogObject {
    void Destroy() override { DestroyShellsOf({shell, ackBox}); }

    Widget shell = nullptr, form = nullptr, ok = nullptr, cancel = nullptr, label = nullptr;
    Widget test = nullptr, lab1 = nullptr, input = nullptr, lab2 = nullptr;
    XxFileSel* fileSel = nullptr;
    Widget ackBox = nullptr;
};

UploadWidgets& D()
{
    return TheDialog<UploadWidgets>();
}

// What the dialog holds when a file is chosen.
UploadChoice Choice(std::optional<std::string> path)
{
    UploadWidgets& d = D();
    return {std::move(path), XxFileSelCurrentPath(d.fileSel), XmToggleButtonGetState(d.test) != False,
            TextFieldValue(d.input)};
}

// The label and the sensitivity of OK and the trial widgets for a file.
void ShowInfo(const std::string& path)
{
    UploadWidgets& d = D();
    FirmwareInfo info = ShowFirmwareInfo(path);
    SetLabelText(d.label, info.text.c_str());
    for (Widget w : {d.ok, d.test, d.lab1, d.lab2, d.input})
        XtSetSensitive(w, info.valid ? True : False);
}

void OKProc(Widget, XtPointer, XtPointer)
{
    UploadOK(Choice(XxFileSelGetSelection(D().fileSel)));
}

void CancelProc(Widget, XtPointer, XtPointer)
{
    UploadCancel();
}

void AckOKProc(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(D().ackBox);
    UploadAckOK();
}

void AckCancelProc(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(D().ackBox);
    UploadAckCancel();
}

Widget Make(WidgetClass cls, const char* name, Args& args)
{
    return XtCreateManagedWidget(name, cls, D().form, args.List(), args.Count());
}

}  // namespace

void CreateUploadDialog()
{
    UploadWidgets& d = D();
    if (d.form)
        return;
    d.form = CreateShellForm("UploadDialog", 450, kFileDialogHeight, d.shell);
    XtVaSetValues(d.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    const OkCancelColumn buttons = AddOkCancelColumn(d.form, 65, 1, 99, 0, OKProc, CancelProc);
    d.ok = buttons.ok;
    d.cancel = buttons.cancel;
    XtSetSensitive(d.ok, False);

    Args labelArgs;
    SetPosAttachments(labelArgs, 65, 33, 99, 64);
    labelArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    d.label = Make(xmLabelWidgetClass, "FileLabel", labelArgs);
    SetLabelText(d.label, " ");

    d.fileSel = XxFileSelCreate(d.form, 1, 1, 64, 99);
    d.fileSel->filter = FirmwareFileFilter;
    d.fileSel->browse = ShowInfo;
    d.fileSel->accept = [](const std::string& path) { UploadGotName(path, Choice(path)); };

    d.test = AddCheckToggle(d.form, "TestButton", nullptr);
    Args testArgs;
    SetPosAttachments(testArgs, 65, -1, -1, 83);
    testArgs.Add(XmNvisibleWhenOff, True);
    testArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    XtSetValues(d.test, testArgs.List(), testArgs.Count());

    Args lab1Args;
    SetPosAttachments(lab1Args, 65, 84, -1, 99);
    d.lab1 = Make(xmLabelWidgetClass, "TestTimeLab1", lab1Args);
    Args lab2Args;
    SetPosAttachments(lab2Args, -1, 84, 99, 99);
    d.lab2 = Make(xmLabelWidgetClass, "TestTimeLab2", lab2Args);
    Args inputArgs;
    SetPosAttachments(inputArgs, -1, 84, -1, 99);
    AttachLeftWidget(inputArgs, d.lab1, 5);
    AttachRightWidget(inputArgs, d.lab2, 5);
    d.input = Make(xmTextFieldWidgetClass, "TestTimeInp", inputArgs);

    XtVaSetValues(d.form, XmNdefaultButton, d.ok, XmNcancelButton, d.cancel, nullptr);
    SetCloseHandler(d.shell, CancelProc, nullptr);
    TabInReadingOrderWhenShown(d.form, {d.ok, d.cancel});
}

void UploadDialogX::ShowDialog(const std::string& title, const std::string& directory)
{
    UploadWidgets& d = D();
    CreateUploadDialog();
    SetDialogTitle(d.form, title.c_str());
    XmToggleButtonSetState(d.test, False, False);
    XmTextFieldSetString(d.input, const_cast<char*>("5"));
    XxFileSelSetMask(d.fileSel, "*");
    XxFileSelSetStartPath(d.fileSel, directory);
    ShowInfo("");
    XtManageChild(d.form);
}

void UploadDialogX::HideDialog()
{
    UploadWidgets& d = D();
    if (d.form) {
        XtUnmanageChild(d.form);
        XSync(XtDisplay(d.form), False);
    }
}

void UploadDialogX::Bell()
{
    if (D().form)
        XBell(XtDisplay(D().form), 0);
}

void UploadDialogX::AskUpload()
{
    UploadWidgets& d = D();
    bool made = d.ackBox != nullptr;
    ShowMessage(d.ackBox, GetPixmap(ePixmap_Warning), AppRes.warnuploadmsg, AppRes.acktitle, AckOKProc,
                AckCancelProc, nullptr);
    if (!made)
        SetCloseHandler(XtParent(d.ackBox), AckCancelProc, nullptr);
    XtManageChild(d.ackBox);
    ForceDialog(d.ackBox);
}

XxFileSel* UploadFileSel()
{
    return D().fileSel;
}

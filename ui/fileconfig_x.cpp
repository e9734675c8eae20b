#include "ui/fileconfig_x.h"

#include <Xm/Label.h>
#include <Xm/PushB.h>

#include "config/newconf.h"
#include "config/newconf_x.h"
#include "device/queue.h"
#include "ui/mainwin_x.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct FileConfigWidgets {
    Widget shell = nullptr, form = nullptr, ok = nullptr, cancel = nullptr, label = nullptr;
    XxFileSel* fileSel = nullptr;
    Widget question = nullptr;
    std::function<void()> questionOk, questionCancel;
} D;

void OK(Widget, XtPointer, XtPointer)
{
    XSync(XtDisplay(D.form), False);
    FileConfigOK(XxFileSelGetSelection(D.fileSel), XxFileSelCurrentPath(D.fileSel));
}

void FileConfigCancelProc(Widget, XtPointer, XtPointer)
{
    FileConfigCancel();
}

void Answer(bool ok)
{
    XtUnmanageChild(D.question);
    auto proc = std::move(ok ? D.questionOk : D.questionCancel);
    D.questionOk = D.questionCancel = nullptr;
    if (proc)
        proc();
}

void IncompConfOK(Widget, XtPointer, XtPointer)
{
    Answer(true);
}

void IncompConfCancel(Widget, XtPointer, XtPointer)
{
    Answer(false);
}

void QuestionClosed(Widget, XtPointer, XtPointer)
{
    Answer(false);
}

}  // namespace

void CreateFileConfigDialog()
{
    if (D.form)
        return;
    D.form = CreateShellForm("FileConfigDialog", 350, kFileDialogHeight, D.shell);
    XtVaSetValues(D.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);
    Args okArgs;
    SetPosAttachments(okArgs, 70, 1, 99, -1);
    D.ok = XmCreatePushButton(D.form, const_cast<char*>("OKButton"), okArgs.List(), okArgs.Count());
    XtAddCallback(D.ok, XmNactivateCallback, OK, nullptr);
    XtManageChild(D.ok);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, 70, -1, 99, -1);
    AttachTopWidget(cancelArgs, D.ok, 3);
    D.cancel = XmCreatePushButton(D.form, const_cast<char*>("CancelButton"), cancelArgs.List(), cancelArgs.Count());
    XtAddCallback(D.cancel, XmNactivateCallback, FileConfigCancelProc, nullptr);
    XtManageChild(D.cancel);
    Args labelArgs;
    SetPosAttachments(labelArgs, 70, 32, 99, 63);
    D.label = XmCreateLabel(D.form, const_cast<char*>("FileLabel"), labelArgs.List(), labelArgs.Count());
    SetLabelText(D.label, " ");
    XtManageChild(D.label);
    D.fileSel = XxFileSelCreate(D.form, 1, 1, 69, 99);
    D.fileSel->browse = [](const std::string& path) { SetLabelText(D.label, ConfigFileInfo(path).c_str()); };
    D.fileSel->accept = [](const std::string& path) {
        XSync(XtDisplay(D.form), False);
        FileconfGotName(path, XxFileSelCurrentPath(D.fileSel));
    };
    XtVaSetValues(D.form, XmNdefaultButton, D.ok, XmNcancelButton, D.cancel, nullptr);
    SetCloseHandler(D.shell, FileConfigCancelProc, nullptr);
}

void FileConfigDialogX::ShowDialog(const std::string& title, const std::string& directory)
{
    CreateFileConfigDialog();
    SetDialogTitle(D.form, title.c_str());
    SetLabelText(D.label, " ");
    XxFileSelSetMask(D.fileSel, "*.rdx");
    XxFileSelSetStartPath(D.fileSel, directory);
    XtManageChild(D.form);
}

void FileConfigDialogX::HideDialog()
{
    if (D.form) {
        XtUnmanageChild(D.form);
        XSync(XtDisplay(D.form), False);
    }
}

void FileConfigDialogX::Bell()
{
    if (D.form)
        XBell(XtDisplay(D.form), 0);
}

void FileConfigDialogX::AskIncompatible(const InfoStruct& device, std::function<void()> ok,
                                        std::function<void()> cancel)
{
    bool made = D.question != nullptr;
    std::string text = FormatText(AppRes.incompconfmsg, device.FullDeviceName.c_str());
    ShowMessage(D.question, GetPixmap(ePixmap_Warning), text.c_str(), AppRes.devmismatchtitle, IncompConfOK,
                IncompConfCancel, nullptr);
    if (!made)
        SetCloseHandler(XtParent(D.question), QuestionClosed, nullptr);
    D.questionOk = std::move(ok);
    D.questionCancel = std::move(cancel);
    XtManageChild(D.question);
    ForceDialog(D.question);
}

Widget FileConfigDialogForm()
{
    return D.form;
}

XxFileSel* FileConfigFileSel()
{
    return D.fileSel;
}

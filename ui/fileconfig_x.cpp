#include "ui/fileconfig_x.h"

#include <Xm/Label.h>

#include "config/newconf.h"
#include "config/newconf_x.h"
#include "device/queue.h"
#include "ui/mainwin_x.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct FileConfigWidgets : DialogObject {
    void Destroy() override { DestroyShellsOf({shell}); }

    Widget shell = nullptr, form = nullptr, ok = nullptr, cancel = nullptr, label = nullptr;
    XxFileSel* fileSel = nullptr;
};

FileConfigWidgets& D()
{
    return TheDialog<FileConfigWidgets>();
}

void OK(Widget, XtPointer, XtPointer)
{
    FileConfigWidgets& d = D();
    XSync(XtDisplay(d.form), False);
    FileConfigOK(XxFileSelGetSelection(d.fileSel), XxFileSelCurrentPath(d.fileSel));
}

void FileConfigCancelProc(Widget, XtPointer, XtPointer)
{
    FileConfigCancel();
}

}  // namespace

void CreateFileConfigDialog()
{
    FileConfigWidgets& d = D();
    if (d.form)
        return;
    d.form = CreateShellForm("FileConfigDialog", 350, kFileDialogHeight, d.shell);
    XtVaSetValues(d.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);
    const OkCancelColumn buttons = AddOkCancelColumn(d.form, 70, 1, 99, 3, OK, FileConfigCancelProc);
    d.ok = buttons.ok;
    d.cancel = buttons.cancel;
    Args labelArgs;
    SetPosAttachments(labelArgs, 70, 32, 99, 63);
    d.label = XmCreateLabel(d.form, const_cast<char*>("FileLabel"), labelArgs.List(), labelArgs.Count());
    SetLabelText(d.label, " ");
    XtManageChild(d.label);
    d.fileSel = XxFileSelCreate(d.form, 1, 1, 69, 99);
    d.fileSel->browse = [](const std::string& path) { SetLabelText(D().label, ConfigFileInfo(path).c_str()); };
    d.fileSel->accept = [](const std::string& path) {
        XSync(XtDisplay(D().form), False);
        FileconfGotName(path, XxFileSelCurrentPath(D().fileSel));
    };
    XtVaSetValues(d.form, XmNdefaultButton, d.ok, XmNcancelButton, d.cancel, nullptr);
    SetCloseHandler(d.shell, FileConfigCancelProc, nullptr);
    TabInReadingOrderWhenShown(d.form, {d.ok, d.cancel});
}

void FileConfigDialogX::ShowDialog(const std::string& title, const std::string& directory)
{
    FileConfigWidgets& d = D();
    CreateFileConfigDialog();
    SetDialogTitle(d.form, title.c_str());
    SetLabelText(d.label, " ");
    XxFileSelSetMask(d.fileSel, "*.rdx");
    XxFileSelSetStartPath(d.fileSel, directory);
    XtManageChild(d.form);
}

void FileConfigDialogX::HideDialog()
{
    FileConfigWidgets& d = D();
    if (d.form) {
        XtUnmanageChild(d.form);
        XSync(XtDisplay(d.form), False);
    }
}

void FileConfigDialogX::Bell()
{
    if (D().form)
        XBell(XtDisplay(D().form), 0);
}

XxFileSel* FileConfigFileSel()
{
    return D().fileSel;
}

/*
 * Puts the configuration-file dialog on the display: one FileConfigWidgets object builds the
 * shell, the OK and Cancel column, the date label and the file selection box once, and serves as
 * the FileConfigUi that the dialog's logic shows, hides and rings. The buttons, the window's close
 * and the box's accept hold no use of their own: they pass the selection and the box's current
 * directory on to FileConfigOK, FileconfGotName and FileConfigCancel. Browsing a file writes its
 * configuration date into the label through ConfigFileInfo.
 */
#include "ui/fileconfig_x.h"

#include <Xm/Label.h>

#include "config/newconf.h"
#include "config/newconf_x.h"
#include "device/queue.h"
#include "ui/mainwin_x.h"
#include "util/dialogs.h"
#include "util/filesel_x.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

// The dialog's widgets, made on first use.
class FileConfigWidgets : public DialogObject, public FileConfigUi {
public:
    void Destroy() override { DestroyShellsOf({shell_}); }

    // The configuration file use's boxes.
    void ShowDialog(const std::string& title, const std::string& directory) override { Show(title, directory); }
    void HideDialog() override { Hide(); }

    void Create();
    void Show(const std::string& title, const std::string& directory);
    void Hide();
    void Bell() override
    {
        if (form_)
            XBell(XtDisplay(form_), 0);
    }

private:
    static FileConfigWidgets& Self() { return TheDialog<FileConfigWidgets>(); }

    static void OK(Widget, XtPointer, XtPointer);
    static void CancelProc(Widget, XtPointer, XtPointer) { FileConfigCancel(); }

    Widget shell_ = nullptr, form_ = nullptr, ok_ = nullptr, cancel_ = nullptr, label_ = nullptr;
    XxFileSel* fileSel_ = nullptr;
};

FileConfigWidgets& D()
{
    return TheDialog<FileConfigWidgets>();
}

void FileConfigWidgets::OK(Widget, XtPointer, XtPointer)
{
    FileConfigWidgets& self = Self();
    XSync(XtDisplay(self.form_), False);
    FileConfigOK(XxFileSelGetSelection(self.fileSel_), XxFileSelCurrentPath(self.fileSel_));
}

void FileConfigWidgets::Create()
{
    // form_ marks the dialog as built, so Show can call Create on every use and builds it only the
    // first time.
    if (form_)
        return;
    form_ = CreateShellForm("FileConfigDialog", 350, kFileDialogHeight, shell_);
    XtVaSetValues(form_, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);
    const OkCancelColumn buttons = AddOkCancelColumn(form_, 70, 1, 99, 3, OK, CancelProc);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    Args labelArgs;
    SetPosAttachments(labelArgs, 70, 32, 99, 63);
    label_ = XmCreateLabel(form_, const_cast<char*>("FileLabel"), labelArgs.List(), labelArgs.Count());
    // A single blank, the same text ConfigFileInfo gives for a file without a date.
    SetLabelText(label_, " ");
    XtManageChild(label_);
    fileSel_ = XxFileSelCreate(form_, 1, 1, 69, 99);
    fileSel_->browse = [](const std::string& path) { SetLabelText(Self().label_, ConfigFileInfo(path).c_str()); };
    // The box's accept goes through FileconfGotName, which acts only while a use is served, with
    // the box's current directory, which becomes RdxPath.
    fileSel_->accept = [](const std::string& path) {
        XSync(XtDisplay(Self().form_), False);
        FileconfGotName(path, XxFileSelCurrentPath(Self().fileSel_));
    };
    XtVaSetValues(form_, XmNdefaultButton, ok_, XmNcancelButton, cancel_, nullptr);
    // Closing the window acts as Cancel and ends the use's queue step.
    SetCloseHandler(shell_, CancelProc, nullptr);
    TabInReadingOrderWhenShown(form_, {ok_, cancel_});
}

void FileConfigWidgets::Show(const std::string& title, const std::string& directory)
{
    Create();
    SetDialogTitle(form_, title.c_str());
    // Cleared on each show so that the date from an earlier use is not carried over.
    SetLabelText(label_, " ");
    XxFileSelSetMask(fileSel_, "*.rdx");
    // Each use starts in RdxPath, the directory where the last file was chosen.
    XxFileSelSetStartPath(fileSel_, directory);
    XtManageChild(form_);
}

void FileConfigWidgets::Hide()
{
    if (form_) {
        XtUnmanageChild(form_);
        // Take hides the dialog before ExecuteFileConfig runs, so the sync makes the unmap reach
        // the server before the chosen operation starts.
        XSync(XtDisplay(form_), False);
    }
}

}  // namespace

void CreateFileConfigDialog()
{
    D().Create();
}

// Returns the widgets' object; its widgets are built only at its first Show or at
// CreateFileConfigDialog.
FileConfigUi& FileConfigDialogUi()
{
    return D();
}

/*
 * Builds and drives the Motif widgets of the firmware upload dialog and of its question before an
 * upload, and serves as the UploadUi that the dialog's logic calls. The widgets are built once, by
 * CreateUploadDialog or the first Show, and then kept. Each Show resets the trial toggle, the time
 * field, the mask, the start directory and the label. The file box's browse and accept callbacks
 * and OKProc read the widget state into an UploadChoice and pass it to UploadOK or UploadGotName.
 * The question stores its two answers in ackAnswers_, and either button or the window's close
 * picks one.
 */
#include "ui/upload_x.h"

#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <functional>
#include <utility>

#include "ui/mainwin_x.h"
#include "util/dialogs.h"
#include "util/filesel_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/uislot.h"
#include "util/widgets_x.h"

namespace {

// The upload dialog's widgets and its question before an upload, each made
// on first use.
class UploadWidgets : public DialogObject, public UploadUi {
public:
    // Takes down both shells together: the dialog's shell and the question box's shell.
    void Destroy() override { DestroyShellsOf({shell_, ackBox_}); }

    // The upload's boxes.
    void ShowDialog(const std::string& title, const std::string& directory) override { Show(title, directory); }
    void HideDialog() override { Hide(); }

    void Create();
    void Show(const std::string& title, const std::string& directory);
    void Hide();
    void Bell() override;
    void AskUpload(std::function<void()> ok, std::function<void()> cancel) override;

private:
    // Static Xt callbacks carry no object pointer, so they reach the single instance through
    // TheDialog, the same object D() returns.
    static UploadWidgets& Self() { return TheDialog<UploadWidgets>(); }
    // What the dialog holds when a file is chosen.
    UploadChoice Choice(std::optional<std::string> path) const;
    // The label and the sensitivity of OK and the trial widgets for a file.
    void ShowInfo(const std::string& path);
    Widget Make(WidgetClass cls, const char* name, Args& args);

    static void OKProc(Widget, XtPointer, XtPointer);
    static void CancelProc(Widget, XtPointer, XtPointer);
    static void AckOKProc(Widget, XtPointer, XtPointer);
    static void AckCancelProc(Widget, XtPointer, XtPointer);
    // The question goes first, then the answer handed over with it, once.
    void Answer(bool ok);

    Widget shell_ = nullptr, form_ = nullptr, ok_ = nullptr, cancel_ = nullptr, label_ = nullptr;
    Widget test_ = nullptr, lab1_ = nullptr, input_ = nullptr, lab2_ = nullptr;
    XxFileSel* fileSel_ = nullptr;
    Widget ackBox_ = nullptr;
    QuestionAnswers ackAnswers_;
};

UploadWidgets& D()
{
    return TheDialog<UploadWidgets>();
}

// The path is passed on as it is (nullopt when OK found no name), while the directory, toggle and
// field are read at this moment, so UPXPATH becomes the directory the box shows when the file is
// chosen.
UploadChoice UploadWidgets::Choice(std::optional<std::string> path) const
{
    return {std::move(path), XxFileSelCurrentPath(fileSel_), XmToggleButtonGetState(test_) != False,
            TextFieldValue(input_)};
}

// An empty or invalid path gets the single blank label, and OK and the four trial widgets all turn
// insensitive together.
void UploadWidgets::ShowInfo(const std::string& path)
{
    FirmwareInfo info = ShowFirmwareInfo(path);
    SetLabelText(label_, info.text.c_str());
    for (Widget w : {ok_, test_, lab1_, lab2_, input_})
        XtSetSensitive(w, info.valid ? True : False);
}

void UploadWidgets::OKProc(Widget, XtPointer, XtPointer)
{
    UploadWidgets& self = Self();
    // With no selection the choice carries no path, and UploadOK then starts nothing.
    UploadOK(self.Choice(XxFileSelGetSelection(self.fileSel_)));
}

void UploadWidgets::CancelProc(Widget, XtPointer, XtPointer)
{
    UploadCancel();
}

void UploadWidgets::Answer(bool ok)
{
    XtUnmanageChild(ackBox_);
    ackAnswers_.Answer(ok);
}

void UploadWidgets::AckOKProc(Widget, XtPointer, XtPointer)
{
    Self().Answer(true);
}

void UploadWidgets::AckCancelProc(Widget, XtPointer, XtPointer)
{
    Self().Answer(false);
}

Widget UploadWidgets::Make(WidgetClass cls, const char* name, Args& args)
{
    return XtCreateManagedWidget(name, cls, form_, args.List(), args.Count());
}

void UploadWidgets::Create()
{
    // Later calls return at once, so every Show reuses the same widgets.
    if (form_)
        return;
    form_ = CreateShellForm("UploadDialog", 450, kFileDialogHeight, shell_);
    XtVaSetValues(form_, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    const OkCancelColumn buttons = AddOkCancelColumn(form_, 65, 1, 99, 0, OKProc, CancelProc);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    // OK stays insensitive until ShowInfo sees a valid image.
    XtSetSensitive(ok_, False);

    Args labelArgs;
    SetPosAttachments(labelArgs, 65, 33, 99, 64);
    labelArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    label_ = Make(xmLabelWidgetClass, "FileLabel", labelArgs);
    SetLabelText(label_, " ");

    // The filter lists only readable, valid firmware files. Browsing a file updates the label.
    // Accepting one hands it straight to UploadGotName together with the rest of the current
    // state.
    fileSel_ = XxFileSelCreate(form_, 1, 1, 64, 99);
    fileSel_->filter = FirmwareFileFilter;
    fileSel_->browse = [](const std::string& path) { Self().ShowInfo(path); };
    fileSel_->accept = [](const std::string& path) { UploadGotName(path, Self().Choice(path)); };

    test_ = AddCheckToggle(form_, "TestButton", nullptr);
    Args testArgs;
    SetPosAttachments(testArgs, 65, -1, -1, 83);
    testArgs.Add(XmNvisibleWhenOff, True);
    testArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    XtSetValues(test_, testArgs.List(), testArgs.Count());

    Args lab1Args;
    SetPosAttachments(lab1Args, 65, 84, -1, 99);
    lab1_ = Make(xmLabelWidgetClass, "TestTimeLab1", lab1Args);
    Args lab2Args;
    SetPosAttachments(lab2Args, -1, 84, 99, 99);
    lab2_ = Make(xmLabelWidgetClass, "TestTimeLab2", lab2Args);
    Args inputArgs;
    SetPosAttachments(inputArgs, -1, 84, -1, 99);
    // The time field sits between the two trial labels, 5 pixels from each.
    AttachLeftWidget(inputArgs, lab1_, 5);
    AttachRightWidget(inputArgs, lab2_, 5);
    input_ = Make(xmTextFieldWidgetClass, "TestTimeInp", inputArgs);

    // Return activates OK and the cancel key activates Cancel; closing the window also runs
    // CancelProc.
    XtVaSetValues(form_, XmNdefaultButton, ok_, XmNcancelButton, cancel_, nullptr);
    SetCloseHandler(shell_, CancelProc, nullptr);
    TabInReadingOrderWhenShown(form_, {ok_, cancel_});
}

void UploadWidgets::Show(const std::string& title, const std::string& directory)
{
    // Create comes first so that a Show before CreateUploadDialog still finds its widgets.
    Create();
    SetDialogTitle(form_, title.c_str());
    XmToggleButtonSetState(test_, False, False);
    XmTextFieldSetString(input_, const_cast<char*>("5"));
    XxFileSelSetMask(fileSel_, "*");
    XxFileSelSetStartPath(fileSel_, directory);
    // An empty path blanks the label and makes OK and the trial widgets insensitive until a valid
    // file is browsed.
    ShowInfo("");
    XtManageChild(form_);
}

void UploadWidgets::Hide()
{
    if (form_) {
        XtUnmanageChild(form_);
        // XSync waits until the server has handled the unmap before the caller's next step.
        XSync(XtDisplay(form_), False);
    }
}

void UploadWidgets::Bell()
{
    // No bell rings before the widgets exist, since there is no display to take from form_.
    if (form_)
        XBell(XtDisplay(form_), 0);
}

void UploadWidgets::AskUpload(std::function<void()> ok, std::function<void()> cancel)
{
    // The answers are stored before the box is shown, so a button press always finds them.
    ackAnswers_.Ask(std::move(ok), std::move(cancel));
    bool made = ackBox_ != nullptr;
    ShowMessage(ackBox_, GetPixmap(ePixmap_Warning), AppRes.warnuploadmsg, AppRes.acktitle, AckOKProc,
                AckCancelProc, nullptr);
    // The close handler is added only when ShowMessage has just made the box, so asking again adds
    // no second handler; closing the box counts as Cancel.
    if (!made)
        SetCloseHandler(XtParent(ackBox_), AckCancelProc, nullptr);
    XtManageChild(ackBox_);
    ForceDialog(ackBox_);
}

}  // namespace

// Builds the widgets ahead of the first Show; a second call does nothing.
void CreateUploadDialog()
{
    D().Create();
}

UploadUi& UploadDialogUi()
{
    // Hands back the single object; its widgets are still made only by Create or the first Show.
    return D();
}

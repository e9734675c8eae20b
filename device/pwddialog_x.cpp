#include "device/pwddialog_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "util/dialogs.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/secret.h"
#include "util/widgets_x.h"

// ---- The password prompt -----------------------------------------------------

namespace {

struct PasswordRequest {
    DevicePtr device;  // kept alive while the request waits
    PasswordProc ok;
    PasswordProc cancel;
};

class PasswordPrompt : public DialogObject {
public:
    ~PasswordPrompt() override
    {
        if (refused_)
            XmStringFree(refused_);
    }
    void Destroy() override { DestroyShellsOf({shell_, refusedBox_}); }

    // Shows the request, or keeps it waiting behind the one shown.
    void Request(PasswordRequest request);

private:
    static PasswordPrompt& Self() { return TheDialog<PasswordPrompt>(); }
    void ClearTyped();
    void Build();
    void ShowRequest(PasswordRequest request);
    void Answer(const PasswordProc& proc, const DevicePtr& device);
    void ShowNext();
    std::optional<PasswordRequest> TakeShown();

    static void IgnoreRefusal(Widget, XtPointer, XtPointer) {}
    static void OK(Widget, XtPointer, XtPointer);
    static void GetPWDCancel(Widget, XtPointer, XtPointer);

    Widget shell_ = nullptr;
    Widget form_ = nullptr;
    Widget input_ = nullptr;
    Widget refusedBox_ = nullptr;  // a typed password that no console line could carry
    Widget save_ = nullptr;
    Widget text_ = nullptr;
    XmString refused_ = nullptr;  // TextLabel's own text: the device refused the password
    SecretText typed_;  // the clear text of "PWDInp"
    std::optional<PasswordRequest> shown_;
    std::deque<PasswordRequest> waiting_;
    bool answering_ = false;  // inside an OK or Cancel procedure
};

PasswordPrompt& Prompt()
{
    return TheDialog<PasswordPrompt>();
}

void PasswordPrompt::ClearTyped()
{
    XmTextFieldSetString(input_, const_cast<char*>(""));
    typed_.Clear();
}

void PasswordPrompt::Build()
{
    form_ = CreateShellForm("GetPWDDialog", 330, 180, shell_);
    XtVaSetValues(form_, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    Args iconArgs;
    iconArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    iconArgs.Add(XmNtopOffset, 10);
    iconArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    iconArgs.Add(XmNleftOffset, 10);
    if (Pixmap picture = GetPixmap(ePixmap_Password); picture != None) {
        iconArgs.Add(XmNlabelType, XmPIXMAP);
        iconArgs.Add(XmNlabelPixmap, static_cast<XtArgVal>(picture));
    }
    Widget icon = XmCreateLabel(form_, const_cast<char*>("IconLabel"), iconArgs.List(), iconArgs.Count());
    XtManageChild(icon);

    Args textArgs;
    textArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    textArgs.Add(XmNtopOffset, 10);
    AttachLeftWidget(textArgs, icon, 10);
    textArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget text = XmCreateLabel(form_, const_cast<char*>("TextLabel"), textArgs.List(), textArgs.Count());
    XtManageChild(text);
    text_ = text;
    XmString own = nullptr;
    XtVaGetValues(text, XmNlabelString, &own, nullptr);
    refused_ = own;  // a copy, kept for as long as the prompt

    Args labArgs;
    AttachLeftWidget(labArgs, icon, 10);
    AttachTopWidget(labArgs, text, 10);
    Widget lab = XmCreateLabel(form_, const_cast<char*>("PWDLab"), labArgs.List(), labArgs.Count());
    XtManageChild(lab);

    Args inputArgs;
    AttachLeftWidget(inputArgs, lab, 5);
    AttachTopWidget(inputArgs, text, 10);
    SetPosAttachments(inputArgs, -1, -1, 99, -1);
    input_ = XmCreateTextField(form_, const_cast<char*>("PWDInp"), inputArgs.List(), inputArgs.Count());
    // Return reaches OK through the form's default button.
    XtAddCallback(input_, XmNmodifyVerifyCallback, HidePasswd, &typed_);
    XtManageChild(input_);
    MatchHeight(lab, input_);

    save_ = AddCheckToggle(form_, "SaveButton", nullptr);
    Args saveArgs;
    AttachLeftWidget(saveArgs, icon, 10);
    AttachTopWidget(saveArgs, input_, 10);
    XtSetValues(save_, saveArgs.List(), saveArgs.Count());

    auto [box, ok, cancel] = AddOkCancelBox(form_, OK, GetPWDCancel);
    TabReachesEveryControl(form_);

    XtVaSetValues(form_, XmNdefaultButton, ok, XmNcancelButton, cancel, XmNinitialFocus, input_,
                  nullptr);
    SetCloseHandler(shell_, GetPWDCancel, nullptr);
}

void PasswordPrompt::ShowRequest(PasswordRequest request)
{
    // A device without a name (or with an empty one) leaves the title alone.
    std::string title = AppRes.getpwdtitle;
    if (const std::string& name = request.device->NameText(); !name.empty())
        title += " - " + name;
    SetDialogTitle(form_, title.c_str());
    // A request sent without a password was not refused a password: the
    // device asks for one.
    if (request.device->Password.empty())
        SetLabelText(text_, AppRes.pwdaskedmsg);
    else
        XtVaSetValues(text_, XmNlabelString, refused_, nullptr);
    ClearTyped();
    XmToggleButtonSetState(save_, False, False);
    shown_ = std::move(request);
    XtManageChild(form_);
    XmProcessTraversal(input_, XmTRAVERSE_CURRENT);
}

// Answers one request, with nothing else answered meanwhile: a request made
// by its procedure waits.
void PasswordPrompt::Answer(const PasswordProc& proc, const DevicePtr& device)
{
    answering_ = true;
    if (proc)
        proc(device);
    answering_ = false;
}

// Shows the next waiting request.  A device taken out of its list while its
// request waited gets its Cancel at once.
void PasswordPrompt::ShowNext()
{
    while (!shown_ && !answering_ && !waiting_.empty()) {
        PasswordRequest next = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.device->Removed)
            Answer(next.cancel, next.device);
        else
            ShowRequest(std::move(next));
    }
}

// The shown request, taken out of the prompt, which is hidden; nothing when
// the prompt is not shown (a second activation of the same button).
std::optional<PasswordRequest> PasswordPrompt::TakeShown()
{
    if (!shown_ || !XtIsManaged(form_))
        return std::nullopt;
    std::optional<PasswordRequest> request = std::move(shown_);
    shown_.reset();
    XtUnmanageChild(form_);
    return request;
}

void PasswordPrompt::OK(Widget, XtPointer, XtPointer)
{
    PasswordPrompt& p = Self();
    // A control character (a line break) would reach a console as a line of
    // its own: the prompt stays, with the box that says why.
    if (p.shown_ && XtIsManaged(p.form_) && HasControlCharacter(p.typed_.View())) {
        ShowMessage(p.refusedBox_, GetPixmap(ePixmap_Error), AppRes.badpasswordmsg, AppRes.errortitle, IgnoreRefusal,
                    nullptr, nullptr);
        XtManageChild(p.refusedBox_);
        return;
    }
    std::optional<PasswordRequest> request = p.TakeShown();
    if (!request)
        return;
    InfoStruct& device = *request->device;
    bool removed = device.Removed;
    if (!removed) {
        const bool changed = device.Password != p.typed_.View();
        device.Password.assign(p.typed_.View());
        device.SavePassword = XmToggleButtonGetState(p.save_) ? 1 : 0;
        if (changed && device.SavePassword)
            device.EditedByUser = true;
    }
    p.ClearTyped();
    p.Answer(removed ? request->cancel : request->ok, request->device);
    p.ShowNext();
}

void PasswordPrompt::GetPWDCancel(Widget, XtPointer, XtPointer)
{
    PasswordPrompt& p = Self();
    std::optional<PasswordRequest> request = p.TakeShown();
    if (!request)
        return;
    p.ClearTyped();
    p.Answer(request->cancel, request->device);
    p.ShowNext();
}

void PasswordPrompt::Request(PasswordRequest request)
{
    if (!shell_)
        Build();
    if (shown_ || answering_ || !waiting_.empty())
        waiting_.push_back(std::move(request));
    else
        ShowRequest(std::move(request));
}

}  // namespace

void Start_GetPWD_Dialog(const DevicePtr& device, PasswordProc okProc, PasswordProc cancelProc)
{
    if (!device)
        return;
    Prompt().Request({device, std::move(okProc), std::move(cancelProc)});
}

// ---- The confirmation --------------------------------------------------------

namespace {

void IgnorePWDMessage(Widget, XtPointer, XtPointer) {}

// The box that tells a confirmation's typed text did not match, shared by
// every confirmation.
class PwdAckMismatch : public DialogObject {
public:
    void Destroy() override { DestroyShellsOf({box_}); }

    void Show()
    {
        ShowMessage(box_, GetPixmap(ePixmap_Error), AppRes.nomatchackmsg, AppRes.nomatchpwdtitle, IgnorePWDMessage,
                    nullptr, nullptr);
        XtManageChild(box_);
    }

private:
    Widget box_ = nullptr;
};

// One open confirmation: its widgets and what it holds.  It is made per
// call and goes with its shell.
class PwdAck {
public:
    PwdAck(std::string_view newPassword, PasswordAckProc proc) : proc_(std::move(proc))
    {
        RealPasswd.Assign(newPassword);
    }

    // Builds and shows the dialog; from then on the shell owns the object.
    void Show();

private:
    // Hides the dialog, calls the procedure, then destroys the dialog; the
    // object goes with it.
    void Finish(bool ok);
    void OK();
    void Cancel()
    {
        if (!answered_)
            Finish(false);
    }

    static void PWDAckOK(Widget, XtPointer client, XtPointer) { static_cast<PwdAck*>(client)->OK(); }
    static void PWDAckCancel(Widget, XtPointer client, XtPointer) { static_cast<PwdAck*>(client)->Cancel(); }
    static void FreePWDAck(Widget, XtPointer client, XtPointer) { delete static_cast<PwdAck*>(client); }

    PasswordAckProc proc_;  // the owner is bound into it
    SecretText CurrPasswd;
    SecretText RealPasswd;  // the password to match
    Widget shell_ = nullptr;
    Widget form_ = nullptr;
    Widget text_ = nullptr;
    bool answered_ = false;
};

void PwdAck::Finish(bool ok)
{
    answered_ = true;
    XtUnmanageChild(form_);
    if (proc_)
        proc_(ok);
    XtDestroyWidget(shell_);
}

void PwdAck::OK()
{
    if (answered_)
        return;
    if (CurrPasswd.View() != RealPasswd.View()) {
        TheDialog<PwdAckMismatch>().Show();
        // Start the next try on an empty field.
        XmTextFieldSetString(text_, const_cast<char*>(""));
        CurrPasswd.Clear();
        return;
    }
    Finish(true);
}

void PwdAck::Show()
{
    // Sized to its texts: it says what the password is for.
    form_ = CreateShellForm("AckPWD", 0, 0, shell_);
    XtAddCallback(shell_, XmNdestroyCallback, FreePWDAck, this);

    Args infoArgs;
    infoArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    infoArgs.Add(XmNtopOffset, 5);
    infoArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    infoArgs.Add(XmNleftOffset, 5);
    infoArgs.Add(XmNrightAttachment, XmATTACH_FORM);
    infoArgs.Add(XmNrightOffset, 5);
    infoArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget info = XmCreateLabel(form_, const_cast<char*>("InfoLabel"), infoArgs.List(), infoArgs.Count());
    XtManageChild(info);

    Args labelArgs;
    AttachTopWidget(labelArgs, info, 8);
    labelArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    labelArgs.Add(XmNleftOffset, 5);
    Widget label = XmCreateLabel(form_, const_cast<char*>("Label"), labelArgs.List(), labelArgs.Count());
    XtManageChild(label);

    Args textArgs;
    AttachTopWidget(textArgs, info, 8);
    AttachLeftWidget(textArgs, label, 5);
    SetPosAttachments(textArgs, -1, -1, 99, -1);
    text_ = XmCreateTextField(form_, const_cast<char*>("Text"), textArgs.List(), textArgs.Count());
    XtAddCallback(text_, XmNmodifyVerifyCallback, HidePasswd, &CurrPasswd);
    XtManageChild(text_);
    MatchHeight(label, text_);

    // The buttons after the text, so that Tab comes to them after it.
    Widget ok = AddPushButton(form_, "OKButton", PWDAckOK, this);
    Widget cancel = AddPushButton(form_, "CancelButton", PWDAckCancel, this);
    TabReachesEveryControl(form_);
    Args okArgs, cancelArgs;
    SetPosAttachments(okArgs, 1, -1, 49, -1);
    SetPosAttachments(cancelArgs, 51, -1, 99, -1);
    for (Args* args : {&okArgs, &cancelArgs}) {
        AttachTopWidget(*args, text_, 8);
        args->Add(XmNbottomAttachment, XmATTACH_FORM);
        args->Add(XmNbottomOffset, 5);
    }
    XtSetValues(ok, okArgs.List(), okArgs.Count());
    XtSetValues(cancel, cancelArgs.List(), cancelArgs.Count());

    XtVaSetValues(form_, XmNdefaultButton, ok, XmNcancelButton, cancel, XmNinitialFocus, text_, nullptr);
    SetCloseHandler(shell_, PWDAckCancel, this);
    XtManageChild(form_);
}

}  // namespace

void Start_PWDAck_Dialog(std::string_view newPassword, PasswordAckProc proc)
{
    (new PwdAck(newPassword, std::move(proc)))->Show();
}

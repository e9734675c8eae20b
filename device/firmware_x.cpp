#include "device/firmware_x.h"

#include <Xm/MessageB.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <utility>

#include "device/pwddialog_x.h"
#include "device/sysinfo_x.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/uislot.h"
#include "util/widgets_x.h"

namespace {

// The buttons and the window manager's close of the boxes that answer
// (client is the box): the box goes first, so that it is not left on the
// screen while a transfer runs in the answer, then the procedure handed over
// with what the box shows is called, once.
void Answer(Widget box, bool ok)
{
    XtPointer data = nullptr;
    XtVaGetValues(box, XmNuserData, &data, nullptr);
    auto* answers = static_cast<QuestionAnswers*>(data);
    XtUnmanageChild(box);
    if (answers)
        answers->Answer(ok);
}

void AnswerOKProc(Widget, XtPointer client, XtPointer)
{
    Answer(static_cast<Widget>(client), true);
}

void AnswerCancelProc(Widget, XtPointer client, XtPointer)
{
    Answer(static_cast<Widget>(client), false);
}

// The window manager's close button of a box that only informs: the box goes.
void CloseBox(Widget shell, XtPointer, XtPointer)
{
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (count > 0)
        XtUnmanageChild(children[0]);
}

void IgnoreClose(Widget, XtPointer, XtPointer) {}

enum class Closing {
    kGoes,    // the window manager's close takes the box down
    kSticky,  // neither a button nor the close takes the box down: the operation does
};

// Shows text in box (made on first use with the given buttons), always with
// this use's title.
void PutUp(Widget& box, int picture, const std::string& text, const char* title, XtCallbackProc ok,
           XtCallbackProc cancel, Closing closing = Closing::kGoes)
{
    bool made = box != nullptr;
    ShowMessage(box, GetPixmap(picture), text.c_str(), title, ok, cancel, nullptr);
    if (!made) {
        if (closing == Closing::kSticky) {
            XtVaSetValues(box, XmNautoUnmanage, False, nullptr);
            SetCloseHandler(XtParent(box), IgnoreClose, nullptr);
        } else {
            SetCloseHandler(XtParent(box), CloseBox, nullptr);
        }
    }
    SetDialogTitle(box, title);
}

// Shows text in the box of answers (made on first use): OK calls ok; a
// question (cancel set) has Cancel, which calls cancel.  The window
// manager's close answers as Cancel, or as OK in a box without one.
void PutUp(Widget& box, QuestionAnswers& answers, int picture, const std::string& text, const char* title,
           FirmwareAnswerProc ok, FirmwareAnswerProc cancel = {})
{
    bool made = box != nullptr;
    const bool question = static_cast<bool>(cancel);
    answers.Ask(std::move(ok), std::move(cancel));
    ShowMessage(box, GetPixmap(picture), text.c_str(), title, AnswerOKProc, question ? AnswerCancelProc : nullptr,
                nullptr);
    if (!made) {
        XtVaSetValues(box, XmNuserData, static_cast<XtPointer>(&answers), nullptr);
        SetCloseHandler(XtParent(box), question ? AnswerCancelProc : AnswerOKProc, box);
    }
    SetDialogTitle(box, title);
}

}  // namespace

// The OK of the boxes that only inform: nothing to do, the box closes.
static void IgnoreFirmwareMessage(Widget, XtPointer, XtPointer) {}

// ---- Questions ------------------------------------------------------------------------

void FirmwareMessageBoxes::AskSwitchFirm(const InfoStruct&, FirmwareAnswerProc ok, FirmwareAnswerProc cancel)
{
    PutUp(switchAck_, switchAnswers_, ePixmap_Warning, AppRes.warnswitchfirmmsg, AppRes.acktitle, std::move(ok),
          std::move(cancel));
    XtManageChild(switchAck_);
}

void FirmwareMessageBoxes::AskIncompatibleUpload(const InfoStruct& device, FirmwareAnswerProc ok,
                                                 FirmwareAnswerProc cancel)
{
    PutUp(mismatch_, mismatchAnswers_, ePixmap_Warning,
          FormatText(AppRes.incompuploadmsg, device.FullDeviceName.c_str()), AppRes.devmismatchtitle, std::move(ok),
          std::move(cancel));
    XtManageChild(mismatch_);
    ForceDialog(mismatch_);
}

void FirmwareMessageBoxes::AskOlderFirmware(const InfoStruct&, WarnOlderProc ok, FirmwareAnswerProc cancel)
{
    bool made = older_ != nullptr;
    // OK hands over the state of the toggle.
    auto withToggle = [this, ok = std::move(ok)] {
        ok(warnAgain_ && XmToggleButtonGetState(warnAgain_) != False);
    };
    PutUp(older_, olderAnswers_, ePixmap_Warning, AppRes.warnoldermsg, AppRes.warntitle, std::move(withToggle),
          std::move(cancel));
    if (!made) {
        warnAgain_ = AddCheckToggle(older_, "WarnAgainButton", nullptr);
        XtVaSetValues(warnAgain_, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    }
    XmToggleButtonSetState(warnAgain_, False, False);
    XtManageChild(older_);
}

void FirmwareMessageBoxes::AskPassword(const DevicePtr& device, FirmwarePasswordProc ok,
                                       FirmwarePasswordProc cancel)
{
    Start_GetPWD_Dialog(device, std::move(ok), std::move(cancel));
}

// ---- Messages -------------------------------------------------------------------------

void FirmwareMessageBoxes::ShowSwitchError(const InfoStruct&, const std::string& error)
{
    PutUp(switchError_, ePixmap_Error, FormatText(AppRes.tftperrormsg, error.c_str()), AppRes.errortitle,
          IgnoreFirmwareMessage, nullptr);
    XtManageChild(switchError_);
}

void FirmwareMessageBoxes::ShowNoUpload(const InfoStruct& device)
{
    const char* title = device.FullDeviceName.empty() ? AppRes.nouploadtitle : device.FullDeviceName.c_str();
    PutUp(noUpload_, ePixmap_Error, AppRes.nouploadmsg, title, IgnoreFirmwareMessage, nullptr);
    XtManageChild(noUpload_);
}

void FirmwareMessageBoxes::ShowUploadFileError(const InfoStruct&, const std::string& error)
{
    PutUp(fileError_, ePixmap_Error, FormatText(AppRes.erruploadmsg, error.c_str()), AppRes.uploadfailtitle,
          IgnoreFirmwareMessage, nullptr);
    XtManageChild(fileError_);
}

void FirmwareMessageBoxes::ShowUploadError(const InfoStruct&, const std::string& error, FirmwareAnswerProc closed)
{
    PutUp(uploadError_, uploadErrorAnswers_, ePixmap_Error, FormatText(AppRes.erruploadmsg, error.c_str()),
          AppRes.uploadfailtitle, std::move(closed));
    XtManageChild(uploadError_);
}

// ---- The upload box --------------------------------------------------------------------

void FirmwareMessageBoxes::PrepareUploadBox()
{
    bool made = upload_ != nullptr;
    PutUp(upload_, ePixmap_SymUpload, AppRes.uploadstartmsg, AppRes.uploadrunningtitle, nullptr,
          IgnoreFirmwareMessage, Closing::kSticky);
    if (!made) {
        Args args;
        args.Add(XmNorientation, XmHORIZONTAL);
        args.Add(XmNminimum, 0);
        args.Add(XmNmaximum, 100);
        args.Add(XmNvalue, 0);
        args.Add(XmNshowValue, True);
        args.Add(XmNeditable, False);
        args.Add(XmNslidingMode, XmTHERMOMETER);
        scale_ = XmCreateScale(upload_, const_cast<char*>("UploadProgressBar"), args.List(), args.Count());
        XtManageChild(scale_);
    }
    XmScaleSetValue(scale_, 0);
}

void FirmwareMessageBoxes::ShowUploadBox()
{
    XtManageChild(upload_);
    ForceDialog(upload_);
}

void FirmwareMessageBoxes::SetUploadRate(int percent, int bytesPerSecond)
{
    std::string text = FormatText(AppRes.transuploadmsg, percent, bytesPerSecond);
    ShowMessage(upload_, None, text.c_str(), AppRes.uploadrunningtitle, nullptr, IgnoreFirmwareMessage, nullptr);
    XmScaleSetValue(scale_, std::clamp(percent, 0, 100));
}

void FirmwareMessageBoxes::SetUploadPicture(int index)
{
    SetLabelPixmap(XmMessageBoxGetChild(upload_, XmDIALOG_SYMBOL_LABEL), GetPixmap(ePixmap_Upload + index % kUploadFrames));
}

void FirmwareMessageBoxes::FlushUploadBox()
{
    XmUpdateDisplay(upload_);
    XFlush(XtDisplay(upload_));
}

void FirmwareMessageBoxes::HideUploadBox()
{
    if (!upload_)
        return;
    XtUnmanageChild(upload_);
    XmUpdateDisplay(AppShell);
    XFlush(XtDisplay(upload_));
}

// ---- The restart -------------------------------------------------------------------------

SysinfoResult FirmwareMessageBoxes::RequestAfterRestart(const DevicePtr& device, std::string& text, int timeout)
{
    std::string where = device->AddressOrPort();
    // Cancel has no effect: the device is given its time to come back.
    PutUp(rebootWait_, ePixmap_Wait, FormatText(AppRes.waitrebootmsg, where.c_str()), AppRes.waittitle, nullptr,
          IgnoreFirmwareMessage, Closing::kSticky);
    PutUp(rebootError_, ePixmap_Error, FormatText(AppRes.errrebootmsg, where.c_str()), AppRes.rebootfailtitle,
          IgnoreFirmwareMessage, nullptr);
    return RequestSysinfoResult(device, text, timeout, rebootWait_, rebootError_);
}

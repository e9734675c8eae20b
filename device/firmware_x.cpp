#include "device/firmware_x.h"

#include <Xm/MessageB.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>

#include <algorithm>

#include "device/pwddialog_x.h"
#include "device/sysinfo_x.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

// The buttons of the questions and of the upload error box: the box goes
// first, so that it is not left on the screen while a transfer runs in the
// answer.
template <void (*Answer)()>
void AnswerProc(Widget box, XtPointer, XtPointer)
{
    XtUnmanageChild(box);
    Answer();
}

constexpr XtCallbackProc SwitchFirmAckOKProc = AnswerProc<SwitchFirmAckOK>;
constexpr XtCallbackProc SwitchFirmAckCancelProc = AnswerProc<SwitchFirmAckCancel>;
constexpr XtCallbackProc IncompUploadOKProc = AnswerProc<IncompUploadOK>;
constexpr XtCallbackProc AbortUploadProc = AnswerProc<AbortUpload>;
constexpr XtCallbackProc UploadErrorOKProc = AnswerProc<UploadErrorOK>;

void WarnOlderOKProc(Widget box, XtPointer, XtPointer)
{
    Widget toggle = XtNameToWidget(box, "WarnAgainButton");
    bool set = toggle && XmToggleButtonGetState(toggle) != False;
    XtUnmanageChild(box);
    WarnOlderOK(set);
}

// The window manager's close button of a box: client is the box procedure
// that it stands for (nullptr: the box just goes).
void CloseBox(Widget shell, XtPointer client, XtPointer)
{
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (count == 0)
        return;
    Widget box = children[0];
    if (auto proc = reinterpret_cast<XtCallbackProc>(client))
        proc(box, nullptr, nullptr);
    else
        XtUnmanageChild(box);
}

void IgnoreClose(Widget, XtPointer, XtPointer) {}

enum class Closing {
    kAs,      // the window manager's close acts as the given procedure (none: the box goes)
    kSticky,  // neither a button nor the close takes the box down: the operation does
};

// Shows text in box (made on first use with the given buttons), always with
// this use's title.
void PutUp(Widget& box, int picture, const std::string& text, const char* title, XtCallbackProc ok,
           XtCallbackProc cancel, Closing closing = Closing::kAs, XtCallbackProc closeAs = nullptr)
{
    bool made = box != nullptr;
    ShowMessage(box, GetPixmap(picture), text.c_str(), title, ok, cancel, nullptr);
    if (!made) {
        if (closing == Closing::kSticky) {
            XtVaSetValues(box, XmNautoUnmanage, False, nullptr);
            SetCloseHandler(XtParent(box), IgnoreClose, nullptr);
        } else {
            SetCloseHandler(XtParent(box), CloseBox, reinterpret_cast<XtPointer>(closeAs));
        }
    }
    SetDialogTitle(box, title);
}

}  // namespace

// The OK of the boxes that only inform: nothing to do, the box closes.
static void IgnoreFirmwareMessage(Widget, XtPointer, XtPointer) {}

// ---- Questions ------------------------------------------------------------------------

void FirmwareMessageBoxes::AskSwitchFirm(const InfoStruct&)
{
    PutUp(switchAck_, ePixmap_Warning, AppRes.warnswitchfirmmsg, AppRes.acktitle, SwitchFirmAckOKProc,
          SwitchFirmAckCancelProc, Closing::kAs, SwitchFirmAckCancelProc);
    XtManageChild(switchAck_);
}

void FirmwareMessageBoxes::AskIncompatibleUpload(const InfoStruct& device)
{
    PutUp(mismatch_, ePixmap_Warning, FormatText(AppRes.incompuploadmsg, device.FullDeviceName.c_str()),
          AppRes.devmismatchtitle, IncompUploadOKProc, AbortUploadProc, Closing::kAs, AbortUploadProc);
    XtManageChild(mismatch_);
    ForceDialog(mismatch_);
}

void FirmwareMessageBoxes::AskOlderFirmware(const InfoStruct&)
{
    bool made = older_ != nullptr;
    PutUp(older_, ePixmap_Warning, AppRes.warnoldermsg, AppRes.warntitle, WarnOlderOKProc, AbortUploadProc,
          Closing::kAs, AbortUploadProc);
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

void FirmwareMessageBoxes::ShowUploadError(const InfoStruct&, const std::string& error)
{
    PutUp(uploadError_, ePixmap_Error, FormatText(AppRes.erruploadmsg, error.c_str()), AppRes.uploadfailtitle,
          UploadErrorOKProc, nullptr, Closing::kAs, UploadErrorOKProc);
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

/*
 * Shows the Motif message boxes of a configuration transfer and hands each answer back to the code
 * that asked. Each kind of box is a QueuedBox: its deque holds the requests, only the front one is
 * on screen, and Answer pops it, runs its ok or cancel procedure and shows the next. The widget
 * comes from ShowMessage on the first show and is kept, with callbacks that get the queue.
 * PrepareBoxes sets up the wait box, TransferProgress brings it up and animates it, and HideBoxes
 * takes it and the progress box down.
 */
#include "device/conftransfer_x.h"

#include <Xm/MessageB.h>

#include "device/pwddialog_x.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/transferwait_x.h"
#include "util/widgets_x.h"

namespace {

using QueuedBox = ConfigTransferBoxesX::QueuedBox;

void ShowFront(QueuedBox& queue);

// Takes the shown request off the queue, shows the next one and answers.
void Answer(QueuedBox& queue, bool ok)
{
    if (queue.waiting.empty())
        return;
    // The entry is moved out and popped before its procedure runs, so a procedure that enqueues on
    // this queue does not touch the entry being answered.
    ConfigTransferBoxesX::Pending shown = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    XtUnmanageChild(queue.box);
    // A box without Cancel always answers ok, including when the window manager closes it through
    // CancelProc.
    const bool cancelled = queue.question && !ok;
    ConfigDoneProc& proc = cancelled ? shown.cancel : shown.ok;
    if (proc)
        proc();
    // Back to the button that asked (the dialog it is in is up again).
    if (cancelled && shown.asker)
        shown.asker->GiveBack();
    if (!queue.waiting.empty())
        ShowFront(queue);
}

void OkProc(Widget, XtPointer client, XtPointer)
{
    Answer(*static_cast<QueuedBox*>(client), true);
}

void CancelProc(Widget, XtPointer client, XtPointer)
{
    Answer(*static_cast<QueuedBox*>(client), false);
}

void ShowFront(QueuedBox& queue)
{
    const std::string& text = queue.waiting.front().text;
    if (!queue.box) {
        ShowMessage(queue.box, GetPixmap(queue.picture), text.c_str(), queue.title, nullptr, nullptr, nullptr);
        // The procedures get the queue, not the box.
        XtAddCallback(queue.box, XmNokCallback, OkProc, &queue);
        if (queue.question)
            XtAddCallback(queue.box, XmNcancelCallback, CancelProc, &queue);
        // Cancel is labelled and managed only for questions; the OK button always is.
        for (unsigned char child : {XmDIALOG_OK_BUTTON, XmDIALOG_CANCEL_BUTTON}) {
            if (child == XmDIALOG_CANCEL_BUTTON && !queue.question)
                continue;
            Widget button = XmMessageBoxGetChild(queue.box, child);
            SetLabelText(button, child == XmDIALOG_OK_BUTTON ? AppRes.okstring : AppRes.cancelstring);
            XtManageChild(button);
        }
        // With autoUnmanage off the box stays up until Answer takes it down, so the widget and the
        // front of the queue stay in step.
        XtVaSetValues(queue.box, XmNautoUnmanage, False, nullptr);
        SetCloseHandler(XtParent(queue.box), CancelProc, &queue);
    } else {
        ShowMessage(queue.box, GetPixmap(queue.picture), text.c_str(), queue.title, nullptr, nullptr, nullptr);
    }
    XtManageChild(queue.box);
    ForceDialog(queue.box);
}

void Enqueue(QueuedBox& queue, std::string text, ConfigDoneProc ok, ConfigDoneProc cancel)
{
    std::unique_ptr<KeyboardReturn> asker;
    // Only a question remembers where the keyboard was, since only its Cancel gives it back.
    if (queue.question) {
        asker = std::make_unique<KeyboardReturn>();
        asker->Remember();
    }
    queue.waiting.push_back({std::move(text), std::move(ok), std::move(cancel), std::move(asker)});
    // A request is shown at once only when nothing else is waiting; otherwise it waits behind the
    // shown one.
    if (queue.waiting.size() == 1)
        ShowFront(queue);
}

// The wait box's Cancel, and its closing by the window manager: client is
// the box, whose user data is the boxes object it belongs to.
void WaitCancelled(Widget, XtPointer client, XtPointer)
{
    XtPointer boxes = nullptr;
    XtVaGetValues(static_cast<Widget>(client), XmNuserData, &boxes, nullptr);
    if (boxes)
        static_cast<ConfigTransferUi*>(boxes)->CancelTransfer();
}


}  // namespace

void ConfigTransferBoxesX::PrepareBoxes(const std::string& waitText)
{
    // Records whether the widget existed before ShowMessage, so the one-time setup below runs only
    // once.
    bool made = wait_ != nullptr;
    ShowMessage(wait_, GetPixmap(ePixmap_Transfer), waitText.c_str(), AppRes.waitingtitle, nullptr,
                WaitCancelled, nullptr);
    if (!made) {
        // It stays up until the transfer takes it down, Cancel included.
        XtVaSetValues(wait_, XmNautoUnmanage, False, XmNuserData, static_cast<ConfigTransferUi*>(this), nullptr);
        SetCloseHandler(XtParent(wait_), WaitCancelled, wait_);
    }
    PrepareProgressBox(progress_, GetPixmap(ePixmap_Transfer), AppRes.transfertitle);
}

int ConfigTransferBoxesX::TransferProgress(int n)
{
    if (wait_) {
        // The wait box first appears on the first progress call, and XSync makes it show before
        // the transfer goes on.
        if (!XtIsManaged(wait_)) {
            XtManageChild(wait_);
            ForceDialog(wait_);
            XSync(XtDisplay(wait_), False);
        }
        SetLabelPixmap(XmMessageBoxGetChild(wait_, XmDIALOG_SYMBOL_LABEL),
                       GetPixmap(ePixmap_Transfer + n % kTransferFrames));
        XmUpdateDisplay(wait_);
    }
    ProcessEventsDuringTransfer([this] { return TransferCancelled(); });
    // 0 tells the transfer to stop after a Cancel; 1 lets it go on.
    return TransferCancelled() ? 0 : 1;
}

void ConfigTransferBoxesX::ShowProgress(const std::string& text)
{
    ShowProgressText(progress_, AppRes.transfertitle, text);
}

void ConfigTransferBoxesX::HideBoxes()
{
    // Null widgets and boxes that are not up are skipped.
    for (Widget box : {wait_, progress_})
        if (box && XtIsManaged(box))
            XtUnmanageChild(box);
    if (wait_)
        XFlush(XtDisplay(wait_));
}

void ConfigTransferBoxesX::AskPassword(const DevicePtr& device, ConfigPasswordProc ok, ConfigPasswordProc cancel)
{
    Start_GetPWD_Dialog(device, std::move(ok), std::move(cancel));
}

void ConfigTransferBoxesX::ShowReadError(const std::string& text, ConfigDoneProc closed)
{
    readError_.picture = ePixmap_Error;
    readError_.title = AppRes.errortitle;
    Enqueue(readError_, text, std::move(closed), {});
}

void ConfigTransferBoxesX::ShowTransferError(const std::string& text)
{
    transferError_.picture = ePixmap_Error;
    transferError_.title = AppRes.errortitle;
    Enqueue(transferError_, text, {}, {});
}

void ConfigTransferBoxesX::ShowEditError(const std::string& text)
{
    editError_.picture = ePixmap_Error;
    editError_.title = AppRes.errortitle;
    Enqueue(editError_, text, {}, {});
}

void ConfigTransferBoxesX::AskTypeMismatch(const InfoStruct& device, ConfigDoneProc ok, ConfigDoneProc cancel)
{
    mismatch_.picture = ePixmap_Warning;
    mismatch_.title = AppRes.devmismatchtitle;
    // Set before the first Enqueue so that the Cancel callback is added when the box is made.
    mismatch_.question = true;
    Enqueue(mismatch_, FormatText(AppRes.incompconfmsg, device.FullDeviceName.c_str()), std::move(ok),
            std::move(cancel));
}

void ConfigTransferBoxesX::AskWriteConfig(const InfoStruct& device, ConfigDoneProc ok, ConfigDoneProc cancel)
{
    writeAsk_.picture = ePixmap_Question;
    writeAsk_.title = AppRes.acktitle;
    writeAsk_.question = true;
    Enqueue(writeAsk_, FormatText(AppRes.ackwriteconfmsg, device.DisplayName().c_str()), std::move(ok), std::move(cancel));
}

#include "device/sysinfo_x.h"

#include <X11/Xatom.h>
#include <Xm/MessageB.h>
#include <fcntl.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "device/serial.h"
#include "device/tftp.h"
#include "device/worktimer.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

static int SysinfoProgress(int n);
static void IgnoreConfigMessage(Widget w, XtPointer client, XtPointer call);
static void AbortTransferProc(Widget w, XtPointer client, XtPointer call);

namespace {

// A request under way: the wait box that SysinfoProgress shows (this
// module's or the caller's), and whether its Cancel was pressed.
struct WaitingRequest {
    Widget box = nullptr;
    bool cancelled = false;
};

// This module's own wait and error boxes, each made on first use, the
// request under way and the failures kept for one box meanwhile.
class SysinfoBoxes : public DialogObject {
public:
    void Destroy() override { DestroyShellsOf({wait_, error_}); }

    Widget PrepareWaitBox(const InfoStruct& device)
    {
        std::string text = FormatText(AppRes.reqsysinfomsg, device.IPAddress.c_str());
        ShowMessage(wait_, GetPixmap(ePixmap_Wait), text.c_str(), AppRes.waittitle, nullptr, AbortTransferProc,
                    nullptr);
        // It stays up until the request takes it down, Cancel included.
        XtVaSetValues(wait_, XmNautoUnmanage, False, nullptr);
        return wait_;
    }

    // The box given, else the failures kept, else this module's error box.
    void ShowError(Widget box, const std::string& text);

    WaitingRequest* waiting = nullptr;
    SysinfoFailures* collecting = nullptr;

private:
    Widget wait_ = nullptr;
    Widget error_ = nullptr;
};

SysinfoBoxes& Boxes()
{
    return TheDialog<SysinfoBoxes>();
}

// The request under way, if any.
WaitingRequest* Waiting()
{
    SysinfoBoxes* boxes = FindDialog<SysinfoBoxes>();
    return boxes ? boxes->waiting : nullptr;
}

std::string NotReachableText(const InfoStruct& device, const std::string& error)
{
    if (device.IsSerial())
        return error;
    if (!device.Name || device.Name->empty())
        return FormatText(AppRes.notreachmsg, device.IPAddress.c_str(), error.c_str());
    return FormatText(AppRes.notreachnamemsg, device.Name->c_str(), device.IPAddress.c_str(), error.c_str());
}

// The box of a check may come long after the command that started it (the
// check at a new address after a write): it blocks no other window and asks
// the window manager not to give it the focus, so that typing in another
// window goes on there.
void MapWithoutFocus(Widget box)
{
    XtVaSetValues(box, XmNdialogStyle, XmDIALOG_MODELESS, nullptr);
    Widget shell = XtParent(box);
    XtRealizeWidget(shell);
    Display* display = XtDisplay(shell);
    const long never = 0;
    XChangeProperty(display, XtWindow(shell), XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&never), 1);
}

void SysinfoBoxes::ShowError(Widget box, const std::string& text)
{
    if (!box && collecting) {
        collecting->Keep(text);
        return;
    }
    if (!box) {
        ShowMessage(error_, GetPixmap(ePixmap_Error), text.c_str(), AppRes.sysinffailtitle, IgnoreConfigMessage,
                    nullptr, nullptr);
        box = error_;
        if (!XtIsManaged(box))
            MapWithoutFocus(box);
    }
    XtManageChild(box);
    ForceDialog(box);
}

void RunWorkProc(XtPointer client, XtIntervalId*)
{
    std::unique_ptr<WorkProc> proc(static_cast<WorkProc*>(client));
    (*proc)();
}

}  // namespace

SysinfoFailures::SysinfoFailures() : outer_(Boxes().collecting)
{
    Boxes().collecting = this;
}

SysinfoFailures::~SysinfoFailures()
{
    Boxes().collecting = outer_;
}

void SysinfoFailures::Show()
{
    std::vector<std::string> texts = std::move(texts_);
    texts_.clear();
    if (texts.empty())
        return;
    std::string text = texts.front();
    if (texts.size() > 1) {
        // One line a device.
        std::string lines;
        for (std::string line : texts) {
            std::replace(line.begin(), line.end(), '\n', ' ');
            lines += (lines.empty() ? "" : "\n") + line;
        }
        text = FormatText(AppRes.notreachallmsg, static_cast<int>(texts.size()), lines.c_str());
    }
    SysinfoBoxes& boxes = Boxes();
    SysinfoFailures* collecting = std::exchange(boxes.collecting, nullptr);
    boxes.ShowError(nullptr, text);
    Boxes().collecting = collecting;
}

SysinfoResult RequestSysinfoResult(const DevicePtr& device, std::string& buffer, int timeout, Widget waitBox,
                                   Widget errorBox)
{
    buffer.clear();
    // Never inside a running request: its box and its hooks stay its own.
    if (TransferScope::Active())
        return SysinfoResult::kBusy;
    Widget wait = waitBox;
    if (!wait && !device->IsSerial())
        wait = Boxes().PrepareWaitBox(*device);
    WaitingRequest request{wait};
    WaitingRequest* outer = std::exchange(Boxes().waiting, &request);
    std::string error;
    SysinfoResult result = FetchSysinfo(*device, timeout, buffer, error, SysinfoProgress);
    Boxes().waiting = outer;
    if (wait && !device->IsSerial())
        XtUnmanageChild(wait);
    if (result == SysinfoResult::kFailed)
        Boxes().ShowError(errorBox, NotReachableText(*device, error));
    return result;
}

int RequestSysinfo(const DevicePtr& device, std::string& buffer, int timeout, Widget waitBox, Widget errorBox)
{
    SysinfoResult result = RequestSysinfoResult(device, buffer, timeout, waitBox, errorBox);
    if (result == SysinfoResult::kBusy) {
        const char* busy = device->IsSerial() ? SerialMessageText(SerialText::Busy)
                                              : TftpTextFormat(TftpText::kBusy);
        Boxes().ShowError(errorBox, NotReachableText(*device, busy));
    }
    return result == SysinfoResult::kAnswered ? 1 : 0;
}

// The wait procedure of the request: n is 0 at the first call, one second
// after the request, and grows by one every 200 ms.  Shows the wait box at
// the first call and animates it later, then dispatches all pending events.
// 0 once the request's Cancel was pressed.
static int SysinfoProgress(int n)
{
    WaitingRequest* waiting = Waiting();
    if (Widget box = waiting ? waiting->box : nullptr) {
        if (n == 0) {
            XtManageChild(box);
            ForceDialog(box);
            XSync(XtDisplay(box), False);
        } else {
            SetLabelPixmap(XmMessageBoxGetChild(box, XmDIALOG_SYMBOL_LABEL), GetPixmap(ePixmap_Wait + n % kWaitFrames));
        }
        XmUpdateDisplay(box);
    }
    while (XtInputMask pending = XtAppPending(AppContext))
        XtAppProcessEvent(AppContext, pending);
    waiting = Waiting();
    return waiting && waiting->cancelled ? 0 : 1;
}

// The Cancel procedure of the request's wait box: the request under way ends
// at its next wait.
static void AbortTransferProc(Widget, XtPointer, XtPointer)
{
    if (WaitingRequest* waiting = Waiting())
        waiting->cancelled = true;
}

// The OK procedure of the error boxes: nothing to do, the box closes.
static void IgnoreConfigMessage(Widget, XtPointer, XtPointer) {}

void AddToolkitTimer(unsigned long ms, WorkProc proc)
{
    XtAppAddTimeOut(AppContext, ms, RunWorkProc, new WorkProc(std::move(proc)));
}

void CloseDisplayOnExec()
{
    if (AppShell) {
        int fd = ConnectionNumber(XtDisplay(AppShell));
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
}

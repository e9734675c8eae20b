#pragma once
// The system-information request with its wait box and error box.
#include <Xm/Xm.h>

#include <string>
#include <vector>

#include "device/device.h"
#include "device/sysinfo.h"
#include "device/worktimer.h"

// Asks the device for its system information into buffer (at most 2047
// bytes).  While a LAN device does not answer, waitBox is shown from the
// first second on, with its symbol animated, and events are dispatched; its
// Cancel must call AbortTransferProc.  A failure shows errorBox.  Without a box
// from the caller this module's own is used: "reqsysinfomsg" with the
// address, and "notreachnamemsg" with the name, the address and the
// transport's error ("notreachmsg" with the address for a device without a
// name, the serial client's error text alone for a serial device); it comes
// up without taking the focus from the window the user types in.  Returns 1
// when at least one byte came.
int RequestSysinfo(const DevicePtr& device, std::string& buffer, int timeout, Widget waitBox = nullptr,
                   Widget errorBox = nullptr);
// The same with the full result; a busy transport gives kBusy and no box.
SysinfoResult RequestSysinfoResult(const DevicePtr& device, std::string& buffer, int timeout,
                                   Widget waitBox = nullptr, Widget errorBox = nullptr);

// While one lives, a failed request whose error box would be this module's
// own shows no box: its text is kept, and Show puts the texts of all of
// them into one box afterwards (the checks at start, which may find many
// devices switched off).  They nest: the innermost collects.
class SysinfoFailures {
public:
    SysinfoFailures();
    ~SysinfoFailures();
    SysinfoFailures(const SysinfoFailures&) = delete;
    SysinfoFailures& operator=(const SysinfoFailures&) = delete;

    void Keep(const std::string& text) { texts_.push_back(text); }
    const std::vector<std::string>& Texts() const { return texts_; }
    // The error box with the texts kept: one as it stands, several one a
    // line under "notreachallmsg".  No box when there are none.  The texts
    // are forgotten.
    void Show();

private:
    std::vector<std::string> texts_;
    SysinfoFailures* outer_;
};

// The toolkit's timer for the work queue and the retries (DeviceWorkUi::AddWorkTimer).
void AddToolkitTimer(unsigned long ms, WorkProc proc);
// Programs started for a device must not inherit the display connection:
// it closes on exec.
void CloseDisplayOnExec();

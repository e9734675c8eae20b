#pragma once
// One transfer with a device, on the LAN (TFTP) or its console: a read, a
// write, a firmware upload or a command.  The caller hands in the hooks of
// this one transfer and gets back how it ended; nothing of a transfer (hooks,
// error text) outlives the call, so a request made from a hook's event loop
// while another transfer waits neither sees nor changes that transfer's.
//
// Each transport serves one transfer at a time: a request made while one of
// its transfers runs is refused as busy, and nothing is sent.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "device/device.h"

// How a transfer ended.
enum class TransferOutcome {
    kOk,
    kBusy,      // the transport was busy with another transfer; nothing was sent
    kRefused,   // the device refused the password
    kTimedOut,  // no answer in time (also a wait hook that ended the transfer)
    kTooLarge,  // a write's data passes its Limit (nothing was sent), or an answer its buffer
    kFailed,    // anything else: see the error text
};

// The hooks of one transfer; each may be empty.  A transport calls only its
// own: the TFTP client the Tftp... hooks, the console client the Serial...
// hooks.  The transports copy nothing back: a hook may start another request
// (which is refused as busy) without harm to this one.
struct TransferHooks {
    // Asked at every 200 ms tick from the first second without an answer,
    // with the ticks since then (0, 1, 2, ...); 0 ends the read or write as
    // timed out.
    std::function<int(int ticks)> TftpWaitCallback;
    // Told after every answer during a TFTP write: bytes acknowledged, last
    // block.
    std::function<void(int bytes, int block)> TftpProgressCallback;
    // Told during a LAN search: the interface, the addresses found so far,
    // and whether the call is an update (1) or the question before a wait
    // (0); a zero result to the question ends the search on that interface.
    std::function<int(const std::string& interfaceName, int found, int update)> TftpSearchCallback;
    // Told about the number of lines collected or sent on a console, at most
    // every 500 ms.
    std::function<void(int lines)> SerialLineCallback;
    // Told after every XMODEM block that the device acknowledged: the data
    // bytes sent so far and the number of the next block.
    std::function<void(int bytes, int block)> SerialXmodemCallback;
    // Told before each port of a console search is probed; its result is not
    // used.
    std::function<int(const std::string& device, int found, int update)> SerialSearchCallback;
};

// What a transfer, or a search, gives back.
struct TransferResult {
    TransferOutcome Outcome = TransferOutcome::kOk;
    // A read: the bytes stored; a write or an upload: the bytes sent.
    std::size_t Bytes = 0;
    // The answer of a DeviceTransfer read.
    std::string Text;
    // A read with Cut: the answer was longer than was kept.
    bool Cut = false;
    // The text of the failure, "" when there was none: the TFTP client's
    // for a transfer on the LAN, the console client's for one on a console.
    std::string ErrorText;

    bool Ok() const { return Outcome == TransferOutcome::kOk; }
};

// ---- The device transfer ------------------------------------------------------

enum class TransferKind {
    kRead,     // the answer to Name comes back in the result's Text
    kWrite,    // Data goes to the device: the TFTP file Name, or line by line to the console command Name
    kUpload,   // a firmware image: the TFTP file Name, or XMODEM over the console
    kCommand,  // Name is asked for and its answer dropped
};

struct TransferRequest {
    TransferKind Kind = TransferKind::kRead;
    // The request: the TFTP file name and the console command.
    std::string Name;
    // The TFTP file name is the device's password followed by Name.
    bool WithPassword = true;
    // A write's or an upload's bytes.
    std::string_view Data;
    // A read: the most bytes of the answer that are kept.  A longer answer
    // fails, unless Cut is set: then the rest is dropped while the transfer
    // runs on to its end, or, from a device that does not stop, until it has
    // sent as much again (the console) or kReadRunOn bytes more (TFTP); the
    // result's Cut tells.  A command's answer is dropped; a device that
    // sends more than kCommandAnswerLimit bytes of it is cut off (kTooLarge).
    // A write: the most bytes the device may send back when it is read again
    // (0: no limit), counted as it will send them: over TFTP the bytes as
    // sent, over a console every line with CR LF (ConfigReadBackSize).  A
    // configuration is never sent that a read could not take back: it is
    // refused before anything is sent (kTooLarge, with a text that names the
    // device, the size and the limit).
    std::size_t Limit = 0;
    bool Cut = false;
    // The TFTP time-out in seconds.
    int TimeoutSeconds = 0;
    // Sent by TFTP to the device's address also when the record names a
    // console port (a request the console does not know).
    bool OverLan = false;
};

// The bytes a device sends back when the text written to it is read again:
// over TFTP the bytes as sent; over a console every line (as
// SerialWriteLines sends them) followed by CR LF.
std::size_t ConfigReadBackSize(std::string_view data, bool console);

// Runs request with the device over its transport (the console when the
// record names a port and the request is not OverLan, else TFTP to its
// address), inside a TransferScope.
// Besides the caller's hooks, every hook point serves the windows
// (DeviceWorkUi::ServeWindows), so they repaint while the data flows.
// The request name with the password in it is wiped afterwards.
TransferResult DeviceTransfer(const InfoStruct& device, const TransferRequest& request,
                              const TransferHooks& hooks = {});

// The refusal of a configuration write of size bytes, over limit.
std::string WriteTooLargeText(const InfoStruct& device, std::size_t size, std::size_t limit);
// The device of the DeviceTransfer that runs now, named as the user knows
// it (its name, else its address or port); "" when none runs.
std::string RunningTransferDevice();

// True when a transport's error text is a device's refusal of the password:
// it ends in "illegal tftp operation", compared without regard to case, with
// at least one character before it.
bool IsPasswordRefusal(std::string_view errorText);

// ---- Transfers from the event loop --------------------------------------------

// Held for as long as a transfer runs whose hooks can dispatch events; a
// check asked for meanwhile waits for the transfer.  DeviceTransfer holds
// one; so does every module that runs a search from the event loop.
class TransferScope {
public:
    TransferScope();
    ~TransferScope();
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;
    static bool Active();
};

/*
 * Runs one transfer with a device, over TFTP to its address or over its console. When a write has
 * a non-zero Limit, DeviceTransfer first refuses it if its read-back size passes that Limit;
 * nothing is then sent and no scope is taken. Otherwise a TransferScope marks a transfer as active
 * and a RunningDevice names its device for the duration, both unwinding on return. The caller's
 * hooks are wrapped so each also serves the windows, and the request then goes to LanTransfer or
 * ConsoleTransfer by its kind.
 */
#include "device/transfer.h"

#include <algorithm>
#include <cctype>

#include "device/serial.h"
#include "device/tftp.h"
#include "device/tftp_engine.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/secret.h"


namespace {

// Count of live TransferScope objects; Active is true while it is above zero.
int g_transfers = 0;
// The name of the device whose transfer runs (RunningTransferDevice).
std::string& RunningName()
{
    // A function-local static, so the name exists on first use and starts empty when no transfer
    // runs.
    static std::string name;
    return name;
}

// The running transfer's device, for as long as the transfer runs; an
// enclosing one's comes back after it.
class RunningDevice {
public:
    // The enclosing transfer's name is moved aside before this device's is set, and the destructor
    // moves it back, so nested transfers restore names in reverse order.
    explicit RunningDevice(const InfoStruct& device)
        : before_(std::move(RunningName()))
    {
        RunningName() = device.DisplayName();
    }
    ~RunningDevice() { RunningName() = std::move(before_); }
    RunningDevice(const RunningDevice&) = delete;
    RunningDevice& operator=(const RunningDevice&) = delete;

private:
    std::string before_;
};

// The caller's hooks, each followed by the windows' turn; a wait without a
// hook of the caller's goes on (1).
TransferHooks ServingWindows(const TransferHooks& hooks)
{
    // When the windows are not served, the caller's hooks go through unchanged.
    if (!DeviceWork().ServesWindows())
        return hooks;
    TransferHooks served = hooks;
    std::function<void()> serve = [] { DeviceWork().ServeWindows(); };
    // Serves the windows before asking the caller's wait hook; without a hook the result is 1, so
    // the wait goes on.
    served.TftpWaitCallback = [wait = hooks.TftpWaitCallback, serve](int ticks) {
        serve();
        return wait ? wait(ticks) : 1;
    };
    // The other hooks run the caller's hook first and serve the windows after it.
    served.TftpProgressCallback = [progress = hooks.TftpProgressCallback, serve](int bytes, int block) {
        if (progress)
            progress(bytes, block);
        serve();
    };
    served.SerialLineCallback = [lines = hooks.SerialLineCallback, serve](int n) {
        if (lines)
            lines(n);
        serve();
    };
    served.SerialXmodemCallback = [progress = hooks.SerialXmodemCallback, serve](int bytes, int block) {
        if (progress)
            progress(bytes, block);
        serve();
    };
    return served;
}

// The TFTP request name, wiped when it goes.
class LanRequestName {
public:
    LanRequestName(const InfoStruct& device, const TransferRequest& request)
        : name_(request.WithPassword ? device.Password + request.Name : request.Name)
    {
    }
    // The password-bearing bytes are overwritten in place before the string's storage is released.
    ~LanRequestName() { WipeBytes(name_.data(), name_.size()); }
    LanRequestName(const LanRequestName&) = delete;
    LanRequestName& operator=(const LanRequestName&) = delete;
    const std::string& str() const { return name_; }

private:
    std::string name_;
};

TransferResult LanTransfer(const InfoStruct& device, const TransferRequest& request, const TransferHooks& hooks)
{
    LanRequestName name(device, request);
    switch (request.Kind) {
    case TransferKind::kRead: {
        // Limit zero bytes for TftpGet to fill; the text is then cut to the bytes stored, never
        // past Limit. Example: Limit 1000 and 300 bytes stored give a 300-byte Text and Bytes 300.
        std::string text(request.Limit, '\0');
        TransferResult result =
            TftpGet(device.IPAddress, name.str(), text, request.TimeoutSeconds, hooks, request.Cut);
        text.resize(std::min(result.Bytes, request.Limit));
        result.Bytes = text.size();
        result.Text = std::move(text);
        return result;
    }
    // A command passes an empty buffer, so its answer is not kept.
    case TransferKind::kCommand: return TftpGet(device.IPAddress, name.str(), {}, request.TimeoutSeconds, hooks);
    // A write and an upload both go to TftpPut, which sends the request's Data.
    case TransferKind::kWrite:
    case TransferKind::kUpload: break;
    }
    return TftpPut(device.IPAddress, name.str(), request.Data, request.TimeoutSeconds, hooks);
}

TransferResult ConsoleTransfer(const InfoStruct& device, const TransferRequest& request, const TransferHooks& hooks)
{
    SerialTarget target(device);
    switch (request.Kind) {
    case TransferKind::kRead: {
        std::string text;
        // The bound handed to the console read is one above Limit.
        TransferResult result = SerialReadCommand(target, request.Name, text, request.Limit + 1, hooks);
        result.Text = std::move(text);
        return result;
    }
    case TransferKind::kCommand: {
        std::string dropped;
        TransferResult result =
            SerialReadCommand(target, request.Name, dropped, tftp::kCommandAnswerLimit + 1, hooks);
        // A command's answer is dropped, so no byte count is reported for it.
        result.Bytes = 0;
        return result;
    }
    case TransferKind::kWrite: return SerialWriteLines(target, request.Name, request.Data, hooks);
    case TransferKind::kUpload: break;
    }
    return SerialXmodemSend(target, request.Data, hooks);
}

}  // namespace

TransferResult DeviceTransfer(const InfoStruct& device, const TransferRequest& request, const TransferHooks& hooks)
{
    // The console is used only for a device with a serial port and a request not marked OverLan.
    const bool console = device.IsSerial() && !request.OverLan;
    // Limit 0 means no limit, so the size check is skipped.
    if (request.Kind == TransferKind::kWrite && request.Limit > 0) {
        const std::size_t back = ConfigReadBackSize(request.Data, console);
        if (back > request.Limit) {
            TransferResult refused;
            refused.Outcome = TransferOutcome::kTooLarge;
            refused.ErrorText = WriteTooLargeText(device, back, request.Limit);
            return refused;
        }
    }
    TransferScope scope;
    RunningDevice running(device);
    const TransferHooks served = ServingWindows(hooks);
    return console ? ConsoleTransfer(device, request, served) : LanTransfer(device, request, served);
}

std::size_t ConfigReadBackSize(std::string_view data, bool console)
{
    if (!console)
        return data.size();
    // The lines as SerialWriteLines cuts them: at LF, a CR before it dropped;
    // the last line ends with the text (an empty text is one empty line).
    std::size_t size = 0;
    for (;;) {
        const std::size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        // A CR is dropped only before an LF; a CR at the end of an unterminated last line is
        // counted.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Each line costs its length plus 2 for CR LF. Example: "a\r\nbc" gives (1+2)+(2+2) = 7,
        // and an empty text gives 2.
        size += line.size() + 2;
        if (end == std::string_view::npos)
            break;
        data.remove_prefix(end + 1);
        // A text ending in LF adds no empty line after it: "a\n" gives 3.
        if (data.empty())
            break;
    }
    return size;
}

std::string RunningTransferDevice()
{
    return RunningName();
}

std::string WriteTooLargeText(const InfoStruct& device, std::size_t size, std::size_t limit)
{
    return FormatText(AppRes.conftoolargemsg, device.DisplayName().c_str(), std::to_string(size).c_str(),
                      std::to_string(limit).c_str());
}

bool IsPasswordRefusal(std::string_view errorText)
{
    constexpr std::string_view tail = "illegal tftp operation";
    // Needs at least one character before the tail, so the bare phrase alone is not a refusal.
    if (errorText.size() <= tail.size())
        return false;
    std::string_view end = errorText.substr(errorText.size() - tail.size());
    // Only the error text is lowered; the tail is already lowercase.
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

TransferScope::TransferScope()
{
    ++g_transfers;
}

TransferScope::~TransferScope()
{
    --g_transfers;
}

bool TransferScope::Active()
{
    return g_transfers > 0;
}

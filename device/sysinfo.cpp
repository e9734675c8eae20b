#include "device/sysinfo.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "device/queue.h"
#include "device/worktimer.h"

namespace {

// How often a check that waits for a running transfer tries again.
constexpr unsigned long kDeferredRetryMs = 100;

bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A device's text as the record keeps it: no control characters, so that
// nothing a device says can break a line of the list file or of a view.
std::string Clean(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = '.';
    }
    return out;
}

// The whole text as a binary number of at most 32 digits that count.
bool ParseBinary(std::string_view text, unsigned& out)
{
    if (text.empty())
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (c != '0' && c != '1')
            return false;
        if (value & 0x80000000u)
            return false;
        value = (value << 1) | static_cast<unsigned>(c - '0');
    }
    out = value;
    return true;
}

// The whole text as a decimal int, with an optional sign.
bool ParseDecimal(std::string_view text, long long& out)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return false;
    }
    out = negative ? -value : value;
    return true;
}

// The whole text is a decimal number above 0 (of any size).
bool PositiveDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return !negative && !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
           text.find_first_not_of('0') != std::string_view::npos;
}

// An integer literal at the start of the text: decimal, or hexadecimal after
// "0x"; what follows the digits is ignored; no digits read as 0.
int IntegerLiteral(std::string_view text)
{
    text = TrimLeft(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[2]))) {
        base = 16;
        text.remove_prefix(2);
    }
    long long value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        else
            break;
        value = std::min<long long>(value * base + digit, static_cast<long long>(INT_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void StoreVersion(InfoStruct& d, std::string_view value, unsigned& stored)
{
    std::size_t at = value.find('/');
    std::size_t length = 1;
    if (at == std::string_view::npos) {
        at = value.find(" of ");
        length = 4;
    }
    if (at == std::string_view::npos) {
        at = value.find(" vom ");
        length = 5;
    }
    if (at == std::string_view::npos)
        return;
    d.FirmVersion = Clean(TrimRight(value.substr(0, at)));
    d.FirmDate = Clean(TrimLeft(value.substr(at + length)));
    stored |= kSysinfoVersion;
}

void StoreImageSlot(FirmwareImage& slot, std::string_view entry)
{
    if (entry == "*") {
        slot.Version.clear();
        slot.Date.clear();
        return;
    }
    if (std::size_t dot = entry.rfind('.'); dot != std::string_view::npos)
        entry = entry.substr(0, dot);
    slot.Version = Clean(entry.substr(0, 4));
    std::string date = entry.size() > 5 ? Clean(entry.substr(5, 14)) : std::string();
    if (date.size() == 8)
        date = date.substr(0, 2) + "." + date.substr(2, 2) + "." + date.substr(4);
    slot.Date = date;
}

void StoreFirmwareStatus(InfoStruct& d, std::string_view value)
{
    int* status[] = {&d.FirmStatus0, &d.FirmStatus1, &d.FirmStatus2};
    for (int entry = 0; entry < 5; ++entry) {
        std::size_t end = value.find(';');
        std::string_view item = value.substr(0, end);
        if (entry < 3)
            *status[entry] = IntegerLiteral(item);
        else
            StoreImageSlot(d.Images[entry - 3], item);
        if (end == std::string_view::npos)
            break;
        value.remove_prefix(end + 1);
    }
}

// Stores one "key: value" line; returns the SysinfoField bits stored.
unsigned StoreValue(InfoStruct& d, std::string_view key, std::string_view value)
{
    unsigned stored = 0;
    auto is = [&](std::string_view name) { return SameNoCase(key, name); };
    if (is("device")) {
        d.FullDeviceName = Clean(value);
        stored = kSysinfoDevice;
    } else if (is("hw-release")) {
        // An empty value leaves the question mark: no NUL in the record.
        if (!value.empty())
            d.HwRelease = Clean(value.substr(0, 1))[0];
        stored = kSysinfoHwRelease;
    } else if (is("serial-number") || is("seriennummer")) {
        d.SerialNumber = Clean(value);
        stored = kSysinfoSerialNumber;
    } else if (is("name")) {
        d.Name = Clean(value);
        stored = kSysinfoName;
    } else if (is("version")) {
        StoreVersion(d, value, stored);
    } else if (is("mac-address") || is("mac-adresse")) {
        d.MacAddress = Clean(value);
        stored = kSysinfoMacAddress;
    } else if (is("ip-address")) {
        d.IPAddrText = Clean(value);
        stored = kSysinfoIpAddress;
    } else if (is("intranet-address")) {
        d.IntranetAddr = Clean(value);
        stored = kSysinfoIntranetAddress;
    } else if (is("vorpodi-port")) {
        d.VorpodiPort = PositiveDecimal(value) ? 1 : 0;
        stored = kSysinfoVorpodiPort;
    } else if (is("featureword")) {
        unsigned bits = 0;
        d.FeatureWord = ParseBinary(value, bits) ? static_cast<int>(bits) : -1;
        stored = kSysinfoFeatureWord;
    } else if (is("hw-mask")) {
        unsigned bits = 0;
        d.HwMask = ParseBinary(value, bits) ? static_cast<int>(bits) : 0;
        stored = kSysinfoHwMask;
    } else if (is("config-status")) {
        long long n = 0;
        d.ConfigStatus = ParseDecimal(value, n) ? static_cast<int>(n) : 0;
        stored = kSysinfoConfigStatus;
    } else if (is("time")) {
        d.Time = Clean(value);
        stored = kSysinfoTime;
    } else if (is("firmware-status")) {
        StoreFirmwareStatus(d, value);
        stored = kSysinfoFirmwareStatus;
    }
    return stored;
}

bool InCurrentGroup(const DevicePtr& device)
{
    if (!device || device->Removed || !CurrGroup)
        return false;
    const auto& list = CurrGroup->Devices;
    return device->Index >= 0 && static_cast<std::size_t>(device->Index) < list.size() &&
           list[static_cast<std::size_t>(device->Index)] == device;
}

// ---- Checks that wait for a running transfer ----

struct DeferredCheck {
    DevicePtr device;
    std::vector<std::function<void()>> done;
};

std::vector<DeferredCheck> g_deferred;
bool g_retryScheduled = false;
bool g_runningDeferred = false;

void ScheduleRetry()
{
    if (g_retryScheduled || g_deferred.empty() || !DeviceWork().HasWorkTimer())
        return;
    g_retryScheduled = true;
    DeviceWork().AddWorkTimer(kDeferredRetryMs, [] {
        g_retryScheduled = false;
        RunDeferredChecks();
    });
}

void Defer(const DevicePtr& device, std::function<void()> done, bool atFront)
{
    auto it = std::find_if(g_deferred.begin(), g_deferred.end(),
                           [&](const DeferredCheck& c) { return c.device == device; });
    if (it == g_deferred.end())
        it = g_deferred.insert(atFront ? g_deferred.begin() : g_deferred.end(), DeferredCheck{device, {}});
    if (done)
        it->done.push_back(std::move(done));
    ScheduleRetry();
}

void RunAll(const std::vector<std::function<void()>>& procs)
{
    for (const auto& proc : procs)
        proc();
}

}  // namespace

// ---- The text ----------------------------------------------------------------

unsigned SortDataIn(InfoStruct& device, std::string_view text)
{
    unsigned stored = 0;
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at >= text.size())
            break;
        std::size_t colon = text.find(':', at);
        if (colon == std::string_view::npos)
            break;
        std::string_view key = text.substr(at, colon - at);
        std::size_t from = colon + 1;
        while (from < text.size() && IsBlank(text[from]))
            ++from;
        std::size_t end = std::min(text.find('\n', from), text.size());
        std::string_view value = text.substr(from, end - from);
        if (!value.empty() && value.back() == '\r')
            value.remove_suffix(1);
        stored |= StoreValue(device, key, value);
        at = end;
    }
    device.HexIds = SysinfoHexIdType(device.FullDeviceName) ? 1 : 0;
    return stored;
}

bool SysinfoHexIdType(std::string_view fullDeviceName)
{
    for (std::string_view type : {"KORDEX TRV", "quellNET ROUTER", "Tovamesh IV"})
        if (SameNoCase(fullDeviceName, type))
            return true;
    return false;
}

void ResetSysinfo(InfoStruct& d)
{
    // SavePassword stays: a choice not to save the password holds until the
    // user changes it.
    d.FullDeviceName.clear();
    d.State = eDevState_Unknown;
    d.ConfigStatus = 0;
    d.HwRelease = '?';
    d.IPAddrText.clear();
    d.IntranetAddr.clear();
    d.MacAddress.clear();
    d.SerialNumber.clear();
    d.Time.clear();
    d.FirmVersion.clear();
    d.FirmDate.clear();
    for (FirmwareImage& slot : d.Images) {
        slot.Version.clear();
        slot.Date.clear();
    }
    d.FirmStatus0 = d.FirmStatus1 = d.FirmStatus2 = -1;
    d.FeatureWord = -1;
    d.HwMask = 0;
    d.VorpodiPort = 0;
    d.HexIds = 0;
}

eDevState StateFromSysinfo(const InfoStruct& device)
{
    return device.IPAddrText == "0.0.0.0" && device.IntranetAddr == "0.0.0.0" ? eDevState_Unconfigured
                                                                                : eDevState_Ok;
}

// ---- The request ---------------------------------------------------------------

SysinfoResult FetchSysinfo(const InfoStruct& device, int timeoutSeconds, std::string& text, std::string& error,
                           const std::function<int(int ticks)>& wait)
{
    text.clear();
    error.clear();
    TransferRequest request;
    request.Name = "sysinfo";
    request.WithPassword = false;
    // The answer is read whole up to the bound; a longer one is cut, and the
    // line the cut went through is dropped with the rest.
    request.Limit = kSysinfoLimit;
    request.Cut = true;
    request.TimeoutSeconds = timeoutSeconds;
    TransferHooks hooks;
    // The request was cancelled when its wait hook ended it (the wait
    // box's Cancel).
    bool cancelled = false;
    if (wait)
        hooks.TftpWaitCallback = [&wait, &cancelled](int ticks) {
            const int go = wait(ticks);
            cancelled = cancelled || !go;
            return go;
        };
    TransferResult result = DeviceTransfer(device, request, hooks);
    if (result.Outcome == TransferOutcome::kBusy) {
        error = result.ErrorText;
        return SysinfoResult::kBusy;
    }
    if (!result.Ok()) {
        error = result.ErrorText;
        return cancelled ? SysinfoResult::kCancelled : SysinfoResult::kFailed;
    }
    const bool answered = result.Bytes > 0;
    text = std::move(result.Text);
    if (result.Cut) {
        const std::size_t lastEnd = text.rfind('\n');
        text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return answered ? SysinfoResult::kAnswered : SysinfoResult::kEmpty;
}

// ---- The check -----------------------------------------------------------------

void UpdateViewEntries(const DevicePtr& device)
{
    if (!InCurrentGroup(device))
        return;
    for (DeviceView* view : ViewList)
        view->UpdateEntry(device);
}

namespace {

// What a cancelled request leaves: a check the user asked for ends not
// reachable; a start-up check the user stopped leaves the device unchecked.
enum class CancelLeaves { kBad, kUnknown };

// One check (see CheckDeviceStatus); outcome (optional) gets the request's
// result, kBusy when the check had to wait for a running transfer.
bool RunCheck(const DevicePtr& device, std::function<void()> done, CancelLeaves cancelLeaves,
              SysinfoResult* outcome)
{
    if (outcome)
        *outcome = SysinfoResult::kBusy;
    if (TransferScope::Active()) {
        Defer(device, std::move(done), false);
        return false;
    }
    // What the record held, for a transport that turns out to be busy; its
    // copy of the password is wiped when the check ends.
    struct Snapshot {
        DeviceData data;
        ~Snapshot() { explicit_bzero(data.Password.data(), data.Password.size()); }
    } before{*device};
    ResetSysinfo(*device);
    device->State = eDevState_Checking;
    UpdateViewEntries(device);
    UpdateStatusLine();

    std::string text;
    SysinfoResult result = DeviceWork().RequestSysinfo(device, text, device->Timeout);
    if (result == SysinfoResult::kBusy) {
        // Another module's transfer runs: wait for it with the record as it was.
        static_cast<DeviceData&>(*device) = before.data;
        UpdateViewEntries(device);
        UpdateStatusLine();
        Defer(device, std::move(done), true);
        return false;
    }
    if (outcome)
        *outcome = result;
    if (result == SysinfoResult::kAnswered) {
        SortDataIn(*device, text);
        device->State = StateFromSysinfo(*device);
    } else if (result == SysinfoResult::kCancelled && cancelLeaves == CancelLeaves::kUnknown) {
        device->State = eDevState_Unknown;
    } else {
        device->State = eDevState_Bad;
    }
    if (done)
        done();
    // Without a main-loop timer, checks that had to wait run now.
    if (!DeviceWork().HasWorkTimer() && !g_runningDeferred && !TransferScope::Active())
        RunDeferredChecks();
    return true;
}

}  // namespace

bool CheckDeviceStatus(const DevicePtr& device, std::function<void()> done)
{
    return RunCheck(device, std::move(done), CancelLeaves::kBad, nullptr);
}

void CheckDevice(const DevicePtr& device)
{
    CheckDeviceStatus(device, [device] {
        UpdateViewEntries(device);
        UpdateStatusLine();
    });
}

void WhenChecked(const DevicePtr& device, std::function<void(bool ready)> then)
{
    auto ready = [device] { return !device->Removed && IsReadyState(device->State); };
    if (device->Removed || IsReadyState(device->State)) {
        then(ready());
        return;
    }
    CheckDeviceStatus(device, [device, ready, then = std::move(then)] {
        UpdateViewEntries(device);
        UpdateStatusLine();
        then(ready());
    });
}

namespace {

// Takes its own copy of the list.
void CheckEach(std::vector<DevicePtr> devices)
{
    for (const DevicePtr& d : devices) {
        if (d->Removed)
            continue;
        CheckDeviceStatus(d, [d] { UpdateViewEntries(d); });
    }
    UpdateStatusLine();
}

}  // namespace

void CheckMarked()
{
    CheckEach(MarkedDevices());
}

void CheckAll()
{
    if (CurrGroup)
        CheckEach(CurrGroup->Devices);  // a copy: a check can change the list
}

void CheckFlaggedDevices()
{
    std::vector<DevicePtr> flagged;
    std::function<void(const DeviceGroup&)> collect = [&](const DeviceGroup& group) {
        for (const DevicePtr& d : group.Devices)
            if (d->CheckOnAdd)
                flagged.push_back(d);
        for (const auto& sub : group.SubGroups)
            collect(*sub);
    };
    if (RootGroup)
        collect(*RootGroup);
    for (const DevicePtr& d : flagged) {
        if (d->Removed)
            continue;
        SysinfoResult result = SysinfoResult::kAnswered;
        RunCheck(d, [d] { UpdateViewEntries(d); }, CancelLeaves::kUnknown, &result);
        // Cancel means the user does not want to wait: the devices not yet
        // asked stay listed, unchecked.
        if (result == SysinfoResult::kCancelled)
            break;
    }
    UpdateStatusLine();
}

int DeferredCheckCount()
{
    return static_cast<int>(g_deferred.size());
}

void RunDeferredChecks()
{
    if (g_runningDeferred)
        return;
    if (TransferScope::Active()) {
        ScheduleRetry();
        return;
    }
    g_runningDeferred = true;
    while (!g_deferred.empty() && !TransferScope::Active()) {
        DeferredCheck check = std::move(g_deferred.front());
        g_deferred.erase(g_deferred.begin());
        if (check.device->Removed) {
            RunAll(check.done);
            continue;
        }
        DevicePtr device = check.device;
        auto done = [device, procs = std::move(check.done)] {
            UpdateViewEntries(device);
            UpdateStatusLine();
            RunAll(procs);
        };
        // Still busy: it went back to the front; try again later.
        if (!CheckDeviceStatus(device, std::move(done)))
            break;
    }
    g_runningDeferred = false;
    ScheduleRetry();
}

void DropDeferredChecks()
{
    g_deferred.clear();
    g_retryScheduled = false;
}

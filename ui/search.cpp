#include "ui/search.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "config/wizardjob.h"
#include "device/serial.h"
#include "device/sysinfo.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/resources.h"
#include "util/settings.h"

std::string SerialSearchPattern = kSerialPortPattern;

namespace {

bool IsHostNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

}  // namespace

bool IsPlainHostName(std::string_view name)
{
    if (name.empty() || !std::isalnum(static_cast<unsigned char>(name.front())))
        return false;
    for (char c : name)
        if (!IsHostNameChar(c))
            return false;
    return true;
}

std::string FoundAddressText(const std::string& dotted, bool reverse, const ReverseLookup& lookup)
{
    if (!reverse || !lookup)
        return dotted;
    std::optional<std::string> name = lookup(dotted);
    if (name && IsPlainHostName(*name))
        return *name;
    return dotted;
}

bool IsKnownDevice(const std::vector<DevicePtr>& devices, std::string_view text, bool serial)
{
    std::string wanted(text);
    for (const DevicePtr& d : devices) {
        const std::string& at = serial ? d->Port : d->IPAddress;
        if (!at.empty() && strcasecmp(at.c_str(), wanted.c_str()) == 0)
            return true;
    }
    return false;
}

// A record for a device that the search found: described as found by the
// search, no password, the address (or the serial port), marked, not checked
// when added, state unknown.
static DevicePtr NewFoundDevice(const std::string& text, bool serial)
{
    DevicePtr d = CreateInfoStruct();
    d->Description = AppRes.autodetectmsg;
    d->Password.clear();
    if (serial) {
        d->Port = text;
        d->IPAddress.clear();
    } else {
        d->IPAddress = text;
        d->Port.clear();
    }
    d->Marked = 1;
    d->CheckOnAdd = 0;
    d->State = eDevState_Unknown;
    return d;
}

// What happens after a new device's check: a device that reports 0.0.0.0 as
// its ip and its intranet address gets "Must configure device" on standard
// output and the setup wizard, when AUTOSTARTASSIST is on.  Returns true
// when it did.
static bool OfferSetup(const DevicePtr& device)
{
    if (device->Removed || !ProgramSettings().AutoStartAssist)
        return false;
    if (!(device->IPAddrText == "0.0.0.0" && device->IntranetAddr == "0.0.0.0"))
        return false;
    std::fputs("Must configure device\n", stdout);
    std::fflush(stdout);
    StartWizard(device);
    return true;
}

DevicePtr DeviceSearch::Found(const std::string& address, bool serial, const ReverseLookup& lookup)
{
    if (!CurrGroup)
        return nullptr;
    std::string text = serial ? address : FoundAddressText(address, ProgramSettings().DoReverse != 0, lookup);
    if (IsKnownDevice(CurrGroup->Devices, text, serial))
        return nullptr;
    if (added_.empty()) {
        // The devices of this search become the only marked ones.
        for (const DevicePtr& d : CurrGroup->Devices)
            d->Marked = 0;
    }
    DevicePtr device = NewFoundDevice(text, serial);
    added_.push_back(device);
    AddDevice(device, false);
    // Checked at once; a check that has to wait for another module's
    // transfer still offers the setup when it has run.
    CheckDeviceStatus(device, [device] {
        UpdateViewEntries(device);
        UpdateStatusLine();
        OfferSetup(device);
    });
    return device;
}

// ---- The wait box ------------------------------------------------------------------

void SearchProgressState::Reset()
{
    counter_ = 1;
    lastChangeMs_.reset();
    lanTotal = 0;
    cancelled = false;
}

int SearchProgressState::NextPicture(std::int64_t nowMs)
{
    if (lastChangeMs_ && nowMs - *lastChangeMs_ <= 1000)
        return -1;
    int picture = ePixmap_Wait + counter_;
    counter_ = (counter_ + 1) % kWaitFrames;
    lastChangeMs_ = nowMs;
    return picture;
}

std::string SearchProgressState::Message(const std::string& name, int found) const
{
    return FormatText(AppRes.searchmsg2, name.c_str(), found + lanTotal);
}

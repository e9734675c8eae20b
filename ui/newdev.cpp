/*
 * Builds the text of the device information page and its footers, reads and checks what was typed
 * into the properties dialog, writes accepted entries into a device record, and keeps the dialog's
 * openings in line. DeviceInfoLines and InfoFooterText agree by list position: eleven fixed lines,
 * then up to two image lines that share one footer. On OK, Accept checks the entries, writes them
 * with the time-out read a second time, ends the opening, and only then adds or updates the device
 * and hands the token to NextMarkedDevice. Openings wait in a deque, and ShowNext shows one only
 * while none is shown.
 */
#include "ui/newdev.h"

#include <charconv>
#include <utility>

#include "device/headers.h"
#include "util/format_check.h"
#include "util/nls.h"
#include "util/resources.h"

// ---- The information page ------------------------------------------------------

namespace {

// The label padded to the width of the page's first column, then the value.
std::string Line(const char* label, const std::string& value)
{
    // "%-17s" pads the label with blanks to 17 columns, so a 4-letter label gets 13 blanks and
    // then the separating blank. A label longer than 17 characters is not cut; it pushes the value
    // to the right.
    return FormatText("%-17s %s", label, value.c_str());
}

// The option bits that the page names, in this order.
constexpr unsigned kShownFeatures[] = {0x08, 0x40, 0x80};

// Joins the names of the listed bits that are set, separated by commas, in kShownFeatures order.
// For example, 0x48 gives the name of 0x08, a comma, and the name of 0x40. Set bits outside the
// list are never named.
std::string FeatureNames(int featureWord)
{
    std::string names;
    if (featureWord == -1)  // not reported: nothing is known to be set
        return names;
    for (unsigned bit : kShownFeatures) {
        if (!(static_cast<unsigned>(featureWord) & bit))
            continue;
        if (!names.empty())
            names += ',';
        names += GetFeatureName(bit);
    }
    return names;
}

bool HasVersion(const FirmwareImage& image)
{
    return !image.Version.empty();
}

std::string FirmwareSafety(const InfoStruct& d, bool legacy)
{
    if (legacy)
        return AppRes.infofirmsafenstring;
    int slots = 0;
    bool advanced = false;
    for (const FirmwareImage& image : d.Images) {
        // The bool adds 1 for each slot that holds a version and 0 for an empty one.
        slots += HasVersion(image);
        // One image whose version text contains 'M' is enough to choose the advanced text.
        advanced = advanced || image.Version.str().find('M') != std::string::npos;
    }
    return FormatText("%s, %d %s", advanced ? AppRes.infofirmsafeastring : AppRes.infofirmsafesstring, slots,
                      AppRes.infofirmsafecstring);
}

std::string ImageLine(const InfoStruct& d, int slot, bool legacy)
{
    // Slots are shown counting from 1, so slot 0 gets the label ending in " 1".
    std::string label = FormatText("%s %d", AppRes.infoimgstring, slot + 1);
    // FirmStatus0 set to -1 matches no slot, so no image is marked active.
    if (!legacy && slot == d.FirmStatus0)
        label += FormatText(" %s", AppRes.infoimgactstring);
    const FirmwareImage& image = d.Images[slot];
    return FormatText("%-17s %s %s (%s)", label.c_str(), AppRes.infoimgvstring, image.Version.c_str(),
                      DottedDateToLocale(image.Date.str()).c_str());
}

}  // namespace

std::vector<std::string> DeviceInfoLines(const InfoStruct& d)
{
    std::vector<std::string> lines;
    if (d.State != eDevState_Ok)
        return lines;
    // Computed once, because both the safety line and the image lines depend on it.
    const bool legacy = IsLegacyFamily(d.FullDeviceName);
    lines.push_back(Line(AppRes.infonamestring, d.NameText()));
    lines.push_back(Line(AppRes.infodevicestring, d.FullDeviceName));
    lines.push_back(Line(AppRes.infoversionstring, d.FirmVersion.str()));
    lines.push_back(Line(AppRes.infoserialstring, d.SerialNumber.str()));
    lines.push_back(Line(AppRes.inforelstring, std::string(1, d.HwRelease)));
    lines.push_back(Line(AppRes.infomacaddrstring, d.MacAddress.str()));
    lines.push_back(Line(AppRes.infoipaddrstring, d.IPAddress));
    lines.push_back(FormatText("%-17s %d %s", AppRes.infotimeoutstring, d.Timeout,
                               d.Timeout == 1 ? AppRes.infotimeoutsstring : AppRes.infotimeouts2string));
    lines.push_back(Line(AppRes.infovorpodistring,
                         d.VorpodiPort ? AppRes.infovorpodipstring : AppRes.infovorpodinstring));
    lines.push_back(Line(AppRes.infofeatstring, FeatureNames(d.FeatureWord)));
    lines.push_back(Line(AppRes.infofirmsafestring, FirmwareSafety(d, legacy)));
    // Only the first two slots are read, so d.Images must hold at least two images. An empty slot
    // 0 leaves only slot 1's line at position 12.
    for (int slot = 0; slot < 2; ++slot)
        if (HasVersion(d.Images[slot]))
            lines.push_back(ImageLine(d, slot, legacy));
    return lines;
}

const char* InfoFooterText(int position)
{
    const char* const footers[] = {
        AppRes.infonamedstring,    AppRes.infodevicedstring, AppRes.infoversiondstring, AppRes.infoserialdstring,
        AppRes.inforeldstring,     AppRes.infomacaddrdstring, AppRes.infoipaddrdstring, AppRes.infotimeoutdstring,
        AppRes.infovorpodidstring, AppRes.infofeatdstring,   AppRes.infofirmsafedstring,
    };
    // This is 11, so positions 1 to 11 map to footers[0] to footers[10]. Positions 12 and 13 get
    // the images' footer, and 0, 14 or any negative position gets " ".
    constexpr int kFixedLines = static_cast<int>(std::size(footers));
    if (position >= 1 && position <= kFixedLines)
        return footers[position - 1];
    if (position == kFixedLines + 1 || position == kFixedLines + 2)
        return AppRes.infoimgdstring;
    return " ";
}

// ---- OK ------------------------------------------------------------------------------

std::optional<int> ReadTimeoutText(std::string_view text, std::optional<int> stored)
{
    // The unchanged field is taken even when out of range: a stored 0 with the text "0" returns 0,
    // where a typed "0" would be refused.
    if (stored && text == std::to_string(*stored))
        return stored;
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(at);
    // Only one '+' is dropped: from_chars does not take one, and "++5" or "+-5" then fails the
    // digit test below.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Trailing text leaves end short, so "12 " or "12a" is refused. A number too large for int
    // gives result_out_of_range, and "0" or "429496730" fails the range test.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxDeviceTimeout)
        return std::nullopt;
    return value;
}

namespace {

bool Blank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::optional<int> StoredTimeout(const InfoStruct* device)
{
    return device ? std::optional<int>(device->Timeout) : std::nullopt;
}

}  // namespace

EntriesCheck CheckNewDeviceEntries(const NewDeviceEntries& e, const InfoStruct* device)
{
    // The check order decides which problem is reported. Only the field of the chosen connection
    // is looked at, so a bad port is ignored while LAN is chosen.
    if (!ReadTimeoutText(e.timeout, StoredTimeout(device)))
        return EntriesCheck::BadTimeout;
    if (e.lan && Blank(e.address))
        return EntriesCheck::NoAddress;
    if (!e.lan && Blank(e.port))
        return EntriesCheck::NoPort;
    if (e.lan && !IsUsableAddress(e.address))
        return EntriesCheck::BadAddress;
    if (!e.lan && !IsUsableAddress(e.port))
        return EntriesCheck::BadPort;
    if (HasControlCharacter(e.description))
        return EntriesCheck::BadDescription;
    // A password goes to a console as a line of its own.
    if (HasControlCharacter(e.password))
        return EntriesCheck::BadPassword;
    return EntriesCheck::Accepted;
}

const char* EntriesCheckMessage(EntriesCheck check)
{
    switch (check) {
    case EntriesCheck::BadAddress: return AppRes.badipaddrmsg;
    case EntriesCheck::BadPort: return AppRes.badportmsg;
    case EntriesCheck::BadDescription: return AppRes.baddescrmsg;
    case EntriesCheck::BadPassword: return AppRes.badpasswordmsg;
    default: return nullptr;
    }
}

void ApplyNewDeviceEntries(InfoStruct& d, const NewDeviceEntries& e, int timeout)
{
    // These comparisons must run before the assignments below overwrite the old values. Switching
    // the connection counts as a change when the other field was not empty.
    const bool newPassword = d.Password != e.password;
    const bool changed = newPassword || d.Description != e.description || d.Timeout != timeout ||
                         d.CheckOnAdd != (e.check ? 1 : 0) ||
                         (e.lan ? d.IPAddress != e.address || !d.Port.empty() : d.Port != e.port || !d.IPAddress.empty());
    if (changed)
        d.EditedByUser = true;
    // A password typed here is saved: an earlier "don't save" at the
    // password prompt was about that prompt's password.
    if (newPassword)
        d.SavePassword = 1;
    d.Description = e.description;
    // The old password's bytes are overwritten in place before assign reuses or frees that
    // storage.
    WipeBytes(d.Password.data(), d.Password.size());
    d.Password.assign(e.password);
    d.Timeout = timeout;
    if (e.lan) {
        d.IPAddress = e.address;
        d.Port.clear();
    } else {
        d.Port = e.port;
        d.IPAddress.clear();
    }
    d.CheckOnAdd = e.check ? 1 : 0;
    d.State = eDevState_Unknown;

    // What the next check reports anew.
    d.FullDeviceName.clear();
    d.HwRelease = '?';
    d.MacAddress.clear();
    d.SerialNumber.clear();
    d.FirmVersion.clear();
    d.FirmDate.clear();
    for (FirmwareImage& image : d.Images) {
        image.Version.clear();
        image.Date.clear();
    }
    d.FirmStatus0 = d.FirmStatus1 = d.FirmStatus2 = -1;
}

// ---- Openings ------------------------------------------------------------------------

void NewDeviceSession::Open(DevicePtr device, QueueToken token)
{
    // This only queues the opening; nothing is shown until ShowNext runs.
    waiting_.push_back({std::move(device), token});
}

bool NewDeviceSession::ShowNext()
{
    while (!shown_ && !waiting_.empty()) {
        Opening next = std::move(waiting_.front());
        waiting_.pop_front();
        // A null device (a new device) is never skipped. A removed device hands its token on, and
        // the loop goes on to the next opening.
        if (next.device && next.device->Removed) {
            NextMarkedDevice(next.token);
            continue;
        }
        password_.Clear();
        shown_ = std::move(next);
        return true;
    }
    return false;
}

const DevicePtr& NewDeviceSession::Device() const
{
    // This lets a reference be returned while no opening is shown or the shown one is for a new
    // device.
    static const DevicePtr none;
    return shown_ ? shown_->device : none;
}

NewDeviceSession::Opening NewDeviceSession::End()
{
    // Needs an opening to be shown; Accept and Cancel check this before calling End.
    Opening opening = std::move(*shown_);
    shown_.reset();
    password_.Clear();
    return opening;
}

EntriesCheck NewDeviceSession::Accept(const NewDeviceEntries& entries)
{
    // With nothing shown, OK changes nothing but still reports Accepted.
    if (!shown_)
        return EntriesCheck::Accepted;
    const DevicePtr& device = shown_->device;
    EntriesCheck check = CheckNewDeviceEntries(entries, device.get());
    if (check != EntriesCheck::Accepted)
        return check;

    // The record takes its copy of the password before the opening ends and
    // the dialog's is wiped; the device list hears of it afterwards, when a
    // check it starts may let other events in.
    DevicePtr target = device ? device : CreateInfoStruct();
    const bool write = !target->Removed;  // an erased device is left alone
    if (write)
        ApplyNewDeviceEntries(*target, entries, *ReadTimeoutText(entries.timeout, StoredTimeout(device.get())));
    // device refers into shown_, which End moves from, so only target, a separate copy, is used
    // after this line.
    Opening opening = End();
    if (!opening.device)
        AddDevice(target, target->CheckOnAdd != 0);
    else if (write)
        UpdateDevice(target);
    NextMarkedDevice(opening.token);
    return EntriesCheck::Accepted;
}

void NewDeviceSession::Cancel()
{
    // The opening ends and its token is handed on.
    if (shown_)
        NextMarkedDevice(End().token);
}

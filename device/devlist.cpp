/*
 * Keeps the device tree and the current group's device list, and tells every view and the status
 * line of each change. Records are shared pointers: each group holds one, and work that must
 * outlive a list (PendingErase, a caller's own copy) holds another. Removal unlinks a record and
 * sets Removed, and reinsertion clears it. Every list change renumbers Index from the point of
 * change. Changes to the current group go through its views in ViewList order and end with
 * UpdateStatusLine. RootGroup and CurrGroup must be set by InitDeviceGroups before any list
 * operation, because CurrentList dereferences CurrGroup.
 */
#include "device/device.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <strings.h>

#include "device/queue.h"
#include "device/sysinfo.h"
#include "util/dragids.h"
#include "util/nls.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/uislot.h"

std::unique_ptr<DeviceGroup> RootGroup;
DeviceGroup* CurrGroup = nullptr;
std::vector<DeviceView*> ViewList;

namespace {

UiSlot<StatusLineUi> g_statusLine{"StatusLineUi"};
UiSlot<DeviceListUi> g_deviceList{"DeviceListUi"};
UiSlot<GroupTreeUi> g_groupTree{"GroupTreeUi"};
UiSlot<DeviceWorkUi> g_deviceWork{"DeviceWorkUi"};

}  // namespace

StatusLineUi& StatusLine()
{
    return g_statusLine.Get();
}

void SetStatusLineUi(StatusLineUi* ui)
{
    g_statusLine.Install(ui);
}

DeviceListUi& DeviceListBoxes()
{
    return g_deviceList.Get();
}

void SetDeviceListUi(DeviceListUi* ui)
{
    g_deviceList.Install(ui);
}

bool GroupTreeUi::GroupEntryExpanded(const DeviceGroup& group)
{
    return group.Expanded != 0;
}

GroupTreeUi& GroupTree()
{
    return g_groupTree.Get();
}

void SetGroupTreeUi(GroupTreeUi* ui)
{
    g_groupTree.Install(ui);
}

SysinfoResult DeviceWorkUi::RequestSysinfo(const DevicePtr& device, std::string& text, int timeout)
{
    std::string error;
    return FetchSysinfo(*device, timeout, text, error, nullptr);
}

DeviceWorkUi& DeviceWork()
{
    return g_deviceWork.Get();
}

void SetDeviceWorkUi(DeviceWorkUi* ui)
{
    g_deviceWork.Install(ui);
}

std::vector<SystemDeviceKey> ErasedSystemDevices;

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool IsUsableAddress(std::string_view address)
{
    return (address.empty() || address.front() != '-') && address.find(' ') == std::string_view::npos &&
           !HasControlCharacter(address);
}

namespace {

// Device ids start at 1 and only count up, so an Id is never reused within the process and a stale
// drag id finds nothing.
unsigned long NextDeviceId()
{
    static std::atomic<unsigned long> next{1};
    return next++;
}

unsigned long NextGroupId()
{
    static unsigned long next = 1;
    return next++;
}

// The device that waits for the answer of the erase confirmation.
DevicePtr PendingErase;

std::vector<DevicePtr>& CurrentList()
{
    return CurrGroup->Devices;
}

// Keeps Index equal to the list position from `from` on. For example, erasing the element at 2 of
// a five-element list moves the old 3 and 4 to Index 2 and 3.
void Renumber(std::vector<DevicePtr>& list, std::size_t from)
{
    for (std::size_t i = from; i < list.size(); ++i)
        list[i]->Index = static_cast<int>(i);
}

// Takes the device out of the current list; false when it is not there.
bool Unlink(const DevicePtr& device)
{
    // Searches only the current group. A device listed in another group is reported as not there.
    auto& list = CurrentList();
    auto it = std::find(list.begin(), list.end(), device);
    if (it == list.end())
        return false;
    std::size_t at = static_cast<std::size_t>(it - list.begin());
    list.erase(it);
    Renumber(list, at);
    return true;
}

void AppendTo(DeviceGroup& group, const DevicePtr& device)
{
    device->Index = static_cast<int>(group.Devices.size());
    group.Devices.push_back(device);
}

void TellViewsRemoved(const DevicePtr& device)
{
    for (DeviceView* view : ViewList)
        view->RemoveEntry(device);
}

void NextMarked()
{
    NextAfterErase();
}

// Texts compared without regard to case; an empty text comes first.
int CompareTexts(const std::string& a, const std::string& b)
{
    // Both empty gives 0. An empty a against "x" gives 0 - 1 = -1, so empty texts sort first.
    // Otherwise strcasecmp decides.
    if (a.empty() || b.empty())
        return static_cast<int>(!a.empty()) - static_cast<int>(!b.empty());
    return strcasecmp(a.c_str(), b.c_str());
}

using Comparison = int (*)(const InfoStruct&, const InfoStruct&);

// An unknown key gives nullptr. Callers then keep the present order.
Comparison ComparisonFor(int key)
{
    switch (key) {
    case SortByName: return CompareByName;
    case SortByDescription: return CompareByDescription;
    case SortByAddress: return CompareByAddress;
    case SortByStatus: return CompareByStatus;
    default: return nullptr;
    }
}

template <class Visit>
void ForEachGroup(DeviceGroup& group, Visit&& visit)
{
    visit(group);
    for (auto& sub : group.SubGroups)
        ForEachGroup(*sub, visit);
}

std::string Format(const char* format, int number, const char* text)
{
    // snprintf cuts the result at 511 characters and always ends it with a terminator.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, number, text);
    return buffer;
}

}  // namespace

// ---- Records -------------------------------------------------------------------

InfoStruct::InfoStruct() : Id(NextDeviceId()) {}

// Only DeviceData and a new Id come from other. Removed, FromSystemFile, SystemKey and
// EditedByUser take their default initializers, so the copy counts as the user's own.
InfoStruct::InfoStruct(const InfoStruct& other) : DeviceData(other), Id(NextDeviceId()) {}

const std::string& InfoStruct::NameText() const
{
    // A static empty text, so the returned reference stays valid for an unnamed device.
    static const std::string none;
    return Name ? *Name : none;
}

const std::string& InfoStruct::DisplayName() const
{
    return NameText().empty() ? AddressOrPort() : NameText();
}

InfoStruct::~InfoStruct()
{
    // Clears the password bytes before the string frees its buffer.
    explicit_bzero(Password.data(), Password.size());
}

DevicePtr CreateInfoStruct()
{
    return std::make_shared<InfoStruct>();
}

DevicePtr CopyInfoStruct(const InfoStruct& device)
{
    return std::make_shared<InfoStruct>(device);
}

// ---- Groups --------------------------------------------------------------------

void InitDeviceGroups()
{
    // Records still held by pending work are marked Removed before the old tree is destroyed by
    // the reassignment below. The work then sees them as gone.
    if (RootGroup)
        ForEachGroup(*RootGroup, [](DeviceGroup& g) {
            for (auto& d : g.Devices)
                d->Removed = true;
        });
    PendingErase.reset();
    ErasedSystemDevices.clear();
    RootGroup = NewGroup(RootGroupName);
    CurrGroup = RootGroup.get();
}

DeviceGroup::DeviceGroup(std::string_view name) : Id(NextGroupId()), Name(name) {}

std::unique_ptr<DeviceGroup> NewGroup(std::string_view name)
{
    return std::make_unique<DeviceGroup>(name);
}

DeviceGroup& AddGroup(DeviceGroup& parent, std::string_view name, bool build)
{
    parent.SubGroups.push_back(NewGroup(name));
    DeviceGroup& group = *parent.SubGroups.back();
    // Copies the parent's entry as it is now. A parent whose tree entry is not built yet gives
    // nullptr.
    group.ParentGadget = parent.Gadget;
    if (build)
        GroupTree().BuildGroupTree(group);
    return group;
}

DeviceGroup* FindGroupParent(DeviceGroup& group)
{
    DeviceGroup* found = nullptr;
    // The whole tree is walked. The root is no group's sub-group, so it gets nullptr.
    if (RootGroup)
        ForEachGroup(*RootGroup, [&](DeviceGroup& g) {
            for (auto& sub : g.SubGroups)
                if (sub.get() == &group)
                    found = &g;
        });
    return found;
}

bool GroupHoldsDevices(const DeviceGroup& group)
{
    if (!group.Devices.empty())
        return true;
    return std::any_of(group.SubGroups.begin(), group.SubGroups.end(),
                       [](const auto& sub) { return GroupHoldsDevices(*sub); });
}

bool DeleteGroup(DeviceGroup& group)
{
    DeviceGroup* parent = FindGroupParent(group);
    // Only a leaf that has a parent may go. The root, a group outside the tree and a group with
    // sub-groups are refused.
    if (!parent || !group.SubGroups.empty())
        return false;
    // The current group moves to the parent first, so the views stop showing the devices about to
    // be marked Removed. When there is no tree, the views are emptied by hand but not refilled.
    if (CurrGroup == &group) {
        if (!GroupTree().SelectGroup(*parent)) {
            for (DeviceView* view : ViewList)
                view->RemoveAllEntries();
            group.IsCurrent = 0;
            parent->IsCurrent = 1;
            CurrGroup = parent;
        }
    }
    for (auto& device : group.Devices)
        device->Removed = true;
    // A confirmation still pending for one of these devices is dropped, so EraseAckOK later finds
    // nothing to remove.
    if (PendingErase && PendingErase->Removed)
        PendingErase.reset();
    // The tree entry is destroyed while the group still exists. The erase below destroys the
    // group, and `group` must not be used after it.
    if (group.Gadget)
        GroupTree().DestroyGroupEntry(group);
    auto& subs = parent->SubGroups;
    subs.erase(std::find_if(subs.begin(), subs.end(), [&](const auto& g) { return g.get() == &group; }));
    UpdateStatusLine();
    return true;
}

DevicePtr FindDeviceById(unsigned long id)
{
    DevicePtr found;
    if (RootGroup)
        ForEachGroup(*RootGroup, [&](DeviceGroup& g) {
            for (auto& d : g.Devices)
                if (d->Id == id)
                    found = d;
        });
    return found;
}

DragDeviceCheck& DeviceListDragCheck()
{
    class Check : public DragDeviceCheck {
    public:
        // An Id is known only while some group lists the device. A Removed record still held
        // elsewhere does not count.
        bool Known(unsigned long id) override { return FindDeviceById(id) != nullptr; }
    };
    static Check check;
    return check;
}

DeviceGroup* FindGroupById(unsigned long id)
{
    DeviceGroup* found = nullptr;
    if (RootGroup)
        ForEachGroup(*RootGroup, [&](DeviceGroup& g) {
            if (g.Id == id)
                found = &g;
        });
    return found;
}

// ---- The current list ----------------------------------------------------------

namespace {

// Into the current list: at its end, or in sorted place with AUTOALIGN.
void InsertIntoCurrent(const DevicePtr& device)
{
    auto& list = CurrentList();
    // Clears Removed, because a device moved back into a list is alive again.
    device->Removed = false;
    std::size_t at = list.size();
    Comparison compare = ProgramSettings().AutoAlign ? ComparisonFor(ProgramSettings().LastSort) : nullptr;
    // With names A, B, B, C, inserting B lands at index 3, after both B's. Without AutoAlign, or
    // with an unknown LastSort, it goes at the end.
    if (compare) {
        // Before the first device that compares greater: after its equals.
        at = static_cast<std::size_t>(
            std::find_if(list.begin(), list.end(), [&](const DevicePtr& d) { return compare(*d, *device) > 0; }) -
            list.begin());
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), device);
    Renumber(list, at);
    for (DeviceView* view : ViewList)
        view->PrintNewDevice(device);
}

}  // namespace

void AddDevice(const DevicePtr& device, bool checkNow)
{
    InsertIntoCurrent(device);
    // The check runs when either the caller or the device's own flag asks for it. The status line
    // is updated after the check.
    if (checkNow || device->CheckOnAdd)
        CheckDevice(device);
    UpdateStatusLine();
}

void ListDevice(const DevicePtr& device, bool updateStatus)
{
    InsertIntoCurrent(device);
    if (updateStatus)
        UpdateStatusLine();
}

namespace {

// Takes the device out of whichever group lists it; that group, or nullptr.
DeviceGroup* TakeOutOfItsGroup(const DevicePtr& device)
{
    DeviceGroup* from = nullptr;
    if (RootGroup)
        ForEachGroup(*RootGroup, [&](DeviceGroup& g) {
            // Takes the first group, depth-first from the root, that lists the device. Only the
            // current group's views are told.
            if (!from && std::find(g.Devices.begin(), g.Devices.end(), device) != g.Devices.end())
                from = &g;
        });
    if (!from)
        return nullptr;
    auto it = std::find(from->Devices.begin(), from->Devices.end(), device);
    const std::size_t at = static_cast<std::size_t>(it - from->Devices.begin());
    from->Devices.erase(it);
    Renumber(from->Devices, at);
    if (from == CurrGroup)
        TellViewsRemoved(device);
    return from;
}

}  // namespace

void DropDevice(const DevicePtr& device)
{
    // An own reference, so that erasing the list element the caller passed does not free the
    // record while it is still in use.
    DevicePtr keep = device;
    if (!TakeOutOfItsGroup(keep))
        return;
    keep->Removed = true;
    keep->Index = -1;
    UpdateStatusLine();
}

void MoveDeviceInto(DeviceGroup& group, const DevicePtr& device)
{
    DevicePtr keep = device;
    // Nothing happens when the device is already in the target group, or when no group lists it.
    if (std::find(group.Devices.begin(), group.Devices.end(), keep) != group.Devices.end() ||
        !TakeOutOfItsGroup(keep))
        return;
    // Only the current group gets the sorted place and the views' PrintNewDevice. Any other group
    // just appends.
    if (&group == CurrGroup)
        InsertIntoCurrent(keep);
    else
        AppendTo(group, keep);
    UpdateStatusLine();
}

void RemoveDevice(DevicePtr device)
{
    // The by-value parameter is the own reference. Null, or not in the current list, does nothing.
    if (!device || !Unlink(device))
        return;
    if (device->FromSystemFile)
        ErasedSystemDevices.push_back(device->SystemKey);
    device->Removed = true;
    device->Index = -1;
    TellViewsRemoved(device);
    UpdateStatusLine();
}

void EraseDevice(DevicePtr device)
{
    if (ProgramSettings().AckErase) {
        // PendingErase keeps the record alive until the box calls EraseAckOK or EraseAckCancel.
        PendingErase = device;
        DeviceListBoxes().ConfirmErase(*device, EraseAckOK, EraseAckCancel);
        return;
    }
    RemoveDevice(device);
    NextMarked();
}

void EraseAckOK()
{
    // When DeleteGroup dropped the pending device, this is null and RemoveDevice returns without
    // effect.
    DevicePtr device = std::move(PendingErase);
    PendingErase.reset();
    RemoveDevice(device);
    NextMarked();
}

void EraseAckCancel()
{
    PendingErase.reset();
    NextMarked();
}

void UpdateDevice(DevicePtr device)
{
    if (device->CheckOnAdd)
        CheckDevice(device);
    // The flag is read after the check, so a device taken out of its list meanwhile is not shown
    // again.
    if (device->Removed)
        return;
    for (DeviceView* view : ViewList)
        view->UpdateEntry(device);
    UpdateStatusLine();
}

void MoveDeviceToGroup(DeviceGroup& group, DevicePtr device)
{
    // The target must differ from the current group, and the device must be in the current list.
    // It lands at the target's end unsorted, and counts as a user change.
    if (&group == CurrGroup || !Unlink(device))
        return;
    device->EditedByUser = true;
    TellViewsRemoved(device);
    AppendTo(group, device);
    UpdateStatusLine();
}

DevicePtr CopyDeviceToGroup(DeviceGroup& group, const DevicePtr& device)
{
    // Copying into the current group returns the original and makes no copy.
    if (&group == CurrGroup)
        return device;
    DevicePtr copy = CopyInfoStruct(*device);
    // The copy appears in no view until its group is shown.
    copy->ViewMask = 0;
    AppendTo(group, copy);
    return copy;
}

// ---- Sorting -------------------------------------------------------------------

int CompareByName(const InfoStruct& a, const InfoStruct& b)
{
    // A device without a name comes before one with a name.
    if (!a.Name || !b.Name)
        return static_cast<int>(a.Name.has_value()) - static_cast<int>(b.Name.has_value());
    return strcasecmp(a.Name->c_str(), b.Name->c_str());
}

int CompareByDescription(const InfoStruct& a, const InfoStruct& b)
{
    return CompareTexts(a.Description, b.Description);
}

int CompareByAddress(const InfoStruct& a, const InfoStruct& b)
{
    if (a.IsSerial() != b.IsSerial())
        return a.IsSerial() ? -1 : 1;
    return CompareTexts(a.AddressOrPort(), b.AddressOrPort());
}

int CompareByStatus(const InfoStruct& a, const InfoStruct& b)
{
    // Orders by the enum's value: Ok, Bad, Unknown, Unconfigured, Checking, Uploading, Switching.
    return static_cast<int>(a.State) - static_cast<int>(b.State);
}

void SortDevices(int key)
{
    auto& list = CurrentList();
    // An empty list returns at once, without storing the key as LastSort.
    if (list.empty())
        return;
    // The stable sort keeps equal devices in their previous order. With an unknown key, the list
    // is only renumbered and the views resorted.
    if (Comparison compare = ComparisonFor(key))
        std::stable_sort(list.begin(), list.end(),
                         [&](const DevicePtr& a, const DevicePtr& b) { return compare(*a, *b) < 0; });
    Renumber(list, 0);
    for (DeviceView* view : ViewList)
        view->ResortDevices();
    ProgramSettings().LastSort = key;
}

// ---- Status line ---------------------------------------------------------------

namespace {

struct Marks {
    int count = 0;
    int marked = 0;
    // The last marked device in list order. It stays nullptr when none is marked.
    const InfoStruct* last = nullptr;
};

Marks CountMarks()
{
    Marks m;
    for (const auto& d : CurrentList()) {
        ++m.count;
        if (d->Marked) {
            ++m.marked;
            m.last = d.get();
        }
    }
    return m;
}

// Whether any group holds a device.
bool AnyDeviceKept()
{
    bool any = false;
    if (RootGroup)
        ForEachGroup(*RootGroup, [&any](DeviceGroup& g) { any = any || !g.Devices.empty(); });
    return any;
}

}  // namespace

std::string StatusLineText()
{
    constexpr std::size_t kMaxStatus = 499;
    Marks m = CountMarks();
    std::string text;
    // The hint is shown only when the whole tree holds no device, not when merely the current
    // group is empty.
    if (m.count == 0 && !AnyDeviceKept()) {
        text = AppRes.nodeviceshintmsg;  // a first start: what to do next
    } else if (m.marked == 0) {
        // For example, three unmarked devices give "3 " followed by devicesstring, and one gives
        // devicestring.
        text = Format("%d %s", m.count, m.count == 1 ? AppRes.devicestring : AppRes.devicesstring);
    } else if (m.marked > 1) {
        text = Format("%d %s", m.marked, AppRes.seldevicesstring);
    } else if (m.last->IsReady()) {
        const InfoStruct& d = *m.last;
        text = d.NameText() + " (" + d.FullDeviceName + ") " + AppRes.abbrversionstring + " " + d.FirmVersion.str() +
               " (" + DottedDateToLocale(d.FirmDate.str()) + ") " + AppRes.abbrserialstring + " " + d.SerialNumber.str();
    } else {
        // A single marked device that is not ready shows a lone blank.
        text.assign(1, ' ');
    }
    if (text.size() > kMaxStatus)
        text.resize(kMaxStatus);
    return text;
}

void UpdateStatusLine()
{
    // Without a status line the texts are not even worked out.
    if (!g_statusLine.Installed() || !CurrGroup)
        return;
    StatusLine().SetStatusText(StatusLineText());
    Marks m = CountMarks();
    for (int j = 0; j < 2; ++j) {
        std::string label;
        bool present = GetFirmwareImageLabel(label, m.last, j);
        // With several marks the labels describe the last marked device, but no toggle is set. A
        // toggle is set only for the one marked device's FirmStatus1, and is sensitive only when
        // its slot holds an image.
        StatusLine().SetImageToggle(j, m.marked == 1 && m.last->FirmStatus1 == j, label, present);
    }
}

bool GetFirmwareImageLabel(std::string& label, const InfoStruct* device, int image)
{
    // Image 0 is labelled "1" and image 1 is labelled "2". A null device, an out-of-range image or
    // an empty slot gives the "(empty)" form and false.
    const std::string number = std::to_string(image + 1);
    if (device && image >= 0 && image < 2 && !device->Images[image].Version.empty()) {
        const FirmwareImage& slot = device->Images[image];
        label = number + " " + AppRes.versionstring + " " + slot.Version.str() + " " + AppRes.ofstring + " " +
                DottedDateToLocale(slot.Date.str());
        return true;
    }
    label = number + " (" + AppRes.emptystring + ")";
    return false;
}

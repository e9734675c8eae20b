/*
 * Maps a device's state and name to the icon kinds and texts the views show, and keeps one view's
 * entries in list order together with their selection. Insert and Take keep the device's ViewMask
 * bit for the view in step with the array. The selection is held twice, in each entry's Selected
 * and in its device's Marked. ToggleEntry flips both, SyncSelection repairs entries whose mark
 * changed elsewhere, and Click turns a button release into highlight changes, an anchor for
 * shifted clicks and a possible configure request.
 */
#include "ui/view_model.h"

#include <algorithm>
#include <unordered_map>

#include "util/items.h"
#include "util/resources.h"
#include "util/system.h"

// ---- Icons and texts ----------------------------------------------------------------

namespace {

// The kind shared by every view: 0 or 1 (with a vorpodi port) for a device
// that works, 2 not reachable, 3 unknown or being checked, 4 unconfigured.
int CommonIconIndex(const InfoStruct& device)
{
    switch (device.State) {
    case eDevState_Ok:
    case eDevState_Uploading:
    case eDevState_Switching:
        return device.VorpodiPort ? 1 : 0;
    case eDevState_Bad:
        return 2;
    case eDevState_Unknown:
    case eDevState_Checking:
        return 3;
    default:
        return 4;
    }
}

bool Works(const InfoStruct& device)
{
    // These are the same three states that give icon 0 or 1 above, so the small view's system
    // icons only ever replace a working icon.
    return device.State == eDevState_Ok || device.State == eDevState_Uploading ||
           device.State == eDevState_Switching;
}

}  // namespace

int GetIconIndex(const InfoStruct& device)
{
    return CommonIconIndex(device);
}

int GetSmallIconIndex(const InfoStruct& device)
{
    if (Works(device)) {
        // This is a plain substring test on the full name, with NetBSD tried first: a name
        // containing both words gets 5.
        if (device.FullDeviceName.find("NetBSD") != std::string::npos)
            return 5;
        if (device.FullDeviceName.find("Linux") != std::string::npos)
            return 6;
    }
    return CommonIconIndex(device);
}

std::string EntryNameText(const InfoStruct& device)
{
    if (!device.Name)
        return "???";
    if (device.Name->empty())
        return "<empty>";
    return *device.Name;
}

std::string StateText(eDevState state)
{
    // The array is indexed by the state's integer value, so the words must stay in the order of
    // eDevState's values.
    const char* words[] = {
        AppRes.okstring,       AppRes.badstring,       AppRes.unknownstring,   AppRes.unconfiguredstring,
        AppRes.checkingstring, AppRes.uploadingstring, AppRes.switchingstring,
    };
    int n = static_cast<int>(state);
    // A value outside the seven words, such as -1 or 7, gives the unknown word instead of reading
    // past the array.
    if (n < 0 || n >= static_cast<int>(std::size(words)))
        return AppRes.unknownstring;
    return words[n];
}

std::string GetAddressText(const InfoStruct& device)
{
    if (!device.IPAddress.empty())
        return device.IPAddress;
    return std::string(AppRes.serviastring) + " " + device.Port;
}

bool DescriptionIsBlank(const InfoStruct& device)
{
    return IsBlank(device.Description);
}

// ---- Entries --------------------------------------------------------------------------

int ViewEntries::Find(const InfoStruct& device) const
{
    // In step with the list, the entry lies at the device's place.
    if (device.Index >= 0 && static_cast<std::size_t>(device.Index) < entries_.size() &&
        entries_[static_cast<std::size_t>(device.Index)]->Device.get() == &device)
        return device.Index;
    // When Index misses, for example in a view holding fewer entries than the list has devices,
    // the device pointers are compared one by one.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->Device.get() == &device)
            return static_cast<int>(i);
    return -1;
}

std::size_t ViewEntries::Insert(std::unique_ptr<ViewEntry> entry)
{
    const int index = entry->Device->Index;
    // The entries run in list order: the new one goes after every entry
    // whose device comes before it.  Filling a view appends.
    std::size_t pos = entries_.size();
    // The fast path: if the last entry's device comes earlier in the list, appending keeps the
    // order. Otherwise partition_point needs the array already sorted by Index. With Indices 0, 2,
    // 5 and a new 3, it gives position 2, and an equal Index goes before the existing entry.
    if (!entries_.empty() && entries_.back()->Device->Index >= index)
        pos = static_cast<std::size_t>(
            std::partition_point(entries_.begin(), entries_.end(),
                                 [&](const auto& e) { return e->Device->Index < index; }) -
            entries_.begin());
    entry->Device->ViewMask |= bit_;
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry));
    return pos;
}

std::unique_ptr<ViewEntry> ViewEntries::Take(std::size_t pos)
{
    std::unique_ptr<ViewEntry> entry = std::move(entries_[pos]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    // anchor_ is a raw pointer into the array; clearing it before the entry is handed away keeps
    // Click from reading a destroyed entry.
    if (anchor_ == entry.get())
        anchor_ = nullptr;
    entry->Device->ViewMask &= ~bit_;
    return entry;
}

bool ViewEntries::Resort(const std::vector<DevicePtr>& list)
{
    std::unordered_map<const InfoStruct*, std::size_t> at;
    at.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        at.emplace(entries_[i]->Device.get(), i);

    std::vector<std::unique_ptr<ViewEntry>> sorted;
    sorted.reserve(entries_.size());
    for (const DevicePtr& device : list) {
        auto it = at.find(device.get());
        // The null check skips a device listed twice, since its entry was already moved out on the
        // first hit.
        if (it != at.end() && entries_[it->second])
            sorted.push_back(std::move(entries_[it->second]));
    }
    // Entries still left have devices missing from the list; they keep their old relative order.
    for (auto& rest : entries_)
        if (rest)
            sorted.push_back(std::move(rest));

    bool moved = false;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        moved = moved || at[sorted[i]->Device.get()] != i;
    entries_ = std::move(sorted);
    return moved;
}

void ViewEntries::ToggleEntry(std::size_t pos)
{
    ViewEntry& entry = *entries_[pos];
    entry.Selected = !entry.Selected;
    entry.Device->Marked = entry.Selected ? 1 : 0;
    entry.ShowSelected();
}

void ViewEntries::SyncSelection()
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->Selected != (entries_[i]->Device->Marked != 0))
            ToggleEntry(i);
}

int ViewEntries::PositionOf(const ViewEntry* entry) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get() == entry)
            return static_cast<int>(i);
    return -1;
}

int ViewEntries::AnchorPosition() const
{
    return anchor_ ? PositionOf(anchor_) : -1;
}

ClickOutcome ViewEntries::Click(int pos, unsigned button, bool control, bool shift, unsigned long now)
{
    // The anchor is read and then cleared, so every ignored click (another button, or no entry)
    // drops it, and a later shifted click acts as a plain one.
    const int anchor = AnchorPosition();
    anchor_ = nullptr;
    if (button != 1 || pos < 0 || static_cast<std::size_t>(pos) >= entries_.size())
        return {};
    const std::size_t clicked = static_cast<std::size_t>(pos);
    ClickOutcome outcome;
    outcome.Handled = true;

    if (control) {
        ToggleEntry(clicked);
        return outcome;
    }
    // Entries from the anchor to the click, inclusive, end up selected and all others deselected.
    // For example, anchor 2 and click 5 leave 2 through 5 highlighted.
    if (shift && anchor >= 0) {
        const std::size_t from = std::min(static_cast<std::size_t>(anchor), clicked);
        const std::size_t to = std::max(static_cast<std::size_t>(anchor), clicked);
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i]->Selected != (i >= from && i <= to))
                ToggleEntry(i);
        // The anchor is restored from the position read earlier; toggling moves no entry, so it is
        // the same one.
        anchor_ = entries_[static_cast<std::size_t>(anchor)].get();
        return outcome;
    }

    // A plain click, or a shifted one without an anchor: this entry alone.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->Selected != (i == clicked))
            ToggleEntry(i);
    ViewEntry& entry = *entries_[clicked];
    entry.Device->Marked = 1;
    anchor_ = &entry;
    // Only this entry's own last plain click counts, so clicks on two different entries never make
    // a double click.
    if (entry.LastClick && MillisecondsBetween(*entry.LastClick, now) <= kDoubleClickMs) {
        outcome.Configure = entry.Device;
        // A third click starts a new pair instead of configuring again.
        entry.LastClick.reset();
    } else {
        entry.LastClick = now;
    }
    return outcome;
}

/*
 * Holds the tree pane's waiting work in one GroupTreeRequests object: at most one drop, one delete
 * question and one rename, each kept as ids and found again by id when it runs. FindGroupAtPoint
 * and FindGroupByEntry walk the group tree recursively. GroupMenuSensitivity's rule is used again
 * by RequestGroupDelete and by GroupDeleteAckOK, so a delete is checked once more when its answer
 * comes. DropReceived stores a drop and either runs it at once or schedules RunPendingDrop on the
 * work timer.
 */
#include "ui/grouptree.h"

#include <algorithm>

#include "device/worktimer.h"
#include "util/dialogs.h"
#include "util/dragids.h"
#include "util/format_check.h"
#include "util/resources.h"

// Declared ahead because DropReceived hands it to the work timer.
static void RunPendingDrop();

namespace {

struct PendingDrop {
    unsigned long groupId = 0;
    unsigned long deviceId = 0;
    bool copy = false;
};

// The tree's work that waits for the main loop or the user: a drop, the
// delete question, the rename dialog.
class GroupTreeRequests : public DialogObject {
public:
    // Each field holds at most one pending item; a newer request replaces the older one.
    std::optional<PendingDrop> drop;
    std::optional<unsigned long> deleteAsked;
    std::optional<unsigned long> renaming;
};

GroupTreeRequests& Requests()
{
    return TheDialog<GroupTreeRequests>();
}

bool OnCurrentList(const DevicePtr& device)
{
    // Needs CurrGroup to be set; RunPendingDrop checks this before calling.
    const auto& list = CurrGroup->Devices;
    return std::find(list.begin(), list.end(), device) != list.end();
}

}  // namespace

// ---- Finding groups ----------------------------------------------------------------

DeviceGroup* FindGroupAtPoint(DeviceGroup& group, int x, int y, const EntryGeometry& geometry)
{
    std::optional<EntryBox> box = geometry(group);
    // A group without an entry is skipped, and so are all of its sub-groups.
    if (!box)
        return nullptr;
    // Edges are included: an entry at x 10 with width 20 holds every x from 10 to 30.
    if (x >= box->x && x <= box->x + box->width && y >= box->y && y <= box->y + box->height)
        return &group;
    if (!box->expanded)
        return nullptr;
    for (auto& sub : group.SubGroups)
        if (DeviceGroup* found = FindGroupAtPoint(*sub, x, y, geometry))
            return found;
    return nullptr;
}

std::optional<GroupPlace> FindGroupByEntry(DeviceGroup& group, GroupEntry entry)
{
    if (!entry)
        return std::nullopt;
    for (int i = 0; i < group.NSubGroups(); ++i)
        if (group.SubGroups[static_cast<std::size_t>(i)]->Gadget == entry)
            return GroupPlace{&group, i};
    for (auto& sub : group.SubGroups)
        if (auto place = FindGroupByEntry(*sub, entry))
            return place;
    return std::nullopt;
}

DeviceGroup& GroupForSelection(DeviceGroup& root, DeviceGroup& current, const std::vector<GroupEntry>& selected)
{
    GroupEntry entry = selected.empty() ? current.Gadget : selected.front();
    // The root is tested first because FindGroupByEntry looks only below the group it is given,
    // never at that group's own entry.
    if (entry && entry == root.Gadget)
        return root;
    if (auto place = FindGroupByEntry(root, entry))
        return *place->parent->SubGroups[static_cast<std::size_t>(place->index)];
    return current;
}

GroupMenuState GroupMenuSensitivity(const DeviceGroup& group, const DeviceGroup& root)
{
    const bool isRoot = &group == &root;
    // For example, a non-root group without sub-groups gives {true, true}; the root gives {false,
    // false}.
    return {!isRoot && group.SubGroups.empty(), !isRoot};
}

// ---- The current group -----------------------------------------------------------

void MakeGroupCurrent(DeviceGroup& group, const std::string& shownView)
{
    if (&group == CurrGroup)
        return;
    if (CurrGroup)
        CurrGroup->IsCurrent = 0;
    for (DeviceView* view : ViewList)
        view->RemoveAllEntries();
    CurrGroup = &group;
    group.IsCurrent = 1;
    // Only the first view with that name is activated; if no view has the name, none is.
    for (DeviceView* view : ViewList)
        if (view->Name == shownView) {
            view->ActivateView();
            break;
        }
    UpdateStatusLine();
}

// ---- Drops -------------------------------------------------------------------------

DropDecision DecideDrop(std::string_view selection, int operation, DeviceGroup* atPoint)
{
    if (selection != "_MOTIF_DROP" || !atPoint)
        return {};
    // Only 2 and 5 are taken. 2 & kDropCopy is 2, so the drop copies; 5 & kDropCopy is 0, so it
    // moves.
    if (operation != kDropCopy && operation != kDropOther)
        return {};
    return {atPoint, (operation & kDropCopy) != 0};
}

bool DropReceived(unsigned long groupId, unsigned long deviceId, bool copy)
{
    if (!TakeOwnDragDevice(deviceId))
        return false;
    // If a drop is already pending, its run is already scheduled; replacing the data is enough,
    // and that run takes the latest drop.
    const bool scheduled = Requests().drop.has_value();
    Requests().drop = PendingDrop{groupId, deviceId, copy};
    if (!scheduled) {
        if (DeviceWork().HasWorkTimer())
            DeviceWork().AddWorkTimer(1, RunPendingDrop);
        else
            RunPendingDrop();
    }
    return true;
}

// The pending drop's work: copies the device into the group or moves it
// there, when group and device are still there and the device is still in
// the current group.
static void RunPendingDrop()
{
    if (!Requests().drop)
        return;
    // Copied and cleared before the work, so a drop that arrives during the copy or move is
    // scheduled afresh.
    PendingDrop drop = *Requests().drop;
    Requests().drop.reset();
    DeviceGroup* group = FindGroupById(drop.groupId);
    DevicePtr device = FindDeviceById(drop.deviceId);
    // The device must still be on the current group's list, the list it was dragged from.
    if (!group || !device || !CurrGroup || !OnCurrentList(device))
        return;
    if (drop.copy)
        CopyDeviceToGroup(*group, device);
    else
        MoveDeviceToGroup(*group, device);
}

// ---- Deleting and renaming ---------------------------------------------------------

DeleteStep RequestGroupDelete(DeviceGroup& group)
{
    // Refused without a root, for the root itself, or for a group with sub-groups.
    if (!RootGroup || !GroupMenuSensitivity(group, *RootGroup).deletable)
        return DeleteStep::Refused;
    if (GroupHoldsDevices(group)) {
        Requests().deleteAsked = group.Id;
        return DeleteStep::AskFirst;
    }
    // A group deleted at once also drops any older pending question.
    Requests().deleteAsked.reset();
    // Also Refused when DeleteGroup fails.
    return DeleteGroup(group) ? DeleteStep::Deleted : DeleteStep::Refused;
}

std::string GroupDeleteQuestion(const DeviceGroup& group)
{
    // Filled with the group's name and its device count, for example 3.
    return FormatText(AppRes.confirmdelgroupmsg, group.Name.c_str(), static_cast<int>(group.Devices.size()));
}

void GroupDeleteAckOK()
{
    if (!Requests().deleteAsked)
        return;
    // Found again by id and checked again, because the tree may have changed while the question
    // was up.
    DeviceGroup* group = FindGroupById(*Requests().deleteAsked);
    Requests().deleteAsked.reset();
    if (group && RootGroup && GroupMenuSensitivity(*group, *RootGroup).deletable)
        DeleteGroup(*group);
}

void GroupDeleteAckCancel()
{
    Requests().deleteAsked.reset();
}

void StartRename(DeviceGroup& group)
{
    Requests().renaming = group.Id;
}

DeviceGroup* RenameTarget()
{
    return Requests().renaming ? FindGroupById(*Requests().renaming) : nullptr;
}

DeviceGroup* FinishRename(std::string_view text)
{
    DeviceGroup* group = RenameTarget();
    // Cleared before the checks, so no rename is pending afterwards, even for empty text or a
    // group that has gone.
    Requests().renaming.reset();
    if (!group || text.empty())
        return nullptr;
    group->Name = std::string(text);
    return group;
}

void DropGroupTreeRequests()
{
    Requests().drop.reset();
    Requests().deleteAsked.reset();
    Requests().renaming.reset();
}

void CancelRename()
{
    Requests().renaming.reset();
}

#pragma once
// What the group tree pane decides without the display: which group lies
// under a point or owns an entry, which group a selection makes current,
// which menu entries a group allows, whether a drop is taken, and the work
// that waits for the user or the main loop (a drop, a delete question, a
// rename).  Waiting work keeps device and group ids, never pointers, and
// finds them again when it runs: whatever has gone by then changes nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"

// A group's entry in the tree (its Gadget).
using GroupEntry = _WidgetRec*;

// ---- Finding groups ----------------------------------------------------------------

// An entry's place in the tree's container and whether it shows its
// sub-groups.
struct EntryBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool expanded = false;
};
// The box of a group's entry; none for a group without an entry.
using EntryGeometry = std::function<std::optional<EntryBox>(const DeviceGroup&)>;

// The group whose entry holds the point, right and bottom edges included:
// the group itself, else, when its entry is expanded, its sub-groups in
// order.  A collapsed entry hides its sub-groups.  nullptr when none does.
DeviceGroup* FindGroupAtPoint(DeviceGroup& group, int x, int y, const EntryGeometry& geometry);

struct GroupPlace {
    DeviceGroup* parent = nullptr;
    int index = -1;  // among the parent's sub-groups
};
// The place of the group below `group` whose entry is the given one: the
// sub-groups of one level are tested before those of the next, in order.
std::optional<GroupPlace> FindGroupByEntry(DeviceGroup& group, GroupEntry entry);

// The group that a change of the tree's selection makes current: that of the
// first selected entry; with nothing selected, or an entry of no group, the
// current group (whose entry the caller selects alone again).
DeviceGroup& GroupForSelection(DeviceGroup& root, DeviceGroup& current, const std::vector<GroupEntry>& selected);

// The group menu's entries for a group: Delete for a group that is not the
// root and has no sub-groups, Rename for any group but the root.
struct GroupMenuState {
    bool deletable = false;
    bool renamable = false;
};
GroupMenuState GroupMenuSensitivity(const DeviceGroup& group, const DeviceGroup& root);

// ---- The current group -----------------------------------------------------------

// Makes the group current: every view is emptied, shown or not, the view
// named shownView fills itself from the group, and the status line is
// rewritten.  Nothing happens when the group already is current.
void MakeGroupCurrent(DeviceGroup& group, const std::string& shownView);

// ---- Drops -------------------------------------------------------------------------

// Drop operations, numbered as the toolkit numbers them.
enum DropOperation { kDropMove = 1, kDropCopy = 2, kDropLink = 4, kDropOther = 5 };

// Whether a drop on the tree is taken: only a drop ("_MOTIF_DROP"), only a
// copy (which copies) or the toolkit's "other" operation (which moves), and
// only on an entry.  No target: refused.
struct DropDecision {
    DeviceGroup* target = nullptr;
    bool copy = false;
};
DropDecision DecideDrop(std::string_view selection, int operation, DeviceGroup* atPoint);

// The device id that a drop on a group received.  It is taken only when this
// process's own drag source has just answered it (a foreign client's data is
// never a device); the list then changes 1 ms later from the main loop
// (DeviceWorkUi::AddWorkTimer), after the drag has ended.  A later drop replaces a pending
// one.  Returns whether the drop is now pending.
bool DropReceived(unsigned long groupId, unsigned long deviceId, bool copy);

// ---- Deleting and renaming ---------------------------------------------------------

enum class DeleteStep {
    Refused,   // the root, or a group with sub-groups
    Deleted,   // an empty group: gone at once
    AskFirst,  // holds devices: pending until GroupDeleteAckOK or Cancel
};
// Deletes a group that holds no devices; one that does waits for the user's
// answer.
DeleteStep RequestGroupDelete(DeviceGroup& group);
// The question for a group that holds devices (confirmdelgroupmsg).
std::string GroupDeleteQuestion(const DeviceGroup& group);
// The answers: OK deletes the pending group when it is still there and may
// still be deleted; Cancel keeps everything.
void GroupDeleteAckOK();
void GroupDeleteAckCancel();

// The group the rename dialog was opened for.
void StartRename(DeviceGroup& group);
// The group being renamed, while it is still in the tree.
DeviceGroup* RenameTarget();
// Takes the typed name: a non-empty one replaces the group's name.  Returns
// the group renamed, or nullptr (empty text, no rename pending, group gone).
// No rename is pending afterwards.
DeviceGroup* FinishRename(std::string_view text);
void CancelRename();
// Forgets a pending drop, delete question and rename, as at start.
void DropGroupTreeRequests();

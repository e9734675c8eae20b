#pragma once
// The group tree pane on the display: one icon gadget "Label" per group in
// the main window's container "TreeWindow", the entry's menu "GrpPopup", the
// pane's menu "TreePopup", the rename dialog "RenameDialog", the question
// before a group with devices is deleted, and drops of device labels on
// entries (a copy; the toolkit's "other" operation moves).
#include <Xm/Xm.h>

#include "device/device.h"

// Makes the entries of the group and of every group below it that has none
// yet, expanded; the first call also makes the tree's callbacks and menus.
// A new entry below another expands that one.
void BuildGroupTree(DeviceGroup& group);
// Destroys the entries of the group and of every group below it (a tree
// read anew gets new entries).
void DestroyGroupTree(DeviceGroup& group);
// Selects the group's entry alone and makes the group current.
void SelectGroup(DeviceGroup& group);
// Destroys the group's own entry, if it has one.
void DestroyGroupEntry(DeviceGroup& group);
// Whether the group's entry is expanded (false without an entry).
bool GroupEntryExpanded(const DeviceGroup& group);

// The menus' commands (rows of ui/commands_x.h): a new group below the
// group of the entry whose menu is up, or below the current group; the
// deletion (maybe after a question) and renaming of the entry's group.
void AddGroupBelowPointer();
void AddGroupBelowCurrent();
void DeletePointerGroup();
void RenamePointerGroup();

// The container's callbacks, for tests that play the toolkit's part.
void TreeDropDestination(Widget w, XtPointer client, XtPointer call);
void DropTransferProc(Widget w, XtPointer client, XtPointer call);

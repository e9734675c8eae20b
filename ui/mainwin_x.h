#pragma once
// The main window: the form "Mainwindow" with, from top to bottom, the menu
// bar, the symbol bar with its tool tips, the paned window with the group
// tree pane and the device view pane, and the status line.  It decides which
// commands can be chosen from the marked devices of the current group and
// switches between the device views.
//
// Contract with the device views
// ------------------------------
// After CreateMainWindow, each view registers once, in the order large,
// small, detail:
//   1. it makes its top widget as an unmanaged child of ViewPane();
//   2. it calls RegisterView (view, toggle name, top widget).  That adds the
//      view's radio toggle to the View menu (after the toggles of the views
//      registered before it), bound to the command row that names it with
//      the view's name, remembers toggle and top widget, and puts the
//      view at the head of ViewList (so the list runs detail, small, large).
// ShowView (name) then manages the named view's top widget, calls its
// ActivateView and sets its toggle; every other view whose top widget is
// managed is unmanaged and gets DeactivateView, and its toggle is unset.
// The toggle of the shown view cannot be clicked off.  UpdateSensitivity
// calls every view's SyncSelection, in ViewList order; a view calls
// UpdateSensitivity after a click changed the marks and when it removes the
// entry of a marked device.  SwitchFirmDone calls UpdateEntry.
//
// The group tree finds its container "TreeWindow" (made here, empty, with
// its looks) through TreeContainer(); ApplyTreeView uses the BuildGroupTree
// and SelectGroup procedures of DeviceHooks and keeps the tree menu's
// toggle "PopupTreeButton" (anywhere below "TreeWindow") in step with
// "TreeViewButton".
#include <Xm/Xm.h>

#include <string>

#include "device/device.h"

// Builds the whole main window in the application shell: the form with the
// size MAINWIDTH x MAINHEIGHT, status line, menus, then (after realizing the
// shell and preparing the pictures, which need its window) the symbol bar
// with its tips and the panes.  The status line is connected (StatusLine)
// and the sensitivity computed.  Returns the form.  Called once.
Widget CreateMainWindow(Widget appShell);

// The device view pane "ScrWindow": the parent of the views' top widgets.
Widget ViewPane();
// The group tree's outline container "TreeWindow" in "ScrTreeWindow".
Widget TreeContainer();

// See the contract above.  Returns the new toggle.
Widget RegisterView(DeviceView& view, const char* toggleName, Widget topWidget);

// The name of the shown view; empty before the first ShowView.
extern std::string CurrViewName;

// Shows the view of that name (compared exactly) and hides the others; an
// unknown name does nothing.
void ShowView(const std::string& name);

// Recomputes the sensitivity of the commands from the marks of the current
// group, lets every view re-highlight its entries and rewrites the status
// line.  The sensitivity is also recomputed whenever the status line is
// rewritten, so it follows checks, list changes and a new current group.
void UpdateSensitivity();

// Shows or hides the group tree pane as TREEVIEW says.
void ApplyTreeView();
// Keeps the tree pane's width, as shown (and maybe dragged), in TREEWIDTH;
// nothing while the pane is hidden.  Hiding the pane and quitting call it.
void StoreTreeWidth();

// The end of a firmware image switch started from the status toggles: a
// switch that did not happen (ok 0) refreshes the device in every view.
void SwitchFirmDone(const DevicePtr& device, int ok);

// What the View, Edit and Firmware menus' commands (ui/commands_x.h) do to
// the window.  A toggle command keeps its toggle in step.
void ShowSymbolBar(bool shown);
bool SymbolBarShown();
void ShowStatusBar(bool shown);
bool StatusBarShown();
// AUTOALIGN, and the Align menu's toggle.
void SetAutoAlign(bool on);
// A view's toggle chosen (toggle may be nullptr): the view of that name is
// shown; the shown view's toggle cannot be clicked off.
void ChooseViewByToggle(Widget toggle, const std::string& name);
// An image toggle of the Firmware menu chosen (toggle may be nullptr): the
// shown image's toggle cannot be clicked off; the other image switches the
// first marked device to it (StartSwitchFirm, ending in SwitchFirmDone).
void MenuSwitchImage(Widget toggle, int image);

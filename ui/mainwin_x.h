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
//      registered before it), remembers toggle and top widget, and puts the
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

#include <functional>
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
// The pull-down "View_Menu".
Widget ViewMenu();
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

// Operations of other modules that the menu entries and symbol buttons call.
// The program's wiring sets them all (ui/wiring_x.h).  The entry of an unset
// operation is there, with its label and sensitivity, but does nothing.
// Operations "for the marked devices" find them in the current group
// themselves; the first-marked ones get the first marked device in list
// order and are not called when no device is marked.
struct MainWindowHooks {
    std::function<void()> ConfigureMarked;         // Configure
    std::function<void()> NewDevice;               // New device
    std::function<void()> Search;                  // Search
    std::function<void()> CheckMarked;             // Check
    std::function<void()> CheckAll;                // Check all
    std::function<void()> EraseMarked;             // Erase
    std::function<void()> PropertiesOfMarked;      // Properties
    std::function<void()> PrintMarked;             // Print
    std::function<void()> Quit;                    // Exit
    std::function<void()> SaveConfigOfMarked;      // Save configuration
    std::function<void()> RestoreConfigOfMarked;   // Restore configuration
    std::function<void()> NewConfig;               // New configuration file
    std::function<void()> EditConfigFile;          // Edit configuration file
    std::function<void()> PrintConfigFile;         // Print configuration file
    std::function<void()> UploadMarked;            // Upload firmware
    // Switches the device to the image (0 or 1), maybe after a question, and
    // calls done exactly once when the switch has ended.
    std::function<void(const DevicePtr& device, int image,
                       void (*done)(const DevicePtr&, int ok))> SwitchFirm;
    std::function<void()> Options;                 // Options
    std::function<void()> AssistMarked;            // Setup wizard
    std::function<void(const DevicePtr&)> SetTime;  // Device clock
    std::function<void(const DevicePtr&)> Monitor;  // Monitor
    std::function<void()> TelnetMarked;            // Telnet
    std::function<void()> BrowseMarked;            // Web browser
    std::function<void()> HelpIndex;               // Help index
    std::function<void()> About;                   // About box
};

extern MainWindowHooks MainHooks;

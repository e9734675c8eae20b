// The program's wiring on a display: WireProgram, which main calls, leaves
// no hook and no interface unset, and the main window's entries reach their
// dialogs through it.
#include <gtest/gtest.h>

#include <Xm/ToggleB.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/queue.h"
#include "tests/display/harness.h"
#include "tests/support/program_state.h"
#include "tests/unit/test_devices.h"
#include "ui/commands_x.h"
#include "ui/mainwin_x.h"
#include "ui/optdialog_x.h"
#include "ui/printjob.h"
#include "ui/printjob_x.h"
#include "ui/wiring_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/uislot.h"
#include "util/widgets_x.h"

namespace {

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + " ";
    return text;
}

// The main window, once a test has opened it, stays open for the rest.
class Wiring : public ProgramStateTest {
protected:
    Wiring() : ProgramStateTest(KeepState::kWindow) {}
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenApp();
    }
};

TEST_F(Wiring, WireProgramSetsEveryHookAndInterface)
{
    UnwireProgram();
    // Unwired, the interface slots are open, and the check names them...
    const std::vector<std::string> unwired = UnsetHooks();
    EXPECT_FALSE(unwired.empty());
    WireProgram();
    const std::vector<std::string> unset = UnsetHooks();
    EXPECT_TRUE(unset.empty()) << "unset: " << Joined(unset);
    // ...and unwiring takes back every one that the wiring set.
    UnwireProgram();
    EXPECT_EQ(UnsetHooks(), unwired);
}

// Whichever hook or interface is left open after the wiring, the check names
// that one and no other.
TEST_F(Wiring, EachOpenHookIsNamed)
{
    std::vector<std::string> seen;
    for (UiSlotBase* slot : UiSlots()) {
        WireProgram();
        slot->Reset();
        EXPECT_EQ(UnsetHooks(), std::vector<std::string>{slot->Name()});
        seen.push_back(slot->Name());
    }
    WireProgram();
    // Every name is given once.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << Joined(seen);
    // Among them the interfaces of each layer, the status line and the
    // drag check.
    for (const char* name : {"DeviceListUi", "GroupTreeUi", "DeviceWorkUi", "MarkedOperationUi", "NewConfUi",
                             "ConfigDialogUi", "ConfigTransferUi", "FirmwareUi", "ConfigJobUi", "WizardJobUi",
                             "PrintUi", "FileConfigUi", "UploadUi", "StatusLineUi", "DragDeviceCheck"})
        EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), std::string(name))) << name;
}

// No part of the wiring replaces another's hook: wired last part first,
// everything is set as well, and a batch print reaches the print dialog.
TEST_F(Wiring, TheOrderOfTheWiringDoesNotMatter)
{
    UnwireProgram();
    WirePrintDialog();
    WireMarkedOperations();
    WireWizardDialog();
    WireGroupTree();
    WireUploadDialog();
    WireDeviceDrags();
    WireConfigDialogUi();
    WireFileConfigDialog();
    WireConfigJobBoxes();
    WireConfigTransferBoxes();
    WireFirmwareBoxes();
    WireSysinfoBoxes();
    WireStatusLine();
    WireDeviceListBoxes();
    const std::vector<std::string> unset = UnsetHooks();
    EXPECT_TRUE(unset.empty()) << "unset: " << Joined(unset);

    harness::OpenMainWindow(640, 400);
    DevicePtr d = TestDevice("order", "192.0.2.40");
    d->State = eDevState_Ok;  // no check before the dialog
    d->Marked = 1;
    AddDevice(d, false);
    PrintMarked();
    EXPECT_TRUE(harness::PumpUntil([] {
        Widget form = harness::DialogForm("PrintDialog");
        return form && harness::Managed(form);
    }));
    PrintCancel();
    EXPECT_TRUE(harness::PumpUntil([] { return !MarkedQueueBusy(); }));
}

TEST_F(Wiring, MainWindowEntriesReachTheirDialogs)
{
    WireProgram();
    harness::OpenMainWindow(640, 400);
    Widget form = MainWindowForm();
    ASSERT_NE(form, nullptr);
    DevicePtr d = TestDevice("wired", "192.0.2.41");
    d->State = eDevState_Ok;  // no check before a dialog
    d->Marked = 1;
    AddDevice(d, false);
    UpdateSensitivity();

    // What each entry does when chosen: its dialog or box comes up (the
    // device's where it needs one: the marked device).
    const auto dialogShown = [](const char* name) {
        return [name] { return harness::Managed(harness::DialogForm(name)); };
    };
    const std::pair<const char*, std::function<bool()>> entries[] = {
        {"*InfoButton", [] { return harness::BoxShown(AppRes.infotitle); }},
        {"*OptionButton", dialogShown("OptDialog")},
        {"*NewButton", dialogShown("NewDevDialog")},
        {"*NewConfigButton", dialogShown("NewConfDialog")},
        {"*PrintButton", dialogShown("PrintDialog")},
    };
    for (const auto& [entry, shown] : entries) {
        Widget w = harness::Find(entry, form);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(harness::Sensitive(w)) << entry;
        harness::Call(w, XmNactivateCallback);
        EXPECT_TRUE(harness::PumpUntil(shown)) << entry;
    }
    harness::Screenshot(XtParent(harness::DialogForm("OptDialog")), "wiring-options");
    PrintCancel();
    EXPECT_TRUE(harness::PumpUntil([] { return !MarkedQueueBusy(); }));
}

// The commands are the toolkit's actions: invoked by name on any widget of
// the window they run their rows.  The tree view is one command for the View
// menu's toggle and the tree's own menu: both toggles follow the option.
TEST_F(Wiring, CommandsRunWhenInvokedByName)
{
    WireProgram();
    harness::OpenMainWindow(640, 400);
    Widget form = MainWindowForm();
    ASSERT_NE(form, nullptr);
    XtCallActionProc(form, const_cast<String>("About"), nullptr, nullptr, 0);
    EXPECT_TRUE(harness::PumpUntil([] { return harness::BoxShown(AppRes.infotitle); }));
    XtUnmanageChild(harness::ShownBox(AppRes.infotitle));

    // The tree's menus are made with the tree.
    ProgramSettings().TreeView = 1;
    ApplyTreeView();
    Widget popupToggle = harness::Find("*TreePopup.PopupTreeButton", form);
    Widget menuToggle = harness::Find("*View_Menu.TreeViewButton", form);
    ASSERT_NE(popupToggle, nullptr);
    for (Widget from : {form, popupToggle, menuToggle}) {
        const int before = ProgramSettings().TreeView;
        XtCallActionProc(from, const_cast<String>("ToggleTreeView"), nullptr, nullptr, 0);
        EXPECT_EQ(ProgramSettings().TreeView, !before);
        EXPECT_EQ(XmToggleButtonGetState(popupToggle), !before);
        EXPECT_EQ(XmToggleButtonGetState(menuToggle), !before);
        EXPECT_EQ(harness::Managed(harness::Find("*ScrTreeWindow", form)), !before);
    }

    // Every row is an action of the context.
    for (const Command& row : CommandTable())
        EXPECT_EQ(FindCommand(CommandTable(), row.name), &row) << row.name;
}

}  // namespace

// The device popup menu on a real display, driven with xdotool: button 3 on
// an entry's name posts it in every view (buttons 1 and 2 do not), its
// items are made at the first press, what can be chosen follows the device
// and the connected operations, and every entry acts on its own device with
// the empty queue token while a batch over other devices waits.  Screenshot
// popup-menu.png.
#include "tests/display/popup_driver.h"

#include <Xm/MessageB.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "device/devlist_x.h"
#include "device/queue.h"
#include "tests/display/command_intercept.h"
#include "tests/support/program_state.h"
#include "tests/support/stub_record.h"
#include "ui/popupmenu.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace popupdriver;
using Names = std::vector<std::string>;

DevicePtr LanDevice(const char* name, const char* ip, const char* second = "3.40")
{
    DevicePtr d = CreateInfoStruct();
    d->Name = name;
    d->IPAddress = ip;
    d->State = eDevState_Ok;
    d->CheckOnAdd = 0;
    d->FirmStatus1 = 0;
    d->Images[0].Version = "3.42";
    d->Images[0].Date = "17.05.2023";
    d->Images[1].Version = second;
    d->Images[1].Date = "01.02.2023";
    return d;
}

DevicePtr SerialDevice(const char* name)
{
    DevicePtr d = LanDevice(name, "");
    d->Port = "/dev/ttyS7";
    return d;
}

// The names of the managed children of a menu, in their order.
Names Children(Widget menu)
{
    Names names;
    for (Widget child : harness::Children(menu))
        if (XtIsManaged(child))
            names.emplace_back(XtName(child));
    return names;
}

std::string ImageLabel(const InfoStruct& d, int image)
{
    std::string label;
    GetFirmwareImageLabel(label, &d, image);
    return label;
}

// One call of an operation: which, for which device, with a token or not.
struct Call {
    std::string operation;
    std::string device;
    bool token;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << c.operation << "(" << c.device << (c.token ? ", token)" : ")");
}

// The main window stays open from one test to the next, its views emptied
// and the detail view shown for each.
class PopupMenu : public ProgramStateTest {
protected:
    PopupMenu() : ProgramStateTest(KeepState::kWindow) {}

    void SetUp() override
    {
        ProgramStateTest::SetUp();
        OpenViews();
        ClearViews();
        // The commands that open a dialog record their call instead.
        command_intercept::Install(AppContext);
        watch_.emplace([this](const command_intercept::Invocation& call) {
            static const std::map<std::string, const char*> recorded = {
                {"Configure", "configure"}, {"Print", "print"},     {"Properties", "properties"},
                {"SaveConfig", "save"},     {"RestoreConfig", "restore"}, {"Assist", "wizard"},
                {"SetTime", "clock"},       {"Upload", "upload"},
            };
            auto it = recorded.find(call.name);
            if (it == recorded.end())
                return false;
            calls_.push_back({it->second, call.device ? EntryNameText(*call.device) : "", false});
            return true;
        });
    }
    void TearDown() override
    {
        ClearViews();
        watch_.reset();
        ProgramStateTest::TearDown();
    }

    // Empty views, the detail view shown (filled from the current group).
    static void ClearViews()
    {
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        ShowView(DetailViewName);
    }

    // Within a test: a fresh root group, and the views emptied after it.
    static void Reset()
    {
        InitDeviceGroups();
        ClearViews();
    }

    std::vector<Call> calls_;
    std::optional<command_intercept::Watch> watch_;
};

const char* const kViews[] = {LargeViewName, SmallViewName, DetailViewName};

// The menu's command items and the command each one runs, as the user sees
// them: the image toggles aside.
const std::pair<const char*, const char*> kItemCommands[] = {
    {"PConfigButton", "Configure"}, {"PSaveConfButton", "SaveConfig"}, {"PLoadConfButton", "RestoreConfig"},
    {"PUploadButton", "Upload"},    {"PAssistButton", "Assist"},       {"PSetTimeButton", "SetTime"},
    {"PMonitorButton", "Monitor"},  {"PTelnetButton", "Telnet"},       {"PCheckButton", "Check"},
    {"PDelButton", "Erase"},        {"PPrintButton", "Print"},         {"PPropButton", "Properties"},
};

// The items of the posted menu that can be chosen, in the order above, the
// image toggles last.
Names OfferedItems(Widget label)
{
    Names offered;
    for (const auto& [item, command] : kItemCommands)
        if (harness::Sensitive(Item(label, item)))
            offered.emplace_back(item);
    for (const char* toggle : {"FW1Button", "FW2Button"})
        if (harness::Sensitive(Item(label, toggle)))
            offered.emplace_back(toggle);
    return offered;
}

TEST_F(PopupMenu, ButtonThreeOnTheNamePostsItInEveryView)
{
    bool photographed = false;
    for (const char* view : kViews) {
        SCOPED_TRACE(view);
        Reset();
        ShowView(view);
        DevicePtr alpha = LanDevice("alpha", "10.0.0.1");
        DevicePtr bravo = LanDevice("bravo", "10.0.0.2");
        AddDevice(alpha, false);
        AddDevice(bravo, false);
        harness::Settle();
        Widget label = NameLabel(view, *alpha);
        ASSERT_TRUE(label);
        EXPECT_EQ(Item(label, "PConfigButton"), nullptr) << "items before the first press";

        // Button 1 selects, button 2 is the drag's: neither posts the menu.
        harness::ClickWidget(label, 1);
        EXPECT_EQ(alpha->Marked, 1);
        harness::ClickWidget(label, 2);  // its press and release handled
        EXPECT_FALSE(Posted(label));
        EXPECT_EQ(Item(label, "PConfigButton"), nullptr);
        EXPECT_EQ(alpha->Marked, 1);

        ASSERT_TRUE(Post(label));
        EXPECT_EQ(Children(Menu(label)), (Names{"PConfigButton", "Separator", "PEdit_Button", "PExtras_Button",
                                                "PCheckButton", "PDelButton", "PPrintButton", "Separator",
                                                "PPropButton"}));
        EXPECT_EQ(Children(Item(label, "PEdit_Menu")),
                  (Names{"PSaveConfButton", "PLoadConfButton", "Separator", "PFirmware_Button"}));
        EXPECT_EQ(Children(Item(label, "PFirmware_Menu")),
                  (Names{"PUploadButton", "Separator", "FW1Button", "FW2Button"}));
        EXPECT_EQ(Children(Item(label, "PExtras_Menu")),
                  (Names{"PAssistButton", "Separator", "PSetTimeButton", "PMonitorButton", "PTelnetButton"}));
        EXPECT_EQ(harness::LabelText(Item(label, "PConfigButton")), "Configure...");
        EXPECT_EQ(harness::LabelText(Item(label, "PExtras_Button")), "Extras");
        if (!photographed)
            photographed = !harness::Screenshot(Menu(label), "popup-menu").empty();

        // A LAN device with both images, the first one active.
        Widget fw1 = Item(label, "FW1Button"), fw2 = Item(label, "FW2Button");
        EXPECT_TRUE(XmToggleButtonGetState(fw1));
        EXPECT_FALSE(XmToggleButtonGetState(fw2));
        EXPECT_TRUE(harness::Sensitive(fw1));
        EXPECT_TRUE(harness::Sensitive(fw2));
        EXPECT_EQ(harness::LabelText(fw1), ImageLabel(*alpha, 0));
        EXPECT_EQ(harness::LabelText(fw2), ImageLabel(*alpha, 1));
        Unpost(label);
        EXPECT_FALSE(Posted(label));

        // The other entry's items are not made yet; its own press makes them.
        Widget other = NameLabel(view, *bravo);
        EXPECT_EQ(Item(other, "PConfigButton"), nullptr);
        ASSERT_TRUE(Post(other));
        EXPECT_NE(Item(other, "PConfigButton"), nullptr);
        Unpost(other);
    }
    EXPECT_TRUE(photographed);
}

TEST_F(PopupMenu, WhatCanBeChosenFollowsTheDeviceAndTheOperations)
{
    DevicePtr serial = SerialDevice("console");
    DevicePtr half = LanDevice("half", "10.0.0.3", "");  // the second slot is empty
    AddDevice(serial, false);
    AddDevice(half, false);

    // What the menu offers for each kind of device: a serial device has no
    // monitor, no terminal and no image switch; a LAN device offers all,
    // but an empty image slot.
    const Names everyCommand = {"PConfigButton", "PSaveConfButton", "PLoadConfButton", "PUploadButton",
                                "PAssistButton", "PSetTimeButton",  "PMonitorButton",  "PTelnetButton",
                                "PCheckButton",  "PDelButton",      "PPrintButton",    "PPropButton"};
    Names serialOffers = everyCommand;
    std::erase(serialOffers, "PMonitorButton");
    std::erase(serialOffers, "PTelnetButton");
    Names halfOffers = everyCommand;
    halfOffers.emplace_back("FW1Button");

    Widget label = NameLabel(DetailViewName, *serial);
    ASSERT_TRUE(Post(label));
    EXPECT_EQ(OfferedItems(label), serialOffers);
    Unpost(label);

    // The device gets an address and its other image is made active: the
    // items follow at the update of the entry.
    serial->IPAddress = "10.0.0.9";
    serial->FirmStatus1 = 1;
    UpdateDevice(serial);
    EXPECT_TRUE(harness::Sensitive(Item(label, "PMonitorButton")));
    EXPECT_TRUE(harness::Sensitive(Item(label, "PTelnetButton")));
    EXPECT_TRUE(harness::Sensitive(Item(label, "FW1Button")));
    EXPECT_FALSE(XmToggleButtonGetState(Item(label, "FW1Button")));
    EXPECT_TRUE(XmToggleButtonGetState(Item(label, "FW2Button")));

    Widget halfLabel = NameLabel(DetailViewName, *half);
    ASSERT_TRUE(Post(halfLabel));
    EXPECT_EQ(OfferedItems(halfLabel), halfOffers);
    Widget fw2 = Item(halfLabel, "FW2Button");
    EXPECT_FALSE(harness::Sensitive(fw2));
    EXPECT_FALSE(XmToggleButtonGetState(fw2));
    EXPECT_EQ(harness::LabelText(fw2), "2 (" + std::string(AppRes.emptystring) + ")");
    EXPECT_TRUE(harness::Sensitive(Item(halfLabel, "FW1Button")));
    Unpost(halfLabel);
}

// Every item of the menu invokes its row of the command table by name, for
// the entry's device; the image toggles invoke the image switch with the
// image as its argument.
TEST_F(PopupMenu, EveryItemInvokesItsRowForTheEntrysDevice)
{
    DevicePtr alpha = LanDevice("alpha", "10.0.0.1");
    DevicePtr bravo = LanDevice("bravo", "10.0.0.2");
    for (const DevicePtr& d : {alpha, bravo})
        AddDevice(d, false);
    bravo->Marked = 1;
    UpdateSensitivity();
    std::vector<command_intercept::Invocation> seen;
    command_intercept::Watch watch([&](const command_intercept::Invocation& call) {
        seen.push_back(call);
        return true;
    });
    Widget label = NameLabel(DetailViewName, *alpha);
    ASSERT_TRUE(Post(label));
    struct Expected {
        std::string item, row, arg;
    };
    std::vector<Expected> expected;
    for (const auto& [item, command] : kItemCommands)
        expected.push_back({item, command, ""});
    expected.push_back({"FW1Button", "SwitchImage", "0"});
    expected.push_back({"FW2Button", "SwitchImage", "1"});
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.item);
        Widget item = Item(label, e.item);
        ASSERT_NE(item, nullptr);
        seen.clear();
        harness::Call(item, XmIsToggleButton(item) ? XmNvalueChangedCallback : XmNactivateCallback);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].name, e.row);
        EXPECT_EQ(seen[0].arg, e.arg);
        EXPECT_EQ(seen[0].device, alpha);
    }
    Unpost(label);
}

// The stand-ins of the monitor and the terminal record their arguments; the
// settings name them until the fixture puts the settings back.
class StubPrograms {
public:
    StubPrograms()
    {
        root_ = fs::temp_directory_path() / ("ortel-popup-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "log");
        for (const char* name : {"terminal", "monitor"})
            fs::create_symlink(ORTEL_CMDSTUB, root_ / "bin" / name);
        setenv("STUB_LOG", (root_ / "log").c_str(), 1);
        ProgramSettings().TelnetCommand = (root_ / "bin" / "terminal").string() + " -e telnet %A";
        ProgramSettings().MonitorCommand = (root_ / "bin" / "monitor").string() + " -add:%A";
    }
    ~StubPrograms()
    {
        unsetenv("STUB_LOG");
        fs::remove_all(root_);
    }
    // The arguments of the program's run, once it has written them.
    Names Arguments(const std::string& program)
    {
        std::optional<std::vector<std::string>> args;
        harness::PumpUntil([&] { return (args = stubrecord::Arguments(root_ / "log", program)).has_value(); });
        return args.value_or(Names{});
    }

private:
    fs::path root_;
};

TEST_F(PopupMenu, EveryEntryActsOnItsDeviceAloneWhileABatchWaits)
{
    StubPrograms stubs;
    WireDeviceListBoxes();
    ProgramSettings().AckErase = 1;
    DevicePtr alpha = LanDevice("alpha", "10.0.0.1");
    DevicePtr bravo = LanDevice("bravo", "10.0.0.2");
    DevicePtr charlie = LanDevice("charlie", "10.0.0.3");
    for (const DevicePtr& d : {alpha, bravo, charlie})
        AddDevice(d, false);
    bravo->Marked = 1;
    charlie->Marked = 1;
    UpdateSensitivity();

    // A batch over the marked devices waits at its first device.
    Names batch;
    QueueToken held;
    NextMarkedDevice(StartMarkedQueue([&](const DevicePtr& d, QueueToken token) {
        batch.push_back(EntryNameText(*d));
        held = token;
    }));
    ASSERT_TRUE(harness::PumpUntil([&] { return batch.size() == 1; }));

    Widget label = NameLabel(DetailViewName, *alpha);
    const struct {
        std::vector<std::string> path;
        const char* operation;
    } entries[] = {
        {{"PConfigButton"}, "configure"},
        {{"PEdit_Button", "PSaveConfButton"}, "save"},
        {{"PEdit_Button", "PLoadConfButton"}, "restore"},
        {{"PEdit_Button", "PFirmware_Button", "PUploadButton"}, "upload"},
        {{"PExtras_Button", "PAssistButton"}, "wizard"},
        {{"PExtras_Button", "PSetTimeButton"}, "clock"},
        {{"PPrintButton"}, "print"},
        {{"PPropButton"}, "properties"},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.operation);
        calls_.clear();
        ASSERT_TRUE(Choose(label, entry.path));
        EXPECT_EQ(calls_, (std::vector<Call>{{entry.operation, "alpha", false}}));
    }

    ASSERT_TRUE(Choose(label, {"PExtras_Button", "PMonitorButton"}));
    EXPECT_EQ(stubs.Arguments("monitor"), (Names{"-add:10.0.0.1"}));
    ASSERT_TRUE(Choose(label, {"PExtras_Button", "PTelnetButton"}));
    EXPECT_EQ(stubs.Arguments("terminal"), (Names{"-e", "telnet", "10.0.0.1"}));

    // Erasing asks for this device alone.
    ASSERT_TRUE(Choose(label, {"PDelButton"}));
    Widget box = harness::Find(std::string("*") + AppRes.acktitle);
    ASSERT_TRUE(box);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
    EXPECT_EQ(harness::MessageText(box), FormatText(AppRes.confirmdeldevicemsg, "alpha"));
    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    EXPECT_TRUE(alpha->Removed);
    ASSERT_EQ(CurrGroup->Devices.size(), 2u);

    // None of it moved the batch on: it goes on once per device when its
    // own operation is done.
    harness::Settle();
    EXPECT_EQ(batch, (Names{"bravo"}));
    EXPECT_TRUE(MarkedQueueBusy());
    NextMarkedDevice(held);
    ASSERT_TRUE(harness::PumpUntil([&] { return batch.size() == 2; }));
    EXPECT_EQ(batch, (Names{"bravo", "charlie"}));
    EXPECT_EQ(NextMarkedDevice(held), 0);
    EXPECT_FALSE(MarkedQueueBusy());
}

}  // namespace

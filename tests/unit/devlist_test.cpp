/*
 * Exercises the device list and its groups: records and their defaults, sorted insertion, erasing
 * with and without a confirmation, moving and copying between groups, the status line and the
 * device update. The fixture puts a recording view in place as the only view and a recording
 * status line in place as the status line, so each test can compare the exact calls and texts
 * these get. Every device check goes through a sysinfo hook that notes the device's name and
 * fails, so a checked device ends in the Bad state. The resource strings are fixed so the status
 * texts can be compared word for word.
 */
#include "device/device.h"

#include <gtest/gtest.h>

#include "device/queue.h"
#include "device/sysinfo.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "tests/unit/test_devices.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

// A view that records the calls of its procedures.
class RecordingView : public DeviceView {
public:
    // Each override appends one word and the device name, so a test can compare the whole order of
    // calls.
    RecordingView() : DeviceView("recording") {}
    void PrintNewDevice(const DevicePtr& d) override { calls.push_back("new " + d->NameText()); }
    void RemoveEntry(const DevicePtr& d) override { calls.push_back("remove " + d->NameText()); }
    void UpdateEntry(const DevicePtr& d) override { calls.push_back("update " + d->NameText()); }
    void ResortDevices() override { calls.push_back("resort"); }
    void SyncSelection() override { calls.push_back("sync"); }
    void ActivateView() override { calls.push_back("activate"); }
    void DeactivateView() override { calls.push_back("deactivate"); }
    void RemoveAllEntries() override { calls.push_back("remove all"); }
    std::vector<std::string> calls;
};

// Keeps only the last status text and the last state of each of the two image toggles.
class RecordingStatus : public StatusLineUi {
public:
    void SetStatusText(const std::string& t) override { text = t; }
    void SetImageToggle(int j, bool set, const std::string& label, bool sensitive) override
    {
        // j indexes a two-element array, so only 0 and 1 are valid here.
        toggles[j] = {set, label, sensitive};
    }
    std::string text;
    struct Toggle {
        bool set = false;
        std::string label;
        bool sensitive = false;
    } toggles[2];
};

class DeviceList : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // With this the only view, every change to the list is reported to the recorder.
        ViewList = {&view};
        SetStatusLineUi(&status);
        // No device answers: the check is noted by name and fails, which leaves the device in the
        // Bad state.
        TestDeviceWork().requestSysinfo = [this](const DevicePtr& d, std::string&, int) {
            checked.push_back(d->NameText());
            return SysinfoResult::kFailed;
        };
        // Fixed words so texts such as "1 device", "2 selected" and "Ver. 3.10" come out exactly.
        AppRes.devicestring = "device";
        AppRes.devicesstring = "devices";
        AppRes.seldevicesstring = "selected";
        AppRes.abbrversionstring = "Ver.";
        AppRes.abbrserialstring = "S/N";
        AppRes.versionstring = "version";
        AppRes.ofstring = "of";
        AppRes.emptystring = "empty";
    }
    void TearDown() override
    {
        ProgramStateTest::TearDown();
    }

    static DevicePtr Device(const std::string& name, const std::string& ip = "", const std::string& port = "")
    {
        return TestDevice(name, ip, port);
    }

    // Also checks that each device's Index equals its place in the group, which must hold after
    // every add, remove, sort and move. The default argument is taken at each call, so it follows
    // CurrGroup.
    static std::vector<std::string> Names(const DeviceGroup& g = *CurrGroup)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < g.Devices.size(); ++i) {
            EXPECT_EQ(g.Devices[i]->Index, static_cast<int>(i));
            names.push_back(g.Devices[i]->NameText());
        }
        return names;
    }

    // An erase as the step of a batch erase (of no marked device): the
    // batch is under way until the erase has ended and moved the queue on.
    static void EraseInBatch(const DevicePtr& d)
    {
        EraseDeviceOperation(d, StartMarkedQueue(EraseDeviceOperation));
    }

    RecordingView view;
    RecordingStatus status;
    // Names of the devices whose check was asked for, in order.
    std::vector<std::string> checked;
};

TEST_F(DeviceList, RecordDefaultsAndFixedWidthTexts)
{
    // A fresh record: no place in any list yet, unknown state, and the unknown-value markers for
    // release, feature word and firmware status.
    DevicePtr d = CreateInfoStruct();
    EXPECT_EQ(d->Index, -1);
    EXPECT_EQ(d->SavePassword, 1);
    EXPECT_EQ(d->Timeout, 3);
    EXPECT_EQ(d->CheckOnAdd, 1);
    EXPECT_EQ(d->State, eDevState_Unknown);
    EXPECT_EQ(d->HwRelease, '?');
    EXPECT_EQ(d->FeatureWord, -1);
    EXPECT_EQ(d->FirmStatus1, -1);
    d->MacAddress = "00:11:22:33:44:55:66";
    EXPECT_EQ(d->MacAddress.str(), "00:11:22:33:44");  // 15 wide: 14 characters
    d->FirmVersion = "123456789012";
    // A 12-character version keeps only its first 9 characters.
    EXPECT_EQ(d->FirmVersion.str(), "123456789");
    d->Name = "x";
    d->Password = "pw";
    DevicePtr unnamed = CreateInfoStruct(), empty = CreateInfoStruct();
    empty->Name = "";
    EXPECT_LT(CompareByName(*unnamed, *empty), 0);  // no name before any name, the empty one too
    EXPECT_EQ(CompareByName(*unnamed, *CreateInfoStruct()), 0);
    DevicePtr copy = CopyInfoStruct(*d);
    // The copy gets a new Id and its own strings, so renaming it leaves the original alone.
    EXPECT_NE(copy->Id, d->Id);
    EXPECT_EQ(copy->Password, "pw");
    copy->Name = "y";
    EXPECT_EQ(d->Name, "x");
}

TEST_F(DeviceList, AppendsOrInsertsInSortedPlace)
{
    AddDevice(Device("beta"), false);
    AddDevice(Device("gamma"), false);
    AddDevice(Device("alpha"), false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"beta", "gamma", "alpha"}));  // AUTOALIGN off: appended

    // Starts again with empty groups, so sorted insertion is tested on a fresh list.
    InitDeviceGroups();
    ProgramSettings().AutoAlign = 1;
    ProgramSettings().LastSort = SortByName;
    AddDevice(Device("beta"), false);
    AddDevice(Device("gamma"), false);
    AddDevice(Device("alpha"), false);
    DevicePtr second = Device("BETA");
    AddDevice(second, false);
    // The name order ignores case: "beta" and "BETA" compare equal, and the newcomer goes after
    // the equal one.
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "beta", "BETA", "gamma"}));
    EXPECT_EQ(second->Index, 2);  // after the equal device
    EXPECT_EQ(view.calls.back(), "new BETA");

    ProgramSettings().LastSort = 7;  // an unknown key: appended
    AddDevice(Device("aaa"), false);
    EXPECT_EQ(Names().back(), "aaa");
}

TEST_F(DeviceList, ChecksOnAddWhenAskedOrFlagged)
{
    // A device built by Device() is not checked on add unless its flag is set or the caller asks.
    AddDevice(Device("quiet"), false);
    DevicePtr flagged = Device("flagged");
    flagged->CheckOnAdd = 1;
    AddDevice(flagged, false);
    AddDevice(Device("asked"), true);
    EXPECT_EQ(checked, (std::vector<std::string>{"flagged", "asked"}));
}

TEST_F(DeviceList, SortKeys)
{
    struct Case {
        int key;
        std::vector<std::string> order;
    } cases[] = {
        {SortByName, {"", "a-serial", "B-lan10", "c-lan9", "d-serial"}},
        {SortByAddress, {"d-serial", "a-serial", "B-lan10", "c-lan9", ""}},
        {SortByStatus, {"B-lan10", "a-serial", "c-lan9", "d-serial", ""}},
        {SortByDescription, {"B-lan10", "a-serial", "c-lan9", "", "d-serial"}},
    };
    // Five devices: three LAN, two serial, with mixed states and descriptions, added unsorted.
    auto fill = [&] {
        InitDeviceGroups();
        auto add = [](const char* name, const char* ip, const char* port, eDevState state, const char* desc) {
            DevicePtr d = Device(name, ip, port);
            d->State = state;
            d->Description = desc;
            AddDevice(d, false);
        };
        add("c-lan9", "10.0.0.9", "", eDevState_Ok, "x");
        add("a-serial", "", "/dev/ttyS1", eDevState_Ok, "b");
        add("B-lan10", "10.0.0.10", "", eDevState_Ok, "a");
        add("d-serial", "", "/dev/ttyS0", eDevState_Unknown, "");
        add("", "10.0.0.99", "", eDevState_Checking, "z");
    };
    for (const Case& c : cases) {
        fill();
        view.calls.clear();
        SortDevices(c.key);
        std::vector<std::string> names = Names();
        if (c.key == SortByDescription) {
            // "" (no description) first, then a, b, x, z.
            EXPECT_EQ(names, (std::vector<std::string>{"d-serial", "B-lan10", "a-serial", "c-lan9", ""}));
        } else if (c.key == SortByStatus) {
            EXPECT_EQ(names.back(), "");  // state 4 last
            EXPECT_EQ(names[3], "d-serial");
        } else {
            EXPECT_EQ(names, c.order) << "key " << c.key;
        }
        // A sort tells the view once to resort, not once per device, and remembers its key.
        EXPECT_EQ(view.calls, (std::vector<std::string>{"resort"}));
        EXPECT_EQ(ProgramSettings().LastSort, c.key);
    }
    InitDeviceGroups();
    ProgramSettings().LastSort = 2;
    SortDevices(SortByName);  // an empty group keeps the old key
    EXPECT_EQ(ProgramSettings().LastSort, 2);
}

TEST_F(DeviceList, EraseWithAndWithoutConfirmation)
{
    std::string asked;
    // The confirmation only records which device was asked about; the answer comes from EraseAckOK
    // or EraseAckCancel.
    TestDeviceList().confirmErase = [&](const InfoStruct& d) { asked = d.NameText(); };
    DevicePtr a = Device("a"), b = Device("b"), c = Device("c");
    for (auto& d : {a, b, c})
        AddDevice(d, false);

    EraseInBatch(b);
    EXPECT_EQ(asked, "b");
    EXPECT_EQ(Names().size(), 3u);  // nothing happens before the answer
    // The batch waits on the answer, so the queue stays busy until then.
    EXPECT_TRUE(MarkedQueueBusy());
    EraseAckCancel();
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_FALSE(MarkedQueueBusy());

    EraseInBatch(b);
    EraseAckOK();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    // The erased device is flagged as removed for anyone still holding it.
    EXPECT_TRUE(b->Removed);
    EXPECT_EQ(view.calls.back(), "remove b");
    EXPECT_FALSE(MarkedQueueBusy());

    // Without confirmation the erase happens at once and the batch ends with it.
    ProgramSettings().AckErase = 0;
    EraseInBatch(a);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c"}));
    EXPECT_FALSE(MarkedQueueBusy());

    RemoveDevice(a);  // not in the list any more: nothing happens
    EXPECT_EQ(Names(), (std::vector<std::string>{"c"}));
    AddDevice(Device("d"), false);
    RemoveDevice(CurrGroup->Devices[0]);  // the list's own element
    EXPECT_EQ(Names(), (std::vector<std::string>{"d"}));
    EXPECT_EQ(view.calls.back(), "remove c");
}

TEST_F(DeviceList, ErasedDeviceOutlivesItsPendingOperation)
{
    DevicePtr d = Device("busy");
    d->Password = "secret";
    AddDevice(d, false);
    std::weak_ptr<InfoStruct> watch = d;
    // This copy of the pointer keeps the record alive after it leaves the list.
    DevicePtr pending = d;  // an open dialog holds the device
    d.reset();
    ProgramSettings().AckErase = 0;
    EraseDevice(pending);
    ASSERT_FALSE(watch.expired());
    EXPECT_TRUE(pending->Removed);  // the dialog sees that its device is gone
    // The record stays whole, password included, until its last holder lets go.
    EXPECT_EQ(pending->Password, "secret");
    pending.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(DeviceList, MoveAndCopyToAnotherGroup)
{
    DeviceGroup& other = AddGroup(*RootGroup, "other", false);
    DevicePtr a = Device("a"), b = Device("b");
    a->Marked = 1;
    AddDevice(a, false);
    AddDevice(b, false);

    // Copying into the current group copies nothing and hands back the same device.
    EXPECT_EQ(CopyDeviceToGroup(*CurrGroup, a), a);  // to the current group: the device itself
    EXPECT_EQ(Names().size(), 2u);
    DevicePtr copy = CopyDeviceToGroup(other, a);
    EXPECT_NE(copy, a);
    // The copy keeps the mark but starts shown in no view.
    EXPECT_EQ(copy->Marked, 1);
    EXPECT_EQ(copy->ViewMask, 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Names(other), (std::vector<std::string>{"a"}));

    view.calls.clear();
    MoveDeviceToGroup(other, a);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    // The group now holds the earlier copy and the moved original.
    EXPECT_EQ(Names(other), (std::vector<std::string>{"a", "a"}));
    // The move only tells the view about the removal; the other group is not shown.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"remove a"}));
    // A move keeps the device's mark.
    EXPECT_EQ(a->Marked, 1);

    MoveDeviceToGroup(other, a);  // not in the current list: nothing
    // Moving into the group it is already in changes nothing.
    MoveDeviceToGroup(*CurrGroup, b);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    // The copy keeps its own Id and is found by it.
    EXPECT_EQ(FindDeviceById(copy->Id), copy);
}

TEST_F(DeviceList, StatusLineTexts)
{
    // No device in any group (a first start): what to do instead of a count.
    AppRes.nodeviceshintmsg = "Search or enter a device";
    UpdateStatusLine();
    EXPECT_EQ(status.text, "Search or enter a device");
    DevicePtr a = Device("alpha", "10.0.0.1");
    AddDevice(a, false);
    // Adding a device updates the status line by itself.
    EXPECT_EQ(status.text, "1 device");
    a->Marked = 1;
    a->State = eDevState_Bad;
    UpdateStatusLine();
    EXPECT_EQ(status.text, " ");  // one marked, not ready
    EXPECT_FALSE(status.toggles[0].set);
    EXPECT_FALSE(status.toggles[1].set);

    a->State = eDevState_Ok;
    a->FullDeviceName = "R-1000";
    a->FirmVersion = "3.10";
    a->FirmDate = "01.02.2000";
    a->SerialNumber = "123";
    a->FirmStatus1 = 1;
    a->Images[1].Version = "3.10";
    a->Images[1].Date = "01.02.2000";
    UpdateStatusLine();
    EXPECT_EQ(status.text, "alpha (R-1000) Ver. 3.10 (02/01/2000) S/N 123");  // the locale's date form
    EXPECT_FALSE(status.toggles[0].set);
    EXPECT_FALSE(status.toggles[0].sensitive);
    // Image slots are numbered from 1 in the labels; an empty slot cannot be switched.
    EXPECT_EQ(status.toggles[0].label, "1 (empty)");
    EXPECT_TRUE(status.toggles[1].set);
    EXPECT_TRUE(status.toggles[1].sensitive);
    // The firmware status of 1 makes the second image the set, active one.
    EXPECT_EQ(status.toggles[1].label, "2 version 3.10 of 02/01/2000");

    DevicePtr b = Device("beta");
    b->Marked = 1;
    AddDevice(b, false);
    // With two marked devices the line shows the count of marked ones.
    EXPECT_EQ(status.text, "2 selected");
    EXPECT_FALSE(status.toggles[1].set);  // only with one marked device
    EXPECT_EQ(status.toggles[1].label, "2 (empty)");  // the last marked device's slot

    // An empty group while another one holds devices: the count.
    CurrGroup = &AddGroup(*RootGroup, "empty", false);
    UpdateStatusLine();
    EXPECT_EQ(status.text, "0 devices");
}

TEST_F(DeviceList, Groups)
{
    DeviceGroup& a = AddGroup(*RootGroup, "A", false);
    DeviceGroup& b = AddGroup(*RootGroup, "B", false);
    DeviceGroup& a1 = AddGroup(a, "A1", false);
    // The root group exists from the start, with the program's own name.
    EXPECT_EQ(RootGroup->Name, "DRAV Ortelcraft");
    EXPECT_EQ(RootGroup->NSubGroups(), 2);
    EXPECT_EQ(FindGroupParent(a1), &a);
    EXPECT_EQ(FindGroupParent(*RootGroup), nullptr);

    EXPECT_FALSE(DeleteGroup(*RootGroup));
    EXPECT_FALSE(DeleteGroup(a));  // it has a sub-group

    CurrGroup = &a1;
    a1.IsCurrent = 1;
    DevicePtr d = Device("in-a1");
    AddDevice(d, false);
    // A group counts the devices in its sub-groups too.
    EXPECT_TRUE(GroupHoldsDevices(a));
    EXPECT_FALSE(GroupHoldsDevices(b));
    // Deleting a group also removes its devices: they are flagged and can no longer be found by
    // Id.
    EXPECT_TRUE(DeleteGroup(a1));
    EXPECT_EQ(CurrGroup, &a);  // the parent becomes current
    EXPECT_EQ(a.IsCurrent, 1);
    EXPECT_EQ(a.NSubGroups(), 0);
    EXPECT_TRUE(d->Removed);
    EXPECT_EQ(FindDeviceById(d->Id), nullptr);
    EXPECT_TRUE(DeleteGroup(b));
    EXPECT_EQ(RootGroup->NSubGroups(), 1);
}

TEST_F(DeviceList, UpdateDeviceChecksAndRefreshes)
{
    DevicePtr d = Device("d");
    AddDevice(d, false);
    view.calls.clear();
    d->CheckOnAdd = 1;
    // The flag makes the update run a check, which goes through the failing sysinfo hook.
    UpdateDevice(d);
    EXPECT_EQ(checked, (std::vector<std::string>{"d"}));
    // The entry shows the check under way, then its end, then the new record.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"update d", "update d", "update d"}));
    EXPECT_EQ(d->State, eDevState_Bad);  // nobody answered
    RemoveDevice(d);
    view.calls.clear();
    UpdateDevice(d);  // erased while its dialog was open: no view is touched
    EXPECT_TRUE(view.calls.empty());
}

}  // namespace

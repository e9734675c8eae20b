// The command sensitivity rules and the marking commands, without a display.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/sensitivity.h"

namespace {

// One device's specification for MakeList. The two bools are filled positionally in brace lists as
// {marked, lan}; state and configStatus stay Ok and 0 unless a case gives them.
struct Dev {
    bool marked;
    bool lan;
    eDevState state = eDevState_Ok;
    int configStatus = 0;
};

std::vector<DevicePtr> MakeList(const std::vector<Dev>& spec)
{
    std::vector<DevicePtr> list;
    for (const Dev& s : spec) {
        DevicePtr d = CreateInfoStruct();
        d->Marked = s.marked;
        if (s.lan)
            d->IPAddress = "10.0.0." + std::to_string(list.size() + 1);
        else
            d->Port = "/dev/ttyS0";
        d->State = s.state;
        d->ConfigStatus = s.configStatus;
        d->Name = "d" + std::to_string(list.size());
        d->Index = static_cast<int>(list.size());
        list.push_back(d);
    }
    return list;
}

// Each case lists its expected results for AnyMarked, OneMarked, LanMarked and Uploadable, in that
// order. In these cases a marked device needs no upload only when its state is Ok and its
// configStatus has the 0x100 bit set (0x1e0 has it, 0x0ff does not). Uploadable holds when any
// marked device falls outside that, and unmarked devices never count.
TEST(Sensitivity, RulesFromTheMarks)
{
    struct Case {
        const char* name;
        std::vector<Dev> devices;
        bool any, one, lan, upload;
    };
    const Case cases[] = {
        {"empty group", {}, false, false, false, false},
        {"nothing marked", {{false, true}, {false, false}}, false, false, false, false},
        {"one serial marked", {{false, true}, {true, false}}, true, true, false, true},
        {"two LAN marked", {{true, true}, {false, false}, {true, true}}, true, false, true, true},
        {"serial and LAN marked", {{true, false}, {true, true}}, true, false, true, true},
        {"ok without upload", {{true, true, eDevState_Ok, 0x100}}, true, true, true, false},
        {"ok without upload, other bits", {{true, true, eDevState_Ok, 0x1e0}}, true, true, true, false},
        {"ok with upload", {{true, true, eDevState_Ok, 0x0ff}}, true, true, true, true},
        {"unreachable without upload", {{true, true, eDevState_Bad, 0x100}}, true, true, true, true},
        {"unconfigured without upload", {{true, true, eDevState_Unconfigured, 0x100}}, true, true, true, true},
        {"one of two takes an upload",
         {{true, true, eDevState_Ok, 0x100}, {true, false, eDevState_Ok, 0}},
         true, false, true, true},
        {"the unmarked one would", {{true, true, eDevState_Ok, 0x100}, {false, true, eDevState_Ok, 0}},
         true, true, true, false},
    };
    DeviceGroup group("current");
    // SummarizeMarks takes no list and reads the global CurrGroup, so the test points CurrGroup at
    // a local group. std::exchange hands back the previous pointer, which is put back after the
    // loop.
    DeviceGroup* const saved = std::exchange(CurrGroup, &group);
    for (const Case& c : cases) {
        // Assigning a fresh list replaces the previous case's devices, so no marks carry over from
        // one case to the next.
        group.Devices = MakeList(c.devices);
        MarkSummary marks = SummarizeMarks();
        EXPECT_EQ(RuleHolds(SensitivityRule::AnyMarked, marks), c.any) << c.name;
        EXPECT_EQ(RuleHolds(SensitivityRule::OneMarked, marks), c.one) << c.name;
        EXPECT_EQ(RuleHolds(SensitivityRule::LanMarked, marks), c.lan) << c.name;
        EXPECT_EQ(RuleHolds(SensitivityRule::Uploadable, marks), c.upload) << c.name;
    }
    CurrGroup = saved;
}

// The popup menu's rule for one device: the monitor and the terminal need
// an IP address, whatever else the device has.
TEST(Sensitivity, DeviceRulesFromTheAddress)
{
    struct Case {
        const char* name;
        const char* address;
        const char* port;
        bool lan;
    };
    const Case cases[] = {
        {"LAN", "10.0.0.7", "", true},
        {"serial", "", "/dev/ttyS1", false},
        {"LAN with a port too", "10.0.0.7", "/dev/ttyS1", true},
    };
    for (const Case& c : cases) {
        // A plain InfoStruct is enough here, since these rules are decided by the address and port
        // alone.
        InfoStruct d;
        d.IPAddress = c.address;
        d.Port = c.port;
        EXPECT_TRUE(DeviceRuleHolds(DeviceRule::AnyDevice, d)) << c.name;
        EXPECT_EQ(DeviceRuleHolds(DeviceRule::LanDevice, d), c.lan) << c.name;
    }
}

// Copies the marked flags as ints, so expected patterns can be written as 0/1 vectors.
std::vector<int> Marks(const std::vector<DevicePtr>& list)
{
    std::vector<int> marks;
    for (const DevicePtr& d : list)
        marks.push_back(d->Marked);
    return marks;
}

// MarkAllDevices reports whether any mark changed. An empty list and a second call on an already
// fully marked list both return false.
TEST(Marking, MarkAllChangesOnlyWhatIsUnmarked)
{
    std::vector<DevicePtr> empty;
    EXPECT_FALSE(MarkAllDevices(empty));
    auto list = MakeList({{true, true}, {false, false}, {true, true}});
    EXPECT_TRUE(MarkAllDevices(list));
    EXPECT_EQ(Marks(list), (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(MarkAllDevices(list));
}

// Inverting flips every mark, so any non-empty list reports a change. Inverting twice restores the
// original pattern, 1,0,0 here.
TEST(Marking, InvertTwiceRestores)
{
    std::vector<DevicePtr> empty;
    EXPECT_FALSE(InvertDeviceMarks(empty));
    auto list = MakeList({{true, true}, {false, false}, {false, true}});
    EXPECT_TRUE(InvertDeviceMarks(list));
    EXPECT_EQ(Marks(list), (std::vector<int>{0, 1, 1}));
    EXPECT_TRUE(InvertDeviceMarks(list));
    EXPECT_EQ(Marks(list), (std::vector<int>{1, 0, 0}));
}

// The result is the pointer held in the list, compared by identity with list[1]. When nothing is
// marked the result is nullptr.
TEST(Marking, FirstMarkedInListOrder)
{
    auto none = MakeList({{false, true}, {false, false}});
    EXPECT_EQ(FirstMarkedDevice(none), nullptr);
    auto list = MakeList({{false, true}, {true, false}, {true, true}});
    EXPECT_EQ(FirstMarkedDevice(list), list[1]);
}

}  // namespace

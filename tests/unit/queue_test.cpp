// The marked-device queue with a timer that the test fires by hand.
#include "device/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "tests/unit/fake_timer.h"
#include "ui/wiring.h"
#include "util/settings.h"

namespace {

class Queue : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        timer.Install();
        ProgramSettings().AckErase = 0;
    }
    void TearDown() override
    {
        StartMarkedQueue(nullptr);
        ProgramStateTest::TearDown();
    }

    DevicePtr Add(const std::string& name, bool marked)
    {
        DevicePtr d = CreateInfoStruct();
        d->Name = name;
        d->CheckOnAdd = 0;
        d->Marked = marked;
        AddDevice(d, false);
        return d;
    }

    // An operation that records its device and keeps its token, so that the
    // test decides when the operation's own part is done.
    DeviceOperation Recorder()
    {
        return [this](const DevicePtr& d, QueueToken token) {
            ran.push_back(d->NameText());
            tokens.push_back(token);
        };
    }

    FakeTimer timer;
    std::vector<std::string> ran;
    std::vector<QueueToken> tokens;
};

TEST_F(Queue, ThreeMarkedDevicesOneAfterTheOther)
{
    Add("A", true);
    Add("x", false);
    Add("B", true);
    Add("C", true);
    QueueToken start = StartMarkedQueue(Recorder());
    EXPECT_EQ(MarkedQueueCount(), 3);
    EXPECT_TRUE(timer.due.empty());  // starting fills the queue only
    EXPECT_EQ(NextMarkedDevice(start), 1);
    ASSERT_EQ(timer.due.size(), 1u);
    EXPECT_EQ(timer.due[0].first, 1u);
    EXPECT_TRUE(ran.empty());

    for (const char* expected : {"A", "B", "C"}) {
        EXPECT_EQ(timer.FireAll(), 1);
        ASSERT_EQ(ran.back(), expected);
        // Nothing further runs until the operation's own part is done.
        EXPECT_EQ(timer.FireAll(), 0);
        NextMarkedDevice(tokens.back());
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(MarkedQueueCount(), 0);
    EXPECT_FALSE(MarkedQueueBusy());  // the last call emptied it
    EXPECT_TRUE(timer.due.empty());
}

TEST_F(Queue, AtMost128DevicesInListOrder)
{
    for (int i = 0; i < 200; ++i)
        Add("d" + std::to_string(i), true);
    // Each operation goes on at once, as configuring does.
    NextMarkedDevice(StartMarkedQueue([this](const DevicePtr& d, QueueToken token) {
        ran.push_back(d->NameText());
        NextMarkedDevice(token);
    }));
    EXPECT_EQ(MarkedQueueCount(), kMarkedQueueSize);
    while (timer.FireAll() > 0) {
    }
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kMarkedQueueSize));
    EXPECT_EQ(ran.front(), "d0");
    EXPECT_EQ(ran.back(), "d127");
}

TEST_F(Queue, OnlyTheRunningStepsTokenGoesOnOnce)
{
    for (const char* n : {"A", "B", "C", "D"})
        Add(n, true);
    QueueToken start = StartMarkedQueue(Recorder());
    NextMarkedDevice(start);
    timer.FireAll();
    ASSERT_EQ(ran, (std::vector<std::string>{"A"}));

    // Outside the queue (popup menu, monitor), the start token again, a
    // second call for the same step: none of them goes on.
    EXPECT_EQ(NextMarkedDevice(QueueToken()), 0);
    EXPECT_EQ(NextMarkedDevice(start), 0);
    EXPECT_EQ(NextMarkedDevice(tokens[0]), 1);
    EXPECT_EQ(NextMarkedDevice(tokens[0]), 0);
    timer.FireAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(NextMarkedDevice(tokens[0]), 0);  // A's token stays stale
    EXPECT_TRUE(timer.due.empty());
    EXPECT_EQ(MarkedQueueCount(), 2);

    // A new batch replaces the old one: B's token and a step the old batch
    // had scheduled are both dead.
    NextMarkedDevice(tokens[1]);
    ASSERT_EQ(timer.due.size(), 1u);
    std::vector<std::string> second;
    QueueToken other = StartMarkedQueue([&](const DevicePtr& d, QueueToken t) {
        second.push_back(d->NameText());
        NextMarkedDevice(t);
    });
    timer.FireAll();  // the old batch's step
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(NextMarkedDevice(tokens[1]), 0);
    NextMarkedDevice(other);
    while (timer.FireAll() > 0) {
    }
    EXPECT_EQ(second, (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(Queue, ErasedDevicesArePassedOverNoMarksNothingRuns)
{
    DevicePtr a = Add("A", true);
    DevicePtr b = Add("B", true);
    Add("C", true);
    NextMarkedDevice(StartMarkedQueue(Recorder()));
    RemoveDevice(b);
    timer.FireAll();
    NextMarkedDevice(tokens.back());
    timer.FireAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "C"}));

    for (const DevicePtr& d : CurrGroup->Devices)
        d->Marked = 0;
    ran.clear();
    EXPECT_EQ(NextMarkedDevice(StartMarkedQueue(Recorder())), 0);
    EXPECT_FALSE(MarkedQueueBusy());
    EXPECT_TRUE(timer.due.empty());
}

TEST_F(Queue, BatchEntriesAndErase)
{
    Add("A", true);
    Add("B", false);
    Add("C", true);
    // Operations that are not provided do nothing.
    ConfigureMarked();
    EXPECT_FALSE(MarkedQueueBusy());

    std::vector<std::string> configured;
    TestMarkedOperations().configureDevice = [&](const DevicePtr& d, QueueToken t) {
        configured.push_back(d->NameText());
        NextMarkedDevice(t);
    };
    ConfigureMarked();
    while (timer.FireAll() > 0) {
    }
    EXPECT_EQ(configured, (std::vector<std::string>{"A", "C"}));

    // Erase, confirmed each time: the queue goes on from the confirmation.
    ProgramSettings().AckErase = 1;
    int asked = 0;
    TestDeviceList().confirmErase = [&](const InfoStruct&) { ++asked; };
    EraseMarked();
    timer.FireAll();
    EXPECT_EQ(asked, 1);
    // An erase from the popup menu meanwhile does not move the batch on.
    EraseDeviceOperation(CurrGroup->Devices[1], QueueToken());
    EraseAckCancel();
    timer.FireAll();
    EXPECT_EQ(asked, 3);
    EraseAckOK();
    EXPECT_EQ(timer.FireAll(), 0);
    std::vector<std::string> left;
    for (const DevicePtr& d : CurrGroup->Devices)
        left.push_back(d->NameText());
    EXPECT_EQ(left, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(MarkedQueueBusy());
}

TEST_F(Queue, AnyMarkedUploadable)
{
    struct Case {
        eDevState state;
        int configStatus;
        bool marked;
        bool uploadable;
    };
    const Case cases[] = {
        {eDevState_Ok, 0, true, true},          {eDevState_Ok, 0x100, true, false},
        {eDevState_Ok, 0x120, true, false},     {eDevState_Bad, 0x100, true, true},
        {eDevState_Unconfigured, 0x100, true, true}, {eDevState_Ok, 0, false, false},
    };
    for (const Case& c : cases) {
        InitDeviceGroups();
        DevicePtr d = Add("x", c.marked);
        d->State = c.state;
        d->ConfigStatus = c.configStatus;
        EXPECT_EQ(AnyMarkedUploadable(), c.uploadable) << c.state << " " << c.configStatus << " " << c.marked;
    }
    InitDeviceGroups();
    Add("a", true)->ConfigStatus = 0x100;
    CurrGroup->Devices[0]->State = eDevState_Ok;
    EXPECT_FALSE(AnyMarkedUploadable());
    Add("b", true)->State = eDevState_Ok;
    EXPECT_TRUE(AnyMarkedUploadable());
}

}  // namespace

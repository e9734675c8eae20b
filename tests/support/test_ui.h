/*
 * Lets a test take over single members of four device-layer interfaces while every other member
 * still reaches the implementation underneath. Each Test*Ui class derives from its interface and
 * holds one std::function per member it can take over, plus a before pointer; each override runs
 * its procedure when set and otherwise forwards through before. Each getter keeps one
 * function-local static object and hands it to InFront with the slot's getter, its setter and a
 * captureless lambda that empties the procedures. A test calls the getter first and assigns
 * procedures afterwards, since only the getter puts the object into the slot.
 */
#pragma once
// The device layer's upward interfaces for a test, as procedures to set.
// Each getter installs its object in the interface's slot, unless it is
// installed already, and returns it.  A member whose procedure the test set
// runs it; one left empty goes on to the implementation that was installed
// before (the wiring's, else the base class's).  ResetProgramState empties
// the procedures.
#include <functional>
#include <string>
#include <utility>

#include "device/device.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "tests/support/program_state.h"

namespace test_ui {

// Installs ui in front of what is installed now, and once has its
// procedures emptied by every reset.
template <typename Interface, typename Test>
Test& InFront(Test& ui, Interface& (*current)(), void (*install)(Interface*), void (*reset)())
{
    // AddStateReset ignores a pointer it already holds, so calling the getter before every use
    // registers the emptying lambda only once; that lambda clears the procedures and never touches
    // before.
    AddStateReset(reset);
    Interface& now = current();
    // When the slot already holds ui, before keeps its earlier value, so ui never forwards to
    // itself; when the slot holds anything else, ui goes back in front of that occupant and
    // forwards to it from then on.
    if (&now != &ui) {
        ui.before = &now;
        install(&ui);
    }
    return ui;
}

}  // namespace test_ui

class TestDeviceListUi : public DeviceListUi {
public:
    // The question alone: the test answers with EraseAckOK or EraseAckCancel.
    std::function<void(const InfoStruct& device)> confirmErase;
    // Set by InFront to what the slot held when ui was installed; every member whose procedure is
    // empty, and every member without one, calls through it.
    DeviceListUi* before = nullptr;

    void ConfirmErase(const InfoStruct& device, std::function<void()> ok, std::function<void()> cancel) override
    {
        // With confirmErase set, ok and cancel are dropped here, so nothing goes on until the test
        // answers.
        if (confirmErase)
            confirmErase(device);
        else
            before->ConfirmErase(device, std::move(ok), std::move(cancel));
    }
};

inline TestDeviceListUi& TestDeviceList()
{
    static TestDeviceListUi ui;
    return test_ui::InFront<DeviceListUi>(ui, DeviceListBoxes, SetDeviceListUi, [] { ui.confirmErase = nullptr; });
}

class TestGroupTreeUi : public GroupTreeUi {
public:
    std::function<void(DeviceGroup& group)> buildGroupTree;
    std::function<void(DeviceGroup& group)> selectGroup;
    std::function<bool(const DeviceGroup& group)> groupEntryExpanded;
    GroupTreeUi* before = nullptr;

    void BuildGroupTree(DeviceGroup& group) override
    {
        if (buildGroupTree)
            buildGroupTree(group);
        else
            before->BuildGroupTree(group);
    }
    // A set selectGroup always counts as a successful selection: the result is true without asking
    // before.
    bool SelectGroup(DeviceGroup& group) override
    {
        if (!selectGroup)
            return before->SelectGroup(group);
        selectGroup(group);
        return true;
    }
    // No procedure exists for this member, so it always forwards.
    void DestroyGroupEntry(DeviceGroup& group) override { before->DestroyGroupEntry(group); }
    bool GroupEntryExpanded(const DeviceGroup& group) override
    {
        return groupEntryExpanded ? groupEntryExpanded(group) : before->GroupEntryExpanded(group);
    }
};

inline TestGroupTreeUi& TestGroupTree()
{
    static TestGroupTreeUi ui;
    return test_ui::InFront<GroupTreeUi>(ui, GroupTree, SetGroupTreeUi, [] {
        ui.buildGroupTree = nullptr;
        ui.selectGroup = nullptr;
        ui.groupEntryExpanded = nullptr;
    });
}

class TestDeviceWorkUi : public DeviceWorkUi {
public:
    std::function<SysinfoResult(const DevicePtr& device, std::string& text, int timeout)> requestSysinfo;
    std::function<void(unsigned long ms, WorkProc proc)> addWorkTimer;
    DeviceWorkUi* before = nullptr;

    SysinfoResult RequestSysinfo(const DevicePtr& device, std::string& text, int timeout) override
    {
        return requestSysinfo ? requestSysinfo(device, text, timeout) : before->RequestSysinfo(device, text, timeout);
    }
    // Setting addWorkTimer also makes HasWorkTimer report true, so a caller that checks for a
    // timer before adding one reaches the test's procedure even when before has none.
    bool HasWorkTimer() const override { return addWorkTimer ? true : before->HasWorkTimer(); }
    void AddWorkTimer(unsigned long ms, WorkProc proc) override
    {
        if (addWorkTimer)
            addWorkTimer(ms, std::move(proc));
        else
            before->AddWorkTimer(ms, std::move(proc));
    }
    // Window service is always left to before.
    bool ServesWindows() const override { return before->ServesWindows(); }
    void ServeWindows() override { before->ServeWindows(); }
};

inline TestDeviceWorkUi& TestDeviceWork()
{
    static TestDeviceWorkUi ui;
    return test_ui::InFront<DeviceWorkUi>(ui, DeviceWork, SetDeviceWorkUi, [] {
        ui.requestSysinfo = nullptr;
        ui.addWorkTimer = nullptr;
    });
}

class TestMarkedOperationUi : public MarkedOperationUi {
public:
    DeviceOperation propertiesOfDevice;
    DeviceOperation saveConfigOfDevice;
    DeviceOperation restoreConfigOfDevice;
    DeviceOperation startWizard;
    DeviceOperation configureDevice;
    DeviceOperation printDevice;
    MarkedOperationUi* before = nullptr;

    bool Provides(Operation operation) const override
    {
        // A set procedure answers true for its operation; an empty one, or an operation Own does
        // not map, defers to before.
        const DeviceOperation* own = Own(operation);
        return own && *own ? true : before->Provides(operation);
    }
    void PropertiesOfDevice(const DevicePtr& device, QueueToken token) override
    {
        Run(propertiesOfDevice, &MarkedOperationUi::PropertiesOfDevice, device, token);
    }
    void SaveConfigOfDevice(const DevicePtr& device, QueueToken token) override
    {
        Run(saveConfigOfDevice, &MarkedOperationUi::SaveConfigOfDevice, device, token);
    }
    void RestoreConfigOfDevice(const DevicePtr& device, QueueToken token) override
    {
        Run(restoreConfigOfDevice, &MarkedOperationUi::RestoreConfigOfDevice, device, token);
    }
    void StartWizard(const DevicePtr& device, QueueToken token) override
    {
        Run(startWizard, &MarkedOperationUi::StartWizard, device, token);
    }
    void ConfigureDevice(const DevicePtr& device, QueueToken token) override
    {
        Run(configureDevice, &MarkedOperationUi::ConfigureDevice, device, token);
    }
    void PrintDevice(const DevicePtr& device, QueueToken token) override
    {
        Run(printDevice, &MarkedOperationUi::PrintDevice, device, token);
    }

private:
    // Maps each of the six Operation values to its member; any other value gives nullptr.
    const DeviceOperation* Own(Operation operation) const
    {
        switch (operation) {
        case kProperties: return &propertiesOfDevice;
        case kSaveConfig: return &saveConfigOfDevice;
        case kRestoreConfig: return &restoreConfigOfDevice;
        case kWizard: return &startWizard;
        case kConfigure: return &configureDevice;
        case kPrint: return &printDevice;
        }
        return nullptr;
    }
    // next names the same MarkedOperationUi member that the caller overrides, so an empty
    // procedure dispatches to that member of before rather than back into this object's override.
    void Run(const DeviceOperation& own, void (MarkedOperationUi::*next)(const DevicePtr&, QueueToken),
             const DevicePtr& device, QueueToken token)
    {
        if (own)
            own(device, token);
        else
            (before->*next)(device, token);
    }
};

inline TestMarkedOperationUi& TestMarkedOperations()
{
    static TestMarkedOperationUi ui;
    // Empties all six procedures; the overrides test each one for truth, so an empty one forwards
    // again.
    return test_ui::InFront<MarkedOperationUi>(ui, MarkedOperations, SetMarkedOperationUi, [] {
        ui.propertiesOfDevice = nullptr;
        ui.saveConfigOfDevice = nullptr;
        ui.restoreConfigOfDevice = nullptr;
        ui.startWizard = nullptr;
        ui.configureDevice = nullptr;
        ui.printDevice = nullptr;
    });
}

/*
 * Fills the display-free interface slots. QueueSteps serves the batch queue's save, restore,
 * wizard and configure steps, and gives each step a callback that moves the queue on to the next
 * marked device. The drag check comes from the device list. UnwireCore resets every registered
 * UiSlot and the test seams, and UnsetHooks lists the slots that are still unset.
 */
#include "ui/wiring.h"

#include <functional>

#include "config/configjob.h"
#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/field.h"
#include "config/fieldview.h"
#include "config/helpkey.h"
#include "config/newconf.h"
#include "config/wizardjob.h"
#include "config/wizardrun.h"
#include "device/conftransfer.h"
#include "device/device.h"
#include "device/firmware.h"
#include "device/listfile.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "ui/fileconfig.h"
#include "ui/printjob.h"
#include "ui/upload.h"
#include "util/clock.h"
#include "util/dragids.h"
#include "util/uislot.h"

namespace {

// What ends a step of the queue: the next device.
ConfigStepDone NextOf(QueueToken token)
{
    // The token is captured by value, so the step can end long after this call has returned;
    // calling the lambda advances the queue with that same token.
    return [token] { NextMarkedDevice(token); };
}

}  // namespace

bool QueueSteps::Provides(Operation operation) const
{
    // Only these four operations; ProgramQueueSteps adds properties and print on top of this
    // answer.
    return operation == kSaveConfig || operation == kRestoreConfig || operation == kWizard ||
           operation == kConfigure;
}

void QueueSteps::SaveConfigOfDevice(const DevicePtr& device, QueueToken token)
{
    SaveConfigStep(device, NextOf(token));
}

void QueueSteps::RestoreConfigOfDevice(const DevicePtr& device, QueueToken token)
{
    RestoreConfigStep(device, NextOf(token));
}

void QueueSteps::StartWizard(const DevicePtr& device, QueueToken token)
{
    ::StartWizard(device, NextOf(token));
}

void QueueSteps::ConfigureDevice(const DevicePtr& device, QueueToken token)
{
    ::ConfigureDevice(device, NextOf(token));
}

void WireQueueSteps()
{
    // A function-local static, so the installed pointer stays valid for the program's life, and a
    // second call installs the same object again.
    static QueueSteps steps;
    SetMarkedOperationUi(&steps);
}

void WireDeviceDrags()
{
    SetDragDeviceCheck(&DeviceListDragCheck());
}

void UnwireCore()
{
    for (UiSlotBase* slot : UiSlots())
        slot->Reset();
    // The test seams: the machine's own files, clock and message output.
    UseListFileOpener(nullptr);
    SetDescMessageSink(nullptr);
    SetProgramClock(nullptr);
}

std::vector<std::string> UnsetHooks()
{
    std::vector<std::string> unset;
    for (const UiSlotBase* slot : UiSlots())
        if (!slot->Installed())
            unset.push_back(slot->Name());
    return unset;
}

#include "device/queue.h"

#include <utility>
#include <vector>

#include "device/worktimer.h"
#include "util/uislot.h"

static void MarkedQueueStep();

namespace {

UiSlot<MarkedOperationUi> g_ui{"MarkedOperationUi"};

}  // namespace

MarkedOperationUi& MarkedOperations()
{
    return g_ui.Get();
}

void SetMarkedOperationUi(MarkedOperationUi* ui)
{
    g_ui.Install(ui);
}

class MarkedQueueAccess {
public:
    static QueueToken NewToken()
    {
        static unsigned long last = 0;
        return QueueToken(++last);
    }
};

namespace {

struct MarkedQueue {
    std::vector<DevicePtr> devices;  // in list order
    std::size_t next = 0;
    int count = 0;                   // devices still to run
    DeviceOperation operation;
    QueueToken current;              // the token that may go on, once
    unsigned long scheduledStep = 0; // the step a timer waits to run, 0: none
};

MarkedQueue Q;
unsigned long g_lastStep = 0;

// The token of the erase that the queue started and that waits for its
// confirmation.
QueueToken g_eraseToken;

void Clear()
{
    Q.devices.clear();
    Q.next = 0;
    Q.count = 0;
    Q.operation = nullptr;
    Q.scheduledStep = 0;
}

void RunBatch(const DeviceOperation& operation)
{
    NextMarkedDevice(StartMarkedQueue(operation));
}

// A batch of one of the operations that other modules provide; nothing
// happens when it is not provided.
void RunProvided(MarkedOperationUi::Operation operation,
                 void (MarkedOperationUi::*run)(const DevicePtr& device, QueueToken token))
{
    if (!MarkedOperations().Provides(operation))
        return;
    RunBatch([run](const DevicePtr& device, QueueToken token) { (MarkedOperations().*run)(device, token); });
}

}  // namespace

QueueToken StartMarkedQueue(DeviceOperation operation)
{
    Clear();
    Q.operation = std::move(operation);
    Q.devices = MarkedDevices();
    if (Q.devices.size() > kMarkedQueueSize)
        Q.devices.resize(kMarkedQueueSize);
    Q.count = static_cast<int>(Q.devices.size());
    Q.current = MarkedQueueAccess::NewToken();
    return Q.current;
}

int NextMarkedDevice(QueueToken token)
{
    if (!token || token != Q.current)
        return 0;
    Q.current = QueueToken();
    if (Q.count <= 0 || !Q.operation) {
        Clear();
        return 0;
    }
    unsigned long step = ++g_lastStep;
    Q.scheduledStep = step;
    if (!DeviceWork().HasWorkTimer()) {
        Q.scheduledStep = 0;
        MarkedQueueStep();
        return 1;
    }
    DeviceWork().AddWorkTimer(1, [step] {
        if (Q.scheduledStep != step)
            return;  // the batch was replaced meanwhile
        Q.scheduledStep = 0;
        MarkedQueueStep();
    });
    return 1;
}

// Takes the next device off the queue and runs the operation on it.  A device
// that has been erased meanwhile is passed over.
static void MarkedQueueStep()
{
    while (Q.count > 0 && Q.next < Q.devices.size()) {
        DevicePtr device = Q.devices[Q.next++];
        --Q.count;
        if (device->Removed)
            continue;
        QueueToken token = MarkedQueueAccess::NewToken();
        Q.current = token;
        // A copy: the operation may start a new batch, which replaces it.
        DeviceOperation operation = Q.operation;
        operation(device, token);
        return;
    }
    Clear();
}

std::vector<DevicePtr> MarkedDevices()
{
    std::vector<DevicePtr> marked;
    if (CurrGroup)
        for (const DevicePtr& d : CurrGroup->Devices)
            if (d->Marked)
                marked.push_back(d);
    return marked;
}

int MarkedQueueCount()
{
    return Q.count;
}

bool MarkedQueueBusy()
{
    return static_cast<bool>(Q.operation);
}

bool AnyMarkedUploadable()
{
    for (const DevicePtr& d : MarkedDevices())
        if (d->State != eDevState_Ok || !(d->ConfigStatus & 0x100))
            return true;
    return false;
}

// ---- Batch entries ------------------------------------------------------------

void EraseDeviceOperation(const DevicePtr& device, QueueToken token)
{
    // The device list keeps one erase waiting for its confirmation; an erase
    // from outside a batch must not take the batch's token away.
    if (token)
        g_eraseToken = token;
    EraseDevice(device);
}

void EraseMarked()
{
    RunBatch(EraseDeviceOperation);
}

void PropertiesOfMarked()
{
    RunProvided(MarkedOperationUi::kProperties, &MarkedOperationUi::PropertiesOfDevice);
}

void SaveConfigOfMarked()
{
    RunProvided(MarkedOperationUi::kSaveConfig, &MarkedOperationUi::SaveConfigOfDevice);
}

void RestoreConfigOfMarked()
{
    RunProvided(MarkedOperationUi::kRestoreConfig, &MarkedOperationUi::RestoreConfigOfDevice);
}

void AssistMarked()
{
    RunProvided(MarkedOperationUi::kWizard, &MarkedOperationUi::StartWizard);
}

void ConfigureMarked()
{
    RunProvided(MarkedOperationUi::kConfigure, &MarkedOperationUi::ConfigureDevice);
}

void PrintMarked()
{
    RunProvided(MarkedOperationUi::kPrint, &MarkedOperationUi::PrintDevice);
}

void NextAfterErase()
{
    NextMarkedDevice(std::exchange(g_eraseToken, QueueToken()));
}

void ResetMarkedQueue()
{
    Clear();
    Q.current = QueueToken();
    g_eraseToken = QueueToken();
}

#pragma once
// The marked-device queue: operations that open a dialog or run a transfer
// are done for the marked devices of the current group one device after the
// other.  A batch copies the marked devices (in list order, at most 128) into
// the queue; a 1 ms timer runs the operation on the next one, and the
// operation asks for the next device with NextMarkedDevice once its own part
// is done.
//
// Every step hands its operation a token, and NextMarkedDevice goes on only
// for the token of the step that is running, once.  An operation started
// outside a batch (the popup menu, the monitor) gets the empty token, so its
// call of NextMarkedDevice changes nothing; a second call for the same step,
// or a call from a batch that a new one has replaced, changes nothing either.
#include <functional>
#include <vector>

#include "device/device.h"

inline constexpr int kMarkedQueueSize = 128;

class QueueToken {
public:
    QueueToken() = default;
    explicit operator bool() const { return value_ != 0; }
    bool operator==(const QueueToken&) const = default;

private:
    friend class MarkedQueueAccess;
    explicit QueueToken(unsigned long value) : value_(value) {}
    unsigned long value_ = 0;
};

// An operation of a batch: the device, and the token to hand back to
// NextMarkedDevice when its own part is done.
using DeviceOperation = std::function<void(const DevicePtr& device, QueueToken token)>;

// Fills the queue from the marked devices of the current group and remembers
// the operation; it starts nothing.  Whatever the queue held is dropped.
// Returns the token for the first NextMarkedDevice.
QueueToken StartMarkedQueue(DeviceOperation operation);

// For the running step's token: schedules the next step by a 1 ms timer and
// returns 1 while a device is left, else empties the queue and returns 0.
// Any other token: nothing happens, 0.
int NextMarkedDevice(QueueToken token);

// The marked devices of the current group, in list order.
std::vector<DevicePtr> MarkedDevices();

// Devices still to run.
int MarkedQueueCount();
// True while a batch is under way (an operation remembered).
bool MarkedQueueBusy();

// True when at least one marked device of the current group could take a
// firmware upload: it is not ok (its configuration status is not known), or
// its configuration status lacks 0x100.
bool AnyMarkedUploadable();

// ---- Batch entries ------------------------------------------------------------

// The operations that other modules provide, installed by the wiring
// (ui/wiring.h).  Each is run for one device of a batch with the step's
// token, and hands it to NextMarkedDevice once its own part is done.  The
// base class provides none: a batch entry whose operation is not provided
// does nothing (Provides).
class MarkedOperationUi {
public:
    enum Operation { kProperties, kSaveConfig, kRestoreConfig, kWizard, kConfigure, kPrint };
    virtual ~MarkedOperationUi() = default;
    // Whether the operation is there to be run.
    virtual bool Provides(Operation operation) const { return false; }
    virtual void PropertiesOfDevice(const DevicePtr& device, QueueToken token) {}     // the properties dialog
    virtual void SaveConfigOfDevice(const DevicePtr& device, QueueToken token) {}     // configuration-file dialog, saving
    virtual void RestoreConfigOfDevice(const DevicePtr& device, QueueToken token) {}  // configuration-file dialog, restoring
    virtual void StartWizard(const DevicePtr& device, QueueToken token) {}            // the setup wizard
    virtual void ConfigureDevice(const DevicePtr& device, QueueToken token) {}        // the configuration dialog
    virtual void PrintDevice(const DevicePtr& device, QueueToken token) {}            // the print dialog
};

MarkedOperationUi& MarkedOperations();
// Installs ui (not owned; nullptr: the base class again).
void SetMarkedOperationUi(MarkedOperationUi* ui);

// Erasing as a batch operation: the device list's erase, which goes on with
// the queue once it is confirmed or cancelled.
void EraseDeviceOperation(const DevicePtr& device, QueueToken token);

void EraseMarked();
void PropertiesOfMarked();
void SaveConfigOfMarked();
void RestoreConfigOfMarked();
void AssistMarked();
void ConfigureMarked();
void PrintMarked();

// The device list's erase has ended (confirmed or cancelled): the batch
// erase goes on with its next device (the device list calls it).
void NextAfterErase();

// Drops the batch under way and the erase waiting for its confirmation, as
// at start.  Steps and tokens keep counting, so that a step timer or token
// of the dropped batch never matches a later one.
void ResetMarkedQueue();

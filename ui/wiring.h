#pragma once
// Where the program's modules are plugged together.  A module declares what
// it calls in other modules (an interface slot with a display-free default,
// the program clock); the functions here, and those of wiring_x.h for the
// widget side, are the only ones that fill them.  main calls WireProgram
// once; a test wires the parts it drives.
//
// This half needs no display: the batch queue's steps that open no window
// of their own making.
#include <string>
#include <vector>

#include "device/queue.h"

// The queue's configure and wizard steps (each ends once its dialog is up)
// and the configuration files' save and restore steps.  The properties and
// print steps are the widget side's (ProgramQueueSteps, wiring_x.h).
class QueueSteps : public MarkedOperationUi {
public:
    bool Provides(Operation operation) const override;
    void SaveConfigOfDevice(const DevicePtr& device, QueueToken token) override;
    void RestoreConfigOfDevice(const DevicePtr& device, QueueToken token) override;
    void StartWizard(const DevicePtr& device, QueueToken token) override;
    void ConfigureDevice(const DevicePtr& device, QueueToken token) override;
};

// Installs the queue steps above alone (a test without the dialogs).
void WireQueueSteps();

// The device drags' check: the device list's.
void WireDeviceDrags();

// Puts every interface slot back to its default (an entry that
// does nothing, the interface's base class: no boxes), and the test seams
// to the machine's own (the system clock, the real files).
void UnwireCore();

// The names of the interfaces that are not set (every UiSlot of the
// program, util/uislot.h); empty once the program is wired.
std::vector<std::string> UnsetHooks();

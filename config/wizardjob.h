#pragma once
// The setup wizard as an operation on a device: the configuration is read
// (a device that is not ready is checked first, as for configuring), the
// wizards that apply to the device are offered in the wizard's dialog, and
// Finish writes the final text the configure job's way (SendConfiguration):
// after a waiting transfer, with the progress box, the error box and the
// last page again when the write fails, and, after a success, the new
// password and address in the record and a check of the device.
//
// The step of the marked-device queue ends once the wizard's dialog is up
// (or the device was left out, or no wizard applies): several wizards can
// be open at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/configjob.h"
#include "config/wizardrun.h"
#include "device/device.h"

// What the wizard shows besides its dialog's pages.  The base class runs
// without a display: no box, the run's own view, no boxes while a body is
// read.
class WizardJobUi {
public:
    virtual ~WizardJobUi() = default;
    // The warning that no wizard applies to the device (nowizmsg with the
    // full device name); its OK does nothing.
    virtual void ShowNoWizard(const std::string& text) {}
    // The dialog of a run; nullptr: the run's view that shows nothing.
    virtual std::unique_ptr<WizardView> MakeView(WizardRun& run) { return nullptr; }
    // The wait box and the error box of reading a body.
    virtual WizardParseHooks ParseHooks() { return {}; }
};

WizardJobUi& WizardJobBoxes();
// Installs ui (not owned; nullptr: the base class again).
void SetWizardJobUi(WizardJobUi* ui);

// Starts the wizard for the device; done is called once, when the step has
// ended for the queue: the dialog is up, the box says that no wizard
// applies, the read failed, or the device is not ready after its check.
void StartWizard(const DevicePtr& device, ConfigStepDone done = {});
// The read's continuation: opens the run with the wizard's dialog, or shows
// the box when no wizard applies (nullptr then).
WizardRun* ContWizard(const DevicePtr& device, const std::string& text);

/*
 * Links a device's configuration read to a wizard run, and the run's finish to the configuration
 * write. StartWizard reads the configuration and passes the text to ContWizard. ContWizard builds
 * a WizardRunSetup from the installed UI (its view factory and parse hooks), the host's address
 * and WriteWizardConfig as the finish, then opens the run or shows the no-wizard box. One UI slot
 * serves every run and is replaced with SetWizardJobUi. WriteWizardConfig asks before writing and
 * reports the outcome through the run's done callback.
 */
#include "config/wizardjob.h"

#include "config/catalog.h"
#include "device/conftransfer.h"

#include "util/format_check.h"
#include "util/resources.h"
#include "util/uislot.h"

static void WriteWizardConfig(WizardRun& run, const std::string& text, WizardWriteDone done);

namespace {

UiSlot<WizardJobUi> g_ui{"WizardJobUi"};

}  // namespace

WizardJobUi& WizardJobBoxes()
{
    return g_ui.Get();
}

void SetWizardJobUi(WizardJobUi* ui)
{
    g_ui.Install(ui);
}

void StartWizard(const DevicePtr& device, ConfigStepDone done)
{
    // The read's completion ends the step, after the continuation has shown
    // the dialog or the box.
    ReadConfigWhenReady(
        device, [](const DevicePtr& d, const std::string& text) { ContWizard(d, text); }, std::move(done));
}

WizardRun* ContWizard(const DevicePtr& device, const std::string& text)
{
    WizardJobUi& ui = WizardJobBoxes();
    WizardRunSetup setup;
    // The eth0 interface wins; failing that, the interface on the device's subnet; failing both,
    // the empty string.
    setup.HostAddress = ChooseHostAddress(ListHostInterfaces(),
                                          device->IPAddress);
    // The installed UI may return nullptr (the base class always does); the run then gets a base
    // WizardView, which shows nothing.
    setup.MakeView = [&ui](WizardRun& run) -> std::unique_ptr<WizardView> {
        if (auto view = ui.MakeView(run))
            return view;
        return std::make_unique<WizardView>();
    };
    setup.Finish = WriteWizardConfig;
    setup.ParseHooks = ui.ParseHooks();
    WizardRun* run = OpenWizard(device, text, std::move(setup));
    if (!run)
        ui.ShowNoWizard(NamingLibraryFolder(FormatText(AppRes.nowizmsg, device->FullDeviceName.c_str())));
    return run;
}

// The run's finish: the final text goes to the device.
static void WriteWizardConfig(WizardRun& run, const std::string& text, WizardWriteDone done)
{
    auto write = std::make_shared<ConfigWrite>();
    write->Device = run.Device;
    write->Text = text;
    write->NewPassword = run.NewPassword;
    write->IPAddrs = run.IPAddrs;
    // Done is shared by two paths: the write's completion and a cancelled question. Whichever path
    // fires calls it, and only when it is non-empty.
    auto ended = std::make_shared<WizardWriteDone>(std::move(done));
    write->Written = [ended](bool ok) {
        if (*ended)
            (*ended)(ok);
    };
    // Cancel in the question: nothing written, the last page again.
    AskBeforeWrite(
        run.Device, [write] { SendConfiguration(std::move(*write)); },
        [ended] {
            if (*ended)
                (*ended)(false);
        });
}

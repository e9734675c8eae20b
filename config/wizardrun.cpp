#include "config/wizardrun.h"

#include "config/dialog.h"

WizardRun::WizardRun(DevicePtr device)
    : Device(std::move(device)), View(std::make_unique<WizardView>()), alive_(std::make_shared<bool>(true))
{
}

WizardRun::~WizardRun()
{
    *alive_ = false;
}

void WizardRun::Select(int index)
{
    Selected = index;
}

bool WizardRun::GetWizardSelection()
{
    return false;
}

void WizardRun::SetState(int n)
{
    State = n;
}

WizardPage* WizardRun::GetWizardPage(int index) const
{
    if (index < 0 || index >= static_cast<int>(Pages.size()))
        return nullptr;
    return Pages[static_cast<std::size_t>(index)].get();
}

void WizardRun::Forward() {}
void WizardRun::Back() {}
void WizardRun::WizardCancel() {}

std::string WizardRun::FinalText() const
{
    return {};
}

void WizardRun::FinishWizard() {}
void WizardRun::WriteDone(bool) {}

WizardRun* OpenWizard(const DevicePtr&, std::string_view, WizardRunSetup)
{
    return nullptr;
}

std::vector<WizardRun*> OpenWizardRuns()
{
    return {};
}

bool IsWizardOpen(const WizardRun*)
{
    return false;
}

void DestroyWizard(WizardRun&) {}

bool IsConfiguredDevice(const InfoStruct& device)
{
    return !(device.IPAddrText == "0.0.0.0") || !(device.IntranetAddr == "0.0.0.0");
}

std::vector<WizardEntry> OfferedWizards(const InfoStruct&)
{
    return {};
}

int PreselectedWizard(const InfoStruct&, const std::vector<WizardEntry>& entries)
{
    return entries.empty() ? -1 : 0;
}

std::vector<HostInterface> ListHostInterfaces()
{
    return {};
}

std::string ChooseHostAddress(const std::vector<HostInterface>&, const std::string&)
{
    return {};
}

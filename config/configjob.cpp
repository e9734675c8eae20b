#include "config/configjob.h"

#include <algorithm>
#include <arpa/inet.h>

#include "config/catalog.h"
#include "device/conftransfer.h"
#include "device/headers.h"
#include "device/net.h"
#include "device/serial.h"
#include "device/sysinfo.h"
#include "device/tftp.h"
#include "device/worktimer.h"
#include "device/writeconfig.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/secret.h"

PrintDeviceProc StartPrintDeviceDialog;

namespace {

ConfigJobUi g_baseUi;
ConfigJobUi* g_ui = nullptr;
// The open jobs.  Never destroyed: a dialog still open when the program
// exits would otherwise be torn down after the node storage of its tree,
// which other translation units own and may have freed by then.
std::vector<std::unique_ptr<ConfigJob>>& g_jobs = *new std::vector<std::unique_ptr<ConfigJob>>;

void EndJob(ConfigJob& job)
{
    auto it = std::find_if(g_jobs.begin(), g_jobs.end(), [&](const auto& j) { return j.get() == &job; });
    if (it == g_jobs.end())
        return;
    std::unique_ptr<ConfigJob> owned = std::move(*it);
    g_jobs.erase(it);
    Destroy_Config_Dialog(std::move(owned->Dialog));
}

bool IsJobOpen(const ConfigJob* job)
{
    return std::any_of(g_jobs.begin(), g_jobs.end(), [&](const auto& j) { return j.get() == job; });
}

// The failed write's box, then the dialog again with the user's edits.
void WriteFailed(ConfigJob& job, const std::string& error)
{
    ConfigJobBoxes().ShowError(error);
    if (job.NewPassword)
        WipeBytes(job.NewPassword->data(), job.NewPassword->size());
    job.NewPassword.reset();
    job.IPAddrs.clear();
    Popup_Config_Dialog(*job.Dialog);
}

void WriteNow(ConfigJob& job)
{
    DevicePtr device = job.Device;
    static const SNMPNode empty;
    std::string text = WriteConfigText(*device, job.Dialog->SNMPTree ? *job.Dialog->SNMPTree : empty, job.HexIds);
    ConfigJobUi& ui = ConfigJobBoxes();
    ui.PrepareProgress();
    bool ok;
    std::string error;
    {
        TransferScope scope;
        TransferAborted = false;
        if (!device->IsSerial()) {
            // No wait box: the program takes no input until the write ends.
            TftpWaitCallback = nullptr;
            TftpProgressCallback = ShowWriteBytes;
            std::string request = device->Password + "writeconfig";
            ok = TftpPut(device->IPAddress, request, text, device->Timeout) == 1;
            WipeBytes(request.data(), request.size());
            if (!ok)
                error = FormatText(AppRes.tftperrormsg, TftpErrorText.c_str());
        } else {
            SerialLineCallback = ShowWriteLines;
            ok = SerialWriteLines(SerialTarget(*device), "writeconfig", text) == 1;
            SerialLineCallback = nullptr;
            if (!ok)
                error = SerialErrorText;
        }
    }
    WipeBytes(text.data(), text.size());
    ui.HideProgress();
    if (!ok) {
        WriteFailed(job, error);
        return;
    }
    // A device erased while its dialog was open: written, as the user asked,
    // but its record is gone from the lists.
    if (device->Removed) {
        EndJob(job);
        return;
    }
    if (job.NewPassword) {
        WipeBytes(device->Password.data(), device->Password.size());
        device->Password = *job.NewPassword;
    }
    if (auto address = ChooseDeviceAddress(device->IPAddress, job.IPAddrs); address && !device->IsSerial())
        device->IPAddress = *address;
    if (device->ConfigStatus & kRecheckAtOnceStatus) {
        RecheckAfterWrite(job);
    } else if (AddWorkTimer) {
        ConfigJob* pending = &job;
        AddWorkTimer(kRecheckAfterWriteMs, [pending] {
            if (IsJobOpen(pending))
                RecheckAfterWrite(*pending);
        });
    } else {
        RecheckAfterWrite(job);
    }
}

bool IsUnicast(std::uint32_t address)
{
    return address != 0 && address != 0xffffffffu && (address >> 28) != 0xe;
}

}  // namespace

ConfigJob::~ConfigJob()
{
    if (NewPassword)
        WipeBytes(NewPassword->data(), NewPassword->size());
}

void ConfigJobUi::ConfirmPassword(const std::string&, std::function<void(bool)> answer)
{
    answer(false);
}

ConfigJobUi& ConfigJobBoxes()
{
    return g_ui ? *g_ui : g_baseUi;
}

void SetConfigJobUi(ConfigJobUi* ui)
{
    g_ui = ui;
}

std::vector<ConfigJob*> OpenConfigJobs()
{
    std::vector<ConfigJob*> open;
    for (const auto& j : g_jobs)
        open.push_back(j.get());
    return open;
}

void ConfigureDevice(const DevicePtr& device, ConfigStepDone done)
{
    auto read = [device, done] {
        GetConfig(
            device, [](const DevicePtr& d, std::string text) {
                ConfigDevice2(d, text);
                WipeBytes(text.data(), text.size());
            },
            done);
    };
    WhenChecked(device, [done, read](bool ready) mutable {
        if (ready)
            read();
        else
            EndStep(done);
    });
}

ConfigJob* ConfigDevice2(const DevicePtr& device, const std::string& text)
{
    ConfigJobUi& ui = ConfigJobBoxes();
    std::string type, version;
    std::optional<std::string_view> rest = ParseVersionLine(text, type, version);
    if (!rest) {
        ui.ShowError(AppRes.cannotfindverinfmsg);
        return nullptr;
    }
    std::string path = FindDSCFile(type, version, device->FeatureWord);
    if (path.empty()) {
        ui.ShowError(FormatText(AppRes.cannotfinddescfilemsg, type.c_str(), version.c_str()));
        return nullptr;
    }
    auto job = std::make_unique<ConfigJob>();
    job->Device = device;
    job->HexIds = device->HexIds != 0;
    const std::string title = device->NameText().empty() ? device->FullDeviceName : device->NameText();
    job->Dialog = Create_Config_Dialog(path, device->FeatureWord, device->HwMask, true, job->HexIds, &title);
    ConfigJob* open = job.get();
    job->Dialog->OKProc = [open](ConfigDialog& dialog) { WrConfigToDev(dialog, *open); };
    job->Dialog->CancelProc = [open](ConfigDialog& dialog) { CloseConfigJob(dialog, *open); };
    auto tree = std::make_unique<SNMPNode>();
    ParseSNMPText(*rest, *tree, job->HexIds);
    Fill_Config_Dialog(*job->Dialog, std::move(tree));
    g_jobs.push_back(std::move(job));
    Popup_Config_Dialog(*open->Dialog);
    return open;
}

void WrConfigToDev(ConfigDialog& dialog, ConfigJob& job)
{
    Popdown_Config_Dialog(dialog);
    const SNMPNode& tree = *dialog.SNMPTree;
    if (dialog.PasswdField)
        job.NewPassword = GetSNMPValue(tree, dialog.PasswdField->SNMPId);
    job.IPAddrs.clear();
    for (ConfigField* field : dialog.IPFields)
        if (auto value = GetSNMPValue(tree, field->SNMPId))
            job.IPAddrs.push_back(*value);
    if (job.NewPassword && *job.NewPassword != job.Device->Password) {
        ConfigJob* open = &job;
        ConfigJobBoxes().ConfirmPassword(*job.NewPassword, [open](bool ok) {
            if (IsJobOpen(open))
                WriteConfigToDevice(*open, ok);
        });
        return;
    }
    WriteConfigToDevice(job, true);
}

void WriteConfigToDevice(ConfigJob& job, bool ok)
{
    if (!ok) {
        // Back to the dialog, edits and all.
        job.NewPassword.reset();
        job.IPAddrs.clear();
        Popup_Config_Dialog(*job.Dialog);
        return;
    }
    // Never inside another transfer's wait: after it.
    ConfigJob* open = &job;
    RunAfterTransfers([open] {
        if (IsJobOpen(open))
            WriteNow(*open);
    });
}

void RecheckAfterWrite(ConfigJob& job)
{
    DevicePtr device = job.Device;
    EndJob(job);
    if (!device->Removed)
        CheckDevice(device);
}

void CloseConfigJob(ConfigDialog&, ConfigJob& job)
{
    EndJob(job);
}

void ShowWriteLines(int lines)
{
    ConfigJobBoxes().ShowProgress(FormatText(AppRes.transferlinesmsg, lines));
}

void ShowWriteBytes(int bytes, int)
{
    ConfigJobBoxes().ShowProgress(FormatText(AppRes.transferbytesmsg, bytes));
}

std::optional<std::string> ChooseDeviceAddress(const std::string& oldAddress,
                                               const std::vector<std::string>& newAddresses)
{
    std::uint32_t old = 0;
    if (newAddresses.empty() || !ResolveHost(oldAddress, old))
        return std::nullopt;
    std::optional<std::string> best;
    int bestBits = 0;
    for (const std::string& text : newAddresses) {
        in_addr parsed{};
        if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
            continue;
        std::uint32_t address = ntohl(parsed.s_addr);
        if (!IsUnicast(address))
            continue;
        if (address == old)
            return text;
        int bits = CountEqualBits(address, old);
        if (bits > bestBits) {
            bestBits = bits;
            best = text;
        }
    }
    return best;
}

void EndStep(ConfigStepDone& done)
{
    if (auto proc = std::move(done))
        proc();
}

void PrintDevice(const DevicePtr& device, ConfigStepDone done)
{
    if (StartPrintDeviceDialog && !device->Removed) {
        StartPrintDeviceDialog(device, std::move(done));
        return;
    }
    if (done)
        done();
}

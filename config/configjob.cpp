/*
 * Runs a configure job from reading the device's configuration to writing it back. ConfigureDevice
 * (or ConfigDevice2 directly) builds a job, which g_jobs owns, with its dialog. The dialog's OK
 * goes through WrConfigToDev, AskBeforeWrite, WriteAfterQuestion and an optional password
 * confirmation to WriteConfigToDevice. That builds a ConfigWrite, which SendConfiguration defers
 * until other transfers end and SendNow performs, updating the record and scheduling the re-check.
 * The Reading list stops a second read of the same device. Deferred callbacks hold raw job
 * pointers and test IsJobOpen first, because Cancel or EndJob may have destroyed the job
 * meanwhile.
 */
#include "config/configjob.h"

#include <algorithm>
#include <arpa/inet.h>

#include "config/catalog.h"
#include "device/conftransfer.h"
#include "device/headers.h"
#include "device/net.h"
#include "device/sysinfo.h"
#include "device/transfer.h"
#include "device/worktimer.h"
#include "device/writeconfig.h"
#include "util/format_check.h"
#include "util/phases.h"
#include "util/resources.h"
#include "util/secret.h"
#include "util/uislot.h"

static void WriteConfigToDevice(ConfigJob& job, bool ok);
static void WrConfigToDev(ConfigDialog& dialog, ConfigJob& job);
static void ShowWriteLines(int lines);
static void ShowWriteBytes(int bytes, int block);
static void RecheckAfterWrite(ConfigJob& job);

namespace {

UiSlot<ConfigJobUi> g_ui{"ConfigJobUi"};
// The open jobs.
std::vector<std::unique_ptr<ConfigJob>> g_jobs;

void EndJob(ConfigJob& job)
{
    // An unknown job is ignored. The job leaves g_jobs before its dialog is destroyed, so
    // IsJobOpen reports it closed from then on; owned keeps it alive until the function returns.
    auto it = std::find_if(g_jobs.begin(), g_jobs.end(), [&](const auto& j) { return j.get() == &job; });
    if (it == g_jobs.end())
        return;
    std::unique_ptr<ConfigJob> owned = std::move(*it);
    g_jobs.erase(it);
    Destroy_Config_Dialog(std::move(owned->Dialog));
}

bool IsJobOpen(const ConfigJob* job)
{
    // Compares addresses only and never dereferences, so it can take a pointer to a job that is
    // already gone.
    return std::any_of(g_jobs.begin(), g_jobs.end(), [&](const auto& j) { return j.get() == job; });
}

// The device's job that has not written yet: at most one.
ConfigJob* UnwrittenJobOf(const DevicePtr& device)
{
    // A job in kWritten that is waiting for its re-check does not block a new job for the same
    // device.
    for (const auto& j : g_jobs)
        if (j->Device == device && j->State != ConfigJob::Stage::kWritten)
            return j.get();
    return nullptr;
}

// The devices whose configuration is being read for a dialog.
std::vector<DevicePtr>& Reading()
{
    static std::vector<DevicePtr> reading;
    return reading;
}

bool IsBeingRead(const DevicePtr& device)
{
    return std::find(Reading().begin(), Reading().end(), device) != Reading().end();
}

void ReadEnded(const DevicePtr& device)
{
    auto& reading = Reading();
    // Removes the first match only; an absent device changes nothing.
    if (auto it = std::find(reading.begin(), reading.end(), device); it != reading.end())
        reading.erase(it);
}

// The job's dialog, up again (or raised) for edits.
void BackToEditing(ConfigJob& job)
{
    job.State = ConfigJob::Stage::kEditing;
    Popup_Config_Dialog(*job.Dialog);
}

// After a failed write (its box is up): the dialog again with the user's
// edits.
void WriteFailed(ConfigJob& job)
{
    // The password is wiped before the optional is emptied, so its bytes do not linger in the
    // released storage.
    if (job.NewPassword)
        WipeBytes(job.NewPassword->data(), job.NewPassword->size());
    job.NewPassword.reset();
    job.IPAddrs.clear();
    BackToEditing(job);
}

// The transfer itself; error gets the text of the error box.
bool TransferConfiguration(const InfoStruct& device, const std::string& text, std::string& error)
{
    TransferRequest request;
    request.Kind = TransferKind::kWrite;
    request.Name = "writeconfig";
    request.Data = text;
    // Serial and too-large failures show the transfer's own text; other network failures are
    // wrapped in tftperrormsg.
    request.Limit = kConfigReadLimit;
    request.TimeoutSeconds = device.Timeout;
    // No wait hook: the program takes no input until the write ends.
    TransferHooks hooks;
    hooks.TftpProgressCallback = ShowWriteBytes;
    hooks.SerialLineCallback = ShowWriteLines;
    TransferResult result = DeviceTransfer(device, request, hooks);
    if (!result.Ok())
        error = device.IsSerial() || result.Outcome == TransferOutcome::kTooLarge
                    ? result.ErrorText
                    : FormatText(AppRes.tftperrormsg, result.ErrorText.c_str());
    return result.Ok();
}

void SendNow(ConfigWrite& write)
{
    DevicePtr device = write.Device;
    ConfigJobUi& ui = ConfigJobBoxes();
    ui.PrepareProgress();
    std::string error;
    const bool ok = TransferConfiguration(*device, write.Text, error);
    // The text is wiped right after the transfer, whether or not it succeeded.
    WipeBytes(write.Text.data(), write.Text.size());
    ui.HideProgress();
    if (!ok) {
        ui.ShowError(error);
        if (write.Written)
            write.Written(false);
        return;
    }
    // A device erased meanwhile: written, as the user asked, but its record
    // is gone from the lists.
    const bool removed = device->Removed;
    if (!removed) {
        if (write.NewPassword) {
            WipeBytes(device->Password.data(), device->Password.size());
            device->Password = *write.NewPassword;
        }
        // The address is chosen from the written values, but a serial device keeps its record
        // address.
        if (auto address = ChooseDeviceAddress(device->IPAddress, write.IPAddrs); address && !device->IsSerial())
            device->IPAddress = *address;
    }
    std::function<void()> recheck = std::move(write.Recheck);
    if (write.Written)
        write.Written(true);
    if (removed)
        return;
    if (!recheck)
        recheck = [device] {
            if (!device->Removed)
                CheckDevice(device);
        };
    // '&' binds tighter than '||': the bit 0x20 in ConfigStatus, or having no work timer,
    // re-checks at once; otherwise it runs after 20000 ms.
    if (device->ConfigStatus & kRecheckAtOnceStatus || !DeviceWork().HasWorkTimer())
        recheck();
    else
        DeviceWork().AddWorkTimer(kRecheckAfterWriteMs, recheck);
}

bool IsUnicast(std::uint32_t address)
{
    return address != 0 && address != 0xffffffffu && (address >> 28) != 0xe;
}

}  // namespace

ConfigWrite::~ConfigWrite()
{
    WipeBytes(Text.data(), Text.size());
    if (NewPassword)
        WipeBytes(NewPassword->data(), NewPassword->size());
}

ConfigJob::~ConfigJob()
{
    if (NewPassword)
        WipeBytes(NewPassword->data(), NewPassword->size());
}

void ConfigJobUi::ConfirmPassword(const std::string&, std::function<void()>, std::function<void()> cancel)
{
    // With no display installed, cancelling leads to WriteConfigToDevice with false, so the dialog
    // returns with its edits.
    cancel();
}

ConfigJobUi& ConfigJobBoxes()
{
    return g_ui.Get();
}

void SetConfigJobUi(ConfigJobUi* ui)
{
    g_ui.Install(ui);
}

std::vector<ConfigJob*> OpenConfigJobs()
{
    std::vector<ConfigJob*> open;
    for (const auto& j : g_jobs)
        open.push_back(j.get());
    return open;
}

void CloseConfigJobs()
{
    // Each EndJob removes exactly one job, taken from the back, so the loop ends when the list is
    // empty.
    while (!g_jobs.empty())
        EndJob(*g_jobs.back());
    Reading().clear();
}

void ReadConfigWhenReady(const DevicePtr& device, ReadyTextProc continuation, ConfigStepDone done)
{
    auto read = [device, continuation = std::move(continuation), done] {
        MarkPhase("read-start");
        GetConfig(
            device, [continuation](const DevicePtr& d, std::string text) {
                // The text is wiped once the continuation returns, so the continuation must copy
                // anything it keeps.
                continuation(d, text);
                WipeBytes(text.data(), text.size());
            },
            done);
    };
    // An unready device ends the step here; done is otherwise passed on to GetConfig.
    WhenChecked(device, [done, read](bool ready) mutable {
        if (ready)
            read();
        else
            EndStep(done);
    });
}

void ConfigureDevice(const DevicePtr& device, ConfigStepDone done)
{
    MarkPhase("configure");
    // An open dialog is only raised while editing; a job that is confirming or writing just ends
    // the step.
    if (ConfigJob* open = UnwrittenJobOf(device)) {
        if (open->State == ConfigJob::Stage::kEditing)
            Popup_Config_Dialog(*open->Dialog);
        EndStep(done);
        return;
    }
    if (IsBeingRead(device)) {
        EndStep(done);
        return;
    }
    // The device is listed before the read starts and leaves the list in the wrapped done, which
    // runs before the caller's done.
    Reading().push_back(device);
    ReadConfigWhenReady(
        device, [](const DevicePtr& d, const std::string& text) { ConfigDevice2(d, text); },
        [device, done]() mutable {
            ReadEnded(device);
            EndStep(done);
        });
}

ConfigJob* ConfigDevice2(const DevicePtr& device, const std::string& text)
{
    MarkPhase("read");
    // Checked again because ConfigDevice2 is public and a job may have appeared while the read was
    // under way.
    if (ConfigJob* open = UnwrittenJobOf(device)) {
        if (open->State == ConfigJob::Stage::kEditing)
            Popup_Config_Dialog(*open->Dialog);
        return open;
    }
    ConfigJobUi& ui = ConfigJobBoxes();
    std::string type, version;
    // rest is the text after the version line and is what the tree is parsed from.
    std::optional<std::string_view> rest = ParseVersionLine(text, type, version);
    if (!rest) {
        ui.ShowError(AppRes.cannotfindverinfmsg);
        return nullptr;
    }
    std::string path = FindDSCFile(type, version, device->FeatureWord);
    if (path.empty()) {
        ui.ShowError(NamingLibraryFolder(FormatText(AppRes.cannotfinddescfilemsg, type.c_str(), version.c_str())));
        return nullptr;
    }
    auto job = std::make_unique<ConfigJob>();
    job->Device = device;
    job->HexIds = device->HexIds != 0;
    // The line end of the read text is kept and used again when writing.
    job->LineEnd = ConfigLineEnd(text);
    const std::string title = device->NameText().empty() ? device->FullDeviceName : device->NameText();
    job->Dialog = Create_Config_Dialog(path, device->FeatureWord, device->HwMask, true, job->HexIds, &title);
    ConfigJob* open = job.get();
    // Raw pointers are enough here because the dialog holding these procs is destroyed together
    // with the job in EndJob.
    job->Dialog->OKProc = [open](ConfigDialog& dialog) { WrConfigToDev(dialog, *open); };
    job->Dialog->CancelProc = [open](ConfigDialog& dialog) { CloseConfigJob(dialog, *open); };
    auto tree = std::make_unique<SNMPNode>();
    ParseSNMPText(*rest, *tree, job->HexIds);
    MarkPhase("tree");
    Fill_Config_Dialog(*job->Dialog, std::move(tree));
    MarkPhase("fill");
    // The job is listed before the popup, so callbacks fired by the dialog already find it open.
    g_jobs.push_back(std::move(job));
    Popup_Config_Dialog(*open->Dialog);
    MarkPhase("popup");
    return open;
}

namespace {

void WriteAfterQuestion(ConfigDialog& dialog, ConfigJob& job);

}  // namespace

// The dialog's OK (the fields have written their values).  With
// ACKWRITECONF on, OK asks first, the dialog still up: its Cancel leaves
// the dialog as it is, with the user's edits, and nothing is written.
static void WrConfigToDev(ConfigDialog& dialog, ConfigJob& job)
{
    // One question at a time: a second OK while it is up does nothing.
    if (job.AskingWrite)
        return;
    // Both answers test IsJobOpen, because the dialog's Cancel may end the job while the question
    // is up.
    job.AskingWrite = true;
    ConfigJob* open = &job;
    AskBeforeWrite(
        job.Device,
        [open] {
            if (!IsJobOpen(open))
                return;
            open->AskingWrite = false;
            WriteAfterQuestion(*open->Dialog, *open);
        },
        [open] {
            if (IsJobOpen(open))
                open->AskingWrite = false;
        });
}

namespace {

void WriteAfterQuestion(ConfigDialog& dialog, ConfigJob& job)
{
    Popdown_Config_Dialog(dialog);
    const SNMPNode& tree = *dialog.SNMPTree;
    // Only fields that have a value in the tree contribute; IPAddrs is rebuilt on every OK.
    if (dialog.PasswdField)
        job.NewPassword = GetSNMPValue(tree, dialog.PasswdField->SNMPId);
    job.IPAddrs.clear();
    for (ConfigField* field : dialog.IPFields)
        if (auto value = GetSNMPValue(tree, field->SNMPId))
            job.IPAddrs.push_back(*value);
    // Confirmation is asked only when the new password differs from the record's; answer(ok)
    // builds a closure that rechecks the job before writing.
    if (job.NewPassword && *job.NewPassword != job.Device->Password) {
        job.State = ConfigJob::Stage::kConfirming;
        ConfigJob* open = &job;
        auto answer = [open](bool ok) {
            return [open, ok] {
                if (IsJobOpen(open))
                    WriteConfigToDevice(*open, ok);
            };
        };
        ConfigJobBoxes().ConfirmPassword(*job.NewPassword, answer(true), answer(false));
        return;
    }
    WriteConfigToDevice(job, true);
}

}  // namespace

// The write; ok 0 (the confirmation was cancelled) brings the dialog back.
static void WriteConfigToDevice(ConfigJob& job, bool ok)
{
    if (!ok) {
        // Back to the dialog, edits and all.
        job.NewPassword.reset();
        job.IPAddrs.clear();
        BackToEditing(job);
        return;
    }
    job.State = ConfigJob::Stage::kWriting;
    static const SNMPNode empty;
    ConfigJob* open = &job;
    ConfigWrite write;
    write.Device = job.Device;
    write.Text = WriteConfigText(*job.Device, job.Dialog->SNMPTree ? *job.Dialog->SNMPTree : empty, job.HexIds,
                                 job.LineEnd);
    // The write gets its own copies, so ending the job does not change data that is waiting to be
    // sent.
    write.NewPassword = job.NewPassword;
    write.IPAddrs = job.IPAddrs;
    write.Wanted = [open] { return IsJobOpen(open); };
    write.Written = [open](bool written) {
        if (!IsJobOpen(open))
            return;
        if (!written)
            WriteFailed(*open);
        else
            open->State = ConfigJob::Stage::kWritten;
        // An erased device gets no re-check, so the job would never end otherwise; it ends here.
        if (written && open->Device->Removed)
            EndJob(*open);
    };
    write.Recheck = [open] {
        if (IsJobOpen(open))
            RecheckAfterWrite(*open);
    };
    SendConfiguration(std::move(write));
}

void SendConfiguration(ConfigWrite write)
{
    // Never inside another transfer's wait: after it.
    auto pending = std::make_shared<ConfigWrite>(std::move(write));
    RunAfterTransfers([pending] {
        // A write whose job has closed is dropped, with its text wiped before the record goes.
        if (pending->Wanted && !pending->Wanted()) {
            WipeBytes(pending->Text.data(), pending->Text.size());
            return;
        }
        SendNow(*pending);
    });
}

static void RecheckAfterWrite(ConfigJob& job)
{
    // The device pointer is copied first because EndJob destroys the job that holds it.
    DevicePtr device = job.Device;
    EndJob(job);
    if (!device->Removed)
        CheckDevice(device);
}

void CloseConfigJob(ConfigDialog&, ConfigJob& job)
{
    EndJob(job);
}

static void ShowWriteLines(int lines)
{
    ConfigJobBoxes().ShowProgress(FormatText(AppRes.transferlinesmsg, lines));
}

static void ShowWriteBytes(int bytes, int)
{
    ConfigJobBoxes().ShowProgress(FormatText(AppRes.transferbytesmsg, bytes));
}

std::optional<std::string> ChooseDeviceAddress(const std::string& oldAddress,
                                               const std::vector<std::string>& newAddresses)
{
    std::uint32_t old = 0;
    // An empty list or an unresolvable old address yields nothing; unparsable entries are skipped.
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
        // An exact match returns at once, even when an earlier entry shares many bits.
        if (address == old)
            return text;
        int bits = CountEqualBits(address, old);
        // A strict comparison keeps the first entry on ties, and starting from 0 excludes
        // addresses with no bits in common.
        if (bits > bestBits) {
            bestBits = bits;
            best = text;
        }
    }
    return best;
}

void EndStep(ConfigStepDone& done)
{
    // done is emptied before the call, so a nested EndStep on the same object finds nothing to
    // run.
    if (auto proc = std::move(done))
        proc();
}


/*
 * Runs whole-configuration reads, saves and restores as requests, each held by a shared ConfigRead
 * or ConfigRestore that every deferred step and box answer captures, so that requests running at
 * once keep their own state. Finish marks a request ended and calls its completion at most once.
 * Each transfer goes through RunAfterTransfers, and a transfer refused as busy hides the boxes and
 * is retried after kIdleRetryMs. A read runs GetConfig, DoGetConfig and ReadNow; a restore runs
 * RestoreConfig, the device check, StartRestore's header check, ForceLoadConf, AskBeforeWrite and
 * WriteNow. Buffers holding configuration text are wiped once used.
 */
#include "device/conftransfer.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "device/headers.h"
#include "device/sysinfo.h"
#include "device/transfer.h"
#include "device/worktimer.h"
#include "util/clock.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/replacefile.h"
#include "util/resources.h"
#include "util/secret.h"
#include "util/settings.h"
#include "util/uislot.h"

static void WriteConfigBuffer(const ConfigRestorePtr& restore, bool askPassword);
static void ShowTransferLines(int lines);
static void ShowTransferBytes(int bytes, int block);
static void RetryWriteConfig(const ConfigRestorePtr& restore);
static void RetryGetConfig(const ConfigReadPtr& read);
static void GetConfigPwdCancelled(const ConfigReadPtr& read);
static void GetConfigErrorOK(const ConfigReadPtr& read);
static void ForceLoadConf(const ConfigRestorePtr& restore, bool forced);
static void DoGetConfig(const ConfigReadPtr& read, bool askPassword);
static void CancelWriteConfig(const ConfigRestorePtr& restore);

// Continuation is called only when the read succeeded; Ended makes later Finish calls do nothing.
struct ConfigRead {
    DevicePtr Device;
    ConfigTextProc Continuation;
    ConfigDoneProc Done;
    bool Ended = false;
};

// The destructor wipes the written text once the last callback holding the restore lets it go.
struct ConfigRestore {
    DevicePtr Device;
    std::string Path;
    FilePtr File;           // open from the header check until the body is read
    std::string Buffer;     // what is written
    ConfigDoneProc Done;
    DeviceTypeAnswers Answers;  // of the question about another device type
    bool Ended = false;
    ~ConfigRestore() { WipeBytes(Buffer.data(), Buffer.size()); }
};


namespace {

// Milliseconds between looks at a busy transport, used both for busy retries and for waiting out a
// running transfer.
constexpr unsigned long kIdleRetryMs = 100;

UiSlot<ConfigTransferUi> g_ui{"ConfigTransferUi"};

// Ended is set before done runs, so a Finish reached again from inside done does nothing; Done is
// moved out, so the request no longer holds the callback or what it captures.
template <typename Request>
void Finish(const std::shared_ptr<Request>& request)
{
    if (request->Ended)
        return;
    request->Ended = true;
    if (auto done = std::move(request->Done))
        done();
}

// The hooks of a configuration transfer: the wait box, bytes or lines moved.
TransferHooks BoxHooks()
{
    TransferHooks hooks;
    hooks.TftpWaitCallback = TransferProgress;
    hooks.TftpProgressCallback = ShowTransferBytes;
    hooks.SerialLineCallback = ShowTransferLines;
    return hooks;
}

// Another module's transfer holds the transport: the request runs again
// after it.  False when the transfer was not refused as busy, or without a
// main loop to come back from.
bool RetryWhenBusy(const TransferResult& result, WorkProc retry)
{
    if (result.Outcome != TransferOutcome::kBusy || !DeviceHooks.AddWorkTimer)
        return false;
    // The boxes go before the retry because ReadNow and WriteNow prepare them again.
    ConfigTransferBoxes().HideBoxes();
    DeviceHooks.AddWorkTimer(kIdleRetryMs, std::move(retry));
    return true;
}

// ---- Reading ----

void ReadNow(const ConfigReadPtr& read, bool askPassword)
{
    DevicePtr device = read->Device;
    // A device removed while the request waited ends it without any box.
    if (device->Removed) {
        Finish(read);
        return;
    }
    ConfigTransferUi& ui = ConfigTransferBoxes();
    ui.PrepareBoxes(FormatText(AppRes.transconffrommsg, device->NameText().c_str()));
    // Clears an earlier Cancel, so that only a Cancel pressed during this transfer ends it.
    ui.StartTransfer();
    TransferRequest request;
    request.Name = "readconfig";
    request.Limit = kConfigReadLimit;
    request.TimeoutSeconds = device->Timeout;
    TransferResult result = DeviceTransfer(*device, request, BoxHooks());
    // The retry keeps askPassword, so a busy refusal after the prompt still does not prompt again.
    if (RetryWhenBusy(result, [read, askPassword] { DoGetConfig(read, askPassword); }))
        return;
    ui.HideBoxes();
    if (result.Ok()) {
        if (read->Continuation)
            read->Continuation(device, std::move(result.Text));
        Finish(read);
        return;
    }
    std::string error = result.ErrorText;
    const bool refused = result.Outcome == TransferOutcome::kRefused;
    // Only the first refusal prompts: the prompt's OK retries with askPassword false, its cancel
    // ends the read.
    if (askPassword && refused) {
        ui.AskPassword(
            device, [read](const DevicePtr&) { RetryGetConfig(read); },
            [read](const DevicePtr&) { GetConfigPwdCancelled(read); });
        return;
    }
    // A second refusal: the password typed into the prompt was wrong too.
    if (refused)
        error = AppRes.pwdwrongmsg;
    // A serial error is shown as it came; a network error is wrapped with the device's name.
    std::string message = device->IsSerial()
                              ? error
                              : FormatText(AppRes.nottransconffrommsg, device->NameText().c_str(), error.c_str());
    // The read ends only when the error box is closed.
    ui.ShowReadError(message, [read] { GetConfigErrorOK(read); });
}

// ---- Restoring ----

void RestoreError(const ConfigRestorePtr& restore, const std::string& reason)
{
    restore->File.reset();
    ConfigTransferBoxes().ShowTransferError(
        FormatText(AppRes.nottransconftomsg, restore->Device->NameText().c_str(), reason.c_str()));
    Finish(restore);
}

void StartRestore(const ConfigRestorePtr& restore)
{
    DevicePtr device = restore->Device;
    // Also checked after WhenChecked: a device still not ready ends the restore without a box.
    if (device->Removed || !IsReadyState(device->State)) {
        Finish(restore);
        return;
    }
    ConfigTransferUi& ui = ConfigTransferBoxes();
    // The file stays open across the type question so that ForceLoadConf can read it later.
    restore->File = OpenRegularFile(restore->Path);
    if (!restore->File) {
        RestoreError(restore, FormatText(AppRes.loaderrormsg, std::strerror(errno)));
        return;
    }
    std::optional<RDXInfo> info = GetRDXInfo(restore->File.get());
    if (!info) {
        RestoreError(restore, AppRes.cannotfindverinfmsg);
        return;
    }
    // An exact match writes the file's own lines; a match only without regard to case, such as
    // "ABC" and "abc", writes the device's type line instead.
    if (info->FullDevice == device->FullDeviceName) {
        ForceLoadConf(restore, false);
    } else if (EqualNoCase(info->FullDevice, device->FullDeviceName)) {
        ForceLoadConf(restore, true);
    } else {
        // The answers are the ones RestoreConfig was given, by default ConfDevMismatchOK and
        // ConfDevMismatchCancel.
        ui.AskTypeMismatch(
            *device, [restore] { restore->Answers.ok(restore); }, [restore] { restore->Answers.cancel(restore); });
    }
}

// Everything from the current position to the end; false on a read error.
bool ReadRest(std::FILE* file, std::string& out)
{
    char block[65536];
    std::size_t n;
    // fread returns 0 both at the end and on an error, so ferror tells the two apart.
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        out.append(block, n);
    return !std::ferror(file);
}

void WriteNow(const ConfigRestorePtr& restore, bool askPassword)
{
    DevicePtr device = restore->Device;
    if (device->Removed) {
        Finish(restore);
        return;
    }
    ConfigTransferUi& ui = ConfigTransferBoxes();
    ui.PrepareBoxes(FormatText(AppRes.transconftomsg, device->NameText().c_str()));
    ui.StartTransfer();
    TransferRequest request;
    request.Kind = TransferKind::kWrite;
    request.Name = "writeconfig";
    request.Data = restore->Buffer;
    request.Limit = kConfigReadLimit;
    request.TimeoutSeconds = device->Timeout;
    TransferResult result = DeviceTransfer(*device, request, BoxHooks());
    if (RetryWhenBusy(result, [restore, askPassword] { WriteConfigBuffer(restore, askPassword); }))
        return;
    ui.HideBoxes();
    if (result.Ok()) {
        Finish(restore);
        return;
    }
    std::string error = result.ErrorText;
    // A configuration too large is not retried with a password; its box is shown and the restore
    // ends.
    if (result.Outcome == TransferOutcome::kTooLarge) {
        ui.ShowTransferError(error);
        Finish(restore);
        return;
    }
    const bool refused = result.Outcome == TransferOutcome::kRefused;
    if (askPassword && refused) {
        ui.AskPassword(
            device, [restore](const DevicePtr&) { RetryWriteConfig(restore); },
            [restore](const DevicePtr&) { CancelWriteConfig(restore); });
        return;
    }
    if (refused)
        error = AppRes.pwdwrongmsg;
    // RestoreError shows the box and ends the restore.
    RestoreError(restore, device->IsSerial() ? error : FormatText(AppRes.tftperrormsg, error.c_str()));
}

}  // namespace

void AskBeforeWrite(const DevicePtr& device, ConfigDoneProc write, ConfigDoneProc cancel)
{
    // With ACKWRITECONF off, cancel is never called.
    if (!ProgramSettings().AckWriteConf) {
        write();
        return;
    }
    ConfigTransferBoxes().AskWriteConfig(*device, std::move(write), std::move(cancel));
}

void RunAfterTransfers(std::function<void()> work)
{
    // Re-queues itself every kIdleRetryMs until no transfer scope is active; without a work timer
    // the work runs at once, even inside a transfer.
    if (TransferScope::Active() && DeviceHooks.AddWorkTimer) {
        DeviceHooks.AddWorkTimer(kIdleRetryMs, [work = std::move(work)]() mutable { RunAfterTransfers(std::move(work)); });
        return;
    }
    work();
}

// ---- The boxes ------------------------------------------------------------------------

int ConfigTransferUi::TransferProgress(int)
{
    // Returning 0 once the wait box's Cancel was pressed ends the transfer at its next wait.
    return TransferCancelled() ? 0 : 1;
}

// The display-free defaults answer at once: the prompt is cancelled, the read error is closed, the
// type warning is cancelled and the write is confirmed.
void ConfigTransferUi::AskPassword(const DevicePtr& device, ConfigPasswordProc, ConfigPasswordProc cancel)
{
    cancel(device);
}

void ConfigTransferUi::ShowReadError(const std::string&, ConfigDoneProc closed)
{
    closed();
}

void ConfigTransferUi::AskTypeMismatch(const InfoStruct&, ConfigDoneProc, ConfigDoneProc cancel)
{
    cancel();
}

void ConfigTransferUi::AskWriteConfig(const InfoStruct&, ConfigDoneProc ok, ConfigDoneProc)
{
    ok();
}

ConfigTransferUi& ConfigTransferBoxes()
{
    return g_ui.Get();
}

void SetConfigTransferUi(ConfigTransferUi* ui)
{
    g_ui.Install(ui);
}

// Routes the TFTP wait hook to whichever boxes are installed at the time of the call.
int TransferProgress(int n)
{
    return ConfigTransferBoxes().TransferProgress(n);
}

static void ShowTransferLines(int lines)
{
    ConfigTransferBoxes().ShowProgress(FormatText(AppRes.transferlinesmsg, lines));
}

// The block size is not shown, only the byte count.
static void ShowTransferBytes(int bytes, int)
{
    ConfigTransferBoxes().ShowProgress(FormatText(AppRes.transferbytesmsg, bytes));
}

// ---- Reading --------------------------------------------------------------------------

void GetConfig(const DevicePtr& device, ConfigTextProc continuation, ConfigDoneProc done)
{
    auto read = std::make_shared<ConfigRead>();
    read->Device = device;
    read->Continuation = std::move(continuation);
    read->Done = std::move(done);
    // The first attempt may prompt for a password.
    DoGetConfig(read, true);
}

// One attempt; a refused password opens the prompt when askPassword is set.
static void DoGetConfig(const ConfigReadPtr& read, bool askPassword)
{
    // Every attempt, including retries, waits for any running transfer to end first.
    RunAfterTransfers([read, askPassword] { ReadNow(read, askPassword); });
}

// The prompt's answers and the error box's OK.
static void RetryGetConfig(const ConfigReadPtr& read)
{
    // The retry after the prompt does not prompt again, so a second refusal shows pwdwrongmsg.
    DoGetConfig(read, false);
}

static void GetConfigPwdCancelled(const ConfigReadPtr& read)
{
    Finish(read);
}

static void GetConfigErrorOK(const ConfigReadPtr& read)
{
    Finish(read);
}

// ---- Saving ---------------------------------------------------------------------------

std::string DeviceSaveText(const InfoStruct& device, const std::string& text, std::time_t now)
{
    // Header lines first, then the device's text with CR LF line ends.
    return DeviceSaveHeader(device.NameText(), SaveDateOf(now), device.FirmVersion.str(), device.FeatureWord,
                            device.HwMask) +
           WithCrLf(text);
}

// The read's continuation of a save: writes the file; an error text when it
// failed (also shown in the error box), else empty.
static std::string SaveConfigToFile(const InfoStruct& device, const std::string& text, const std::string& path)
{
    std::string bytes = DeviceSaveText(device, text, ProgramClock().Now());
    std::string failedPath;
    int error = ReplaceFile(path, bytes, failedPath);
    // The file's bytes are wiped whether the write succeeded or not.
    WipeBytes(bytes.data(), bytes.size());
    if (!error)
        return {};
    std::string reason = FormatText(AppRes.ioerrormsg, std::strerror(error));
    ConfigTransferBoxes().ShowTransferError(
        FormatText(AppRes.nottransconffrommsg, device.NameText().c_str(), reason.c_str()));
    // SaveConfig's read still ends normally after a file error; only the box reports it.
    return reason;
}

void SaveConfig(const DevicePtr& device, const std::string& path, ConfigDoneProc done)
{
    GetConfig(
        device,
        [path](const DevicePtr& d, std::string text) {
            SaveConfigToFile(*d, text, path);
            // The device's text is wiped once saved.
            WipeBytes(text.data(), text.size());
        },
        std::move(done));
}

// ---- Restoring ------------------------------------------------------------------------

void RestoreConfig(const DevicePtr& device, const std::string& path, ConfigDoneProc done, DeviceTypeAnswers answers)
{
    auto restore = std::make_shared<ConfigRestore>();
    restore->Device = device;
    restore->Path = path;
    restore->Done = std::move(done);
    restore->Answers = answers;
    // A device that is not ready is checked first; the restore goes on
    // from the check's completion.
    RunAfterTransfers([restore] { WhenChecked(restore->Device, [restore](bool) { StartRestore(restore); }); });
}

// With file "L1\nL2\nL3\nbody", unforced skips two lines and gives "L3\nbody"; forced skips three
// and gives "[type] vver\r\nbody". A file with fewer lines leaves nothing after the skip.
std::string RestoreBody(const std::string& file, const InfoStruct& device, bool forced)
{
    std::size_t at = 0;
    for (int skip = forced ? 3 : 2; skip > 0 && at < file.size(); --skip) {
        std::size_t nl = file.find('\n', at);
        at = nl == std::string::npos ? file.size() : nl + 1;
    }
    std::string body;
    if (forced)
        body = "[" + device.FullDeviceName + "] v" + device.FirmVersion.str() + "\r\n";
    body.append(file, at, std::string::npos);
    return body;
}

// Reads the file's configuration (forced: with the device's own type line
// instead of the file's) and writes it.
static void ForceLoadConf(const ConfigRestorePtr& restore, bool forced)
{
    // Moving the file out closes it on every path; a restore whose file is already closed just
    // ends.
    FilePtr file = std::move(restore->File);
    if (!file) {
        Finish(restore);
        return;
    }
    std::string whole;
    // Rewinds because the header check has already read from the file.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0 || !ReadRest(file.get(), whole)) {
        // errno is kept before WipeBytes and FormatText can change it.
        int error = errno;
        WipeBytes(whole.data(), whole.size());
        RestoreError(restore, FormatText(AppRes.loaderrormsg, std::strerror(error)));
        return;
    }
    file.reset();
    restore->Buffer = RestoreBody(whole, *restore->Device, forced);
    WipeBytes(whole.data(), whole.size());
    // The write is confirmed first; cancelling wipes the prepared text and ends the restore.
    AskBeforeWrite(
        restore->Device, [restore] { WriteConfigBuffer(restore, true); }, [restore] { CancelWriteConfig(restore); });
}

static void WriteConfigBuffer(const ConfigRestorePtr& restore, bool askPassword)
{
    RunAfterTransfers([restore, askPassword] { WriteNow(restore, askPassword); });
}

static void RetryWriteConfig(const ConfigRestorePtr& restore)
{
    // The retry after the prompt does not prompt again, so a second refusal shows pwdwrongmsg.
    WriteConfigBuffer(restore, false);
}

static void CancelWriteConfig(const ConfigRestorePtr& restore)
{
    WipeBytes(restore->Buffer.data(), restore->Buffer.size());
    restore->Buffer.clear();
    Finish(restore);
}

// Default OK of the type question: the file is written under the device's own type line.
void ConfDevMismatchOK(const ConfigRestorePtr& restore)
{
    ForceLoadConf(restore, true);
}

void ConfDevMismatchCancel(const ConfigRestorePtr& restore)
{
    // Closes the file kept open since the header check, then ends the restore.
    restore->File.reset();
    Finish(restore);
}

/*
 * Runs the two firmware operations on a device, switching to another image and uploading a new
 * one, as staged steps whose state lives in a FirmwareWork object (Switching(), Upload()). Each
 * step finishes, goes straight on, or stops at a stage to wait for a box answer or a timer. The
 * answer functions check the stage, and the device where one is passed, before they act, so late
 * or repeated answers do nothing. Both operations end in FinishSwitch or FinishUpload, which clear
 * the state before calling the caller's done proc. Beside them are pure helpers for request
 * strings, date comparison and the upload meter, and a FirmwareUi whose default boxes answer at
 * once.
 */
#include "device/firmware.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "device/serial.h"
#include "device/tftp.h"
#include "device/tftp_engine.h"
#include "device/worktimer.h"
#include "util/dialogs.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/uislot.h"

static void UploadProgress(int bytes, int block);
static void RetryUpload(const DevicePtr& device);
static void RetryActivateImage(const DevicePtr& device);
static void CancelUploadPwd(const DevicePtr& device);
static void CancelActivateImage(const DevicePtr& device);

// ---- Requests and checks without a device --------------------------------------

std::string ActivateImageRequest(std::string_view password, int image)
{
    // For example, image 2 with an empty password gives "activateimage_2".
    return std::string(password) + "activateimage_" + std::to_string(image);
}

std::string WriteFlashRequest(std::string_view password, int testMinutes)
{
    // A test time of zero or less asks for no test period.
    if (testMinutes <= 0)
        return std::string(password) + "writeflash_0";
    // The minutes are widened before multiplying so that a large count cannot overflow int; 5
    // minutes gives "writeflash_1_300".
    long long seconds = static_cast<long long>(testMinutes) * 60;
    return std::string(password) + "writeflash_1_" + std::to_string(seconds);
}

std::string FirmwareFileDate(std::string_view raw)
{
    // Only the first eight characters count, and a shorter text is padded with '0'. For example,
    // "31122023" gives "20231231", and "0102" becomes "01020000" and then "00000201".
    std::string date(raw.substr(0, 8));
    date.resize(8, '0');
    return date.substr(4, 4) + date.substr(2, 2) + date.substr(0, 2);
}

namespace {

// Copies at most width characters of part right-aligned into date at place.
void PutRight(std::string& date, std::size_t place, std::size_t width, std::string_view part)
{
    // Keeps the first width characters and puts them flush against the field's right edge. Part
    // "7" at place 6 with width 2 turns "00000000" into "00000007".
    part = part.substr(0, width);
    date.replace(place + width - part.size(), part.size(), part);
}

}  // namespace

std::string DeviceFirmwareDate(std::string_view firmDate)
{
    // Fields that cannot be found stay '0'. For example, "7.3.2021" fills the day field, then the
    // month field, then the year field: "00000007", then "00000307", then "20210307".
    std::string date(8, '0');
    std::size_t first = firmDate.find('.');
    if (first == std::string_view::npos)
        return date;
    PutRight(date, 6, 2, firmDate.substr(0, first));
    std::string_view rest = firmDate.substr(first + 1);
    std::size_t second = rest.find('.');
    if (second == std::string_view::npos)
        return date;
    PutRight(date, 4, 2, rest.substr(0, second));
    PutRight(date, 0, 4, rest.substr(second + 1));
    return date;
}

bool FirmwareIsOlder(std::string_view rawFileDate, std::string_view deviceFirmDate)
{
    // Both sides are eight-digit strings with the largest unit first, so comparing them as text
    // orders them as numbers.
    return FirmwareFileDate(rawFileDate) < DeviceFirmwareDate(deviceFirmDate);
}

bool ImageTooLargeForTftp(std::uint64_t size, int blockSize)
{
    std::uint64_t block = static_cast<std::uint64_t>(tftp::ClampBlockSize(blockSize));
    // size / block + 1 counts the final short block, which is empty when the size is a whole
    // number of blocks. For example, 1024 bytes at 512 counts 3 blocks and 1000 bytes counts 2.
    return size / block + 1 > static_cast<std::uint64_t>(tftp::kMaxWriteBlocks);
}

// ---- UploadMeter -------------------------------------------------------------------

void UploadMeter::Start(std::int64_t nowMs)
{
    // All three clocks start at now, so the first rate and the first picture change come only
    // after kRateMs and kPictureMs.
    start_ = lastRate_ = lastPicture_ = nowMs;
    lastBytes_ = 0;
    picture_ = 0;
    shown_ = false;
}

UploadMeter::Step UploadMeter::Progress(std::int64_t nowMs, std::int64_t bytes, std::int64_t length)
{
    Step step;
    // Nothing is reported during the first kQuietMs, so a short transfer never shows the box.
    if (nowMs - start_ < kQuietMs)
        return step;
    step.quiet = false;
    if (!shown_) {
        shown_ = true;
        step.show = true;
    }
    // The rate divides by whole seconds. For example, 30000 more bytes over 2500 ms are divided by
    // 2, giving 15000.
    if (std::int64_t since = nowMs - lastRate_; since >= kRateMs) {
        // sent is clamped to 0..length so the percentage stays between 0 and 100; an image of
        // length zero reports 100.
        std::int64_t sent = std::clamp<std::int64_t>(bytes, 0, std::max<std::int64_t>(length, 0));
        step.rate = true;
        step.percent = length > 0 ? static_cast<int>(sent * 100 / length) : 100;
        std::int64_t rate = (bytes - lastBytes_) / (since / 1000);
        // A negative difference, from a byte count that went back, is shown as 0.
        step.bytesPerSecond = static_cast<int>(std::clamp<std::int64_t>(rate, 0, INT_MAX));
        lastRate_ = nowMs;
        lastBytes_ = bytes;
    }
    if (nowMs - lastPicture_ >= kPictureMs) {
        // The picture index cycles through 0..kPictures-1.
        picture_ = (picture_ + 1) % kPictures;
        step.picture = true;
        step.pictureIndex = picture_;
        lastPicture_ = nowMs;
    }
    return step;
}

// ---- The boxes -----------------------------------------------------------------------

void FirmwareUi::AskSwitchFirm(const InfoStruct&, FirmwareAnswerProc ok, FirmwareAnswerProc)
{
    // With the default interface a switch goes ahead at once, while the incompatible-image,
    // older-image and password questions below all answer cancel.
    ok();
}

void FirmwareUi::AskIncompatibleUpload(const InfoStruct&, FirmwareAnswerProc, FirmwareAnswerProc cancel)
{
    cancel();
}

void FirmwareUi::AskOlderFirmware(const InfoStruct&, WarnOlderProc, FirmwareAnswerProc cancel)
{
    cancel();
}

void FirmwareUi::AskPassword(const DevicePtr& device, FirmwarePasswordProc, FirmwarePasswordProc cancel)
{
    cancel(device);
}

void FirmwareUi::ShowSwitchError(const InfoStruct&, const std::string&) {}
void FirmwareUi::ShowNoUpload(const InfoStruct&) {}
void FirmwareUi::ShowUploadFileError(const InfoStruct&, const std::string&) {}

void FirmwareUi::ShowUploadError(const InfoStruct&, const std::string&, FirmwareAnswerProc closed)
{
    // Closing at once moves the upload on to its recheck.
    closed();
}

SysinfoResult FirmwareUi::RequestAfterRestart(const DevicePtr& device, std::string& text, int timeout)
{
    std::string error;
    // The fetch's error text is not used; only the result and the answer text reach the caller.
    return FetchSysinfo(*device, timeout, text, error, nullptr);
}

namespace {

UiSlot<FirmwareUi> g_ui{"FirmwareUi"};

}  // namespace

FirmwareUi& FirmwareBoxes()
{
    return g_ui.Get();
}

void SetFirmwareUi(FirmwareUi* ui)
{
    g_ui.Install(ui);
}

// ---- Shared steps ---------------------------------------------------------------------

namespace {

const char* Text(const char* resource, const char* builtin)
{
    // A missing or empty resource falls back to the built-in text.
    return resource && *resource ? resource : builtin;
}

std::int64_t NowMs()
{
    using namespace std::chrono;
    // The steady clock is used so that changes to the wall clock cannot disturb the meter's
    // intervals.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs proc after ms: from the main loop when a work timer is installed,
// else after sleeping here.
void After(int ms, WorkProc proc)
{
    // Without a work timer the wait blocks the caller for the whole delay before proc runs.
    if (DeviceWork().HasWorkTimer()) {
        DeviceWork().AddWorkTimer(static_cast<unsigned long>(ms), std::move(proc));
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    proc();
}

void ShowState(const DevicePtr& device, eDevState state)
{
    device->State = state;
    UpdateViewEntries(device);
}

// After a failed switch or upload the device is checked again, so that it
// does not stay "switching" or "uploading"; then `then`.  An erased device
// is not asked.
void RecheckAfterFailure(const DevicePtr& device, std::function<void()> then)
{
    // then still runs for a removed device, so the operation still finishes.
    if (device->Removed) {
        then();
        return;
    }
    CheckDeviceStatus(device, [device, then = std::move(then)] {
        UpdateViewEntries(device);
        UpdateStatusLine();
        then();
    });
}

// ---- The switch ----------------------------------------------------------------------

enum class SwitchStage { kConfirm, kRequest, kPassword, kRestart, kRecheck };

struct SwitchState {
    DevicePtr device;
    int image = 0;
    DeviceDoneProc done;
    SwitchStage stage = SwitchStage::kConfirm;
};

// Declared ahead because its definition needs FirmwareWork, which also holds UploadState and so
// comes after the upload types.
std::optional<SwitchState>& Switching();


void FinishSwitch(int ok)
{
    // A second finish finds no state and does nothing, so done runs at most once.
    if (!Switching())
        return;
    // The state is moved out and cleared before done runs, so that done may start a new switch
    // without StartSwitchFirm refusing it as busy.
    SwitchState state = std::move(*Switching());
    Switching().reset();
    if (state.done)
        state.done(state.device, ok);
}

bool SwitchAt(SwitchStage stage)
{
    return Switching() && Switching()->stage == stage;
}

void DoActivateImage()
{
    // Requires a switch in progress.
    DevicePtr device = Switching()->device;
    if (device->Removed) {
        FinishSwitch(0);
        return;
    }
    Switching()->stage = SwitchStage::kRequest;
    ShowState(device, eDevState_Switching);
    TransferRequest request;
    request.Kind = TransferKind::kCommand;
    request.Name = ActivateImageRequest("", Switching()->image);
    request.TimeoutSeconds = kActivateImageTimeout;
    TransferResult result = DeviceTransfer(*device, request);
    // On success the device restarts; the recheck after kRestartWaitSeconds gives FinishSwitch 1
    // only for a ready device.
    if (result.Ok()) {
        Switching()->stage = SwitchStage::kRestart;
        WaitAndRecheck(kRestartWaitSeconds, device, [](int ok) { FinishSwitch(ok); });
        return;
    }
    const std::string& error = result.ErrorText;
    // A refused request waits for the password prompt, whose retry runs this function again.
    if (result.Outcome == TransferOutcome::kRefused) {
        Switching()->stage = SwitchStage::kPassword;
        FirmwareBoxes().AskPassword(device, RetryActivateImage, CancelActivateImage);
        return;
    }
    // Any other failure shows the error and rechecks the device so that it does not stay
    // "switching".
    Switching()->stage = SwitchStage::kRecheck;
    FirmwareBoxes().ShowSwitchError(*device, error);
    RecheckAfterFailure(device, [] { FinishSwitch(0); });
}

// ---- The upload ----------------------------------------------------------------------

enum class UploadStage { kCheck, kAskMismatch, kAskOlder, kTransfer, kPassword, kError, kRestart, kRecheck };

struct UploadState {
    DevicePtr device;
    std::string path;
    int testMinutes = 0;
    DeviceDoneProc done;
    std::vector<char> data;  // the image, from reading the file to the end of its transfer
    UploadMeter meter;
    UploadStage stage = UploadStage::kCheck;
};

// The firmware work under way: one switch and one upload at a time, each
// from its start to its end (a recheck included).
class FirmwareWork : public DialogObject {
public:
    std::optional<SwitchState> switching;
    std::optional<UploadState> upload;
};

std::optional<SwitchState>& Switching()
{
    return TheDialog<FirmwareWork>().switching;
}

std::optional<UploadState>& Upload()
{
    return TheDialog<FirmwareWork>().upload;
}

void FinishUpload(int ok)
{
    if (!Upload())
        return;
    UploadState state = std::move(*Upload());
    Upload().reset();
    if (state.done)
        state.done(state.device, ok);
}

bool UploadAt(UploadStage stage)
{
    return Upload() && Upload()->stage == stage;
}

void ReleaseImage()
{
    // Swapping with an empty vector frees the memory, whereas clear would keep the capacity.
    std::vector<char>().swap(Upload()->data);
}

void FailUploadFile(const std::string& error)
{
    // Requires an upload in progress.
    FirmwareBoxes().ShowUploadFileError(*Upload()->device, error);
    FinishUpload(0);
}

void UploadFirmware();
void CheckOlderFirmware();

// The device takes uploads, the file holds an image, and the image is made
// for the device (or the user says to go on).
void CheckUploadAllowed()
{
    DevicePtr device = Upload()->device;
    if (static_cast<std::uint32_t>(device->ConfigStatus) & kNoUploadStatus) {
        FirmwareBoxes().ShowNoUpload(*device);
        FinishUpload(0);
        return;
    }
    FirmwareHeader header;
    // An unreadable header ends the upload with 0 and no box from this function.
    if (!ReadFirmwareHeader(Upload()->path, header)) {
        FinishUpload(0);
        return;
    }
    // A corrupt image would damage the device's flash.
    if (!CheckFirmwareHeader(header)) {
        FailUploadFile(Text(AppRes.imagebaderror, "The file is not a valid firmware image"));
        return;
    }
    // If the user answers OK, IncompUploadOK goes on to the date check.
    if (!FirmwareFitsDevice(header, device->FullDeviceName)) {
        Upload()->stage = UploadStage::kAskMismatch;
        FirmwareBoxes().AskIncompatibleUpload(*device, IncompUploadOK, AbortUpload);
        return;
    }
    CheckOlderFirmware();
}

// Reads the whole image.  It is sent only when it was read whole, it still
// begins with a valid header, and (over TFTP) its blocks can be numbered.
void ReadImageAndUpload()
{
    // The stage is set back to kCheck so that answers from the earlier boxes are ignored from here
    // on.
    Upload()->stage = UploadStage::kCheck;
    DevicePtr device = Upload()->device;
    if (device->Removed) {
        FinishUpload(0);
        return;
    }
    // errno is cleared so that a failure which sets nothing reports EIO.
    errno = 0;
    FilePtr file = OpenRegularFile(Upload()->path);
    struct stat st {};
    if (!file || fstat(fileno(file.get()), &st) != 0) {
        FailUploadFile(std::strerror(errno ? errno : EIO));
        return;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    // The block limit is checked only for devices that are not serial, since those are the ones
    // sent over TFTP.
    if (!device->IsSerial() && ImageTooLargeForTftp(size, ProgramSettings().TftpBlockSize)) {
        FailUploadFile(TftpTextFormat(TftpText::kSize));
        return;
    }
    std::vector<char>& data = Upload()->data;
    data.resize(static_cast<std::size_t>(size));
    // Reading must fill the buffer and then hit EOF, so a file that grew after fstat is also
    // refused.
    bool whole = std::fread(data.data(), 1, data.size(), file.get()) == data.size() &&
                 std::fgetc(file.get()) == EOF && !std::ferror(file.get());
    if (!whole) {
        ReleaseImage();
        FailUploadFile(Text(AppRes.imageshorterror, "The file could not be read whole"));
        return;
    }
    FirmwareHeader header{};
    // The header is checked again from the bytes just read, because the file may have changed
    // since the earlier check; the comma expression copies and checks only when the data is long
    // enough.
    if (data.size() < header.size() ||
        (std::copy_n(reinterpret_cast<const unsigned char*>(data.data()), header.size(), header.begin()),
         !CheckFirmwareHeader(header))) {
        ReleaseImage();
        FailUploadFile(Text(AppRes.imagebaderror, "The file is not a valid firmware image"));
        return;
    }
    UploadFirmware();
}

void CheckOlderFirmware()
{
    Upload()->stage = UploadStage::kCheck;
    if (!ProgramSettings().WarnOldUpload) {
        ReadImageAndUpload();
        return;
    }
    FirmwareHeader header;
    // The header is read again here because this step is also reached straight from
    // CheckUploadAllowed.
    if (!ReadFirmwareHeader(Upload()->path, header) || !CheckFirmwareHeader(header)) {
        FinishUpload(0);
        return;
    }
    if (FirmwareIsOlder(GetFirmwareDateRaw(header), Upload()->device->FirmDate.str())) {
        Upload()->stage = UploadStage::kAskOlder;
        FirmwareBoxes().AskOlderFirmware(*Upload()->device, WarnOlderOK, AbortUpload);
        return;
    }
    ReadImageAndUpload();
}

void UploadFirmware()
{
    DevicePtr device = Upload()->device;
    if (device->Removed) {
        ReleaseImage();
        FinishUpload(0);
        return;
    }
    Upload()->stage = UploadStage::kTransfer;
    ShowState(device, eDevState_Uploading);
    // The meter starts now, so the box stays hidden for the first kQuietMs of the transfer.
    Upload()->meter.Start(NowMs());
    FirmwareUi& ui = FirmwareBoxes();
    ui.PrepareUploadBox();

    const std::vector<char>& data = Upload()->data;
    TransferRequest request;
    request.Kind = TransferKind::kUpload;
    request.Name = WriteFlashRequest("", Upload()->testMinutes);
    // The request points into Upload()->data, so the image must stay alive until DeviceTransfer
    // returns and is released only after it.
    request.Data = {data.data(), data.size()};
    request.TimeoutSeconds = device->Timeout;
    TransferHooks hooks;
    hooks.TftpProgressCallback = UploadProgress;
    hooks.SerialXmodemCallback = UploadProgress;
    TransferResult result = DeviceTransfer(*device, request, hooks);
    const bool sent = result.Ok();
    std::string error = result.ErrorText;
    // The console client tells only why a login or the start failed.
    if (device->IsSerial() && !sent && error.empty())
        error = Text(AppRes.xmodemerror, "The image could not be sent over the console");
    ui.HideUploadBox();
    // A console that refuses the login gets the error box, as every other
    // failure of a console upload.
    if (result.Outcome == TransferOutcome::kRefused && !device->IsSerial()) {
        // The image is kept for the next try.
        Upload()->stage = UploadStage::kPassword;
        ui.AskPassword(device, RetryUpload, CancelUploadPwd);
        return;
    }
    // Every outcome except a retried password frees the image here.
    ReleaseImage();
    if (!sent) {
        Upload()->stage = UploadStage::kError;
        ui.ShowUploadError(*device, error, UploadErrorOK);
        return;
    }
    Upload()->stage = UploadStage::kRestart;
    // A sent image ends with the result of the restart recheck.
    WaitAndRecheck(kRestartWaitSeconds, device, [](int ok) { FinishUpload(ok); });
}

// ---- The restart wait ------------------------------------------------------------------

void RecheckNow(const DevicePtr& device, std::function<void(int)> then)
{
    if (device->Removed) {
        then(0);
        return;
    }
    std::string text;
    SysinfoResult result = FirmwareBoxes().RequestAfterRestart(device, text, kRestartRequestTimeout);
    // Without a work timer a busy answer is not retried and the device is marked bad.
    if (result == SysinfoResult::kBusy && DeviceWork().HasWorkTimer()) {
        // Another transfer runs (a nested event loop ran our timer): ask
        // again once it is over.
        DeviceWork().AddWorkTimer(kBusyRetryMs, [device, then = std::move(then)]() mutable { RecheckNow(device, std::move(then)); });
        return;
    }
    if (result == SysinfoResult::kAnswered) {
        SortDataIn(*device, text);
        device->State = StateFromSysinfo(*device);
    } else {
        device->State = eDevState_Bad;
    }
    UpdateViewEntries(device);
    UpdateStatusLine();
    // The operation counts as successful only when the device answers and is ready.
    then(device->IsReady() ? 1 : 0);
}

}  // namespace

// ---- The operations ----------------------------------------------------------------------

void StartSwitchFirm(const DevicePtr& device, int image, DeviceDoneProc done)
{
    // A null device returns without calling done.
    if (!device)
        return;
    // One switch at a time; a serial device has no image to switch to.
    if (Switching() || device->IsSerial() || device->Removed) {
        if (done)
            done(device, 0);
        return;
    }
    // The state is stored before asking, so that the box's answer finds the kConfirm stage.
    Switching() = SwitchState{device, image, std::move(done), SwitchStage::kConfirm};
    if (ProgramSettings().AckFirmSwitch) {
        FirmwareBoxes().AskSwitchFirm(*device, SwitchFirmAckOK, SwitchFirmAckCancel);
        return;
    }
    DoActivateImage();
}

void SwitchFirmAckOK()
{
    // Only the confirmation stage accepts the answer, so a second press does nothing.
    if (SwitchAt(SwitchStage::kConfirm))
        DoActivateImage();
}

void SwitchFirmAckCancel()
{
    if (SwitchAt(SwitchStage::kConfirm))
        FinishSwitch(0);
}

// The password prompt's answers during a switch.
static void RetryActivateImage(const DevicePtr& device)
{
    // The device is compared as well, so a prompt left open for another device cannot restart this
    // switch.
    if (SwitchAt(SwitchStage::kPassword) && Switching()->device == device)
        DoActivateImage();
}

static void CancelActivateImage(const DevicePtr& device)
{
    if (!SwitchAt(SwitchStage::kPassword) || Switching()->device != device)
        return;
    Switching()->stage = SwitchStage::kRecheck;
    RecheckAfterFailure(device, [] { FinishSwitch(0); });
}

void StartUpload(const DevicePtr& device, const std::string& path, int testMinutes, DeviceDoneProc done)
{
    if (!device)
        return;
    // One upload at a time: the pending one keeps its state.
    if (Upload() || device->Removed) {
        if (done)
            done(device, 0);
        return;
    }
    // The image buffer and the meter start empty; the image is read only after the checks.
    Upload() = UploadState{device, path, testMinutes, std::move(done), {}, {}, UploadStage::kCheck};
    if (device->IsReady()) {
        CheckUploadAllowed();
        return;
    }
    // The status check ends later, and the upload may have been dropped or moved on by then, so
    // the callback checks the stage and the device first.
    CheckDeviceStatus(device, [device] {
        if (!UploadAt(UploadStage::kCheck) || Upload()->device != device)
            return;
        UpdateViewEntries(device);
        UpdateStatusLine();
        if (device->Removed || !device->IsReady()) {
            FinishUpload(0);
            return;
        }
        CheckUploadAllowed();
    });
}

void IncompUploadOK()
{
    if (UploadAt(UploadStage::kAskMismatch))
        CheckOlderFirmware();
}

void WarnOlderOK(bool warnAgainSet)
{
    if (!UploadAt(UploadStage::kAskOlder))
        return;
    // A set warnAgainSet turns the older-image warning off for later uploads.
    ProgramSettings().WarnOldUpload = warnAgainSet ? 0 : 1;
    ReadImageAndUpload();
}

void AbortUpload()
{
    // Cancels only while one of the two questions is open.
    if (UploadAt(UploadStage::kAskMismatch) || UploadAt(UploadStage::kAskOlder))
        FinishUpload(0);
}

// The password prompt's answers during an upload.
static void RetryUpload(const DevicePtr& device)
{
    if (UploadAt(UploadStage::kPassword) && Upload()->device == device)
        UploadFirmware();
}

static void CancelUploadPwd(const DevicePtr& device)
{
    if (!UploadAt(UploadStage::kPassword) || Upload()->device != device)
        return;
    // Cancelling the prompt gives up the retry, so the image kept for it is freed.
    ReleaseImage();
    Upload()->stage = UploadStage::kRecheck;
    RecheckAfterFailure(device, [] { FinishUpload(0); });
}

void UploadErrorOK()
{
    if (!UploadAt(UploadStage::kError))
        return;
    // The device is rechecked so that it does not stay "uploading" before the upload ends with 0.
    Upload()->stage = UploadStage::kRecheck;
    RecheckAfterFailure(Upload()->device, [] { FinishUpload(0); });
}

// The progress hook of both transports during an upload.
static void UploadProgress(int bytes, int)
{
    // Progress calls outside a transfer, such as those from another transfer, are ignored.
    if (!UploadAt(UploadStage::kTransfer))
        return;
    UploadMeter::Step step =
        Upload()->meter.Progress(NowMs(), bytes, static_cast<std::int64_t>(Upload()->data.size()));
    if (step.quiet)
        return;
    FirmwareUi& ui = FirmwareBoxes();
    if (step.show)
        ui.ShowUploadBox();
    if (step.rate)
        ui.SetUploadRate(step.percent, step.bytesPerSecond);
    if (step.picture)
        ui.SetUploadPicture(step.pictureIndex);
    ui.FlushUploadBox();
}

void WaitAndRecheck(int seconds, const DevicePtr& device, std::function<void(int ok)> then)
{
    // The delay is given in seconds, so 5 becomes a 5000 ms wait.
    After(seconds * 1000, [device, then = std::move(then)]() mutable { RecheckNow(device, std::move(then)); });
}

bool SwitchPending()
{
    // FindDialog only looks the object up, so asking creates no FirmwareWork.
    auto* work = FindDialog<FirmwareWork>();
    return work && work->switching;
}

bool UploadPending()
{
    auto* work = FindDialog<FirmwareWork>();
    return work && work->upload;
}

void DropFirmwareOperations()
{
    // The state is dropped without calling either done proc.
    if (auto* work = FindDialog<FirmwareWork>()) {
        work->switching.reset();
        work->upload.reset();
    }
}

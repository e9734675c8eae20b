#pragma once
// Firmware image switch and upload.
//
// A device keeps two firmware images and runs one of them.  StartSwitchFirm
// makes the other image the active one (a LAN device only); StartUpload
// writes an image file into the device, over TFTP or, for a device on a
// serial port, with XMODEM over its console.  Before an upload the device
// must be ready and take uploads, the image must be a valid image for its
// type (or the user says so) and, when WARNOLDUPLOAD is on, not older than
// the firmware the device runs (or the user says so).  After a switch or an
// upload the device restarts: WaitAndRecheck waits for it and reads its
// system information again.
//
// Every operation ends by calling its completion procedure exactly once,
// with ok 1 when the device answered again as ok or unconfigured.  One switch
// and one upload run at a time: a second one asked for while the first is
// pending is refused with its completion (0) and the first goes on.  A
// refused password opens the password prompt on every refusal.  A device
// that is erased while its operation is pending is left alone from then on:
// the operation ends with 0 at its next step and never touches its views.
//
// This module decides; the boxes are the FirmwareUi's (firmware_x.h puts up
// the program's message boxes, tests script their own answers).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "device/device.h"
#include "device/headers.h"
#include "device/sysinfo.h"

// The completion of a switch or an upload.
using DeviceDoneProc = std::function<void(const DevicePtr& device, int ok)>;
// An answer of the password prompt.
using FirmwarePasswordProc = std::function<void(const DevicePtr& device)>;
// An answer of a question, or the closing of a box that ends the operation.
using FirmwareAnswerProc = std::function<void()>;
// The older-firmware warning's OK, with the state of its "WarnAgainButton".
using WarnOlderProc = std::function<void(bool warnAgainSet)>;

inline constexpr int kRestartWaitSeconds = 4;      // before the device is asked again
inline constexpr int kRestartRequestTimeout = 30;  // the request after a restart, seconds
inline constexpr int kActivateImageTimeout = 1;    // the switch request, seconds
inline constexpr int kBusyRetryMs = 1000;          // the restart request meets a running transfer
inline constexpr std::uint32_t kNoUploadStatus = 0x100;  // ConfigStatus: the device takes no upload

// ---- Requests and checks without a device --------------------------------------

// "<password>activateimage_<image>".
std::string ActivateImageRequest(std::string_view password, int image);
// "<password>writeflash_0", or with a trial time "<password>writeflash_1_<seconds>".
std::string WriteFlashRequest(std::string_view password, int testMinutes);

// The image file's date from the header's date field "DDMMYYYY" as "YYYYMMDD".
std::string FirmwareFileDate(std::string_view rawDate);
// A device's firmware date "D.M.Y" as "YYYYMMDD": each part right-aligned in
// its places and padded with '0', at most 2, 2 and 4 characters; a part
// whose '.' is missing stays '0'.
std::string DeviceFirmwareDate(std::string_view firmDate);
// True when the image is older than the device's firmware (the two dates
// above compared byte by byte).
bool FirmwareIsOlder(std::string_view rawFileDate, std::string_view deviceFirmDate);

// True when an image of size bytes needs more blocks than a TFTP write
// numbers at the block size asked for.
bool ImageTooLargeForTftp(std::uint64_t size, int blockSize);

// The upload box's bookkeeping: when to show the box, when to show a new rate
// and when to change the picture, from the milliseconds since some fixed
// point.  All arithmetic in 64 bits.
class UploadMeter {
public:
    static constexpr std::int64_t kQuietMs = 1000;    // no box during the first second
    static constexpr std::int64_t kRateMs = 1000;     // a new rate at most every second
    static constexpr std::int64_t kPictureMs = 400;   // the picture changes after more than 399 ms
    static constexpr int kPictures = 2;

    struct Step {
        bool show = false;       // the box is to be shown now (once)
        bool rate = false;       // percent and bytesPerSecond are new
        int percent = 0;
        int bytesPerSecond = 0;
        bool picture = false;    // pictureIndex is new
        int pictureIndex = 0;
        bool quiet = true;       // within the first second: nothing at all
    };

    void Start(std::int64_t nowMs);
    Step Progress(std::int64_t nowMs, std::int64_t bytes, std::int64_t length);
    bool Shown() const { return shown_; }

private:
    std::int64_t start_ = 0;
    std::int64_t lastRate_ = 0;
    std::int64_t lastBytes_ = 0;
    std::int64_t lastPicture_ = 0;
    int picture_ = 0;
    bool shown_ = false;
};

// ---- What the operations show --------------------------------------------------

// The boxes of the operations.  Each question gets its answers from the
// caller: ok or cancel is called once the user has answered, exactly one of
// them, once (at once or later).  The base class is what runs without a
// display: the switch goes on without asking, an upload that would need a
// yes is given up, the password prompt is cancelled, messages are dropped,
// and the restart request asks the device without boxes.
class FirmwareUi {
public:
    virtual ~FirmwareUi() = default;

    // ACKFIRMSWITCH (the switch hands over SwitchFirmAckOK and
    // SwitchFirmAckCancel).
    virtual void AskSwitchFirm(const InfoStruct& device, FirmwareAnswerProc ok, FirmwareAnswerProc cancel);
    // The image is not made for the device type (IncompUploadOK and
    // AbortUpload).
    virtual void AskIncompatibleUpload(const InfoStruct& device, FirmwareAnswerProc ok, FirmwareAnswerProc cancel);
    // The image is older than the device's firmware (WarnOlderOK and
    // AbortUpload).
    virtual void AskOlderFirmware(const InfoStruct& device, WarnOlderProc ok, FirmwareAnswerProc cancel);
    // The password prompt: ok after the typed password was stored in the
    // record, cancel when the user gave up; exactly one of them, once.
    virtual void AskPassword(const DevicePtr& device, FirmwarePasswordProc ok, FirmwarePasswordProc cancel);

    // The switch request failed: the transport's error text.
    virtual void ShowSwitchError(const InfoStruct& device, const std::string& error);
    // The device takes no upload.
    virtual void ShowNoUpload(const InfoStruct& device);
    // The image file cannot be sent (not opened, not whole, not an image,
    // too large): the reason.
    virtual void ShowUploadFileError(const InfoStruct& device, const std::string& error);
    // The transfer failed: closed (UploadErrorOK) once the box is closed.
    virtual void ShowUploadError(const InfoStruct& device, const std::string& error, FirmwareAnswerProc closed);

    // The upload box: made ready (not shown) before the transfer, shown by
    // UploadProgress after the first second, hidden after the transfer.
    virtual void PrepareUploadBox() {}
    virtual void ShowUploadBox() {}
    virtual void SetUploadRate(int percent, int bytesPerSecond) {}
    virtual void SetUploadPicture(int index) {}
    virtual void FlushUploadBox() {}
    virtual void HideUploadBox() {}

    // The system-information request after a restart (timeout in seconds),
    // with the restart wait and error boxes.
    virtual SysinfoResult RequestAfterRestart(const DevicePtr& device, std::string& text, int timeout);
};

// The boxes in use; never null (the base class when nothing was installed).
FirmwareUi& FirmwareBoxes();
// Installs ui (not owned; nullptr: the base class again).
void SetFirmwareUi(FirmwareUi* ui);

// ---- The operations ---------------------------------------------------------------

// Makes image (0 or 1) the active firmware of a LAN device; done may be
// empty.  A serial device has nothing to switch: done (0) at once.
void StartSwitchFirm(const DevicePtr& device, int image, DeviceDoneProc done);
void SwitchFirmAckOK();
void SwitchFirmAckCancel();

// Uploads the image file at path; testMinutes > 0 has the device run the new
// image on trial for that many minutes.
void StartUpload(const DevicePtr& device, const std::string& path, int testMinutes, DeviceDoneProc done);
void IncompUploadOK();
// warnAgainSet: the state of the warning's "WarnAgainButton"; set turns
// WARNOLDUPLOAD off.
void WarnOlderOK(bool warnAgainSet);
void AbortUpload();
// The upload error box was closed.
void UploadErrorOK();

// Waits seconds for the device to restart (on the main loop when a work timer
// is installed, else here), asks for its system information and takes it
// into the record: then (ok) with ok 1 when it answered as ok or unconfigured.
void WaitAndRecheck(int seconds, const DevicePtr& device, std::function<void(int ok)> then);

// Whether an operation is pending (tests, and the boxes' own checks).
bool SwitchPending();
bool UploadPending();
// Drops the pending switch and upload without finishing them, as at start.
void DropFirmwareOperations();

#pragma once
// The firmware upload dialog without its widgets: the file list's filter,
// the text that describes a chosen image, the trial time as typed, and the
// uploads a choice starts.
//
// The dialog is opened for one device (the device popup) or for the marked
// devices of the current group (the Upload command).  When a file is chosen
// (OK, a double click, Return in the selection field) the box's directory
// becomes UPXPATH, the trial time is read, the dialog is hidden and, after
// the ACKUPLOAD question when that option is on, the uploads start: one
// device directly, the marked devices one after the other through the
// marked-device queue, each after the previous one has ended.
//
// Every choice makes a batch of its own that holds the file's path and the
// trial time, so that the dialog can be opened again while its uploads run;
// the batch lives as long as one of its uploads is pending or queued.  OK
// while such a batch is under way rings the bell and starts nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device/device.h"
#include "device/headers.h"
#include "device/queue.h"

// ---- Without a dialog -------------------------------------------------------------

// True when the file at path is a regular file whose firmware header can be
// read and is valid: the list shows only such files.  Never waits on a FIFO
// or a device.
bool FirmwareFileFilter(const std::string& path);

// The description of an image, one item a line: its kind, "Version" and the
// version, for a first upgrade with a previous version "Upgrades from
// version" and that version, and "of" and the date (MM-DD-YYYY).
std::string FirmwareInfoText(const FirmwareHeader& header);

// What "FileLabel" shows for the file at path and whether it is a valid
// image (OK and the trial widgets are sensitive exactly then).  A file that
// is not a valid image shows a single blank.
struct FirmwareInfo {
    std::string text = " ";
    bool valid = false;
};
FirmwareInfo ShowFirmwareInfo(const std::string& path);

// The trial time as typed, in minutes: the program's rule for numbers
// (decimal, or hexadecimal after "0x"; never octal) over the whole text,
// above 0, and no more minutes than make a 32-bit count of seconds.
inline constexpr int kMaxTrialMinutes = 2147483647 / 60;
std::optional<int> ReadTrialMinutes(std::string_view text);

// The dialog's title: "uploadtitle" with the device's name, or with
// "multiplestring" for the marked devices (device nullptr).
std::string UploadDialogTitle(const InfoStruct* device);

// ---- The dialog's answers ------------------------------------------------------------

// The ACKUPLOAD question's answers.
void UploadAckOK();
void UploadAckCancel();

// What the dialog shows.  The base class runs without a display: nothing is
// shown and the question is answered Cancel.
class UploadUi {
public:
    virtual ~UploadUi() = default;
    // Shows the dialog with its title: "TestButton" off, "TestTimeInp" "5",
    // the box on directory with the mask "*", the label cleared and OK and
    // the trial widgets insensitive.
    virtual void ShowDialog(const std::string& title, const std::string& directory) {}
    // Hides the dialog and flushes the display.
    virtual void HideDialog() {}
    virtual void Bell() {}
    // The ACKUPLOAD question: ok or cancel is called once the user has
    // answered, exactly one of them, once (the dialog hands over UploadAckOK
    // and UploadAckCancel).
    virtual void AskUpload(std::function<void()> ok, std::function<void()> cancel) { cancel(); }
};

UploadUi& UploadBoxes();
// Installs ui (not owned; nullptr: the base class again).
void SetUploadUi(UploadUi* ui);

// Opens the dialog for device, or for the marked devices (nullptr).
void StartUploadDialog(const DevicePtr& device);

// What the dialog holds when a file is chosen: the file (nothing: OK found
// neither a typed nor a selected name), the box's current directory, and
// "TestButton" and the text of "TestTimeInp".
struct UploadChoice {
    std::optional<std::string> path;
    std::string directory;
    bool trial = false;
    std::string trialText;
};

// "OKButton": nothing happens without a file, else TriggerUpload.
void UploadOK(const UploadChoice& choice);
// The box's accept procedure: the path it hands over, then TriggerUpload.
void UploadGotName(const std::string& path, const UploadChoice& choice);
// "CancelButton" and the window's close: hides the dialog.
void UploadCancel();
// True while uploads chosen in the dialog are pending or queued.
bool UploadsUnderWay();
// The device the dialog was last opened for (nullptr: the marked devices).
DevicePtr UploadDialogDevice();

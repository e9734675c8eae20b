#include "ui/upload.h"

#include <utility>

#include "device/firmware.h"
#include "device/queue.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/uislot.h"

// The uploads chosen in the dialog: the path and the trial time, for one
// device or the marked devices.
struct UploadBatch {
    DevicePtr device;  // nullptr: the marked devices
    std::string path;
    int minutes = 0;
};

static void UploadToDevice(const std::shared_ptr<UploadBatch>& batch, const DevicePtr& device, QueueToken token);
static void UploadDone(const std::shared_ptr<UploadBatch>& batch, QueueToken token, const DevicePtr& device, int ok);
static void TriggerUpload(const std::string& path, const UploadChoice& choice);
static void StartUploads(const std::shared_ptr<UploadBatch>& batch);

namespace {

UiSlot<UploadUi> g_ui{"UploadUi"};

// The dialog: shown or not, for which device, the choice waiting for the
// answer to the ACKUPLOAD question and the batch whose uploads run (it
// lives in the queue's operation and in the completion of the pending
// upload).
class UploadDialog : public DialogObject {
public:
    void Start(const DevicePtr& device);
    bool Shown() const { return shown_; }
    void Cancel();
    // Stores the directory as UPXPATH, reads the trial time (bell and the
    // dialog stays when it is not a number above 0), hides the dialog and
    // asks or starts the uploads.
    void Trigger(const std::string& path, const UploadChoice& choice);
    void AckOk()
    {
        if (auto batch = std::move(asking_))
            Run(batch);
    }
    void AckCancel() { asking_.reset(); }
    bool UnderWay() const { return !running_.expired(); }
    const DevicePtr& Device() const { return device_; }
    void Run(const std::shared_ptr<UploadBatch>& batch);

private:
    bool shown_ = false;
    DevicePtr device_;
    std::shared_ptr<UploadBatch> asking_;
    std::weak_ptr<UploadBatch> running_;
};

UploadDialog& Dialog()
{
    return TheDialog<UploadDialog>();
}

}  // namespace

// ---- Without a dialog -------------------------------------------------------------

bool FirmwareFileFilter(const std::string& path)
{
    FirmwareHeader header;
    return ReadFirmwareHeader(path, header) && CheckFirmwareHeader(header);
}

std::string FirmwareInfoText(const FirmwareHeader& header)
{
    std::string text = GetFirmwareKindName(header);
    text += "\n";
    text += AppRes.versionstring;
    text += " " + GetFirmwareVersion(header) + "\n";
    if (GetFirmwareKind(header) == 'U') {
        if (std::string prev = GetFirmwarePrevVersion(header); !prev.empty()) {
            text += AppRes.firstupgradeprevstring;
            text += prev + "\n";
        }
    }
    text += AppRes.ofstring;
    text += " " + GetFirmwareDateText(header);
    return text;
}

FirmwareInfo ShowFirmwareInfo(const std::string& path)
{
    FirmwareHeader header;
    if (path.empty() || !ReadFirmwareHeader(path, header) || !CheckFirmwareHeader(header))
        return {};
    return {FirmwareInfoText(header), true};
}

std::optional<int> ReadTrialMinutes(std::string_view text)
{
    int minutes = 0;
    if (!ReadWholeInt(text, minutes) || minutes <= 0 || minutes > kMaxTrialMinutes)
        return std::nullopt;
    return minutes;
}

std::string UploadDialogTitle(const InfoStruct* device)
{
    return FormatText(AppRes.uploadtitle, device ? device->NameText().c_str() : AppRes.multiplestring);
}

// ---- The dialog's answers ------------------------------------------------------------

UploadUi& UploadBoxes()
{
    return g_ui.Get();
}

void SetUploadUi(UploadUi* ui)
{
    g_ui.Install(ui);
}

void UploadDialog::Start(const DevicePtr& device)
{
    device_ = device;
    shown_ = true;
    // The marked devices: one of them is named in the title like a single
    // device (the batch still runs over the marks).
    DevicePtr named = device;
    if (!named) {
        std::vector<DevicePtr> marked = MarkedDevices();
        if (marked.size() == 1)
            named = marked.front();
    }
    UploadBoxes().ShowDialog(UploadDialogTitle(named.get()), ProgramSettings().UpxPath);
}

void UploadDialog::Cancel()
{
    shown_ = false;
    UploadBoxes().HideDialog();
}

void UploadDialog::Trigger(const std::string& path, const UploadChoice& choice)
{
    ProgramSettings().UpxPath = choice.directory;
    // A second batch would be refused device by device: one upload at a time.
    if (UnderWay() || asking_) {
        UploadBoxes().Bell();
        return;
    }
    int minutes = 0;
    if (choice.trial) {
        std::optional<int> typed = ReadTrialMinutes(choice.trialText);
        if (!typed) {
            UploadBoxes().Bell();
            return;
        }
        minutes = *typed;
    }
    shown_ = false;
    UploadBoxes().HideDialog();
    auto batch = std::make_shared<UploadBatch>(UploadBatch{device_, path, minutes});
    if (ProgramSettings().AckUpload) {
        asking_ = std::move(batch);
        UploadBoxes().AskUpload(UploadAckOK, UploadAckCancel);
        return;
    }
    StartUploads(batch);
}

void UploadDialog::Run(const std::shared_ptr<UploadBatch>& batch)
{
    running_ = batch;
    if (batch->device) {
        UploadToDevice(batch, batch->device, QueueToken());
        return;
    }
    QueueToken first = StartMarkedQueue(
        [batch](const DevicePtr& device, QueueToken token) { UploadToDevice(batch, device, token); });
    NextMarkedDevice(first);
}

void StartUploadDialog(const DevicePtr& device)
{
    Dialog().Start(device);
}

void UploadOK(const UploadChoice& choice)
{
    if (Dialog().Shown() && choice.path)
        TriggerUpload(*choice.path, choice);
}

void UploadGotName(const std::string& path, const UploadChoice& choice)
{
    if (Dialog().Shown())
        TriggerUpload(path, choice);
}

void UploadCancel()
{
    Dialog().Cancel();
}

static void TriggerUpload(const std::string& path, const UploadChoice& choice)
{
    Dialog().Trigger(path, choice);
}

void UploadAckOK()
{
    Dialog().AckOk();
}

void UploadAckCancel()
{
    Dialog().AckCancel();
}

bool UploadsUnderWay()
{
    return Dialog().UnderWay();
}

DevicePtr UploadDialogDevice()
{
    return Dialog().Device();
}

static void StartUploads(const std::shared_ptr<UploadBatch>& batch)
{
    Dialog().Run(batch);
}

static void UploadToDevice(const std::shared_ptr<UploadBatch>& batch, const DevicePtr& device, QueueToken token)
{
    StartUpload(device, batch->path, batch->minutes,
                [batch, token](const DevicePtr& d, int ok) { UploadDone(batch, token, d, ok); });
}

static void UploadDone(const std::shared_ptr<UploadBatch>&, QueueToken token, const DevicePtr&, int)
{
    // The batch goes once the queue and this completion have let it go.
    NextMarkedDevice(token);
}

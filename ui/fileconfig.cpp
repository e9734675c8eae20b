#include "ui/fileconfig.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "config/confedit.h"
#include "device/conftransfer.h"
#include "device/headers.h"
#include "device/sysinfo.h"
#include "ui/printjob.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/nls.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/uislot.h"

namespace {

UiSlot<FileConfigUi> g_ui{"FileConfigUi"};

struct FileConfigUse {
    FileConfMode mode = FileConfMode::kEdit;
    DevicePtr device;             // saving and loading
    ConfigStepDone done;          // their queue step
    NewConfEdit* edit = nullptr;  // a new configuration
};
struct WaitingUse {
    FileConfigUse use;
    std::string title;
};

// The dialog: the use it serves, and those whose request came meanwhile,
// in order.
class FileConfigDialog : public DialogObject {
public:
    // Opens the dialog for the use, or lets it wait for the use being served.
    void Request(FileConfigUse use, std::string title);
    void Ok(const std::optional<std::string>& selection, const std::string& directory);
    void GotName(const std::string& path, const std::string& directory)
    {
        if (use_)
            Choose(path, directory);
    }
    void Cancel();

private:
    // The use served, taken out of the dialog, which is hidden.
    FileConfigUse Take();
    void Choose(const std::string& file, const std::string& directory);
    void NextUse();

    std::optional<FileConfigUse> use_;
    std::deque<WaitingUse> waiting_;
};

FileConfigDialog& Dialog()
{
    return TheDialog<FileConfigDialog>();
}

bool DeviceGone(const FileConfigUse& use)
{
    return use.device && (use.device->Removed || !IsReadyState(use.device->State));
}

void FileConfigDialog::Request(FileConfigUse use, std::string title)
{
    if (use_) {
        waiting_.push_back({std::move(use), std::move(title)});
        return;
    }
    use_ = std::move(use);
    FileConfigBoxes().ShowDialog(title, ProgramSettings().RdxPath);
}

// The dialog is free again: the next waiting use takes it.  A new
// configuration closed meanwhile is dropped, a device that went away or
// is no longer ready ends its step.
void FileConfigDialog::NextUse()
{
    while (!use_ && !waiting_.empty()) {
        WaitingUse next = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.use.edit) {
            auto open = OpenNewConfigs();
            if (std::find(open.begin(), open.end(), next.use.edit) == open.end())
                continue;
        }
        if (DeviceGone(next.use)) {
            EndStep(next.use.done);
            continue;
        }
        Request(std::move(next.use), std::move(next.title));
    }
}

FileConfigUse FileConfigDialog::Take()
{
    FileConfigUse use = std::move(*use_);
    use_.reset();
    FileConfigBoxes().HideDialog();
    return use;
}

// The answers of the device-type question when a file is loaded onto a
// marked device; the restore holds the step's completion.  OK: the file is
// loaded all the same, and the queue goes on once it is written.  Cancel:
// the device is left as it is, and the queue goes on at once.
void IncompConfOK(const ConfigRestorePtr& restore)
{
    ConfDevMismatchOK(restore);
}

void IncompConfCancel(const ConfigRestorePtr& restore)
{
    ConfDevMismatchCancel(restore);
}

void ExecuteFileConfig(FileConfigUse use, const std::string& file)
{
    switch (use.mode) {
    case FileConfMode::kSave:
    case FileConfMode::kLoad: {
        // The device may have changed while the dialog was up.
        DevicePtr device = use.device;
        if (DeviceGone(use)) {
            EndStep(use.done);
            break;
        }
        if (use.mode == FileConfMode::kSave) {
            SaveConfig(device, file, std::move(use.done));
            break;
        }
        // The restore asks about a file of another device type; these are
        // the answers.
        RestoreConfig(device, file, std::move(use.done), {IncompConfOK, IncompConfCancel});
        break;
    }
    case FileConfMode::kEdit:
        EditConfig(file);
        break;
    case FileConfMode::kNew:
        if (use.edit)
            WriteNewConfig(file, *use.edit);
        break;
    case FileConfMode::kPrint:
        PrintConfigFile(file);
        break;
    }
}

}  // namespace

FileConfigUi& FileConfigBoxes()
{
    return g_ui.Get();
}

void SetFileConfigUi(FileConfigUi* ui)
{
    g_ui.Install(ui);
}

void Start_FileConfig_Dialog(const DevicePtr& device, bool load, ConfigStepDone done)
{
    WhenChecked(device, [device, load, done](bool ready) mutable {
        if (!ready) {
            EndStep(done);
            return;
        }
        std::string title =
            FormatText(AppRes.confformsg, load ? AppRes.loadstring : AppRes.savestring, device->NameText().c_str());
        Dialog().Request({load ? FileConfMode::kLoad : FileConfMode::kSave, device, std::move(done), nullptr}, title);
    });
}

void StartEditConfigFile()
{
    Dialog().Request({FileConfMode::kEdit, nullptr, {}, nullptr}, AppRes.confeditmsg);
}

void Start_SaveNewConfig_Dialog(NewConfEdit& edit)
{
    Dialog().Request({FileConfMode::kNew, nullptr, {}, &edit}, AppRes.confnewmsg);
}

void StartPrintConfigFile()
{
    Dialog().Request({FileConfMode::kPrint, nullptr, {}, nullptr}, AppRes.confprintmsg);
}

void FileConfigDialog::Choose(const std::string& file, const std::string& directory)
{
    ProgramSettings().RdxPath = directory;
    ExecuteFileConfig(Take(), file);
    NextUse();
}

void FileConfigDialog::Ok(const std::optional<std::string>& selection, const std::string& directory)
{
    if (!use_)
        return;
    if (!selection) {
        // Nothing chosen: the dialog stays for the same use.
        FileConfigBoxes().Bell();
        return;
    }
    Choose(*selection, directory);
}

void FileConfigDialog::Cancel()
{
    if (!use_)
        return;
    FileConfigUse use = Take();
    if (use.mode == FileConfMode::kNew && use.edit)
        FreeNewConfEdit(*use.edit);
    EndStep(use.done);
    NextUse();
}

void FileConfigOK(const std::optional<std::string>& selection, const std::string& directory)
{
    Dialog().Ok(selection, directory);
}

void FileconfGotName(const std::string& path, const std::string& directory)
{
    Dialog().GotName(path, directory);
}

void FileConfigCancel()
{
    Dialog().Cancel();
}

std::string ConfigFileInfo(const std::string& path)
{
    std::string date = DottedDateToLocale(GetRDXConfDate(path));
    return date.empty() ? std::string(" ") : FormatText(AppRes.conffrommsg, date.c_str());
}

void SaveConfigStep(const DevicePtr& device, ConfigStepDone done)
{
    Start_FileConfig_Dialog(device, false, std::move(done));
}

void RestoreConfigStep(const DevicePtr& device, ConfigStepDone done)
{
    Start_FileConfig_Dialog(device, true, std::move(done));
}

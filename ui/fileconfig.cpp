#include "ui/fileconfig.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "config/confedit.h"
#include "device/conftransfer.h"
#include "device/headers.h"
#include "device/sysinfo.h"
#include "ui/printjob.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/nls.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

FileConfigUi g_baseUi;
FileConfigUi* g_ui = nullptr;

struct FileConfigUse {
    FileConfMode mode = FileConfMode::kEdit;
    DevicePtr device;             // saving and loading
    ConfigStepDone done;          // their queue step
    NewConfEdit* edit = nullptr;  // a new configuration
};
std::optional<FileConfigUse> g_use;
// Uses whose request came while the dialog served another one, in order.
struct WaitingUse {
    FileConfigUse use;
    std::string title;
};
std::deque<WaitingUse> g_waiting;

bool DeviceGone(const FileConfigUse& use)
{
    return use.device && (use.device->Removed || !IsReadyState(use.device->State));
}

// Opens the dialog for the use, or lets it wait for the use being served.
void Request(FileConfigUse use, std::string title)
{
    if (g_use) {
        g_waiting.push_back({std::move(use), std::move(title)});
        return;
    }
    g_use = std::move(use);
    FileConfigBoxes().ShowDialog(title, ProgramSettings().RdxPath);
}

// The dialog is free again: the next waiting use takes it.  A new
// configuration closed meanwhile is dropped, a device that went away or
// is no longer ready ends its step.
void NextUse()
{
    while (!g_use && !g_waiting.empty()) {
        WaitingUse next = std::move(g_waiting.front());
        g_waiting.pop_front();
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
        // One question about the type, case-blind; after it, and for types
        // equal but for case, the device's own type line goes first.  A
        // file without a type (unreadable, or no complete header) gets its
        // error at once from the restore itself, never the question.
        std::string type = GetRDXFullDevice(file);
        if (type == device->FullDeviceName || type.empty()) {
            RestoreConfig(device, file, std::move(use.done));
        } else if (EqualNoCase(type, device->FullDeviceName)) {
            RestoreConfig(device, file, std::move(use.done), true);
        } else {
            auto done = std::make_shared<ConfigStepDone>(std::move(use.done));
            FileConfigBoxes().AskIncompatible(
                *device, [device, file, done] { RestoreConfig(device, file, std::move(*done), true); },
                [done] { EndStep(*done); });
        }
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

void Choose(const std::string& file, const std::string& directory)
{
    ProgramSettings().RdxPath = directory;
    FileConfigUse use = std::move(*g_use);
    g_use.reset();
    FileConfigBoxes().HideDialog();
    ExecuteFileConfig(std::move(use), file);
    NextUse();
}

}  // namespace

FileConfigUi& FileConfigBoxes()
{
    return g_ui ? *g_ui : g_baseUi;
}

void SetFileConfigUi(FileConfigUi* ui)
{
    g_ui = ui;
}

std::optional<FileConfMode> FileConfigMode()
{
    return g_use ? std::optional(g_use->mode) : std::nullopt;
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
        Request({load ? FileConfMode::kLoad : FileConfMode::kSave, device, std::move(done), nullptr}, title);
    });
}

void StartEditConfigFile()
{
    Request({FileConfMode::kEdit, nullptr, {}, nullptr}, AppRes.confeditmsg);
}

void Start_SaveNewConfig_Dialog(NewConfEdit& edit)
{
    Request({FileConfMode::kNew, nullptr, {}, &edit}, AppRes.confnewmsg);
}

void StartPrintConfigFile()
{
    Request({FileConfMode::kPrint, nullptr, {}, nullptr}, AppRes.confprintmsg);
}

void FileConfigOK(const std::optional<std::string>& selection, const std::string& directory)
{
    if (!g_use)
        return;
    if (!selection) {
        // Nothing chosen: the dialog stays for the same use.
        FileConfigBoxes().Bell();
        return;
    }
    Choose(*selection, directory);
}

void FileconfGotName(const std::string& path, const std::string& directory)
{
    if (g_use)
        Choose(path, directory);
}

void DropFileConfigUses()
{
    g_use.reset();
    g_waiting.clear();
}

void FileConfigCancel()
{
    if (!g_use)
        return;
    FileConfigUse use = std::move(*g_use);
    g_use.reset();
    FileConfigBoxes().HideDialog();
    if (use.mode == FileConfMode::kNew && use.edit)
        FreeNewConfEdit(*use.edit);
    EndStep(use.done);
    NextUse();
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

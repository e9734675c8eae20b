#include "config/confedit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config/catalog.h"
#include "device/conftransfer.h"
#include "util/clock.h"
#include "util/format_check.h"
#include "util/linesource.h"
#include "util/replacefile.h"
#include "util/resources.h"
#include "util/secret.h"

static void SaveEditedConfig(ConfigDialog& dialog, ConfFileEdit& job);

namespace {

std::vector<std::unique_ptr<ConfFileEdit>> g_edits;

void EndEdit(ConfFileEdit& job)
{
    auto it = std::find_if(g_edits.begin(), g_edits.end(), [&](const auto& e) { return e.get() == &job; });
    if (it == g_edits.end())
        return;
    std::unique_ptr<ConfFileEdit> owned = std::move(*it);
    g_edits.erase(it);
    Destroy_Config_Dialog(std::move(owned->Dialog));
}

std::string BaseName(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ConfFileEdit* EditConfig(const std::string& path)
{
    ConfigTransferUi& ui = ConfigTransferBoxes();
    FilePtr file = OpenRegularFile(path);
    if (!file) {
        ui.ShowEditError(FormatText(AppRes.cannotopenmsg, path.c_str()));
        return nullptr;
    }
    std::optional<RDXInfo> info = GetRDXInfo(file.get());
    if (!info) {
        ui.ShowEditError(AppRes.cannotfindverinfmsg);
        return nullptr;
    }
    std::string description = FindDSCFile(info->FullDevice, info->FirmVersion, info->FeatureWord);
    if (description.empty()) {
        ui.ShowEditError(NamingLibraryFolder(
            FormatText(AppRes.cannotfinddescfilemsg, info->FullDevice.c_str(), info->FirmVersion.c_str())));
        return nullptr;
    }
    bool hex = IsLegacyFamily(info->FullDevice);
    std::string title = BaseName(path);
    auto job = std::make_unique<ConfFileEdit>();
    job->Path = path;
    job->Info = *info;
    job->Dialog = Create_Config_Dialog(description, info->FeatureWord, info->HwMask, true, hex, &title);
    ConfFileEdit* edit = job.get();
    job->Dialog->OKProc = [edit](ConfigDialog& dialog) { SaveEditedConfig(dialog, *edit); };
    job->Dialog->CancelProc = [edit](ConfigDialog& dialog) { CloseEditedConfig(dialog, *edit); };

    // The configuration lines follow the header.
    auto tree = std::make_unique<SNMPNode>();
    LineSource source(file.get());
    ReadSNMPLines(source, *tree, hex);
    file.reset();
    Fill_Config_Dialog(*job->Dialog, std::move(tree));
    g_edits.push_back(std::move(job));
    Popup_Config_Dialog(*edit->Dialog);
    return edit;
}

// The bytes of an edited save: the two header lines of an edited save, the
// type line, then the tree.
static std::string EditedConfigText(const RDXInfo& info, const SNMPNode& tree, std::time_t now)
{
    std::string text = EditedSaveHeader(info.Device, SaveDateOf(now), info.FirmVersion, info.FeatureWord);
    text += "\r\n[" + info.FullDevice + "] v" + info.FirmVersion + " " + info.FirmDate + "\r\n";
    SNMPTreeToString(text, tree, "\r\n", IsLegacyFamily(info.FullDevice));
    return text;
}

// The dialog's OK: rewrites the file and ends the job.  When the file
// cannot be written the error box shows why, the old file stays and the
// dialog stays up with the user's edits.
static void SaveEditedConfig(ConfigDialog& dialog, ConfFileEdit& job)
{
    static const SNMPNode empty;
    std::string text = EditedConfigText(job.Info, dialog.SNMPTree ? *dialog.SNMPTree : empty,
                                        ProgramClock().Now());
    std::string failedPath;
    int error = ReplaceFile(job.Path, text, failedPath);
    WipeBytes(text.data(), text.size());
    if (error) {
        // The edits stay: the dialog comes up again as the user left it.
        ConfigTransferBoxes().ShowEditError(FormatText(AppRes.ioerrormsg, std::strerror(error)));
        Popup_Config_Dialog(dialog);
        return;
    }
    EndEdit(job);
}

void CloseEditedConfig(ConfigDialog&, ConfFileEdit& job)
{
    EndEdit(job);
}

std::vector<ConfFileEdit*> OpenConfigEdits()
{
    std::vector<ConfFileEdit*> open;
    for (const auto& e : g_edits)
        open.push_back(e.get());
    return open;
}

#include "config/newconf.h"

#include <algorithm>
#include <cstring>

#include "device/conftransfer.h"
#include "device/headers.h"
#include "util/clock.h"
#include "util/format_check.h"
#include "util/replacefile.h"
#include "util/resources.h"
#include "util/secret.h"
#include "util/uislot.h"

static void NewConfOK(ConfigDialog& dialog, NewConfEdit& edit);
static void NewConfDestroy(ConfigDialog& dialog, NewConfEdit& edit);

namespace {

UiSlot<NewConfUi> g_ui{"NewConfUi"};

DSCCatalog g_catalog;
std::vector<std::unique_ptr<NewConfEdit>> g_edits;

bool IsOpen(const NewConfEdit* edit)
{
    return std::any_of(g_edits.begin(), g_edits.end(), [&](const auto& e) { return e.get() == edit; });
}

}  // namespace

NewConfUi& NewConfBoxes()
{
    return g_ui.Get();
}

void SetNewConfUi(NewConfUi* ui)
{
    g_ui.Install(ui);
}

void Start_NewConf_Dialog()
{
    g_catalog = EnumDSCFiles();
    NewConfBoxes().ShowList(g_catalog);
}

NewConfEdit* NewConfChoose(int index)
{
    NewConfEdit* edit = StartDia(g_catalog, index);
    FreeNewConfLists();
    return edit;
}

void NewConfCancel()
{
    FreeNewConfLists();
}

void FreeNewConfLists()
{
    g_catalog = DSCCatalog();
}

NewConfEdit* StartDia(const DSCCatalog& catalog, int index)
{
    if (index < 0 || index >= catalog.EnumCnt())
        return nullptr;
    auto edit = std::make_unique<NewConfEdit>();
    const auto at = static_cast<std::size_t>(index);
    edit->Path = catalog.EnumFiles[at];
    // The scanned identity, not a split of the display name: an option list
    // in the name would end up in the type and version.
    edit->Description = catalog.EnumTypes[at];
    edit->Version = catalog.EnumVersions[at];
    edit->HexIds = IsLegacyFamily(edit->Description);
    const std::string title = AppRes.newconftitle;
    edit->Dialog = Create_Config_Dialog(edit->Path, -1, 0, true, edit->HexIds, &title);
    NewConfEdit* open = edit.get();
    edit->Dialog->OKProc = [open](ConfigDialog& dialog) { NewConfOK(dialog, *open); };
    edit->Dialog->CancelProc = [open](ConfigDialog& dialog) { NewConfDestroy(dialog, *open); };
    // The dialog edits a copy: its INIT_DATA stays as the description has it.
    Fill_Config_Dialog(*edit->Dialog, DupSNMPTree(edit->Dialog->InitTree));
    g_edits.push_back(std::move(edit));
    Popup_Config_Dialog(*open->Dialog);
    return open;
}

// The dialog's OK (its fields have written their values) and Cancel.
static void NewConfOK(ConfigDialog& dialog, NewConfEdit& edit)
{
    edit.Edited = true;
    Popdown_Config_Dialog(dialog);
    NewConfBoxes().ChooseFile(edit);
}

static void NewConfDestroy(ConfigDialog&, NewConfEdit& edit)
{
    FreeNewConfEdit(edit);
}

// The bytes of the file: the header lines with an empty device name and
// the date, "(version)", "[type] vversion 01.01.1970", then the tree.
static std::string NewConfigText(const NewConfEdit& edit, std::time_t now)
{
    SaveDate date = SaveDateOf(now);
    std::string text = FormatText("(Configuration of '' from %02d.%02d.%02d)\r\n", date.Day, date.Month, date.Year);
    text += "(" + edit.Version + ")\r\n";
    text += "[" + edit.Description + "] v" + edit.Version + " 01.01.1970\r\n";
    static const SNMPNode empty;
    const SNMPNode& tree = edit.Dialog && edit.Dialog->SNMPTree ? *edit.Dialog->SNMPTree : empty;
    SNMPTreeToString(text, tree, "\r\n", edit.HexIds);
    return text;
}

int WriteNewConfig(const std::string& path, NewConfEdit& edit)
{
    if (!IsOpen(&edit) || !edit.Edited)
        return 0;
    std::string text = NewConfigText(edit, ProgramClock().Now());
    std::string failedPath;
    int error = ReplaceFile(path, text, failedPath);
    WipeBytes(text.data(), text.size());
    if (error) {
        NewConfBoxes().ShowError(FormatText(AppRes.writeerrormsg, std::strerror(error)));
        // Another file can be chosen; the edits are kept.
        NewConfBoxes().ChooseFile(edit);
        return error;
    }
    FreeNewConfEdit(edit);
    return 0;
}

void FreeNewConfEdit(NewConfEdit& edit)
{
    auto it = std::find_if(g_edits.begin(), g_edits.end(), [&](const auto& e) { return e.get() == &edit; });
    if (it == g_edits.end())
        return;
    std::unique_ptr<NewConfEdit> owned = std::move(*it);
    g_edits.erase(it);
    Destroy_Config_Dialog(std::move(owned->Dialog));
}

std::vector<NewConfEdit*> OpenNewConfigs()
{
    std::vector<NewConfEdit*> open;
    for (const auto& e : g_edits)
        open.push_back(e.get());
    return open;
}

/*
 * A wizard run holds one device's configuration as a tree under WizSpaceConfig, the wizards
 * offered for it, the chosen wizard's pages and a view. OpenWizard parses the text into the tree,
 * binds the variables and shows the list with State -1. SetState(0) reads the selected wizard's
 * body, runs OnInit and shows the first page whose conditions do not hold. Forward validates,
 * writes the page's fields into the tree, runs OnNext and either moves on or finishes.
 * FinishWizard runs OnApply, renders the text and calls Finish; WriteDone then ends the run or
 * restores the tree for another try. Busy blocks the buttons while a body is read or a write runs,
 * and g_runs owns every open run.
 */
#include "config/wizardrun.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "config/dialog.h"
#include "device/headers.h"
#include "device/net.h"
#include "device/writeconfig.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/resources.h"
#include "util/secret.h"

namespace {

// The open runs.
std::vector<std::unique_ptr<WizardRun>> g_runs;

// A CONFIG-relative id (as the description's fields have it) as an id of
// the wizard tree.
SNMPid ConfigSpaceId(const SNMPid& id)
{
    // The ids have one fixed length, so the id's last element is dropped to make room for the
    // prefix: {a, b, …, y, z} becomes {WizSpaceConfig, a, b, …, y}.
    SNMPid full{};
    full[0] = WizSpaceConfig;
    std::copy(id.begin(), id.end() - 1, full.begin() + 1);
    return full;
}

// Stores a value at the variable that the operand text names.
void StoreVariable(WizardRun& run, const char* name, const std::string& value)
{
    WizardOperand operand;
    // A name that does not bind stores nothing, with no error.
    if (BindOperand(run, name, operand))
        PutSNMPTree(run.SNMPTree, std::optional<std::string_view>(value), operand.Id);
}

// Whether Forward asks a field if its input is valid: not for what the
// user cannot edit, nor for a value the tree gave that is unchanged (it is
// written back exactly as it came).
bool NeedsValidation(const ConfigField& field)
{
    // For example, a field filled from the tree and left untouched is not validated, but an
    // unchanged field that got no value from the tree is.
    if (field.Type == CfgFrameField || !field.Editable())
        return false;
    return field.Changed() || !field.FilledValue();
}

bool ParseDotted(const std::string& text, std::uint32_t& address)
{
    // Only a full dotted quad gives 1; the result is in host byte order, so masks compare
    // numerically.
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

std::string DottedText(std::uint32_t address)
{
    in_addr a{};
    a.s_addr = htonl(address);
    // The buffer starts empty, so a failed conversion returns the empty string.
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

}  // namespace

// ---- The run ----------------------------------------------------------------------------

WizardRun::WizardRun(DevicePtr device)
    : Device(std::move(device)), View(std::make_unique<WizardView>()), alive_(std::make_shared<bool>(true))
{
}

// From here on, a write completion that arrives late no longer calls WriteDone on this object.
WizardRun::~WizardRun()
{
    *alive_ = false;
    if (NewPassword)
        WipeBytes(NewPassword->data(), NewPassword->size());
    // Field views first: they live in the dialog's widgets.
    Pages.clear();
    View.reset();
    Config = nullptr;
    if (Dialog)
        Destroy_Config_Dialog(std::move(Dialog));
}

void WizardRun::Select(int index)
{
    // Out-of-range indices become -1: with three entries, Select(3) leaves nothing selected, and
    // the next move forward rings the bell.
    Selected = index >= 0 && index < static_cast<int>(Catalog.size()) ? index : -1;
}

bool WizardRun::GetWizardSelection()
{
    // The caller has checked that Selected is at least 0, and the catalog is still full at this
    // point.
    const WizardEntry& entry = Catalog[static_cast<std::size_t>(Selected)];
    WizID = entry.WizID;
    WizName = entry.WizName;
    Title = WizName + " " + AppRes.forstring + " " + Device->NameText();
    View->SetTitle(Title);
    // While the body is read, the button callbacks and Forward, Back and Cancel ignore presses.
    Busy = true;
    View->SetBusy(true);
    const int read = ParseWizard(*this, entry.FileName, entry.WizOffset, entry.WizStringTable);
    // The list stage is over: Select gives -1 from now on, and BodyRead steers Forward away from
    // the list.
    Catalog.clear();
    Busy = false;
    View->SetBusy(false);
    if (!read) {
        // The box has said why; nothing is written.
        View->Hide();
        // This deletes the run; only the return follows.
        DestroyWizard(*this);
        return false;
    }
    BodyRead = true;
    return true;
}

void WizardRun::SetState(int n)
{
    // The first move away from the list.
    if (n == 0 && !BodyRead) {
        if (Selected < 0) {
            View->Bell();
            return;
        }
        View->HideList();
        if (!GetWizardSelection())
            return;
        RunActions(*this, OnInit);
        // Pages whose conditions hold are skipped. For example, with three pages where pages 0 and
        // 1 are skipped, page 2 is shown.
        while (n < PageCnt && EvalConditions(*this, GetWizardPage(n)->Conditions))
            ++n;
        if (n >= PageCnt) {
            // Nothing to show: the wizard finishes at once.
            View->SetBackSensitive(false);
            View->SetForwardLabel(AppRes.finishstring);
            // State stays -1 and BodyRead is set, so after a failed write Forward finishes again
            // from this snapshot.
            beforeFinish_ = std::make_unique<SNMPNode>(SNMPTree);
            FinishWizard();
            return;
        }
    }
    View->SetBackSensitive(n > 0);
    // Next shows on the list and on every page but the last index. With four pages, only page 3
    // shows Finish.
    View->SetForwardLabel(n == -1 || n < PageCnt - 1 ? AppRes.nextstring : AppRes.finishstring);
    if (n == -1) {
        State = -1;
        return;
    }
    WizardPage* page = GetWizardPage(n);
    if (!page)
        return;
    // The page shown so far is hidden only when another page replaces it.
    if (WizardPage* shown = GetWizardPage(State); shown && State != n)
        View->HidePage(State, *shown);
    // Fields are refilled from the tree each time their page is shown, so they reflect what
    // earlier pages and their actions stored.
    for (const auto& field : page->Fields)
        field->PrintProc(SNMPTree);
    State = n;
    View->ShowPage(n, *page);
}

WizardPage* WizardRun::GetWizardPage(int index) const
{
    if (index < 0 || index >= static_cast<int>(Pages.size()))
        return nullptr;
    return Pages[static_cast<std::size_t>(index)].get();
}

void WizardRun::Forward()
{
    if (Busy)
        return;
    // State -1 means either the list or a pageless wizard whose write failed.
    if (State == -1) {
        if (BodyRead) {
            // A wizard without pages whose write failed: Finish again.
            beforeFinish_ = std::make_unique<SNMPNode>(SNMPTree);
            FinishWizard();
        } else {
            SetState(0);
        }
        return;
    }
    WizardPage* page = GetWizardPage(State);
    if (!page)
        return;
    // The first field that refuses its input stops the move, and the tree is left as it was.
    for (const auto& field : page->Fields)
        if (NeedsValidation(*field))
            if (std::optional<std::string> text = NotTakenText(*field)) {
                View->Refuse(*field, *text);
                return;
            }
    // Kept in case this move finishes and the write fails: Finish then
    // repeats exactly these steps.
    auto before = std::make_unique<SNMPNode>(SNMPTree);
    // OnNext runs after the page's values are in the tree, so its actions see them.
    for (const auto& field : page->Fields)
        field->WriteProc(SNMPTree);
    RunActions(*this, page->OnNext);
    // When every later page's conditions hold, the move finishes the wizard. On page 1 of 3 with
    // page 2 skipped, Forward finishes.
    for (int n = State + 1; n < PageCnt; ++n)
        if (!EvalConditions(*this, GetWizardPage(n)->Conditions)) {
            SetState(n);
            return;
        }
    beforeFinish_ = std::move(before);
    FinishWizard();
}

void WizardRun::ForwardFromList()
{
    // Only at the list stage; once a body is read, this does nothing.
    if (!Busy && State == -1 && !BodyRead)
        SetState(0);
}

void WizardRun::Back()
{
    if (Busy || State < 0)
        return;
    // When every earlier page's conditions hold, OnBack has still run, but the page stays.
    RunActions(*this, GetWizardPage(State)->OnBack);
    for (int n = State - 1; n >= 0; --n)
        if (!EvalConditions(*this, GetWizardPage(n)->Conditions)) {
            SetState(n);
            return;
        }
}

void WizardRun::WizardCancel()
{
    if (Busy)
        return;
    View->Hide();
    DestroyWizard(*this);
}

std::string WizardRun::FinalText() const
{
    // A tree with no configuration subtree renders as an empty one.
    static const SNMPNode empty;
    const SNMPNode* config = SNMPTree.Sub(WizSpaceConfig);
    return WriteConfigText(*Device, config ? *config : empty, HexIds);
}

void WizardRun::FinishWizard()
{
    // The dialog is hidden for the write; WriteDone shows it again after a failure.
    View->Hide();
    RunActions(*this, OnApply);
    // OverLimit is set by the actions; the run ends without writing.
    if (OverLimit) {
        // An action was stopped: what the run made is not the wizard's
        // configuration, and the device keeps its own.
        DestroyWizard(*this);
        return;
    }
    // Values from an earlier failed attempt are cleared, so each try collects fresh ones after its
    // own OnApply.
    if (NewPassword)
        WipeBytes(NewPassword->data(), NewPassword->size());
    NewPassword.reset();
    IPAddrs.clear();
    if (Dialog) {
        // The description names which fields hold the password and the addresses; without a
        // description, neither is collected.
        if (Dialog->PasswdField)
            NewPassword = GetSNMPValue(SNMPTree, ConfigSpaceId(Dialog->PasswdField->SNMPId));
        for (const ConfigField* field : Dialog->IPFields)
            if (auto value = GetSNMPValue(SNMPTree, ConfigSpaceId(field->SNMPId)))
                IPAddrs.push_back(*value);
    }
    std::string text = FinalText();
    Busy = true;
    View->SetBusy(true);
    // With no finish, the write counts as done at once, and the run is destroyed.
    if (!Finish) {
        WipeBytes(text.data(), text.size());
        WriteDone(true);
        return;
    }
    // The completion checks the flag that the destructor clears before it uses the raw pointer.
    std::shared_ptr<bool> alive = alive_;
    WizardRun* self = this;
    // The run may have ended when Finish returns.
    Finish(*this, text, [alive, self](bool ok) {
        if (*alive)
            self->WriteDone(ok);
    });
    // Finish may have destroyed the run already; only the local copy of the text is touched here.
    WipeBytes(text.data(), text.size());
}

void WizardRun::WriteDone(bool ok)
{
    // Only the first report for a write counts.
    if (!Busy)
        return;  // told twice
    Busy = false;
    View->SetBusy(false);
    // On success the run is destroyed, which deletes this object.
    if (ok) {
        DestroyWizard(*this);
        return;
    }
    // The tree as before Finish was pressed; the page keeps what the user
    // entered, so Finish can be pressed again.
    if (beforeFinish_)
        SNMPTree = std::move(*beforeFinish_);
    beforeFinish_.reset();
    if (NewPassword)
        WipeBytes(NewPassword->data(), NewPassword->size());
    NewPassword.reset();
    IPAddrs.clear();
    View->Show();
}

// ---- Opening and ending ------------------------------------------------------------

// Whether a device counts as configured: its "ip-address" or its
// "intranet-address" is not exactly "0.0.0.0".
static bool IsConfiguredDevice(const InfoStruct& device)
{
    return !(device.IPAddrText == "0.0.0.0") || !(device.IntranetAddr == "0.0.0.0");
}

std::vector<WizardEntry> OfferedWizards(const InfoStruct& device)
{
    std::vector<WizardEntry> entries =
        EnumWIZFiles(device.FullDeviceName, device.FirmVersion.str(), device.FeatureWord, device.HwMask);
    // The DEFAULT wizard is offered only to unconfigured devices.
    if (IsConfiguredDevice(device))
        std::erase_if(entries, [](const WizardEntry& e) { return EqualNoCase(e.WizID, "DEFAULT"); });
    return entries;
}

int PreselectedWizard(const InfoStruct& device, const std::vector<WizardEntry>& entries)
{
    if (entries.empty())
        return -1;
    // An unconfigured device preselects DEFAULT when it is listed; otherwise the first entry is
    // preselected.
    if (!IsConfiguredDevice(device))
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (EqualNoCase(entries[i].WizID, "DEFAULT"))
                return static_cast<int>(i);
    return 0;
}

WizardRun* OpenWizard(const DevicePtr& device, std::string_view text, WizardRunSetup setup)
{
    std::vector<WizardEntry> entries = OfferedWizards(*device);
    // The caller shows the no-wizard box when it gets nullptr.
    if (entries.empty())
        return nullptr;
    auto owned = std::make_unique<WizardRun>(device);
    WizardRun& run = *owned;
    run.HexIds = device->HexIds != 0;
    run.FeatureWord = device->FeatureWord;
    run.HwMask = device->HwMask;
    run.Hooks = std::move(setup.ParseHooks);
    run.Finish = std::move(setup.Finish);
    run.Catalog = std::move(entries);
    const std::string path = FindDSCFile(device->FullDeviceName, device->FirmVersion.str(), device->FeatureWord);
    // Without a description file the run has no Dialog: fields are not bound and no password or
    // addresses are collected.
    if (path.empty()) {
        std::fputs("Warning: no description file found!\n", stderr);
    } else {
        run.Dialog = Create_Config_Dialog(path, device->FeatureWord, device->HwMask, false, run.HexIds, nullptr);
        run.Config = run.Dialog.get();
    }
    // The configuration in the record's id form, without its first line.
    std::string type, version;
    // A leading version line is skipped when it parses; otherwise the whole text is read as the
    // body.
    const std::optional<std::string_view> body = ParseVersionLine(text, type, version);
    ParseSNMPText(body ? *body : text, run.SNMPTree.SubCreate(WizSpaceConfig), run.HexIds);
    BindStandardVariables(run);
    StoreVariable(run, "device.type", device->FullDeviceName);
    StoreVariable(run, "device.ipaddr", device->IPAddrText.str());
    // The flag is stored as the text "1" or "0".
    StoreVariable(run, "device.flags.auto_dhcp", (device->ConfigStatus & 0x40) ? "1" : "0");
    StoreVariable(run, "host.ipaddr", setup.HostAddress);

    // A factory that gives nullptr leaves the base view set by the constructor.
    if (setup.MakeView)
        if (auto view = setup.MakeView(run))
            run.View = std::move(view);
    run.Title = FormatText(AppRes.wizardtitle, device->NameText().c_str());
    run.View->SetTitle(run.Title);
    std::vector<std::string> items;
    for (const WizardEntry& e : run.Catalog)
        items.push_back(e.WizName);
    // Selected is set before the list is shown, so the preselected line is highlighted.
    // SetState(-1) then sets Back insensitive and the Next label.
    run.Selected = PreselectedWizard(*device, run.Catalog);
    run.View->ShowList(items, run.Selected);
    run.SetState(-1);
    g_runs.push_back(std::move(owned));
    run.View->Show();
    return &run;
}

std::vector<WizardRun*> OpenWizardRuns()
{
    std::vector<WizardRun*> open;
    for (const auto& r : g_runs)
        open.push_back(r.get());
    return open;
}

bool IsWizardOpen(const WizardRun* run)
{
    // Only addresses are compared, so a pointer to a run that has ended is safely reported as
    // closed.
    return std::any_of(g_runs.begin(), g_runs.end(), [&](const auto& r) { return r.get() == run; });
}

void DestroyWizard(WizardRun& run)
{
    auto it = std::find_if(g_runs.begin(), g_runs.end(), [&](const auto& r) { return r.get() == &run; });
    if (it == g_runs.end())
        return;
    // The run leaves the list before its view is released; the run itself is destroyed when owned
    // goes out of scope.
    std::unique_ptr<WizardRun> owned = std::move(*it);
    g_runs.erase(it);
    owned->View->Destroy();
}

// ---- The host's address -----------------------------------------------------------

std::vector<HostInterface> ListHostInterfaces()
{
    std::vector<HostInterface> interfaces;
    ifaddrs* list = nullptr;
    // When the interfaces cannot be listed, the result is an empty list, and ChooseHostAddress
    // returns the empty string.
    if (getifaddrs(&list) != 0)
        return interfaces;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guard(list, freeifaddrs);
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // Only IPv4 interfaces that are up are kept.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        HostInterface h;
        h.Name = i->ifa_name;
        h.Address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        if (i->ifa_netmask && i->ifa_netmask->sa_family == AF_INET)
            h.Netmask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        interfaces.push_back(std::move(h));
    }
    return interfaces;
}

std::string ChooseHostAddress(const std::vector<HostInterface>& interfaces, const std::string& deviceAddress)
{
    // An interface named eth0 is chosen whatever its subnet.
    for (const HostInterface& h : interfaces)
        if (h.Name == "eth0")
            return DottedText(h.Address);
    std::uint32_t device = 0;
    // A dotted address is parsed first, then the text is resolved as a host name; the empty string
    // comes back when neither works.
    if (!ParseDotted(deviceAddress, device) && !ResolveHost(deviceAddress, device))
        return "";
    for (const HostInterface& h : interfaces)
        if (h.Netmask != 0 && (h.Address & h.Netmask) == (device & h.Netmask))
            return DottedText(h.Address);
    return "";
}

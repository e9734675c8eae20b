#pragma once
// A running setup wizard: the list of wizards that apply to a device, the
// chosen wizard's pages, the moves between them and the final text.
//
// The run is display-free.  Its dialog is a view (WizardView) that the run
// tells what to show; the view hands the user's actions back to the run
// (Select, Forward, Back, WizardCancel).  The write of the final text is the
// device side's: the run hands the text to its finish hook and is told
// whether the device took it.
//
//     OpenWizard            the catalogue, the description's model dialog,
//                           the configuration in the CONFIG namespace, the
//                           device and host variables, the list (state -1)
//     Forward from the list the chosen body is read, ON_INIT runs, the first
//                           page whose conditions are false is shown
//     Forward on a page     every field valid (else the bell), the fields
//                           write, ON_NEXT, the next page not skipped, or
//                           the finish: ON_APPLY, the text, the finish hook
//     Back                  ON_BACK, the nearest earlier page not skipped;
//                           the page's edits are dropped
//     WizardCancel          the run ends, nothing is written
//
// A write that fails puts the tree back as it was before Finish was pressed
// (before the page wrote, its ON_NEXT and ON_APPLY ran) and shows the last
// page again as the user left it, so that Finish repeats the same steps.
// Page fields whose variable had a value write it back exactly (and are not
// checked) unless the user changed them.  One id form is used throughout a
// run: the device record's (HexIds), for the configuration read, the model
// dialog, the body and the final text.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalog.h"
#include "config/wizard.h"
#include "device/device.h"

class WizardRun;

// What the wizard's dialog shows.  Every method does nothing by default, so
// the run works without a display (tests, ortel-probe).
class WizardView {
public:
    virtual ~WizardView() = default;
    // The dialog's title (wizardtitle with the device's name, later the
    // wizard's description, forstring and the device's name).
    virtual void SetTitle(const std::string& title) {}
    // The list of wizards ("InfoLabel" and "FirstList"), one item per
    // description, with the item selected (-1: none).
    virtual void ShowList(const std::vector<std::string>& items, int selected) {}
    // Hides "InfoLabel" and "FirstList" (the body is about to be read).
    virtual void HideList() {}
    // Shows page index of the run (its fields have shown the tree's values);
    // the page shown before, if any, is hidden first (HidePage).
    virtual void ShowPage(int index, WizardPage& page) {}
    virtual void HidePage(int index, WizardPage& page) {}
    // "BackButton"'s sensitivity and "ForwButton"'s label (nextstring or
    // finishstring).
    virtual void SetBackSensitive(bool sensitive) {}
    virtual void SetForwardLabel(const std::string& label) {}
    // The display's bell: Forward with no wizard chosen.
    virtual void Bell() {}
    // The box that refuses Forward for a field of the page (NotTakenText);
    // its OK brings the keyboard back to the field.
    virtual void Refuse(ConfigField& field, const std::string& text) {}
    // Insensitive while the body is read or the final text is written.
    virtual void SetBusy(bool busy) {}
    // The dialog comes up (after OpenWizard; after a failed write, as it was
    // when it went down) or goes down (the finish, the cancel).
    virtual void Show() {}
    virtual void Hide() {}
    // The run ends: the widgets go.  The run (and this view) is destroyed
    // right after, inside the call that ended it (WizardCancel, Forward,
    // SetState, the write's done): touch neither after such a call unless
    // IsWizardOpen says the run is still open.
    virtual void Destroy() {}
};

// Tells the run whether the device took the final text.  true ends the
// run; false puts the tree back as before ON_APPLY and shows the last page
// again.  May be called later (after a transfer that was waiting); calling
// it for a run that has ended does nothing.
using WizardWriteDone = std::function<void(bool ok)>;
// Writes the final text to the run's device.  The run is busy and hidden
// until done is called; take what is needed from the run (NewPassword,
// IPAddrs, Device) before calling done(true).
using WizardFinishProc = std::function<void(WizardRun& run, const std::string& text, WizardWriteDone done)>;

// What OpenWizard is given besides the device and its configuration.
struct WizardRunSetup {
    // "host.ipaddr" (see ChooseHostAddress).
    std::string HostAddress;
    // Makes the run's view; none: the run has the no-op view.
    std::function<std::unique_ptr<WizardView>(WizardRun& run)> MakeView;
    WizardFinishProc Finish;
    // The boxes of reading the body (wait box, open error).
    WizardParseHooks ParseHooks;
};

class WizardRun : public WizardDialog {
public:
    explicit WizardRun(DevicePtr device);
    ~WizardRun();
    WizardRun(const WizardRun&) = delete;
    WizardRun& operator=(const WizardRun&) = delete;

    DevicePtr Device;
    // The applicable wizards, until one is chosen (then empty).
    std::vector<WizardEntry> Catalog;
    // The item selected in the list; -1: none.
    int Selected = -1;
    // The chosen wizard: its short name and description.
    std::string WizID, WizName;
    // The dialog's title, as its view shows it.
    std::string Title;
    // The description's model dialog (Config points to it), or none.
    std::unique_ptr<ConfigDialog> Dialog;
    // The page shown (from 0); -1 while the list is shown.
    int State = -1;
    // The body was read (pages or none).
    bool BodyRead = false;
    // Busy while the body is read or the final text is written.
    bool Busy = false;
    std::unique_ptr<WizardView> View;
    WizardFinishProc Finish;

    // After ON_APPLY, for the record after a successful write: the tree's
    // value at the description's password field (none without such a field
    // or value) and the values of its address fields, in order.
    std::optional<std::string> NewPassword;
    std::vector<std::string> IPAddrs;

    WizardView& view() { return *View; }

    // The user selects an item of the list (-1: none).
    void Select(int index);
    // Reads the selected wizard's body and frees the catalogue; false when
    // the file could not be read (the run has ended then).
    bool GetWizardSelection();
    // Shows the list (-1) or page n (see the file comment).
    void SetState(int n);
    // The page at index, or nullptr.
    WizardPage* GetWizardPage(int index) const;
    // The buttons and the list's default action.
    void Forward();
    void Back();
    void WizardCancel();
    // The list's default action (a double click): the first page, as
    // Forward from the list.
    void ForwardFromList();

    // The final text: "[type] vVERSION / DATE" CR LF and the CONFIG subtree.
    std::string FinalText() const;

private:
    void FinishWizard();
    void WriteDone(bool ok);
    std::unique_ptr<SNMPNode> beforeFinish_;
    // Shared with the write's done so that it can tell the run has ended.
    std::shared_ptr<bool> alive_;
};

// ContWizard's steps without the device's transfers: the catalogue for the
// device, no "DEFAULT" wizard for a configured device, the description's
// model dialog (record's id form), the configuration text (as read, with
// its first line) into CONFIG, the device and host variables, the list with
// its preselected item.  The view is then shown.  nullptr when no wizard
// applies (the caller shows the box); else the open run, owned by the list
// of open runs until it ends.
WizardRun* OpenWizard(const DevicePtr& device, std::string_view text, WizardRunSetup setup);

// The runs that are open; whether a run is still open.
std::vector<WizardRun*> OpenWizardRuns();
bool IsWizardOpen(const WizardRun* run);
// Ends a run: its view is destroyed, then the run.
void DestroyWizard(WizardRun& run);

// The catalogue as the list offers it to the device: "DEFAULT" wizards
// (any case) left out for a configured device.
std::vector<WizardEntry> OfferedWizards(const InfoStruct& device);
// The item preselected in the list: for an unconfigured device the first
// "DEFAULT" wizard, else the first item; -1 for an empty list.
int PreselectedWizard(const InfoStruct& device, const std::vector<WizardEntry>& entries);

// One local interface for "host.ipaddr".
struct HostInterface {
    std::string Name;
    std::uint32_t Address = 0;  // host byte order
    std::uint32_t Netmask = 0;  // host byte order
};
// The machine's IPv4 interfaces that are up, in the system's order.
std::vector<HostInterface> ListHostInterfaces();
// "host.ipaddr": eth0's address, else the address of the first interface
// whose subnet holds the device's address, else "".
std::string ChooseHostAddress(const std::vector<HostInterface>& interfaces, const std::string& deviceAddress);

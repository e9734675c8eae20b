/*
 * Implements the search dialog and the search run behind it. Start builds the form at its first
 * call, sets the two toggles from the settings and lists the interfaces, all selected. Ok writes
 * the toggles back to the settings, maps the selected list positions to interface names and calls
 * Run. Run shows the wait box, runs the LAN part and then the serial part, and gives every address
 * or port they return to one DeviceSearch. While a part waits, the transfer layer calls
 * SearchProgress, which animates the wait box and dispatches events. The free callbacks at the end
 * all reach the single object that Search returns.
 */
#include "ui/search_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <chrono>

#include "device/net.h"
#include "device/serial.h"
#include "device/sysinfo.h"
#include "device/tftp.h"
#include "ui/mainwin_x.h"
#include "ui/search.h"
#include "ui/startup_x.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/transferwait_x.h"
#include "util/widgets_x.h"

// Declared here because Create passes the button callbacks and the two search parts pass
// SearchProgress as their hook.
static int SearchProgress(const std::string& name, int found, int update);
static void SearchOK(Widget w, XtPointer client, XtPointer call);
static void SearchCancel(Widget w, XtPointer client, XtPointer call);
static void AbortSearch(Widget w, XtPointer client, XtPointer call);
static void IgnoreSearchMessage(Widget w, XtPointer client, XtPointer call);

namespace {

// All null until Create runs; Start, Ok and Cancel test form to tell whether that has happened.
struct SearchDialogWidgets {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget lanToggle = nullptr;
    Widget list = nullptr;
    Widget serToggle = nullptr;
};

// The search: the dialog's widgets and the interfaces it lists, the wait
// and result boxes, the wait box's progress and whether a search runs.
class SearchDialog : public DialogObject {
public:
    void Destroy() override { DestroyShellsOf({dialog_.shell, waitBox_, resultBox_}); }

    void Start();
    void Ok();
    // Only hides the form; the settings keep the values they had before the dialog was shown.
    void Cancel()
    {
        if (dialog_.form)
            XtUnmanageChild(dialog_.form);
    }
    // Only sets the flag; from then on Progress returns 0 to the transfer layer at its next call.
    void Abort() { progress_.cancelled = true; }
    void Run(int interactive, const std::vector<std::string>* interfaceNames);
    int Progress(const std::string& name, int found, int update);

private:
    void Create();
    void FillInterfaceList();
    void ShowWaitBox();
    void ShowResult(int picture, const char* text);
    int SearchLanPart(const std::vector<std::string>* interfaceNames, std::vector<std::string>& addrs,
                      std::string& error);
    bool SearchSerialPart(std::vector<std::string>& paths, std::string& error);

    SearchDialogWidgets dialog_;
    // The interfaces listed in the dialog, in list order.
    std::vector<std::string> interfaceNames_;
    Widget waitBox_ = nullptr;
    Widget resultBox_ = nullptr;
    SearchProgressState progress_;
    // Set only through RunningFlag, which is why that class is a friend.
    bool running_ = false;

    friend class RunningFlag;
};

SearchDialog& Search()
{
    return TheDialog<SearchDialog>();
}

// Uses the steady clock, so a change of the wall clock cannot freeze or speed up the one-second
// animation step in NextPicture.
std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SearchDialog::Create()
{
    SearchDialogWidgets& d = dialog_;
    d.form = CreateShellForm("SearchDialog", 300, 200, d.shell);

    Args iconArgs;
    iconArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    iconArgs.Add(XmNtopOffset, 10);
    iconArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    iconArgs.Add(XmNleftOffset, 10);
    // The pixmap is set only when one is loaded; otherwise the label keeps its default text type.
    if (Pixmap picture = GetPixmap(ePixmap_Search); picture != None) {
        iconArgs.Add(XmNlabelType, XmPIXMAP);
        iconArgs.Add(XmNlabelPixmap, static_cast<XtArgVal>(picture));
    }
    Widget icon = XmCreateLabel(d.form, const_cast<char*>("SymbolIcon"), iconArgs.List(), iconArgs.Count());
    XtManageChild(icon);

    d.lanToggle = AddCheckToggle(d.form, "LANButton", nullptr);
    Args lanArgs;
    lanArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    lanArgs.Add(XmNtopOffset, 10);
    AttachLeftWidget(lanArgs, icon, 10);
    XtSetValues(d.lanToggle, lanArgs.List(), lanArgs.Count());

    // The list below the LAN toggle, made before the serial toggle so that
    // Tab comes to them in this order.
    Args listArgs;
    // Multiple selection lets the user pick any subset of the interfaces, which Ok turns into the
    // LAN search's name list.
    listArgs.Add(XmNselectionPolicy, XmMULTIPLE_SELECT);
    listArgs.Add(XmNscrollBarDisplayPolicy, XmAS_NEEDED);
    listArgs.Add(XmNlistSizePolicy, XmCONSTANT);
    d.list = XmCreateScrolledList(d.form, const_cast<char*>("LANList"), listArgs.List(), listArgs.Count());

    // From the bottom up: the buttons, the separator, the serial toggle;
    // the list takes the room between the two toggles.
    auto [box, ok, cancel] = AddOkCancelBox(d.form, SearchOK, SearchCancel, 95);

    Args sepArgs;
    sepArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    sepArgs.Add(XmNrightAttachment, XmATTACH_FORM);
    AttachBottomWidget(sepArgs, box, 5);
    Widget separator = XmCreateSeparator(d.form, const_cast<char*>("Separator"), sepArgs.List(), sepArgs.Count());
    XtManageChild(separator);

    d.serToggle = AddCheckToggle(d.form, "SerButton", nullptr);
    Args serArgs;
    AttachLeftWidget(serArgs, icon, 10);
    AttachBottomWidget(serArgs, separator, 5);
    XtSetValues(d.serToggle, serArgs.List(), serArgs.Count());

    Args swArgs;
    AttachLeftWidget(swArgs, icon, 10);
    AttachTopWidget(swArgs, d.lanToggle, 5);
    swArgs.Add(XmNrightAttachment, XmATTACH_FORM);
    swArgs.Add(XmNrightOffset, 10);
    AttachBottomWidget(swArgs, d.serToggle, 5);
    // XmCreateScrolledList puts the list inside a scrolled window, so the form attachments must go
    // on that parent rather than on the list itself.
    XtSetValues(XtParent(d.list), swArgs.List(), swArgs.Count());
    XtManageChild(d.list);

    // Return then activates OK and Escape activates Cancel.
    XtVaSetValues(d.form, XmNdefaultButton, ok, XmNcancelButton, cancel, nullptr);
    // Closing the window through the window manager goes through SearchCancel, just like the
    // Cancel button.
    SetCloseHandler(d.shell, SearchCancel, nullptr);
    TabInReadingOrder(d.form, {ok, cancel});
}

void SearchDialog::FillInterfaceList()
{
    // Refilled on every Start so that the list follows the current interfaces; interfaceNames_
    // stays parallel to the list, so position p holds interfaceNames_[p - 1].
    interfaceNames_ = GetDevNames();
    XmListDeleteAllItems(dialog_.list);
    for (const std::string& name : interfaceNames_) {
        XmString item = MakeXmString(name.c_str());
        XmListAddItemUnselected(dialog_.list, item, 0);
        XmStringFree(item);
    }
    // Notify False selects every row without running any selection callback.
    for (int pos = 1; pos <= static_cast<int>(interfaceNames_.size()); ++pos)
        XmListSelectPos(dialog_.list, pos, False);
}

void SearchDialog::ShowWaitBox()
{
    XtManageChild(waitBox_);
    ForceDialog(waitBox_);
}

void SearchDialog::ShowResult(int picture, const char* text)
{
    // A search that found nothing is a notice; only a failure is an error.
    const char* title = picture == ePixmap_Error ? AppRes.errortitle : AppRes.searchresulttitle;
    // IgnoreSearchMessage does nothing, so the result box's button just closes it.
    ShowMessage(resultBox_, GetPixmap(picture), text, title, IgnoreSearchMessage, nullptr, nullptr);
    SetDialogTitle(resultBox_, title);
    XtManageChild(resultBox_);
}

// The LAN part: 0, or -1 when a request could not be sent (or the transport
// was busy), with the reason in error.
int SearchDialog::SearchLanPart(const std::vector<std::string>* interfaceNames, std::vector<std::string>& addrs,
                                std::string& error)
{
    TransferScope scope;
    TransferHooks hooks;
    hooks.TftpSearchCallback = SearchProgress;
    // Each part starts uncancelled, the same state that Reset gave the first part.
    progress_.cancelled = false;
    // interfaceNames may be nullptr, which searches every interface; the addresses found are
    // appended to addrs.
    TransferResult result = SearchTFTP("sysinfo", addrs, ProgramSettings().LanSearchTimeout, interfaceNames, hooks);
    if (result.Ok())
        return 0;
    error = result.ErrorText;
    return -1;
}

// The serial part: false when the console client was busy, with its text in
// error.
bool SearchDialog::SearchSerialPart(std::vector<std::string>& paths, std::string& error)
{
    TransferScope scope;
    TransferHooks hooks;
    hooks.SerialSearchCallback = SearchProgress;
    progress_.cancelled = false;
    TransferResult result = SearchSer(paths, SerialSearchPattern, hooks);
    if (result.Ok())
        return true;
    error = result.ErrorText;
    return false;
}

// Whether a search runs, set for as long as it does.
class RunningFlag {
public:
    RunningFlag() { Search().running_ = true; }
    ~RunningFlag() { Search().running_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

void SearchDialog::Run(int interactive, const std::vector<std::string>* interfaceNames)
{
    // Progress dispatches events, so a dialog or timer can call SearchDevices while a search is
    // waiting; that nested call returns here.
    if (running_)
        return;
    // The destructor clears running_ on every return path, including the early returns after a
    // failed part.
    RunningFlag running;

    std::string first = FormatText(AppRes.searchmsg, 0);
    // Passes AbortSearch as the cancel callback, so the wait box's Cancel sets the flag that
    // Progress reports.
    ShowMessage(waitBox_, GetPixmap(ePixmap_Wait), first.c_str(), AppRes.waittitle, nullptr, AbortSearch, nullptr);
    // It stays up on Cancel until the search takes it down.
    XtVaSetValues(waitBox_, XmNautoUnmanage, False, nullptr);
    progress_.Reset();
    // One DeviceSearch covers both parts, so only the first new device of the whole run unmarks
    // the group's other devices.
    DeviceSearch run;

    if (ProgramSettings().SearchLan) {
        ShowWaitBox();
        std::vector<std::string> addrs;
        std::string error;
        int result = SearchLanPart(interfaceNames, addrs, error);
        // The box comes down before any result box is shown or any device is added.
        XtUnmanageChild(waitBox_);
        // A failed LAN part ends the run; the serial part is skipped and no "nothing found" notice
        // is shown.
        if (result < 0) {
            ShowResult(ePixmap_Error, error.c_str());
            return;
        }
        // Counts every LAN answer, known devices included, so the serial part's message shows its
        // own count plus this total. For example, 3 LAN answers and a serial hook that reports 1
        // show 4.
        progress_.lanTotal += static_cast<int>(addrs.size());
        for (const std::string& addr : addrs)
            run.Found(addr, false, GetHostNameByAddr);
    }

    if (ProgramSettings().SearchSerial) {
        ShowWaitBox();
        std::vector<std::string> paths;
        std::string error;
        bool searched = SearchSerialPart(paths, error);
        XtUnmanageChild(waitBox_);
        if (!searched) {
            ShowResult(ePixmap_Error, error.c_str());
            return;
        }
        for (const std::string& path : paths)
            run.Found(path, true, nullptr);
    }

    // Only new devices change which commands apply; a start-up search (interactive 0) that found
    // nothing stays silent.
    if (run.FoundNew())
        UpdateSensitivity();
    else if (interactive)
        ShowResult(ePixmap_Info, AppRes.nodevsfoundmsg);
}

int SearchDialog::Progress(const std::string& name, int found, int update)
{
    if (waitBox_) {
        // NextPicture returns -1 until a second has passed since the last change, so the picture
        // steps at most once per second however often the hook is called.
        if (int picture = progress_.NextPicture(NowMs()); picture >= 0) {
            Widget symbol = XmMessageBoxGetChild(waitBox_, XmDIALOG_SYMBOL_LABEL);
            SetLabelPixmap(symbol, GetPixmap(picture));
            // The event loop is blocked by the search, so the label is redrawn directly.
            XmUpdateDisplay(symbol);
        }
        // update is nonzero only when the caller has a new count or name; between those calls only
        // the animation runs.
        if (update) {
            std::string text = progress_.Message(name, found);
            XmString message = MakeXmString(text.c_str());
            XtVaSetValues(waitBox_, XmNmessageString, message, nullptr);
            XmStringFree(message);
            XmUpdateDisplay(waitBox_);
            XFlush(XtDisplay(waitBox_));
        }
    }
    // Dispatching events here is what lets the wait box's Cancel reach AbortSearch during the
    // search, and the lambda reports the cancel flag to the dispatch.
    ProcessEventsDuringTransfer([this] { return progress_.cancelled; });
    return progress_.Result();
}

void SearchDialog::Start()
{
    if (!dialog_.form)
        Create();
    // Notify False sets the states without running any toggle callback.
    XmToggleButtonSetState(dialog_.lanToggle, ProgramSettings().SearchLan != 0, False);
    XmToggleButtonSetState(dialog_.serToggle, ProgramSettings().SearchSerial != 0, False);
    FillInterfaceList();
    XtManageChild(dialog_.form);
}

void SearchDialog::Ok()
{
    // Ignores an OK when the form was never built or is already hidden.
    if (!dialog_.form || !XtIsManaged(dialog_.form))
        return;
    XtUnmanageChild(dialog_.form);
    // Writes the settings before Run, which reads SearchLan and SearchSerial to choose its parts.
    ProgramSettings().SearchLan = XmToggleButtonGetState(dialog_.lanToggle) ? 1 : 0;
    ProgramSettings().SearchSerial = XmToggleButtonGetState(dialog_.serToggle) ? 1 : 0;
    std::vector<std::string> names;
    // With no row selected, names stays empty and the LAN part searches no interface, unlike the
    // nullptr that start-up passes.
    for (int pos = 1; pos <= static_cast<int>(interfaceNames_.size()); ++pos)
        if (XmListPosSelected(dialog_.list, pos))
            names.push_back(interfaceNames_[static_cast<std::size_t>(pos - 1)]);
    Run(1, &names);
}

}  // namespace

void SearchDevices(int interactive, const std::vector<std::string>* interfaceNames)
{
    Search().Run(interactive, interfaceNames);
}

// Routes the transfer layer's hook to the one search object.
static int SearchProgress(const std::string& name, int found, int update)
{
    return Search().Progress(name, found, update);
}

void Start_Search_Dialog()
{
    Search().Start();
}

static void SearchOK(Widget, XtPointer, XtPointer)
{
    Search().Ok();
}

static void SearchCancel(Widget, XtPointer, XtPointer)
{
    Search().Cancel();
}

static void AbortSearch(Widget, XtPointer, XtPointer)
{
    Search().Abort();
}

// The result box needs a callback, but closing the box is all there is to do.
static void IgnoreSearchMessage(Widget, XtPointer, XtPointer) {}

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

static int SearchProgress(const std::string& name, int found, int update);
static void SearchOK(Widget w, XtPointer client, XtPointer call);
static void SearchCancel(Widget w, XtPointer client, XtPointer call);
static void IgnoreSearchMessage(Widget w, XtPointer client, XtPointer call);
static void AbortSearch(Widget w, XtPointer client, XtPointer call);

namespace {

struct SearchDialogWidgets {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget lanToggle = nullptr;
    Widget list = nullptr;
    Widget serToggle = nullptr;
};

// The search: the dialog's widgets and the interfaces it lists, the wait
// and result boxes, the wait box's progress and whether a search runs.
struct SearchState : DialogObject {
    void Destroy() override { DestroyShellsOf({dialog.shell, waitBox, resultBox}); }

    SearchDialogWidgets dialog;
    // The interfaces listed in the dialog, in list order.
    std::vector<std::string> interfaceNames;
    Widget waitBox = nullptr;
    Widget resultBox = nullptr;
    SearchProgressState progress;
    bool running = false;
};

SearchState& Search()
{
    return TheDialog<SearchState>();
}

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CreateSearchDialog()
{
    SearchDialogWidgets& d = Search().dialog;
    d.form = CreateShellForm("SearchDialog", 300, 200, d.shell);

    Args iconArgs;
    iconArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    iconArgs.Add(XmNtopOffset, 10);
    iconArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    iconArgs.Add(XmNleftOffset, 10);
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
    XtSetValues(XtParent(d.list), swArgs.List(), swArgs.Count());
    XtManageChild(d.list);

    XtVaSetValues(d.form, XmNdefaultButton, ok, XmNcancelButton, cancel, nullptr);
    SetCloseHandler(d.shell, SearchCancel, nullptr);
    TabInReadingOrder(d.form, {ok, cancel});
}

void FillInterfaceList()
{
    SearchState& search = Search();
    search.interfaceNames = GetDevNames();
    XmListDeleteAllItems(search.dialog.list);
    for (const std::string& name : search.interfaceNames) {
        XmString item = MakeXmString(name.c_str());
        XmListAddItemUnselected(search.dialog.list, item, 0);
        XmStringFree(item);
    }
    for (int pos = 1; pos <= static_cast<int>(search.interfaceNames.size()); ++pos)
        XmListSelectPos(search.dialog.list, pos, False);
}

void ShowWaitBox()
{
    XtManageChild(Search().waitBox);
    ForceDialog(Search().waitBox);
}

void ShowResult(int picture, const char* text)
{
    SearchState& search = Search();
    // A search that found nothing is a notice; only a failure is an error.
    const char* title = picture == ePixmap_Error ? AppRes.errortitle : AppRes.searchresulttitle;
    ShowMessage(search.resultBox, GetPixmap(picture), text, title, IgnoreSearchMessage, nullptr, nullptr);
    SetDialogTitle(search.resultBox, title);
    XtManageChild(search.resultBox);
}

// The LAN part: 0, or -1 when a request could not be sent (or the transport
// was busy), with the reason in error.
int SearchLanPart(const std::vector<std::string>* interfaceNames, std::vector<std::string>& addrs,
                  std::string& error)
{
    TransferScope scope;
    TransferHooks hooks;
    hooks.TftpSearchCallback = SearchProgress;
    Search().progress.cancelled = false;
    TransferResult result = SearchTFTP("sysinfo", addrs, ProgramSettings().LanSearchTimeout, interfaceNames, hooks);
    if (result.Ok())
        return 0;
    error = result.ErrorText;
    return -1;
}

// The serial part: false when the console client was busy, with its text in
// error.
bool SearchSerialPart(std::vector<std::string>& paths, std::string& error)
{
    TransferScope scope;
    TransferHooks hooks;
    hooks.SerialSearchCallback = SearchProgress;
    Search().progress.cancelled = false;
    TransferResult result = SearchSer(paths, SerialSearchPattern, hooks);
    if (result.Ok())
        return true;
    error = result.ErrorText;
    return false;
}

class RunningFlag {
public:
    RunningFlag() { Search().running = true; }
    ~RunningFlag() { Search().running = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

}  // namespace

void SearchDevices(int interactive, const std::vector<std::string>* interfaceNames)
{
    SearchState& search = Search();
    if (search.running)
        return;
    RunningFlag running;

    std::string first = FormatText(AppRes.searchmsg, 0);
    ShowMessage(search.waitBox, GetPixmap(ePixmap_Wait), first.c_str(), AppRes.waittitle, nullptr, AbortSearch, nullptr);
    // It stays up on Cancel until the search takes it down.
    XtVaSetValues(search.waitBox, XmNautoUnmanage, False, nullptr);
    search.progress.Reset();
    DeviceSearch run;

    if (ProgramSettings().SearchLan) {
        ShowWaitBox();
        std::vector<std::string> addrs;
        std::string error;
        int result = SearchLanPart(interfaceNames, addrs, error);
        XtUnmanageChild(search.waitBox);
        if (result < 0) {
            ShowResult(ePixmap_Error, error.c_str());
            return;
        }
        search.progress.lanTotal += static_cast<int>(addrs.size());
        for (const std::string& addr : addrs)
            run.Found(addr, false, GetHostNameByAddr);
    }

    if (ProgramSettings().SearchSerial) {
        ShowWaitBox();
        std::vector<std::string> paths;
        std::string error;
        bool searched = SearchSerialPart(paths, error);
        XtUnmanageChild(search.waitBox);
        if (!searched) {
            ShowResult(ePixmap_Error, error.c_str());
            return;
        }
        for (const std::string& path : paths)
            run.Found(path, true, nullptr);
    }

    if (run.FoundNew())
        UpdateSensitivity();
    else if (interactive)
        ShowResult(ePixmap_Info, AppRes.nodevsfoundmsg);
}

// The search hook of both clients: animates the wait box, shows where the
// search is and how many devices answered, and dispatches pending events.
// 0 once the wait box's Cancel was pressed.
static int SearchProgress(const std::string& name, int found, int update)
{
    SearchState& search = Search();
    if (search.waitBox) {
        if (int picture = search.progress.NextPicture(NowMs()); picture >= 0) {
            Widget symbol = XmMessageBoxGetChild(search.waitBox, XmDIALOG_SYMBOL_LABEL);
            SetLabelPixmap(symbol, GetPixmap(picture));
            XmUpdateDisplay(symbol);
        }
        if (update) {
            std::string text = search.progress.Message(name, found);
            XmString message = MakeXmString(text.c_str());
            XtVaSetValues(search.waitBox, XmNmessageString, message, nullptr);
            XmStringFree(message);
            XmUpdateDisplay(search.waitBox);
            XFlush(XtDisplay(search.waitBox));
        }
    }
    ProcessEventsDuringTransfer([&search] { return search.progress.cancelled; });
    return search.progress.Result();
}

void Start_Search_Dialog()
{
    SearchState& search = Search();
    if (!search.dialog.form)
        CreateSearchDialog();
    XmToggleButtonSetState(search.dialog.lanToggle, ProgramSettings().SearchLan != 0, False);
    XmToggleButtonSetState(search.dialog.serToggle, ProgramSettings().SearchSerial != 0, False);
    FillInterfaceList();
    XtManageChild(search.dialog.form);
}

// The dialog's OK: hides it, stores the toggles in SEARCHLAN and
// SEARCHSERIAL and searches the selected interfaces.
static void SearchOK(Widget, XtPointer, XtPointer)
{
    SearchState& search = Search();
    if (!search.dialog.form || !XtIsManaged(search.dialog.form))
        return;
    XtUnmanageChild(search.dialog.form);
    ProgramSettings().SearchLan = XmToggleButtonGetState(search.dialog.lanToggle) ? 1 : 0;
    ProgramSettings().SearchSerial = XmToggleButtonGetState(search.dialog.serToggle) ? 1 : 0;
    std::vector<std::string> names;
    for (int pos = 1; pos <= static_cast<int>(search.interfaceNames.size()); ++pos)
        if (XmListPosSelected(search.dialog.list, pos))
            names.push_back(search.interfaceNames[static_cast<std::size_t>(pos - 1)]);
    SearchDevices(1, &names);
}

// The dialog's Cancel and the window manager's close: hides it.
static void SearchCancel(Widget, XtPointer, XtPointer)
{
    if (Search().dialog.form)
        XtUnmanageChild(Search().dialog.form);
}

// The wait box's Cancel: the LAN search ends after its next wait on each
// remaining interface, keeping what it found.
static void AbortSearch(Widget, XtPointer, XtPointer)
{
    Search().progress.cancelled = true;
}

// OK of the result boxes: nothing to do, the box closes.
static void IgnoreSearchMessage(Widget, XtPointer, XtPointer) {}


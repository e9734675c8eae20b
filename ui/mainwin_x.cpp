#include "ui/mainwin_x.h"

#include <Xm/Container.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PanedW.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "device/firmware.h"
#include "ui/bubblehelp_x.h"
#include "ui/commands_x.h"
#include "ui/sensitivity.h"
#include "util/pixmaps.h"
#include "util/phases.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/transferwait_x.h"
#include "util/widgets_x.h"

std::string CurrViewName;

namespace {

constexpr int kOffset = 3;            // the form's children keep this from its sides
constexpr int kSymbolFormHeight = 20;
constexpr int kTipWaitMs = 1500;
constexpr int kTreePaneMinimum = 50;
constexpr int kTreePaneMaximum = 150;
constexpr int kTreePaneWidest = 400;
constexpr int kTreeWidthDefault = 50;  // TREEWIDTH never set by a drag

struct RegisteredView {
    const DeviceView* view;
    Widget toggle;
    Widget top;
};

struct MainWidgets {
    Widget form = nullptr;
    Widget statusLabel = nullptr;
    Widget statusSep1 = nullptr;
    Widget statusSep2 = nullptr;
    Widget menubar = nullptr;
    Widget symbolForm = nullptr;
    Widget symbolSep = nullptr;
    Widget panWindow = nullptr;
    Widget scrTreeWindow = nullptr;
    bool treePaneShown = false;  // placed by ShowTreePane: its width is one the user saw
    Widget treeWindow = nullptr;
    Widget scrWindow = nullptr;
    Widget viewMenu = nullptr;
    Widget viewTogglesEnd = nullptr;  // the separator after the views' toggles
    Widget treeViewToggle = nullptr;
    Widget autoAlignToggle = nullptr;
    std::array<Widget, 2> imageToggles{};
    // The commands whose sensitivity follows the marks, with their rules.
    std::vector<std::pair<Widget, SensitivityRule>> ruled;
};

MainWidgets W;
std::vector<RegisteredView> Registered;
// Lives until the process ends, like the widgets it watches.
BubbleHelp* Bubble = nullptr;

const RegisteredView* FindRegistered(const DeviceView* view)
{
    auto it = std::find_if(Registered.begin(), Registered.end(),
                           [&](const RegisteredView& r) { return r.view == view; });
    return it == Registered.end() ? nullptr : &*it;
}

void ApplySensitivity()
{
    if (!CurrGroup)
        return;
    MarkSummary marks = SummarizeMarks();
    for (auto& [widget, rule] : W.ruled) {
        bool sensitive = RuleHolds(rule, marks);
        if (XtIsSensitive(widget) != sensitive)
            XtSetSensitive(widget, sensitive);
    }
}

// The status line and the two image toggles of the Firmware menu.  A text
// or toggle that stays as it is is not set again: setting a label lays out
// its parent anew, and the status line is rewritten after every change of
// the list and every change of the current group.  Nothing is shown before
// the window is built.
class MainStatusLineX : public StatusLineUi {
public:
    void SetStatusText(const std::string& text) override
    {
        if (!W.statusLabel)
            return;
        if (!shown_ || text != text_) {
            SetLabelText(W.statusLabel, text.c_str());
            text_ = text;
            shown_ = true;
        }
        ApplySensitivity();
    }
    void SetImageToggle(int j, bool set, const std::string& label, bool sensitive) override
    {
        if (j < 0 || j > 1 || !W.imageToggles[j])
            return;
        Widget toggle = W.imageToggles[j];
        XmToggleButtonSetState(toggle, set, False);
        ImageToggle& last = toggles_[j];
        if (!last.shown || label != last.label) {
            SetLabelText(toggle, label.c_str());
            last = {true, label};
        }
        if (XtIsSensitive(toggle) != sensitive)
            XtSetSensitive(toggle, sensitive);
    }

private:
    struct ImageToggle {
        bool shown = false;
        std::string label;
    };
    bool shown_ = false;
    std::string text_;
    ImageToggle toggles_[2];
};

MainStatusLineX StatusSink;

// ---------------------------------------------------------------- commands

// The image toggles of the Firmware menu: the shown image cannot be switched
// off; choosing the other one switches the first marked device to it.
void SwitchFromToggle(Widget toggle, int image)
{
    if (toggle && XmIsToggleButton(toggle) && !XmToggleButtonGetState(toggle)) {
        XmToggleButtonSetState(toggle, True, False);
        return;
    }
    DevicePtr device = CurrGroup ? FirstMarkedDevice(CurrGroup->Devices) : nullptr;
    if (!device) {
        UpdateStatusLine();  // nothing to switch: the toggles show the device again
        return;
    }
    StartSwitchFirm(device, image, SwitchFirmDone);
    int active = device->FirmStatus1;
    if (active == 0 || active == 1)
        XmToggleButtonSetState(W.imageToggles[active], False, False);
}

// ---------------------------------------------------------------- building

// The arguments of a child that spans the main form from side to side.
Args AcrossTheForm()
{
    Args args;
    args.Add(XmNleftAttachment, XmATTACH_FORM);
    args.Add(XmNleftOffset, kOffset);
    args.Add(XmNrightAttachment, XmATTACH_FORM);
    args.Add(XmNrightOffset, kOffset);
    return args;
}

// A menu entry by its widget name (its command is the row that names it),
// or a separator (no name).
struct MenuEntry {
    const char* name = nullptr;
};

// The widget's sensitivity follows the rule.
void Rule(Widget w, SensitivityRule rule)
{
    if (rule != SensitivityRule::Anytime)
        W.ruled.emplace_back(w, rule);
}

// Binds the widget to the row; its sensitivity follows the rule given.
void Bind(Widget w, const Command& row, SensitivityRule rule, const char* callback = XmNactivateCallback)
{
    BindCommand(w, row.name, nullptr, callback);
    Rule(w, rule);
}

// The row of the menu entry of that name; the raster entry has none.
const Command* MenuRow(const char* name)
{
    return FindMenuCommand(CommandTable(), name);
}

void AddEntries(Widget menu, std::initializer_list<MenuEntry> entries)
{
    for (const MenuEntry& entry : entries) {
        if (!entry.name) {
            AddSeparator(menu);
            continue;
        }
        Widget button = AddPushButton(menu, entry.name, nullptr, nullptr);
        if (const Command* row = MenuRow(entry.name))
            Bind(button, *row, row->menu.rule);
    }
}

Widget LastChild(Widget parent)
{
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(parent, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    return count ? children[count - 1] : nullptr;
}

Widget AddSetCheckToggle(Widget menu, const char* name, bool set)
{
    Widget toggle = AddCheckToggle(menu, name, nullptr);
    XmToggleButtonSetState(toggle, set, False);
    const Command* row = MenuRow(name);
    Bind(toggle, *row, row->menu.rule, XmNvalueChangedCallback);
    return toggle;
}

void BuildDeviceMenu(Widget menubar)
{
    Widget cascade;
    AddEntries(AddPulldown(menubar, "Device", cascade),
               {{"ConfigureButton"},
                {},
                {"NewButton"},
                {"SearchButton"},
                {},
                {"CheckButton"},
                {"CheckAllButton"},
                {"EraseButton"},
                {"PropertiesButton"},
                {},
                {"PrintButton"},
                {},
                {"ExitButton"}});
}

void BuildEditMenu(Widget menubar)
{
    Widget cascade;
    Widget menu = AddPulldown(menubar, "Edit", cascade);
    AddEntries(menu, {{"SaveConfigButton"},
                      {"RestoreConfigButton"},
                      {},
                      {"NewConfigButton"},
                      {"EditConfigButton"},
                      {"PrintConfigButton"},
                      {}});

    // The Firmware menu's cascade follows the rule of the row whose image
    // toggles it holds.
    Widget firmwareCascade;
    Widget firmware = AddPulldown(menu, "Firmware", firmwareCascade);
    if (const Command* row = FindCascadeCommand(CommandTable(), XtName(firmwareCascade)))
        Rule(firmwareCascade, row->choice.cascade.rule);
    AddEntries(firmware, {{"UploadButton"}, {}});
    W.imageToggles = {AddChoiceToggle(firmware, "FW1Button"), AddChoiceToggle(firmware, "FW2Button")};

    AddEntries(menu, {{}, {"MarkAllButton"}, {"InvMarkButton"}});
}

void BuildViewMenu(Widget menubar)
{
    Widget cascade;
    Widget menu = W.viewMenu = AddPulldown(menubar, "View", cascade);
    AddSetCheckToggle(menu, "SymbolBarButton", true);
    AddSetCheckToggle(menu, "StatusBarButton", true);
    W.treeViewToggle = AddSetCheckToggle(menu, "TreeViewButton", ProgramSettings().TreeView);
    AddSeparator(menu);
    // The views' toggles go here (RegisterView).
    AddSeparator(menu);
    W.viewTogglesEnd = LastChild(menu);

    Widget alignCascade;
    Widget align = AddPulldown(menu, "Align", alignCascade);
    AddEntries(align, {{"NameAlignButton"}, {"DescrAlignButton"}, {"AddressAlignButton"}, {"StatusAlignButton"}, {}});
    // Shows the option as read from the list files.
    W.autoAlignToggle = AddSetCheckToggle(align, "AutoAlignButton", ProgramSettings().AutoAlign);

    // The raster entry does nothing: no row names it.
    AddEntries(menu, {{"RasterButton"}, {}, {"OptionButton"}});
}

void BuildExtrasMenu(Widget menubar)
{
    Widget cascade;
    AddEntries(AddPulldown(menubar, "Extras", cascade),
               {{"AssistButton"}, {}, {"SetTimeButton"}, {"MonitorButton"}, {"TelnetButton"}, {"BrowseButton"}});
}

void BuildHelpMenu(Widget menubar)
{
    Widget cascade;
    AddEntries(AddPulldown(menubar, "Help", cascade), {{"IndexButton"}, {}, {"InfoButton"}});
    XtVaSetValues(menubar, XmNmenuHelpWidget, cascade, nullptr);
}
// A button of the symbol bar: its command is the row that names it.
struct SymbolButton {
    const char* name;
    int picture;
    int insensitivePicture;  // -1: none
    const char* AppResources::*tip;
};

const SymbolButton kSymbolButtons[] = {
    {"SymbolNewButton", ePixmap_SymNew, -1, &AppResources::q_newtext},
    {"SymbolSearchButton", ePixmap_SymSearch, -1, &AppResources::q_searchtext},
    {"SymbolDeleteButton", ePixmap_SymDelete, ePixmap_SymDeleteOff, &AppResources::q_deletetext},
    {"SymbolCheckButton", ePixmap_SymCheck, ePixmap_SymCheckOff, &AppResources::q_checktext},
    {"SymbolCheckAllButton", ePixmap_SymCheckAll, -1, &AppResources::q_checkalltext},
    {"SymbolConfigButton", ePixmap_SymConfig, ePixmap_SymConfigOff, &AppResources::q_configtext},
    {"SymbolAssistButton", ePixmap_SymAssist, ePixmap_SymAssistOff, &AppResources::q_assisttext},
    {"SymbolMonitorButton", ePixmap_SymMonitor, ePixmap_SymMonitorOff, &AppResources::q_monitortext},
    {"SymbolSaveConfButton", ePixmap_SymSaveConf, ePixmap_SymSaveConfOff, &AppResources::q_saveconftext},
    {"SymbolLoadConfButton", ePixmap_SymLoadConf, ePixmap_SymLoadConfOff, &AppResources::q_loadconftext},
    {"SymbolUploadButton", ePixmap_SymUpload, ePixmap_SymUploadOff, &AppResources::q_uploadtext},
    {"SymbolOptionsButton", ePixmap_SymOptions, -1, &AppResources::q_optionstext},
    {"SymbolHelpButton", ePixmap_SymHelp, -1, &AppResources::q_helptext},
};

void BuildSymbolBar(Widget appShell)
{
    Args formArgs = AcrossTheForm();
    AttachTopWidget(formArgs, W.menubar, 0);
    formArgs.Add(XmNheight, kSymbolFormHeight);
    W.symbolForm = XmCreateForm(W.form, const_cast<char*>("Symbolform"), formArgs.List(), formArgs.Count());

    Bubble = new BubbleHelp(appShell, "BubbleHelp", kTipWaitMs);
    Widget previous = nullptr;
    for (const SymbolButton& b : kSymbolButtons) {
        Args args;
        args.Add(XmNlabelType, XmPIXMAP);
        args.Add(XmNlabelPixmap, static_cast<XtArgVal>(GetPixmap(b.picture)));
        if (b.insensitivePicture >= 0) {
            args.Add(XmNlabelInsensitivePixmap, static_cast<XtArgVal>(GetPixmap(b.insensitivePicture)));
            args.Add(XmNsensitive, False);  // nothing is marked yet
        }
        args.Add(XmNmarginHeight, 0);
        args.Add(XmNmarginWidth, 0);
        if (previous)
            AttachLeftWidget(args, previous, 0);
        Widget button = XmCreatePushButton(W.symbolForm, const_cast<char*>(b.name), args.List(), args.Count());
        const Command* row = FindSymbolCommand(CommandTable(), b.name);
        Bind(button, *row, row->symbol.rule);
        XtManageChild(button);
        Bubble->AddWidget(button, AppRes.*b.tip);
        previous = button;
    }
    XtManageChild(W.symbolForm);

    Args sepArgs = AcrossTheForm();
    AttachTopWidget(sepArgs, W.symbolForm, 0);
    W.symbolSep = XmCreateSeparator(W.form, const_cast<char*>("SymbolSep"), sepArgs.List(), sepArgs.Count());
    XtManageChild(W.symbolSep);
}

Widget CreatePane(Widget parent, const char* name)
{
    Args args;
    args.Add(XmNscrollingPolicy, XmAUTOMATIC);
    args.Add(XmNvisualPolicy, XmVARIABLE);
    args.Add(XmNspacing, 0);
    args.Add(XmNscrolledWindowMarginWidth, 0);
    args.Add(XmNscrolledWindowMarginHeight, 0);
    Widget pane = XmCreateScrolledWindow(parent, const_cast<char*>(name), args.List(), args.Count());
    XtManageChild(pane);
    return pane;
}

void BuildPanes()
{
    Args args = AcrossTheForm();
    args.Add(XmNorientation, XmHORIZONTAL);
    AttachTopWidget(args, W.symbolSep, 0);
    AttachBottomWidget(args, W.statusSep2, 0);
    W.panWindow = XmCreatePanedWindow(W.form, const_cast<char*>("PanWindow"), args.List(), args.Count());

    W.scrTreeWindow = CreatePane(W.panWindow, "ScrTreeWindow");
    Args treeArgs;
    treeArgs.Add(XmNlayoutType, XmOUTLINE);
    treeArgs.Add(XmNcollapsedStatePixmap, static_cast<XtArgVal>(GetPixmap(ePixmap_TreeCollapsed)));
    treeArgs.Add(XmNexpandedStatePixmap, static_cast<XtArgVal>(GetPixmap(ePixmap_TreeExpanded)));
    treeArgs.Add(XmNoutlineIndentation, 20);
    treeArgs.Add(XmNselectColor, XmREVERSED_GROUND_COLORS);
    W.treeWindow = XmCreateContainer(W.scrTreeWindow, const_cast<char*>("TreeWindow"), treeArgs.List(),
                                     treeArgs.Count());
    XtManageChild(W.treeWindow);
    if (RootGroup)
        RootGroup->ParentGadget = W.treeWindow;

    W.scrWindow = CreatePane(W.panWindow, "ScrWindow");
    XtManageChild(W.panWindow);
}

Widget CreateSeparatorAbove(const char* name, Widget below)
{
    Args args = AcrossTheForm();
    AttachBottomWidget(args, below, 0);
    Widget sep = XmCreateSeparator(W.form, const_cast<char*>(name), args.List(), args.Count());
    XtManageChild(sep);
    return sep;
}

void BuildStatusLine()
{
    XmString blank = MakeXmString(" ");
    Args args = AcrossTheForm();
    args.Add(XmNbottomAttachment, XmATTACH_FORM);
    args.Add(XmNbottomOffset, kOffset);
    args.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(blank));
    W.statusLabel = XmCreateLabel(W.form, const_cast<char*>("StatusLabel"), args.List(), args.Count());
    XmStringFree(blank);
    XtManageChild(W.statusLabel);
    W.statusSep1 = CreateSeparatorAbove("StatusSep1", W.statusLabel);
    W.statusSep2 = CreateSeparatorAbove("StatusSep2", W.statusSep1);
}

void BuildMenubar()
{
    Args args;
    args.Add(XmNleftAttachment, XmATTACH_FORM);
    args.Add(XmNrightAttachment, XmATTACH_FORM);
    args.Add(XmNtopAttachment, XmATTACH_FORM);
    W.menubar = XmCreateMenuBar(W.form, const_cast<char*>("Menubar"), args.List(), args.Count());
    BuildDeviceMenu(W.menubar);
    BuildEditMenu(W.menubar);
    BuildViewMenu(W.menubar);
    BuildExtrasMenu(W.menubar);
    BuildHelpMenu(W.menubar);
    XtManageChild(W.menubar);
    ServeMenusDuringTransfer(W.menubar);
}

}  // namespace

Widget CreateMainWindow(Widget appShell)
{
    XmString title = MakeXmString(RootGroupName);
    Args args;
    args.Add(XmNwidth, ProgramSettings().MainWidth);
    args.Add(XmNheight, ProgramSettings().MainHeight);
    args.Add(XmNdialogTitle, reinterpret_cast<XtArgVal>(title));
    W.form = XmCreateForm(appShell, const_cast<char*>("Mainwindow"), args.List(), args.Count());
    XmStringFree(title);
    XtManageChild(W.form);

    RegisterCommands(XtWidgetToApplicationContext(appShell));
    BuildStatusLine();
    BuildMenubar();

    // The pictures need the main form's window.
    XtRealizeWidget(appShell);
    PrepareBitmaps();
    BuildSymbolBar(appShell);
    BuildPanes();

    SetStatusLineUi(&StatusSink);
    UpdateSensitivity();
    return W.form;
}

StatusLineUi& MainStatusLine()
{
    return StatusSink;
}

Widget ViewPane()
{
    return W.scrWindow;
}

Widget TreeContainer()
{
    return W.treeWindow;
}

Widget RegisterView(DeviceView& view, const char* toggleName, Widget topWidget)
{
    Widget toggle = AddChoiceToggle(W.viewMenu, toggleName, view.Name.c_str());
    short end = 0;
    XtVaGetValues(W.viewTogglesEnd, XmNpositionIndex, &end, nullptr);
    XtVaSetValues(toggle, XmNpositionIndex, end, nullptr);
    Registered.push_back({&view, toggle, topWidget});
    ViewList.insert(ViewList.begin(), &view);
    return toggle;
}

void ShowView(const std::string& name)
{
    auto it = std::find_if(ViewList.begin(), ViewList.end(),
                           [&](const DeviceView* v) { return v->Name == name; });
    if (it == ViewList.end())
        return;
    DeviceView* shown = *it;
    for (DeviceView* view : ViewList) {
        if (view == shown)
            continue;
        const RegisteredView* r = FindRegistered(view);
        if (r && r->top && XtIsManaged(r->top)) {
            XtUnmanageChild(r->top);
            view->DeactivateView();
        }
        if (r && r->toggle)
            XmToggleButtonSetState(r->toggle, False, False);
    }
    const RegisteredView* r = FindRegistered(shown);
    // The view fills its top widget before it is mapped: the server lays
    // the shown window out once, not once for each of its entries.  The
    // first time, it fills it before it has windows at all: they are then
    // made together, and each parent maps its children with one request.
    const bool hide = r && r->top && !XtIsManaged(r->top);
    const bool first = hide && !XtIsRealized(r->top);
    if (first)
        shown->ActivateView();
    if (hide)
        XtSetMappedWhenManaged(r->top, False);
    if (r && r->top) {
        XtManageChild(r->top);
        // The scroll bars follow the shown view.
        XtVaSetValues(W.scrWindow, XmNworkWindow, r->top, nullptr);
    }
    if (!first)
        shown->ActivateView();
    if (hide)
        XtSetMappedWhenManaged(r->top, True);
    if (r && r->toggle)
        XmToggleButtonSetState(r->toggle, True, False);
    CurrViewName = shown->Name;
    // For a benchmark: the view's entries are made and the server has them.
    if (PhaseLogOn()) {
        XSync(XtDisplay(W.form), False);
        MarkPhase("rows");
    }
}

void ChooseViewByToggle(Widget toggle, const std::string& name)
{
    if (toggle && XmIsToggleButton(toggle) && !XmToggleButtonGetState(toggle))
        XmToggleButtonSetState(toggle, True, False);  // the shown view's toggle stays set
    else
        ShowView(name);
}

void ShowSymbolBar(bool shown)
{
    XtVaSetValues(W.symbolSep, XmNtopWidget, shown ? W.symbolForm : W.menubar, nullptr);
    if (Widget toggle = XtNameToWidget(W.viewMenu, "SymbolBarButton"))
        XmToggleButtonSetState(toggle, shown, False);
}

bool SymbolBarShown()
{
    Widget top = nullptr;
    XtVaGetValues(W.symbolSep, XmNtopWidget, &top, nullptr);
    return top == W.symbolForm;
}

void ShowStatusBar(bool shown)
{
    if (shown)
        XtVaSetValues(W.statusSep2, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, W.statusSep1,
                      nullptr);
    else
        XtVaSetValues(W.statusSep2, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    if (Widget toggle = XtNameToWidget(W.viewMenu, "StatusBarButton"))
        XmToggleButtonSetState(toggle, shown, False);
}

bool StatusBarShown()
{
    unsigned char attachment = XmATTACH_FORM;
    XtVaGetValues(W.statusSep2, XmNbottomAttachment, &attachment, nullptr);
    return attachment == XmATTACH_WIDGET;
}

void SetAutoAlign(bool on)
{
    ProgramSettings().AutoAlign = on;
    XmToggleButtonSetState(W.autoAlignToggle, on, False);
}

void MenuSwitchImage(Widget toggle, int image)
{
    if (image == 0 || image == 1)
        SwitchFromToggle(toggle, image);
}

void UpdateSensitivity()
{
    ApplySensitivity();
    for (DeviceView* view : ViewList)
        view->SyncSelection();
    UpdateStatusLine();
}

namespace {

// The width the tree's entries ask for (the root name at least), with the
// pane's scroll bar and margins.
int TreeContentWidth()
{
    // The root entry: where it starts and how wide its picture and name are.
    Dimension rootWidth = 0;
    Position rootX = 0;
    if (Widget root = RootGroup ? static_cast<Widget>(RootGroup->Gadget) : nullptr) {
        // A tree that was never shown has not placed its entries yet: the
        // root's indentation would count as nothing.
        XmContainerRelayout(XtParent(root));
        XtVaGetValues(root, XmNwidth, &rootWidth, XmNx, &rootX, nullptr);
    }
    Widget bar = nullptr;
    XtVaGetValues(W.scrTreeWindow, XmNverticalScrollBar, &bar, nullptr);
    Dimension barWidth = 0;
    if (bar)
        XtVaGetValues(bar, XmNwidth, &barWidth, nullptr);
    return rootX + rootWidth + barWidth + 8;
}

// The tree pane is as wide as TREEWIDTH says once the user has dragged it
// (the width is kept there); before that, wide enough for the root name.
// It stays within 50 pixels and its greatest width, 150 pixels or what the
// root name needs if that is more.
void ShowTreePane()
{
    const int content = TreeContentWidth();
    const int maximum = std::max(kTreePaneMaximum, std::min(content, kTreePaneWidest));
    const int stored = ProgramSettings().TreeWidth;
    const int width = std::clamp(stored != kTreeWidthDefault ? stored : content, kTreePaneMinimum, maximum);
    W.treePaneShown = true;
    if (XtIsManaged(W.scrTreeWindow)) {
        // Shown already, at the paned window's first width, before its
        // entries were placed: a pane the user has not dragged is shown
        // again as wide as the root name needs, a dragged one as wide as
        // TREEWIDTH says, so that a restart shows (and keeps) what the
        // last run left.
        Dimension now = 0;
        XtVaGetValues(W.scrTreeWindow, XmNwidth, &now, nullptr);
        if (stored != kTreeWidthDefault ? now == width : now >= width) {
            XtVaSetValues(W.scrTreeWindow, XmNpaneMinimum, kTreePaneMinimum, XmNpaneMaximum, maximum, nullptr);
            return;
        }
        XtUnmanageChild(W.scrTreeWindow);
    }
    XtVaSetValues(W.scrTreeWindow, XmNpaneMinimum, kTreePaneMinimum, XmNpaneMaximum, maximum, XmNwidth,
                  static_cast<Dimension>(width), nullptr);
    XtManageChild(W.scrTreeWindow);
}

}  // namespace

void StoreTreeWidth()
{
    // Until the tree was shown the pane keeps the paned window's first
    // width, which is nobody's choice.
    if (!W.scrTreeWindow || !W.treePaneShown || !XtIsManaged(W.scrTreeWindow))
        return;
    Dimension width = 0;
    XtVaGetValues(W.scrTreeWindow, XmNwidth, &width, nullptr);
    if (width > 1)
        ProgramSettings().TreeWidth = width;
}

void ApplyTreeView()
{
    if (!W.scrTreeWindow)
        return;
    if (ProgramSettings().TreeView) {
        if (RootGroup)
            GroupTree().BuildGroupTree(*RootGroup);
        if (CurrGroup)
            GroupTree().SelectGroup(*CurrGroup);
        ShowTreePane();
    } else {
        StoreTreeWidth();
        XtUnmanageChild(W.scrTreeWindow);
    }
    XmToggleButtonSetState(W.treeViewToggle, ProgramSettings().TreeView != 0, False);
    if (Widget popupToggle = XtNameToWidget(W.treeWindow, "*PopupTreeButton"))
        XmToggleButtonSetState(popupToggle, ProgramSettings().TreeView != 0, False);
}

void SwitchFirmDone(const DevicePtr& device, int ok)
{
    if (ok)
        return;
    for (DeviceView* view : ViewList)
        view->UpdateEntry(device);
}

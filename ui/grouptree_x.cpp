#include "ui/grouptree_x.h"

#include <Xm/Container.h>
#include <Xm/DragDrop.h>
#include <Xm/IconG.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Transfer.h>
#include <Xm/XmP.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/commands_x.h"
#include "ui/grouptree.h"
#include "ui/mainwin_x.h"
#include "util/dialogs.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

static void TreeSelectionChanged(Widget w, XtPointer client, XtPointer call);
static void RenameGroup(DeviceGroup& group);

namespace {

// The pane's part of the main window: its menus, made once with the tree's
// callbacks, the group under the pointer at the last button-3 press, and
// whether the drop whose transfer runs copies (else it moves).
struct TreePane {
    bool made = false;
    Widget grpPopup = nullptr;
    Widget menuLabel = nullptr;
    Widget delButton = nullptr;
    Widget renameButton = nullptr;
    Widget treePopup = nullptr;
    Widget popupTreeButton = nullptr;
    std::optional<unsigned long> pointerGroup;
    bool dropCopies = false;
};

TreePane Pane;

// The rename dialog and the question before a group with devices is
// deleted, each made on first use.
class GroupDialogs : public DialogObject {
public:
    void Destroy() override { DestroyShellsOf({renameForm_, deleteBox_}); }

    // The question for the group, whose delete waits for the answer.
    void AskDelete(const DeviceGroup& group);
    void Rename(DeviceGroup& group);

private:
    void MakeRenameDialog();

    static GroupDialogs& Self() { return TheDialog<GroupDialogs>(); }
    static void RenameOK(Widget, XtPointer, XtPointer);
    static void RenameCancel(Widget, XtPointer, XtPointer);
    static void DeleteOkProc(Widget, XtPointer, XtPointer);
    static void DeleteCancelProc(Widget, XtPointer, XtPointer);
    static void DeleteCloseProc(Widget, XtPointer, XtPointer);

    Widget renameForm_ = nullptr;
    Widget nameInput_ = nullptr;
    Widget deleteBox_ = nullptr;
};

GroupDialogs& Dialogs()
{
    return TheDialog<GroupDialogs>();
}

DeviceGroup* GroupUnderPointer()
{
    return Pane.pointerGroup ? FindGroupById(*Pane.pointerGroup) : nullptr;
}

std::optional<EntryBox> EntryGeometryOf(const DeviceGroup& group)
{
    if (!group.Gadget)
        return std::nullopt;
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    unsigned char state = XmCOLLAPSED;
    XtVaGetValues(group.Gadget, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, XmNoutlineState,
                  &state, nullptr);
    return EntryBox{x, y, width, height, state == XmEXPANDED};
}

DeviceGroup* GroupAt(int x, int y)
{
    return RootGroup ? FindGroupAtPoint(*RootGroup, x, y, EntryGeometryOf) : nullptr;
}

void SetExpanded(Widget entry)
{
    XtVaSetValues(entry, XmNoutlineState, XmEXPANDED, nullptr);
}

// ---- Menus --------------------------------------------------------------------------

void AddSubGroupTo(DeviceGroup* parent)
{
    if (parent)
        AddGroup(*parent, AppRes.newfolderstring, true);
}

// The menu for a group's entry, made ready for that group; the pane's menu
// for none.
Widget MenuFor(DeviceGroup* group)
{
    Pane.pointerGroup.reset();
    if (!group)
        return Pane.treePopup;
    Pane.pointerGroup = group->Id;
    GroupMenuState state = GroupMenuSensitivity(*group, *RootGroup);
    SetLabelText(Pane.menuLabel, group->Name.c_str());
    XtSetSensitive(Pane.delButton, state.deletable);
    XtSetSensitive(Pane.renameButton, state.renamable);
    return Pane.grpPopup;
}

// The menu for button 3 at a point of the container: the entry's menu, or
// the pane's menu beside every entry.
Widget MenuAt(int x, int y)
{
    return MenuFor(GroupAt(x, y));
}

// Whether a key event is the menu key's: a key bound to osfMenu (the Menu
// key and Shift+F10 unless the user bound it otherwise).
bool IsMenuKey(XKeyEvent& event)
{
    const KeySym keysym = XLookupKeysym(&event, 0);
    XmKeyBinding keys = nullptr;
    const int n = XmeVirtualToActualKeysyms(event.display, osfXK_Menu, &keys);
    constexpr unsigned kModifiers = ShiftMask | ControlMask | Mod1Mask;
    bool match = false;
    for (int i = 0; i < n && !match; ++i)
        match = keys[i].keysym == keysym && (event.state & kModifiers) == (keys[i].modifiers & kModifiers);
    XtFree(reinterpret_cast<char*>(keys));
    return match;
}

// The container's menus are posted by the toolkit (so that a click leaves
// them up); this picks the one.  The toolkit asks here for every key press
// and release in the container: only the menu key posts, and from the
// keyboard the current group's menu; any other key goes to the tree.
void TreeButtonPress(Widget, XtPointer, XtPointer call)
{
    auto* cs = static_cast<XmPopupHandlerCallbackStruct*>(call);
    const bool key = cs->event && (cs->event->type == KeyPress || cs->event->type == KeyRelease);
    if (key && !IsMenuKey(cs->event->xkey)) {
        cs->postIt = False;
        return;
    }
    if (cs->event && cs->event->type == ButtonPress)
        cs->menuToPost = MenuAt(cs->event->xbutton.x, cs->event->xbutton.y);
    else
        cs->menuToPost = MenuFor(CurrGroup);
    cs->postIt = True;
}

// Button 3 on the scrolled window's clip area, beside the container: its
// point in the container's coordinates (which move when the pane is
// scrolled).  Posted at the release, so that the menu stays up.
void ClipButtonRelease(Widget, XtPointer, XEvent* event, Boolean* goOn)
{
    if (event->type != ButtonRelease || event->xbutton.button != Button3)
        return;
    Position cx = 0, cy = 0;
    XtVaGetValues(TreeContainer(), XmNx, &cx, XmNy, &cy, nullptr);
    Widget menu = MenuAt(event->xbutton.x - cx, event->xbutton.y - cy);
    XmMenuPosition(menu, reinterpret_cast<XButtonPressedEvent*>(&event->xbutton));
    XtManageChild(menu);
    *goOn = False;
}

Widget MakePopup(Widget parent, const char* name)
{
    Args args;
    args.Add(XmNmenuPost, reinterpret_cast<XtArgVal>("<Btn3Down>"));
    args.Add(XmNpopupEnabled, XmPOPUP_AUTOMATIC);
    return XmCreatePopupMenu(parent, const_cast<char*>(name), args.List(), args.Count());
}

// An entry of a tree menu (a push button, or a check toggle), bound to the
// row that names it.
Widget AddTreeEntry(Widget menu, const char* name, bool toggle = false)
{
    const Command* row = FindTreeCommand(CommandTable(), std::string(XtName(menu)) + "." + name);
    Widget w = toggle ? AddCheckToggle(menu, name, nullptr) : AddPushButton(menu, name, nullptr, nullptr);
    BindCommand(w, row->name, nullptr, toggle ? XmNvalueChangedCallback : XmNactivateCallback);
    return w;
}

void MakeTreeCallbacksAndMenus()
{
    Widget container = TreeContainer();
    XtAddCallback(container, XmNselectionCallback, TreeSelectionChanged, nullptr);
    XtAddCallback(container, XmNdestinationCallback, TreeDropDestination, nullptr);

    Pane.grpPopup = MakePopup(container, "GrpPopup");
    Pane.menuLabel = AddLabel(Pane.grpPopup, "MenuLabel");
    AddSeparator(Pane.grpPopup);
    AddTreeEntry(Pane.grpPopup, "AddButton");
    Pane.delButton = AddTreeEntry(Pane.grpPopup, "DelButton");
    Pane.renameButton = AddTreeEntry(Pane.grpPopup, "RenameButton");

    Pane.treePopup = MakePopup(container, "TreePopup");
    AddTreeEntry(Pane.treePopup, "AddButton");
    Pane.popupTreeButton = AddTreeEntry(Pane.treePopup, "PopupTreeButton", true);
    XmToggleButtonSetState(Pane.popupTreeButton, ProgramSettings().TreeView != 0, False);

    XtAddCallback(container, XmNpopupHandlerCallback, TreeButtonPress, nullptr);
    XtAddEventHandler(XtParent(container), ButtonReleaseMask, False, ClipButtonRelease, nullptr);
    Pane.made = true;
}

// ---- The rename dialog and the delete question ---------------------------------------

void GroupDialogs::DeleteOkProc(Widget, XtPointer, XtPointer)
{
    GroupDeleteAckOK();
}

void GroupDialogs::DeleteCancelProc(Widget, XtPointer, XtPointer)
{
    GroupDeleteAckCancel();
}

// The window manager's close button of the question keeps everything.
void GroupDialogs::DeleteCloseProc(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(Self().deleteBox_);
    GroupDeleteAckCancel();
}

void GroupDialogs::AskDelete(const DeviceGroup& group)
{
    const bool first = deleteBox_ == nullptr;
    std::string text = GroupDeleteQuestion(group);
    ShowMessage(deleteBox_, GetPixmap(ePixmap_Question), text.c_str(), AppRes.acktitle, DeleteOkProc,
                DeleteCancelProc, nullptr);
    if (first)
        SetCloseHandler(XtParent(deleteBox_), DeleteCloseProc, nullptr);
    XtManageChild(deleteBox_);
}

void GroupDialogs::RenameOK(Widget, XtPointer, XtPointer)
{
    DeviceGroup* group = FinishRename(TextFieldValue(Self().nameInput_));
    if (group && group->Gadget) {
        XmString label = MakeXmString(group->Name.c_str());
        XtVaSetValues(group->Gadget, XmNlabelString, label, nullptr);
        XmStringFree(label);
        // The tree takes the entry's new width (it does not ask by itself).
        Widget container = XtParent(group->Gadget);
        XmContainerRelayout(container);
        XtWidgetGeometry wanted{};
        XtQueryGeometry(container, nullptr, &wanted);
        XtVaSetValues(container, XmNwidth, wanted.width, nullptr);
    }
    XtUnmanageChild(Self().renameForm_);
}

void GroupDialogs::RenameCancel(Widget, XtPointer, XtPointer)
{
    CancelRename();
    XtUnmanageChild(Self().renameForm_);
}

void GroupDialogs::MakeRenameDialog()
{
    Widget shell = nullptr;
    // Sized to its label and a field for a name of some length.
    renameForm_ = CreateShellForm("RenameDialog", 0, 0, shell);

    Args labelArgs;
    labelArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    labelArgs.Add(XmNtopOffset, 5);
    labelArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    labelArgs.Add(XmNleftOffset, 5);
    labelArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget label = XmCreateLabel(renameForm_, const_cast<char*>("NameLabel"), labelArgs.List(), labelArgs.Count());
    XtManageChild(label);

    Args input;
    AttachTopWidget(input, label, 3);
    input.Add(XmNleftAttachment, XmATTACH_FORM);
    input.Add(XmNleftOffset, 5);
    input.Add(XmNrightAttachment, XmATTACH_FORM);
    input.Add(XmNrightOffset, 5);
    input.Add(XmNcolumns, 28);
    nameInput_ = XmCreateTextField(renameForm_, const_cast<char*>("NameInput"), input.List(), input.Count());
    XtManageChild(nameInput_);

    Args okArgs;
    SetPosAttachments(okArgs, 1, -1, 49, -1);
    AttachTopWidget(okArgs, nameInput_, 8);
    okArgs.Add(XmNbottomAttachment, XmATTACH_FORM);
    okArgs.Add(XmNbottomOffset, 5);
    Widget ok = XmCreatePushButton(renameForm_, const_cast<char*>("OKButton"), okArgs.List(), okArgs.Count());
    XtAddCallback(ok, XmNactivateCallback, RenameOK, nullptr);
    XtManageChild(ok);

    Args cancelArgs;
    SetPosAttachments(cancelArgs, 51, -1, 99, -1);
    AttachTopWidget(cancelArgs, nameInput_, 8);
    cancelArgs.Add(XmNbottomAttachment, XmATTACH_FORM);
    cancelArgs.Add(XmNbottomOffset, 5);
    Widget cancel =
        XmCreatePushButton(renameForm_, const_cast<char*>("CancelButton"), cancelArgs.List(), cancelArgs.Count());
    XtAddCallback(cancel, XmNactivateCallback, RenameCancel, nullptr);
    XtManageChild(cancel);

    XtVaSetValues(renameForm_, XmNdefaultButton, ok, XmNcancelButton, cancel, XmNdialogStyle,
                  XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);
    // Closing the window is Cancel: the dialog is kept for the next rename.
    SetCloseHandler(shell, RenameCancel, nullptr);
}

void GroupDialogs::Rename(DeviceGroup& group)
{
    if (!renameForm_)
        MakeRenameDialog();
    StartRename(group);
    XtManageChild(renameForm_);
    SetTextFieldValue(nameInput_, group.Name);
    // The old name selected: typing replaces it, the arrow keys keep it.
    XmTextPosition end = XmTextFieldGetLastPosition(nameInput_);
    XmTextFieldSetSelection(nameInput_, 0, end, XtLastTimestampProcessed(XtDisplay(nameInput_)));
    XmTextFieldSetInsertionPosition(nameInput_, end);
    XmProcessTraversal(nameInput_, XmTRAVERSE_CURRENT);
}

Atom ClientDataAtom(Widget w)
{
    return XInternAtom(XtDisplay(w), "CLIENTDATA", False);
}

}  // namespace

// ---- The menus' commands ---------------------------------------------------------

void AddGroupBelowPointer()
{
    AddSubGroupTo(GroupUnderPointer());
}

void AddGroupBelowCurrent()
{
    AddSubGroupTo(CurrGroup);
}

void DeletePointerGroup()
{
    DeviceGroup* group = GroupUnderPointer();
    if (!group || RequestGroupDelete(*group) != DeleteStep::AskFirst)
        return;
    Dialogs().AskDelete(*group);
}

void RenamePointerGroup()
{
    if (DeviceGroup* group = GroupUnderPointer())
        RenameGroup(*group);
}

// ---- Hooks of the device list ------------------------------------------------------

void DestroyGroupEntry(DeviceGroup& group)
{
    if (!group.Gadget)
        return;
    XtDestroyWidget(group.Gadget);
    group.Gadget = nullptr;
}

bool GroupEntryExpanded(const DeviceGroup& group)
{
    unsigned char state = XmCOLLAPSED;
    if (group.Gadget)
        XtVaGetValues(group.Gadget, XmNoutlineState, &state, nullptr);
    return state == XmEXPANDED;
}

void BuildGroupTree(DeviceGroup& group)
{
    Widget container = TreeContainer();
    if (!container)
        return;
    if (!Pane.made)
        MakeTreeCallbacksAndMenus();
    if (!group.Gadget) {
        XmString label = MakeXmString(group.Name.c_str());
        Args args;
        args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(label));
        args.Add(XmNshadowThickness, 0);
        args.Add(XmNoutlineState, XmEXPANDED);
        Widget parentEntry = group.ParentGadget != container ? group.ParentGadget : nullptr;
        if (parentEntry)
            args.Add(XmNentryParent, reinterpret_cast<XtArgVal>(parentEntry));
        group.Gadget = XmCreateIconGadget(container, const_cast<char*>("Label"), args.List(), args.Count());
        XmStringFree(label);
        XtManageChild(group.Gadget);
        // A group added below a collapsed one shows at once.
        if (parentEntry)
            SetExpanded(parentEntry);
    }
    for (auto& sub : group.SubGroups) {
        sub->ParentGadget = group.Gadget;
        BuildGroupTree(*sub);
    }
}

void DestroyGroupTree(DeviceGroup& group)
{
    for (auto& sub : group.SubGroups)
        DestroyGroupTree(*sub);
    DestroyGroupEntry(group);
}

void SelectGroup(DeviceGroup& group)
{
    if (Widget container = TreeContainer(); container && group.Gadget) {
        Widget selected[] = {group.Gadget};
        XtVaSetValues(container, XmNselectedObjects, selected, XmNselectedObjectCount, 1, nullptr);
    }
    MakeGroupCurrent(group, CurrViewName);
}

// Opens the rename dialog for the group.
static void RenameGroup(DeviceGroup& group)
{
    Dialogs().Rename(group);
}

static void TreeSelectionChanged(Widget, XtPointer, XtPointer call)
{
    if (!RootGroup || !CurrGroup)
        return;
    auto* cs = static_cast<XmContainerSelectCallbackStruct*>(call);
    std::vector<GroupEntry> selected;
    if (cs)
        for (int i = 0; i < cs->selected_item_count; ++i)
            selected.push_back(cs->selected_items[i]);
    SelectGroup(GroupForSelection(*RootGroup, *CurrGroup, selected));
}

void TreeDropDestination(Widget w, XtPointer, XtPointer call)
{
    auto* cs = static_cast<XmDestinationCallbackStruct*>(call);
    std::string selection;
    if (char* name = cs->selection != None ? XGetAtomName(XtDisplay(w), cs->selection) : nullptr) {
        selection = name;
        XFree(name);
    }
    DeviceGroup* at = nullptr;
    if (selection == "_MOTIF_DROP" && cs->destination_data) {
        auto* drop = static_cast<XmDropProcCallbackStruct*>(cs->destination_data);
        at = GroupAt(drop->x, drop->y);
    }
    DropDecision decision = DecideDrop(selection, cs->operation, at);
    if (!decision.target) {
        XmTransferDone(cs->transfer_id, XmTRANSFER_DONE_FAIL);
        return;
    }
    Pane.dropCopies = decision.copy;
    XmTransferValue(cs->transfer_id, ClientDataAtom(w), DropTransferProc,
                    reinterpret_cast<XtPointer>(decision.target->Id), cs->time);
}

void DropTransferProc(Widget w, XtPointer client, XtPointer call)
{
    auto* cs = static_cast<XmSelectionCallbackStruct*>(call);
    bool taken = false;
    if (cs->type == ClientDataAtom(w) && cs->value && cs->format == 32 && cs->length == 1) {
        auto groupId = reinterpret_cast<unsigned long>(client);
        auto deviceId = static_cast<unsigned long>(*static_cast<long*>(cs->value));
        taken = DropReceived(groupId, deviceId, Pane.dropCopies);
    }
    XtFree(static_cast<char*>(cs->value));
    cs->value = nullptr;
    if (cs->transfer_id)
        XmTransferDone(cs->transfer_id, taken ? XmTRANSFER_DONE_SUCCEED : XmTRANSFER_DONE_FAIL);
}

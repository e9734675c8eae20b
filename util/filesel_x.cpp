/*
 * Puts the display-free FileSelModel on the screen as a Motif form and turns widget events into
 * calls on it. XxFileSelCreate builds the widgets, registers every callback with the XxFileSel as
 * client data and opens the working directory; the struct is deleted by the form's destroy
 * callback. A change of directory goes through the model (SetPath or LeaveBelow) and then
 * DirectoryChanged, whose RebuildList copies the filter into the model, rescans, refills the list
 * and the directory field and brings the path menu's buttons in step with the model. Selection,
 * double click and Return hand full paths built by the model to the browse and accept procedures.
 */
#include "util/filesel_x.h"

#include <Xm/ArrowB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstring>

#include "util/filesel.h"
#include "util/widgets_x.h"

// The constructor and destructor are defined here, where FileSelModel is a complete type, because
// the unique_ptr in the header cannot create or delete an incomplete one.
XxFileSel::XxFileSel() : model(std::make_unique<FileSelModel>()) {}
XxFileSel::~XxFileSel() = default;

namespace {

std::string FieldText(Widget field)
{
    return TextFieldValue(field);
}

void SetFieldText(Widget field, const std::string& text)
{
    SetTextFieldValue(field, text);
}

// Return in the list and in the two fields: the widget's own callbacks, and
// nothing more.  Motif would also hand Return on to the dialog, which then
// presses its default button: a mask typed in the box would print or load.
void ActivateAction(Widget w, XEvent* event, String*, Cardinal*)
{
    // For the list, Return stands for a double click on the item under the keyboard cursor: the
    // callback data is filled as a default action would fill it, so DoDbl treats both alike.
    if (XmIsList(w)) {
        int position = XmListGetKbdItemPos(w);
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(w, XmNitems, &items, XmNitemCount, &count, nullptr);
        // Positions count from 1; an empty list or a cursor outside the items gives no callback at
        // all.
        if (position < 1 || position > count)
            return;
        XmListCallbackStruct cb{};
        cb.reason = XmCR_DEFAULT_ACTION;
        cb.event = event;
        cb.item = items[position - 1];
        cb.item_position = position;
        XtCallCallbacks(w, XmNdefaultActionCallback, &cb);
        return;
    }
    // The fields get only a reason and the event; DoEnter and DoMask ignore the call data anyway.
    XmAnyCallbackStruct cb{XmCR_ACTIVATE, event};
    XtCallCallbacks(w, XmNactivateCallback, &cb);
}

void TakeReturn(Widget w)
{
    // The action and the parsed table are made once, on the first call, and shared by every box
    // built after that.
    static XtTranslations table = nullptr;
    if (!table) {
        static XtActionsRec action = {const_cast<char*>("FileSelActivate"), ActivateAction};
        XtAppAddActions(XtWidgetToApplicationContext(w), &action, 1);
        table = XtParseTranslationTable(":<Key>Return: FileSelActivate()\n"
                                        ":<Key>KP_Enter: FileSelActivate()\n"
                                        ":<Key>osfActivate: FileSelActivate()");
    }
    // Overriding keeps the widget's other key bindings and puts these three keys ahead of its own.
    XtOverrideTranslations(w, table);
}

void PathButtonActivate(Widget w, XtPointer client, XtPointer);

// The menu's buttons follow the model's path: buttons that still name the
// same directories stay, the rest go, new ones are added.  All but the last
// (the current directory) are shown.
void SyncPathButtons(XxFileSel* sel)
{
    const std::vector<std::string>& names = sel->model->PathButtons;
    std::size_t keep = 0;
    // Keeps the leading run of buttons whose widget names equal the model's names; e.g. buttons
    // "/", "usr", "lib" against "/", "usr", "share" keep two, destroy "lib" and create "share".
    while (keep < sel->PathButtons.size() && keep < names.size() && names[keep] == XtName(sel->PathButtons[keep]))
        ++keep;
    // Buttons go from the back so the vector stays in path order.
    while (sel->PathButtons.size() > keep) {
        XtDestroyWidget(sel->PathButtons.back());
        sel->PathButtons.pop_back();
    }
    for (std::size_t i = keep; i < names.size(); ++i) {
        // The label is set from the name: a directory that happens to be
        // called like a widget of the resource file keeps its own name.
        XmString label = MakeXmString(names[i].c_str());
        // Created unmanaged; the loop below decides which ones show.
        Widget button = XtVaCreateWidget(names[i].c_str(), xmPushButtonWidgetClass, sel->pathMenu, XmNlabelString,
                                         label, nullptr);
        XmStringFree(label);
        XtAddCallback(button, XmNactivateCallback, PathButtonActivate, sel);
        sel->PathButtons.push_back(button);
    }
    for (std::size_t i = 0; i + 1 < sel->PathButtons.size(); ++i)
        XtManageChild(sel->PathButtons[i]);
    // The last button names the current directory, already shown in the directory field; this
    // relies on the model listing at least the root, so back() exists.
    XtUnmanageChild(sel->PathButtons.back());
}

// After every change of directory: no typed name, and up only below the root.
void DirectoryChanged(XxFileSel* sel)
{
    // The rebuild comes first so the list, the field and the path menu show the new directory
    // before the typed name is cleared.
    RebuildList(sel);
    SetFieldText(sel->selInp, "");
    // Count() above 1 means below the root, where the up arrow has somewhere to go.
    XtSetSensitive(sel->dirUp, sel->model->Count() > 1);
}

void DoSel(Widget, XtPointer client, XtPointer call)
{
    auto* sel = static_cast<XxFileSel*>(client);
    auto* cb = static_cast<XmListCallbackStruct*>(call);
    // item_position counts from 1; Select returns nothing for a directory, so such a click leaves
    // the field and the browse procedure alone.
    std::optional<std::string> full = sel->model->Select(static_cast<std::size_t>(cb->item_position - 1));
    if (!full)
        return;
    // The field gets the bare name from the model's selection, the browse procedure the full path.
    std::string name = *sel->model->selection;
    if (sel->browse)
        sel->browse(*full);
    SetFieldText(sel->selInp, name);
}

void DoDbl(Widget, XtPointer client, XtPointer call)
{
    auto* sel = static_cast<XxFileSel*>(client);
    auto* cb = static_cast<XmListCallbackStruct*>(call);
    // A position of 0 wraps to the largest size_t and is then caught by the bound check.
    std::size_t index = static_cast<std::size_t>(cb->item_position - 1);
    if (index >= sel->model->entries.size())
        return;
    // A copy, not a reference: changing directory rebuilds entries, which would leave a reference
    // dangling while SetPath still reads the name.
    FileSelEntry entry = sel->model->entries[index];
    // The name is relative, so ".." goes up and "." stays in place.
    if (entry.directory)
        XxFileSelSetPath(sel, entry.name);
    else if (sel->accept)
        sel->accept(sel->model->FullPath(entry.name));
}

void DoEnter(Widget, XtPointer client, XtPointer)
{
    auto* sel = static_cast<XxFileSel*>(client);
    std::string typed = FieldText(sel->selInp);
    // An empty field or no accept procedure does nothing; TypedPath keeps a name that begins with
    // '/' as typed.
    if (typed.empty() || !sel->accept)
        return;
    sel->accept(sel->model->TypedPath(typed));
}

void DoMask(Widget, XtPointer client, XtPointer)
{
    auto* sel = static_cast<XxFileSel*>(client);
    // The mask is taken as typed and the list rebuilt in the same directory; unlike a change of
    // directory, the typed name stays.
    sel->model->CurrMask = FieldText(sel->maskInp);
    RebuildList(sel);
}

void DirUp(Widget, XtPointer client, XtPointer)
{
    auto* sel = static_cast<XxFileSel*>(client);
    // Guards the root as well, where the arrow is insensitive anyway.
    if (sel->model->Count() > 1)
        XxFileSelSetPath(sel, "..");
}

void PathMenuPost(Widget, XtPointer client, XEvent* event, Boolean*)
{
    auto* sel = static_cast<XxFileSel*>(client);
    // The menu is created with its own posting disabled, so only this handler posts it, on the
    // third button.
    if (event->type != ButtonPress || event->xbutton.button != Button3)
        return;
    // At the root there is nothing above to offer.
    if (sel->model->Count() < 2)
        return;
    XmMenuPosition(sel->pathMenu, &event->xbutton);
    XtManageChild(sel->pathMenu);
}

void PathButtonActivate(Widget w, XtPointer client, XtPointer)
{
    auto* sel = static_cast<XxFileSel*>(client);
    // The button's place in the vector is its path index, since SyncPathButtons keeps both in
    // step.
    auto it = std::find(sel->PathButtons.begin(), sel->PathButtons.end(), w);
    if (it == sel->PathButtons.end())
        return;
    // Nothing is rebuilt when LeaveBelow reports no change.
    if (sel->model->LeaveBelow(static_cast<std::size_t>(it - sel->PathButtons.begin())))
        DirectoryChanged(sel);
}

void FreeFileSel(Widget, XtPointer client, XtPointer)
{
    // Freeing with the form ties the struct, and its model, to the dialog's lifetime; the widgets
    // themselves are destroyed by Xt.
    delete static_cast<XxFileSel*>(client);
}

Widget MakeLabel(Widget parent, const char* name, Args& args)
{
    // The alignment is added to the caller's args, which the call therefore changes.
    args.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget label = XmCreateLabel(parent, const_cast<char*>(name), args.List(), args.Count());
    XtManageChild(label);
    return label;
}

Widget MakeField(Widget parent, const char* name, Args& args)
{
    Widget field = XmCreateTextField(parent, const_cast<char*>(name), args.List(), args.Count());
    XtManageChild(field);
    return field;
}

}  // namespace

XxFileSel* XxFileSelCreate(Widget parent, int left, int top, int right, int bottom)
{
    // Owned from here on by the form's destroy callback below, not by the caller.
    auto* sel = new XxFileSel;

    Args formArgs;
    SetPosAttachments(formArgs, left, top, right, bottom);
    sel->form = XmCreateForm(parent, const_cast<char*>("FileSelectorForm"), formArgs.List(), formArgs.Count());
    XtAddCallback(sel->form, XmNdestroyCallback, FreeFileSel, sel);

    // Top row: label, directory field, up button.
    Args labArgs;
    // Form positions, -1 leaving a side unattached: the label at the top left, the arrow at the
    // top right, the directory field stretched between them.
    SetPosAttachments(labArgs, 1, 1, -1, -1);
    sel->pathLab = MakeLabel(sel->form, "PathLab", labArgs);

    Args upArgs;
    SetPosAttachments(upArgs, -1, 1, 99, -1);
    upArgs.Add(XmNarrowDirection, XmARROW_UP);
    sel->dirUp = XmCreateArrowButton(sel->form, const_cast<char*>("DirUpButton"), upArgs.List(), upArgs.Count());
    XtAddCallback(sel->dirUp, XmNactivateCallback, DirUp, sel);
    XtManageChild(sel->dirUp);

    Args pathArgs;
    SetPosAttachments(pathArgs, -1, 1, -1, -1);
    AttachLeftWidget(pathArgs, sel->pathLab, 5);
    AttachRightWidget(pathArgs, sel->dirUp, 5);
    // Read-only: the directory changes only through the list, the arrow and the path menu.
    pathArgs.Add(XmNeditable, False);
    pathArgs.Add(XmNcursorPositionVisible, False);
    sel->pathInp = MakeField(sel->form, "PathInp", pathArgs);
    MatchHeight(sel->pathLab, sel->pathInp);
    Dimension height = 0;
    XtVaGetValues(sel->pathInp, XmNheight, &height, nullptr);
    // The arrow is made square at the height of the directory field.
    XtVaSetValues(sel->dirUp, XmNheight, height, XmNwidth, height, nullptr);

    Args menuArgs;
    menuArgs.Add(XmNpopupEnabled, XmPOPUP_DISABLED);
    sel->pathMenu = XmCreatePopupMenu(sel->pathInp, const_cast<char*>("PathMenu"), menuArgs.List(), menuArgs.Count());
    // This handler on the field posts the menu, as Motif's own posting is off.
    XtAddEventHandler(sel->pathInp, ButtonPressMask, False, PathMenuPost, sel);

    // Bottom rows: the labels in a box of their own, the fields beside it.
    Args boxArgs;
    // The labels sit in their own form at the bottom left so both fields can attach to its right
    // side and line up.
    SetPosAttachments(boxArgs, 1, -1, -1, 99);
    sel->labelBox = XmCreateForm(sel->form, const_cast<char*>("LabelBox"), boxArgs.List(), boxArgs.Count());

    Args maskInpArgs;
    SetPosAttachments(maskInpArgs, -1, -1, 99, 99);
    AttachLeftWidget(maskInpArgs, sel->labelBox, 5);
    sel->maskInp = MakeField(sel->form, "MaskInp", maskInpArgs);
    XtAddCallback(sel->maskInp, XmNactivateCallback, DoMask, sel);

    Args selInpArgs;
    SetPosAttachments(selInpArgs, -1, -1, 99, -1);
    AttachLeftWidget(selInpArgs, sel->labelBox, 5);
    // The selection field sits just above the mask field; inside the label box the mask label
    // likewise sits at the bottom with the selection label above it, so the rows match.
    AttachBottomWidget(selInpArgs, sel->maskInp, 2);
    sel->selInp = MakeField(sel->form, "SelInp", selInpArgs);
    XtAddCallback(sel->selInp, XmNactivateCallback, DoEnter, sel);

    Args maskLabArgs;
    maskLabArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    maskLabArgs.Add(XmNrightAttachment, XmATTACH_FORM);
    maskLabArgs.Add(XmNbottomAttachment, XmATTACH_FORM);
    sel->maskLab = MakeLabel(sel->labelBox, "MaskLab", maskLabArgs);
    Args selLabArgs;
    selLabArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    selLabArgs.Add(XmNrightAttachment, XmATTACH_FORM);
    AttachBottomWidget(selLabArgs, sel->maskLab, 2);
    sel->selLab = MakeLabel(sel->labelBox, "SelLab", selLabArgs);
    // Each label's height is matched to its field so the two columns keep aligned rows.
    MatchHeight(sel->maskLab, sel->maskInp);
    MatchHeight(sel->selLab, sel->selInp);
    XtManageChild(sel->labelBox);

    // The list fills the rest.
    Args listArgs;
    listArgs.Add(XmNselectionPolicy, XmBROWSE_SELECT);
    listArgs.Add(XmNscrollBarDisplayPolicy, XmSTATIC);
    sel->list = XmCreateScrolledList(sel->form, const_cast<char*>("List"), listArgs.List(), listArgs.Count());
    Args swArgs;
    SetPosAttachments(swArgs, 1, -1, 99, -1);
    AttachTopWidget(swArgs, sel->pathInp, 3);
    AttachBottomWidget(swArgs, sel->selInp, 3);
    // The scrolled list is a child of its ScrolledWindow, so the form attachments go on that
    // parent, between the directory field and the selection field.
    XtSetValues(XtParent(sel->list), swArgs.List(), swArgs.Count());
    XtAddCallback(sel->list, XmNbrowseSelectionCallback, DoSel, sel);
    XtAddCallback(sel->list, XmNdefaultActionCallback, DoDbl, sel);
    XtManageChild(sel->list);

    // Return in these three widgets runs only their own callbacks (see ActivateAction).
    TakeReturn(sel->list);
    TakeReturn(sel->selInp);
    TakeReturn(sel->maskInp);

    // The field starts with the model's default mask.
    SetFieldText(sel->maskInp, sel->model->CurrMask);
    // The first change of directory also performs the first scan and fills the list.
    XxFileSelSetPath(sel, WorkingDirectory());
    XtManageChild(sel->form);
    return sel;
}

// The model changes first, then DirectoryChanged rescans and updates the widgets.
void XxFileSelSetPath(XxFileSel* sel, const std::string& path)
{
    sel->model->SetPath(path);
    DirectoryChanged(sel);
}

void XxFileSelSetStartPath(XxFileSel* sel, const std::string& stored)
{
    // StartDirectory makes a relative stored directory absolute from the working directory, so the
    // box's own current directory has no effect.
    XxFileSelSetPath(sel, StartDirectory(stored));
}

void XxFileSelSetMask(XxFileSel* sel, const std::string& mask)
{
    // Unlike DoMask, the field is written too, since here the mask comes from the caller.
    sel->model->CurrMask = mask;
    SetFieldText(sel->maskInp, mask);
    RebuildList(sel);
}

std::optional<std::string> XxFileSelGetSelection(XxFileSel* sel)
{
    // The typed text wins over the list selection, which Rebuild clears on every rescan.
    return sel->model->Selection(FieldText(sel->selInp));
}

void RebuildList(XxFileSel* sel)
{
    FileSelModel& model = *sel->model;
    // Copied on every rebuild, so a filter set after the box is built takes effect at the next
    // rescan.
    model.filter = sel->filter;
    // The list is emptied before scanning, so an unreadable directory leaves it empty.
    XmListDeleteAllItems(sel->list);
    model.Rebuild();
    std::vector<XmString> items;
    items.reserve(model.entries.size());
    for (const FileSelEntry& e : model.entries)
        items.push_back(MakeXmString(e.Text().c_str()));
    if (!items.empty())
        XmListAddItems(sel->list, items.data(), static_cast<int>(items.size()), 0);
    for (XmString s : items)
        XmStringFree(s);
    // The field shows only the directory's own name; the path menu holds the directories above.
    SetFieldText(sel->pathInp, model.PathName());
    SyncPathButtons(sel);
}

const std::string& XxFileSelCurrentPath(const XxFileSel* sel)
{
    // The reference is to the model's string and follows every change of directory.
    return sel->model->CurrPath;
}

/*
 * Builds and runs the modal dialog for typing in a new device or editing a listed device's
 * properties. The dialog is built on the first Open and kept in the single instance that TheDialog
 * returns. Open passes the request to the NewDeviceSession, and ShowNextOpening shows the dialog
 * only when the session has an opening due. ShowOpening fills the fields from the session's
 * device. OK reads the fields into NewDeviceEntries, checks them and either refuses or hides the
 * dialog and hands the entries to the session. Cancel hides the dialog and ends the opening, and
 * both paths then try the next waiting opening.
 */
#include "ui/newdev_x.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Notebook.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>
#include <vector>

#include "ui/mainwin_x.h"
#include "ui/newdev.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

// Declared ahead of Build so that AddOkCancelBox can take it as the OK procedure; it is defined
// after the namespace and only forwards to Dialog().Add().
static void DoAdd(Widget w, XtPointer client, XtPointer call);

namespace {

// All members stay null until Build runs, and Up and Open use a null form to tell that nothing is
// built yet. ipLab through timeoutLab2 form the LAN group and portLab, portInp the serial group;
// SetConnectionMode shows only one group at a time.
struct NewDevWidgets {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget notebook = nullptr;
    Widget infoTab = nullptr;
    Widget infoPage = nullptr;
    Widget password = nullptr;
    Widget description = nullptr;
    Widget ipToggle = nullptr;
    Widget portToggle = nullptr;
    Widget ipLab = nullptr;
    Widget ipInp = nullptr;
    Widget timeoutLab = nullptr;
    Widget timeoutInp = nullptr;
    Widget timeoutLab2 = nullptr;
    Widget portLab = nullptr;
    Widget portInp = nullptr;
    Widget check = nullptr;
    Widget infoList = nullptr;
    Widget infoFooter = nullptr;
    // Tells which entry OK refused; the dialog stays open behind it.
    Widget refusedBox = nullptr;
};

// The dialog: its widgets and the opening it shows (with those waiting
// their turn).
class NewDeviceDialog : public DialogObject {
public:
    // Both shells go to DestroyShellsOf: the dialog's own shell and the refusal box, which
    // ShowMessage only makes after an OK has been refused.
    void Destroy() override { DestroyShellsOf({w_.shell, w_.refusedBox}); }

    // Shows the opening, or lets it wait its turn.
    void Open(const DevicePtr& device, QueueToken token);
    // OK: checks the entries, then adds the device or updates it.
    void Add();
    void Cancel();

private:
    // The static Xt callbacks have no object, so they reach the one instance through TheDialog;
    // this is the same object that Dialog() returns.
    static NewDeviceDialog& Self() { return TheDialog<NewDeviceDialog>(); }
    static void ConnectionToggled(Widget w, XtPointer, XtPointer);
    static void InfoSelected(Widget, XtPointer, XtPointer call);
    static void CloseRequested(Widget w, XtPointer client, XtPointer call);

    void Build();
    void BuildGeneralPage(Widget page);
    void BuildInfoPage(Widget page);
    Widget NotebookChild(WidgetClass kind, const char* name, int page, unsigned char childType);
    void SetConnectionMode(bool lan);
    bool LanChosen() const;
    void ClearPassword();
    void FillInfoList(const InfoStruct& device);
    void ShowOpening();
    void ShowNextOpening();
    void Hide();
    bool Up() const;

    NewDevWidgets w_;
    // Used here for the device being shown (null for a new one), the clear text of the password,
    // and the openings that wait their turn, through Open, ShowNext, Shown, Accept and Cancel.
    NewDeviceSession session_;
};

// The entry point for the free functions outside the class, which have no instance of their own.
NewDeviceDialog& Dialog()
{
    return TheDialog<NewDeviceDialog>();
}

// The refusal box's procedure does nothing: closing the box leaves the dialog up with the entries
// as they were typed.
void IgnoreRefusedBox(Widget, XtPointer, XtPointer) {}

// Every widget made through here is managed at once; the scrolled list in BuildInfoPage is made
// another way and managed by hand.
Widget Create(WidgetClass kind, const char* name, Widget parent, Args& args)
{
    return XtCreateManagedWidget(name, kind, parent, args.List(), args.Count());
}

// A label that shows the picture (when it can be made) instead of a text.
Widget PictureLabel(const char* name, Widget parent, Args& args, int picture)
{
    // When GetPixmap gives None, no label type is set, so the label keeps its text from the
    // resources.
    if (Pixmap pixmap = GetPixmap(picture); pixmap != None) {
        args.Add(XmNlabelType, XmPIXMAP);
        args.Add(XmNlabelPixmap, static_cast<XtArgVal>(pixmap));
    }
    return Create(xmLabelWidgetClass, name, parent, args);
}

Widget Title(const char* name, Widget parent)
{
    Args args;
    SetPosAttachments(args, 1, 1, -1, -1);
    return Create(xmLabelWidgetClass, name, parent, args);
}

// The frame with its form; returns the form.
Widget FramedForm(const char* frameName, const char* formName, Widget parent, Args& frameArgs, Widget& frame)
{
    // The frame takes the caller's attachments; the form inside it gets no arguments of its own.
    frame = Create(xmFrameWidgetClass, frameName, parent, frameArgs);
    Args formArgs;
    return Create(xmFormWidgetClass, formName, frame, formArgs);
}

Widget TextField(const char* name, Widget parent, Args& args)
{
    return Create(xmTextFieldWidgetClass, name, parent, args);
}

// A label right of leftOf and its text field from the label to position 99,
// 5 pixels below the widget above; the label takes the field's height.
Widget FieldRow(const char* labelName, const char* fieldName, Widget parent, Widget leftOf, Widget above,
                Widget& label)
{
    Args labelArgs;
    AttachLeftWidget(labelArgs, leftOf, 5);
    AttachTopWidget(labelArgs, above, 5);
    label = Create(xmLabelWidgetClass, labelName, parent, labelArgs);
    Args fieldArgs;
    AttachLeftWidget(fieldArgs, label, 3);
    AttachTopWidget(fieldArgs, above, 5);
    SetPosAttachments(fieldArgs, -1, -1, 99, -1);
    Widget field = TextField(fieldName, parent, fieldArgs);
    // Called after both widgets exist, so the label can take the field's height.
    MatchHeight(label, field);
    return field;
}

void NewDeviceDialog::SetConnectionMode(bool lan)
{
    // Notify is False, so setting the state here does not call ConnectionToggled again.
    XmToggleButtonSetState(w_.ipToggle, lan, False);
    XmToggleButtonSetState(w_.portToggle, !lan, False);
    Widget lanWidgets[] = {w_.ipLab, w_.ipInp, w_.timeoutLab, w_.timeoutInp, w_.timeoutLab2};
    Widget serialWidgets[] = {w_.portLab, w_.portInp};
    if (lan) {
        // The unmanage comes before the manage, so the two groups, which share one place, are
        // never managed together.
        XtUnmanageChildren(serialWidgets, XtNumber(serialWidgets));
        XtManageChildren(lanWidgets, XtNumber(lanWidgets));
    } else {
        XtUnmanageChildren(lanWidgets, XtNumber(lanWidgets));
        XtManageChildren(serialWidgets, XtNumber(serialWidgets));
    }
    // Below the last row shown: a hidden row has no place of its own (never
    // shown yet, it lies at the top of the form).
    XtVaSetValues(w_.check, XmNtopWidget, lan ? w_.timeoutInp : w_.portInp, nullptr);
}

bool NewDeviceDialog::LanChosen() const
{
    // Only ipToggle is read; SetConnectionMode always sets portToggle to the opposite state.
    return XmToggleButtonGetState(w_.ipToggle);
}

// Either toggle: the one pressed is the connection, also when it was set.
void NewDeviceDialog::ConnectionToggled(Widget w, XtPointer, XtPointer)
{
    NewDeviceDialog& self = Self();
    // Any widget other than ipToggle, which in practice is portToggle, selects the serial
    // connection.
    self.SetConnectionMode(w == self.w_.ipToggle);
}

void NewDeviceDialog::InfoSelected(Widget, XtPointer, XtPointer call)
{
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    // item_position is the 1-based place of the selected line, the same numbering that
    // FillInfoList uses when it adds the lines; InfoFooterText maps it to the footer text.
    SetLabelText(Self().w_.infoFooter, InfoFooterText(cbs->item_position));
}

void NewDeviceDialog::CloseRequested(Widget w, XtPointer client, XtPointer call)
{
    // The window's close takes the same path as the Cancel button, so the Up check and the
    // session's cancel apply to it as well.
    NewDevCancel(w, client, call);
}

void NewDeviceDialog::BuildGeneralPage(Widget page)
{
    Args genFrameArgs;
    SetPosAttachments(genFrameArgs, 1, -1, 99, 99);
    Widget genFrame = nullptr;
    // The general frame is made first so that the connection frame can attach its bottom to it;
    // the connection frame therefore sits above it on the page.
    Widget gen = FramedForm("GenFrame", "GenForm", page, genFrameArgs, genFrame);

    Args connFrameArgs;
    SetPosAttachments(connFrameArgs, 1, 1, 99, -1);
    AttachBottomWidget(connFrameArgs, genFrame, 5);
    Widget connFrame = nullptr;
    Widget conn = FramedForm("ConnFrame", "ConnForm", page, connFrameArgs, connFrame);

    // The device's password and description.
    Widget genTitle = Title("GenTitle", gen);
    Args genLabelArgs;
    SetPosAttachments(genLabelArgs, 1, -1, -1, -1);
    AttachTopWidget(genLabelArgs, genTitle, 3);
    Widget genLabel = PictureLabel("GenLabel", gen, genLabelArgs, ePixmap_Password);

    Args pwLabArgs;
    AttachLeftWidget(pwLabArgs, genLabel, 5);
    AttachTopWidget(pwLabArgs, genTitle, 3);
    pwLabArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget pwLab = Create(xmLabelWidgetClass, "PasswordLab", gen, pwLabArgs);

    Args pwInpArgs;
    AttachTopWidget(pwInpArgs, genTitle, 3);
    SetPosAttachments(pwInpArgs, -1, -1, 99, -1);
    // The left edge is set later, once descrLab exists; descrLab's top needs this field first, so
    // the two cannot be made in the other order.
    w_.password = TextField("PasswordInp", gen, pwInpArgs);
    // The callback gets the session's password store as client data, so each edit of the field
    // reaches the session's clear text.
    XtAddCallback(w_.password, XmNmodifyVerifyCallback, HidePasswd, &session_.Password());

    Args descrLabArgs;
    AttachLeftWidget(descrLabArgs, genLabel, 5);
    AttachTopWidget(descrLabArgs, w_.password, 3);
    descrLabArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget descrLab = Create(xmLabelWidgetClass, "DescrLab", gen, descrLabArgs);

    Args descrInpArgs;
    AttachLeftWidget(descrInpArgs, descrLab, 3);
    AttachTopWidget(descrInpArgs, w_.password, 3);
    SetPosAttachments(descrInpArgs, -1, -1, 99, -1);
    // This field's bottom is attached to the form, which gives the general form its height.
    descrInpArgs.Add(XmNbottomAttachment, XmATTACH_FORM);
    descrInpArgs.Add(XmNbottomOffset, 3);
    w_.description = TextField("DescrInp", gen, descrInpArgs);
    Args pwLeft;
    AttachLeftWidget(pwLeft, descrLab, 3);
    XtSetValues(w_.password, pwLeft.List(), pwLeft.Count());
    MatchHeight(pwLab, w_.password);
    MatchHeight(descrLab, w_.description);

    // The connection: LAN with address and time-out, or a serial port.
    Widget connTitle = Title("ConnTitle", conn);
    Args connLabelArgs;
    SetPosAttachments(connLabelArgs, 1, -1, -1, -1);
    AttachTopWidget(connLabelArgs, connTitle, 3);
    Widget connLabel = PictureLabel("ConnLabel", conn, connLabelArgs, ePixmap_Connection);

    w_.ipToggle = AddRadioToggle(conn, "IPButton", ConnectionToggled, nullptr);
    w_.portToggle = AddRadioToggle(conn, "PortButton", ConnectionToggled, nullptr);
    Args ipButtonArgs, portButtonArgs;
    AttachLeftWidget(ipButtonArgs, connLabel, 5);
    AttachTopWidget(ipButtonArgs, connTitle, 3);
    AttachLeftWidget(portButtonArgs, connLabel, 5);
    // The port toggle sits directly under the address toggle with no gap.
    AttachTopWidget(portButtonArgs, w_.ipToggle, 0);
    XtSetValues(w_.ipToggle, ipButtonArgs.List(), ipButtonArgs.Count());
    XtSetValues(w_.portToggle, portButtonArgs.List(), portButtonArgs.Count());

    // The address and the port take the same place; one pair is shown.
    w_.ipInp = FieldRow("IPLab", "IPInp", conn, connLabel, w_.portToggle, w_.ipLab);

    Args timeoutLabArgs;
    AttachLeftWidget(timeoutLabArgs, connLabel, 5);
    // The time-out row hangs below the address field, so it moves with the LAN group.
    AttachTopWidget(timeoutLabArgs, w_.ipInp, 3);
    w_.timeoutLab = Create(xmLabelWidgetClass, "TimeoutLab", conn, timeoutLabArgs);
    Args timeoutLab2Args;
    AttachTopWidget(timeoutLab2Args, w_.ipInp, 3);
    SetPosAttachments(timeoutLab2Args, -1, -1, 99, -1);
    // TimeoutLab2 sits at the right edge, and the time-out field stretches between TimeoutLab and
    // TimeoutLab2.
    w_.timeoutLab2 = Create(xmLabelWidgetClass, "TimeoutLab2", conn, timeoutLab2Args);
    Args timeoutInpArgs;
    AttachLeftWidget(timeoutInpArgs, w_.timeoutLab, 3);
    AttachRightWidget(timeoutInpArgs, w_.timeoutLab2, 3);
    AttachTopWidget(timeoutInpArgs, w_.ipInp, 3);
    w_.timeoutInp = TextField("TimeoutInp", conn, timeoutInpArgs);
    MatchHeight(w_.timeoutLab, w_.timeoutInp);
    MatchHeight(w_.timeoutLab2, w_.timeoutInp);

    // It has the same left neighbour and the same widget above as the address row, so the two rows
    // overlap, and SetConnectionMode keeps only one of them managed.
    w_.portInp = FieldRow("PortLab", "PortInp", conn, connLabel, w_.portToggle, w_.portLab);

    w_.check = AddCheckToggle(conn, "CheckButton", nullptr);
    Args checkArgs;
    AttachLeftWidget(checkArgs, connLabel, 5);
    // This is only the first place; SetConnectionMode changes XmNtopWidget to the last row that is
    // shown.
    AttachTopWidget(checkArgs, w_.timeoutInp, 10);
    XtSetValues(w_.check, checkArgs.List(), checkArgs.Count());
}

void NewDeviceDialog::BuildInfoPage(Widget page)
{
    Args frameArgs;
    SetPosAttachments(frameArgs, 1, 1, 99, 99);
    Widget frame = nullptr;
    Widget info = FramedForm("InfoFrame", "InfoForm", page, frameArgs, frame);

    Widget title = Title("InfoTitle", info);
    Args boxArgs;
    AttachTopWidget(boxArgs, title, 3);
    SetPosAttachments(boxArgs, 1, -1, 99, -1);
    // A small form of its own for the information picture and its static text, which sits above
    // the list.
    Widget box = Create(xmFormWidgetClass, "InfoBox", info, boxArgs);
    Args pictureArgs;
    pictureArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    pictureArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    Widget picture = PictureLabel("InfoLabel", box, pictureArgs, ePixmap_Info);
    Args textArgs;
    AttachLeftWidget(textArgs, picture, 3);
    textArgs.Add(XmNtopAttachment, XmATTACH_FORM);
    textArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Create(xmLabelWidgetClass, "InfoText", box, textArgs);

    Args footerArgs;
    // The footer is fixed at the bottom, and the list's scrolled window is stretched between the
    // box and the footer.
    SetPosAttachments(footerArgs, 1, -1, 99, 99);
    footerArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    w_.infoFooter = Create(xmLabelWidgetClass, "InfoFooter", info, footerArgs);

    Args listArgs;
    // XmCONSTANT keeps the list from resizing to fit long lines. Browse select keeps a single line
    // chosen and fires the browse selection callback that InfoSelected handles.
    listArgs.Add(XmNlistSizePolicy, XmCONSTANT);
    listArgs.Add(XmNselectionPolicy, XmBROWSE_SELECT);
    // XmCreateScrolledList returns the list inside a scrolled window that is not yet managed. The
    // form lays out that window, which is the list's parent, so the attachments go to XtParent.
    w_.infoList = XmCreateScrolledList(info, const_cast<char*>("InfoList"), listArgs.List(), listArgs.Count());
    Args swArgs;
    AttachTopWidget(swArgs, box, 3);
    AttachBottomWidget(swArgs, w_.infoFooter, 3);
    SetPosAttachments(swArgs, 1, -1, 99, -1);
    XtSetValues(XtParent(w_.infoList), swArgs.List(), swArgs.Count());
    XtAddCallback(w_.infoList, XmNbrowseSelectionCallback, InfoSelected, nullptr);
    XtManageChild(w_.infoList);
}

// A page or a page's tab of the notebook.
Widget NewDeviceDialog::NotebookChild(WidgetClass kind, const char* name, int page, unsigned char childType)
{
    Args args;
    // A page and its tab that have the same page number belong together in the notebook.
    args.Add(XmNpageNumber, page);
    args.Add(XmNnotebookChildType, childType);
    return Create(kind, name, w_.notebook, args);
}

void NewDeviceDialog::Build()
{
    // CreateShellForm also sets w_.shell through its last parameter.
    w_.form = CreateShellForm("NewDevDialog", 330, 420, w_.shell);
    // Application modal: while the form is managed, the rest of the program takes no input.
    XtVaSetValues(w_.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    // Gives the box and its two buttons; DoAdd and NewDevCancel are the OK and Cancel procedures.
    auto [box, ok, cancel] = AddOkCancelBox(w_.form, DoAdd, NewDevCancel);
    Args boxArgs;
    SetPosAttachments(boxArgs, 2, 90, 98, 98);
    boxArgs.Add(XmNleftOffset, 0);
    boxArgs.Add(XmNrightOffset, 0);
    boxArgs.Add(XmNbottomOffset, 0);
    XtSetValues(box, boxArgs.List(), boxArgs.Count());
    for (Widget button : {ok, cancel}) {
        Args buttonArgs;
        SetPosAttachments(buttonArgs, -1, 0, -1, 100);
        XtSetValues(button, buttonArgs.List(), buttonArgs.Count());
    }

    Args sepArgs;
    SetPosAttachments(sepArgs, 0, -1, 100, -1);
    sepArgs.Add(XmNleftOffset, 3);
    sepArgs.Add(XmNrightOffset, 3);
    AttachBottomWidget(sepArgs, box, 3);
    // The layout is chained from the bottom up: the button box, then this separator above it, then
    // the notebook above the separator.
    Widget separator = Create(xmSeparatorWidgetClass, "BottomSep", w_.form, sepArgs);

    Args bookArgs;
    SetPosAttachments(bookArgs, 1, 1, 99, -1);
    AttachBottomWidget(bookArgs, separator, 3);
    bookArgs.Add(XmNorientation, XmVERTICAL);
    bookArgs.Add(XmNbindingType, XmNONE);
    bookArgs.Add(XmNbackPagePlacement, XmBOTTOM_LEFT);
    w_.notebook = Create(xmNotebookWidgetClass, "Notebook", w_.form, bookArgs);

    // The information page and its tab are kept in w_ so that ShowOpening can hide them for a new
    // device and show them for a listed one.
    Widget general = NotebookChild(xmFormWidgetClass, "GeneralContainer", 1, XmPAGE);
    w_.infoPage = NotebookChild(xmFormWidgetClass, "InfoContainer", 2, XmPAGE);
    NotebookChild(xmPushButtonWidgetClass, "GeneralButton", 1, XmMAJOR_TAB);
    w_.infoTab = NotebookChild(xmPushButtonWidgetClass, "InfoButton", 2, XmMAJOR_TAB);

    BuildGeneralPage(general);
    BuildInfoPage(w_.infoPage);
    // The tabs choose the page; the notebook's own page counter would only
    // count the hidden information page too.
    if (Widget scroller = XtNameToWidget(w_.notebook, "PageScroller"))
        XtUnmanageChild(scroller);

    // With these set, Return presses OK and Escape presses Cancel.
    XtVaSetValues(w_.form, XmNdefaultButton, ok, XmNcancelButton, cancel, nullptr);
    SetCloseHandler(w_.shell, CloseRequested, nullptr);
    TabInReadingOrderWhenShown(w_.form, {ok, cancel});
}

void SetField(Widget w, const std::string& text)
{
    SetTextFieldValue(w, text);
}

std::string FieldText(Widget w)
{
    return TextFieldValue(w);
}

// The password field and its clear text, both emptied.
void NewDeviceDialog::ClearPassword()
{
    SetField(w_.password, "");
    session_.Password().Clear();
}

void NewDeviceDialog::FillInfoList(const InfoStruct& device)
{
    // The list is emptied first so that no lines from the previously shown device remain; the
    // lines are then added at places 1, 2, 3 and so on.
    XmListDeleteAllItems(w_.infoList);
    int position = 1;
    for (const std::string& line : DeviceInfoLines(device)) {
        XmString item = MakeXmString(line.c_str());
        XmListAddItemUnselected(w_.infoList, item, position++);
        XmStringFree(item);
    }
    // The footer is reset, so an earlier selection's text is not left under the new lines.
    SetLabelText(w_.infoFooter, " ");
}

// Sets every field for the shown opening and shows the dialog.
void NewDeviceDialog::ShowOpening()
{
    const DevicePtr& device = session_.Device();
    // Emptied in both cases; for a listed device the stored password is written into the field
    // again below.
    ClearPassword();
    if (!device) {
        SetField(w_.ipInp, "");
        SetField(w_.portInp, "");
        SetField(w_.description, "");
        // A new device starts with a time-out of 10 and the LAN connection chosen.
        SetField(w_.timeoutInp, "10");
        XmToggleButtonSetState(w_.check, False, False);
        SetConnectionMode(true);
        SetDialogTitle(w_.form, AppRes.newdevtitle);
        // A new device has no check report, so its information page and tab are hidden.
        XtUnmanageChild(w_.infoTab);
        XtUnmanageChild(w_.infoPage);
    } else {
        SetField(w_.ipInp, device->IPAddress);
        SetField(w_.portInp, device->Port);
        // An empty port means LAN, so a device with a port opens with the serial connection
        // chosen.
        SetConnectionMode(device->Port.empty());
        SetField(w_.description, device->Description);
        SetField(w_.password, device->Password);  // the field takes stars, the session the text
        SetField(w_.timeoutInp, std::to_string(device->Timeout));
        XmToggleButtonSetState(w_.check, device->CheckOnAdd != 0, False);
        // The title is AppRes.proptitle formatted with the device's NameText.
        SetDialogTitle(w_.form, FormatText(AppRes.proptitle, device->NameText().c_str()).c_str());
        XtManageChild(w_.infoTab);
        XtManageChild(w_.infoPage);
        FillInfoList(*device);
    }
    // Each opening starts on the general page, even if the information page was left showing last
    // time.
    XtVaSetValues(w_.notebook, XmNcurrentPageNumber, 1, nullptr);
    XtManageChild(w_.form);
    // Focus goes to the field of the chosen connection; this comes after the form is managed so
    // that traversal can reach the field.
    XmProcessTraversal(LanChosen() ? w_.ipInp : w_.portInp, XmTRAVERSE_CURRENT);
}

void NewDeviceDialog::ShowNextOpening()
{
    // When ShowNext reports nothing to show, the dialog is left as it is.
    if (session_.ShowNext())
        ShowOpening();
}

// Takes the dialog off the screen; the typed password is dropped.
void NewDeviceDialog::Hide()
{
    XtUnmanageChild(w_.form);
    ClearPassword();
    // The flush sends the unmanage to the server at once, so the dialog leaves the screen before
    // anything that follows.
    XFlush(XtDisplay(w_.form));
}

bool NewDeviceDialog::Up() const
{
    // True only when the dialog is built, the session has an opening shown and the form is
    // managed; OK and Cancel do nothing in any other state.
    return w_.form && session_.Shown() && XtIsManaged(w_.form);
}

void NewDeviceDialog::Open(const DevicePtr& device, QueueToken token)
{
    // Build runs once; after it w_.form is not null.
    if (!w_.form)
        Build();
    // The session takes the request; when an opening is already shown, this one waits its turn.
    session_.Open(device, token);
    ShowNextOpening();
}

void NewDeviceDialog::Add()
{
    if (!Up())
        return;
    NewDeviceEntries entries;
    entries.description = FieldText(w_.description);
    // The password comes from the session and not from the field, because the field holds the
    // masked text.
    entries.password = session_.Password().View();
    entries.timeout = FieldText(w_.timeoutInp);
    entries.lan = LanChosen();
    entries.address = FieldText(w_.ipInp);
    entries.port = FieldText(w_.portInp);
    entries.check = XmToggleButtonGetState(w_.check);
    // The device is null for a new one, so the check can tell a new entry from an edit.
    const EntriesCheck check = CheckNewDeviceEntries(entries, session_.Device().get());
    // A refusal that has a message is shown in its own box; the dialog stays up with its entries
    // kept.
    if (const char* message = EntriesCheckMessage(check)) {
        ShowMessage(w_.refusedBox, GetPixmap(ePixmap_Error), message, AppRes.errortitle, IgnoreRefusedBox, nullptr,
                    nullptr);
        XtManageChild(w_.refusedBox);
        return;
    }
    // A refusal without a message only rings the bell, and the dialog stays up.
    if (check != EntriesCheck::Accepted) {
        XBell(XtDisplay(w_.form), 0);
        return;
    }
    // Off the screen first: adding or updating may check the device, with
    // boxes of its own.  The session still holds the password for the record.
    XtUnmanageChild(w_.form);
    // The flush gets the dialog off the screen before Accept runs.
    XFlush(XtDisplay(w_.form));
    session_.Accept(entries);
    if (!session_.Shown())  // (an opening may have come up while the device was checked)
        ClearPassword();
    ShowNextOpening();
}

void NewDeviceDialog::Cancel()
{
    if (!Up())
        return;
    // The dialog is off the screen and the password emptied before the session ends the opening.
    Hide();
    session_.Cancel();
    ShowNextOpening();
}

}  // namespace

// The public entry; a token left empty is the default from the header.
void Start_NewDevice_Dialog(const DevicePtr& device, QueueToken token)
{
    Dialog().Open(device, token);
}

static void DoAdd(Widget, XtPointer, XtPointer)
{
    Dialog().Add();
}

// Called both by the Cancel button and, through CloseRequested, by the window's close.
void NewDevCancel(Widget, XtPointer, XtPointer)
{
    Dialog().Cancel();
}

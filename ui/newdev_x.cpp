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

static void DoAdd(Widget w, XtPointer client, XtPointer call);

namespace {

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
struct NewDeviceDialog : DialogObject {
    void Destroy() override { DestroyShellsOf({w.shell, w.refusedBox}); }

    NewDevWidgets w;
    NewDeviceSession session;
};

NewDeviceDialog& Dialog()
{
    return TheDialog<NewDeviceDialog>();
}

void IgnoreRefusedBox(Widget, XtPointer, XtPointer) {}

Widget Create(WidgetClass kind, const char* name, Widget parent, Args& args)
{
    return XtCreateManagedWidget(name, kind, parent, args.List(), args.Count());
}

// A label that shows the picture (when it can be made) instead of a text.
Widget PictureLabel(const char* name, Widget parent, Args& args, int picture)
{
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
    MatchHeight(label, field);
    return field;
}

void SetConnectionMode(bool lan)
{
    NewDeviceDialog& dialog = Dialog();
    XmToggleButtonSetState(dialog.w.ipToggle, lan, False);
    XmToggleButtonSetState(dialog.w.portToggle, !lan, False);
    Widget lanWidgets[] = {dialog.w.ipLab, dialog.w.ipInp, dialog.w.timeoutLab, dialog.w.timeoutInp, dialog.w.timeoutLab2};
    Widget serialWidgets[] = {dialog.w.portLab, dialog.w.portInp};
    if (lan) {
        XtUnmanageChildren(serialWidgets, XtNumber(serialWidgets));
        XtManageChildren(lanWidgets, XtNumber(lanWidgets));
    } else {
        XtUnmanageChildren(lanWidgets, XtNumber(lanWidgets));
        XtManageChildren(serialWidgets, XtNumber(serialWidgets));
    }
    // Below the last row shown: a hidden row has no place of its own (never
    // shown yet, it lies at the top of the form).
    XtVaSetValues(dialog.w.check, XmNtopWidget, lan ? dialog.w.timeoutInp : dialog.w.portInp, nullptr);
}

bool LanChosen()
{
    return XmToggleButtonGetState(Dialog().w.ipToggle);
}

// Either toggle: the one pressed is the connection, also when it was set.
void ConnectionToggled(Widget w, XtPointer, XtPointer)
{
    SetConnectionMode(w == Dialog().w.ipToggle);
}

void InfoSelected(Widget, XtPointer, XtPointer call)
{
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    SetLabelText(Dialog().w.infoFooter, InfoFooterText(cbs->item_position));
}

void CloseRequested(Widget w, XtPointer client, XtPointer call)
{
    NewDevCancel(w, client, call);
}

void BuildGeneralPage(Widget page)
{
    NewDeviceDialog& dialog = Dialog();
    Args genFrameArgs;
    SetPosAttachments(genFrameArgs, 1, -1, 99, 99);
    Widget genFrame = nullptr;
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
    dialog.w.password = TextField("PasswordInp", gen, pwInpArgs);
    XtAddCallback(dialog.w.password, XmNmodifyVerifyCallback, HidePasswd, &dialog.session.Password());

    Args descrLabArgs;
    AttachLeftWidget(descrLabArgs, genLabel, 5);
    AttachTopWidget(descrLabArgs, dialog.w.password, 3);
    descrLabArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget descrLab = Create(xmLabelWidgetClass, "DescrLab", gen, descrLabArgs);

    Args descrInpArgs;
    AttachLeftWidget(descrInpArgs, descrLab, 3);
    AttachTopWidget(descrInpArgs, dialog.w.password, 3);
    SetPosAttachments(descrInpArgs, -1, -1, 99, -1);
    descrInpArgs.Add(XmNbottomAttachment, XmATTACH_FORM);
    descrInpArgs.Add(XmNbottomOffset, 3);
    dialog.w.description = TextField("DescrInp", gen, descrInpArgs);
    Args pwLeft;
    AttachLeftWidget(pwLeft, descrLab, 3);
    XtSetValues(dialog.w.password, pwLeft.List(), pwLeft.Count());
    MatchHeight(pwLab, dialog.w.password);
    MatchHeight(descrLab, dialog.w.description);

    // The connection: LAN with address and time-out, or a serial port.
    Widget connTitle = Title("ConnTitle", conn);
    Args connLabelArgs;
    SetPosAttachments(connLabelArgs, 1, -1, -1, -1);
    AttachTopWidget(connLabelArgs, connTitle, 3);
    Widget connLabel = PictureLabel("ConnLabel", conn, connLabelArgs, ePixmap_Connection);

    dialog.w.ipToggle = AddRadioToggle(conn, "IPButton", ConnectionToggled, nullptr);
    dialog.w.portToggle = AddRadioToggle(conn, "PortButton", ConnectionToggled, nullptr);
    Args ipButtonArgs, portButtonArgs;
    AttachLeftWidget(ipButtonArgs, connLabel, 5);
    AttachTopWidget(ipButtonArgs, connTitle, 3);
    AttachLeftWidget(portButtonArgs, connLabel, 5);
    AttachTopWidget(portButtonArgs, dialog.w.ipToggle, 0);
    XtSetValues(dialog.w.ipToggle, ipButtonArgs.List(), ipButtonArgs.Count());
    XtSetValues(dialog.w.portToggle, portButtonArgs.List(), portButtonArgs.Count());

    // The address and the port take the same place; one pair is shown.
    dialog.w.ipInp = FieldRow("IPLab", "IPInp", conn, connLabel, dialog.w.portToggle, dialog.w.ipLab);

    Args timeoutLabArgs;
    AttachLeftWidget(timeoutLabArgs, connLabel, 5);
    AttachTopWidget(timeoutLabArgs, dialog.w.ipInp, 3);
    dialog.w.timeoutLab = Create(xmLabelWidgetClass, "TimeoutLab", conn, timeoutLabArgs);
    Args timeoutLab2Args;
    AttachTopWidget(timeoutLab2Args, dialog.w.ipInp, 3);
    SetPosAttachments(timeoutLab2Args, -1, -1, 99, -1);
    dialog.w.timeoutLab2 = Create(xmLabelWidgetClass, "TimeoutLab2", conn, timeoutLab2Args);
    Args timeoutInpArgs;
    AttachLeftWidget(timeoutInpArgs, dialog.w.timeoutLab, 3);
    AttachRightWidget(timeoutInpArgs, dialog.w.timeoutLab2, 3);
    AttachTopWidget(timeoutInpArgs, dialog.w.ipInp, 3);
    dialog.w.timeoutInp = TextField("TimeoutInp", conn, timeoutInpArgs);
    MatchHeight(dialog.w.timeoutLab, dialog.w.timeoutInp);
    MatchHeight(dialog.w.timeoutLab2, dialog.w.timeoutInp);

    dialog.w.portInp = FieldRow("PortLab", "PortInp", conn, connLabel, dialog.w.portToggle, dialog.w.portLab);

    dialog.w.check = AddCheckToggle(conn, "CheckButton", nullptr);
    Args checkArgs;
    AttachLeftWidget(checkArgs, connLabel, 5);
    AttachTopWidget(checkArgs, dialog.w.timeoutInp, 10);
    XtSetValues(dialog.w.check, checkArgs.List(), checkArgs.Count());
}

void BuildInfoPage(Widget page)
{
    NewDeviceDialog& dialog = Dialog();
    Args frameArgs;
    SetPosAttachments(frameArgs, 1, 1, 99, 99);
    Widget frame = nullptr;
    Widget info = FramedForm("InfoFrame", "InfoForm", page, frameArgs, frame);

    Widget title = Title("InfoTitle", info);
    Args boxArgs;
    AttachTopWidget(boxArgs, title, 3);
    SetPosAttachments(boxArgs, 1, -1, 99, -1);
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
    SetPosAttachments(footerArgs, 1, -1, 99, 99);
    footerArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    dialog.w.infoFooter = Create(xmLabelWidgetClass, "InfoFooter", info, footerArgs);

    Args listArgs;
    listArgs.Add(XmNlistSizePolicy, XmCONSTANT);
    listArgs.Add(XmNselectionPolicy, XmBROWSE_SELECT);
    dialog.w.infoList = XmCreateScrolledList(info, const_cast<char*>("InfoList"), listArgs.List(), listArgs.Count());
    Args swArgs;
    AttachTopWidget(swArgs, box, 3);
    AttachBottomWidget(swArgs, dialog.w.infoFooter, 3);
    SetPosAttachments(swArgs, 1, -1, 99, -1);
    XtSetValues(XtParent(dialog.w.infoList), swArgs.List(), swArgs.Count());
    XtAddCallback(dialog.w.infoList, XmNbrowseSelectionCallback, InfoSelected, nullptr);
    XtManageChild(dialog.w.infoList);
}

// A page or a page's tab of the notebook.
Widget NotebookChild(WidgetClass kind, const char* name, int page, unsigned char childType)
{
    Args args;
    args.Add(XmNpageNumber, page);
    args.Add(XmNnotebookChildType, childType);
    return Create(kind, name, Dialog().w.notebook, args);
}

void BuildDialog()
{
    NewDeviceDialog& dialog = Dialog();
    dialog.w.form = CreateShellForm("NewDevDialog", 330, 420, dialog.w.shell);
    XtVaSetValues(dialog.w.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    auto [box, ok, cancel] = AddOkCancelBox(dialog.w.form, DoAdd, NewDevCancel);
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
    Widget separator = Create(xmSeparatorWidgetClass, "BottomSep", dialog.w.form, sepArgs);

    Args bookArgs;
    SetPosAttachments(bookArgs, 1, 1, 99, -1);
    AttachBottomWidget(bookArgs, separator, 3);
    bookArgs.Add(XmNorientation, XmVERTICAL);
    bookArgs.Add(XmNbindingType, XmNONE);
    bookArgs.Add(XmNbackPagePlacement, XmBOTTOM_LEFT);
    dialog.w.notebook = Create(xmNotebookWidgetClass, "Notebook", dialog.w.form, bookArgs);

    Widget general = NotebookChild(xmFormWidgetClass, "GeneralContainer", 1, XmPAGE);
    dialog.w.infoPage = NotebookChild(xmFormWidgetClass, "InfoContainer", 2, XmPAGE);
    NotebookChild(xmPushButtonWidgetClass, "GeneralButton", 1, XmMAJOR_TAB);
    dialog.w.infoTab = NotebookChild(xmPushButtonWidgetClass, "InfoButton", 2, XmMAJOR_TAB);

    BuildGeneralPage(general);
    BuildInfoPage(dialog.w.infoPage);
    // The tabs choose the page; the notebook's own page counter would only
    // count the hidden information page too.
    if (Widget scroller = XtNameToWidget(dialog.w.notebook, "PageScroller"))
        XtUnmanageChild(scroller);

    XtVaSetValues(dialog.w.form, XmNdefaultButton, ok, XmNcancelButton, cancel, nullptr);
    SetCloseHandler(dialog.w.shell, CloseRequested, nullptr);
    TabInReadingOrderWhenShown(dialog.w.form, {ok, cancel});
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
void ClearPassword()
{
    SetField(Dialog().w.password, "");
    Dialog().session.Password().Clear();
}

void FillInfoList(const InfoStruct& device)
{
    NewDeviceDialog& dialog = Dialog();
    XmListDeleteAllItems(dialog.w.infoList);
    int position = 1;
    for (const std::string& line : DeviceInfoLines(device)) {
        XmString item = MakeXmString(line.c_str());
        XmListAddItemUnselected(dialog.w.infoList, item, position++);
        XmStringFree(item);
    }
    SetLabelText(dialog.w.infoFooter, " ");
}

// Sets every field for the shown opening and shows the dialog.
void ShowOpening()
{
    NewDeviceDialog& dialog = Dialog();
    const DevicePtr& device = dialog.session.Device();
    ClearPassword();
    if (!device) {
        SetField(dialog.w.ipInp, "");
        SetField(dialog.w.portInp, "");
        SetField(dialog.w.description, "");
        SetField(dialog.w.timeoutInp, "10");
        XmToggleButtonSetState(dialog.w.check, False, False);
        SetConnectionMode(true);
        SetDialogTitle(dialog.w.form, AppRes.newdevtitle);
        XtUnmanageChild(dialog.w.infoTab);
        XtUnmanageChild(dialog.w.infoPage);
    } else {
        SetField(dialog.w.ipInp, device->IPAddress);
        SetField(dialog.w.portInp, device->Port);
        SetConnectionMode(device->Port.empty());
        SetField(dialog.w.description, device->Description);
        SetField(dialog.w.password, device->Password);  // the field takes stars, the session the text
        SetField(dialog.w.timeoutInp, std::to_string(device->Timeout));
        XmToggleButtonSetState(dialog.w.check, device->CheckOnAdd != 0, False);
        SetDialogTitle(dialog.w.form, FormatText(AppRes.proptitle, device->NameText().c_str()).c_str());
        XtManageChild(dialog.w.infoTab);
        XtManageChild(dialog.w.infoPage);
        FillInfoList(*device);
    }
    XtVaSetValues(dialog.w.notebook, XmNcurrentPageNumber, 1, nullptr);
    XtManageChild(dialog.w.form);
    XmProcessTraversal(LanChosen() ? dialog.w.ipInp : dialog.w.portInp, XmTRAVERSE_CURRENT);
}

void ShowNextOpening()
{
    if (Dialog().session.ShowNext())
        ShowOpening();
}

// Takes the dialog off the screen; the typed password is dropped.
void Hide()
{
    XtUnmanageChild(Dialog().w.form);
    ClearPassword();
    XFlush(XtDisplay(Dialog().w.form));
}

bool Up()
{
    NewDeviceDialog& dialog = Dialog();
    return dialog.w.form && dialog.session.Shown() && XtIsManaged(dialog.w.form);
}

}  // namespace

void Start_NewDevice_Dialog(const DevicePtr& device, QueueToken token)
{
    NewDeviceDialog& dialog = Dialog();
    if (!dialog.w.form)
        BuildDialog();
    dialog.session.Open(device, token);
    ShowNextOpening();
}

static void DoAdd(Widget, XtPointer, XtPointer)
{
    NewDeviceDialog& dialog = Dialog();
    if (!Up())
        return;
    NewDeviceEntries entries;
    entries.description = FieldText(dialog.w.description);
    entries.password = dialog.session.Password().View();
    entries.timeout = FieldText(dialog.w.timeoutInp);
    entries.lan = LanChosen();
    entries.address = FieldText(dialog.w.ipInp);
    entries.port = FieldText(dialog.w.portInp);
    entries.check = XmToggleButtonGetState(dialog.w.check);
    const EntriesCheck check = CheckNewDeviceEntries(entries, dialog.session.Device().get());
    if (const char* message = EntriesCheckMessage(check)) {
        ShowMessage(dialog.w.refusedBox, GetPixmap(ePixmap_Error), message, AppRes.errortitle, IgnoreRefusedBox, nullptr,
                    nullptr);
        XtManageChild(dialog.w.refusedBox);
        return;
    }
    if (check != EntriesCheck::Accepted) {
        XBell(XtDisplay(dialog.w.form), 0);
        return;
    }
    // Off the screen first: adding or updating may check the device, with
    // boxes of its own.  The session still holds the password for the record.
    XtUnmanageChild(dialog.w.form);
    XFlush(XtDisplay(dialog.w.form));
    dialog.session.Accept(entries);
    if (!dialog.session.Shown())  // (an opening may have come up while the device was checked)
        ClearPassword();
    ShowNextOpening();
}

void NewDevCancel(Widget, XtPointer, XtPointer)
{
    if (!Up())
        return;
    Hide();
    Dialog().session.Cancel();
    ShowNextOpening();
}

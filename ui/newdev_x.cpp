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
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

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

NewDevWidgets W;
NewDeviceSession Session;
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
    XmToggleButtonSetState(W.ipToggle, lan, False);
    XmToggleButtonSetState(W.portToggle, !lan, False);
    Widget lanWidgets[] = {W.ipLab, W.ipInp, W.timeoutLab, W.timeoutInp, W.timeoutLab2};
    Widget serialWidgets[] = {W.portLab, W.portInp};
    if (lan) {
        XtUnmanageChildren(serialWidgets, XtNumber(serialWidgets));
        XtManageChildren(lanWidgets, XtNumber(lanWidgets));
    } else {
        XtUnmanageChildren(lanWidgets, XtNumber(lanWidgets));
        XtManageChildren(serialWidgets, XtNumber(serialWidgets));
    }
    // Below the last row shown: a hidden row has no place of its own (never
    // shown yet, it lies at the top of the form).
    XtVaSetValues(W.check, XmNtopWidget, lan ? W.timeoutInp : W.portInp, nullptr);
}

bool LanChosen()
{
    return XmToggleButtonGetState(W.ipToggle);
}

// Either toggle: the one pressed is the connection, also when it was set.
void ConnectionToggled(Widget w, XtPointer, XtPointer)
{
    SetConnectionMode(w == W.ipToggle);
}

void InfoSelected(Widget, XtPointer, XtPointer call)
{
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    SetLabelText(W.infoFooter, InfoFooterText(cbs->item_position));
}

void CloseRequested(Widget w, XtPointer client, XtPointer call)
{
    NewDevCancel(w, client, call);
}

void BuildGeneralPage(Widget page)
{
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
    W.password = TextField("PasswordInp", gen, pwInpArgs);
    XtAddCallback(W.password, XmNmodifyVerifyCallback, HidePasswd, &Session.Password());

    Args descrLabArgs;
    AttachLeftWidget(descrLabArgs, genLabel, 5);
    AttachTopWidget(descrLabArgs, W.password, 3);
    descrLabArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget descrLab = Create(xmLabelWidgetClass, "DescrLab", gen, descrLabArgs);

    Args descrInpArgs;
    AttachLeftWidget(descrInpArgs, descrLab, 3);
    AttachTopWidget(descrInpArgs, W.password, 3);
    SetPosAttachments(descrInpArgs, -1, -1, 99, -1);
    descrInpArgs.Add(XmNbottomAttachment, XmATTACH_FORM);
    descrInpArgs.Add(XmNbottomOffset, 3);
    W.description = TextField("DescrInp", gen, descrInpArgs);
    Args pwLeft;
    AttachLeftWidget(pwLeft, descrLab, 3);
    XtSetValues(W.password, pwLeft.List(), pwLeft.Count());
    MatchHeight(pwLab, W.password);
    MatchHeight(descrLab, W.description);

    // The connection: LAN with address and time-out, or a serial port.
    Widget connTitle = Title("ConnTitle", conn);
    Args connLabelArgs;
    SetPosAttachments(connLabelArgs, 1, -1, -1, -1);
    AttachTopWidget(connLabelArgs, connTitle, 3);
    Widget connLabel = PictureLabel("ConnLabel", conn, connLabelArgs, ePixmap_Connection);

    W.ipToggle = AddRadioToggle(conn, "IPButton", ConnectionToggled, nullptr);
    W.portToggle = AddRadioToggle(conn, "PortButton", ConnectionToggled, nullptr);
    Args ipButtonArgs, portButtonArgs;
    AttachLeftWidget(ipButtonArgs, connLabel, 5);
    AttachTopWidget(ipButtonArgs, connTitle, 3);
    AttachLeftWidget(portButtonArgs, connLabel, 5);
    AttachTopWidget(portButtonArgs, W.ipToggle, 0);
    XtSetValues(W.ipToggle, ipButtonArgs.List(), ipButtonArgs.Count());
    XtSetValues(W.portToggle, portButtonArgs.List(), portButtonArgs.Count());

    // The address and the port take the same place; one pair is shown.
    W.ipInp = FieldRow("IPLab", "IPInp", conn, connLabel, W.portToggle, W.ipLab);

    Args timeoutLabArgs;
    AttachLeftWidget(timeoutLabArgs, connLabel, 5);
    AttachTopWidget(timeoutLabArgs, W.ipInp, 3);
    W.timeoutLab = Create(xmLabelWidgetClass, "TimeoutLab", conn, timeoutLabArgs);
    Args timeoutLab2Args;
    AttachTopWidget(timeoutLab2Args, W.ipInp, 3);
    SetPosAttachments(timeoutLab2Args, -1, -1, 99, -1);
    W.timeoutLab2 = Create(xmLabelWidgetClass, "TimeoutLab2", conn, timeoutLab2Args);
    Args timeoutInpArgs;
    AttachLeftWidget(timeoutInpArgs, W.timeoutLab, 3);
    AttachRightWidget(timeoutInpArgs, W.timeoutLab2, 3);
    AttachTopWidget(timeoutInpArgs, W.ipInp, 3);
    W.timeoutInp = TextField("TimeoutInp", conn, timeoutInpArgs);
    MatchHeight(W.timeoutLab, W.timeoutInp);
    MatchHeight(W.timeoutLab2, W.timeoutInp);

    W.portInp = FieldRow("PortLab", "PortInp", conn, connLabel, W.portToggle, W.portLab);

    W.check = AddCheckToggle(conn, "CheckButton", nullptr);
    Args checkArgs;
    AttachLeftWidget(checkArgs, connLabel, 5);
    AttachTopWidget(checkArgs, W.timeoutInp, 10);
    XtSetValues(W.check, checkArgs.List(), checkArgs.Count());
}

void BuildInfoPage(Widget page)
{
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
    W.infoFooter = Create(xmLabelWidgetClass, "InfoFooter", info, footerArgs);

    Args listArgs;
    listArgs.Add(XmNlistSizePolicy, XmCONSTANT);
    listArgs.Add(XmNselectionPolicy, XmBROWSE_SELECT);
    W.infoList = XmCreateScrolledList(info, const_cast<char*>("InfoList"), listArgs.List(), listArgs.Count());
    Args swArgs;
    AttachTopWidget(swArgs, box, 3);
    AttachBottomWidget(swArgs, W.infoFooter, 3);
    SetPosAttachments(swArgs, 1, -1, 99, -1);
    XtSetValues(XtParent(W.infoList), swArgs.List(), swArgs.Count());
    XtAddCallback(W.infoList, XmNbrowseSelectionCallback, InfoSelected, nullptr);
    XtManageChild(W.infoList);
}

// A page or a page's tab of the notebook.
Widget NotebookChild(WidgetClass kind, const char* name, int page, unsigned char childType)
{
    Args args;
    args.Add(XmNpageNumber, page);
    args.Add(XmNnotebookChildType, childType);
    return Create(kind, name, W.notebook, args);
}

void BuildDialog()
{
    W.form = CreateShellForm("NewDevDialog", 330, 420, W.shell);
    XtVaSetValues(W.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);

    auto [box, ok, cancel] = AddOkCancelBox(W.form, DoAdd, NewDevCancel);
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
    Widget separator = Create(xmSeparatorWidgetClass, "BottomSep", W.form, sepArgs);

    Args bookArgs;
    SetPosAttachments(bookArgs, 1, 1, 99, -1);
    AttachBottomWidget(bookArgs, separator, 3);
    bookArgs.Add(XmNorientation, XmVERTICAL);
    bookArgs.Add(XmNbindingType, XmNONE);
    bookArgs.Add(XmNbackPagePlacement, XmBOTTOM_LEFT);
    W.notebook = Create(xmNotebookWidgetClass, "Notebook", W.form, bookArgs);

    Widget general = NotebookChild(xmFormWidgetClass, "GeneralContainer", 1, XmPAGE);
    W.infoPage = NotebookChild(xmFormWidgetClass, "InfoContainer", 2, XmPAGE);
    NotebookChild(xmPushButtonWidgetClass, "GeneralButton", 1, XmMAJOR_TAB);
    W.infoTab = NotebookChild(xmPushButtonWidgetClass, "InfoButton", 2, XmMAJOR_TAB);

    BuildGeneralPage(general);
    BuildInfoPage(W.infoPage);
    // The tabs choose the page; the notebook's own page counter would only
    // count the hidden information page too.
    if (Widget scroller = XtNameToWidget(W.notebook, "PageScroller"))
        XtUnmanageChild(scroller);

    XtVaSetValues(W.form, XmNdefaultButton, ok, XmNcancelButton, cancel, nullptr);
    SetCloseHandler(W.shell, CloseRequested, nullptr);
    TabInReadingOrderWhenShown(W.form, {ok, cancel});
}

void SetField(Widget w, const std::string& text)
{
    XmTextFieldSetString(w, const_cast<char*>(text.c_str()));
}

std::string FieldText(Widget w)
{
    char* text = XmTextFieldGetString(w);
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

// The password field and its clear text, both emptied.
void ClearPassword()
{
    SetField(W.password, "");
    Session.Password().Clear();
}

void FillInfoList(const InfoStruct& device)
{
    XmListDeleteAllItems(W.infoList);
    int position = 1;
    for (const std::string& line : DeviceInfoLines(device)) {
        XmString item = MakeXmString(line.c_str());
        XmListAddItemUnselected(W.infoList, item, position++);
        XmStringFree(item);
    }
    SetLabelText(W.infoFooter, " ");
}

// Sets every field for the shown opening and shows the dialog.
void ShowOpening()
{
    const DevicePtr& device = Session.Device();
    ClearPassword();
    if (!device) {
        SetField(W.ipInp, "");
        SetField(W.portInp, "");
        SetField(W.description, "");
        SetField(W.timeoutInp, "10");
        XmToggleButtonSetState(W.check, False, False);
        SetConnectionMode(true);
        SetDialogTitle(W.form, AppRes.newdevtitle);
        XtUnmanageChild(W.infoTab);
        XtUnmanageChild(W.infoPage);
    } else {
        SetField(W.ipInp, device->IPAddress);
        SetField(W.portInp, device->Port);
        SetConnectionMode(device->Port.empty());
        SetField(W.description, device->Description);
        SetField(W.password, device->Password);  // the field takes stars, the session the text
        SetField(W.timeoutInp, std::to_string(device->Timeout));
        XmToggleButtonSetState(W.check, device->CheckOnAdd != 0, False);
        SetDialogTitle(W.form, FormatText(AppRes.proptitle, device->NameText().c_str()).c_str());
        XtManageChild(W.infoTab);
        XtManageChild(W.infoPage);
        FillInfoList(*device);
    }
    XtVaSetValues(W.notebook, XmNcurrentPageNumber, 1, nullptr);
    XtManageChild(W.form);
    XmProcessTraversal(LanChosen() ? W.ipInp : W.portInp, XmTRAVERSE_CURRENT);
}

void ShowNextOpening()
{
    if (Session.ShowNext())
        ShowOpening();
}

// Takes the dialog off the screen; the typed password is dropped.
void Hide()
{
    XtUnmanageChild(W.form);
    ClearPassword();
    XFlush(XtDisplay(W.form));
}

bool Up()
{
    return W.form && Session.Shown() && XtIsManaged(W.form);
}

}  // namespace

void Start_NewDevice_Dialog(const DevicePtr& device, QueueToken token)
{
    if (!W.form)
        BuildDialog();
    Session.Open(device, token);
    ShowNextOpening();
}

void DoAdd(Widget, XtPointer, XtPointer)
{
    if (!Up())
        return;
    NewDeviceEntries entries;
    entries.description = FieldText(W.description);
    entries.password = Session.Password().View();
    entries.timeout = FieldText(W.timeoutInp);
    entries.lan = LanChosen();
    entries.address = FieldText(W.ipInp);
    entries.port = FieldText(W.portInp);
    entries.check = XmToggleButtonGetState(W.check);
    const EntriesCheck check = CheckNewDeviceEntries(entries, Session.Device().get());
    if (const char* message = EntriesCheckMessage(check)) {
        ShowMessage(W.refusedBox, GetPixmap(ePixmap_Error), message, AppRes.errortitle, IgnoreRefusedBox, nullptr,
                    nullptr);
        XtManageChild(W.refusedBox);
        return;
    }
    if (check != EntriesCheck::Accepted) {
        XBell(XtDisplay(W.form), 0);
        return;
    }
    // Off the screen first: adding or updating may check the device, with
    // boxes of its own.  The session still holds the password for the record.
    XtUnmanageChild(W.form);
    XFlush(XtDisplay(W.form));
    Session.Accept(entries);
    if (!Session.Shown())  // (an opening may have come up while the device was checked)
        ClearPassword();
    ShowNextOpening();
}

void NewDevCancel(Widget, XtPointer, XtPointer)
{
    if (!Up())
        return;
    Hide();
    Session.Cancel();
    ShowNextOpening();
}

Widget NewDeviceDialogForm()
{
    return W.form;
}

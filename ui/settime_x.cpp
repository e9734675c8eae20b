#include "ui/settime_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>

#include "device/pwddialog_x.h"
#include "device/sysinfo.h"
#include "ui/mainwin_x.h"
#include "ui/settime.h"
#include "util/clock.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct SetTimeWidgets {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget date = nullptr;
    Widget time = nullptr;
    Widget sys = nullptr;
};

SetTimeWidgets Dialog;
Widget MessageBox = nullptr;
// The device the dialog is open for.
DevicePtr Device;
// Set while the program fills the fields: their checks let that pass.
bool Filling = false;
ClockTimer Clock(TickTime);

constexpr int kGap = 5;

Widget Make(WidgetClass cls, const char* name, Args& args)
{
    return XtCreateManagedWidget(name, cls, Dialog.form, args.List(), args.Count());
}

// A label and its text field in one row below above.
Widget AddRow(const char* labelName, const char* fieldName, Widget above, XtCallbackProc verify)
{
    Args labelArgs;
    SetPosAttachments(labelArgs, 3, -1, -1, -1);
    AttachTopWidget(labelArgs, above, kGap);
    labelArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget label = Make(xmLabelWidgetClass, labelName, labelArgs);
    Args fieldArgs;
    SetPosAttachments(fieldArgs, 35, -1, 97, -1);
    AttachTopWidget(fieldArgs, above, kGap);
    Widget field = Make(xmTextFieldWidgetClass, fieldName, fieldArgs);
    XtAddCallback(field, XmNmodifyVerifyCallback, verify, nullptr);
    MatchHeight(label, field);
    return field;
}

void SetField(Widget field, const std::string& text)
{
    Filling = true;
    XmTextFieldSetString(field, const_cast<char*>(text.c_str()));
    Filling = false;
}

void SetFieldsSensitive(bool sensitive)
{
    XtSetSensitive(Dialog.date, sensitive);
    XtSetSensitive(Dialog.time, sensitive);
}

void ShowBox(int picture, const std::string& text)
{
    ShowMessage(MessageBox, GetPixmap(picture), text.c_str(), AppRes.errortitle, IgnoreSetTimeMessage, nullptr,
                nullptr);
    XtManageChild(MessageBox);
}

void HideDialog()
{
    StopClockTimer();
    if (Dialog.form)
        XtUnmanageChild(Dialog.form);
}

// A typed change to a field: the clock stops, and the change stays only
// when the field's text still fits the locale's format.
void VerifyChange(Widget w, XtPointer call, bool (*fits)(std::string_view))
{
    if (Filling)
        return;
    StopClockTimer();
    auto* change = static_cast<XmTextVerifyCallbackStruct*>(call);
    std::string inserted;
    if (change->text && change->text->ptr)
        inserted.assign(change->text->ptr, static_cast<std::size_t>(std::max(change->text->length, 0)));
    const auto start = static_cast<std::size_t>(std::max<XmTextPosition>(change->startPos, 0));
    const auto end = static_cast<std::size_t>(std::max<XmTextPosition>(change->endPos, 0));
    const std::string text = TextAfterChange(TextFieldValue(w), start, end, inserted);
    if (!fits(text))
        change->doit = False;
}

}  // namespace

void CreateSetTimeDialog()
{
    if (Dialog.form)
        return;
    SetTimeWidgets& d = Dialog;
    d.form = CreateShellForm("SetTimeDialog", 300, 240, d.shell);

    Args iconArgs;
    SetPosAttachments(iconArgs, 3, 3, -1, -1);
    if (Pixmap picture = GetPixmap(ePixmap_Clock); picture != None) {
        iconArgs.Add(XmNlabelType, XmPIXMAP);
        iconArgs.Add(XmNlabelPixmap, static_cast<XtArgVal>(picture));
    }
    Widget icon = Make(xmLabelWidgetClass, "IconLabel", iconArgs);
    Args textArgs;
    SetPosAttachments(textArgs, -1, 3, 97, -1);
    AttachLeftWidget(textArgs, icon, 10);
    textArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Make(xmLabelWidgetClass, "TextLabel", textArgs);

    d.date = AddRow("DateLab", "DateInp", icon, VerifyDate);
    d.time = AddRow("TimeLab", "TimeInp", d.date, VerifyTime);

    d.sys = AddCheckToggle(d.form, "SysButton", SysTimeToggled);
    Args sysArgs;
    SetPosAttachments(sysArgs, 3, -1, -1, -1);
    AttachTopWidget(sysArgs, d.time, kGap);
    sysArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    XtSetValues(d.sys, sysArgs.List(), sysArgs.Count());

    // OK and Cancel side by side at the bottom.
    auto addButton = [](const char* name, int left, int right, XtCallbackProc proc) {
        Args args;
        SetPosAttachments(args, left, -1, right, -1);
        args.Add(XmNbottomAttachment, XmATTACH_FORM);
        args.Add(XmNbottomOffset, kGap);
        Widget button = Make(xmPushButtonWidgetClass, name, args);
        XtAddCallback(button, XmNactivateCallback, proc, nullptr);
        return button;
    };
    Widget ok = addButton("OKButton", 34, 66, SetTimeOK);
    Widget cancel = addButton("CancelButton", 67, 99, SetTimeCancel);

    Args sepArgs;
    sepArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    sepArgs.Add(XmNrightAttachment, XmATTACH_FORM);
    AttachBottomWidget(sepArgs, ok, kGap);
    Make(xmSeparatorWidgetClass, "Separator", sepArgs);

    XtVaSetValues(d.form, XmNdefaultButton, ok, XmNcancelButton, cancel, nullptr);
    SetCloseHandler(d.shell, SetTimeCancel, nullptr);
}

void Start_SetTime_Dialog(const DevicePtr& device)
{
    if (!device)
        return;
    if (!device->IsReady()) {
        CheckDevice(device);
        if (!device->IsReady())
            return;
    }
    if (device->Time.empty()) {
        ShowBox(ePixmap_Clock, AppRes.noclockmsg);
        return;
    }
    CreateSetTimeDialog();
    ShowCurrentTime();
    XmToggleButtonSetState(Dialog.sys, False, False);
    SetFieldsSensitive(true);
    StartClockTimer();
    SetDialogTitle(Dialog.form, FormatText(AppRes.settimetitle, device->NameText().c_str()).c_str());
    Device = device;
    XtManageChild(Dialog.form);
}

void ShowCurrentTime()
{
    if (!Dialog.form)
        return;
    const ClockFields fields = ClockFieldsAt(ProgramClock().Now());
    SetField(Dialog.time, fields.time);
    SetField(Dialog.date, fields.date);
}

void TickTime()
{
    ShowCurrentTime();
}

void StartClockTimer()
{
    Clock.Start();
}

void StopClockTimer()
{
    Clock.Stop();
}

void SetTimeOK(Widget, XtPointer, XtPointer)
{
    if (!Dialog.form || !XtIsManaged(Dialog.form))
        return;
    DevicePtr device = Device;
    if (!device || device->Removed) {
        HideDialog();
        return;
    }
    std::string part;
    if (XmToggleButtonGetState(Dialog.sys)) {
        part = SystemTimePart(ProgramClock().Now());
    } else if (!TypedTimePart(TextFieldValue(Dialog.date), TextFieldValue(Dialog.time), part)) {
        StopClockTimer();
        XBell(XtDisplay(Dialog.form), 0);
        return;
    }
    HideDialog();
    SendSetTime(device, part, 1);
}

void SendSetTime(const DevicePtr& device, const std::string& timePart, int askPassword)
{
    std::string error;
    switch (SendSetTimeRequest(*device, timePart, error)) {
    case SetTimeResult::kSent:
        return;
    case SetTimeResult::kRefused:
        if (askPassword) {
            // The retry sends this request's own time, whatever is asked meanwhile.
            Start_GetPWD_Dialog(
                device, [timePart](const DevicePtr& d) { RetrySetTime(d, timePart); }, SetTimePwdCancel);
            return;
        }
        // The password typed into the prompt was refused as well.
        error = AppRes.pwdwrongmsg;
        break;
    case SetTimeResult::kFailed:
        break;
    }
    ShowBox(ePixmap_Error, FormatText(AppRes.tftperrormsg, error.c_str()));
}

void SetTimeCancel(Widget, XtPointer, XtPointer)
{
    HideDialog();
}

void SysTimeToggled(Widget w, XtPointer, XtPointer)
{
    if (XmToggleButtonGetState(w)) {
        SetFieldsSensitive(false);
        StopClockTimer();
    } else {
        SetFieldsSensitive(true);
        ShowCurrentTime();
        StartClockTimer();
    }
}

void VerifyDate(Widget w, XtPointer, XtPointer call)
{
    VerifyChange(w, call, DateChangeFits);
}

void VerifyTime(Widget w, XtPointer, XtPointer call)
{
    VerifyChange(w, call, TimeChangeFits);
}

void RetrySetTime(const DevicePtr& device, const std::string& timePart)
{
    SendSetTime(device, timePart, 0);
}

void SetTimePwdCancel(const DevicePtr&) {}

void IgnoreSetTimeMessage(Widget, XtPointer, XtPointer) {}

Widget SetTimeDialogForm()
{
    return Dialog.form;
}

Widget SetTimeMessageBox()
{
    return MessageBox;
}

bool ClockTimerRunning()
{
    return Clock.Running();
}

// ---- Back to the state at start ------------------------------------------------------

void ResetSetTimeDialog()
{
    HideDialog();
    if (MessageBox)
        XtUnmanageChild(MessageBox);
    Device.reset();
}

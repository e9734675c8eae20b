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
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/nls.h"
#include "util/pixmaps_x.h"
#include "util/refusal_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

constexpr int kGap = 5;

// The dialog: its widgets, the device it is open for and its one-second
// clock.  Made on first use and kept until the dialogs are dropped.
class SetTimeDialog : public DialogObject {
public:
    ~SetTimeDialog() override = default;
    void Destroy() override;

    void Start(const DevicePtr& device);
    void Ok();
    void Hide();
    void SysToggled(Widget toggle);
    // A typed change to a field: the clock stops, and the change stays only
    // when the field's text still fits the locale's format.
    void VerifyChange(Widget w, XtPointer call, bool (*fits)(std::string_view));
    // The user moves the cursor or selects in a field: the clock stops, so
    // that its tick neither replaces the text nor drops the selection.
    void UserMoved();
    // Sends the time part built at OK; a refused password opens the prompt
    // when askPassword is set (its OK sends the same time part again), any
    // other failure the error box.
    void Send(const DevicePtr& device, const std::string& timePart, bool askPassword);

private:
    void Create();
    Widget Make(WidgetClass cls, const char* name, Args& args);
    Widget AddRow(const char* labelName, const char* fieldName, Widget above, XtCallbackProc verify, Widget& label);
    void SetField(Widget field, const std::string& text);
    void SetFieldsSensitive(bool sensitive);
    void ShowCurrentTime();
    void ShowBox(int picture, const std::string& text);
    // The refusal box for a field whose text is no whole date or time.
    void Refuse(Widget field, Widget label, const std::string& rule);

    Widget shell_ = nullptr;
    Widget form_ = nullptr;
    Widget date_ = nullptr;
    Widget time_ = nullptr;
    Widget dateLabel_ = nullptr;
    Widget timeLabel_ = nullptr;
    Widget sys_ = nullptr;
    Widget messageBox_ = nullptr;
    DevicePtr device_;
    // Set while the program fills the fields: their checks let that pass.
    bool filling_ = false;
    ClockTimer clock_{[this] { ShowCurrentTime(); }};
};

SetTimeDialog& Dialog()
{
    return TheDialog<SetTimeDialog>();
}

void OkProc(Widget, XtPointer, XtPointer)
{
    Dialog().Ok();
}

void CancelProc(Widget, XtPointer, XtPointer)
{
    Dialog().Hide();
}

void SysTimeToggled(Widget w, XtPointer, XtPointer)
{
    Dialog().SysToggled(w);
}

void VerifyDate(Widget w, XtPointer, XtPointer call)
{
    Dialog().VerifyChange(w, call, DateChangeFits);
}

void VerifyTime(Widget w, XtPointer, XtPointer call)
{
    Dialog().VerifyChange(w, call, TimeChangeFits);
}

void FieldMoved(Widget, XtPointer, XtPointer)
{
    Dialog().UserMoved();
}

// A label's text without the colon and blanks at its end.
std::string LabelWords(Widget label)
{
    XmString labelString = nullptr;
    XtVaGetValues(label, XmNlabelString, &labelString, nullptr);
    std::string text;
    if (labelString) {
        if (char* plain = static_cast<char*>(
                XmStringUnparse(labelString, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL))) {
            text = plain;
            XtFree(plain);
        }
        XmStringFree(labelString);
    }
    while (!text.empty() && (text.back() == ':' || text.back() == ' '))
        text.pop_back();
    return text;
}

// OK of the dialog's message box: nothing to do, the box closes.
void IgnoreMessage(Widget, XtPointer, XtPointer) {}

void SetTimeDialog::Destroy()
{
    clock_.Stop();
    DestroyShellsOf({shell_, messageBox_});
}

Widget SetTimeDialog::Make(WidgetClass cls, const char* name, Args& args)
{
    return XtCreateManagedWidget(name, cls, form_, args.List(), args.Count());
}

// A label and its text field in one row below above.
Widget SetTimeDialog::AddRow(const char* labelName, const char* fieldName, Widget above, XtCallbackProc verify,
                             Widget& label)
{
    Args labelArgs;
    SetPosAttachments(labelArgs, 3, -1, -1, -1);
    AttachTopWidget(labelArgs, above, kGap);
    labelArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    label = Make(xmLabelWidgetClass, labelName, labelArgs);
    Args fieldArgs;
    SetPosAttachments(fieldArgs, 35, -1, 97, -1);
    AttachTopWidget(fieldArgs, above, kGap);
    Widget field = Make(xmTextFieldWidgetClass, fieldName, fieldArgs);
    XtAddCallback(field, XmNmodifyVerifyCallback, verify, nullptr);
    XtAddCallback(field, XmNmotionVerifyCallback, FieldMoved, nullptr);
    XtAddCallback(field, XmNgainPrimaryCallback, FieldMoved, nullptr);
    MatchHeight(label, field);
    return field;
}

void SetTimeDialog::SetField(Widget field, const std::string& text)
{
    filling_ = true;
    SetTextFieldValue(field, text);
    filling_ = false;
}

void SetTimeDialog::SetFieldsSensitive(bool sensitive)
{
    XtSetSensitive(date_, sensitive);
    XtSetSensitive(time_, sensitive);
}

void SetTimeDialog::ShowBox(int picture, const std::string& text)
{
    ShowMessage(messageBox_, GetPixmap(picture), text.c_str(), AppRes.errortitle, IgnoreMessage, nullptr, nullptr);
    XtManageChild(messageBox_);
}

void SetTimeDialog::Hide()
{
    clock_.Stop();
    if (form_)
        XtUnmanageChild(form_);
}

void SetTimeDialog::VerifyChange(Widget w, XtPointer call, bool (*fits)(std::string_view))
{
    if (filling_)
        return;
    clock_.Stop();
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

void SetTimeDialog::UserMoved()
{
    if (!filling_)
        clock_.Stop();
}

void SetTimeDialog::Refuse(Widget field, Widget label, const std::string& rule)
{
    const std::string text = FormatText(AppRes.fieldnottakenmsg, LabelWords(label).c_str(), rule.c_str());
    ShowRefusalBox(field, text, [field] { FocusInDialog(field); });
}

void SetTimeDialog::Create()
{
    if (form_)
        return;
    form_ = CreateShellForm("SetTimeDialog", 300, 240, shell_);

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

    date_ = AddRow("DateLab", "DateInp", icon, VerifyDate, dateLabel_);
    time_ = AddRow("TimeLab", "TimeInp", date_, VerifyTime, timeLabel_);

    sys_ = AddCheckToggle(form_, "SysButton", SysTimeToggled);
    Args sysArgs;
    SetPosAttachments(sysArgs, 3, -1, -1, -1);
    AttachTopWidget(sysArgs, time_, kGap);
    sysArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    XtSetValues(sys_, sysArgs.List(), sysArgs.Count());

    // OK and Cancel side by side at the bottom.
    auto addButton = [this](const char* name, int left, int right, XtCallbackProc proc) {
        Args args;
        SetPosAttachments(args, left, -1, right, -1);
        args.Add(XmNbottomAttachment, XmATTACH_FORM);
        args.Add(XmNbottomOffset, kGap);
        Widget button = Make(xmPushButtonWidgetClass, name, args);
        XtAddCallback(button, XmNactivateCallback, proc, nullptr);
        return button;
    };
    Widget ok = addButton("OKButton", 34, 66, OkProc);
    Widget cancel = addButton("CancelButton", 67, 99, CancelProc);

    Args sepArgs;
    sepArgs.Add(XmNleftAttachment, XmATTACH_FORM);
    sepArgs.Add(XmNrightAttachment, XmATTACH_FORM);
    AttachBottomWidget(sepArgs, ok, kGap);
    Make(xmSeparatorWidgetClass, "Separator", sepArgs);

    XtVaSetValues(form_, XmNdefaultButton, ok, XmNcancelButton, cancel, nullptr);
    SetCloseHandler(shell_, CancelProc, nullptr);
    TabInReadingOrder(form_, {ok, cancel});
}

void SetTimeDialog::Start(const DevicePtr& device)
{
    if (device->Time.empty()) {
        ShowBox(ePixmap_Clock, AppRes.noclockmsg);
        return;
    }
    Create();
    ShowCurrentTime();
    XmToggleButtonSetState(sys_, False, False);
    SetFieldsSensitive(true);
    clock_.Start();
    SetDialogTitle(form_, FormatText(AppRes.settimetitle, device->NameText().c_str()).c_str());
    device_ = device;
    XtManageChild(form_);
}

// Fills the fields with the PC's clock (the fields' checks let it pass).
void SetTimeDialog::ShowCurrentTime()
{
    if (!form_)
        return;
    const ClockFields fields = ClockFieldsAt(ProgramClock().Now());
    SetField(time_, fields.time);
    SetField(date_, fields.date);
}

void SetTimeDialog::Ok()
{
    if (!form_ || !XtIsManaged(form_))
        return;
    DevicePtr device = device_;
    if (!device || device->Removed) {
        Hide();
        return;
    }
    std::string part;
    if (XmToggleButtonGetState(sys_)) {
        part = SystemTimePart(ProgramClock().Now());
    } else if (!TypedTimePart(TextFieldValue(date_), TextFieldValue(time_), part)) {
        clock_.Stop();
        std::string unused;
        if (!FullDateFromLocale(unused, TextFieldValue(date_)))
            Refuse(date_, dateLabel_, DateRuleText());
        else
            Refuse(time_, timeLabel_, TimeRuleText(true));
        return;
    }
    Hide();
    Send(device, part, true);
}

void SetTimeDialog::Send(const DevicePtr& device, const std::string& timePart, bool askPassword)
{
    std::string error;
    switch (SendSetTimeRequest(*device, timePart, error)) {
    case SetTimeResult::kSent:
        return;
    case SetTimeResult::kRefused:
        if (askPassword) {
            // The retry sends this request's own time, whatever is asked
            // meanwhile; its Cancel leaves the clock alone.
            Start_GetPWD_Dialog(
                device, [timePart](const DevicePtr& d) { Dialog().Send(d, timePart, false); },
                [](const DevicePtr&) {});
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

void SetTimeDialog::SysToggled(Widget toggle)
{
    if (XmToggleButtonGetState(toggle)) {
        SetFieldsSensitive(false);
        clock_.Stop();
    } else {
        SetFieldsSensitive(true);
        ShowCurrentTime();
        clock_.Start();
    }
}

}  // namespace

void Start_SetTime_Dialog(const DevicePtr& device)
{
    if (!device)
        return;
    if (!device->IsReady()) {
        CheckDevice(device);
        if (!device->IsReady())
            return;
    }
    Dialog().Start(device);
}


// The password prompt and the password confirmation, driven with real key
// presses and clicks on the test's own X server.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>
#include <vector>

#include "device/device.h"
#include "device/pwddialog_x.h"
#include "tests/display/harness.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

using namespace harness;

const char* const kPrompt = "GetPWDDialog_Shell.GetPWDDialog_Form";
const char* const kAck = "AckPWD_Shell.AckPWD_Form";

// What the prompt's procedures were called with, in order.
struct Answers {
    std::vector<std::string> calls;  // "ok:<name>" or "cancel:<name>"

    PasswordProc Ok()
    {
        return [this](const DevicePtr& d) { calls.push_back("ok:" + d->NameText()); };
    }
    PasswordProc Cancel()
    {
        return [this](const DevicePtr& d) { calls.push_back("cancel:" + d->NameText()); };
    }
};

// A device with the name, or without a name for "".
DevicePtr NewDevice(const std::string& name)
{
    DevicePtr device = CreateInfoStruct();
    if (!name.empty())
        device->Name = name;
    device->Password = "old";
    device->SavePassword = 1;
    return device;
}

std::string FieldText(Widget w)
{
    char* text = XmTextFieldGetString(w);
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

// Types text into the field and presses Return, as a user does.
void TypeAndReturn(Widget field, const std::string& text)
{
    FocusWidget(field);
    if (!text.empty()) {
        ASSERT_EQ(Xdotool({"type", "--delay", "5", text}), 0);
    }
    Settle();
    ASSERT_EQ(Xdotool({"key", "Return"}), 0);
}

class PwdDialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        OpenAppWithMainForm();
    }

    Widget PromptForm() { return Find(kPrompt); }
    // Asks for device's password and waits until the prompt is on the screen.
    Widget OpenPrompt(const DevicePtr& device, Answers& answers)
    {
        Start_GetPWD_Dialog(device, answers.Ok(), answers.Cancel());
        EXPECT_TRUE(PumpUntil([&] { return PromptShown(); }));
        return PromptForm();
    }
    // Waits until a confirmation is on the screen.
    Widget WaitForAck()
    {
        EXPECT_TRUE(PumpUntil([&] {
            Widget form = XtNameToWidget(AppShell, kAck);
            return form && Viewable(form);
        }));
        return Find(kAck);
    }
    bool PromptShown()
    {
        Widget form = XtNameToWidget(AppShell, kPrompt);
        return form && Managed(form) && Viewable(XtParent(form));
    }
    bool PromptHidden()
    {
        Widget form = XtNameToWidget(AppShell, kPrompt);
        return form && !Managed(form);
    }
    // No request is left, shown or waiting: a new one comes up at once for
    // its own device (it would wait behind one left), and once it is
    // cancelled the prompt stays hidden (one left would come up then).
    void ExpectNothingWaits()
    {
        Answers probe;
        DevicePtr device = NewDevice("Probe");
        Widget form = OpenPrompt(device, probe);
        EXPECT_EQ(DialogTitle(form), std::string(AppRes.getpwdtitle) + " - Probe");
        Call(Find("ButtonBox.CancelButton", form), XmNactivateCallback);
        Settle();
        EXPECT_EQ(probe.calls, (std::vector<std::string>{"cancel:Probe"}));
        EXPECT_TRUE(PromptHidden());
    }
};

}  // namespace

TEST_F(PwdDialogTest, TypingAndReturnStoreThePasswordAndCallOkOnce)
{
    Answers answers;
    DevicePtr device = NewDevice("Office R1");
    device->SavePassword = 0;
    device->FromSystemFile = true;  // a saved password makes it the user's to keep
    Widget form = OpenPrompt(device, answers);
    ASSERT_NE(form, nullptr);

    EXPECT_EQ(DialogTitle(form), std::string(AppRes.getpwdtitle) + " - Office R1");
    for (const char* name : {"IconLabel", "TextLabel", "PWDLab", "SaveButton", "ButtonBox.OKButton",
                             "ButtonBox.CancelButton"})
        ASSERT_NE(Find(name, form), nullptr) << name;
    EXPECT_FALSE(LabelText(Find("TextLabel", form)).empty());
    EXPECT_FALSE(LabelText(Find("SaveButton", form)).empty());
    Widget input = Find("PWDInp", form);
    Widget save = Find("SaveButton", form);
    EXPECT_FALSE(XmToggleButtonGetState(save));

    ClickWidget(save);
    ASSERT_TRUE(PumpUntil([&] { return XmToggleButtonGetState(save); }));
    FocusWidget(input);
    ASSERT_EQ(Xdotool({"type", "--delay", "5", "s3cr et"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return FieldText(input).size() == 7; }));
    EXPECT_EQ(FieldText(input), "*******");  // the field shows no clear text
    EXPECT_FALSE(Screenshot(XtParent(form), "GetPWDDialog").empty());

    ASSERT_EQ(Xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return !answers.calls.empty(); }));
    Settle();
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"ok:Office R1"}));
    EXPECT_EQ(device->Password, "s3cr et");
    EXPECT_EQ(device->SavePassword, 1);
    EXPECT_TRUE(device->EditedByUser);
    EXPECT_TRUE(PromptHidden());
    EXPECT_EQ(FieldText(input), "");
    ExpectNothingWaits();
}

TEST_F(PwdDialogTest, EachOpeningStartsEmptyWithSaveOff)
{
    Answers answers;
    DevicePtr device = NewDevice("");
    Widget form = OpenPrompt(device, answers);
    EXPECT_EQ(DialogTitle(form), AppRes.getpwdtitle);  // a device without a name
    XmToggleButtonSetState(Find("SaveButton", form), True, False);
    XmTextFieldSetString(Find("PWDInp", form), const_cast<char*>("typed"));
    ClickWidget(Find("ButtonBox.CancelButton", form));
    ASSERT_TRUE(PumpUntil([&] { return !answers.calls.empty(); }));

    // Opened again: nothing of the last opening is left.
    ASSERT_EQ(OpenPrompt(device, answers), form);
    EXPECT_FALSE(XmToggleButtonGetState(Find("SaveButton", form)));
    EXPECT_EQ(FieldText(Find("PWDInp", form)), "");

    // OK with an empty field sets an empty password.
    ClickWidget(Find("ButtonBox.OKButton", form));
    ASSERT_TRUE(PumpUntil([&] { return answers.calls.size() == 2; }));
    Settle();
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"cancel:", "ok:"}));
    EXPECT_EQ(device->Password, "");
    EXPECT_EQ(device->SavePassword, 0);
    EXPECT_FALSE(device->EditedByUser);  // nothing to save
}

TEST_F(PwdDialogTest, WindowManagerCloseCancelsOnce)
{
    Answers answers;
    DevicePtr device = NewDevice("R2");
    Widget form = OpenPrompt(device, answers);
    XmTextFieldSetString(Find("PWDInp", form), const_cast<char*>("half"));

    SendDeleteWindow(XtParent(form));
    ASSERT_TRUE(PumpUntil([&] { return !answers.calls.empty(); }));
    Settle();
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"cancel:R2"}));
    EXPECT_EQ(device->Password, "old");
    EXPECT_TRUE(PromptHidden());
    EXPECT_EQ(FieldText(Find("PWDInp", form)), "");

    // Buttons of the hidden prompt do nothing.
    Call(Find("ButtonBox.OKButton", form), XmNactivateCallback);
    Call(Find("ButtonBox.CancelButton", form), XmNactivateCallback);
    EXPECT_EQ(answers.calls.size(), 1u);
}

TEST_F(PwdDialogTest, RequestsWhileOpenWaitTheirTurn)
{
    Answers answers;
    DevicePtr a = NewDevice("A"), b = NewDevice("B"), c = NewDevice("C");
    // A's OK meets a refusal again at once, for another device: that request
    // waits behind B's.
    bool askedAgain = false;
    PasswordProc okA = [&](const DevicePtr& d) {
        answers.calls.push_back("ok:" + d->NameText());
        if (!askedAgain) {
            askedAgain = true;
            Start_GetPWD_Dialog(c, answers.Ok(), answers.Cancel());
        }
    };
    Start_GetPWD_Dialog(a, okA, answers.Cancel());
    Start_GetPWD_Dialog(b, answers.Ok(), answers.Cancel());
    // A is shown, B waits behind it (and C, asked for at A's OK, behind B):
    // each comes up once the one before is answered.
    ASSERT_TRUE(PumpUntil([&] { return PromptShown(); }));
    Widget form = PromptForm();
    Widget input = Find("PWDInp", form);

    EXPECT_EQ(DialogTitle(form), std::string(AppRes.getpwdtitle) + " - A");
    TypeAndReturn(input, "pa");
    ASSERT_TRUE(PumpUntil([&] { return answers.calls.size() == 1 && PromptShown(); }));
    EXPECT_EQ(DialogTitle(form), std::string(AppRes.getpwdtitle) + " - B");
    EXPECT_EQ(FieldText(input), "");

    TypeAndReturn(input, "pb");
    ASSERT_TRUE(PumpUntil([&] { return answers.calls.size() == 2 && PromptShown(); }));
    EXPECT_EQ(DialogTitle(form), std::string(AppRes.getpwdtitle) + " - C");
    SendDeleteWindow(XtParent(form));
    ASSERT_TRUE(PumpUntil([&] { return answers.calls.size() == 3; }));
    Settle();

    EXPECT_EQ(answers.calls, (std::vector<std::string>{"ok:A", "ok:B", "cancel:C"}));
    EXPECT_EQ(a->Password, "pa");
    EXPECT_EQ(b->Password, "pb");
    EXPECT_EQ(c->Password, "old");
    EXPECT_TRUE(PromptHidden());
    ExpectNothingWaits();
}

TEST_F(PwdDialogTest, RemovedDeviceIsAnsweredByCancel)
{
    Answers answers;
    DevicePtr shown = NewDevice("Shown"), waiting = NewDevice("Waiting");
    Start_GetPWD_Dialog(shown, answers.Ok(), answers.Cancel());
    Start_GetPWD_Dialog(waiting, answers.Ok(), answers.Cancel());
    ASSERT_TRUE(PumpUntil([&] { return PromptShown(); }));
    Widget form = PromptForm();
    // Both are erased while the prompt is open; the prompt still holds them.
    shown->Removed = true;
    waiting->Removed = true;
    std::weak_ptr<InfoStruct> watch = waiting;
    waiting.reset();
    EXPECT_FALSE(watch.expired());

    TypeAndReturn(Find("PWDInp", form), "x");
    ASSERT_TRUE(PumpUntil([&] { return answers.calls.size() == 2; }));
    Settle();
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"cancel:Shown", "cancel:Waiting"}));
    EXPECT_EQ(shown->Password, "old");
    EXPECT_TRUE(PromptHidden());
    EXPECT_TRUE(watch.expired());  // released once answered
}

// ---- The confirmation --------------------------------------------------------

namespace {

Widget FindNomatchBox()
{
    std::string name = AppRes.nomatchpwdtitle;
    return XtNameToWidget(AppShell, (name + "_popup." + name).c_str());
}

}  // namespace

TEST_F(PwdDialogTest, ConfirmationWrongThenRightAnswersOnceWithSuccess)
{
    std::vector<bool> results;
    Start_PWDAck_Dialog("n3w-pass", [&](bool ok) { results.push_back(ok); });
    Widget form = WaitForAck();
    Widget text = Find("Text", form);
    for (const char* name : {"Label", "OKButton", "CancelButton"})
        ASSERT_NE(Find(name, form), nullptr) << name;
    EXPECT_FALSE(LabelText(Find("Label", form)).empty());

    TypeAndReturn(text, "n3w-pasz");
    ASSERT_TRUE(PumpUntil([&] {
        Widget box = FindNomatchBox();
        return box && Managed(box) && Viewable(box);
    }));
    Widget box = FindNomatchBox();
    EXPECT_EQ(MessageText(box), AppRes.nomatchackmsg);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(Managed(form));
    EXPECT_EQ(FieldText(text), "");
    EXPECT_FALSE(Screenshot(box, "AckPWD_nomatch").empty());
    ClickWidget(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
    ASSERT_TRUE(PumpUntil([&] { return !Managed(box); }));

    FocusWidget(text);
    ASSERT_EQ(Xdotool({"type", "--delay", "5", "n3w-pass"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return FieldText(text).size() == 8; }));
    EXPECT_EQ(FieldText(text), "********");
    EXPECT_FALSE(Screenshot(XtParent(form), "AckPWD").empty());
    ASSERT_EQ(Xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return XtNameToWidget(AppShell, kAck) == nullptr; }));
    Settle();
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(PwdDialogTest, ConfirmationCancelAndCloseAnswerOnceWithFailure)
{
    std::vector<bool> results;
    // The Cancel button.
    Start_PWDAck_Dialog("secret", [&](bool ok) { results.push_back(ok); });
    Widget first = WaitForAck();
    XmTextFieldSetString(Find("Text", first), const_cast<char*>("secret"));
    ClickWidget(Find("CancelButton", first));
    ASSERT_TRUE(PumpUntil([&] { return XtNameToWidget(AppShell, kAck) == nullptr; }));
    EXPECT_EQ(results, std::vector<bool>{false});

    // The window manager's close; OK right after it changes nothing.
    results.clear();
    Start_PWDAck_Dialog("secret", [&](bool ok) { results.push_back(ok); });
    Widget form = WaitForAck();
    SendDeleteWindow(XtParent(form));
    ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return XtNameToWidget(AppShell, kAck) == nullptr; }));
    Settle();
    EXPECT_EQ(results, std::vector<bool>{false});
}

// Tab goes round the prompt and the confirmation in reading order: the
// password, the check box, OK and Cancel.
TEST_F(PwdDialogTest, TabReachesEveryControlOfThePromptAndTheConfirmation)
{
    Answers answers;
    Widget prompt = OpenPrompt(NewDevice("Tabbed"), answers);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(Names(TabCycle(Find("PWDInp", prompt))),
              (std::vector<std::string>{"PWDInp", "SaveButton", "OKButton", "CancelButton"}));
    ClickWidget(Find("ButtonBox.CancelButton", prompt));
    ASSERT_TRUE(PumpUntil([&] { return PromptHidden(); }));

    std::vector<bool> results;
    Start_PWDAck_Dialog("secret", [&](bool ok) { results.push_back(ok); });
    Widget ack = WaitForAck();
    EXPECT_EQ(Names(TabCycle(Find("Text", ack))), (std::vector<std::string>{"Text", "OKButton", "CancelButton"}));
    ClickWidget(Find("CancelButton", ack));
    ASSERT_TRUE(PumpUntil([&] { return XtNameToWidget(AppShell, kAck) == nullptr; }));
}

TEST_F(PwdDialogTest, ConfirmationsAreIndependent)
{
    std::vector<std::string> results;
    Start_PWDAck_Dialog("one", [&](bool ok) { results.push_back(ok ? "one:ok" : "one:cancel"); });
    Start_PWDAck_Dialog("two", [&](bool ok) { results.push_back(ok ? "two:ok" : "two:cancel"); });
    Settle();
    std::vector<Widget> forms;
    WidgetList popups = AppShell->core.popup_list;
    for (Cardinal i = 0; i < AppShell->core.num_popups; ++i)
        if (std::string(XtName(popups[i])) == "AckPWD_Shell" && !popups[i]->core.being_destroyed)
            forms.push_back(XtNameToWidget(popups[i], "AckPWD_Form"));
    ASSERT_EQ(forms.size(), 2u);
    // Answer the second first: the right text there, Cancel on the first.
    XmTextFieldSetString(Find("Text", forms[1]), const_cast<char*>("two"));
    Call(Find("OKButton", forms[1]), XmNactivateCallback);
    Settle();
    Call(Find("CancelButton", forms[0]), XmNactivateCallback);
    ASSERT_TRUE(PumpUntil([&] { return XtNameToWidget(AppShell, kAck) == nullptr; }));
    EXPECT_EQ(results, (std::vector<std::string>{"two:ok", "one:cancel"}));
}

// A request sent without a password was not refused one: the prompt says
// that the device asks for a password.  After a password (typed earlier,
// or saved) the prompt says that the device refused it.
TEST_F(PwdDialogTest, FirstPromptSaysTheDeviceAsksRefusalOnlyAfterAPassword)
{
    Answers answers;
    DevicePtr device = NewDevice("Office R2");
    const std::string refused = [&] {
        device->Password = "old";
        Widget form = OpenPrompt(device, answers);
        std::string text = LabelText(Find("TextLabel", form));
        ClickWidget(Find("ButtonBox.CancelButton", form));
        EXPECT_TRUE(PumpUntil([&] { return PromptHidden(); }));
        return text;
    }();
    EXPECT_EQ(refused, "The device refused the password.");

    device->Password.clear();
    Widget form = OpenPrompt(device, answers);
    EXPECT_EQ(LabelText(Find("TextLabel", form)), AppRes.pwdaskedmsg);
    EXPECT_FALSE(Screenshot(XtParent(form), "GetPWDDialog_asks").empty());
    // The typed password is refused: the next prompt says so.
    TypeAndReturn(Find("PWDInp", form), "wrong");
    ASSERT_TRUE(PumpUntil([&] { return PromptHidden(); }));
    EXPECT_EQ(device->Password, "wrong");
    form = OpenPrompt(device, answers);
    EXPECT_EQ(LabelText(Find("TextLabel", form)), refused);
    ClickWidget(Find("ButtonBox.CancelButton", form));
    EXPECT_TRUE(PumpUntil([&] { return PromptHidden(); }));
}

// A password with a line break, a NUL or another control character would
// reach a console as more lines: OK refuses it with a box that names the
// field, the prompt stays, and nothing is answered or stored.
TEST_F(PwdDialogTest, APasswordWithAControlCharacterIsRefusedWhereTyped)
{
    Answers answers;
    DevicePtr device = NewDevice("Office R1");
    device->Password = "old";
    Widget form = OpenPrompt(device, answers);
    ASSERT_NE(form, nullptr);
    Widget input = Find("PWDInp", form);
    for (const char* typed : {"pw\rreadconfig", "pw\nreadconfig", "pw\x01"}) {
        XmTextFieldSetString(input, const_cast<char*>(typed));
        ClickWidget(Find("ButtonBox.OKButton", form));
        ASSERT_TRUE(PumpUntil([] { return BoxShown(AppRes.errortitle); })) << typed;
        Widget box = ShownBox(AppRes.errortitle);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(MessageText(box), AppRes.badpasswordmsg);
        EXPECT_TRUE(answers.calls.empty()) << typed;
        EXPECT_EQ(device->Password, "old");
        EXPECT_TRUE(Managed(form));
        XtUnmanageChild(box);
    }
    XmTextFieldSetString(input, const_cast<char*>("pw"));
    ClickWidget(Find("ButtonBox.OKButton", form));
    ASSERT_TRUE(PumpUntil([&] { return !answers.calls.empty(); }));
    EXPECT_EQ(device->Password, "pw");
}

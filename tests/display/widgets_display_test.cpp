// The widget helper layer on a real display: shells and forms, message boxes,
// the window manager's close request, ForceDialog, password fields, menus and
// buttons, labels and the drag source.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Transfer.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/display/harness.h"
#include "util/dragids.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/secret.h"
#include "util/system.h"
#include "util/items.h"
#include "util/widgets_x.h"

namespace {

// Records the calls of a callback.
struct Calls {
    // The count adds up across calls, while the other three fields always hold the latest call's
    // widget, client data and call data; SetUp clears all four records before every test.
    int count = 0;
    Widget widget = nullptr;
    XtPointer client = nullptr;
    XtPointer call = nullptr;
};
// There is one record per recording procedure, so a test can tell which of the four procedures a
// button or toggle reached and with which client data.
Calls okCalls, cancelCalls, helpCalls, otherCalls;

void RecordOk(Widget w, XtPointer client, XtPointer call)
{
    // The record is rebuilt from the old count plus one, so a check of count 1 together with a
    // given client proves that both come from the same single call.
    okCalls = {okCalls.count + 1, w, client, call};
}
void RecordCancel(Widget w, XtPointer client, XtPointer call)
{
    cancelCalls = {cancelCalls.count + 1, w, client, call};
}
void RecordHelp(Widget w, XtPointer client, XtPointer call)
{
    helpCalls = {helpCalls.count + 1, w, client, call};
}
void RecordOther(Widget w, XtPointer client, XtPointer call)
{
    otherCalls = {otherCalls.count + 1, w, client, call};
}

// A null geometry resource is returned as "", which is what the size-zero cases expect when no
// geometry is set.
std::string ShellGeometry(Widget shell)
{
    char* geometry = nullptr;
    XtVaGetValues(shell, XmNgeometry, &geometry, nullptr);
    return geometry ? geometry : "";
}

// Reads one resource into a value-initialised T; T must be the resource's own type, because
// XtVaGetValues writes that type's size through &value.
template <class T>
T Get(Widget w, const char* resource)
{
    T value{};
    XtVaGetValues(w, resource, &value, nullptr);
    return value;
}

// This fetches a standard child of a message box, such as the OK, Cancel or Help button or the
// symbol label.
Widget Child(Widget box, unsigned char which)
{
    return XmMessageBoxGetChild(box, which);
}

}  // namespace

class WidgetsTest : public DisplayTest {
protected:
    void SetUp() override
    {
        // Each test starts with the application open with its main form, because the message
        // boxes, drag labels and attachment cases use AppShell and MainWindowForm.
        harness::OpenAppWithMainForm();
        okCalls = cancelCalls = helpCalls = otherCalls = {};
    }
};

// ---------------------------------------------------------------- shells

TEST_F(WidgetsTest, ShellFormOfFixedSizeAtOrigin)
{
    Widget shell = nullptr;
    // CreateShellForm returns the form and fills shell through the reference; the names are the
    // given name plus "_Shell" and plus "_Form" under it, as the Find calls check.
    Widget form = CreateShellForm("NewDevDialog", 330, 420, shell);
    ASSERT_EQ(harness::Find("NewDevDialog_Shell"), shell);
    ASSERT_EQ(harness::Find("NewDevDialog_Shell.NewDevDialog_Form"), form);
    EXPECT_TRUE(XmIsDialogShell(shell));
    // The form is left unmanaged, so the caller decides when the dialog appears.
    EXPECT_FALSE(harness::Managed(form));
    // With a fixed size the shell gets geometry 330x420 at origin +0+0.
    EXPECT_EQ(ShellGeometry(shell), "330x420+0+0");
    // No shell resize, resize policy none and no autoUnmanage together hold the dialog at its
    // given size and keep it up after its buttons are pressed.
    EXPECT_FALSE(Get<Boolean>(shell, XmNallowShellResize));
    EXPECT_EQ(Get<unsigned char>(form, XmNresizePolicy), XmRESIZE_NONE);
    EXPECT_FALSE(Get<Boolean>(form, XmNautoUnmanage));

    XtManageChild(form);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    // The size is the shell's; Motif places a dialog over the main window
    // itself (the form's defaultPosition).
    XWindowAttributes attributes;
    // The size is read from the server window, not from widget resources, so it is the size
    // actually shown.
    XGetWindowAttributes(XtDisplay(shell), XtWindow(shell), &attributes);
    EXPECT_EQ(attributes.width, 330);
    EXPECT_EQ(attributes.height, 420);
    // A child that wants more room does not grow the form.
    Widget big = XmCreateLabel(form, const_cast<char*>("Big"), nullptr, 0);
    XtVaSetValues(big, XmNwidth, 800, XmNheight, 900, nullptr);
    XtManageChild(big);
    harness::Settle();
    EXPECT_EQ(Get<Dimension>(form, XmNwidth), 330);
    EXPECT_EQ(Get<Dimension>(form, XmNheight), 420);
    // Destroying the shell also takes the form and the label with it.
    XtDestroyWidget(shell);
}

TEST_F(WidgetsTest, ShellFormOfSizeZeroFollowsItsContents)
{
    // Each case gives zero for at least one side; then no geometry is set and the form may resize
    // to fit its children.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"WidthZero", 0, 200}, {"HeightZero", 200, 0}, {"BothZero", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Widget shell = nullptr;
        Widget form = CreateShellForm(c.name, c.width, c.height, shell);
        EXPECT_EQ(ShellGeometry(shell), "");
        EXPECT_EQ(Get<unsigned char>(form, XmNresizePolicy), XmRESIZE_ANY);
        XtDestroyWidget(shell);
    }
}

TEST_F(WidgetsTest, CloseHandlerGetsTheWindowManagersClose)
{
    Widget shell = nullptr;
    // The handler is installed on the shell, not on the form that CreateShellForm returns.
    Widget form = CreateShellForm("Closing", 200, 100, shell);
    int data = 42;
    // SetCloseHandler also sets deleteResponse to XmDO_NOTHING, so the delete request runs only
    // this procedure and the shell stays up.
    SetCloseHandler(shell, RecordOther, &data);
    EXPECT_EQ(Get<unsigned char>(shell, XmNdeleteResponse), XmDO_NOTHING);
    XtManageChild(form);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));

    harness::SendDeleteWindow(shell);
    ASSERT_TRUE(harness::PumpUntil([] { return otherCalls.count > 0; }));
    EXPECT_EQ(otherCalls.count, 1);
    // The handler gets the shell itself as its widget and &data as its client data.
    EXPECT_EQ(otherCalls.widget, shell);
    EXPECT_EQ(otherCalls.client, &data);
    // Settle lets pending events run first, so an unmap caused by the request would show up in the
    // next check.
    harness::Settle();
    EXPECT_TRUE(harness::Viewable(form)) << "the close request does nothing else";
    XtDestroyWidget(shell);
}

// ---------------------------------------------------------------- message boxes

TEST_F(WidgetsTest, MessageBoxMadeOnceThenOnlyTextAndSymbolChange)
{
    // Static, like a caller's long-lived box variable: the first ShowMessage creates the box into
    // it, and later calls with the same variable reuse that box.
    static Widget box = nullptr;
    Pixmap error = GetPixmap(ePixmap_Error);
    Pixmap question = GetPixmap(ePixmap_Question);
    ShowMessage(box, error, "First text\nsecond line", "First title", RecordOk, RecordCancel, nullptr);
    ASSERT_NE(box, nullptr);
    // The box sits in a dialog shell whose parent is the application shell.
    EXPECT_EQ(XtParent(XtParent(box)), AppShell);
    EXPECT_STREQ(XtName(box), "First title");
    EXPECT_FALSE(harness::Managed(box)) << "the caller shows the box";
    // The box is primary application modal, so it blocks input to the main window while it is up.
    EXPECT_EQ(Get<unsigned char>(box, XmNdialogStyle), XmDIALOG_PRIMARY_APPLICATION_MODAL);
    EXPECT_EQ(harness::DialogTitle(box), "First title");
    EXPECT_EQ(harness::MessageText(box), "First text");
    EXPECT_EQ(Get<Pixmap>(box, XmNsymbolPixmap), error);
    // OK and Cancel are managed because procedures were passed for them; Help stays hidden because
    // its procedure was null.
    EXPECT_TRUE(harness::Managed(Child(box, XmDIALOG_OK_BUTTON)));
    EXPECT_TRUE(harness::Managed(Child(box, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(harness::Managed(Child(box, XmDIALOG_HELP_BUTTON)));
    // The button texts come from the application resources, not from Motif's defaults.
    EXPECT_EQ(harness::LabelText(Child(box, XmDIALOG_OK_BUTTON)), AppRes.okstring);
    EXPECT_EQ(harness::LabelText(Child(box, XmDIALOG_CANCEL_BUTTON)), AppRes.cancelstring);

    // A second call at the same place: other title and procedures are ignored.
    Widget first = box;
    // The box already exists, so RecordOther, the null Cancel, RecordHelp and "Other title" have
    // no effect; only the text and the symbol are replaced.
    ShowMessage(box, question, "Other text", "Other title", RecordOther, nullptr, RecordHelp);
    EXPECT_EQ(box, first);
    EXPECT_EQ(harness::DialogTitle(box), "First title");
    EXPECT_EQ(harness::MessageText(box), "Other text");
    EXPECT_EQ(Get<Pixmap>(Child(box, XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap), question);
    // Cancel stays managed although this call passed none, and Help stays hidden although one was
    // passed: the buttons are fixed when the box is made.
    EXPECT_TRUE(harness::Managed(Child(box, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(harness::Managed(Child(box, XmDIALOG_HELP_BUTTON)));
    // None keeps the symbol.
    ShowMessage(box, None, "Third text", "", nullptr, nullptr, nullptr);
    EXPECT_EQ(Get<Pixmap>(Child(box, XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap), question);

    XtManageChild(box);
    // ForceDialog returns once the managed box is on the screen, so Viewable can be checked at
    // once with no event pumping.
    ForceDialog(box);
    EXPECT_TRUE(harness::Viewable(box));
    harness::Screenshot(box, "widgets_message_box");
    // Pressing OK hides the box and calls the first OK procedure with the box.
    harness::Call(Child(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    EXPECT_EQ(okCalls.count, 1);
    // The OK procedure receives the box as client data, not a value chosen by the caller.
    EXPECT_EQ(okCalls.client, box);
    // RecordOther from the second call was never installed, so it was never called.
    EXPECT_EQ(otherCalls.count, 0);
    EXPECT_FALSE(harness::Managed(box));
}

TEST_F(WidgetsTest, MessageBoxWithoutProceduresShowsNoButton)
{
    // This box is local and null, so this call creates a new box.
    Widget box = nullptr;
    ShowMessage(box, None, "Working...", "Busy", nullptr, nullptr, nullptr);
    // With no procedure passed, none of the three buttons is managed, which leaves a box with only
    // its text, as for a "Working..." notice.
    for (unsigned char child : {XmDIALOG_OK_BUTTON, XmDIALOG_CANCEL_BUTTON, XmDIALOG_HELP_BUTTON})
        EXPECT_FALSE(harness::Managed(Child(box, child)));
    Widget helpBox = nullptr;
    ShowMessage(helpBox, None, "text", "Helpful", nullptr, nullptr, RecordHelp);
    // Passing only a Help procedure shows only the Help button, labelled with AppRes.helpstring.
    EXPECT_TRUE(harness::Managed(Child(helpBox, XmDIALOG_HELP_BUTTON)));
    EXPECT_EQ(harness::LabelText(Child(helpBox, XmDIALOG_HELP_BUTTON)), AppRes.helpstring);
    // Each box is destroyed through its dialog shell, the box's parent.
    XtDestroyWidget(XtParent(box));
    XtDestroyWidget(XtParent(helpBox));
}

// Tab goes through every button of a message box from left to right and
// comes round again: an error box, a question, one with Help, and one with
// a check box below its message and a further button (the check box
// first, the further button after OK).
TEST_F(WidgetsTest, TabGoesThroughAMessageBoxInReadingOrder)
{
    // order lists the box's buttons from left to right; extras adds a push button "Further" and a
    // toggle "Check" as children of the box.
    struct Case {
        const char* title;
        XtCallbackProc cancel, help;
        bool extras;
        std::vector<const char*> order;
    };
    const Case cases[] = {
        {"TabError", nullptr, nullptr, false, {"OK"}},
        {"TabQuestion", RecordCancel, nullptr, false, {"OK", "Cancel"}},
        {"TabHelp", RecordCancel, RecordHelp, false, {"OK", "Cancel", "Help"}},
        {"TabChoice", RecordCancel, nullptr, true, {"Check", "OK", "Further", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Widget box = nullptr;
        ShowMessage(box, None, "Which one?", c.title, RecordOk, c.cancel, c.help);
        if (c.extras) {
            // Further is created before Check, yet the expected order puts Check first and Further
            // right after OK.
            XtManageChild(XmCreatePushButton(box, const_cast<char*>("Further"), nullptr, 0));
            XtManageChild(XmCreateToggleButton(box, const_cast<char*>("Check"), nullptr, 0));
        }
        XtManageChild(box);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
        // named maps a case's names to widgets: standard children through XmMessageBoxGetChild,
        // the extras by their widget names.
        auto named = [&](const std::string& name) {
            if (name == "OK")
                return Child(box, XmDIALOG_OK_BUTTON);
            if (name == "Cancel")
                return Child(box, XmDIALOG_CANCEL_BUTTON);
            if (name == "Help")
                return Child(box, XmDIALOG_HELP_BUTTON);
            return XtNameToWidget(box, name.c_str());
        };
        // From OK round to the widget before it.
        std::vector<Widget> expected;
        for (const char* name : c.order)
            expected.push_back(named(name));
        // The list is rotated to start at OK. For example TabChoice's {Check, OK, Further, Cancel}
        // becomes {OK, Further, Cancel, Check}, so the widget before OK comes last.
        std::rotate(expected.begin(), std::find(expected.begin(), expected.end(), named("OK")), expected.end());
        // The cycle is compared by names, so a failure prints readable widget names instead of
        // pointers.
        EXPECT_EQ(harness::Names(harness::TabCycle(named("OK"))), harness::Names(expected));
        if (c.extras)
            harness::Screenshot(box, "message-box-tab-order");
        XtDestroyWidget(XtParent(box));
    }
}

// ---------------------------------------------------------------- ForceDialog

namespace {

// A second connection that takes the window manager's part: the map
// requests of top-level windows come to it, and it grants them only when
// told to.  While it lives no dialog shows by itself.
class HoldingWindowManager {
public:
    HoldingWindowManager()
    {
        // The second connection is separate from the application's own display.
        display_ = XOpenDisplay(nullptr);
        // Selecting SubstructureRedirectMask on the root sends top-level map requests to this
        // connection instead of mapping the windows; only one client at a time may hold this
        // selection on a root window.
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask);
        // The sync makes sure the server holds the redirect before any dialog asks to be mapped.
        XSync(display_, False);
    }
    // Closing the connection gives up the redirect, and after that windows map directly again.
    ~HoldingWindowManager() { XCloseDisplay(display_); }
    // Maps every window whose map request has come.
    void GrantMaps()
    {
        // The first sync brings in the map requests the server already holds; other events are
        // read and dropped, and the last sync sends the maps before the method returns.
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapRequest)
                XMapWindow(display_, event.xmaprequest.window);
        }
        XSync(display_, False);
    }

private:
    Display* display_;
};

Widget MakeWaitBox(const char* name)
{
    Widget box = nullptr;
    // Only a Cancel procedure is passed, so the box shows just a Cancel button.
    ShowMessage(box, None, "Please wait", name, nullptr, RecordCancel, nullptr);
    // waitForWm off keeps the shell from waiting for a window manager's reply, since the holding
    // connection answers only when told.
    XtVaSetValues(XtParent(box), XmNwaitForWm, False, nullptr);
    return box;
}

// The timer procedure reaches the test's manager through this pointer; its own client argument is
// passed as null.
HoldingWindowManager* holding = nullptr;
void GrantLater(XtPointer, XtIntervalId*)
{
    holding->GrantMaps();
}
void UnmanageLater(XtPointer client, XtIntervalId*)
{
    // The client data is the box itself, given when the timer is added.
    XtUnmanageChild(static_cast<Widget>(client));
}
void DestroyLater(XtPointer client, XtIntervalId*)
{
    // The box's dialog shell is destroyed, and the box goes with it.
    XtDestroyWidget(XtParent(static_cast<Widget>(client)));
}

}  // namespace

TEST_F(WidgetsTest, ForceDialogWaitsUntilTheBoxIsOnTheScreen)
{
    HoldingWindowManager wm;
    holding = &wm;
    Widget box = MakeWaitBox("Held");
    XtManageChild(box);
    // After 50 ms, while ForceDialog is still waiting, the timer grants the held map; ForceDialog
    // must then return soon after.
    XtAppAddTimeOut(AppContext, 50, GrantLater, nullptr);
    unsigned long start = GetMilliseconds();
    ForceDialog(box);
    unsigned long spent = MillisecondsBetween(start, GetMilliseconds());
    EXPECT_TRUE(harness::Viewable(XtParent(box)));
    // At least 40 ms shows that it did not return before the map was granted, with some slack for
    // the timer.
    EXPECT_GE(spent, 40u);
    // A return well before kForceDialogLimitMs shows that it returned because the box appeared,
    // not because its limit ran out.
    EXPECT_LT(spent, kForceDialogLimitMs - 100) << "returned at its limit, not when the box was mapped";
    XtDestroyWidget(XtParent(box));
}

TEST_F(WidgetsTest, ForceDialogReturnsWhenTheBoxGoesAwayOrAfterTwoSeconds)
{
    // No map is granted anywhere in this test, so no box ever becomes viewable on its own.
    HoldingWindowManager wm;
    const struct {
        const char* name;
        XtTimerCallbackProc takeAway;
    } goingAway[] = {{"Unmanaged", UnmanageLater}, {"Destroyed", DestroyLater}};
    for (const auto& c : goingAway) {
        Widget box = MakeWaitBox(c.name);
        XtManageChild(box);
        // After 50 ms the box is unmanaged or its shell is destroyed, and ForceDialog must notice
        // this and return early.
        XtAppAddTimeOut(AppContext, 50, c.takeAway, box);
        unsigned long start = GetMilliseconds();
        ForceDialog(box);
        EXPECT_LT(MillisecondsBetween(start, GetMilliseconds()), kForceDialogLimitMs - 100)
            << c.name << ": returned at its limit";
        // In the destroyed case the box is already gone, so only the unmanaged box is left to
        // destroy.
        if (c.takeAway == UnmanageLater) {
            EXPECT_FALSE(harness::Managed(box));
            XtDestroyWidget(XtParent(box));
        }
    }
    {
        // Nothing grants this box's map and nothing takes it away, so ForceDialog waits until its
        // limit.
        Widget box = MakeWaitBox("Never");
        XtManageChild(box);
        unsigned long start = GetMilliseconds();
        ForceDialog(box);
        unsigned long spent = MillisecondsBetween(start, GetMilliseconds());
        // The bounds allow 50 ms of early timing and up to 5000 ms of lateness around the limit.
        EXPECT_GE(spent, kForceDialogLimitMs - 50);
        EXPECT_LT(spent, kForceDialogLimitMs + 5000);
        // The box is still not viewable when ForceDialog returns at its limit.
        EXPECT_FALSE(harness::Viewable(XtParent(box)));
        XtDestroyWidget(XtParent(box));
    }
}

TEST_F(WidgetsTest, ForceDialogReturnsAtOnceWhenNothingCanShow)
{
    // Not realized.
    Widget shell = nullptr;
    // The form is never managed, so its shell has no window, and ForceDialog returns without
    // waiting.
    Widget form = CreateShellForm("NotRealized", 100, 100, shell);
    unsigned long start = GetMilliseconds();
    ForceDialog(form);
    EXPECT_LT(MillisecondsBetween(start, GetMilliseconds()), kForceDialogLimitMs - 100);  // not its limit
    XtDestroyWidget(shell);

    // The main window iconified (unmapped).
    HoldingWindowManager wm;
    Widget box = MakeWaitBox("Iconified");
    XtManageChild(box);
    // With the main window unmapped, ForceDialog must return at once rather than wait for a box
    // that cannot show.
    XtUnmapWidget(AppShell);
    harness::PumpUntil([] { return !harness::Viewable(AppShell); });
    start = GetMilliseconds();
    ForceDialog(box);
    EXPECT_LT(MillisecondsBetween(start, GetMilliseconds()), kForceDialogLimitMs - 100);  // not its limit
    XtMapWidget(AppShell);
    // The holding window manager passes the map on, so that the main window
    // is on the screen again for the tests after this one.
    harness::Sync();
    wm.GrantMaps();
    EXPECT_TRUE(harness::PumpUntil([] { return harness::Viewable(AppShell); }));
    XtDestroyWidget(XtParent(box));
}

// ---------------------------------------------------------------- passwords

namespace {

std::string FieldText(Widget field)
{
    // The copy that Motif returns belongs to the caller and is freed with XtFree once it has been
    // copied into the std::string.
    char* text = XmTextFieldGetString(field);
    std::string value = text;
    XtFree(text);
    return value;
}

}  // namespace

TEST_F(WidgetsTest, PasswordFieldShowsStarsAndKeepsTheClearText)
{
    Widget shell = nullptr;
    Widget form = CreateShellForm("Password", 300, 80, shell);
    Widget field = XmCreateTextField(form, const_cast<char*>("PasswordInp"), nullptr, 0);
    // The second field is the source of the copied text for the paste step, and is placed 40
    // pixels below the first.
    Widget source = XmCreateTextField(form, const_cast<char*>("Source"), nullptr, 0);
    XtVaSetValues(source, XmNy, 40, nullptr);
    SecretText secret;
    // HidePasswd checks every change to the field, keeps the clear text in secret and leaves one
    // star per character in the field, as each step below checks.
    XtAddCallback(field, XmNmodifyVerifyCallback, HidePasswd, &secret);
    XtManageChild(field);
    XtManageChild(source);
    XtManageChild(form);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(field); }));
    // Setting a selection and copying need a server timestamp; the last one the field processed is
    // reused for both.
    Time now = XtLastTimestampProcessed(XtDisplay(field));

    struct Step {
        const char* what;
        std::function<void()> edit;
        const char* clear;
    };
    // Each step edits through another Motif route, with clear as the text expected after it.
    // Traced from "abcdef": X replaces positions 1 to 4 to give "aXef", deleting position 0 gives
    // "Xef", inserting "12" at 3 gives "Xef12", removing selection 1 to 3 gives "X12", and pasting
    // at 1 gives "Xpasted12".
    const Step steps[] = {
        {"program sets the text", [&] { XmTextFieldSetString(field, const_cast<char*>("abcdef")); }, "abcdef"},
        {"replace selection bcd by X", [&] { XmTextFieldReplace(field, 1, 4, const_cast<char*>("X")); }, "aXef"},
        {"delete first", [&] { XmTextFieldReplace(field, 0, 1, const_cast<char*>("")); }, "Xef"},
        {"insert at end", [&] { XmTextFieldInsert(field, 3, const_cast<char*>("12")); }, "Xef12"},
        {"delete selection", [&] {
             XmTextFieldSetSelection(field, 1, 3, now);
             XmTextFieldRemove(field);
         }, "X12"},
        {"paste", [&] {
             XmTextFieldSetString(source, const_cast<char*>("pasted"));
             XmTextFieldSetSelection(source, 0, 6, now);
             XmTextFieldCopy(source, now);
             XmTextFieldSetInsertionPosition(field, 1);
             XmTextFieldPaste(field);
         }, "Xpasted12"},
        {"program sets a stored password", [&] { XmTextFieldSetString(field, const_cast<char*>("stored")); }, "stored"},
        {"program empties it", [&] { XmTextFieldSetString(field, const_cast<char*>("")); }, ""},
    };
    for (const Step& step : steps) {
        step.edit();
        // The paste goes through a selection transfer that finishes in the event loop, so the loop
        // pumps until the clear text matches; the next check reports any mismatch.
        harness::PumpUntil([&] { return secret.View() == step.clear; });
        EXPECT_EQ(secret.View(), step.clear) << step.what;
        // The field must show exactly as many stars as the secret has characters.
        EXPECT_EQ(FieldText(field), std::string(secret.Size(), '*')) << step.what;
    }

    // Real key presses: type a password, select the middle, type over it.
    harness::FocusWidget(field);
    // xdotool sends real key presses, 10 ms apart, to the focused field.
    ASSERT_EQ(harness::Xdotool({"type", "--delay", "10", "abcdef"}), 0);
    ASSERT_TRUE(harness::PumpUntil([&] { return secret.View() == "abcdef"; }));
    // Selecting 1 to 4 of "abcdef" covers "bcd"; typing X over it gives "aXef", and BackSpace then
    // removes the X before the cursor to give "aef".
    XmTextFieldSetSelection(field, 1, 4, XtLastTimestampProcessed(XtDisplay(field)));
    ASSERT_EQ(harness::Xdotool({"type", "X"}), 0);
    EXPECT_TRUE(harness::PumpUntil([&] { return secret.View() == "aXef"; })) << secret.View();
    ASSERT_EQ(harness::Xdotool({"key", "BackSpace"}), 0);
    EXPECT_TRUE(harness::PumpUntil([&] { return secret.View() == "aef"; })) << secret.View();
    EXPECT_EQ(FieldText(field), "***");
    harness::Screenshot(form, "widgets_password_field");
    XtDestroyWidget(shell);
}

// ---------------------------------------------------------------- menus, buttons, labels

TEST_F(WidgetsTest, MenusButtonsAndToggles)
{
    Widget shell = nullptr;
    Widget form = CreateShellForm("Menus", 300, 200, shell);
    Widget bar = XmCreateMenuBar(form, const_cast<char*>("Menubar"), nullptr, 0);
    XtManageChild(bar);
    Widget cascade = nullptr;
    // AddPulldown returns the menu pane and fills in the cascade button, named Device_Menu and
    // Device_Button.
    Widget menu = AddPulldown(bar, "Device", cascade);
    EXPECT_EQ(harness::Find("Menubar.Device_Button", form), cascade);
    EXPECT_EQ(harness::Find("Menubar*Device_Menu", form) , menu);
    EXPECT_TRUE(harness::Managed(cascade));
    // The pane stays unmanaged until it is posted; the cascade finds it through subMenuId.
    EXPECT_FALSE(harness::Managed(menu));
    EXPECT_EQ(Get<Widget>(cascade, XmNsubMenuId), menu);

    int data = 5;
    Widget push = AddPushButton(menu, "NewButton", RecordOk, &data);
    // With a null procedure no activate callback is installed, as the check below confirms.
    Widget inert = AddPushButton(menu, "InertButton", nullptr, nullptr);
    AddSeparator(menu);
    // A radio toggle made inside a menu shows the one-of-many indicator; a check toggle shows
    // n-of-many.
    Widget radio = AddRadioToggle(menu, "LargeButton", RecordOther, &data);
    Widget check = AddCheckToggle(menu, "TreeViewButton", RecordHelp);
    Widget label = AddLabel(form, "Caption");
    EXPECT_EQ(harness::Find("Menubar*Device_Menu.NewButton", form), push);
    EXPECT_NE(harness::Find("Menubar*Device_Menu.Separator", form), nullptr);
    for (Widget w : {push, inert, radio, check, label})
        EXPECT_TRUE(harness::Managed(w)) << XtName(w);
    EXPECT_EQ(Get<unsigned char>(radio, XmNindicatorType), XmONE_OF_MANY);  // in a menu
    EXPECT_EQ(Get<unsigned char>(check, XmNindicatorType), XmN_OF_MANY);

    harness::Call(push, XmNactivateCallback);
    EXPECT_EQ(okCalls.count, 1);
    EXPECT_EQ(okCalls.client, &data);
    EXPECT_FALSE(XtHasCallbacks(inert, XmNactivateCallback) == XtCallbackHasSome);
    // With notify True, setting the state runs the toggle's value-changed callbacks directly.
    XmToggleButtonSetState(radio, True, True);
    EXPECT_EQ(otherCalls.count, 1);
    EXPECT_EQ(otherCalls.client, &data);
    XmToggleButtonSetState(check, True, True);
    EXPECT_EQ(helpCalls.count, 1);
    // AddCheckToggle takes no client data, so its procedure receives null.
    EXPECT_EQ(helpCalls.client, nullptr);
    XtDestroyWidget(shell);
}

TEST_F(WidgetsTest, LabelsTitlesAndHeights)
{
    Widget shell = nullptr;
    Widget form = CreateShellForm("Labels", 300, 200, shell);
    Widget label = AddLabel(form, "Left");
    XtVaSetValues(label, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    // The label shows only the first line of the two-line text, and the alignment set before is
    // kept.
    SetLabelText(label, "First line\nsecond line");
    EXPECT_EQ(harness::LabelText(label), "First line");
    EXPECT_EQ(Get<unsigned char>(label, XmNalignment), XmALIGNMENT_BEGINNING);
    Widget button = AddPushButton(form, "Right", nullptr, nullptr);
    XtVaSetValues(button, XmNalignment, XmALIGNMENT_END, nullptr);
    SetLabelText(button, "Go");
    EXPECT_EQ(Get<unsigned char>(button, XmNalignment), XmALIGNMENT_END);

    // SetDialogTitle is given the form; harness::DialogTitle reads the title back from the form.
    SetDialogTitle(form, "A title");
    EXPECT_EQ(harness::DialogTitle(form), "A title");

    Widget field = XmCreateTextField(form, const_cast<char*>("Field"), nullptr, 0);
    XtVaSetValues(field, XmNheight, 37, nullptr);
    // MatchHeight gives the label the field's height of 37.
    MatchHeight(label, field);
    EXPECT_EQ(Get<Dimension>(label, XmNheight), 37);

    // A null XmString reads back as "", the same as an empty one.
    EXPECT_EQ(harness::XmText(nullptr), "");
    XmString empty = MakeXmString("");
    EXPECT_EQ(harness::XmText(empty), "");
    XmStringFree(empty);
    // "one\ntwo" reads back as "one", only its first line.
    XmString two = MakeXmString("one\ntwo");
    EXPECT_EQ(harness::XmText(two), "one");
    XmStringFree(two);
    XtDestroyWidget(shell);
}

// Values far longer than X can draw: labels and titles show them cut, a
// field shows them cut and gives the whole value back until the user
// changes it; the window is drawn without an error.
TEST_F(WidgetsTest, OverlongTextsAreShownCutAndFieldsKeepTheWholeValue)
{
    Widget shell = nullptr;
    Widget form = CreateShellForm("Overlong", 300, 200, shell);
    // The 300000-character value is far longer than X can draw; DisplayText(huge) is the cut form
    // that labels and titles are expected to show.
    const std::string huge(300000, 'h');
    Widget label = AddLabel(form, "Huge");
    SetLabelText(label, huge.c_str());
    EXPECT_EQ(harness::LabelText(label), DisplayText(huge));
    SetDialogTitle(form, huge.c_str());
    EXPECT_EQ(harness::DialogTitle(form), DisplayText(huge));

    Widget field = XmCreateTextField(form, const_cast<char*>("Field"), nullptr, 0);
    XtManageChild(field);
    // SetTextFieldValue keeps the whole value, and TextFieldValue returns it while the field shows
    // only the cut text.
    SetTextFieldValue(field, huge);
    EXPECT_EQ(TextFieldValue(field), huge);
    XtManageChild(form);  // a dialog shell's form: shown
    // The field's own window is checked directly, so the first drawing of the cut text has really
    // been reached.
    ASSERT_TRUE(harness::PumpUntil([&] {
        XWindowAttributes a{};
        return XtIsRealized(field) && XGetWindowAttributes(XtDisplay(field), XtWindow(field), &a) &&
               a.map_state == IsViewable;
    }));
    harness::Settle();  // the field's first drawing; an X error would end the test here
    EXPECT_EQ(TextFieldValue(field), huge) << "shown, still whole";
    // The user's keys inside the shown part would drop what is not shown:
    // refused, the value stays whole.
    XKeyEvent key{};
    // A KeyPress event built by hand serves as the triggering event for the action procedures.
    key.type = KeyPress;
    key.display = XtDisplay(field);
    key.window = XtWindow(field);
    key.time = CurrentTime;
    XEvent* event = reinterpret_cast<XEvent*>(&key);
    // Moving to the end of the line, deleting a character and inserting at 0 are all partial
    // changes of the cut text, so all three are refused.
    XtCallActionProc(field, "end-of-line", event, nullptr, 0);
    XtCallActionProc(field, "delete-previous-character", event, nullptr, 0);
    XmTextFieldInsert(field, 0, const_cast<char*>("x"));
    EXPECT_EQ(TextFieldValue(field), huge) << "a change of part of a cut value is refused";
    // A change of the whole text is the user's new value.
    XmTextFieldReplace(field, 0, XmTextFieldGetLastPosition(field), const_cast<char*>("new"));
    EXPECT_EQ(TextFieldValue(field), "new");
    // "new" with "er" inserted at 3 gives "newer", which is taken because the value is no longer
    // cut.
    XmTextFieldInsert(field, 3, const_cast<char*>("er"));
    EXPECT_EQ(TextFieldValue(field), "newer") << "no longer cut: every change is taken";
    // A short value is the field's own again.
    SetTextFieldValue(field, "short");
    EXPECT_EQ(TextFieldValue(field), "short");
    XtDestroyWidget(shell);
}

TEST_F(WidgetsTest, AttachmentArguments)
{
    Args args;
    // Negative sides are skipped; each side given adds an attachment and a position, in the order
    // left, top, right, bottom. With -1, 10, 90, -1 only top 10 and right 90 remain, which makes
    // four arguments.
    SetPosAttachments(args, -1, 10, 90, -1);
    ASSERT_EQ(args.Count(), 4u);
    EXPECT_STREQ(args.List()[0].name, XmNtopAttachment);
    EXPECT_EQ(args.List()[0].value, XmATTACH_POSITION);
    EXPECT_STREQ(args.List()[1].name, XmNtopPosition);
    EXPECT_EQ(args.List()[1].value, 10);
    EXPECT_STREQ(args.List()[2].name, XmNrightAttachment);
    EXPECT_STREQ(args.List()[3].name, XmNrightPosition);
    EXPECT_EQ(args.List()[3].value, 90);

    Args all;
    // Zero counts as a given side, so all four sides give eight arguments.
    SetPosAttachments(all, 0, 0, 0, 0);
    const char* names[] = {XmNleftAttachment, XmNleftPosition, XmNtopAttachment, XmNtopPosition,
                           XmNrightAttachment, XmNrightPosition, XmNbottomAttachment,
                           XmNbottomPosition};
    ASSERT_EQ(all.Count(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(all.List()[i].name, names[i]);

    // The label serves only as the target widget of the attachments.
    Widget label = AddLabel(MainWindowForm(), "Anchor");
    struct Case {
        void (*attach)(Args&, Widget, int);
        const char* attachment;
        const char* widget;
        const char* offset;
    };
    const Case cases[] = {
        {AttachTopWidget, XmNtopAttachment, XmNtopWidget, XmNtopOffset},
        {AttachBottomWidget, XmNbottomAttachment, XmNbottomWidget, XmNbottomOffset},
        {AttachLeftWidget, XmNleftAttachment, XmNleftWidget, XmNleftOffset},
        {AttachRightWidget, XmNrightAttachment, XmNrightWidget, XmNrightOffset},
    };
    for (const Case& c : cases) {
        Args side;
        c.attach(side, label, 7);
        ASSERT_EQ(side.Count(), 3u);
        EXPECT_STREQ(side.List()[0].name, c.attachment);
        EXPECT_EQ(side.List()[0].value, XmATTACH_WIDGET);
        EXPECT_STREQ(side.List()[1].name, c.widget);
        // The widget is stored as an XtArgVal, so it is compared as a cast pointer.
        EXPECT_EQ(side.List()[1].value, reinterpret_cast<XtArgVal>(label));
        EXPECT_STREQ(side.List()[2].name, c.offset);
        EXPECT_EQ(side.List()[2].value, 7);
    }
    XtDestroyWidget(label);
}

// ---------------------------------------------------------------- drag source

TEST_F(WidgetsTest, DragConversionCarriesTheDeviceIdOnly)
{
    Display* display = XtDisplay(AppShell);
    Widget label = AddLabel(MainWindowForm(), "SymLabel");
    // convert fills a convert callback struct for the named target atom, runs DragConvertProc with
    // the client data made by DragClientData(id), and returns the filled struct.
    auto convert = [&](const char* target, unsigned long id) {
        XmConvertCallbackStruct cs{};
        cs.reason = XmCR_OK;
        cs.target = XInternAtom(display, target, False);
        cs.status = XmCONVERT_DEFAULT;
        DragConvertProc(label, DragClientData(id), &cs);
        return cs;
    };
    // This check knows only device 12; it is installed globally and removed again with nullptr at
    // the end, because it lives on this test's stack.
    struct OnlyTwelve : DragDeviceCheck {
        bool Known(unsigned long id) override { return id == 12; }
    } check;
    SetDragDeviceCheck(&check);

    // The export targets are two 32-bit atoms, WIDGETID and then CLIENTDATA; the caller frees the
    // value with XtFree.
    XmConvertCallbackStruct targets = convert("_MOTIF_EXPORT_TARGETS", 12);
    ASSERT_EQ(targets.status, XmCONVERT_DONE);
    EXPECT_EQ(targets.type, XA_ATOM);
    EXPECT_EQ(targets.format, 32);
    ASSERT_EQ(targets.length, 2u);
    EXPECT_EQ(static_cast<Atom*>(targets.value)[0], XInternAtom(display, "WIDGETID", False));
    EXPECT_EQ(static_cast<Atom*>(targets.value)[1], XInternAtom(display, "CLIENTDATA", False));
    XtFree(static_cast<char*>(targets.value));

    XmConvertCallbackStruct widget = convert("WIDGETID", 12);
    ASSERT_EQ(widget.status, XmCONVERT_DONE);
    EXPECT_EQ(widget.length, 1u);
    // WIDGETID carries the label's X window id as one long.
    EXPECT_EQ(static_cast<long*>(widget.value)[0], static_cast<long>(XtWindow(label)))
        << "a server window id, not an address";
    XtFree(static_cast<char*>(widget.value));

    XmConvertCallbackStruct data = convert("CLIENTDATA", 12);
    ASSERT_EQ(data.status, XmCONVERT_DONE);
    EXPECT_EQ(data.type, XInternAtom(display, "CLIENTDATA", False));
    EXPECT_EQ(data.format, 32);
    ASSERT_EQ(data.length, 1u);
    // CLIENTDATA carries the device id, 12, as one 32-bit item typed CLIENTDATA.
    EXPECT_EQ(static_cast<long*>(data.value)[0], 12);
    XtFree(static_cast<char*>(data.value));
    // After its own conversion of 12, TakeOwnDragDevice(12) reports the drag as this program's
    // own.
    EXPECT_TRUE(TakeOwnDragDevice(12)) << "the drop sees our own drag's answer";

    // Device 13 is refused because the check knows only 12, and TakeOwnDragDevice(13) is then
    // false.
    EXPECT_EQ(convert("CLIENTDATA", 13).status, XmCONVERT_REFUSE) << "a device that is gone";
    EXPECT_FALSE(TakeOwnDragDevice(13));

    testing::internal::CaptureStdout();
    Atom other = XInternAtom(display, "STRING", False);
    // A target other than the two exported ones is refused, and "failed conversion" is printed on
    // stdout with the target's atom number.
    EXPECT_EQ(convert("STRING", 12).status, XmCONVERT_REFUSE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "failed conversion " + std::to_string(other) + "\n");
    SetDragDeviceCheck(nullptr);
    XtDestroyWidget(label);
}

// The new-device and properties dialog on a real display, opened through
// the main window's entries and the marked-device queue as the program does,
// typed into with real key presses; the added and changed devices in the
// views; screenshots of both pages.
#include "tests/display/harness.h"

#include <Xm/List.h>
#include <Xm/Notebook.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/queue.h"
#include "device/sysinfo_x.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "tests/unit/test_devices.h"
#include "ui/mainwin_x.h"
#include "ui/newdev.h"
#include "ui/newdev_x.h"
#include "ui/views_x.h"
#include "tests/display/pane_views.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

using namespace harness;

const char* const kDialog = "NewDevDialog_Shell.NewDevDialog_Form";

// The devices that the device list asked to check.
std::vector<DevicePtr> Checked;

Widget Dialog()
{
    return XtNameToWidget(AppShell, kDialog);
}

Widget W(const std::string& name)
{
    return Find("*" + name, Dialog());
}

bool DialogUp()
{
    Widget form = Dialog();
    return form && Managed(form) && Viewable(XtParent(form));
}

bool DialogDown()
{
    Widget form = Dialog();
    return form && !Managed(form);
}

std::string FieldText(const char* name)
{
    char* text = XmTextFieldGetString(W(name));
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

bool State(const char* toggle)
{
    return XmToggleButtonGetState(W(toggle));
}

// Types into a field as a user does: what it held is deleted first.
void Type(const char* field, const std::string& text)
{
    Widget w = W(field);
    FocusWidget(w);
    ASSERT_EQ(Xdotool({"key", "End"}), 0);
    if (std::size_t held = FieldText(field).size(); held > 0) {
        ASSERT_EQ(Xdotool({"key", "--repeat", std::to_string(held), "BackSpace"}), 0);
    }
    if (!text.empty()) {
        ASSERT_EQ(Xdotool({"type", "--delay", "5", "--", text}), 0);
    }
    Settle();
}

void PressReturn()
{
    ASSERT_EQ(Xdotool({"key", "Return"}), 0);
    Settle();
}

// The texts of the labels of that name in one column form of the detail
// view, in no particular order.
std::vector<std::string> DetailTexts(const char* column, const char* label)
{
    Widget col = XtNameToWidget(PaneViewNamed(DetailViewName).TopWidget, column);
    std::vector<std::string> texts;
    for (Widget child : harness::Children(col))
        if (std::string(XtName(child)) == label && XtIsManaged(child))
            texts.push_back(LabelText(child));
    return texts;
}

// The first line of a text resource, as a label shows it on top.
std::string FirstLine(const char* text)
{
    std::string s = text;
    return s.substr(0, s.find('\n'));
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The main window with its views, opened once; the queue and the dialog
// connected as main connects them, for each test; device checks are
// recorded, not sent.
class NewDevDialogTest : public ProgramStateTest {
protected:
    NewDevDialogTest() : ProgramStateTest(KeepState::kWindow) {}

    void SetUp() override
    {
        ProgramStateTest::SetUp();
        OpenMainWindow(700, 400);
        WireSysinfoBoxes();  // the toolkit's timer for the queue
        WireMarkedOperations();
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        ProgramSettings().AutoAlign = 0;
        Checked.clear();
        TestDeviceWork().requestSysinfo = [](const DevicePtr& d, std::string&, int) {
            Checked.push_back(d);
            return SysinfoResult::kFailed;
        };
    }
    void TearDown() override
    {
        if (Dialog() && Managed(Dialog()))
            NewDevCancel(nullptr, nullptr, nullptr);
        StartMarkedQueue(nullptr);
        Settle();
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        ProgramStateTest::TearDown();
    }

    // Chooses the Device menu's New entry and waits for the dialog.
    void OpenNew()
    {
        Call(Find("*Device_Menu.NewButton", MainWindowForm()), XmNactivateCallback);
        ASSERT_TRUE(PumpUntil(DialogUp));
    }

    static DevicePtr Listed(const std::string& name, const std::string& ip, bool marked = false)
    {
        DevicePtr d = TestDevice(name, ip);
        d->Marked = marked;
        AddDevice(d, false);
        return d;
    }

    // A listed device in state ok with what a check reported.
    static DevicePtr CheckedDevice()
    {
        DevicePtr d = CheckedTestDevice("Office", "192.168.7.2");
        d->Password = "abcde";
        d->Description = "first floor";
        d->Timeout = 4;
        AddDevice(d, false);
        d->CheckOnAdd = 1;  // (after adding: not checked now)
        return d;
    }
};

// Tab goes round the first page in reading order, reaching the check box,
// then the page's tab, OK and Cancel.
TEST_F(NewDevDialogTest, TabGoesRoundInReadingOrder)
{
    OpenNew();
    Widget form = Dialog();
    const std::vector<Widget> round = harness::TabRoundInReadingOrder(
        form, W("DescrInp"), {W("ButtonBox.OKButton"), W("ButtonBox.CancelButton")});
    EXPECT_EQ(harness::Names(round),
              (std::vector<std::string>{"IPButton", "PortButton", "IPInp", "TimeoutInp", "CheckButton", "PasswordInp",
                                        "DescrInp", "GeneralButton", "OKButton", "CancelButton"}));
    NewDevCancel(nullptr, nullptr, nullptr);
}

TEST_F(NewDevDialogTest, TypedDeviceIsAddedToTheCurrentGroupAndShown)
{
    DeviceGroup& branch = AddGroup(*RootGroup, "Branch", false);
    CurrGroup = &branch;
    OpenNew();
    Widget form = Dialog();

    // The whole layout is there, by name.
    for (const char* name :
         {"ButtonBox", "ButtonBox.OKButton", "ButtonBox.CancelButton", "BottomSep", "Notebook", "GeneralButton",
          "InfoButton", "GeneralContainer", "InfoContainer", "ConnFrame", "ConnForm", "GenFrame", "GenForm",
          "GenTitle", "ConnTitle", "InfoTitle", "GenLabel", "ConnLabel", "InfoLabel", "PasswordLab",
          "PasswordInp", "DescrLab", "DescrInp", "IPButton", "PortButton", "IPLab", "IPInp", "TimeoutLab",
          "TimeoutInp", "TimeoutLab2", "PortLab", "PortInp", "CheckButton", "InfoFrame", "InfoForm", "InfoBox",
          "InfoText", "InfoFooter", "InfoList"})
        ASSERT_NE(W(name), nullptr) << name;
    Dimension width = 0, height = 0;
    XtVaGetValues(form, XmNwidth, &width, XmNheight, &height, nullptr);
    EXPECT_EQ(width, 330);
    EXPECT_EQ(height, 420);
    unsigned char style = 0;
    Widget ok = nullptr, cancel = nullptr;
    XtVaGetValues(form, XmNdialogStyle, &style, XmNdefaultButton, &ok, XmNcancelButton, &cancel, nullptr);
    EXPECT_EQ(style, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    EXPECT_EQ(ok, W("ButtonBox.OKButton"));
    EXPECT_EQ(cancel, W("ButtonBox.CancelButton"));
    EXPECT_EQ(DialogTitle(form), AppRes.newdevtitle);
    EXPECT_FALSE(Managed(W("InfoButton")));
    EXPECT_FALSE(Managed(W("InfoContainer")));
    for (const char* label : {"GenTitle", "ConnTitle", "PasswordLab", "DescrLab", "IPButton", "PortButton",
                              "IPLab", "TimeoutLab", "TimeoutLab2", "CheckButton", "GeneralButton"})
        EXPECT_FALSE(LabelText(W(label)).empty()) << label;

    EXPECT_TRUE(State("IPButton"));
    EXPECT_FALSE(State("PortButton"));
    EXPECT_EQ(FieldText("TimeoutInp"), "10");
    EXPECT_FALSE(State("CheckButton"));

    Type("IPInp", "10.20.30.40");
    Type("PasswordInp", "pa ss");
    Type("DescrInp", "Branch router");
    Type("TimeoutInp", "7");
    EXPECT_EQ(FieldText("PasswordInp"), "*****");
    ClickWidget(W("CheckButton"));
    EXPECT_TRUE(State("CheckButton"));
    Screenshot(XtParent(form), "newdev_general");

    FocusWidget(W("IPInp"));
    PressReturn();  // the default button
    ASSERT_TRUE(PumpUntil(DialogDown));
    ASSERT_EQ(branch.Devices.size(), 1u);
    EXPECT_TRUE(RootGroup->Devices.empty());
    const DevicePtr& d = branch.Devices[0];
    EXPECT_EQ(d->IPAddress, "10.20.30.40");
    EXPECT_EQ(d->Port, "");
    EXPECT_EQ(d->Password, "pa ss");
    EXPECT_EQ(d->Description, "Branch router");
    EXPECT_EQ(d->Timeout, 7);
    EXPECT_EQ(d->CheckOnAdd, 1);
    ASSERT_EQ(Checked.size(), 1u);  // checked at once
    EXPECT_EQ(d->State, eDevState_Bad);  // nobody answered
    EXPECT_EQ(Checked[0], d);
    EXPECT_TRUE(d->ViewMask & 4);
    EXPECT_TRUE(Contains(DetailTexts("AddressForm", "AddrLabel"), "10.20.30.40"));
    EXPECT_TRUE(Contains(DetailTexts("DescrForm", "DescLabel"), "Branch router"));

    // The next opening starts afresh.
    Call(Find("*SymbolNewButton", MainWindowForm()), XmNactivateCallback);
    ASSERT_TRUE(PumpUntil(DialogUp));
    EXPECT_EQ(FieldText("IPInp"), "");
    EXPECT_EQ(FieldText("PortInp"), "");
    EXPECT_EQ(FieldText("DescrInp"), "");
    EXPECT_EQ(FieldText("PasswordInp"), "");
    EXPECT_EQ(FieldText("TimeoutInp"), "10");
    EXPECT_FALSE(State("CheckButton"));
    EXPECT_TRUE(State("IPButton"));
    EXPECT_EQ(DialogTitle(form), AppRes.newdevtitle);

    // Cancel adds nothing; nor does the window's close.
    Type("IPInp", "10.9.9.9");
    Call(W("ButtonBox.CancelButton"), XmNactivateCallback);
    ASSERT_TRUE(PumpUntil(DialogDown));
    OpenNew();
    EXPECT_EQ(FieldText("IPInp"), "");
    Type("IPInp", "10.9.9.9");
    SendDeleteWindow(XtParent(form));
    ASSERT_TRUE(PumpUntil(DialogDown));
    EXPECT_EQ(branch.Devices.size(), 1u);
    EXPECT_EQ(Checked.size(), 1u);

    // The close leaves the kept dialog able to open again.
    OpenNew();
    EXPECT_EQ(FieldText("IPInp"), "");
}

TEST_F(NewDevDialogTest, SerialAndBackKeepsWhatWasTypedAndOkStoresTheChosenConnection)
{
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "LAN");
        OpenNew();
        Type("IPInp", "10.1.1.1");
        Type("TimeoutInp", "12");
        ClickWidget(W("PortButton"));
        EXPECT_TRUE(State("PortButton"));
        EXPECT_FALSE(State("IPButton"));
        for (const char* name : {"IPLab", "IPInp", "TimeoutLab", "TimeoutInp", "TimeoutLab2"})
            EXPECT_FALSE(Managed(W(name))) << name;
        EXPECT_TRUE(Managed(W("PortLab")));
        EXPECT_TRUE(Managed(W("PortInp")));
        Type("PortInp", "/dev/ttyUSB3");
        if (!serial)
            Screenshot(XtParent(Dialog()), "newdev_serial");
        // Pressing the set toggle again keeps it set.
        ClickWidget(W("PortButton"));
        EXPECT_TRUE(State("PortButton"));

        ClickWidget(W("IPButton"));
        EXPECT_TRUE(State("IPButton"));
        EXPECT_FALSE(State("PortButton"));
        EXPECT_TRUE(Managed(W("IPInp")));
        EXPECT_FALSE(Managed(W("PortInp")));
        EXPECT_EQ(FieldText("IPInp"), "10.1.1.1");
        EXPECT_EQ(FieldText("TimeoutInp"), "12");
        EXPECT_EQ(FieldText("PortInp"), "/dev/ttyUSB3");
        if (serial)
            ClickWidget(W("PortButton"));
        Call(W("ButtonBox.OKButton"), XmNactivateCallback);
        ASSERT_TRUE(PumpUntil(DialogDown));
    }
    ASSERT_EQ(CurrGroup->Devices.size(), 2u);
    const DevicePtr& lan = CurrGroup->Devices[0];
    const DevicePtr& serial = CurrGroup->Devices[1];
    EXPECT_EQ(lan->IPAddress, "10.1.1.1");
    EXPECT_EQ(lan->Port, "");
    EXPECT_EQ(lan->Timeout, 12);
    EXPECT_EQ(serial->IPAddress, "");
    EXPECT_EQ(serial->Port, "/dev/ttyUSB3");
    EXPECT_TRUE(serial->IsSerial());
    EXPECT_TRUE(Contains(DetailTexts("AddressForm", "AddrLabel"), "10.1.1.1"));
    EXPECT_TRUE(Checked.empty());
}

TEST_F(NewDevDialogTest, RefusedEntriesRingTheBellAndKeepTheDialog)
{
    OpenNew();
    struct Case {
        const char* field;
        const char* text;
    };
    // Each refused entry, then one that is taken, in the same field.
    for (Case c : {Case{"TimeoutInp", "10a"}, Case{"TimeoutInp", "0"}, Case{"TimeoutInp", "-1"},
                   Case{"TimeoutInp", ""}, Case{"TimeoutInp", "10 "}, Case{"TimeoutInp", "429496730"}}) {
        SCOPED_TRACE(c.text);
        Type("IPInp", "10.0.0.9");
        Type(c.field, c.text);
        Call(W("ButtonBox.OKButton"), XmNactivateCallback);
        Settle();
        EXPECT_TRUE(DialogUp());
        EXPECT_EQ(FieldText(c.field), c.text);
    }
    Type("IPInp", "");
    Type("TimeoutInp", " 10");
    Call(W("ButtonBox.OKButton"), XmNactivateCallback);
    Settle();
    EXPECT_TRUE(DialogUp());  // no address
    ClickWidget(W("PortButton"));
    Call(W("ButtonBox.OKButton"), XmNactivateCallback);
    Settle();
    EXPECT_TRUE(DialogUp());  // no port
    EXPECT_TRUE(CurrGroup->Devices.empty());

    Type("PortInp", "/dev/ttyS4");
    Call(W("ButtonBox.OKButton"), XmNactivateCallback);
    ASSERT_TRUE(PumpUntil(DialogDown));
    ASSERT_EQ(CurrGroup->Devices.size(), 1u);
    EXPECT_EQ(CurrGroup->Devices[0]->Timeout, 10);
}

TEST_F(NewDevDialogTest, PropertiesShowTheRecordAndItsInformation)
{
    DevicePtr d = CheckedDevice();
    Start_NewDevice_Dialog(d);
    ASSERT_TRUE(PumpUntil(DialogUp));
    EXPECT_EQ(DialogTitle(Dialog()), FormatText(AppRes.proptitle, "Office"));
    EXPECT_EQ(FieldText("IPInp"), "192.168.7.2");
    EXPECT_EQ(FieldText("DescrInp"), "first floor");
    EXPECT_EQ(FieldText("PasswordInp"), "*****");
    EXPECT_EQ(FieldText("TimeoutInp"), "4");
    EXPECT_TRUE(State("CheckButton"));
    EXPECT_TRUE(State("IPButton"));
    EXPECT_TRUE(Managed(W("InfoButton")));
    EXPECT_TRUE(Managed(W("InfoContainer")));
    int page = 0;
    XtVaGetValues(W("Notebook"), XmNcurrentPageNumber, &page, nullptr);
    EXPECT_EQ(page, 1);

    // The information page: the lines of the record, a blank footer until a
    // line is chosen.
    Widget list = W("InfoList");
    int count = 0;
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    std::vector<std::string> lines = DeviceInfoLines(*d);
    ASSERT_EQ(count, 13);
    ASSERT_EQ(lines.size(), 13u);
    XmString* items = nullptr;
    XtVaGetValues(list, XmNitems, &items, nullptr);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(harness::XmText(items[i]), lines[static_cast<std::size_t>(i)]);
    EXPECT_EQ(LabelText(W("InfoFooter")), " ");
    ClickWidget(W("InfoButton"));
    XtVaGetValues(W("Notebook"), XmNcurrentPageNumber, &page, nullptr);
    EXPECT_EQ(page, 2);
    ASSERT_TRUE(PumpUntil([] { return Viewable(W("InfoList")); }));
    XmListSelectPos(list, 10, True);
    EXPECT_EQ(LabelText(W("InfoFooter")), FirstLine(AppRes.infofeatdstring));
    Dimension oneLine = 0, twoLines = 0;
    XtVaGetValues(W("InfoFooter"), XmNheight, &oneLine, nullptr);
    XmListSelectPos(list, 13, True);
    EXPECT_EQ(LabelText(W("InfoFooter")), FirstLine(AppRes.infoimgdstring));
    // A footer of two lines takes its room from the list.
    PumpUntil([&] {
        XtVaGetValues(W("InfoFooter"), XmNheight, &twoLines, nullptr);
        return twoLines > oneLine;
    });
    EXPECT_GT(twoLines, oneLine);
    Screenshot(XtParent(Dialog()), "newdev_information");

    // OK without a change keeps the password and the connection; the
    // check's information is cleared for the next check.
    Call(W("ButtonBox.OKButton"), XmNactivateCallback);
    ASSERT_TRUE(PumpUntil(DialogDown));
    EXPECT_EQ(d->Password, "abcde");
    EXPECT_EQ(d->Timeout, 4);
    EXPECT_EQ(d->IPAddress, "192.168.7.2");
    EXPECT_EQ(d->NameText(), "Office");
    EXPECT_TRUE(d->FirmVersion.empty());
    ASSERT_EQ(Checked.size(), 1u);  // its check flag is set
    EXPECT_EQ(d->State, eDevState_Bad);  // checked again: nobody answered

    // Not in state ok now: the page is there, its list empty; a serial
    // device opens on its port.  The page opened last is not kept.
    d->IPAddress.clear();
    d->Port = "/dev/ttyS0";
    Start_NewDevice_Dialog(d);
    ASSERT_TRUE(PumpUntil(DialogUp));
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    EXPECT_EQ(count, 0);
    XtVaGetValues(W("Notebook"), XmNcurrentPageNumber, &page, nullptr);
    EXPECT_EQ(page, 1);
    EXPECT_TRUE(State("PortButton"));
    EXPECT_EQ(FieldText("PortInp"), "/dev/ttyS0");
    EXPECT_EQ(FieldText("IPInp"), "");
    EXPECT_EQ(LabelText(W("InfoFooter")), " ");
}

TEST_F(NewDevDialogTest, ThreeMarkedDevicesOneAfterTheOther)
{
    DevicePtr a = Listed("a", "10.0.0.1", true);
    DevicePtr b = Listed("b", "10.0.0.2", true);
    Listed("x", "10.0.0.3", false);
    DevicePtr c = Listed("c", "10.0.0.4", true);
    UpdateSensitivity();
    Widget properties = Find("*Device_Menu.PropertiesButton", MainWindowForm());
    ASSERT_TRUE(Sensitive(properties));
    Call(properties, XmNactivateCallback);

    auto titleIs = [](const char* name) {
        return [name] { return DialogUp() && DialogTitle(Dialog()) == FormatText(AppRes.proptitle, name); };
    };
    ASSERT_TRUE(PumpUntil(titleIs("a")));
    Call(W("ButtonBox.CancelButton"), XmNactivateCallback);
    Call(W("ButtonBox.CancelButton"), XmNactivateCallback);  // a second press moves nothing
    ASSERT_TRUE(PumpUntil(titleIs("b")));
    Type("DescrInp", "changed");
    Call(W("ButtonBox.OKButton"), XmNactivateCallback);
    ASSERT_TRUE(PumpUntil(titleIs("c")));
    EXPECT_EQ(b->Description, "changed");
    EXPECT_TRUE(Contains(DetailTexts("DescrForm", "DescLabel"), "changed"));
    SendDeleteWindow(XtParent(Dialog()));
    ASSERT_TRUE(PumpUntil(DialogDown));
    Settle();
    EXPECT_FALSE(Managed(Dialog()));  // nothing after c
    EXPECT_FALSE(MarkedQueueBusy());
    EXPECT_EQ(a->Description, "");
    EXPECT_EQ(c->Description, "");
    EXPECT_TRUE(Checked.empty());
}

TEST_F(NewDevDialogTest, ErasedWhileUpTheDeviceIsLeftAloneAndTheBatchGoesOn)
{
    DevicePtr a = Listed("a", "10.0.0.1", true);
    DevicePtr b = Listed("b", "10.0.0.2", true);
    PropertiesOfMarked();
    ASSERT_TRUE(PumpUntil([] { return DialogUp(); }));
    RemoveDevice(a);
    Type("DescrInp", "gone");
    Call(W("ButtonBox.OKButton"), XmNactivateCallback);
    EXPECT_EQ(a->Description, "");
    ASSERT_TRUE(PumpUntil([] { return DialogUp() && DialogTitle(Dialog()) == FormatText(AppRes.proptitle, "b"); }));
    EXPECT_EQ(FieldText("DescrInp"), "");
}

}  // namespace

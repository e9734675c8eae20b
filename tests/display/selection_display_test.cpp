// The selection list and the selection buttons on the display, driven with
// real input: the option menu, the arrow's popup into the text field, free
// typing, a button of the radio box, and what OK then stores.
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"
#include "config/helpkey.h"
#include "tests/display/cfgview_driver.h"
#include "tests/display/config_fixture.h"

#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/fields/onoff.h"
#include "config/fields/entry.h"
#include "config/fields/radio.h"
#include "config/fields/sellist.h"
#include "device/options.h"
#include "device/writeconfig.h"
#include "tests/probe/engine_setup.h"
#include "tests/support/config_dialog_script.h"
#include "tests/unit/run_command.h"
#include "util/normalfont_x.h"
#include "util/help.h"
#include "util/nls.h"
#include "util/widgets_x.h"

namespace {

const std::string Data = ORTEL_TEST_DATA;

using cfgfixture::Slurp;

// Moves the real pointer to the middle of a widget or gadget.
void MoveTo(Widget w)
{
    Window child;
    int x = 0, y = 0;
    Dimension width = 0, height = 0;
    Position gx = 0, gy = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    if (!XtIsWidget(w))  // a gadget draws in its parent's window
        XtVaGetValues(w, XmNx, &gx, XmNy, &gy, nullptr);
    XTranslateCoordinates(XtDisplayOfObject(w), XtWindowOfObject(w), DefaultRootWindow(XtDisplayOfObject(w)), gx + width / 2,
                          gy + height / 2, &x, &y, &child);
    harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    harness::Settle();
}

// Clicks the middle of a widget with the real pointer.
void Click(Widget w)
{
    MoveTo(w);
    harness::Xdotool({"click", "1"});
    harness::Settle();
}

std::string TextOf(Widget input)
{
    char* s = XmTextFieldGetString(input);
    std::string text = s ? s : "";
    XtFree(s);
    return text;
}

class SelectionDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        cfgfixture::InstallConfigUi();
        ASSERT_TRUE(cfgfixture::LoadFixtureDevice(Data, Data + "/cfg/" + Config() + ".cfg", device));
        dialog = cfgfixture::ShowDialog(Data + "/dsc/" + Description() + ".DSC", device, written);
    }

    virtual std::string Config() const { return "selection-list"; }
    virtual std::string Description() const { return "selection-display"; }

    void TearDown() override
    {
        Destroy_Config_Dialog(std::move(dialog));
        DisplayTest::TearDown();
    }

    template <class Field>
    Field& FieldOf(const char* id)
    {
        ConfigField* f = FindConfigField(*dialog, MakeSNMPid(id), 1);
        EXPECT_NE(f, nullptr) << id;
        return dynamic_cast<Field&>(*f);
    }

    static Widget Child(const ConfigField& f, const char* path)
    {
        Widget top = FieldWidget(f);
        return top ? XtNameToWidget(top, path) : nullptr;
    }

    ProbeDevice device;
    std::unique_ptr<ConfigDialog> dialog;
    std::string written;
};

TEST_F(SelectionDisplayTest, WidgetsOfBothListFormsAndTheButtons)
{
    auto& option = FieldOf<SelListField>("1.7.1");
    auto& tree = FieldOf<SelListField>("1.7.23");
    auto& radio = FieldOf<RadioField>("1.8.2");
    EXPECT_EQ(XtName(FieldWidget(option)), std::string("Container"));
    ASSERT_NE(Child(option, "Label"), nullptr);
    Widget button = Child(option, "Button");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(XmIsRowColumn(button));
    Widget history = nullptr;
    XtVaGetValues(button, XmNmenuHistory, &history, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(XtName(history), std::string("Buttons"));
    EXPECT_EQ(harness::LabelText(history), "third");  // the stored 2

    ASSERT_NE(Child(tree, "Input"), nullptr);
    ASSERT_NE(Child(tree, "Button"), nullptr);
    EXPECT_EQ(TextOf(Child(tree, "Input")), "r2");
    // The rows of the tree's table become entries named by their texts.
    Widget menu = harness::Find("*Menu", Child(tree, "Button"));
    ASSERT_NE(menu, nullptr);
    for (const char* name : {"r1", "r2", "r5"})
        EXPECT_NE(XtNameToWidget(menu, name), nullptr) << name;

    // The radio box: the label and the long texts wrapped to the width.
    ASSERT_NE(Child(radio, "Label"), nullptr);
    ASSERT_NE(Child(radio, "Box"), nullptr);
    Widget first = Child(radio, "Box.Buttons");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(XmToggleButtonGetState(first));  // absent: the first button
    EXPECT_NE(harness::LabelText(Child(radio, "Label")), radio.Description);

    harness::Screenshot(cfgwidgets::DialogForm(*dialog), "selection-fields");
}

TEST_F(SelectionDisplayTest, PickTypeAndClickThenOK)
{
    auto& option = FieldOf<SelListField>("1.7.1");
    auto& tree = FieldOf<SelListField>("1.7.23");
    auto& typed = FieldOf<SelListField>("1.7.24");
    auto& radio = FieldOf<RadioField>("1.8.2");

    // The option menu: open it and pick the first entry.
    Click(XmOptionButtonGadget(Child(option, "Button")));
    Widget menu = harness::Find("*Menu", FieldWidget(option));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(menu); }));
    harness::Screenshot(XtParent(menu), "selection-list-option-menu");
    WidgetList entries = nullptr;
    Cardinal n = 0;
    XtVaGetValues(menu, XmNchildren, &entries, XmNnumChildren, &n, nullptr);
    ASSERT_EQ(n, 3u);
    // The click that posted the menu is over: the entry's click is one of
    // its own.
    harness::LetClickTimePass();
    Click(entries[0]);
    EXPECT_EQ(option.Current(), 0);
    EXPECT_TRUE(option.Changed());

    // The arrow posts its popup at the pointer; an entry goes into the text
    // field.
    Widget arrow = Child(tree, "Button");
    Widget popup = harness::Find("*Menu", arrow);
    ASSERT_NE(popup, nullptr);
    MoveTo(arrow);
    harness::Xdotool({"mousedown", "1"});
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(popup); }));
    harness::Screenshot(XtParent(popup), "selection-list-table-form-popup");
    MoveTo(XtNameToWidget(popup, "r5"));
    harness::Xdotool({"mouseup", "1"});
    harness::Settle();
    EXPECT_EQ(TextOf(Child(tree, "Input")), "r5");
    EXPECT_EQ(tree.GetActValProc(), "r5");

    // Free text.
    Widget input = Child(typed, "Input");
    Click(input);
    harness::Xdotool({"key", "End"});
    for (int i = 0; i < 12; ++i)
        harness::Xdotool({"key", "BackSpace"});
    harness::Xdotool({"type", "--delay", "20", "own text"});
    harness::Settle();
    EXPECT_EQ(typed.GetActValProc(), "own text");

    // A button of the radio box.
    WidgetList buttons = nullptr;
    XtVaGetValues(Child(radio, "Box"), XmNchildren, &buttons, XmNnumChildren, &n, nullptr);
    ASSERT_EQ(n, 3u);
    Click(buttons[2]);
    EXPECT_TRUE(radio.IsOn(2));
    EXPECT_FALSE(XmToggleButtonGetState(buttons[0]));

    ConfigDialogOK(*dialog);
    const std::string golden = Data + "/golden/display-selections.out";
    if (std::getenv("ORTEL_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(written, Slurp(golden));
}

TEST_F(SelectionDisplayTest, ReconfigWithTheSameWidthChangesNothing)
{
    auto& radio = FieldOf<RadioField>("1.8.2");
    Widget label = Child(radio, "Label");
    const int width = radio.LastWidth;
    ASSERT_GT(width, 0);
    const std::string wrapped = harness::LabelText(label);
    XmString marker = XmStringCreateLocalized(const_cast<char*>("marker"));
    XtVaSetValues(label, XmNlabelString, marker, nullptr);
    XmStringFree(marker);
    radio.ReconfigProc(width);
    EXPECT_EQ(harness::LabelText(label), "marker");
    radio.ReconfigProc(width + 100);
    EXPECT_NE(harness::LabelText(label), "marker");
    EXPECT_EQ(radio.LastWidth, width + 100);
    radio.ReconfigProc(width);
    EXPECT_EQ(harness::LabelText(label), wrapped);
}

TEST_F(SelectionDisplayTest, HelpKeyOnTheListsWidgets)
{
    auto& option = FieldOf<SelListField>("1.7.1");
    int shown = 0;
    {
        ScriptConfigDialogUi ui;
        ui.showHelp = [&](const std::string&, const std::string&) { ++shown; };
        // The key is taken on the option menu whether or not a topic exists.
        harness::FocusWidget(Child(option, "Button"));
        harness::Xdotool({"key", "F1"});
        harness::Settle();
    }
    EXPECT_EQ(option.Current(), 2);  // F1 chose nothing
}

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A list fed by 1,000 rows of the tree beside plain Motif making a popup
// menu of 1,000 push buttons, in the same run; filling again with the same
// rows keeps every entry.
TEST_F(SelectionDisplayTest, FillingAThousandRows)
{
    auto& tree = FieldOf<SelListField>("1.7.24");
    SNMPNode rows(*device.tree);
    for (int r = 1; r <= 1000; ++r) {
        const std::string name = "host-" + std::to_string(r);
        PutSNMPTree(rows, std::string_view(name), MakeSNMPid("1.9.1." + std::to_string(r) + ".1"));
    }
    double bare = 1e9, first = 1e9, again = 1e9;
    for (int round = 0; round < 3; ++round) {
        Widget parent = FieldWidget(tree);
        bare = std::min(bare, Seconds([&] {
            Widget menu = XmCreatePopupMenu(parent, const_cast<char*>("BareMenu"), nullptr, 0);
            for (int r = 1; r <= 1000; ++r) {
                const std::string name = "host-" + std::to_string(r);
                Widget b = XtVaCreateManagedWidget(name.c_str(), xmPushButtonWidgetClass, menu, nullptr);
                XmString label = XmStringCreateLocalized(const_cast<char*>(name.c_str()));
                XtVaSetValues(b, XmNlabelString, label, nullptr);
                XmStringFree(label);
            }
            XtDestroyWidget(XtParent(menu));
        }));
        harness::Settle();
        SNMPNode empty;
        tree.PrintProc(empty);
        std::vector<std::string> none;
        tree.AssignValProc(&none);
        first = std::min(first, Seconds([&] { tree.PrintProc(rows); }));
        ASSERT_EQ(tree.ItemCount(), 1000);
        again = std::min(again, Seconds([&] { tree.PrintProc(rows); }));
        EXPECT_EQ(tree.KeptByAssign(), 1000);
        harness::Settle();
    }
    std::printf("bare Motif %.4f s, first fill %.4f s (ratio %.2f), second fill %.5f s (%.3f of the first)\n", bare,
                first, first / bare, again, again / first);
    EXPECT_LT(again, first / 10);
    EXPECT_LT(first / bare, 3.0);  // the aim is 1.5; a loaded machine gets room
}

// ---- The on/off switch ---------------------------------------------------------------------

class SwitchDisplayTest : public SelectionDisplayTest {
protected:
    std::string Config() const override { return "onoff-switch"; }
    std::string Description() const override { return "onoff-display"; }
};

TEST_F(SwitchDisplayTest, ClicksRunTheChangeItemsAtOnceAndOKStoresThem)
{
    auto& toggle = FieldOf<ChkField>("1.9.20");
    auto& menu = FieldOf<ChkField>("1.9.23");
    auto& target = FieldOf<EntryField>("1.9.21");
    Widget button = FieldWidget(toggle);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(XtName(button), std::string("Button"));
    EXPECT_TRUE(XmIsToggleButton(button));
    EXPECT_FALSE(XmToggleButtonGetState(button));  // the stored 0
    Widget input = XtNameToWidget(FieldWidget(target), "Input");
    EXPECT_EQ(TextOf(input), "before");
    // The long labels are wrapped: the toggle's beside its indicator, the
    // option menu's in half the row.
    EXPECT_NE(harness::LabelText(button), toggle.Description);
    harness::Screenshot(cfgwidgets::DialogForm(*dialog), "onoff-switch-forms");

    Click(button);
    EXPECT_TRUE(XmToggleButtonGetState(button));
    EXPECT_EQ(TextOf(input), "switched on");  // at once, before OK
    Click(button);
    EXPECT_EQ(TextOf(input), "switched off");
    Click(button);

    // The option menu: its entries are named by their texts.
    Widget option = FieldWidget(menu);
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(XmIsRowColumn(option));
    Widget history = nullptr;
    XtVaGetValues(option, XmNmenuHistory, &history, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(XtName(history), std::string("twenty"));  // the stored 20
    Click(XmOptionButtonGadget(option));
    Widget pulldown = nullptr;
    XtVaGetValues(option, XmNsubMenuId, &pulldown, nullptr);
    ASSERT_NE(pulldown, nullptr);
    EXPECT_EQ(XtName(pulldown), std::string("Menu"));
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(pulldown); }));
    harness::Screenshot(XtParent(pulldown), "onoff-switch-option-menu");
    harness::LetClickTimePass();  // the posting click is over
    Click(XtNameToWidget(pulldown, "thirty"));
    EXPECT_EQ(menu.GetActValProc(), "thirty");
    EXPECT_EQ(TextOf(input), "thirty chosen");

    ConfigDialogOK(*dialog);
    const std::string golden = Data + "/golden/display-onoff-switch.out";
    if (std::getenv("ORTEL_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(written, Slurp(golden));
}

TEST_F(SwitchDisplayTest, HelpKeyReachesTheHook)
{
    auto& toggle = FieldOf<ChkField>("1.9.20");
    static const char name[] = "IDH_CFGHELP_902";
    static const char topic[] = "How the toggle works";
    LabLinks = {HelpLink{name, topic, 0}};
    std::string title, text;
    {
        ScriptConfigDialogUi ui;
        ui.showHelp = [&](const std::string& t, const std::string& x) {
            title = t;
            text = x;
        };
        harness::FocusWidget(FieldWidget(toggle));
        harness::Xdotool({"key", "F1"});
        harness::PumpUntil([&] { return !text.empty(); });
    }
    LabLinks.clear();
    EXPECT_EQ(title, toggle.Description);
    EXPECT_EQ(text, topic);
    EXPECT_EQ(toggle.GetChkIndex(), 0);  // the key did not switch it
}

// ---- ortel-cfgview, driven from outside --------------------------------------------------

using cfgview::ClickAt;

// What the viewer writes after the user's clicks and OK equals what the
// probe's configure writes for the same choices made by their texts.
class ViewerTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        harness::OpenAppWithMainForm();
    }
};

TEST_F(ViewerTest, ClicksWriteWhatTheProbeSets)
{
    Display* d = XtDisplay(AppShell);
    struct Case {
        const char* fixture;
        const char* config;
        std::vector<std::pair<int, int>> clicks;  // in the dialog
        const char* sets;
    } cases[] = {
        // The toggle (its target follows), then the buttons' third.
        {"onoff-display", "onoff-switch", {{20, 102}}, " --set 1.9.20=on"},
        {"selection-display", "selection-list", {{24, 346}}, " --set '1.8.2=always the second line'"},
    };
    for (const Case& c : cases) {
        const std::string device = " --dsc " + Data + "/dsc/" + c.fixture + ".DSC --sysinfo " + Data +
                                   "/sysinfo/r4100-dial.txt --config " + Data + "/cfg/" + c.config + ".cfg";
        const std::string expected =
            RunShell("env HOME=/nonexistent " + std::string(ORTEL_PROBE) + " configure" + device + " --userlevel 1" +
                     c.sets)
                .out;
        ASSERT_FALSE(expected.empty()) << c.fixture;
        cfgview::Viewer v = cfgview::StartViewer(d, ORTEL_CFGVIEW, device);
        ASSERT_NE(v.window, 0u) << c.fixture;
        for (auto [x, y] : c.clicks)
            ClickAt(v.window, x, y);
        ClickAt(v.window, 285, 531);  // OK
        EXPECT_EQ(cfgview::Wait(v), 0) << c.fixture;
        EXPECT_EQ(Slurp(v.out), expected) << c.fixture;
        std::remove(v.out.c_str());
    }
}

}  // namespace

// The table field on the display: the list table's push button, the static
// table's option menu whose row menu holds pictures and texts in two
// columns, the row dialog with the columns (made when a row is first
// opened, quickly), and the dialog's pop-down and destruction.
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"
#include "tests/display/config_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/fields/table.h"
#include "config/fields/table_x.h"
#include "config/fields/tablelist.h"
#include "config/fields/tablelist_x.h"
#include "device/options.h"
#include "tests/probe/engine_setup.h"
#include "util/normalfont_x.h"
#include "util/nls.h"
#include "util/widgets_x.h"

namespace {

const std::string Data = ORTEL_TEST_DATA;

void Click(Widget w)
{
    harness::ClickWidget(w);
}

using harness::Geometry;
using harness::GeometryOf;

class TableFieldDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        cfgfixture::InstallConfigUi();
        ASSERT_TRUE(cfgfixture::LoadFixtureDevice(Data, Data + "/cfg/tables.cfg", device_));
        dialog_ = cfgfixture::ShowDialog(Data + "/dsc/tables.DSC", device_, written_);
    }
    void TearDown() override
    {
        Destroy_Config_Dialog(std::move(dialog_));
        harness::Settle();
    }

    ConfigField& Table(const char* id) { return *FindConfigField(*dialog_, MakeSNMPid(id), 1); }

    ProbeDevice device_;
    std::unique_ptr<ConfigDialog> dialog_;
    std::string written_;
};

TEST_F(TableFieldDisplayTest, ListTableButtonAndItsHiddenRowDialog)
{
    ConfigField& routes = Table("1.11.1");
    Widget button = FieldWidget(routes);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(XtName(button), "Button");
    EXPECT_TRUE(harness::Viewable(button));
    EXPECT_EQ(harness::LabelText(button), "Three columns, four entry fields follow");
    // The row dialog and its columns are made when a row is first opened.
    EXPECT_EQ(cfgwidgets::RowDialog(routes), nullptr);
    for (const auto& column : routes.Columns)
        EXPECT_EQ(FieldWidget(*column), nullptr);
    // The control opens the list dialog, whose Add shows the row dialog;
    // that goes down with its Cancel and with the configuration dialog.
    Click(button);
    EXPECT_TRUE(AsTabField(routes).ListShown);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(cfgwidgets::ListDialog(routes)); }));
    harness::Settle();
    // The list's Add clicked with the real pointer: the first row dialog is
    // on the screen within 50 ms of the click.
    Widget add = harness::Find("ListForm.ListAddButton", cfgwidgets::ListDialog(routes));
    ASSERT_NE(add, nullptr);
    Position x = 0, y = 0;
    XtTranslateCoords(add, 5, 5, &x, &y);
    harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    harness::Settle();
    // The time of the click: when the button's release reaches the program.
    // From then on, the processor time of the program and the display
    // server is their work; what they wait for a processor is the machine's
    // load, not theirs, and is left out of the wall time too.
    static std::chrono::steady_clock::time_point clicked;
    static double waitedAtClick = 0;
    static double ranAtClick = 0;
    XtInsertEventHandler(
        add, ButtonReleaseMask, False,
        [](Widget, XtPointer, XEvent*, Boolean*) {
            waitedAtClick = harness::ProcessorWaitMs();
            ranAtClick = harness::ProcessorRunMs();
            clicked = std::chrono::steady_clock::now();
        },
        nullptr, XtListHead);
    // xdotool runs beside the program, which serves the display meanwhile
    // and looks at the screen as soon as it has handled the click.
    XSync(XtDisplay(add), False);
    const pid_t xdotool = fork();
    if (xdotool == 0) {
        execlp("xdotool", "xdotool", "click", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(xdotool, 0);
    Widget ok = nullptr;
    const bool shown = harness::PumpUntil([&] {
        Widget form = cfgwidgets::RowDialog(routes);
        ok = form ? XtNameToWidget(form, "SingleOKButton") : nullptr;
        return ok && harness::Viewable(ok);
    });
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count();
    const double ranMs = harness::ProcessorRunMs() - ranAtClick;
    const double loadMs = harness::ProcessorWaitMs() - waitedAtClick;
    waitpid(xdotool, nullptr, 0);
    ASSERT_TRUE(shown);
    std::printf("first row dialog on the screen %.1f ms after the click (%.1f ms processor, %.1f ms waiting for one)\n",
                wallMs, ranMs, loadMs);
    EXPECT_LT(ranMs, 50);
    // Nor does it wait for anything but the processor: not a timer, not a
    // round trip too many.
    EXPECT_LT(wallMs - loadMs, 1000);
    // The row dialog holds the three columns left of its buttons.
    Widget form = cfgwidgets::RowDialog(routes);
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(XtName(form), "SingleDialog_Form");
    EXPECT_EQ(harness::Find("SingleOKButton", form), ok);
    Widget cancel = harness::Find("SingleCancelButton", form);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(harness::LabelText(ok), "OK");
    EXPECT_EQ(harness::LabelText(cancel), "Cancel");
    for (const auto& column : routes.Columns)
        EXPECT_EQ(XtParent(FieldWidget(*column)), form);
    EXPECT_GE(GeometryOf(ok).x, GeometryOf(FieldWidget(*routes.Columns[0])).x + GeometryOf(FieldWidget(*routes.Columns[0])).width);
    EXPECT_EQ(GeometryOf(ok).width, GeometryOf(cancel).width);
    harness::Screenshot(form, "table-row-dialog");
    Click(cancel);
    EXPECT_FALSE(harness::Managed(form));
    AddTabListList(routes);
    EXPECT_TRUE(harness::Managed(form));
    EXPECT_EQ(cfgwidgets::RowDialog(routes), form);  // made once
    Popdown_Config_Dialog(*dialog_);
    EXPECT_FALSE(harness::Managed(form));
    EXPECT_FALSE(AsTabField(routes).ListShown);
    EXPECT_FALSE(harness::Managed(cfgwidgets::ListDialog(routes)));
}

TEST_F(TableFieldDisplayTest, StaticRowMenuShowsPicturesBesideTexts)
{
    Widget page = harness::Find("*ButtonBox.Static tables", cfgwidgets::DialogForm(*dialog_));
    ASSERT_NE(page, nullptr);
    Click(page);
    ConfigField& ports = Table("1.11.10");
    Widget activator = FieldWidget(ports);
    ASSERT_NE(activator, nullptr);
    EXPECT_STREQ(XtName(activator), "Activator");
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(activator); }));
    const std::vector<Widget> entries = cfgwidgets::RowMenuEntries(ports);
    ASSERT_EQ(entries.size(), 8u);  // four pictures, then four texts
    const std::vector<std::string> texts{"LAN ( b)", "ISDN", " (a)", "serial (a)"};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_STREQ(XtName(entries[k]), "Buttons");
        EXPECT_EQ(harness::LabelText(entries[4 + k]), texts[k]) << k;
        unsigned char type = 0;
        XtVaGetValues(entries[k], XmNlabelType, &type, nullptr);
        EXPECT_EQ(type, k == 2 ? XmSTRING : XmPIXMAP) << k;  // row 4 matches no pair
    }
    // Posted with the pointer: the pictures fill the first column, the
    // texts the second, row beside row.
    Click(XmOptionButtonGadget(activator));
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(entries[4]); }));
    harness::Settle();
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_LT(GeometryOf(entries[k]).x, GeometryOf(entries[4 + k]).x) << k;
        EXPECT_EQ(GeometryOf(entries[k]).y, GeometryOf(entries[4 + k]).y) << k;
    }
    harness::Screenshot(XtParent(entries[0]), "table-static-row-menu");
    ASSERT_EQ(harness::Xdotool({"key", "Escape"}), 0);
    EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(entries[4]); })) << "Escape left the menu posted";
    // A refill builds the menu from the new tree.
    auto tree = std::make_unique<SNMPNode>();
    ParseSNMPText("1.11.10.1.1 = 1\n", *tree, false);
    Fill_Config_Dialog(*dialog_, std::move(tree));
    const std::vector<Widget> after = cfgwidgets::RowMenuEntries(ports);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(harness::LabelText(after[1]), "ISDN (a)");
}

// Shown dialogs with tables made, filled, popped up and destroyed again and
// again: the row dialogs, menus and columns go with them.
TEST_F(TableFieldDisplayTest, CreateFillDestroyCycles)
{
    const std::string title = "gw-berlin";
    for (int cycle = 0; cycle < 100; ++cycle) {
        auto dialog = Create_Config_Dialog(Data + "/dsc/tables.DSC", device_.info.FeatureWord, device_.info.HwMask,
                                           true, false, &title);
        Fill_Config_Dialog(*dialog, std::make_unique<SNMPNode>(*device_.tree));
        if (cycle % 10 == 0) {
            Popup_Config_Dialog(*dialog);
            harness::Settle();
            ConfigField& routes = *FindConfigField(*dialog, MakeSNMPid("1.11.1"), 1);
            PopupListTable(routes);
            AddTabListList(routes);
            EXPECT_TRUE(harness::Managed(cfgwidgets::RowDialog(routes)));
        }
        Fill_Config_Dialog(*dialog, std::make_unique<SNMPNode>(*device_.tree));
        Destroy_Config_Dialog(std::move(dialog));
        harness::Settle();
    }
    EXPECT_TRUE(harness::Viewable(cfgwidgets::DialogForm(*dialog_)));
}

}  // namespace

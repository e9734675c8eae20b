// The table field on the display: the list table's push button, the static
// table's option menu whose row menu holds pictures and texts in two
// columns, the hidden row dialog with the columns, and the dialog's
// pop-down and destruction.
#include "tests/display/harness.h"
#include "tests/display/config_fixture.h"

#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <memory>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/table.h"
#include "config/table_x.h"
#include "config/tablelist.h"
#include "config/tablelist_x.h"
#include "device/options.h"
#include "tests/probe/engine_setup.h"
#include "util/normalfont.h"
#include "util/nls.h"
#include "util/widgets.h"

namespace {

const std::string Data = ORTEL_TEST_DATA;

void Click(Widget w)
{
    harness::ClickWidget(w);
    harness::Pump(150);
}

struct Geometry {
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
};
Geometry GeometryOf(Widget w)
{
    Geometry g;
    XtVaGetValues(w, XmNx, &g.x, XmNy, &g.y, XmNwidth, &g.width, XmNheight, &g.height, nullptr);
    return g;
}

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
        harness::Pump(100);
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
    // The row dialog holds the three columns left of its buttons, hidden.
    Widget form = TableRowDialog(routes);
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(XtName(form), "SingleDialog_Form");
    EXPECT_FALSE(harness::Managed(form));
    Widget ok = harness::Find("SingleOKButton", form);
    Widget cancel = harness::Find("SingleCancelButton", form);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(harness::LabelText(ok), "OK");
    EXPECT_EQ(harness::LabelText(cancel), "Cancel");
    for (const auto& column : routes.Columns)
        EXPECT_EQ(XtParent(FieldWidget(*column)), form);
    // The control opens the list dialog, whose Add shows the row dialog;
    // that goes down with its Cancel and with the configuration dialog.
    Click(button);
    EXPECT_FALSE(harness::Managed(form));
    EXPECT_TRUE(TabListShown(routes));
    AddTabListList(routes);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(ok); }));
    EXPECT_GE(GeometryOf(ok).x, GeometryOf(FieldWidget(*routes.Columns[0])).x + GeometryOf(FieldWidget(*routes.Columns[0])).width);
    EXPECT_EQ(GeometryOf(ok).width, GeometryOf(cancel).width);
    harness::Screenshot(form, "table-row-dialog");
    Click(cancel);
    EXPECT_FALSE(harness::Managed(form));
    AddTabListList(routes);
    EXPECT_TRUE(harness::Managed(form));
    Popdown_Config_Dialog(*dialog_);
    EXPECT_FALSE(harness::Managed(form));
    EXPECT_FALSE(TabListShown(routes));
    EXPECT_FALSE(harness::Managed(TableListDialog(routes)));
}

TEST_F(TableFieldDisplayTest, StaticRowMenuShowsPicturesBesideTexts)
{
    Widget page = harness::Find("*ButtonBox.Static tables", ConfigDialogForm(*dialog_));
    ASSERT_NE(page, nullptr);
    Click(page);
    ConfigField& ports = Table("1.11.10");
    Widget activator = FieldWidget(ports);
    ASSERT_NE(activator, nullptr);
    EXPECT_STREQ(XtName(activator), "Activator");
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(activator); }));
    const std::vector<Widget> entries = TableMenuEntries(ports);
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
    harness::Pump(200);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_LT(GeometryOf(entries[k]).x, GeometryOf(entries[4 + k]).x) << k;
        EXPECT_EQ(GeometryOf(entries[k]).y, GeometryOf(entries[4 + k]).y) << k;
    }
    harness::Screenshot(XtParent(entries[0]), "table-static-row-menu");
    ASSERT_EQ(harness::Xdotool({"key", "Escape"}), 0);
    harness::Pump(200);
    // A refill builds the menu from the new tree.
    auto tree = std::make_unique<SNMPNode>();
    ParseSNMPText("1.11.10.1.1 = 1\n", *tree, false);
    Fill_Config_Dialog(*dialog_, std::move(tree));
    const std::vector<Widget> after = TableMenuEntries(ports);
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
            harness::Pump(20);
            XtManageChild(TableRowDialog(*FindConfigField(*dialog, MakeSNMPid("1.11.1"), 1)));
        }
        Fill_Config_Dialog(*dialog, std::make_unique<SNMPNode>(*device_.tree));
        Destroy_Config_Dialog(std::move(dialog));
        harness::Pump(cycle % 10 == 0 ? 20 : 0);
    }
    EXPECT_TRUE(harness::Viewable(ConfigDialogForm(*dialog_)));
}

}  // namespace

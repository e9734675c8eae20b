// A table on a wizard page: its row dialog, made when a row is first
// opened, shows the columns laid out one below the other, left of its
// buttons, as a description dialog's table does.
#include "tests/display/harness.h"
#include "tests/display/config_fixture.h"
#include "tests/support/program_state.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/fieldview_x.h"
#include "config/fields/table_x.h"
#include "config/fields/tablelist.h"
#include "config/wizard_x.h"
#include "config/wizardrun.h"
#include "device/sysinfo.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

// Opens the routes wizard from a temporary library against device info parsed from a sysinfo file,
// moves to its first page and finds the table field there. It then opens the table's list, adds a
// row and checks the row dialog that this creates, column by column. SetUp builds the library
// folder from a symlinked description file and the wizard text and points the settings at it.
// TearDown destroys any wizard still open before removing that folder.
const std::string Data = ORTEL_TEST_DATA;

// One table of three columns, named 1 to 3; the test asserts exactly three.
const char* const kRoutesWizard =
    "WIZARD routes \"Routes\" * \"ORTEL R4100\"\n"
    "SECTION \"Routes\"\n"
    "STATIC_TEXT \"The routes of the site\"\n"
    "TABLE routes\n"
    "   DESCRIPTION \"Extra routes\"\n"
    "   NUM_COLUMNS 3\n"
    "ENTRYFIELD_TEXT 1\n"
    "   DESCRIPTION \"Name\", \"Name\"\n"
    "ENTRYFIELD_IPADDRESS 2\n"
    "   DESCRIPTION \"Network\", \"Network\"\n"
    "ENTRYFIELD_IPADDRESS 3\n"
    "   DESCRIPTION \"Gateway\", \"Gateway\"\n";

const char* const kConfig = "[ORTEL R4100] v4.21 / 12.03.2001\r\n"
                            "  1.2.1 = 192.168.10.1\r\n";

using harness::Geometry;
using harness::GeometryOf;

class WizardTableDisplayTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        cfgfixture::InstallConfigUi();
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // literal.
        char tmpl[] = "/tmp/ortel-wiztable-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_symlink(Data + "/wizrun/lib/router.DSC", dir_ + "/router.DSC");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before any wizard reads it.
        std::ofstream(dir_ + "/routes.WIZ") << kRoutesWizard;
        ProgramSettings().LibPath = dir_;
        ProgramSettings().LanguageName = "English";
    }
    void TearDown() override
    {
        // Wizards are destroyed first so that no dialog is left using the folder removed below.
        for (WizardRun* run : OpenWizardRuns())
            DestroyWizard(*run);
        harness::Pump(100);
        fs::remove_all(dir_);
        ProgramStateTest::TearDown();
    }

    std::string dir_;
};

TEST_F(WizardTableDisplayTest, RowDialogOfAPageTableLaysOutItsColumns)
{
    auto device = std::make_shared<InfoStruct>();
    SortDataIn(*device, cfgfixture::Slurp(Data + "/sysinfo/r4100-dial.txt"));
    // Static, so the captureless MakeView lambda can use it without capturing.
    static WizardBoxesX boxes;
    WizardRunSetup setup;
    setup.HostAddress = "192.168.10.99";
    setup.MakeView = [](WizardRun& run) { return boxes.MakeView(run); };
    setup.Finish = [](WizardRun&, const std::string&, WizardWriteDone) {};
    WizardRun* run = OpenWizard(device, kConfig, std::move(setup));
    ASSERT_NE(run, nullptr);
    run->Forward();
    ASSERT_EQ(run->State, 0);
    WizardPage* page = run->GetWizardPage(0);
    ASSERT_NE(page, nullptr);
    ConfigField* table = nullptr;
    for (const auto& f : page->Fields)
        if (f->Type == CfgTabField)
            table = f.get();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Columns.size(), 3u);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(FieldWidget(*table)); }));
    // The row dialog does not exist until a row is first opened.
    EXPECT_EQ(TableRowDialog(*table), nullptr);

    PopupListTable(*table);
    AddTabListList(*table);
    Widget form = TableRowDialog(*table);
    ASSERT_NE(form, nullptr);
    Widget ok = harness::Find("SingleOKButton", form);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(ok); }));
    // Pumping lets the dialog finish its layout before geometry is read.
    harness::Pump(100);
    // Each column shown, one below the other, left of the buttons, with
    // its label and input side by side.
    int below = -1;
    for (const auto& column : table->Columns) {
        Widget w = FieldWidget(*column);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(XtParent(w), form);
        EXPECT_TRUE(harness::Viewable(w)) << column->Description;
        const Geometry g = GeometryOf(w);
        EXPECT_GT(g.y, below) << column->Description;
        EXPECT_GT(g.width, 100) << column->Description;
        // Each column's right edge must not pass the OK button's left edge.
        EXPECT_LE(g.x + g.width, GeometryOf(ok).x) << column->Description;
        below = g.y + g.height - 1;
        Widget input = XtNameToWidget(w, "Input");
        ASSERT_NE(input, nullptr);
        EXPECT_TRUE(harness::Viewable(input));
    }
    harness::Screenshot(form, "wizard-table-row-dialog");
}

}  // namespace

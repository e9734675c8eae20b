// Wizard pages on the display.  A table on a page: its row dialog, made when
// a row is first opened, shows the columns laid out one below the other,
// left of its buttons, as a description dialog's table does.  A page taller
// than the dialog's room: its last field, out of view at first, is reached
// with the pointer on the scroll bar and with Tab from field to field, shows
// and takes what is typed; a page that fits has no scroll bar.
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"
#include "tests/display/config_fixture.h"
#include "tests/display/page_scroll.h"
#include "tests/support/program_state.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "config/fieldview_x.h"
#include "config/fields/table_x.h"
#include "config/fields/tablelist.h"
#include "config/fields/tablelist_x.h"
#include "util/table_x.h"
#include "config/wizard_x.h"
#include "config/wizardrun.h"
#include "device/sysinfo.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace fs = std::filesystem;

namespace {

const std::string Data = ORTEL_TEST_DATA;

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

class WizardPageDisplayTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        cfgfixture::InstallConfigUi();
        char tmpl[] = "/tmp/ortel-wizpage-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_symlink(Data + "/wizrun/lib/router.DSC", dir_ + "/router.DSC");
        ProgramSettings().LibPath = dir_;
        ProgramSettings().LanguageName = "English";
    }
    void TearDown() override
    {
        for (WizardRun* run : OpenWizardRuns())
            DestroyWizard(*run);
        harness::Settle();
        fs::remove_all(dir_);
        ProgramStateTest::TearDown();
    }

    // The library's one wizard for the router, its dialog up with the list;
    // Finish hands the final text to finish.
    WizardRun* Open(const std::string& wizard, WizardFinishProc finish = [](WizardRun&, const std::string&,
                                                                               WizardWriteDone) {})
    {
        std::ofstream(dir_ + "/page.WIZ") << wizard;
        auto device = std::make_shared<InfoStruct>();
        SortDataIn(*device, cfgfixture::Slurp(Data + "/sysinfo/r4100-dial.txt"));
        static WizardBoxesX boxes;
        WizardRunSetup setup;
        setup.HostAddress = "192.168.10.99";
        setup.MakeView = [](WizardRun& run) { return boxes.MakeView(run); };
        setup.Finish = std::move(finish);
        return OpenWizard(device, kConfig, std::move(setup));
    }

    std::string dir_;
};

TEST_F(WizardPageDisplayTest, RowDialogOfAPageTableLaysOutItsColumns)
{
    WizardRun* run = Open(kRoutesWizard);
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
    EXPECT_EQ(cfgwidgets::RowDialog(*table), nullptr);

    PopupListTable(*table);
    AddTabListList(*table);
    Widget form = cfgwidgets::RowDialog(*table);
    ASSERT_NE(form, nullptr);
    Widget ok = harness::Find("SingleOKButton", form);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(ok); }));
    harness::Settle();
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
        EXPECT_LE(g.x + g.width, GeometryOf(ok).x) << column->Description;
        below = g.y + g.height - 1;
        Widget input = XtNameToWidget(w, "Input");
        ASSERT_NE(input, nullptr);
        EXPECT_TRUE(harness::Viewable(input));
    }
    harness::Screenshot(form, "wizard-table-row-dialog");
}

// A wizard closed while its table's list and row dialogs are up, once the
// program has had the keyboard: the program goes on (the list passed the
// focus on while it was destroyed, and the toolkit touched a default button
// already gone, which ended the program).
TEST_F(WizardPageDisplayTest, ClosingTheWizardWithTheTableDialogsUpKeepsTheProgramAlive)
{
    // A wizard run to its end with the keyboard first, as a user does.
    std::string written;
    WizardRun* first = Open("WIZARD site \"Site\" * \"ORTEL R4100\"\n"
                            "SECTION \"Site\"\n"
                            "ENTRYFIELD_TEXT site\n   DESCRIPTION \"Site\"\n"
                            "ON_APPLY\nSET CONFIG.sysname WIZARD.site\n",
                            [&](WizardRun&, const std::string& text, WizardWriteDone) { written = text; });
    ASSERT_NE(first, nullptr);
    Widget firstForm = WizardForm(*first);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(firstForm); }));
    harness::ClickWidget(harness::Find("ForwButton", firstForm));
    ASSERT_TRUE(harness::PumpUntil([&] { return first->State == 0; }));
    harness::Settle();
    auto* site = dynamic_cast<XFieldView*>(first->GetWizardPage(0)->Fields.front()->View.get());
    ASSERT_NE(site, nullptr);
    harness::ClickWidget(site->FocusWidget());
    harness::Xdotool({"type", "--delay", "20", "hq"});
    harness::ClickWidget(harness::Find("ForwButton", firstForm));
    ASSERT_TRUE(harness::PumpUntil([&] { return !written.empty(); }));
    harness::Settle();

    WizardRun* run = Open(kRoutesWizard);
    ASSERT_NE(run, nullptr);
    Widget form = WizardForm(*run);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    harness::ClickWidget(harness::Find("ForwButton", form));
    ASSERT_TRUE(harness::PumpUntil([&] { return run->State == 0; }));
    ConfigField* table = nullptr;
    for (const auto& f : run->GetWizardPage(0)->Fields)
        if (f->Type == CfgTabField)
            table = f.get();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(FieldWidget(*table)); }));

    // The list dialog up and a row being added, as its button and Add do.
    PopupListTable(*table);
    AddTabListList(*table);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(cfgwidgets::RowDialog(*table)); }));
    harness::Settle();

    DestroyWizard(*run);
    harness::Settle();
    for (WizardRun* open : OpenWizardRuns())
        EXPECT_NE(open, run);
}

// ---- A page taller than the dialog ------------------------------------------------

using pagescroll::InView;
using pagescroll::ScrollBarsOf;
using pagescroll::ScrollerOf;

// A first page of two fields that fits, and a second of sixteen that does
// not; Finish writes the last field's text as the system name.
std::string TallWizard()
{
    std::string text = "WIZARD tall \"Tall page\" * \"ORTEL R4100\"\n"
                       "SECTION \"Short\"\n"
                       "ENTRYFIELD_TEXT site\n   DESCRIPTION \"Site\"\n"
                       "ENTRYFIELD_TEXT contact\n   DESCRIPTION \"Contact\"\n"
                       "SECTION \"Long\"\n";
    for (int k = 1; k <= 15; ++k)
        text += "ENTRYFIELD_TEXT line" + std::to_string(k) + "\n   DESCRIPTION \"Line " + std::to_string(k) + "\"\n";
    return text + "ENTRYFIELD_TEXT remark\n   DESCRIPTION \"Remark\"\n"
                  "ON_APPLY\nSET CONFIG.sysname WIZARD.remark\n";
}

class TallWizardPage : public WizardPageDisplayTest {
protected:
    // The dialog up, then the Forward button pressed with the pointer until
    // the page of that index shows.
    void ForwardTo(int page, const std::string& wizard = TallWizard())
    {
        run_ = Open(wizard, [this](WizardRun&, const std::string& text, WizardWriteDone) { written_ = text; });
        ASSERT_NE(run_, nullptr);
        Widget form = WizardForm(*run_);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
        Widget forward = harness::Find("ForwButton", form);
        for (int state = 0; state <= page; ++state) {
            harness::ClickWidget(forward);
            ASSERT_TRUE(harness::PumpUntil([&] { return run_->State == state; })) << "page " << state;
        }
        Widget area = static_cast<Widget>(run_->GetWizardPage(page)->HostWidget);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(area); }));
        harness::Settle();
    }
    WizardPage& Page() { return *run_->GetWizardPage(run_->State); }
    static Widget Input(const ConfigField& field)
    {
        auto* view = dynamic_cast<XFieldView*>(field.View.get());
        return view ? view->FocusWidget() : nullptr;
    }
    // Finish with the pointer; the final text's system name.
    std::string FinishedName()
    {
        harness::ClickWidget(harness::Find("ForwButton", WizardForm(*run_)));
        harness::PumpUntil([&] { return !written_.empty(); });
        const auto at = written_.find("1.1.1 = ");
        return at == std::string::npos ? "(none)" : written_.substr(at + 8, written_.find("\r\n", at) - at - 8);
    }

    WizardRun* run_ = nullptr;
    std::string written_;
};

TEST_F(TallWizardPage, APageThatFitsHasNoScrollBarAndATallOneScrollsWithThePointer)
{
    ForwardTo(0);
    ASSERT_EQ(Page().Fields.size(), 2u);
    Widget shortPage = ScrollerOf(static_cast<Widget>(Page().HostWidget));
    ASSERT_NE(shortPage, nullptr);
    EXPECT_EQ(ScrollBarsOf(shortPage), 0);
    for (const auto& field : Page().Fields)
        EXPECT_TRUE(InView(FieldWidget(*field), shortPage)) << field->LabelText();
    harness::Screenshot(WizardForm(*run_), "wizard-page-that-fits");

    harness::ClickWidget(harness::Find("ForwButton", WizardForm(*run_)));
    ASSERT_TRUE(harness::PumpUntil([&] { return run_->State == 1; }));
    const ConfigField& last = *Page().Fields.back();
    ASSERT_EQ(last.LabelText(), "Remark");
    Widget lastWidget = FieldWidget(last);
    Widget scroller = ScrollerOf(lastWidget);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(scroller, shortPage);
    auto bar = [scroller] {
        Widget b = nullptr;
        XtVaGetValues(scroller, XmNverticalScrollBar, &b, nullptr);
        return b;
    };
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(bar()); })) << "the tall page shows no scroll bar";
    EXPECT_EQ(ScrollBarsOf(scroller), 1);
    EXPECT_EQ(ScrollBarsOf(shortPage), 0) << "the page that fits made one later";
    EXPECT_FALSE(InView(lastWidget, scroller)) << "the page fits: the test shows nothing";
    EXPECT_TRUE(InView(FieldWidget(*Page().Fields.front()), scroller));

    pagescroll::ScrollByPointer(scroller, lastWidget);
    ASSERT_TRUE(InView(lastWidget, scroller)) << "the pointer never brought the last field into view";
    EXPECT_TRUE(harness::Viewable(lastWidget));
    EXPECT_FALSE(InView(FieldWidget(*Page().Fields.front()), scroller));
    harness::ClickWidget(Input(last));
    harness::Xdotool({"type", "--delay", "20", "by-pointer"});
    EXPECT_TRUE(harness::PumpUntil([&] { return TextFieldValue(Input(last)) == "by-pointer"; }))
        << TextFieldValue(Input(last));
    harness::Screenshot(WizardForm(*run_), "wizard-tall-page-by-pointer");
    EXPECT_EQ(FinishedName(), "by-pointer");
}

TEST_F(TallWizardPage, TabReachesAndShowsTheLastFieldOfATallPage)
{
    ForwardTo(1);
    const ConfigField& first = *Page().Fields.front();
    const ConfigField& last = *Page().Fields.back();
    Widget lastInput = Input(last);
    ASSERT_TRUE(Input(first) && lastInput);
    Widget scroller = ScrollerOf(lastInput);
    harness::FocusWidget(Input(first));
    EXPECT_FALSE(InView(lastInput, scroller)) << "the page fits: the test shows nothing";
    for (int tab = 0; tab < 40 && XmGetFocusWidget(lastInput) != lastInput; ++tab) {
        const Widget before = XmGetFocusWidget(lastInput);
        harness::Xdotool({"key", "Tab"});
        harness::PumpUntil([&] { return XmGetFocusWidget(lastInput) != before; });
    }
    ASSERT_EQ(XmGetFocusWidget(lastInput), lastInput) << "Tab never reached the last field";
    harness::Settle();
    EXPECT_TRUE(InView(lastInput, scroller));
    harness::Xdotool({"type", "--delay", "20", "by-keys"});
    EXPECT_TRUE(harness::PumpUntil([&] { return TextFieldValue(lastInput) == "by-keys"; })) << TextFieldValue(lastInput);
    harness::Screenshot(WizardForm(*run_), "wizard-tall-page-by-keys");

    // And back up to the first with Shift+Tab, shown again.
    for (int tab = 0; tab < 40 && XmGetFocusWidget(lastInput) != Input(first); ++tab) {
        const Widget before = XmGetFocusWidget(lastInput);
        harness::Xdotool({"key", "shift+Tab"});
        harness::PumpUntil([&] { return XmGetFocusWidget(lastInput) != before; });
    }
    ASSERT_EQ(XmGetFocusWidget(lastInput), Input(first)) << "Shift+Tab never reached the first field";
    harness::Settle();
    EXPECT_TRUE(InView(Input(first), scroller));
    EXPECT_FALSE(InView(lastInput, scroller));
    EXPECT_EQ(FinishedName(), "by-keys");
}

// Tab reaches every input, check box and button of a wizard page, in
// reading order with the buttons last.
TEST_F(TallWizardPage, TabReachesTheCheckBoxAndTheButtonsOfAPage)
{
    ForwardTo(0, "WIZARD keys \"Keys\" * \"ORTEL R4100\"\n"
                 "SECTION \"Site\"\n"
                 "ENTRYFIELD_TEXT site\n   DESCRIPTION \"Site\"\n"
                 "ONOFF_SWITCH callback\n   DESCRIPTION \"Call back\"\n"
                 "ENTRYFIELD_TEXT phone\n   DESCRIPTION \"Phone\"\n"
                 "ON_APPLY\nSET CONFIG.sysname WIZARD.site\n");
    Widget form = WizardForm(*run_);
    std::vector<Widget> buttons;
    for (const char* button : {"BackButton", "ForwButton", "CancelButton"})
        if (harness::Sensitive(harness::Find(button, form)))  // Back is off on the first page
            buttons.push_back(harness::Find(button, form));
    // In reading order, the buttons last.
    const std::vector<Widget> round = harness::TabRoundInReadingOrder(form, Input(*Page().Fields.front()), buttons);
    const std::set<Widget> seen(round.begin(), round.end());
    for (const auto& field : Page().Fields) {
        if (Input(*field)) {
            EXPECT_TRUE(seen.count(Input(*field))) << field->LabelText();
        }
    }
    for (const char* button : {"BackButton", "ForwButton", "CancelButton"}) {
        Widget w = harness::Find(button, form);
        if (harness::Sensitive(w)) {  // Back is off on the first page
            EXPECT_TRUE(seen.count(w)) << button;
        }
    }
}

}  // namespace

// The configuration dialog on the display: pages, sliders, OK and Cancel,
// the simple-level warning, an invalid field, the progress box; and the
// dialog of ortel-cfgview driven from outside.
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"
#include "config/helpkey.h"
#include "tests/display/cfgview_driver.h"
#include "tests/display/config_fixture.h"

#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/confedit.h"
#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/fields/slider.h"
#include "config/fields/table_x.h"
#include "config/fields/tablelist_x.h"
#include "device/conftransfer.h"
#include "device/writeconfig.h"
#include "tests/e2e/xwindows.h"
#include "tests/probe/engine_setup.h"
#include "tests/support/config_dialog_script.h"
#include "tests/support/program_state.h"
#include "tests/support/step_clock.h"
#include "tests/unit/conftransfer_script.h"
#include "tests/unit/run_command.h"
#include "util/help.h"
#include "util/helpview_x.h"
#include "tests/display/help_widgets.h"
#include "util/normalfont_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

// Root of every fixture path below (descriptions, sysinfo texts, configurations, saved files and
// samples), fixed when the tests are built.
const std::string Data = ORTEL_TEST_DATA;

using cfgfixture::Slurp;

// Runs a command line and gives its standard output.
std::string Output(const std::string& command)
{
    // Only the standard output is kept; the command's exit status is not looked at here, so a
    // failing command shows up as a mismatch in the comparison that uses its output.
    return RunShell(command).out;
}

// Starts with a space because it is appended directly after "configure" here and after the program
// path in cfgview::StartViewer, which puts no space of its own between the two.
const std::string Device = " --dsc " + Data + "/dsc/router-full.DSC --sysinfo " + Data +
                           "/sysinfo/r4100-dial.txt --config " + Data + "/cfg/router-full.cfg";

// The bytes ortel-probe configure prints for the same device at user level 1, the reference every
// OK of the dialog is compared with; each option in `sets` must begin with a space, as in " --set
// 1.2.9=12".
std::string Configure(const std::string& sets = "")
{
    return Output("env HOME=/nonexistent " + std::string(ORTEL_PROBE) + " configure" + Device + " --userlevel 1" + sets);
}

// Clicks the middle of a widget with the real pointer.
void Click(Widget w)
{
    // The widget's middle is turned into root coordinates because xdotool's mousemove without
    // --window takes screen positions; a 100 x 30 button gives the point 50, 15 of its window.
    // `child` is only an output the call requires.
    Window child;
    int x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), width / 2, height / 2, &x, &y,
                          &child);
    harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    // The pointer events are handled before returning, so a caller can check the state the click
    // caused.
    harness::Settle();
}

// Each test starts from the program state the base class sets up, with the configuration UI
// installed and `device` loaded from router-full.cfg; a device that does not load ends the test in
// SetUp.
class ConfigDialogTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        cfgfixture::InstallConfigUi();
        ASSERT_TRUE(cfgfixture::LoadFixtureDevice(Data, Data + "/cfg/router-full.cfg", device));
    }

    // The dialog is created but not popped up; most tests call Popup_Config_Dialog themselves. The
    // title is passed by pointer and must stay alive until the dialog has taken it; the viewer
    // tests wait for the window titled "Configuration - gw-berlin".
    std::unique_ptr<ConfigDialog> Open(const std::string& dsc = Data + "/dsc/router-full.DSC")
    {
        const std::string title = "gw-berlin";
        auto dialog = Create_Config_Dialog(dsc, device.info.FeatureWord, device.info.HwMask, true, false, &title);
        // Both handlers capture the fixture, so every dialog from Open has to be destroyed before
        // the test ends. OK stores the configuration text made from the dialog's tree, which the
        // tests compare with Configure().
        dialog->OKProc = [this](ConfigDialog& d) { written = WriteConfigText(device.info, *d.SNMPTree); };
        dialog->CancelProc = [this](ConfigDialog&) { ++cancelled; };
        // The dialog is filled from a new node made from the device's tree rather than the tree
        // itself.
        Fill_Config_Dialog(*dialog, std::make_unique<SNMPNode>(*device.tree));
        return dialog;
    }

    Widget Form(ConfigDialog& d) { return cfgwidgets::DialogForm(d); }

    // The shipped description of a sample type ("r3100", "a240") filled
    // with the sample device's configuration, shown; nullptr when the
    // sample cannot be read.
    static std::unique_ptr<ConfigDialog> OpenSample(const std::string& type)
    {
        // Unlike Open, the sample's own device is used and the dialog comes already popped up.
        // LoadDevice returning anything but 0 gives nullptr.
        ProbeDevice sample;
        EngineArgs args;
        args.sysinfo = Data + "/samples/" + type + ".sysinfo";
        args.config = Data + "/samples/" + type + ".cfg";
        if (LoadDevice(args, sample) != 0)
            return nullptr;
        // "r3100" takes R3100.DSC; any other type name takes A240.DSC. The sample's name doubles
        // as the dialog's title.
        const std::string dsc = std::string(ORTEL_SHARE_DIR) + "/library/" + (type == "r3100" ? "R3100.DSC" : "A240.DSC");
        auto dialog = Create_Config_Dialog(dsc, sample.info.FeatureWord, sample.info.HwMask, true, false, &type);
        Fill_Config_Dialog(*dialog, std::make_unique<SNMPNode>(*sample.tree));
        Popup_Config_Dialog(*dialog);
        return dialog;
    }

    // entry-fields.DSC's first field takes half a row with a long label: its
    // input gets room only in a dialog wider than the 460 pixels it opens
    // with once the scroll bar takes its part (the user widens it so).
    static void Widen(Widget form)
    {
        // The shell that holds the form and the form itself both get the new width, and the events
        // are handled before returning, so the fields are laid out anew before a test types into
        // them.
        XtVaSetValues(XtParent(form), XmNwidth, 540, nullptr);
        XtVaSetValues(form, XmNwidth, 540, nullptr);
        harness::Settle();
    }

    // The managed children of w that are named name.
    static std::vector<Widget> Managed(Widget w, const char* name)
    {
        // Only direct children are looked at, and unmanaged ones are skipped: that is how the
        // tests count the class and section pages actually shown, since the pages not shown stay
        // unmanaged.
        std::vector<Widget> found;
        for (Widget child : harness::Children(w))
            if (XtIsManaged(child) && std::string(XtName(child)) == name)
                found.push_back(child);
        return found;
    }

    // Loaded once per test in SetUp; Open and Configure both describe this device.
    ProbeDevice device;
    // Set by the dialog's OK handler; tests clear it when they need to see the output of a later
    // OK alone.
    std::string written;
    int cancelled = 0;
};

TEST_F(ConfigDialogTest, OneClassPageAndOneSectionPageAtATime)
{
    auto dialog = Open();
    Popup_Config_Dialog(*dialog);
    Widget form = Form(*dialog);
    // Counting before the form is viewable could see pages that are not yet managed.
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    // The form's managed "Container" children are the class pages; each one shows its sections as
    // "PageScroller" children.
    auto classes = Managed(form, "Container");
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(Managed(classes[0], "PageScroller").size(), 1u);
    harness::Screenshot(form, "config-dialog-system");

    // Another section by its toggle, clicked.
    Widget lan = harness::Find("*ButtonBox.LAN", form);
    // A click with the real pointer runs the toggle's own event handling, which a direct callback
    // call would bypass; the test then waits for the toggle to report its set state.
    Click(lan);
    EXPECT_TRUE(harness::PumpUntil([&] { return XmToggleButtonGetState(lan); }));
    auto pages = Managed(classes[0], "PageScroller");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(harness::Viewable(harness::Find("*Scale", pages[0])));
    harness::Screenshot(form, "config-dialog-lan-sliders");

    // Another class from the option menu.
    Widget expert = harness::Find("*SelMenu.Expert settings", form);
    // The option menu entry is activated by calling its callback directly, since the menu's
    // pulldown is not opened.
    harness::Call(expert, XmNactivateCallback);
    harness::Settle();
    classes = Managed(form, "Container");
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(Managed(classes[0], "PageScroller").size(), 1u);
    harness::Screenshot(form, "config-dialog-expert");
    Destroy_Config_Dialog(std::move(dialog));
}

// The page a section shows has its layout as soon as it is there, before
// any event is handled: the fields' form as wide as the visible area, and
// the scroll bar shown exactly when the fields are taller than it.  So for
// the page shown when the dialog comes up and for each page its toggle
// shows afterwards.
TEST_F(ConfigDialogTest, ASectionPageIsLaidOutForItsVisibleAreaTheMomentItIsShown)
{
    auto dialog = Open();
    Popup_Config_Dialog(*dialog);
    Widget form = Form(*dialog);
    auto classes = Managed(form, "Container");
    ASSERT_EQ(classes.size(), 1u);
    // An ASSERT inside this lambda only leaves the lambda, so a failed check for one section still
    // lets the loop go on to the next toggle. The bar must be managed exactly when the fields'
    // form is taller than the clip window: fields 700 high in a view 400 high need it, 300 high do
    // not.
    auto fitted = [&](const std::string& section) {
        auto pages = Managed(classes[0], "PageScroller");
        ASSERT_EQ(pages.size(), 1u) << section;
        Widget view = XtNameToWidget(pages[0], "ClipWindow");
        Widget fields = view ? XtNameToWidget(view, "Container") : nullptr;
        ASSERT_TRUE(fields) << section;
        EXPECT_EQ(fields->core.width, view->core.width) << section;
        Widget bar = XtNameToWidget(pages[0], "VertScrollBar");
        EXPECT_EQ(bar && XtIsManaged(bar), fields->core.height > view->core.height) << section;
    };
    fitted("the first");
    const std::vector<Widget> toggles = harness::Children(harness::Find("*ButtonBox", classes[0]));
    ASSERT_GE(toggles.size(), 3u);
    // Each toggle is switched with its callbacks run (the last argument True) and the layout is
    // checked at once, with no event handled in between; with three toggles, the first page is
    // checked above, then those of toggles[1] and toggles[2].
    for (std::size_t i = 1; i < toggles.size(); ++i) {
        XmToggleButtonSetState(toggles[i - 1], False, True);
        XmToggleButtonSetState(toggles[i], True, True);
        fitted(XtName(toggles[i]));
    }
    Destroy_Config_Dialog(std::move(dialog));
}

TEST_F(ConfigDialogTest, OkGivesTheBytesOfConfigureAndASliderMovedByKeys)
{
    auto dialog = Open();
    Popup_Config_Dialog(*dialog);
    Widget form = Form(*dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    harness::Call(harness::Find("*OKButton", form), XmNactivateCallback);
    // The dialog, untouched, must write exactly the bytes the command line tool prints for the
    // same device.
    EXPECT_EQ(written, Configure());

    // The pool slider: three steps to the right with the keyboard.
    written.clear();
    Click(harness::Find("*ButtonBox.LAN", form));
    auto* pool = dynamic_cast<ScaleField*>(FindConfigField(*dialog, MakeSNMPid("1.2.9"), 1));
    ASSERT_NE(pool, nullptr);
    Widget bar = harness::Find("*Scale", FieldWidget(*pool));
    harness::FocusWidget(bar);
    // Three Right keys must move the slider by three steps: from Position 10 with Step 1 to 13.
    // The expected output then asks configure for the value that position stands for, by the
    // field's own ValueOf.
    const int before = pool->Position;
    for (int i = 0; i < 3; ++i)
        harness::Xdotool({"key", "Right"});
    EXPECT_TRUE(harness::PumpUntil([&] { return pool->Position == before + 3 * pool->Step; }));
    harness::Call(harness::Find("*OKButton", form), XmNactivateCallback);
    EXPECT_EQ(written, Configure(" --set 1.2.9=" + std::to_string(pool->ValueOf(before + 3 * pool->Step))));
    Destroy_Config_Dialog(std::move(dialog));
}

// The root coordinates of a point of a widget.
void RootPoint(Widget w, int x, int y, int& rootX, int& rootY)
{
    Window child;
    // Works for points outside the widget too, since it only shifts them by the window's offset;
    // the drag below uses points 40 pixels beyond either end.
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), x, y, &rootX, &rootY, &child);
}

// Every slider shows the value its bar stands for beside it, as the field
// writes it: moved by the keyboard to both ends and one step, and dragged
// with the pointer past both ends (the number follows while the button is
// held).  A plain range, a reversed one and one wider than the bar's units.
TEST_F(ConfigDialogTest, EverySliderShowsItsValueAtBothEndsByKeysAndPointer)
{
    // The process id in the name keeps parallel runs from writing each other's description.
    const std::string dsc = (std::filesystem::temp_directory_path() /
                             ("sliders." + std::to_string(getpid()) + ".DSC")).string();
    {
        // The stream is closed at the end of this block, so the whole description is on disk
        // before Open reads it; the file is removed right after Open. The three sliders are a
        // plain range, a reversed one (600 to 10 in steps of 10) and one of four billion units.
        std::ofstream out(dsc);
        out << "VERSION \"ORTEL R4100 4.2\"\nSECTION \"Sliders\"\n"
               "NUMERIC_SLIDER 1.10.1\n   DESCRIPTION \"Logout after minutes\"\n   RANGE_MIN 1\n   RANGE_MAX 60\n"
               "   DEFAULT_VALUE 10\n"
               "NUMERIC_SLIDER 1.10.2\n   DESCRIPTION \"Idle seconds\"\n   RANGE_MIN 600\n   RANGE_MAX 10\n"
               "   STEP 10\n   DEFAULT_VALUE 120\n"
               "NUMERIC_SLIDER 1.10.3\n   DESCRIPTION \"Offset\"\n   RANGE_MIN -2000000000\n"
               "   RANGE_MAX 2000000000\n   STEP 1\n";
    }
    auto dialog = Open(dsc);
    std::filesystem::remove(dsc);
    Popup_Config_Dialog(*dialog);
    Widget form = Form(*dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    harness::Screenshot(form, "config-dialog-slider-values");
    for (const char* id : {"1.10.1", "1.10.2", "1.10.3"}) {
        SCOPED_TRACE(id);
        auto* slider = dynamic_cast<ScaleField*>(FindConfigField(*dialog, MakeSNMPid(id), 1));
        ASSERT_NE(slider, nullptr);
        Widget bar = harness::Find("*Scale", FieldWidget(*slider));
        Widget value = harness::Find("*Value", FieldWidget(*slider));
        ASSERT_TRUE(harness::Viewable(value));
        EXPECT_EQ(harness::LabelText(value), slider->GetActValProc());
        // The texts expected at the bar's two ends come from the field's own mapping of Min and
        // Max, so the reversed range needs no case of its own.
        const std::string left = std::to_string(slider->ValueOf(slider->Min));
        const std::string right = std::to_string(slider->ValueOf(slider->Max));
        // True only when the label reaches the text within the wait and the field's value agrees
        // with it, so label and field are checked together.
        auto shows = [&](const std::string& text) {
            return harness::PumpUntil([&] { return harness::LabelText(value) == text; }) &&
                   slider->GetActValProc() == text;
        };
        harness::FocusWidget(bar);
        harness::Xdotool({"key", "ctrl+End"});
        EXPECT_TRUE(shows(right)) << harness::LabelText(value);
        harness::Xdotool({"key", "ctrl+Home"});
        EXPECT_TRUE(shows(left)) << harness::LabelText(value);
        harness::Xdotool({"key", "Right"});
        // One step right of the left end: the expected text is the value of the bar's present
        // position, mapped back through the field, and it must differ from the left end's.
        EXPECT_TRUE(shows(std::to_string(slider->ValueOf(slider->PositionAtBar(slider->BarNow().value)))));
        EXPECT_NE(harness::LabelText(value), left);
        harness::Xdotool({"key", "ctrl+Home"});
        EXPECT_TRUE(shows(left));

        // The thumb stands at the left end, right of the arrow.
        Dimension width = 0, height = 0;
        XtVaGetValues(bar, XmNwidth, &width, XmNheight, &height, nullptr);
        int x = 0, y = 0, endX = 0, startX = 0;
        // The thumb is grabbed at height + 3 from the bar's left edge, taking the arrow as wide as
        // the bar is high: a bar 20 pixels high is grabbed at x 23. The drag targets lie 40 pixels
        // past the right and left ends, on the bar's middle line.
        RootPoint(bar, height + 3, height / 2, x, y);
        RootPoint(bar, width + 40, height / 2, endX, y);
        RootPoint(bar, -40, height / 2, startX, y);
        // The button stays down through the two moves, so the label has to follow the drag before
        // the release; the release is then made at the right end.
        harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
        harness::Settle();
        harness::Xdotool({"mousemove", std::to_string(endX), std::to_string(y)});
        EXPECT_TRUE(shows(right)) << "dragged right: " << harness::LabelText(value);
        harness::Xdotool({"mousemove", std::to_string(startX), std::to_string(y)});
        EXPECT_TRUE(shows(left)) << "dragged left: " << harness::LabelText(value);
        harness::Xdotool({"mousemove", std::to_string(endX), std::to_string(y), "mouseup", "1"});
        EXPECT_TRUE(shows(right)) << "released right: " << harness::LabelText(value);
    }
    harness::Screenshot(form, "config-dialog-slider-values-moved");
    Destroy_Config_Dialog(std::move(dialog));
}

TEST_F(ConfigDialogTest, TypingIntoEntriesGoesThroughTheirChecks)
{
    auto dialog = Open();
    Popup_Config_Dialog(*dialog);
    Widget form = Form(*dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    // The password: one star a character on the screen, the clear text on OK.
    ConfigField* password = FindConfigField(*dialog, MakeSNMPid("1.1.4"), 1);
    ASSERT_NE(password, nullptr);
    Widget pwInput = harness::Find("*Input", FieldWidget(*password));
    XmTextFieldSetString(pwInput, const_cast<char*>(""));
    harness::FocusWidget(pwInput);
    harness::Xdotool({"type", "n3w;pw"});
    EXPECT_TRUE(harness::PumpUntil([&] { return password->GetActValProc() == "n3w;pw"; }));
    char* shown = XmTextFieldGetString(pwInput);
    // Six characters typed give six stars on the screen, while the field's value holds the clear
    // text.
    EXPECT_STREQ(shown, "******");
    XtFree(shown);

    // An address: a digit that would make a part 256 is refused.
    Click(harness::Find("*ButtonBox.LAN", form));
    ConfigField* address = FindConfigField(*dialog, MakeSNMPid("1.2.1"), 1);
    Widget ipInput = harness::Find("*Input", FieldWidget(*address));
    XmTextFieldSetString(ipInput, const_cast<char*>(""));
    harness::FocusWidget(ipInput);
    harness::Xdotool({"type", "10.0.0.256"});
    EXPECT_TRUE(harness::PumpUntil([&] { return address->GetActValProc() == "10.0.0.25"; }));
    harness::Settle();
    EXPECT_EQ(address->GetActValProc(), "10.0.0.25");
    harness::Screenshot(form, "config-dialog-entries");
    harness::Call(harness::Find("*OKButton", form), XmNactivateCallback);
    // The semicolon is escaped because Configure's options pass through a shell command line,
    // where a bare ";" would end the command.
    EXPECT_EQ(written, Configure(" --set 1.1.4=n3w\\;pw --set 1.2.1=10.0.0.25"));
    Destroy_Config_Dialog(std::move(dialog));
}

// A saved file opened without its device: OK without a change writes the
// same bytes, a typed entry changes its own line only.
TEST_F(ConfigDialogTest, OfflineEditRewritesTheSavedFile)
{
    char folder[] = "/tmp/ortel-edit-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // A private library folder holds only a link to router-full.DSC, and the library path is
    // pointed at it, so the editor finds the saved file's description there.
    const std::string dir = folder, lib = dir + "/lib", path = dir + "/gw.rdx";
    mkdir(lib.c_str(), 0700);
    symlink((Data + "/dsc/router-full.DSC").c_str(), (lib + "/router-full.DSC").c_str());
    ProgramSettings().LibPath = lib;
    // The program clock is set to a fixed instant from conftest before anything is written.
    SetProgramClock(conftest::AtFeb2003());
    std::ifstream in(Data + "/rdx/router-full-edited.rdx", std::ios::binary);
    const std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto readBack = [&] {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    std::ofstream(path, std::ios::binary) << fixture;

    // EditConfig opens the saved file without any device; the dialog's shell title has to end with
    // the file's name, found by walking up the parents to the shell.
    ConfFileEdit* edit = EditConfig(path);
    ASSERT_NE(edit, nullptr);
    Widget form = Form(*edit->Dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    Widget shell = form;
    while (!XtIsShell(shell))
        shell = XtParent(shell);
    char* title = nullptr;
    XtVaGetValues(shell, XmNtitle, &title, nullptr);
    EXPECT_TRUE(std::string(title).ends_with("gw.rdx")) << title;
    harness::Call(harness::Find("*OKButton", form), XmNactivateCallback);
    // After OK the edit is closed, and with no change the file must read back byte for byte as it
    // was written.
    EXPECT_TRUE(OpenConfigEdits().empty());
    EXPECT_EQ(readBack(), fixture);

    edit = EditConfig(path);
    ASSERT_NE(edit, nullptr);
    form = Form(*edit->Dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    ConfigField* location = FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1);
    ASSERT_NE(location, nullptr);
    Widget input = harness::Find("*Input", FieldWidget(*location));
    XmTextFieldSetString(input, const_cast<char*>(""));
    harness::FocusWidget(input);
    harness::Xdotool({"type", "Cellar"});
    EXPECT_TRUE(harness::PumpUntil([&] { return location->GetActValProc() == "Cellar"; }));
    harness::Screenshot(form, "config-offline-edit");
    harness::Call(harness::Find("*OKButton", form), XmNactivateCallback);
    // Only the location's own line may change. The fixture must contain the old line exactly, CR
    // LF included: find would otherwise give npos and replace would throw std::out_of_range.
    std::string want = fixture;
    const std::string old = "  1.1.2 = Server room 2\r\n";
    want.replace(want.find(old), old.size(), "  1.1.2 = Cellar\r\n");
    EXPECT_EQ(readBack(), want);
    std::filesystem::remove_all(dir);
}

// The entry fields of every mode, several with units, typed into.
TEST_F(ConfigDialogTest, EntryModesOnTheScreen)
{
    auto dialog = Open(Data + "/dsc/entry-fields.DSC");
    Popup_Config_Dialog(*dialog);
    Widget form = Form(*dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    harness::Screenshot(form, "config-dialog-entry-modes");
    // Widened first, as Widen's comment explains, so the first field's input has room to take the
    // keys typed below.
    Widen(form);

    auto input = [&](const char* id) {
        ConfigField* f = FindConfigField(*dialog, MakeSNMPid(id), 1);
        return f ? harness::Find("*Input", FieldWidget(*f)) : nullptr;
    };
    // Numeric 10 to 99: a typed 1 is refused, a pasted 15 taken whole.
    Widget range = input("1.6.10");
    ASSERT_NE(range, nullptr);
    XmTextFieldSetString(range, const_cast<char*>(""));
    harness::FocusWidget(range);
    harness::Xdotool({"type", "1"});
    harness::Settle();
    char* text = XmTextFieldGetString(range);
    EXPECT_STREQ(text, "");
    XtFree(text);
    XmTextFieldInsert(range, 0, const_cast<char*>("15"));
    text = XmTextFieldGetString(range);
    EXPECT_STREQ(text, "15");
    XtFree(text);

    // MAX_LEN 8: the ninth character does not come.
    Widget eight = input("1.6.1");
    ASSERT_NE(eight, nullptr);
    XmTextFieldSetString(eight, const_cast<char*>("a"));
    XmTextFieldSetInsertionPosition(eight, 1);
    harness::FocusWidget(eight);
    harness::Xdotool({"type", "bcdefghi"});
    EXPECT_TRUE(harness::PumpUntil([&] {
        char* t = XmTextFieldGetString(eight);
        std::string s = t;
        XtFree(t);
        return s == "abcdefgh";
    }));
    harness::Settle();
    text = XmTextFieldGetString(eight);
    EXPECT_STREQ(text, "abcdefgh");
    XtFree(text);

    // A narrow width wraps label and unit.
    ConfigField* withUnit = FindConfigField(*dialog, MakeSNMPid("1.6.90"), 1);
    ASSERT_NE(withUnit, nullptr);
    // At this narrow width the label no longer shows the plain description text, which is what the
    // check below relies on.
    withUnit->ReconfigProc(120);
    EXPECT_NE(harness::LabelText(harness::Find("*Label", FieldWidget(*withUnit))), withUnit->Description);
    Destroy_Config_Dialog(std::move(dialog));
}

// The help key of an entry field shows its topic in the text dialog, titled
// by the field's description; a field without a help topic shows nothing.
TEST_F(ConfigDialogTest, HelpKeyShowsTheFieldsTopic)
{
    ASSERT_TRUE(LoadHelpFile(ORTEL_HELPVIEW_FIXTURE));
    auto dialog = Open(Data + "/dsc/entry-fields.DSC");
    Popup_Config_Dialog(*dialog);
    Widget form = Form(*dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    // Widened so the field's input can take the keyboard focus for the help key.
    Widen(form);
    auto textShown = [] { return HelpTextForm() && harness::Viewable(HelpTextForm()); };
    ConfigField* withHelp = FindConfigField(*dialog, MakeSNMPid("1.6.1"), 1);
    ConfigField* without = FindConfigField(*dialog, MakeSNMPid("1.6.3"), 1);
    ASSERT_TRUE(withHelp && without);
    Widget helpInput = harness::Find("*Input", FieldWidget(*withHelp));
    Widget plainInput = harness::Find("*Input", FieldWidget(*without));
    // Each key is first pressed on a field without a topic, where no text may show, then on a
    // field with one. The text window is closed and the test waits until it is gone, so the next
    // round starts with none shown.
    for (const char* key : {"F1", "0xff6a"}) {
        SCOPED_TRACE(key);
        harness::FocusWidget(plainInput);
        harness::Xdotool({"key", key});
        harness::Settle();
        EXPECT_FALSE(textShown());

        harness::FocusWidget(helpInput);
        harness::Xdotool({"key", key});
        ASSERT_TRUE(harness::PumpUntil(textShown));
        EXPECT_EQ(harness::DialogTitle(HelpTextForm()), withHelp->Description);
        EXPECT_EQ(harness::LabelText(harness::Find("*TextContainer.CurrWid", HelpTextForm())).rfind("The text field takes at most ", 0), 0u);
        char* value = XmTextFieldGetString(helpInput);
        EXPECT_STREQ(value, "abc");  // the key was not typed
        XtFree(value);
        harness::Screenshot(HelpTextForm(), "help-field-key");
        harness::SendDeleteWindow(XtParent(HelpTextForm()));
        ASSERT_TRUE(harness::PumpUntil([&] { return !textShown(); }));
    }
    ClearHelp();
    Destroy_Config_Dialog(std::move(dialog));
}

// The help key on every field of both sample descriptions, with the
// shipped English help: the field's topic is shown under the field's name.
TEST_F(ConfigDialogTest, HelpKeyOnEveryFieldOfTheSamplesShowsItsTopic)
{
    ASSERT_TRUE(LoadHelpFile(ORTEL_HELP_EN));
    auto textShown = [] { return HelpTextForm() && harness::Viewable(HelpTextForm()); };
    for (const char* type : {"r3100", "a240"}) {
        SCOPED_TRACE(type);
        auto dialog = OpenSample(type);
        ASSERT_TRUE(dialog);
        Widget form = Form(*dialog);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
        int asked = 0;
        // Fields without a focus widget (texts, frames) and fields that cannot take the focus once
        // their page is shown are skipped; `asked` counts the rest, and each sample must have at
        // least 35 (r3100) or 15 (a240) of them.
        ForEachTopField(*dialog, [&](ConfigField& field) {
            auto* view = dynamic_cast<XFieldView*>(field.View.get());
            if (!view || !view->FocusWidget())
                return;  // texts, frames
            cfgwidgets::ShowField(*dialog, field);
            harness::Settle();
            if (!XmIsTraversable(view->FocusWidget()))
                return;  // read-only values
            ++asked;
            // The key goes to the widget Motif holds as the form's focus after the field's page
            // was shown, which may be the field's inner widget rather than the view's.
            harness::FocusWidget(XmGetFocusWidget(form));
            harness::Xdotool({"key", "F1"});
            const bool shown = harness::PumpUntil(textShown);
            EXPECT_TRUE(shown) << field.LabelText();
            if (!shown)
                return;
            EXPECT_EQ(harness::DialogTitle(HelpTextForm()), field.LabelText());
            std::string topic;
            // The topic is found by the link name built from the field's help id; with several
            // matches the last one counts.
            for (const HelpLink& link : LabLinks)
                if (link.Name == "IDH_CFGHELP_" + std::to_string(field.HelpId))
                    topic = link.Text;
            const std::string first = harness::LabelText(harness::Find("*TextContainer.CurrWid", HelpTextForm()));
            EXPECT_FALSE(first.empty());
            // The shown first line may be cut where the text wraps, so its last word is dropped
            // before comparing: "Sets the name of" must begin the topic as "Sets the name". A line
            // with no space is compared whole.
            EXPECT_EQ(topic.rfind(first.substr(0, first.rfind(' ')), 0), 0u) << field.LabelText() << ": " << first;
            if (field.HelpId == 207)
                harness::Screenshot(HelpTextForm(), "help-field-sample");
            harness::SendDeleteWindow(XtParent(HelpTextForm()));
            harness::PumpUntil([&] { return !textShown(); });
        });
        EXPECT_GE(asked, std::string(type) == "r3100" ? 35 : 15);
        Destroy_Config_Dialog(std::move(dialog));
    }
    ClearHelp();
}

// Tab around a dialog from its OK button and back, in reading order with
// the buttons last: the widgets that had the focus on the way.
std::set<Widget> TabWalk(Widget form, Widget ok, Widget cancel)
{
    // Only which widgets had the focus is kept; OK and Cancel are given as the buttons that come
    // last.
    const std::vector<Widget> round = harness::TabRoundInReadingOrder(form, ok, {ok, cancel});
    return {round.begin(), round.end()};
}

// Tab reaches every input, check box, list and button of every section of
// both sample dialogs, and of the remote sites' row dialog, in reading
// order, the buttons last.
TEST_F(ConfigDialogTest, TabReachesEveryControlOfTheSampleDialogs)
{
    for (const char* type : {"r3100", "a240"}) {
        SCOPED_TRACE(type);
        auto dialog = OpenSample(type);
        ASSERT_TRUE(dialog);
        Widget form = Form(*dialog);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
        Widget cancel = harness::Find("CancelButton", form);
        std::set<Widget> seen;
        int checked = 0;
        ForEachTopField(*dialog, [&](ConfigField& field) {
            auto* view = dynamic_cast<XFieldView*>(field.View.get());
            if (!view || !view->FocusWidget())
                return;
            cfgwidgets::ShowField(*dialog, field);
            harness::Settle();
            if (!XmIsTraversable(view->FocusWidget()))
                return;  // read-only values
            ++checked;
            // A new walk is made only when the field's widget was not reached by the last one,
            // which happens when ShowField has brought another page forward; fields on the same
            // page share one walk.
            if (!seen.count(view->FocusWidget()))
                seen = TabWalk(form, harness::Find("OKButton", form), cancel);
            EXPECT_TRUE(seen.count(view->FocusWidget())) << field.LabelText();
            EXPECT_TRUE(seen.count(cancel)) << field.LabelText();
        });
        EXPECT_GE(checked, 15);
        if (std::string(type) == "r3100") {
            // The remote sites' table field: activating it opens its list dialog, and the list's
            // Add button opens the row dialog, whose every column must be reached by Tab before
            // its Cancel button.
            ConfigField* sites = FindConfigField(*dialog, MakeSNMPid("1.4.1"), 1);
            ASSERT_TRUE(sites);
            cfgwidgets::ShowField(*dialog, *sites);
            harness::Call(FieldWidget(*sites), XmNactivateCallback);
            ASSERT_TRUE(harness::PumpUntil([&] { return cfgwidgets::ListDialog(*sites) && harness::Viewable(cfgwidgets::ListDialog(*sites)); }));
            harness::Call(harness::Find("ListForm.ListAddButton", cfgwidgets::ListDialog(*sites)), XmNactivateCallback);
            ASSERT_TRUE(harness::PumpUntil([&] { return cfgwidgets::RowDialog(*sites) && harness::Viewable(cfgwidgets::RowDialog(*sites)); }));
            harness::Settle();
            Widget row = cfgwidgets::RowDialog(*sites);
            harness::Screenshot(XtParent(row), "row-dialog-remote-site");
            std::set<Widget> reached =
                TabWalk(row, harness::Find("SingleOKButton", row), harness::Find("SingleCancelButton", row));
            for (const auto& column : sites->Columns) {
                auto* view = dynamic_cast<XFieldView*>(column->View.get());
                ASSERT_TRUE(view && view->FocusWidget());
                EXPECT_TRUE(reached.count(view->FocusWidget())) << column->LabelText();
            }
            EXPECT_TRUE(reached.count(harness::Find("SingleCancelButton", row)));
        }
        Destroy_Config_Dialog(std::move(dialog));
    }
}

TEST_F(ConfigDialogTest, TheSimpleLevelWarningComesFirstAndLetsWaitingDialogsIn)
{
    // At the simple level with the warning on, popping up two dialogs brings the warning first;
    // both forms stay unmanaged until its OK.
    ProgramSettings().UserLevel = 0;
    ProgramSettings().WarnSimple = 1;
    auto first = Open();
    auto second = Open();
    Popup_Config_Dialog(*first);
    Popup_Config_Dialog(*second);
    Widget box = harness::Find("*WarnSimpleButton");
    ASSERT_NE(box, nullptr);
    Widget warning = XtParent(box);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(warning); }));
    EXPECT_FALSE(XtIsManaged(Form(*first)));
    EXPECT_FALSE(XtIsManaged(Form(*second)));
    harness::Screenshot(warning, "config-warn-simple");
    Click(box);
    EXPECT_TRUE(harness::PumpUntil([&] { return XmToggleButtonGetState(box); }));
    // With the toggle set, OK turns the warning off in the settings and lets both waiting dialogs
    // come up.
    harness::Call(XmMessageBoxGetChild(warning, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    EXPECT_EQ(ProgramSettings().WarnSimple, 0);
    EXPECT_TRUE(harness::PumpUntil([&] { return harness::Viewable(Form(*first)) && harness::Viewable(Form(*second)); }));
    Destroy_Config_Dialog(std::move(first));
    Destroy_Config_Dialog(std::move(second));

    // Once the toggle was set, dialogs come at once; at the expert level
    // they always do.
    auto third = Open();
    Popup_Config_Dialog(*third);
    EXPECT_TRUE(XtIsManaged(Form(*third)));
    Destroy_Config_Dialog(std::move(third));
    // The warning setting is turned back on, but at user level 1 the dialog still comes at once.
    ProgramSettings().WarnSimple = 1;
    ProgramSettings().UserLevel = 1;
    auto fourth = Open();
    Popup_Config_Dialog(*fourth);
    EXPECT_TRUE(XtIsManaged(Form(*fourth)));
    Destroy_Config_Dialog(std::move(fourth));
}

TEST_F(ConfigDialogTest, ADestroyedWaitingDialogLeavesTheQueue)
{
    ProgramSettings().UserLevel = 0;
    ProgramSettings().WarnSimple = 1;
    auto first = Open();
    auto second = Open();
    Popup_Config_Dialog(*first);
    Popup_Config_Dialog(*second);
    // The first dialog is destroyed while waiting behind the warning; the warning's OK must then
    // manage only the second one.
    Destroy_Config_Dialog(std::move(first));
    Widget warning = XtParent(harness::Find("*WarnSimpleButton"));
    harness::Call(XmMessageBoxGetChild(warning, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    EXPECT_TRUE(XtIsManaged(Form(*second)));
    Destroy_Config_Dialog(std::move(second));
}

// A field whose value would never reach the device as shown, with a text
// widget.
class NeverValid : public ConfigField {
public:
    // An entry field that always fails validation and gives a fixed rule; its id, 9.9, is not one
    // the description defines. Edit accepts any text, so a typed value is taken and only the check
    // on OK refuses it.
    NeverValid() : ConfigField(CfgEntryField)
    {
        SNMPId = MakeSNMPid("9.9");
        Description = "Odd value";
    }
    bool ValidProc() const override { return false; }
    std::optional<std::string> RefusalRule() const override { return std::string("It is odd."); }

protected:
    bool Edit(std::string_view) override { return true; }
};

class TextView : public XFieldView {
public:
    explicit TextView(ConfigField& field) : XFieldView(field)
    {
        // A plain Motif text widget named "Input", made unmanaged; ApplyFieldPlacement puts it
        // into the section's layout.
        top_ = XtVaCreateWidget("Input", xmTextWidgetClass, ParentWidget(), nullptr);
    }
};

// OK refused: a box names the field, its section and the rule; its OK
// brings the keyboard to the field, on its page.
TEST_F(ConfigDialogTest, AnInvalidFieldKeepsTheDialogAndGetsTheFocus)
{
    auto dialog = Open();
    Popup_Config_Dialog(*dialog);
    Widget form = Form(*dialog);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    // Into the second section, while the first is shown.
    ConfigSection& lan = *dialog->Classes[0]->Sections[1];
    auto bad = std::make_unique<NeverValid>();
    NeverValid* field = bad.get();
    // The parent is set before the field is placed, and the view is made only after placing, as
    // the section needs the field before its widget exists.
    field->Parent = &lan;
    PlaceFieldInSection(lan, std::move(bad));
    field->View = std::make_unique<TextView>(*field);
    ApplyFieldPlacement(FieldWidget(*field), field->Placement, {});
    field->UserEdit("typed");

    Click(harness::Find("*OKButton", form));
    Widget box = nullptr;
    ASSERT_TRUE(harness::PumpUntil([&] {
        // The error box is found by the widget name taken from the error title resource.
        box = harness::Find(std::string("*") + AppRes.errortitle);
        return box && harness::Viewable(box);
    }));
    EXPECT_EQ(harness::MessageLines(box), "\"Odd value\" in the section \"LAN\" would not reach the device as shown:\nIt is odd.");
    harness::Screenshot(XtParent(box), "config-dialog-refused");
    // The OK handler has not run: nothing was written.
    EXPECT_TRUE(written.empty());
    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    harness::PumpUntil([&] { return !harness::Viewable(box); });
    harness::Settle();
    EXPECT_FALSE(harness::Viewable(box));
    EXPECT_TRUE(harness::Viewable(form));
    // After the box's OK, the LAN toggle is set and the keyboard focus is on the field's widget.
    EXPECT_TRUE(XmToggleButtonGetState(harness::Find("*ButtonBox.LAN", form)));
    EXPECT_EQ(XmGetFocusWidget(form), FieldWidget(*field));
    Destroy_Config_Dialog(std::move(dialog));
}

TEST_F(ConfigDialogTest, ProgressBoxAfterTwoSecondsInFivePercentSteps)
{
    std::string text = "VERSION \"R 1.0\"\nSECTION s, c\n";
    // 400 text lines at 100 ms of stepping clock each take about 40 seconds of program time, far
    // past the two seconds before the progress box appears.
    for (int i = 0; i < 400; ++i)
        text += "STATIC_TEXT \"line " + std::to_string(1000 + i) + "\"\n";
    char path[] = "/tmp/ortel-progressXXXXXX";
    int fd = mkstemp(path);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    auto clock = std::make_unique<SteppingClock>(100);  // 100 ms a line
    std::vector<int> shown;
    bool viewable = false;
    ConfigDialogUi& real = ConfigDialogUiInUse();
    ScriptConfigDialogUi ui;
    // Each value is passed on to the real UI and recorded; at the first one the "Please wait" box
    // must already be viewable.
    ui.showProgress = [&](int percent) {
        real.ShowDescProgress(percent);
        shown.push_back(percent);
        if (shown.size() == 1)
            viewable = harness::Viewable(harness::Find("*Please wait"));
    };
    auto dialog = Create_Config_Dialog(path, -1, 0, true, false, nullptr);
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(viewable);
    // Steps of exactly 5 from the first value allow at most 21 values, 0 to 100.
    EXPECT_LE(shown.size(), 21u);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i] - shown[i - 1], 5);
    Destroy_Config_Dialog(std::move(dialog));
    // A small file is read before two seconds have passed.
    clock.reset();
    shown.clear();
    dialog = Open();
    Destroy_Config_Dialog(std::move(dialog));
    std::remove(path);
}

// What a dialog's widgets show, one line a widget: texts, labels, switch
// states and bar positions, by name, in the order of the widget tree.
static void ShownValues(Widget w, const std::string& path, std::vector<std::string>& lines)
{
    const std::string here = path + "/" + XtName(w);
    // XmToggleButton is a subclass of XmLabel in Motif, so toggles must be checked before labels
    // or their state would be lost; push buttons fall through to the label case. Each line's path
    // is built from the widget names down the tree.
    if (XmIsTextField(w)) {
        char* text = XmTextFieldGetString(w);
        lines.push_back(here + " text " + text);
        XtFree(text);
    } else if (XmIsToggleButton(w)) {
        lines.push_back(here + " set " + std::to_string(XmToggleButtonGetState(w)));
    } else if (XmIsScrollBar(w)) {
        int value = 0;
        XtVaGetValues(w, XmNvalue, &value, nullptr);
        lines.push_back(here + " value " + std::to_string(value));
    } else if (XmIsLabel(w)) {
        lines.push_back(here + " label " + harness::LabelText(w));
    }
    for (Widget child : harness::Children(w))
        ShownValues(child, here, lines);
}

// A dialog shows what its fields hold when it is filled, and also when it
// pops up without a fill: both show the description's values alike.
TEST_F(ConfigDialogTest, APopUpWithoutAFillShowsWhatTheFieldsHold)
{
    std::vector<std::string> filled, unfilled;
    for (bool fill : {true, false}) {
        // The same description is shown once filled with a duplicate of its own initial tree and
        // once with no fill; the lines of both must match.
        auto dialog = Create_Config_Dialog(Data + "/dsc/router-full.DSC", device.info.FeatureWord,
                                           device.info.HwMask, true, false, nullptr);
        if (fill)
            Fill_Config_Dialog(*dialog, DupSNMPTree(dialog->InitTree));
        Popup_Config_Dialog(*dialog);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(Form(*dialog)); }));
        ShownValues(Form(*dialog), "", fill ? filled : unfilled);
        Destroy_Config_Dialog(std::move(dialog));
        harness::Settle();
    }
    // More than 50 lines keeps the comparison from passing on two nearly empty dialogs.
    ASSERT_GT(filled.size(), 50u);
    EXPECT_EQ(unfilled, filled);
    // The description's values are there: the time entry's default.
    bool defaultShown = false;
    for (const std::string& line : unfilled)
        defaultShown = defaultShown || line.find("text 12:00") != std::string::npos;
    EXPECT_TRUE(defaultShown);
}

TEST_F(ConfigDialogTest, ManyShownAndModelDialogsComeAndGo)
{
    // Even rounds pop the dialog up and odd ones never show it. The model dialog (fourth argument
    // false) is filled and destroyed without ever being shown, so both kinds are made and
    // destroyed a hundred times.
    for (int i = 0; i < 100; ++i) {
        auto dialog = Open();
        if (i % 2 == 0)
            Popup_Config_Dialog(*dialog);
        harness::Sync();
        Destroy_Config_Dialog(std::move(dialog));
        auto model = Create_Config_Dialog(Data + "/dsc/router-full.DSC", -1, 0, false, false, nullptr);
        Fill_Config_Dialog(*model, std::make_unique<SNMPNode>(*device.tree));
        Destroy_Config_Dialog(std::move(model));
    }
    harness::Settle();
}

// ---- ortel-cfgview, driven from outside -------------------------------------------------

using cfgview::Viewer;
using cfgview::Wait;

TEST_F(ConfigDialogTest, ViewerOkPrintsTheBytesCancelAndCloseNothing)
{
    Display* d = XtDisplay(AppShell);
    // The bytes the viewer must print on OK, taken from the command line tool for the same device.
    const std::string expected = Configure();
    struct Case {
        const char* name;
        int x, y;  // where to click in the 460 x 550 dialog; 0: the close request
        int status;
    } cases[] = {{"ok", 285, 531, 0}, {"cancel", 400, 531, 1}, {"close", 0, 0, 1}};
    for (const Case& c : cases) {
        Viewer v = cfgview::StartViewer(d, ORTEL_CFGVIEW, Device);
        ASSERT_NE(v.window, 0u) << c.name;
        if (c.x)
            harness::Xdotool({"mousemove", "--window", std::to_string(v.window), std::to_string(c.x),
                              std::to_string(c.y), "click", "1"});
        else
            xwindows::SendDelete(d, v.window);
        EXPECT_EQ(Wait(v), c.status) << c.name;
        EXPECT_EQ(Slurp(v.out), c.status == 0 ? expected : "") << c.name;
        // The output file is removed after each case, so every viewer starts with a file of its
        // own.
        std::remove(v.out.c_str());
    }
}

}  // namespace

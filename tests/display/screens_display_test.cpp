// Screens a user can read and dialogs that neither stall, hide nor mislead,
// on the display with real pointer and key input: toggles that show their
// state by more than a shadow (pixels measured), question boxes closed by
// the window manager, field areas that scroll (the tallest section of every
// description), the layout of the properties dialog, sliders over the whole
// 32-bit range, a one-value switch, the password confirmation's texts, a
// late error box that names its device and leaves the focus alone, and the
// group tree pane's width.
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"
#include "config/descmessages.h"
#include "tests/display/config_fixture.h"
#include "tests/display/page_scroll.h"
#include "tests/support/program_state.h"

#include <Xm/MessageB.h>
#include <Xm/PanedW.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/fields/onoff.h"
#include "config/fields/slider.h"
#include "device/devlist_x.h"
#include "device/pwddialog_x.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "tests/unit/test_devices.h"
#include "ui/grouptree_x.h"
#include "ui/mainwin_x.h"
#include "ui/newdev_x.h"
#include "ui/search_x.h"
#include "ui/settime_x.h"
#include "ui/views_x.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace fs = std::filesystem;

namespace {

const std::string Data = ORTEL_TEST_DATA;

using harness::Find;
using harness::PumpUntil;
using namespace pagescroll;

// ---- Pixels ---------------------------------------------------------------------

// The brightness (0 to 255) of every pixel of a rectangle of w's window,
// row by row.
std::vector<double> Brightness(Widget w, int x, int y, int width, int height)
{
    harness::Settle();
    std::vector<double> values;
    XImage* image = XGetImage(XtDisplay(w), XtWindow(w), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return values;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            unsigned long p = XGetPixel(image, i, j);
            values.push_back((((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)) / 3.0);
        }
    XDestroyImage(image);
    return values;
}

// The difference of the indicator's mean brightness between set and unset,
// the toggle left as it was.  The indicator is the square of its size at
// the toggle's left (the left margin is the room kept for it); its height
// depends on the label's lines, so the square is the one of that column
// where set and unset differ most (nothing else of the toggle changes).
double IndicatorContrast(Widget toggle)
{
    Dimension size = 0, highlight = 0, shadow = 0, margin = 0, height = 0;
    XtVaGetValues(toggle, XmNindicatorSize, &size, XmNhighlightThickness, &highlight, XmNshadowThickness, &shadow,
                  XmNmarginWidth, &margin, XmNheight, &height, nullptr);
    const int x = highlight + shadow + margin;
    const Boolean was = XmToggleButtonGetState(toggle);
    XmToggleButtonSetState(toggle, False, False);
    const std::vector<double> unset = Brightness(toggle, x, 0, size, height);
    XmToggleButtonSetState(toggle, True, False);
    const std::vector<double> set = Brightness(toggle, x, 0, size, height);
    XmToggleButtonSetState(toggle, was, False);
    if (set.empty() || set.size() != unset.size() || height < size)
        return 0;
    double best = 0;
    for (int top = 0; top + size <= height; ++top) {
        double sumSet = 0, sumUnset = 0;
        for (std::size_t k = static_cast<std::size_t>(top) * size; k < static_cast<std::size_t>(top + size) * size; ++k) {
            sumSet += set[k];
            sumUnset += unset[k];
        }
        best = std::max(best, std::abs(sumSet - sumUnset) / (size * size));
    }
    return best;
}

// ---- The application ------------------------------------------------------------

// The main window stays open from one test to the next; each test wires
// what it drives again and starts with empty views.
class Screens : public ProgramStateTest {
protected:
    Screens() : ProgramStateTest(KeepState::kWindow) {}

    static void Wire()
    {
        cfgfixture::InstallConfigUi();
        WireSysinfoBoxes();
        WireDeviceListBoxes();
        WireMarkedOperations();
        WireGroupTree();
        SetDescMessageSink([](const std::string&) {});
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenMainWindow(700, 400, Wire);
        Wire();
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        ProgramSettings().UserLevel = 1;
        ProgramSettings().WarnSimple = 0;
        ProgramSettings().LanguageName = "English";
    }
    void TearDown() override
    {
        StartMarkedQueue(nullptr);
        harness::Settle();
        for (DeviceView* view : ViewList)
            view->RemoveAllEntries();
        ProgramStateTest::TearDown();
    }

    static DevicePtr Listed(const std::string& name, const std::string& ip, bool marked = false)
    {
        DevicePtr d = TestDevice(name, ip);
        d->Marked = marked;
        d->CheckOnAdd = 0;
        AddDevice(d, false);
        return d;
    }

    // A description's dialog for the fixture device, filled from nothing and
    // shown; nullptr for a description without classes.
    static std::unique_ptr<ConfigDialog> Open(const std::string& dsc)
    {
        return cfgfixture::ShowEmptyDialog(Data, dsc);
    }
};

// ---- Toggles --------------------------------------------------------------------

// Every kind of toggle the program makes: the check toggles and radio
// toggles of the dialogs, a plain toggle (the quit confirmation's, the on/off
// switch's), a toggle in a radio box (the configuration dialog's section
// choice, selection buttons); set and unset differ by at least 25 of 255 in
// the indicator's mean brightness.
TEST_F(Screens, TogglesShowTheirStateByAMarkOrAFill)
{
    Widget shell = nullptr;
    Widget form = CreateShellForm("ToggleKinds", 0, 0, shell);
    Widget column = XtVaCreateManagedWidget("Column", xmRowColumnWidgetClass, form, nullptr);
    Widget check = AddCheckToggle(column, "CheckKind", nullptr);
    Widget radio = AddRadioToggle(column, "RadioKind", nullptr, nullptr);
    Widget plain = XmCreateToggleButton(column, const_cast<char*>("PlainKind"), nullptr, 0);
    XtManageChild(plain);
    // As the selection buttons field makes them.
    Widget box = XmCreateRadioBox(column, const_cast<char*>("Box"), nullptr, 0);
    XtManageChild(box);
    Widget boxed = XtVaCreateManagedWidget("Buttons", xmToggleButtonWidgetClass, box, nullptr);
    XtVaCreateManagedWidget("Buttons", xmToggleButtonWidgetClass, box, nullptr);
    XtManageChild(form);
    ASSERT_TRUE(PumpUntil([&] { return harness::Viewable(form); }));
    for (Widget w : {check, radio, plain, boxed})
        EXPECT_GE(IndicatorContrast(w), 25.0) << XtName(w);
    for (Widget w : {check, radio, plain})
        XmToggleButtonSetState(w, True, False);
    XmToggleButtonSetState(boxed, True, True);
    harness::Screenshot(form, "toggles-set");
    for (Widget w : {check, radio, plain})
        XmToggleButtonSetState(w, False, False);
    harness::Screenshot(form, "toggles-unset");
    XtDestroyWidget(shell);

    // In a configuration dialog: the section choice and an on/off switch.
    auto dialog = Open(Data + "/dsc/onoff-display.DSC");
    ASSERT_TRUE(dialog);
    Widget dialogForm = cfgwidgets::DialogForm(*dialog);
    Widget section = Find("*ButtonBox.Switches", dialogForm);
    Widget onoff = Find("*Button", dialogForm);
    ASSERT_TRUE(section && onoff);
    ASSERT_TRUE(XmIsToggleButton(onoff));
    EXPECT_GE(IndicatorContrast(section), 25.0);
    EXPECT_GE(IndicatorContrast(onoff), 25.0);
    harness::ClickWidget(onoff);
    EXPECT_TRUE(XmToggleButtonGetState(onoff));
    harness::Screenshot(dialogForm, "toggles-config-dialog");
}

// ---- Question boxes and the window manager -----------------------------------------

TEST_F(Screens, QuestionBoxesClosedByTheWindowManagerAnswerAndTheBatchGoesOn)
{
    harness::WindowManager wm;
    ASSERT_TRUE(wm.Running());
    ProgramSettings().AckErase = 1;
    Listed("alpha", "10.0.0.1", true);
    Listed("beta", "10.0.0.2", true);
    EraseMarked();
    Widget box = nullptr;
    auto asking = [&](const std::string& name) {
        return PumpUntil([&] {
            box = XtNameToWidget(AppShell, (std::string("*") + AppRes.acktitle).c_str());
            return box && harness::Viewable(box) &&
                   harness::MessageText(box) == FormatText(AppRes.confirmdeldevicemsg, name.c_str());
        });
    };
    ASSERT_TRUE(asking("alpha"));
    harness::Screenshot(XtParent(box), "erase-question-under-wm");
    harness::CloseByWindowManager(XtParent(box));
    ASSERT_TRUE(asking("beta")) << "the batch stopped at the first closed question";
    harness::CloseByWindowManager(XtParent(box));
    ASSERT_TRUE(PumpUntil([] { return !MarkedQueueBusy(); }));
    EXPECT_EQ(CurrGroup->Devices.size(), 2u) << "closing is No";

    // A box with OK only answers OK.
    static int oks = 0;
    Widget note = nullptr;
    ShowMessage(note, None, "Noted.", "Note", [](Widget, XtPointer, XtPointer) { ++oks; }, nullptr, nullptr);
    XtManageChild(note);
    ASSERT_TRUE(PumpUntil([&] { return harness::Viewable(note); }));
    harness::CloseByWindowManager(XtParent(note));
    EXPECT_TRUE(PumpUntil([&] { return oks == 1 && !harness::Managed(note); }));
    harness::WindowManagerSettle();
    EXPECT_EQ(oks, 1);
}

// ---- Field areas that scroll --------------------------------------------------------

std::vector<std::string> Descriptions()
{
    std::vector<std::string> files;
    for (const std::string& root : {std::string(ORTEL_SHARE_DIR) + "/library", Data}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
            std::string ext = entry.path().extension();
            for (char& c : ext)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (entry.is_regular_file() && ext == ".DSC")
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The field of a section whose widget reaches lowest on its page.
ConfigField* LowestField(ConfigSection& section)
{
    ConfigField* lowest = nullptr;
    int bottom = -1;
    for (const auto& f : section.Fields) {
        Widget w = FieldWidget(*f);
        if (!w || !XtIsManaged(w))
            continue;
        Position y = 0;
        Dimension height = 0;
        XtVaGetValues(w, XmNy, &y, XmNheight, &height, nullptr);
        if (y + height > bottom) {
            bottom = y + height;
            lowest = f.get();
        }
    }
    return lowest;
}

TEST_F(Screens, TheTallestSectionOfEveryDescriptionShowsItsLastFieldAfterScrolling)
{
    int checked = 0, scrolled = 0;
    for (const std::string& dsc : Descriptions()) {
        SCOPED_TRACE(dsc);
        auto dialog = Open(dsc);
        if (!dialog)
            continue;
        // The section whose fields reach lowest.
        ConfigSection* tallest = nullptr;
        Dimension tallestHeight = 0;
        for (const auto& cls : dialog->Classes)
            for (const auto& section : cls->Sections) {
                Widget page = static_cast<Widget>(section->HostWidget);
                Dimension height = 0;
                if (page)
                    XtVaGetValues(page, XmNheight, &height, nullptr);
                if (page && LowestField(*section) && height >= tallestHeight) {
                    tallest = section.get();
                    tallestHeight = height;
                }
            }
        if (!tallest)
            continue;
        ConfigField* last = LowestField(*tallest);
        // Its section chosen, scrolled to the top: then the pointer on the bar.
        cfgwidgets::ShowField(*dialog, *tallest->Fields.front());
        Widget page = static_cast<Widget>(tallest->HostWidget);
        Widget scroller = ScrollerOf(page);
        ASSERT_NE(scroller, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return harness::Viewable(page); }));
        Widget lastWidget = FieldWidget(*last);
        if (!InView(lastWidget, scroller)) {
            ++scrolled;
            ScrollByPointer(scroller, lastWidget);
        }
        EXPECT_TRUE(InView(lastWidget, scroller)) << "the last field \"" << last->LabelText() << "\" is out of reach";
        EXPECT_TRUE(harness::Viewable(lastWidget));
        // The field area keeps the width of its view: nothing to scroll sideways.
        Widget clip = VisibleArea(scroller);
        Dimension clipWidth = 0, pageWidth = 0;
        PumpUntil([&] {
            XtVaGetValues(clip, XmNwidth, &clipWidth, nullptr);
            XtVaGetValues(page, XmNwidth, &pageWidth, nullptr);
            return pageWidth == clipWidth;
        });
        EXPECT_EQ(pageWidth, clipWidth) << tallest->Name;
        const std::string name = fs::path(dsc).stem();
        if (name == "router-full" || name == "limits-display" || name == "new-router" || name == "tables" ||
            name == "sections-plugin")
            harness::Screenshot(cfgwidgets::DialogForm(*dialog), "tallest-section-" + name);
        ++checked;
    }
    EXPECT_GE(checked, 20);
    EXPECT_GE(scrolled, 1) << "no description needed scrolling: the test shows nothing";
}

// A section's scroll bar is made only when the section is first shown
// taller than its room: the toolkit registers each scroll bar with the drag
// and drop manager, at a cost of round trips and a server grab.
TEST_F(Screens, OnlyAShownTallSectionGetsAScrollBar)
{
    auto dialog = Open(Data + "/dsc/limits-display.DSC");
    ASSERT_TRUE(dialog);
    ConfigSection& edges = *dialog->Classes.front()->Sections.front();
    ConfigSection& tall = *dialog->Classes.front()->Sections.back();
    ASSERT_EQ(edges.Name, "Edges");
    ASSERT_EQ(tall.Name, "Tall");
    auto bars = [](const ConfigSection& section) {
        return ScrollBarsOf(ScrollerOf(static_cast<Widget>(section.HostWidget)));
    };
    ASSERT_TRUE(PumpUntil([&] { return harness::Viewable(static_cast<Widget>(edges.HostWidget)); }));
    harness::Settle();
    EXPECT_EQ(bars(edges), 0) << "the first section fits";
    EXPECT_EQ(bars(tall), 0) << "a section never shown";
    cfgwidgets::ShowField(*dialog, *tall.Fields.back());
    EXPECT_TRUE(PumpUntil([&] { return bars(tall) == 1; }));
    EXPECT_TRUE(InView(FieldWidget(*tall.Fields.back()), ScrollerOf(static_cast<Widget>(tall.HostWidget))));
    // Shown again, it keeps the one it has.
    cfgwidgets::ShowField(*dialog, *edges.Fields.front());
    cfgwidgets::ShowField(*dialog, *tall.Fields.front());
    harness::Settle();
    EXPECT_EQ(bars(tall), 1);
}

// Every field of a tall section is reached with the Tab key, and the one
// with the focus is in view.
TEST_F(Screens, TheKeyboardReachesAndShowsEveryFieldOfATallSection)
{
    auto dialog = Open(Data + "/dsc/limits-display.DSC");
    ASSERT_TRUE(dialog);
    ConfigSection& tall = *dialog->Classes.front()->Sections.back();
    ASSERT_EQ(tall.Name, "Tall");
    cfgwidgets::ShowField(*dialog, *tall.Fields.front());
    auto* first = dynamic_cast<XFieldView*>(tall.Fields.front()->View.get());
    auto* lastView = dynamic_cast<XFieldView*>(tall.Fields.back()->View.get());
    ASSERT_TRUE(first && lastView);
    Widget lastInput = lastView->FocusWidget();
    Widget scroller = ScrollerOf(lastInput);
    harness::FocusWidget(first->FocusWidget());
    EXPECT_FALSE(InView(lastInput, scroller)) << "the section fits: the test shows nothing";
    for (int tab = 0; tab < 40 && XmGetFocusWidget(lastInput) != lastInput; ++tab) {
        const Widget before = XmGetFocusWidget(lastInput);
        harness::Xdotool({"key", "Tab"});
        PumpUntil([&] { return XmGetFocusWidget(lastInput) != before; });
    }
    ASSERT_EQ(XmGetFocusWidget(lastInput), lastInput) << "Tab never reached the last field";
    harness::Settle();
    EXPECT_TRUE(InView(lastInput, scroller));
    harness::Xdotool({"type", "reached"});
    EXPECT_TRUE(PumpUntil([&] { return TextFieldValue(lastInput) == "reached"; }));
    harness::Screenshot(cfgwidgets::DialogForm(*dialog), "tall-section-by-keys");
}

// ---- Layout faults ---------------------------------------------------------------------

// The first properties dialog of the program's run shows a serial device:
// "Check the device at once" lies below the port, clear of the LAN toggle.
TEST_F(Screens, SerialPropertiesAtFirstOpeningKeepTheCheckBelowThePort)
{
    ASSERT_EQ(harness::DialogForm("NewDevDialog"), nullptr) << "not the first opening";
    DevicePtr serial = TestDevice("console", "", "/dev/ttyS9");
    serial->CheckOnAdd = 0;
    AddDevice(serial, false);
    Start_NewDevice_Dialog(serial);
    Widget form = harness::DialogForm("NewDevDialog");
    ASSERT_TRUE(PumpUntil([&] { return form && harness::Viewable(form); }));
    harness::Settle();
    Widget check = Find("*CheckButton", form);
    Widget port = Find("*PortInp", form);
    Widget lan = Find("*IPButton", form);
    ASSERT_TRUE(check && port && lan);
    ASSERT_TRUE(harness::Viewable(port));
    XRectangle c = RectIn(check, form), p = RectIn(port, form), l = RectIn(lan, form);
    EXPECT_GE(c.y, p.y + p.height) << "the check toggle is not below the port";
    EXPECT_TRUE(c.y >= l.y + l.height || c.y + c.height <= l.y) << "the check toggle lies on the LAN toggle";
    harness::Screenshot(form, "properties-serial-first");
    NewDevCancel(nullptr, nullptr, nullptr);
}

// Tab goes round the search dialog and the device clock in reading order,
// OK and Cancel last.
TEST_F(Screens, TabGoesThroughTheSearchAndTheClockInReadingOrder)
{
    Start_Search_Dialog();
    Widget search = Find("*SearchDialog_Form");
    ASSERT_TRUE(search && PumpUntil([&] { return harness::Viewable(search); }));
    const std::vector<Widget> round = harness::TabRoundInReadingOrder(
        search, Find("*LANButton", search), {Find("*OKButton", search), Find("*CancelButton", search)});
    EXPECT_EQ(harness::Names(round), (std::vector<std::string>{"LANButton", "LANList", "SerButton", "OKButton",
                                                               "CancelButton"}));
    harness::Call(Find("*CancelButton", search), XmNactivateCallback);

    DevicePtr device = TestDevice("clock", "192.168.7.1");
    device->State = eDevState_Ok;
    device->Time = "12:00";
    Start_SetTime_Dialog(device);
    Widget clock = Find("*SetTimeDialog_Form");
    ASSERT_TRUE(clock && PumpUntil([&] { return harness::Viewable(clock); }));
    EXPECT_EQ(harness::Names(harness::TabRoundInReadingOrder(clock, Find("*DateInp", clock),
                                                             {Find("*OKButton", clock), Find("*CancelButton", clock)})),
              (std::vector<std::string>{"DateInp", "TimeInp", "SysButton", "OKButton", "CancelButton"}));
    harness::Call(Find("*CancelButton", clock), XmNactivateCallback);
}

// A slider over the whole 32-bit range works without toolkit warnings, and
// a switch with one value shows what its model holds after a click.
TEST_F(Screens, ASliderAtTheLimitsAndAOneValueSwitch)
{
    static std::vector<std::string> warnings;
    XtAppSetWarningHandler(AppContext, [](String text) { warnings.emplace_back(text ? text : ""); });
    auto dialog = Open(Data + "/dsc/limits-display.DSC");
    ASSERT_TRUE(dialog);
    Widget form = cfgwidgets::DialogForm(*dialog);
    ConfigSection& edges = *dialog->Classes.front()->Sections.front();
    auto* slider = dynamic_cast<ScaleField*>(edges.Fields[0].get());
    auto* single = dynamic_cast<ChkField*>(edges.Fields[1].get());
    ASSERT_TRUE(slider && single);
    Widget bar = Find("*Scale", form);
    ASSERT_NE(bar, nullptr);
    int minimum = 0, maximum = 0, size = 0, value = 0;
    XtVaGetValues(bar, XmNminimum, &minimum, XmNmaximum, &maximum, XmNsliderSize, &size, XmNvalue, &value, nullptr);
    EXPECT_LT(minimum, maximum);
    EXPECT_GE(value, minimum);
    EXPECT_LE(value + size, maximum);
    // Ctrl+Home takes the bar to the left end: the range's minimum.
    harness::FocusWidget(bar);
    harness::Xdotool({"key", "ctrl+Home"});
    EXPECT_TRUE(PumpUntil([&] { return slider->GetActValProc() == "-2147483648"; })) << slider->GetActValProc();
    // The pointer pages it along by a tenth of the range, up to the right
    // end (the last click lands on the slider itself: within a pixel).
    Dimension barWidth = 0, barHeight = 0;
    XtVaGetValues(bar, XmNwidth, &barWidth, XmNheight, &barHeight, nullptr);
    int px = 0, py = 0;
    Window child;
    XTranslateCoordinates(XtDisplay(bar), XtWindow(bar), DefaultRootWindow(XtDisplay(bar)), barWidth - barHeight - 3,
                          barHeight / 2, &px, &py, &child);
    harness::Xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"});
    EXPECT_TRUE(PumpUntil([&] {
        const long long value = std::stoll(slider->GetActValProc());
        return value > -1718000000LL && value < -1717900000LL;
    })) << slider->GetActValProc();
    for (int click = 0; click < 12; ++click)
        harness::Xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"});
    PumpUntil([&] { return std::stoll(slider->GetActValProc()) > 2147483647LL - 4294967295LL / 1000; });
    EXPECT_GT(std::stoll(slider->GetActValProc()), 2147483647LL - 4294967295LL / 1000) << slider->GetActValProc();

    Widget toggle = FieldWidget(*single);
    ASSERT_TRUE(toggle && XmIsToggleButton(toggle));
    harness::ClickWidget(toggle);
    EXPECT_EQ(XmToggleButtonGetState(toggle) ? 1 : 0, single->GetChkIndex()) << "view and model differ";
    EXPECT_EQ(single->GetActValProc(), AppRes.offstring);
    harness::Screenshot(form, "slider-limits-one-value-switch");
    XtAppSetWarningHandler(AppContext, nullptr);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// ---- Texts ------------------------------------------------------------------------------

TEST_F(Screens, ThePasswordConfirmationSaysWhatItIsFor)
{
    std::vector<bool> results;
    Start_PWDAck_Dialog("n3w-pass", [&](bool ok) { results.push_back(ok); });
    Widget form = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        form = XtNameToWidget(AppShell, "*AckPWD_Form");
        return form && harness::Viewable(form);
    }));
    EXPECT_EQ(harness::LabelText(Find("InfoLabel", form)), "This configuration sets a new password for the device.");
    harness::Screenshot(form, "password-confirmation");
    Widget text = Find("Text", form);
    harness::FocusWidget(text);
    harness::Xdotool({"type", "other"});
    harness::Xdotool({"key", "Return"});
    Widget box = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        box = XtNameToWidget(AppShell, (std::string("*") + AppRes.nomatchpwdtitle).c_str());
        return box && harness::Viewable(box);
    }));
    EXPECT_EQ(harness::MessageText(box), AppRes.nomatchackmsg);
    harness::Screenshot(box, "password-mismatch");
    XtUnmanageChild(box);
    harness::FocusWidget(text);
    harness::Xdotool({"type", "n3w-pass"});
    harness::Xdotool({"key", "Return"});
    EXPECT_TRUE(PumpUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(results, std::vector<bool>{true});
}

// A check that fails while the user types in another dialog: its box names
// the device and its address, and the typing goes on where it was.
TEST_F(Screens, ALateErrorBoxNamesTheDeviceAndLeavesTheFocusAlone)
{
    harness::WindowManager wm;
    ASSERT_TRUE(wm.Running());
    Widget shell = nullptr;
    Widget form = CreateShellForm("TypingHere", 300, 80, shell);
    Widget field = XmCreateTextField(form, const_cast<char*>("Input"), nullptr, 0);
    XtManageChild(field);
    XtManageChild(form);
    ASSERT_TRUE(PumpUntil([&] { return harness::Viewable(form); }));
    harness::WindowManagerSettle();
    harness::Xdotool({"windowactivate", "--sync", std::to_string(XtWindow(shell))});
    harness::FocusWidget(field);
    harness::Xdotool({"type", "abc"});
    ASSERT_TRUE(PumpUntil([&] { return TextFieldValue(field) == "abc"; }));

    DevicePtr far = Listed("gw-far", "127.0.0.1");
    far->Timeout = 1;
    std::string reply;
    RequestSysinfo(far, reply, 1);
    Widget box = harness::AwaitBox(AppRes.sysinffailtitle);
    ASSERT_TRUE(box && PumpUntil([&] { return harness::Viewable(box); }));
    const std::string first = harness::MessageText(box);
    EXPECT_NE(first.find("gw-far"), std::string::npos) << first;
    EXPECT_NE(first.find("127.0.0.1"), std::string::npos) << first;
    // The window manager has done all it does with the new box.
    EXPECT_TRUE(harness::WindowManagerSettle());
    harness::Xdotool({"type", "def"});
    EXPECT_TRUE(PumpUntil([&] { return TextFieldValue(field) == "abcdef"; })) << TextFieldValue(field);
    EXPECT_TRUE(harness::HasFocus(field));
    harness::Screenshot(XtParent(box), "late-error-box");
    XtUnmanageChild(box);
    XtDestroyWidget(shell);
}

// ---- The group tree pane ---------------------------------------------------------------

TEST_F(Screens, TheTreePaneFitsTheRootNameAndKeepsADraggedWidth)
{
    RootGroup->Name = "DRAV Ortelcraft Networks";
    ProgramSettings().TreeWidth = 50;
    ProgramSettings().TreeView = 1;
    // As at the program's start: the pane shown at the paned window's first
    // width before the tree's entries are made.
    DestroyGroupTree(*RootGroup);
    Widget pane = Find("*ScrTreeWindow", MainWindowForm());
    XtUnmanageChild(pane);
    XtVaSetValues(pane, XmNwidth, 100, nullptr);
    XtManageChild(pane);
    harness::Settle();
    ApplyTreeView();
    ASSERT_TRUE(PumpUntil([&] { return harness::Viewable(pane); }));
    harness::Settle();
    Widget root = static_cast<Widget>(RootGroup->Gadget);
    ASSERT_NE(root, nullptr);
    Dimension paneWidth = 0, rootWidth = 0;
    Position rootX = 0;
    XtVaGetValues(pane, XmNwidth, &paneWidth, nullptr);
    XtVaGetValues(root, XmNwidth, &rootWidth, XmNx, &rootX, nullptr);
    EXPECT_GE(paneWidth, rootX + rootWidth) << "the root name is cut";
    harness::Screenshot(MainWindowForm(), "tree-pane-root-name");

    // The sash dragged 40 pixels to the right: the width is kept.
    Widget sash = nullptr;
    for (Widget child : harness::Children(XtParent(pane)))
        if (std::string(XtName(child)) == "Sash" && harness::Viewable(child))
            sash = child;
    ASSERT_NE(sash, nullptr);
    XRectangle s = RectIn(sash, MainWindowForm());
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(XtDisplay(sash), XtWindow(sash), DefaultRootWindow(XtDisplay(sash)), s.width / 2,
                          s.height / 2, &x, &y, &child);
    harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
    harness::Xdotool({"mousemove", std::to_string(x - 30), std::to_string(y)});
    harness::Xdotool({"mousemove", std::to_string(x - 25), std::to_string(y), "mouseup", "1"});
    harness::Settle();
    Dimension dragged = 0;
    XtVaGetValues(pane, XmNwidth, &dragged, nullptr);
    EXPECT_NE(dragged, paneWidth);
    ProgramSettings().TreeView = 0;
    ApplyTreeView();
    EXPECT_EQ(ProgramSettings().TreeWidth, dragged);
    ProgramSettings().TreeView = 1;
    ApplyTreeView();
    ASSERT_TRUE(PumpUntil([&] { return harness::Viewable(pane); }));
    harness::Settle();
    Dimension again = 0;
    XtVaGetValues(pane, XmNwidth, &again, nullptr);
    EXPECT_EQ(again, dragged);
    ProgramSettings().TreeView = 0;
    ApplyTreeView();
}

}  // namespace

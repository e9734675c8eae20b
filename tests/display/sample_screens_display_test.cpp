// The dialogs of the shipped sample descriptions as a user meets them:
// every section of both sample device types shown and photographed, with
// the faults that once spoilt them measured.
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"
#include "tests/display/config_fixture.h"
#include "tests/display/page_scroll.h"
#include "tests/support/program_state.h"

#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ranges>
#include <set>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/scrollpage_x.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace fs = std::filesystem;

namespace {

const std::string Data = ORTEL_TEST_DATA;
const std::string Library = std::string(ORTEL_SHARE_DIR) + "/library";

using harness::PumpUntil;
using harness::Settle;

// A widget's (or gadget's) place on the screen.
XRectangle OnScreen(Widget w)
{
    Position x = 0, y = 0;
    XtTranslateCoords(w, 0, 0, &x, &y);
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    return {x, y, width, height};
}

// Where a control's frame starts on the screen (inside its focus frame).
int VisibleLeft(Widget w)
{
    Dimension highlight = 0;
    XtVaGetValues(w, XmNhighlightThickness, &highlight, nullptr);
    return OnScreen(w).x + highlight;
}

Widget InputOf(const ConfigField& f)
{
    auto* view = dynamic_cast<XFieldView*>(f.View.get());
    return view ? view->FocusWidget() : nullptr;
}

std::string WholeLabel(Widget w)
{
    XmString label = nullptr;
    XtVaGetValues(w, XmNlabelString, &label, nullptr);
    char* text = label ? static_cast<char*>(XmStringUnparse(label, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr,
                                                            0, XmOUTPUT_ALL))
                       : nullptr;
    std::string result = text ? text : "";
    XtFree(text);
    XmStringFree(label);
    return result;
}

class SampleScreens : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        cfgfixture::InstallConfigUi();
        SetDescMessageSink([](const std::string&) {});
    }

    static std::unique_ptr<ConfigDialog> Open(const std::string& dsc)
    {
        ProgramSettings().WarnSimple = 0;
        return cfgfixture::ShowEmptyDialog(Data, dsc);
    }
};

// Every section of both samples, photographed, with what once spoilt
// them measured: section toggles on one row (three or fewer fit the
// dialog's width), a selection list's label level with its menu, one input
// column for a section's own fields and its groups' (sliders and option
// menus in it too), static texts that fit
// their width, a list table's button that does not repeat its label.
TEST_F(SampleScreens, EverySectionOfBothSamples)
{
    int columns = 0, aligned = 0, notes = 0, menus = 0, tables = 0;
    for (const char* sample : {"R3100", "A240"}) {
        SCOPED_TRACE(sample);
        auto dialog = Open(Library + "/" + sample + ".DSC");
        ASSERT_TRUE(dialog);
        Widget form = cfgwidgets::DialogForm(*dialog);
        for (const auto& cls : dialog->Classes) {
            ASSERT_LE(cls->Sections.size(), 3u);
            std::vector<Position> toggleRows;
            for (const auto& section : cls->Sections)
                if (Widget toggle = harness::Find("*" + section->Name, form))
                    toggleRows.push_back(harness::GeometryOf(toggle).y);
            ASSERT_EQ(toggleRows.size(), cls->Sections.size());
            for (Position y : toggleRows)
                EXPECT_EQ(y, toggleRows.front()) << cls->Name << ": the section toggles wrap";
        }
        for (const auto& cls : dialog->Classes)
            for (const auto& section : cls->Sections) {
                SCOPED_TRACE(section->Name);
                cfgwidgets::ShowField(*dialog, *section->Fields.front());
                Settle();
                Widget page = static_cast<Widget>(section->HostWidget);
                // Entry fields, in the section and in its titled groups.
                std::vector<ConfigField*> entries;
                for (const auto& f : section->Fields)
                    if (f->Type == CfgEntryField)
                        entries.push_back(f.get());
                for (const auto& g : section->Groups)
                    if (g->TitleKind != 2)
                        for (const auto& f : g->Fields)
                            if (f->Type == CfgEntryField)
                                entries.push_back(f.get());
                for (ConfigField* f : entries) {
                    EXPECT_EQ(OnScreen(InputOf(*f)).x, OnScreen(InputOf(*entries.front())).x)
                        << "\"" << f->Description << "\" leaves the column of \"" << entries.front()->Description
                        << "\"";
                    ++columns;
                }
                auto all = section->Fields | std::views::transform([](const auto& f) { return f.get(); });
                std::vector<ConfigField*> fields(all.begin(), all.end());
                for (const auto& g : section->Groups)
                    for (const auto& f : g->Fields)
                        fields.push_back(f.get());
                for (ConfigField* f : fields) {
                    Widget w = FieldWidget(*f);
                    if (!w || !XtIsManaged(w))
                        continue;
                    // A slider's bar and the menu of an on/off switch or a
                    // selection list start where the text inputs do.
                    Widget input = nullptr;
                    if (f->Type == CfgScaleField)
                        input = InputOf(*f);
                    else if (f->Type == CfgChkField && XmIsRowColumn(w))
                        input = XmOptionButtonGadget(w);
                    else if (f->Type == CfgSelListField && XtNameToWidget(w, "Button") &&
                             XmIsRowColumn(XtNameToWidget(w, "Button")))
                        input = XmOptionButtonGadget(XtNameToWidget(w, "Button"));
                    if (input && !entries.empty()) {
                        EXPECT_NEAR(VisibleLeft(input), VisibleLeft(InputOf(*entries.front())), 1)
                            << "\"" << f->LabelText() << "\" leaves the column of \"" << entries.front()->Description
                            << "\"";
                        ++aligned;
                    }
                    if (f->Type == CfgLabField) {
                        // The text, as wrapped, fits the label and the label the page.
                        XtWidgetGeometry wanted{};
                        XtQueryGeometry(w, nullptr, &wanted);
                        const XRectangle shown = OnScreen(w);
                        EXPECT_LE(wanted.width, shown.width) << "a cut note: " << WholeLabel(w);
                        EXPECT_LE(shown.x + shown.width, OnScreen(page).x + OnScreen(page).width);
                        ++notes;
                    } else if (f->Type == CfgSelListField) {
                        Widget menu = XtNameToWidget(w, "Button");
                        Widget label = XtNameToWidget(w, "Label");
                        if (!menu || !XmIsRowColumn(menu))
                            continue;
                        const XRectangle l = OnScreen(label), b = OnScreen(XmOptionButtonGadget(menu));
                        EXPECT_NEAR(l.y + l.height / 2, b.y + b.height / 2, 1) << f->Description;
                        ++menus;
                    } else if (f->Type == CfgTabField && std::string(XtName(w)) == "Button") {
                        // One line when the print name only repeats the label.
                        XmString label = nullptr;
                        XtVaGetValues(w, XmNlabelString, &label, nullptr);
                        EXPECT_EQ(XmStringLineCount(label), f->PrintName == f->Description ? 1 : 2)
                            << WholeLabel(w);
                        XmStringFree(label);
                        EXPECT_EQ(harness::LabelText(w), f->Description);
                        ++tables;
                    }
                }
                std::string name = std::string("sample-") + sample + "-" + cls->Name + "-" + section->Name;
                for (char& c : name)
                    if (c == ' ' || c == '/')
                        c = '-';
                harness::Screenshot(cfgwidgets::DialogForm(*dialog), name);
            }
    }
    EXPECT_GE(columns, 20);
    EXPECT_GE(aligned, 6);
    EXPECT_GE(notes, 2);
    EXPECT_GE(menus, 3);
    EXPECT_GE(tables, 2);
}

// Whether the keyboard stops at w: shown, sensitive and taking the focus
// (a static text or a read-only label does not).
bool TakesKeyboard(Widget w)
{
    Boolean traversal = False;
    if (w)
        XtVaGetValues(w, XmNtraversalOn, &traversal, nullptr);
    return w && traversal && XtIsSensitive(w) && XtIsManaged(w);
}

bool Within(Widget w, Widget ancestor)
{
    for (; w; w = XtParent(w))
        if (w == ancestor)
            return true;
    return false;
}

// Tab from OK goes round every section of both samples in reading order:
// Cancel, the class menu, the section buttons, then every field of the
// section that takes the keyboard, each scrolled into view when it gets
// the keyboard, and OK again.  The page starts scrolled to its end, where
// the fields at its top are out of view (the toolkit alone skips those).
TEST_F(SampleScreens, TabGoesRoundEverySectionInReadingOrderFromOk)
{
    int sections = 0, reached = 0;
    for (const char* sample : {"R3100", "A240"}) {
        SCOPED_TRACE(sample);
        auto dialog = Open(Library + "/" + sample + ".DSC");
        ASSERT_TRUE(dialog);
        Widget form = cfgwidgets::DialogForm(*dialog);
        Widget ok = harness::Find("OKButton", form), cancel = harness::Find("CancelButton", form);
        Widget classMenu = harness::Find("SelButton", form);
        for (const auto& cls : dialog->Classes)
            for (const auto& section : cls->Sections) {
                SCOPED_TRACE(cls->Name + " / " + section->Name);
                cfgwidgets::ShowField(*dialog, *section->Fields.front());
                Settle();
                // The section's fields in reading order, and those whose
                // input takes the keyboard (a field may have more controls).
                std::vector<ConfigField*> fields;
                for (const auto& f : section->Fields) {
                    if (auto* frame = dynamic_cast<FrameField*>(f.get())) {
                        for (const auto& g : frame->Group->Fields)
                            fields.push_back(g.get());
                    } else {
                        fields.push_back(f.get());
                    }
                }
                std::vector<Widget> inputs;
                for (ConfigField* f : fields)
                    if (TakesKeyboard(InputOf(*f)))
                        inputs.push_back(InputOf(*f));
                if (!inputs.empty())
                    ShowOnPage(inputs.back());  // the page at its end
                Settle();
                const std::vector<Widget> round = harness::TabCycle(ok, 80);
                // OK, Cancel, the class menu, the section buttons, then the
                // fields in their order, each with a control that takes the
                // keyboard reached.
                const std::vector<Widget> head = {ok, cancel, classMenu,
                                                  XtParent(harness::Find("*" + section->Name, form))};
                ASSERT_GE(round.size(), head.size()) << ::testing::PrintToString(harness::Names(round));
                for (std::size_t i = 0; i < head.size(); ++i)
                    EXPECT_TRUE(Within(round[i], head[i]))
                        << "step " << i << ": " << XtName(round[i]) << " instead of " << XtName(head[i]);
                std::size_t at = 0;
                std::vector<Widget> missing = inputs;
                for (std::size_t i = head.size(); i < round.size(); ++i) {
                    auto field = std::find_if(fields.begin() + static_cast<std::ptrdiff_t>(at), fields.end(),
                                              [&](ConfigField* f) { return FieldWidget(*f) && Within(round[i], FieldWidget(*f)); });
                    ASSERT_NE(field, fields.end()) << "step " << i << ": " << XtName(XtParent(round[i])) << "."
                                                   << XtName(round[i]) << " is not a field after the last one";
                    at = static_cast<std::size_t>(field - fields.begin());
                    std::erase_if(missing, [&](Widget w) { return Within(round[i], w); });
                }
                EXPECT_TRUE(missing.empty()) << missing.size() << " fields never reached, the first "
                                             << (missing.empty() ? "" : XtName(XtParent(missing.front())));
                ++sections;
                reached += static_cast<int>(inputs.size());
                // Each field is in view when it gets the keyboard.
                if (!inputs.empty() && missing.empty()) {
                    harness::FocusWidget(inputs.front());
                    for (std::size_t i = 1; i < inputs.size(); ++i) {
                        for (int presses = 0; presses < 4 && !Within(XmGetFocusWidget(form), inputs[i]); ++presses) {
                            const Widget before = XmGetFocusWidget(form);
                            harness::Xdotool({"key", "Tab"});
                            PumpUntil([&] { return XmGetFocusWidget(form) != before; });
                        }
                        ASSERT_TRUE(Within(XmGetFocusWidget(form), inputs[i])) << "Tab did not reach field " << i;
                        // A gadget lies in its parent's window.
                        Widget shown = XtIsWidget(inputs[i]) ? inputs[i] : XtParent(inputs[i]);
                        if (Widget scroller = pagescroll::ScrollerOf(shown)) {
                            EXPECT_TRUE(pagescroll::InView(shown, scroller)) << "field " << i << " out of view";
                        }
                    }
                }
            }
    }
    EXPECT_GE(sections, 8);
    EXPECT_GE(reached, 30);
}

#ifdef ORTEL_DSC_GEN
// Where w is in the widget tree under form: each name with its place among
// its parent's children.
std::string TreePlace(Widget w, Widget form)
{
    std::string place;
    for (; w && w != form; w = XtParent(w)) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(XtParent(w), XmNchildren, &children, XmNnumChildren, &count, nullptr);
        const auto at = std::find(children, children + count, w) - children;
        place = "/" + std::string(XtName(w)) + "[" + std::to_string(at) + "]" + place;
    }
    return place;
}

// The controls Tab should go through from start, in the dialog's own
// order (the one TabInReadingOrder gave it), as far as start again.
std::vector<Widget> OrderedRound(Widget start, std::size_t limit)
{
    std::vector<Widget> round = {start};
    for (Widget at = TabTarget(start, true); at && at != start && round.size() < limit; at = TabTarget(at, true))
        round.push_back(at);
    return round;
}

// Tab from OK goes round every section of a large generated dialog
// (groups, tables and every field type, many classes) through exactly the
// controls of the dialog's own order, one by one, and back to OK: the
// toolkit's traversal is the order the dialog made.  The rounds are also
// written to tab-rounds-generated.txt beside the screenshots, to set two
// builds side by side.
TEST_F(SampleScreens, TabGoesRoundAGeneratedDialogInItsOwnOrder)
{
    const fs::path dsc = fs::path(::testing::TempDir()) / "tab-round-generated.DSC";
    ASSERT_EQ(std::system((std::string(ORTEL_DSC_GEN) + " big " + dsc.string() + " 2500 >/dev/null").c_str()), 0);
    auto dialog = Open(dsc.string());
    ASSERT_TRUE(dialog);
    Widget form = cfgwidgets::DialogForm(*dialog);
    Widget ok = harness::Find("OKButton", form);
    const char* shots = std::getenv("ORTEL_SCREENSHOTS");
    std::ofstream log(std::string(shots && *shots ? shots : "screenshots") + "/tab-rounds-generated.txt");
    int sections = 0;
    std::size_t steps = 0;
    std::set<std::string> kinds;
    for (const auto& cls : dialog->Classes)
        for (const auto& section : cls->Sections) {
            SCOPED_TRACE(cls->Name + " / " + section->Name);
            if (section->Fields.empty())
                continue;
            cfgwidgets::ShowField(*dialog, *section->Fields.front());
            Settle();
            const std::vector<Widget> expected = OrderedRound(ok, 400);
            const std::vector<Widget> round = harness::TabCycle(ok, 400);
            log << cls->Name << " / " << section->Name << "\n";
            for (Widget w : round) {
                log << "  " << TreePlace(w, form) << "\n";
                kinds.insert(XtClass(w)->core_class.class_name);
            }
            ASSERT_EQ(round.size(), expected.size()) << ::testing::PrintToString(harness::Names(round));
            for (std::size_t i = 0; i < round.size(); ++i)
                ASSERT_TRUE(Within(round[i], expected[i]))
                    << "step " << i << ": " << XtName(XtParent(round[i])) << "." << XtName(round[i]) << " instead of "
                    << XtName(XtParent(expected[i])) << "." << XtName(expected[i]);
            ++sections;
            steps += round.size();
        }
    // A dialog of many sections, with text inputs, option menus, radio
    // boxes, check boxes, sliders and table buttons reached.
    EXPECT_GE(sections, 10);
    EXPECT_GE(steps, 200u);
    EXPECT_GE(kinds.size(), 5u) << ::testing::PrintToString(kinds);
}
#endif

}  // namespace

// The dialogs of the shipped sample descriptions as a user meets them:
// every section of both sample device types shown and photographed, with
// the faults that once spoilt them measured.
#include "tests/display/harness.h"
#include "tests/display/config_fixture.h"
#include "tests/support/program_state.h"

#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <filesystem>
#include <memory>
#include <ranges>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

const std::string Data = ORTEL_TEST_DATA;
const std::string Library = std::string(ORTEL_SHARE_DIR) + "/library";

using harness::Pump;
using harness::PumpUntil;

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
        Widget form = ConfigDialogForm(*dialog);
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
                ShowConfigDialogField(*dialog, *section->Fields.front());
                Pump(200);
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
                std::string name = std::string("sample-") + sample + "-" + section->Name;
                for (char& c : name)
                    if (c == ' ')
                        c = '-';
                harness::Screenshot(ConfigDialogForm(*dialog), name);
            }
    }
    EXPECT_GE(columns, 20);
    EXPECT_GE(aligned, 6);
    EXPECT_GE(notes, 2);
    EXPECT_GE(menus, 3);
    EXPECT_GE(tables, 2);
}

}  // namespace

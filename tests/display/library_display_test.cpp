// What a new user meets first: the box for a device that the library has no
// description for names the folder that was searched, the help of a language
// without a help file of its own is the English one, and the words of a
// help topic stand as in a sentence (no gap between a link and the "." or
// ")" after it).
#include "tests/display/harness.h"

#include <Xm/Label.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/configjob.h"
#include "config/configjob_x.h"
#include "device/devlist_x.h"
#include "tests/support/program_state.h"
#include "tests/unit/test_devices.h"
#include "ui/startup_x.h"
#include "ui/wiring_x.h"
#include "util/help.h"
#include "util/helpview_x.h"
#include "tests/display/help_widgets.h"
#include "util/nls.h"
#include "util/normalfont_x.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the test, removed at the end.
class TempFolder {
public:
    TempFolder() : path_(fs::temp_directory_path() / ("library_display." + std::to_string(getpid())))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class FirstDay : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenAppWithMainForm();
        // Help texts are measured in the status line's font, as in the program.
        if (!NormalFont && !NormalXftFont)
            SetNormalFont(XtVaCreateWidget("StatusLabel", xmLabelWidgetClass, harness::Find("*Mainwindow"), nullptr));
    }
};

TEST_F(FirstDay, MissingDescriptionBoxNamesTheLibraryFolder)
{
    WireConfigJobBoxes();
    TempFolder lib;
    ProgramSettings().LibPath = lib.path().string();
    DevicePtr device = TestDevice("gw-lab", "192.0.2.44");
    EXPECT_EQ(ConfigDevice2(device, "[ORTEL R9900] v1.02 / 01.01.2002\r\n  1.1.1 = gw-lab\r\n"), nullptr);
    Widget box = harness::AwaitBox(AppRes.errortitle);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
    EXPECT_EQ(harness::MessageLines(box), "No description file for ORTEL R9900, firmware version 1.02.\n"
                                         "Library folder searched: " + lib.path().string());
    harness::Screenshot(box, "library-no-description");
    harness::Call(box, XmNokCallback);

    // A relative folder is shown as the absolute path it stands for.
    ProgramSettings().LibPath = ".";
    EXPECT_EQ(ConfigDevice2(device, "[ORTEL R9900] v1.02 / 01.01.2002\r\n"), nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
    EXPECT_NE(harness::MessageLines(box).find("Library folder searched: " + fs::current_path().string()),
              std::string::npos)
        << harness::MessageLines(box);
    harness::Call(box, XmNokCallback);
}

// Help-file contents titles as the help dialog lists them.
std::vector<std::string> ContentTitles()
{
    std::vector<std::string> titles;
    for (const HelpLink& link : ContentLinks)
        titles.emplace_back(link.Name);
    return titles;
}

TEST_F(FirstDay, GermanUserGetsTheEnglishHelp)
{
    // The program's own library folder holds the English help alone.
    const fs::path programDir = fs::path(ORTEL_HELP_EN).parent_path();
    ASSERT_FALSE(fs::exists(programDir / "ortelcraft.hlp.de"));
    ASSERT_TRUE(LoadHelpFile(ORTEL_HELP_EN));
    const std::vector<std::string> english = ContentTitles();
    ASSERT_FALSE(english.empty());
    ClearHelp();

    // The language as the program takes it at start.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "de_DE.UTF-8", 1);
    initnls();
    ASSERT_EQ(ProgramSettings().LanguageName, "Deutsch");

    ProgramSettings().LibPath = programDir.string();
    ProgramSettings().AutoSearch = 0;
    StartupWork(nullptr, nullptr);
    setenv("LANG", "C", 1);

    Start_Help_Dialog();
    Widget list = harness::Find("*HelpDialog_Form*ContentsList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(list); }));
    EXPECT_EQ(harness::ListItems(list), english);
    harness::Screenshot(HelpDialogForm(), "library-help-german");
}

// The labels of the topic shown, in the order made.
std::vector<Widget> TopicLabels()
{
    std::vector<Widget> labels;
    WidgetList children = nullptr;
    Cardinal n = 0;
    XtVaGetValues(HelpTextContainer(), XmNchildren, &children, XmNnumChildren, &n, nullptr);
    for (Cardinal i = 0; i < n; ++i)
        labels.push_back(children[i]);
    return labels;
}

TEST_F(FirstDay, PunctuationAfterALinkStandsCloseToIt)
{
    ASSERT_TRUE(LoadHelpFile(ORTEL_HELP_EN));
    const std::string text = "Found devices are {fnt\"}checked{fnt }{lnkCheck}. "
                             "New ones may get a wizard (see the {fnt\"}options{fnt }{lnkOptions}).";
    ShowHelpText("Device search", text);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(HelpTextForm()); }));
    harness::Settle();
    ShowHelpText("Device search", text);  // laid out in the dialog's own width
    harness::Settle();
    const std::vector<Widget> labels = TopicLabels();
    int checked = 0;
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        const std::string next = harness::LabelText(labels[i + 1]);
        Position x = 0, nextX = 0, y = 0, nextY = 0;
        Dimension width = 0;
        XtVaGetValues(labels[i], XmNx, &x, XmNy, &y, XmNwidth, &width, nullptr);
        XtVaGetValues(labels[i + 1], XmNx, &nextX, XmNy, &nextY, nullptr);
        if (y != nextY)
            continue;
        // The next label starts where this one ends, and neither has room
        // around its text: the text of one follows the other's at once.
        EXPECT_EQ(nextX, x + static_cast<Position>(width))
            << "\"" << harness::LabelText(labels[i]) << "\" then \"" << next << "\"";
        for (Widget w : {labels[i], labels[i + 1]}) {
            Dimension margin = 0, left = 0, right = 0, highlight = 0, shadow = 0;
            XtVaGetValues(w, XmNmarginWidth, &margin, XmNmarginLeft, &left, XmNmarginRight, &right,
                          XmNhighlightThickness, &highlight, XmNshadowThickness, &shadow, nullptr);
            EXPECT_EQ(margin + left + right + highlight + shadow, 0) << "\"" << harness::LabelText(w) << "\"";
        }
        if (next.rfind(".", 0) == 0 || next.rfind(")", 0) == 0)
            ++checked;
    }
    EXPECT_EQ(checked, 2);
    harness::Screenshot(HelpTextForm(), "library-help-punctuation");
}

}  // namespace

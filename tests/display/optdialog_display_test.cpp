// The options dialog and the about box on a display of their own: what an
// opening shows, changes made with real clicks and keys taken by OK and
// dropped by Cancel and the window's close, the notebook's first page at
// each opening, the slider's ends, and the about box.
#include "tests/display/harness.h"

#include <Xm/MessageB.h>
#include <Xm/Notebook.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>
#include <variant>

#include "device/options.h"
#include "tests/support/program_state.h"
#include "ui/optdialog.h"
#include "ui/optdialog_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

Widget W(const std::string& name)
{
    // Looks the widget up by name anywhere under the options dialog's form on every call, so the
    // helpers always read whatever that form holds at that moment.
    return harness::Find("*" + name, harness::DialogForm("OptDialog"));
}

int SliderValue()
{
    int value = 0;
    // The scale's value is in the same units as the TftpBlockSize setting: opening with 700 stored
    // shows 700.
    XmScaleGetValue(W("TFTPSlider"), &value);
    return value;
}

int CurrentPage()
{
    int page = 0;
    // ButtonBox is the notebook. Its pages count from 1: General is 1, Search is 2 and Extras is
    // 3, as the tab clicks in ChangeThree show.
    XtVaGetValues(W("ButtonBox"), XmNcurrentPageNumber, &page, nullptr);
    return page;
}

bool Set(const char* toggle)
{
    return XmToggleButtonGetState(W(toggle));
}

// A real click in the middle of the widget's window.
void Click(Widget w)
{
    Dimension width = 0, height = 0;
    // The widget's size is used to aim at its centre, in coordinates relative to its own window.
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    // This is checked first because a click into a window that is not mapped would land elsewhere.
    // An ASSERT here returns from Click only, so the caller carries on and fails at its own
    // checks.
    ASSERT_TRUE(harness::Viewable(w)) << XtName(w);
    // With --sync, xdotool waits until the pointer has arrived before it clicks.
    harness::Xdotool({"mousemove", "--sync", "--window", std::to_string(XtWindow(w)), std::to_string(width / 2),
                      std::to_string(height / 2), "click", "1"});
    // Lets the toolkit handle the click and run its callbacks before the caller reads any state.
    harness::Settle();
}

class OptionsDialogTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        harness::OpenAppWithMainForm();
    }
    void TearDown() override
    {
        // A test that ends with the dialog still open would leave it for the next test. Cancelling
        // closes it and stores none of its edits.
        if (harness::DialogForm("OptDialog"))
            OptionsCancel(nullptr, nullptr, nullptr);
        harness::Settle();
        ProgramStateTest::TearDown();
    }

    static Widget Open()
    {
        ShowOptionsDialog();
        Widget form = harness::DialogForm("OptDialog");
        // This uses EXPECT and not ASSERT because gtest's ASSERT macros only work in functions
        // that return void, and this one returns the form.
        EXPECT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
        harness::Settle();
        return form;
    }

    // With real input: a toggle on page 1, the search time-out on page 2, the
    // slider on page 3, each page reached through its tab.
    static void ChangeThree()
    {
        // AckErase starts set (the Cancel test finds 1 there afterwards), so this click clears it.
        Click(W("AckEraseButton"));
        Click(W("SearchButton"));
        // The tab click must have turned the notebook to page 2 before any typing, or the keys
        // would go to a field that is not shown.
        ASSERT_EQ(CurrentPage(), 2);
        Widget input = W("LANSearchTimeoutInp");
        harness::FocusWidget(input);
        // End then 9 appends to the 3 on display, giving 39. Without End, the digit would go
        // wherever the insertion point happens to stand.
        harness::Xdotool({"key", "End"});
        harness::Xdotool({"type", "9"});
        Click(W("ExtrasButton"));
        ASSERT_EQ(CurrentPage(), 3);
        harness::FocusWidget(W("TFTPSlider"));
        // End on a focused scale moves it to its maximum.
        harness::Xdotool({"key", "End"});
        harness::Settle();
        // These are read after Settle, so each check sees the widgets after all three inputs were
        // handled.
        EXPECT_FALSE(Set("AckEraseButton"));
        EXPECT_EQ(TextFieldValue(input), "39");
        EXPECT_EQ(SliderValue(), kTftpSliderMax);
    }
};

// One table over all fourteen options, set away from their defaults.
TEST_F(OptionsDialogTest, OpeningShowsEveryOption)
{
    using Shown = std::variant<bool, std::string, int>;
    struct Row {
        const char* widget;
        Shown value;
    };
    ProgramSettings().UserLevel = 1;
    ProgramSettings().AckErase = 0;
    ProgramSettings().AckUpload = 1;
    ProgramSettings().AckFirmSwitch = 0;
    ProgramSettings().AckWriteConf = 0;
    ProgramSettings().AckQuit = 0;
    ProgramSettings().LanSearchTimeout = 17;
    ProgramSettings().DoReverse = 1;
    ProgramSettings().AutoStartAssist = 0;
    ProgramSettings().AutoSearch = 0;
    ProgramSettings().TelnetCommand = "term -e telnet %A";
    ProgramSettings().MonitorCommand = "mon %A:%P";
    ProgramSettings().BrowserCommand = "look http://%A/";
    ProgramSettings().TftpBlockSize = 700;
    // There are fifteen rows for fourteen options because the user level shows as two toggles:
    // level 1 sets Expert and clears Simple. A row's type picks how it is read: a bool is a
    // toggle's state, a string is a text field's text, an int is the slider.
    const Row rows[] = {
        {"LevelSimpleButton", false},
        {"LevelExpertButton", true},
        {"AckEraseButton", false},
        {"AckUploadButton", true},
        {"AckFirmswitchButton", false},
        {"AckWriteConfButton", false},
        {"AckQuitButton", false},
        {"LANSearchTimeoutInp", std::string("17")},
        {"RevLookupButton", true},
        {"NewDevAssistButton", false},
        {"AutoSearchButton", false},
        {"TelnetInp", std::string("term -e telnet %A")},
        {"MonitorInp", std::string("mon %A:%P")},
        {"BrowserInp", std::string("look http://%A/")},
        {"TFTPSlider", 700},
    };
    Widget form = Open();
    ASSERT_TRUE(form);
    EXPECT_EQ(harness::DialogTitle(form), "Options");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.widget);
        Widget w = W(row.widget);
        ASSERT_TRUE(w);
        // The int branch reads the slider through SliderValue rather than through w, since the
        // slider is the table's single int row.
        if (auto* state = std::get_if<bool>(&row.value))
            EXPECT_EQ(static_cast<bool>(XmToggleButtonGetState(w)), *state);
        else if (auto* text = std::get_if<std::string>(&row.value))
            EXPECT_EQ(TextFieldValue(w), *text);
        else
            EXPECT_EQ(SliderValue(), std::get<int>(row.value));
    }
    // Every label, title and tab has its text from the resource file.
    for (const char* label : {"GeneralButton", "SearchButton", "ExtrasButton", "LevelTitle", "AckTitle", "SearchTitle",
                              "LANSearchTimeoutLab", "LANSearchTimeoutLab2", "NewDevTitle", "ExtrasTitle", "TelnetLab",
                              "MonitorLab", "BrowserLab", "TFTPLab", "OKButton", "CancelButton"}) {
        std::string text = harness::LabelText(W(label));
        // A Motif label with no text of its own shows its widget name, so text equal to the name
        // means the resource file gave it none.
        EXPECT_FALSE(text.empty() || text == label) << label;
    }
    // One exact text also checks a toggle's label.
    EXPECT_EQ(harness::LabelText(W("AckQuitButton")), "quitting the program");
    // The dialog opens on the General page.
    EXPECT_EQ(CurrentPage(), 1);
    harness::Screenshot(form, "options-general");
    // The other pages are turned with SetOptionsPage rather than their tabs, only to take the
    // screenshots.
    SetOptionsPage(2);
    harness::Settle();
    harness::Screenshot(form, "options-search");
    SetOptionsPage(3);
    harness::Settle();
    harness::Screenshot(form, "options-extras");
}

// Tab goes round the first page in reading order, reaching each of its
// check boxes, and ends with OK and Cancel.
TEST_F(OptionsDialogTest, TabGoesRoundInReadingOrder)
{
    Widget form = Open();
    const std::vector<Widget> round =
        harness::TabRoundInReadingOrder(form, W("AckEraseButton"), {W("OKButton"), W("CancelButton")});
    // Of the two level toggles, only LevelSimpleButton is in the round. The three tabs come first
    // and OK and Cancel come last.
    EXPECT_EQ(harness::Names(round),
              (std::vector<std::string>{"GeneralButton", "SearchButton", "ExtrasButton", "LevelSimpleButton",
                                        "AckEraseButton", "AckUploadButton", "AckFirmswitchButton",
                                        "AckWriteConfButton", "AckQuitButton", "NBTextField", "OKButton",
                                        "CancelButton"}));
    // Leaves through Cancel, so no setting is stored.
    Click(W("CancelButton"));
}

TEST_F(OptionsDialogTest, CancelKeepsTheOptionsAndReopensOnPageOne)
{
    Open();
    ChangeThree();
    Click(W("CancelButton"));
    // DialogForm still finds the form after the dialog closes, so closing is seen as the form no
    // longer being managed.
    EXPECT_TRUE(harness::PumpUntil([] { return !harness::Managed(harness::DialogForm("OptDialog")); }));
    // These are the values the settings held before ChangeThree: AckErase 1, search time-out 3,
    // block size 1024.
    EXPECT_EQ(ProgramSettings().AckErase, 1);
    EXPECT_EQ(ProgramSettings().LanSearchTimeout, 3);
    EXPECT_EQ(ProgramSettings().TftpBlockSize, 1024);

    Open();
    // The dialog was left on page 3, yet it reopens on page 1 and shows the stored values, not the
    // edits that Cancel dropped.
    EXPECT_EQ(CurrentPage(), 1);
    EXPECT_TRUE(Set("AckEraseButton"));
    EXPECT_EQ(TextFieldValue(W("LANSearchTimeoutInp")), "3");
    EXPECT_EQ(SliderValue(), 1024);
}

TEST_F(OptionsDialogTest, OkAppliesTheChanges)
{
    Open();
    ChangeThree();
    // ChangeThree left page 3 showing, and the level toggles are on page 1.
    Click(W("GeneralButton"));
    Click(W("LevelExpertButton"));
    // The two level toggles exclude each other, so choosing Expert clears Simple.
    EXPECT_FALSE(Set("LevelSimpleButton"));
    Click(W("OKButton"));
    EXPECT_TRUE(harness::PumpUntil([] { return !harness::Managed(harness::DialogForm("OptDialog")); }));
    EXPECT_EQ(ProgramSettings().AckErase, 0);
    EXPECT_EQ(ProgramSettings().LanSearchTimeout, 39);
    // This is where End put the slider in ChangeThree; the slider test shows that its top is 1436.
    EXPECT_EQ(ProgramSettings().TftpBlockSize, 1436);
    // UserLevel 1 is Expert, as the rows of the table test show.
    EXPECT_EQ(ProgramSettings().UserLevel, 1);
    EXPECT_EQ(ProgramSettings().AckUpload, 0);  // untouched

    Open();
    EXPECT_FALSE(Set("AckEraseButton"));
    EXPECT_TRUE(Set("LevelExpertButton"));
    EXPECT_EQ(TextFieldValue(W("LANSearchTimeoutInp")), "39");
}

TEST_F(OptionsDialogTest, WindowCloseActsAsCancel)
{
    Widget form = Open();
    Click(W("AckQuitButton"));
    // AckQuit starts set, so this click clears it on the screen only.
    EXPECT_FALSE(Set("AckQuitButton"));
    Widget shell = XtParent(form);
    // Sends a delete-window message to the dialog's shell, as the window manager does for a close.
    harness::SendDeleteWindow(shell);
    EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Managed(form); }));
    // The close dropped the change, just as Cancel does.
    EXPECT_EQ(ProgramSettings().AckQuit, 1);
    // The Return key in a text field is OK, the form's default button.
    Open();
    Click(W("ExtrasButton"));
    harness::FocusWidget(W("MonitorInp"));
    harness::Xdotool({"key", "End"});
    harness::Xdotool({"type", " -x"});
    harness::Xdotool({"key", "Return"});
    EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Managed(form); }));
    // The typed text lands after the stored monitor command, and Return stores the result at once.
    EXPECT_EQ(ProgramSettings().MonitorCommand, "kolbmonitor -add:%A:%P -x");
    // The toggle change dropped by the close was not carried into this opening.
    EXPECT_EQ(ProgramSettings().AckQuit, 1);
}

TEST_F(OptionsDialogTest, SliderStopsAtItsEnds)
{
    // 9000 lies above the slider's range.
    ProgramSettings().TftpBlockSize = 9000;
    Open();
    // On opening, the stored size is clamped to the slider's top, 1436.
    EXPECT_EQ(SliderValue(), 1436);
    SetOptionsPage(3);
    harness::Settle();
    harness::FocusWidget(W("TFTPSlider"));
    // Home goes to the bottom, 512. Left and Page_Down then try to go lower and must leave it
    // there. The next loop does the same at the top.
    for (const char* key : {"Home", "Left", "Page_Down"}) {
        harness::Xdotool({"key", key});
        harness::Settle();
        EXPECT_EQ(SliderValue(), 512) << key;
    }
    for (const char* key : {"End", "Right", "Page_Up"}) {
        harness::Xdotool({"key", key});
        harness::Settle();
        EXPECT_EQ(SliderValue(), 1436) << key;
    }
    Click(W("OKButton"));
    // OK stores the clamped 1436, not the 9000 the setting held. Click has already settled, so the
    // settings are read after OK ran.
    EXPECT_EQ(ProgramSettings().TftpBlockSize, 1436);
}

TEST_F(OptionsDialogTest, AboutBoxEachTimeTheCommandIsChosen)
{
    // The box is shown twice, to prove it comes up again on the second choosing and not only the
    // first.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        ShowAboutBox();
        // The box is found by its title, which comes from the resources.
        Widget box = harness::AwaitBox(AppRes.infotitle);
        ASSERT_TRUE(box);
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(box); }));
        // Six lines, the third and the fifth empty (the segments skip them).
        XmString message = nullptr;
        XtVaGetValues(box, XmNmessageString, &message, nullptr);
        EXPECT_EQ(XmStringLineCount(message), 6);
        // XtGetValues on XmNmessageString hands back a copy of the compound string, which the
        // caller must free.
        XmStringFree(message);
        std::string text = AboutText();
        // Removes one newline from every pair, so empty lines vanish: "a\nb\n\nc" becomes
        // "a\nb\nc", matching the lines MessageLines returns.
        for (std::size_t at; (at = text.find("\n\n")) != std::string::npos;)
            text.erase(at, 1);
        EXPECT_EQ(harness::MessageLines(box), text);
        EXPECT_EQ(harness::DialogTitle(box), AppRes.infotitle);
        Pixmap symbol = None;
        XtVaGetValues(box, XmNsymbolPixmap, &symbol, nullptr);
        // The symbol must be the about logo, the very pixmap that GetPixmap hands out.
        EXPECT_EQ(symbol, GetPixmap(ePixmap_AboutLogo));
        // Only OK is shown; Cancel and Help stay unmanaged.
        EXPECT_TRUE(harness::Managed(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON)));
        EXPECT_FALSE(harness::Managed(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON)));
        EXPECT_FALSE(harness::Managed(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON)));
        // One screenshot is enough, since both showings are checked the same way.
        if (time == 0)
            harness::Screenshot(box, "about-box");
        harness::FocusWidget(box);  // Return is the box's OK
        harness::Xdotool({"key", "Return"});
        EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Managed(box); }));
    }
}

}  // namespace

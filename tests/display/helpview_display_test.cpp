// The help viewer on the display: topics as rows of labels, links followed
// with the real pointer, the contents, index and search pages of the help
// dialog, and the window manager's close button on both dialogs.
#include "tests/display/harness.h"

#include <X11/extensions/Xfixes.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "util/help.h"
#include "util/helpview_x.h"
#include "tests/display/help_widgets.h"
#include "util/normalfont_x.h"
#include "util/pixmaps.h"
#include "util/resources.h"
#include "util/resources_x.h"

namespace {

// The labels of the topic shown, in the order made.
std::vector<Widget> Labels()
{
    std::vector<Widget> labels;
    // Only children named CurrWid count as the topic's labels. While no text dialog exists,
    // HelpTextContainer() is nullptr and Children() gives none, so the list comes back empty
    // rather than failing.
    for (Widget child : harness::Children(HelpTextContainer()))
        if (std::string(XtName(child)) == "CurrWid")
            labels.push_back(child);
    return labels;
}

Widget LabelWithText(const std::string& text)
{
    // Compares each label's first line exactly and returns the first match. On no match it records
    // a failure and returns nullptr, so callers ASSERT_NE before using the result.
    for (Widget w : Labels())
        if (harness::LabelText(w) == text)
            return w;
    ADD_FAILURE() << "no label \"" << text << "\"";
    return nullptr;
}

// The pointer to a point of w (its middle by default).
void MoveTo(Widget w, int x = -1, int y = -1)
{
    // A coordinate of -1 picks the middle: for a label 80 x 20 the pointer goes to (40, 10) inside
    // it.
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    if (x < 0)
        x = width / 2;
    if (y < 0)
        y = height / 2;
    int rootX = 0, rootY = 0;
    Window child;
    // xdotool's mousemove takes screen coordinates, so the widget-relative point is translated
    // into the root window's coordinates first.
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), x, y, &rootX, &rootY, &child);
    harness::Xdotool({"mousemove", std::to_string(rootX), std::to_string(rootY)});
    // Settling lets the crossing events reach the program before a caller reads the cursor or
    // clicks.
    harness::Settle();
}

// ... and clicks there.
void ClickAt(Widget w, int x = -1, int y = -1, int clicks = 1)
{
    MoveTo(w, x, y);
    // Repeated clicks come 80 ms apart with button 1, so clicks = 2 reaches the list as a double
    // click.
    harness::Xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
    harness::Settle();
}

// Clicks entry pos (from 1) of a list.
void ClickItem(Widget list, int pos, int clicks = 1)
{
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    // XmListPosToBounds returns False for an item that is not visible, so the test stops there
    // instead of clicking a wrong place; callers scroll the item into view first.
    ASSERT_TRUE(XmListPosToBounds(list, pos, &x, &y, &width, &height)) << pos;
    // The click lands 10 pixels in from the item's left edge and at its vertical middle: an item
    // at y 40 and 18 high is clicked at y 49.
    ClickAt(list, x + 10, y + height / 2, clicks);
}

std::vector<std::string> Items(Widget list)
{
    XmStringTable items = nullptr;
    int count = 0;
    // The XmNitems table belongs to the list and is only read here. Each unparsed text is a new
    // allocation, freed with XtFree right after it is copied.
    XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        // A null result from XmStringUnparse becomes an empty string, so the vector keeps one
        // entry per list item.
        char* text = static_cast<char*>(XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                        XmOUTPUT_ALL));
        out.emplace_back(text ? text : "");
        XtFree(text);
    }
    return out;
}

std::vector<std::string> Names(const std::vector<HelpLink>& links)
{
    // Gives the link names in table order, for comparison with what a list shows.
    std::vector<std::string> names;
    for (const HelpLink& l : links)
        names.emplace_back(l.Name);
    return names;
}

const HelpLink& Contents(const char* name)
{
    // Returns the first contents link of that name.
    for (const HelpLink& l : ContentLinks)
        if (std::string(l.Name) == name)
            return l;
    ADD_FAILURE() << name;
    // On no match the failure is recorded and a static empty link is returned, so the reference
    // stays valid and the caller goes on with empty strings.
    static HelpLink none{"", "", 0};
    return none;
}

Widget VerticalBar()
{
    Widget bar = nullptr;
    // The vertical scroll bar of the text dialog's scrolled window "TextScroller".
    XtVaGetValues(harness::Find("*TextScroller", HelpTextForm()), XmNverticalScrollBar, &bar, nullptr);
    return bar;
}

int ScrollValue()
{
    // -1 stays as the result if the value is not set.
    int value = -1;
    XtVaGetValues(VerticalBar(), XmNvalue, &value, nullptr);
    return value;
}

// Scrolls the text dialog to its end, as the user would.
void ScrollToEnd()
{
    Widget bar = VerticalBar();
    int value = 0, slider = 0, increment = 0, page = 0, maximum = 0;
    // The slider size is needed because a scroll bar's highest value is maximum minus slider size.
    XmScrollBarGetValues(bar, &value, &slider, &increment, &page);
    XtVaGetValues(bar, XmNmaximum, &maximum, nullptr);
    // With maximum 500 and slider 120 the value becomes 380, the end. Notify True runs the bar's
    // callbacks, so the scrolled window moves its contents as a drag would.
    XmScrollBarSetValues(bar, maximum - slider, slider, increment, page, True);
    harness::Settle();
}

std::string TextTitle()
{
    return harness::DialogTitle(HelpTextForm());
}

bool TextShown()
{
    return HelpTextForm() && harness::Viewable(HelpTextForm());
}

bool HelpShown()
{
    return HelpDialogForm() && harness::Viewable(HelpDialogForm());
}

// Standard output of the program while f runs.
template <class F>
std::string Stdout(F f)
{
    // Flushing first keeps output buffered before the call from landing in the captured file.
    std::fflush(stdout);
    char path[] = "/tmp/helpview-stdout.XXXXXX";
    // mkstemp replaces the X's with a unique name and opens the file; descriptor 1 is saved with
    // dup and then pointed at the file.
    int file = mkstemp(path);
    int saved = dup(1);
    dup2(file, 1);
    f();
    // The second flush pushes f's buffered output into the file before descriptor 1 is restored;
    // otherwise it would be written to the real stdout later.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(file);
    // The file is read back whole and removed, so repeated captures leave nothing behind.
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    unlink(path);
    return s.str();
}

// Fixture for the help viewer: the application with a plain main form, a normal font for measuring
// help text, and the small help file of the tests loaded anew for each test.
class HelpView : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        harness::OpenAppWithMainForm();
        // The font globals persist for the whole test program, so the status label used to set
        // them is made only in the first test that needs it.
        if (!NormalFont && !NormalXftFont)
            SetNormalFont(XtVaCreateWidget("StatusLabel", xmLabelWidgetClass, harness::Find("*Mainwindow"), nullptr));
        ASSERT_TRUE(LoadHelpFile(ORTEL_HELPVIEW_FIXTURE));
    }
    void TearDown() override
    {
        // Each test starts with both help dialogs hidden, whichever of them the previous test left
        // open.
        for (Widget form : {HelpTextForm(), HelpDialogForm()})
            if (form)
                XtUnmanageChild(form);
        // Settling lets the unmaps reach the server before the next test waits for a dialog to
        // show.
        harness::Settle();
    }
};

TEST_F(HelpView, TopicWithBulletBoldTextAndALinkFollowedByAClick)
{
    const HelpLink& start = Contents("Getting started");
    ShowHelpText(start.Name, start.Text);
    ASSERT_TRUE(harness::PumpUntil(TextShown));
    EXPECT_EQ(TextTitle(), "Getting started");
    Dimension width = 0, height = 0;
    XtVaGetValues(HelpTextForm(), XmNwidth, &width, XmNheight, &height, nullptr);
    // Wider than the old 270 x 300 and as high as the topic needs: every
    // line is in view without scrolling.
    EXPECT_EQ(width, 440);
    // The height depends on the topic's layout, so only a range is checked.
    EXPECT_GE(height, 220);
    EXPECT_LE(height, 640);

    std::vector<Widget> labels = Labels();
    ASSERT_GE(labels.size(), 5u);
    // Bold "Welcome" first, in the bold font; the bullet a picture.
    EXPECT_EQ(harness::LabelText(labels[0]), "Welcome");
    // Returns the X font id of the first entry of the label's font list. It gives None when the
    // list is empty or the entry is not a core X font, so two Xft-drawn labels would both give
    // None.
    auto firstFont = [](Widget w) {
        XmFontList list = nullptr;
        XtVaGetValues(w, XmNfontList, &list, nullptr);
        XmFontContext context;
        Font id = None;
        if (list && XmFontListInitFontContext(&context, list)) {
            if (XmFontListEntry entry = XmFontListNextEntry(context)) {
                XmFontType type;
                auto* font = static_cast<XFontStruct*>(XmFontListEntryGetFont(entry, &type));
                if (type == XmFONT_IS_FONT && font)
                    id = font->fid;
            }
            XmFontListFreeFontContext(context);
        }
        return id;
    };
    ASSERT_NE(BoldFont, nullptr);
    EXPECT_EQ(firstFont(labels[0]), BoldFont->fid);
    EXPECT_NE(firstFont(labels[1]), BoldFont->fid);
    // Exactly one label holds a pixmap instead of text: the bullet's picture.
    int pictures = 0;
    for (Widget w : labels) {
        unsigned char type = XmSTRING;
        XtVaGetValues(w, XmNlabelType, &type, nullptr);
        pictures += type == XmPIXMAP;
    }
    EXPECT_EQ(pictures, 1);
    Widget link = LabelWithText("second page");
    ASSERT_NE(link, nullptr);
    Pixel foreground = 0;
    XtVaGetValues(link, XmNforeground, &foreground, nullptr);
    EXPECT_EQ(foreground, LinkPixel);
    // The rows fit the dialog: no scrolling sideways, nor downwards for a
    // topic of this length.
    Widget clip = nullptr;
    // The clip window is the visible part of the scrolled window. A container no larger than it in
    // either direction means no scrolling is needed.
    XtVaGetValues(harness::Find("*TextScroller", HelpTextForm()), XmNclipWindow, &clip, nullptr);
    Dimension clipWidth = 0, containerWidth = 0, clipHeight = 0, containerHeight = 0;
    XtVaGetValues(clip, XmNwidth, &clipWidth, XmNheight, &clipHeight, nullptr);
    XtVaGetValues(HelpTextContainer(), XmNwidth, &containerWidth, XmNheight, &containerHeight, nullptr);
    EXPECT_LE(containerWidth, clipWidth);
    EXPECT_LE(containerHeight, clipHeight);
    EXPECT_NE(harness::Screenshot(HelpTextForm(), "help-topic"), "");

    // The hand over the link, the normal cursor over plain text.
    auto cursorOver = [](Widget w) {
        MoveTo(w);  // the pointer there and its crossing handled
        XFixesCursorImage* image = XFixesGetCursorImage(XtDisplay(w));
        std::vector<unsigned long> pixels;
        if (image) {
            pixels.assign(image->pixels, image->pixels + image->width * image->height);
            XFree(image);
        }
        return pixels;
    };
    auto overLink = cursorOver(link);
    auto overText = cursorOver(labels[0]);
    EXPECT_FALSE(overLink.empty());
    EXPECT_NE(overLink, overText);
    // A second pass over the link must give the first link image again, so the cursor changes back
    // and forth and not just once.
    EXPECT_EQ(cursorOver(link), overLink);

    // A click on the link shows its topic, titled by the contents entry.
    ClickAt(link);
    ASSERT_TRUE(harness::PumpUntil([] { return TextTitle() == "The second page"; }));
    harness::Settle();
    EXPECT_EQ(ScrollValue(), 0);
    // rfind with position 0 is a starts-with test on the first label's text.
    EXPECT_EQ(harness::LabelText(Labels().front()).rfind("The second page talks about ", 0), 0u);

    // Scrolled to its end, the link back shows the first topic at the top.
    ScrollToEnd();
    // A topic that did not scroll would make the later check for the top prove nothing.
    ASSERT_GT(ScrollValue(), 0);
    Widget back = LabelWithText("start");
    ASSERT_NE(back, nullptr);
    ClickAt(back);
    ASSERT_TRUE(harness::PumpUntil([] { return TextTitle() == "Getting started"; }));
    harness::Settle();
    EXPECT_EQ(ScrollValue(), 0);
    EXPECT_EQ(harness::LabelText(Labels().front()), "Welcome");
}

TEST_F(HelpView, UnknownLinksAreReportedOnEachShowingAndDoNothing)
{
    // Two links: "Nowhere" names no table entry, while "LonelyPage" is added to LabLinks below
    // with text that is no topic.
    const std::string text = "Go {fnt\"}nowhere{fnt }{lnkNowhere} or {fnt\"}to the page{fnt }{lnkLonelyPage}.";
    // A link target whose text is no contents or index topic rings the bell.
    static char name[] = "LonelyPage", orphan[] = "not a topic";
    // The arrays are static, so their storage outlives this test while LabLinks keeps the entry.
    LabLinks.push_back({name, orphan, 0});
    std::string out = Stdout([&] {
        ShowHelpText("Links", text);
        ShowHelpText("Links", text);
    });
    // The unknown link is reported once for each showing. LonelyPage has a table entry and prints
    // nothing.
    EXPECT_EQ(out, "Link Nowhere not found\nLink Nowhere not found\n");
    ASSERT_TRUE(harness::PumpUntil(TextShown));
    for (const char* label : {"nowhere", "to the page"}) {
        Widget w = LabelWithText(label);
        ASSERT_NE(w, nullptr);
        // A click on either link text must leave the same topic with the same labels.
        ClickAt(w);  // settled: a link would have shown its topic
        EXPECT_EQ(TextTitle(), "Links") << label;
        EXPECT_EQ(Labels().size(), 5u);
    }
}

TEST_F(HelpView, ContentsAndIndexPagesShowTheTables)
{
    Start_Help_Dialog();
    ASSERT_TRUE(harness::PumpUntil(HelpShown));
    Widget form = HelpDialogForm();
    // The title is the help title and the current page's name, both from the resources.
    EXPECT_EQ(harness::DialogTitle(form), std::string(AppRes.helptitle) + " - " + AppRes.contentstring);
    EXPECT_EQ(HelpDialogPage(), 1);
    Widget contents = harness::Find("*ContentsList", form);
    Widget index = harness::Find("*IndexList", form);
    Widget disp = harness::Find("DispButton", form);
    Widget print = harness::Find("PrintButton", form);
    EXPECT_EQ(Items(contents), Names(ContentLinks));
    EXPECT_EQ(Items(index), Names(KeywordLinks));
    // The keywords of the fixture's help file, in the order the index list shows them.
    EXPECT_EQ(Items(index), (std::vector<std::string>{"lonely", "second", "start", "text field", "zebra"}));
    EXPECT_FALSE(harness::Sensitive(disp));
    EXPECT_FALSE(harness::Sensitive(print));
    harness::Screenshot(form, "help-contents");

    // A selection makes both buttons sensitive; Display shows the entry and
    // hides the help dialog.
    ClickItem(contents, 2);
    EXPECT_TRUE(harness::Sensitive(disp));
    EXPECT_TRUE(harness::Sensitive(print));
    harness::Call(print, XmNactivateCallback);  // does nothing
    EXPECT_TRUE(HelpShown());
    ClickAt(disp);
    ASSERT_TRUE(harness::PumpUntil(TextShown));
    EXPECT_EQ(TextTitle(), "The second page");
    // The help dialog is hidden after the text dialog shows, so its disappearance is waited for
    // instead of read at once.
    EXPECT_TRUE(harness::PumpUntil([] { return !HelpShown(); }));

    // The text dialog's contents button comes back to the contents page,
    // with nothing selected.
    ClickAt(harness::Find("TextContentsButton", HelpTextForm()));
    ASSERT_TRUE(harness::PumpUntil(HelpShown));
    EXPECT_FALSE(TextShown());
    EXPECT_EQ(HelpTextContainer(), nullptr);
    EXPECT_FALSE(harness::Sensitive(disp));

    // The index page: a double click on an index-only topic.
    ClickAt(harness::Find("*IndexButton", form));
    ASSERT_TRUE(harness::PumpUntil([&] { return HelpDialogPage() == 2; }));
    EXPECT_EQ(harness::DialogTitle(form), std::string(AppRes.helptitle) + " - " + AppRes.indexstring);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(index); }));
    // A double click on an item opens its topic directly, without Display.
    ClickItem(index, 1, 2);
    ASSERT_TRUE(harness::PumpUntil(TextShown));
    EXPECT_EQ(TextTitle(), "lonely");
    EXPECT_TRUE(harness::PumpUntil([] { return !HelpShown(); }));

    // A double click on the contents page.
    Start_Help_Dialog();
    ASSERT_TRUE(harness::PumpUntil(HelpShown));
    EXPECT_EQ(HelpDialogPage(), 1);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(contents); }));
    ClickItem(contents, 1, 2);
    EXPECT_TRUE(harness::PumpUntil([] { return TextTitle() == "Getting started"; }));
    EXPECT_TRUE(harness::PumpUntil([] { return !HelpShown(); }));
}

TEST_F(HelpView, SearchNarrowsWordsAndListsTopicsWithEither)
{
    Start_Help_Dialog();
    ASSERT_TRUE(harness::PumpUntil(HelpShown));
    Widget form = HelpDialogForm();
    ClickAt(harness::Find("*SearchButton", form));
    ASSERT_TRUE(harness::PumpUntil([] { return HelpDialogPage() == 3; }));
    EXPECT_EQ(harness::DialogTitle(form), std::string(AppRes.helptitle) + " - " + AppRes.searchstring);
    Widget input = harness::Find("*SearchInp1", form);
    Widget words = harness::Find("*SearchList2", form);
    Widget topics = harness::Find("*SearchList3", form);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(input); }));
    // No page counter beside the tabs; the topics' list reaches down to the
    // page's end, the words show their rows.
    if (Widget counter = XtNameToWidget(form, "*PageScroller")) {
        EXPECT_FALSE(harness::Managed(counter));
    }
    {
        // The topics list sits in a scrolled window, whose parent is the notebook page.
        Widget page = XtParent(XtParent(topics));
        Dimension pageHeight = 0, listHeight = 0;
        Position listY = 0;
        XtVaGetValues(page, XmNheight, &pageHeight, nullptr);
        XtVaGetValues(XtParent(topics), XmNheight, &listHeight, XmNy, &listY, nullptr);
        // Allows up to 8 pixels of gap: with a page 300 high, a list at y 40 and 255 high ends at
        // 295 and passes, since 295 + 8 ≥ 300.
        EXPECT_GE(listY + listHeight + 8, pageHeight) << "empty space below the topics";
        int rows = 0;
        XtVaGetValues(words, XmNvisibleItemCount, &rows, nullptr);
        EXPECT_GE(rows, 8);
    }

    // All words of the contents topics; index-only topics are not searched.
    std::vector<std::string> all = Items(words);
    EXPECT_GT(all.size(), 20u);
    for (const char* word : {"Welcome", "zebras", "start", "page"})
        EXPECT_NE(std::find(all.begin(), all.end(), word), all.end()) << word;
    for (const char* word : {"zealots", "bullet", "Second", "a"})
        EXPECT_EQ(std::find(all.begin(), all.end(), word), all.end()) << word;
    EXPECT_EQ(Items(topics), Names(ContentLinks));

    // Without both the X and the Motif focus on the field, xdotool's keys would reach some other
    // widget.
    harness::FocusWidget(input);
    harness::Xdotool({"type", "Z"});
    // The typed letter narrows the words regardless of case: "Z" leaves "zebras", and below "w"
    // leaves "Welcome".
    ASSERT_TRUE(harness::PumpUntil([&] { return Items(words).size() == 1; }));
    EXPECT_EQ(Items(words), std::vector<std::string>{"zebras"});
    EXPECT_EQ(Items(topics), std::vector<std::string>{"The second page"});
    // BackSpace removes the "Z", so the field holds only the "w" typed next.
    harness::Xdotool({"key", "BackSpace"});
    harness::Xdotool({"type", "w"});
    ASSERT_TRUE(harness::PumpUntil([&] { return Items(words).size() == 1; }));
    EXPECT_EQ(Items(words), std::vector<std::string>{"Welcome"});
    EXPECT_EQ(Items(topics), std::vector<std::string>{"Getting started"});

    // Two selected words: every topic with either.
    XmTextFieldSetString(input, const_cast<char*>(""));
    // Emptying the field must give back the full word list before positions in it are computed.
    ASSERT_TRUE(harness::PumpUntil([&] { return Items(words) == all; }));
    std::vector<std::string> listed = Items(words);
    // List positions count from 1, so the index found is raised by one.
    int welcome = static_cast<int>(std::find(listed.begin(), listed.end(), "Welcome") - listed.begin()) + 1;
    int zebras = static_cast<int>(std::find(listed.begin(), listed.end(), "zebras") - listed.begin()) + 1;
    // ClickItem can only click a visible item, so each word is scrolled into view first: Welcome
    // to the top, zebras to the bottom.
    XmListSetPos(words, welcome);
    harness::Settle();
    ClickItem(words, welcome);
    EXPECT_EQ(Items(topics), std::vector<std::string>{"Getting started"});
    XmListSetBottomPos(words, zebras);
    harness::Settle();
    harness::LetClickTimePass();  // a second word, not a double click on the list
    ClickItem(words, zebras);
    EXPECT_EQ(Items(topics), (std::vector<std::string>{"Getting started", "The second page"}));
    EXPECT_EQ(ContentLinks[0].Flag + ContentLinks[1].Flag, 2);
    harness::Screenshot(form, "help-search");

    // A topic of the result: Display follows the selection.
    Widget disp = harness::Find("DispButton", form);
    // Display stays insensitive until a topic of the result is selected.
    EXPECT_FALSE(harness::Sensitive(disp));
    ClickItem(topics, 2);
    EXPECT_TRUE(harness::Sensitive(disp));
    ClickAt(disp);
    ASSERT_TRUE(harness::PumpUntil(TextShown));
    EXPECT_EQ(TextTitle(), "The second page");
    EXPECT_FALSE(HelpShown());

    // Back on the search page the field is empty and lists every word.
    Start_Help_Dialog();
    ClickAt(harness::Find("*SearchButton", form));
    ASSERT_TRUE(harness::PumpUntil([] { return HelpDialogPage() == 3; }));
    EXPECT_EQ(Items(words), all);
}

TEST_F(HelpView, WindowCloseHidesBothDialogs)
{
    const HelpLink& start = Contents("Getting started");
    ShowHelpText(start.Name, start.Text);
    ASSERT_TRUE(harness::PumpUntil(TextShown));
    Widget textShell = XtParent(HelpTextForm());
    // SendDeleteWindow plays the close button without a window manager; the form is the shell's
    // only child.
    harness::SendDeleteWindow(textShell);
    EXPECT_TRUE(harness::PumpUntil([] { return !TextShown(); }));
    // Closing destroys the topic's labels as well as hiding the dialog.
    EXPECT_EQ(HelpTextContainer(), nullptr);

    Start_Help_Dialog();
    ASSERT_TRUE(harness::PumpUntil(HelpShown));
    harness::SendDeleteWindow(XtParent(HelpDialogForm()));
    EXPECT_TRUE(harness::PumpUntil([] { return !HelpShown(); }));

    // The shown again dialogs work as before.
    ShowHelpText("Again", "Plain words.");
    ASSERT_TRUE(harness::PumpUntil(TextShown));
    EXPECT_EQ(TextTitle(), "Again");
    EXPECT_EQ(Labels().size(), 1u);
}

// Escape closes either help window, wherever its focus is.
TEST_F(HelpView, EscapeClosesBothDialogs)
{
    const HelpLink& start = Contents("Getting started");
    // Escape is checked with the focus on two different buttons, so it does not depend on the
    // default button.
    for (const char* focus : {"TextCancelButton", "TextContentsButton"}) {
        ShowHelpText(start.Name, start.Text);
        ASSERT_TRUE(harness::PumpUntil(TextShown));
        harness::FocusWidget(harness::Find(focus, HelpTextForm()));
        harness::Xdotool({"key", "Escape"});
        EXPECT_TRUE(harness::PumpUntil([] { return !TextShown(); })) << focus;
    }
    for (const char* focus : {"*ContentsList", "*CancelButton"}) {
        Start_Help_Dialog();
        ASSERT_TRUE(harness::PumpUntil(HelpShown));
        harness::FocusWidget(harness::Find(focus, HelpDialogForm()));
        harness::Xdotool({"key", "Escape"});
        EXPECT_TRUE(harness::PumpUntil([] { return !HelpShown(); })) << focus;
    }
}

TEST_F(HelpView, EmptyHelpGivesEmptyPages)
{
    // With the help tables emptied, each list of both pages shows nothing.
    ClearHelp();
    Start_Help_Dialog();
    ASSERT_TRUE(harness::PumpUntil(HelpShown));
    Widget form = HelpDialogForm();
    EXPECT_TRUE(Items(harness::Find("*ContentsList", form)).empty());
    EXPECT_TRUE(Items(harness::Find("*IndexList", form)).empty());
    ClickAt(harness::Find("*SearchButton", form));
    ASSERT_TRUE(harness::PumpUntil([] { return HelpDialogPage() == 3; }));
    EXPECT_TRUE(Items(harness::Find("*SearchList2", form)).empty());
    EXPECT_TRUE(Items(harness::Find("*SearchList3", form)).empty());
    // Display with nothing to display leaves the dialog shown.
    harness::Call(harness::Find("DispButton", form), XmNactivateCallback);
    EXPECT_TRUE(HelpShown());
}

// The shipped help: every contents topic lays out inside the dialog.
TEST_F(HelpView, ShippedHelpTopicsShow)
{
    // Replaces the fixture help for this test with the shipped English help file.
    ASSERT_TRUE(LoadHelpFile(ORTEL_HELP_EN));
    // Any "Link ... not found" line printed for a shipped topic lands in out, so empty output
    // means every link target exists.
    std::string out = Stdout([] {
        for (const HelpLink& topic : ContentLinks) {
            ShowHelpText(topic.Name, topic.Text);
            // Settling before counting lets each topic be laid out before the next one replaces
            // it.
            harness::Settle();
            EXPECT_FALSE(Labels().empty()) << topic.Name;
        }
    });
    EXPECT_EQ(out, "");  // every link has its target
    harness::Screenshot(HelpTextForm(), "help-shipped-last");
}

}  // namespace

/*
 * Shows help with Motif widgets through one HelpViewer reached via TheDialog. A text dialog shows
 * a single topic: ShowText lays it out with LayoutHelpText and builds one label per layout label
 * in a form inside a scrolled window. Link labels carry an index into shownLinks_, which
 * FollowLink resolves through LabLinks and FindHelpTopic. A help dialog holds a notebook with
 * contents, index and search pages. The search page builds HelpSearch lazily and refills its word
 * and topic lists as the user types or selects. Both dialogs are built on first use and then
 * hidden and shown again. ShowHelpText and Start_Help_Dialog are the entry points.
 */
#include "util/helpview_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Notebook.h>
#include <Xm/PushB.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "util/dialogs.h"
#include "util/help.h"
#include "util/helpview.h"
#include "util/normalfont_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources_x.h"
#include "util/widgets_x.h"

namespace {

// The row width is the dialog's width less this.
constexpr int kTextMargin = 45;
// The topic window: wide enough for lines of some length, as high as its
// topic needs between these bounds (and three quarters of the screen).
constexpr int kTextWidth = 440;
// The text dialog's height stays between these bounds (and three quarters of the screen), as
// worked out in FitTextHeight.
constexpr int kTextMinHeight = 220;
constexpr int kTextMaxHeight = 640;
// The help dialog: room for the topic names and the three tabs.
constexpr int kHelpWidth = 440;
constexpr int kHelpHeight = 480;
// The search page's word list always shows this many rows.
constexpr int kWordRows = 8;

// container is made anew for every topic shown; the other widgets live as long as the dialog.
struct TextDialogWidgets {
    Widget shell = nullptr, form = nullptr, scroller = nullptr, container = nullptr;
};

struct HelpDialogWidgets {
    Widget shell = nullptr, form = nullptr, print = nullptr, disp = nullptr, notebook = nullptr;
    Widget contentsList = nullptr, indexList = nullptr;
    Widget searchInput = nullptr, wordList = nullptr, topicList = nullptr;
};

// The viewer: both dialogs' widgets, the links of the topic shown, the help
// dialog's page and its search page's words.
class HelpViewer : public DialogObject {
public:
    void Destroy() override { DestroyShellsOf({text_.shell, help_.shell}); }

    // Shows a topic in the text dialog.
    void ShowText(const std::string& title, const std::string& text);
    // Opens the help dialog on the contents page.
    void Start();

private:
    // The static Xt callbacks reach the single viewer through this.
    static HelpViewer& Self() { return TheDialog<HelpViewer>(); }
    static void TextCancel(Widget, XtPointer, XtPointer);
    static void TextContents(Widget, XtPointer, XtPointer);
    // data is an index into shownLinks_.
    static void FollowLink(Widget w, XtPointer data, XEvent*, Boolean*);
    static void HelpCancel(Widget, XtPointer, XtPointer) { Self().HideHelp(); }
    static void Selected(Widget, XtPointer, XtPointer) { Self().SetButtons(true); }
    // page carries the page number 1 to 3 given when the callback was added.
    static void DoubleClick(Widget, XtPointer page, XtPointer call);
    static void SearchTyped(Widget, XtPointer, XtPointer);
    static void WordsSelected(Widget, XtPointer, XtPointer) { Self().MatchTopics(); }
    static void PageChanged(Widget, XtPointer, XtPointer call);
    static void DisplaySelected(Widget, XtPointer, XtPointer);

    void DropContainer();
    void BuildTextDialog();
    void FitTextHeight();
    void HideHelp();
    void SetButtons(bool sensitive);
    void ShowEntry(int page, int n);
    void MatchTopics();
    void ListWords();
    void SetPage(int n);
    Widget Page(const char* tab, const char* name, int number);
    void BuildHelpDialog();

    TextDialogWidgets text_;
    // The link target names of the labels shown, by the index the labels carry.
    std::vector<std::string> shownLinks_;
    HelpDialogWidgets help_;
    // 1 contents, 2 index, 3 search; it picks the list that DisplaySelected reads.
    int currentPage_ = 1;
    // The search word set, built on the first visit of the search page for
    // the help file read then.
    HelpSearch search_;
    // The HelpGeneration() value search_ was built for; a different value makes SetPage rebuild
    // it.
    unsigned long searchBuiltFor_ = 0;
    // The words shown in the word list; list position p is element p - 1.
    std::vector<std::string> listedWords_;
    // The ContentLinks indices shown in the topic list, by list position minus one.
    std::vector<std::size_t> matches_;
    // Set while SetPage clears the search field, so SearchTyped does not list the words twice.
    bool settingSearchText_ = false;
};

HelpViewer& Viewer()
{
    return TheDialog<HelpViewer>();
}

// ---- Text dialog ----------------------------------------------------------------------

void HelpViewer::DropContainer()
{
    // Destroying the container removes all topic labels, so shownLinks_ is emptied with it: its
    // indices refer to those labels.
    if (text_.container)
        XtDestroyWidget(text_.container);
    text_.container = nullptr;
    shownLinks_.clear();
}

// Only hides the form; the dialog is kept for the next topic.
void HelpViewer::TextCancel(Widget, XtPointer, XtPointer)
{
    HelpViewer& self = Self();
    self.DropContainer();
    XtUnmanageChild(self.text_.form);
}

// Hides the text dialog and opens the help dialog on its contents page.
void HelpViewer::TextContents(Widget, XtPointer, XtPointer)
{
    HelpViewer& self = Self();
    self.DropContainer();
    XtUnmanageChild(self.text_.form);
    self.Start();
}

// Builds the Contents and Cancel buttons side by side, with the scrolled window below them.
// Closing the window acts like Cancel.
void HelpViewer::BuildTextDialog()
{
    text_.form = CreateShellForm("TextDialog", kTextWidth, kTextMinHeight, text_.shell);
    Widget contents = AddPushButton(text_.form, "TextContentsButton", TextContents, nullptr);
    Args contentsArgs;
    SetPosAttachments(contentsArgs, 1, 1, -1, -1);
    XtSetValues(contents, contentsArgs.List(), contentsArgs.Count());

    Widget cancel = AddPushButton(text_.form, "TextCancelButton", TextCancel, nullptr);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, -1, 1, -1, -1);
    AttachLeftWidget(cancelArgs, contents, 0);
    XtSetValues(cancel, cancelArgs.List(), cancelArgs.Count());
    XtVaSetValues(text_.form, XmNcancelButton, cancel, nullptr);  // Escape closes it

    Args scrollArgs;
    SetPosAttachments(scrollArgs, 1, -1, 99, 99);
    AttachTopWidget(scrollArgs, cancel, 3);
    scrollArgs.Add(XmNscrollingPolicy, XmAUTOMATIC);
    scrollArgs.Add(XmNvisualPolicy, XmVARIABLE);
    text_.scroller = XmCreateScrolledWindow(text_.form, const_cast<char*>("TextScroller"), scrollArgs.List(),
                                           scrollArgs.Count());
    XtManageChild(text_.scroller);
    SetCloseHandler(text_.shell, TextCancel, nullptr);
}

// The topic window takes the height of its topic, within its bounds.
void HelpViewer::FitTextHeight()
{
    // Sums the labels' height and the form's other parts. With container 300, form 400 and
    // scroller 350: rest is 50 and wanted is 358, clamped to 220..min(640, max(220, 3/4 of the
    // screen)). It needs the container managed first, as ShowText does.
    Dimension containerHeight = 0, scrollerHeight = 0, formHeight = 0;
    XtVaGetValues(text_.container, XmNheight, &containerHeight, nullptr);
    XtVaGetValues(text_.scroller, XmNheight, &scrollerHeight, nullptr);
    XtVaGetValues(text_.form, XmNheight, &formHeight, nullptr);
    const int screenLimit = HeightOfScreen(XtScreen(text_.form)) * 3 / 4;
    const int rest = static_cast<int>(formHeight) - static_cast<int>(scrollerHeight);  // buttons and margins
    const int wanted = std::clamp(static_cast<int>(containerHeight) + rest + 8, kTextMinHeight,
                                  std::min(kTextMaxHeight, std::max(kTextMinHeight, screenLimit)));
    if (wanted != formHeight) {
        XtVaSetValues(text_.shell, XmNheight, static_cast<Dimension>(wanted), nullptr);
        XtVaSetValues(text_.form, XmNheight, static_cast<Dimension>(wanted), nullptr);
    }
}

// Bold text is measured in BoldFont when it is loaded, otherwise in the normal font.
int TextWidth(std::string_view text, bool bold)
{
    if (bold && BoldFont)
        return XTextWidth(BoldFont, text.data(), static_cast<int>(text.size()));
    return NormalTextWidth(text);
}

// Only the bitmap's width matters to the layout; the height is ignored.
int PictureWidth(int picture)
{
    int width = 0, height = 0;
    GetBitmapData(picture, width, height);
    return width;
}

// The hand cursor is set only on a realized label and only if one is available.
void EnterLink(Widget w, XtPointer, XEvent*, Boolean*)
{
    if (!XtIsRealized(w))
        return;
    if (Cursor hand = GetHandCursor(XtDisplay(w)); hand != None)
        XDefineCursor(XtDisplay(w), XtWindow(w), hand);
}

void LeaveLink(Widget w, XtPointer, XEvent*, Boolean*)
{
    if (XtIsRealized(w))
        XUndefineCursor(XtDisplay(w), XtWindow(w));
}

// A release on a link label: the contents topic of the link's text, else
// its index topic, else the bell.
void HelpViewer::FollowLink(Widget w, XtPointer data, XEvent*, Boolean*)
{
    HelpViewer& self = Self();
    // An index outside shownLinks_ is ignored.
    auto index = reinterpret_cast<std::uintptr_t>(data);
    if (index >= self.shownLinks_.size())
        return;
    // The name is copied because ShowText calls DropContainer, which empties shownLinks_ and
    // destroys this label.
    const std::string name = self.shownLinks_[index];
    const HelpLink* target = nullptr;
    for (const HelpLink& link : LabLinks)
        if (link.Name && name == link.Name) {
            target = &link;
            break;
        }
    // The target found by name in LabLinks passes its Text pointer on, and FindHelpTopic matches
    // that pointer in the contents table, then the keywords.
    const HelpLink* topic = target ? FindHelpTopic(target->Text, ContentLinks, KeywordLinks) : nullptr;
    if (!topic) {
        XBell(XtDisplay(w), 0);
        return;
    }
    self.ShowText(topic->Name, topic->Text);
}

// Moves the vertical bar to its minimum and keeps its slider and increments; passing True notifies
// the scrolled window, so the view moves with it.
void ScrollToTop(Widget scroller)
{
    Widget bar = nullptr;
    XtVaGetValues(scroller, XmNverticalScrollBar, &bar, nullptr);
    if (!bar)
        return;
    int value = 0, slider = 0, increment = 0, page = 0;
    XmScrollBarGetValues(bar, &value, &slider, &increment, &page);
    int minimum = 0;
    XtVaGetValues(bar, XmNminimum, &minimum, nullptr);
    XmScrollBarSetValues(bar, minimum, slider, increment, page, True);
}

// ---- Help dialog ----------------------------------------------------------------------

void HelpViewer::HideHelp()
{
    // Does nothing before the help dialog is built.
    if (help_.form)
        XtUnmanageChild(help_.form);
}

// Display and Print are enabled and disabled together.
void HelpViewer::SetButtons(bool sensitive)
{
    XtSetSensitive(help_.disp, sensitive);
    XtSetSensitive(help_.print, sensitive);
}

// Replaces the list's items; the XmStrings made here are freed once added.
void FillList(Widget list, const std::vector<std::string>& names)
{
    XmListDeleteAllItems(list);
    if (names.empty())
        return;
    std::vector<XmString> items;
    items.reserve(names.size());
    for (const std::string& name : names)
        items.push_back(MakeXmStringLocalized(name.c_str()));
    XmListAddItemsUnselected(list, items.data(), static_cast<int>(items.size()), 0);
    for (XmString item : items)
        XmStringFree(item);
}

// A null Name appears as an empty entry.
std::vector<std::string> Names(const std::vector<HelpLink>& links)
{
    std::vector<std::string> names;
    for (const HelpLink& link : links)
        names.emplace_back(link.Name ? link.Name : "");
    return names;
}

// Shows entry n (from 1) of the page's list.
void HelpViewer::ShowEntry(int page, int n)
{
    // n is an XmList position, counted from 1. Page 3 maps it through matches_ to a contents
    // entry. An out-of-range position shows nothing and leaves the help dialog open.
    const HelpLink* link = nullptr;
    std::size_t i = static_cast<std::size_t>(n - 1);
    if (n < 1)
        return;
    if (page == 1 && i < ContentLinks.size())
        link = &ContentLinks[i];
    else if (page == 2 && i < KeywordLinks.size())
        link = &KeywordLinks[i];
    else if (page == 3 && i < matches_.size() && matches_[i] < ContentLinks.size())
        link = &ContentLinks[matches_[i]];
    if (!link)
        return;
    HideHelp();
    ShowText(link->Name ? link->Name : "", link->Text ? link->Text : "");
}

void HelpViewer::DoubleClick(Widget, XtPointer page, XtPointer call)
{
    // item_position is the double-clicked entry's position.
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    Self().ShowEntry(static_cast<int>(reinterpret_cast<std::intptr_t>(page)), cbs->item_position);
}

// Uses the selected words, or every listed word when none is selected, so typing a prefix already
// lists topics. The topic list is refilled without a selection, so the buttons go off.
void HelpViewer::MatchTopics()
{
    XmListDeleteAllItems(help_.topicList);
    SetButtons(false);
    std::vector<std::string> testWords;
    int* positions = nullptr;
    int count = 0;
    if (XmListGetSelectedPos(help_.wordList, &positions, &count)) {
        for (int k = 0; k < count; ++k)
            if (positions[k] >= 1 && static_cast<std::size_t>(positions[k]) <= listedWords_.size())
                testWords.push_back(listedWords_[static_cast<std::size_t>(positions[k] - 1)]);
        XtFree(reinterpret_cast<char*>(positions));
    } else {
        testWords = listedWords_;
    }
    // Match also rewrites the Flag of every ContentLinks entry.
    matches_ = search_.Match(ContentLinks, testWords);
    std::vector<std::string> names;
    for (std::size_t i : matches_)
        names.emplace_back(ContentLinks[i].Name ? ContentLinks[i].Name : "");
    FillList(help_.topicList, names);
}

// Refilling the word list clears its selection, so MatchTopics then uses all listed words.
void HelpViewer::ListWords()
{
    char* prefix = XmTextFieldGetString(help_.searchInput);
    listedWords_ = search_.WordsWithPrefix(prefix ? prefix : "");
    XtFree(prefix);
    FillList(help_.wordList, listedWords_);
    MatchTopics();
}

// Ignores the change that SetPage makes itself when it clears the field.
void HelpViewer::SearchTyped(Widget, XtPointer, XtPointer)
{
    HelpViewer& self = Self();
    if (!self.settingSearchText_)
        self.ListWords();
}

// Entering the search page rebuilds the search if it was never built or if HelpGeneration() has
// changed. It then clears the field quietly and lists the words once. The title becomes "helptitle
// - page name".
void HelpViewer::SetPage(int n)
{
    XtVaSetValues(help_.notebook, XmNcurrentPageNumber, n, nullptr);
    if (n == 3) {
        if (!search_.Built() || searchBuiltFor_ != HelpGeneration()) {
            search_.Build(ContentLinks);
            searchBuiltFor_ = HelpGeneration();
        }
        settingSearchText_ = true;
        XmTextFieldSetString(help_.searchInput, const_cast<char*>(""));
        settingSearchText_ = false;
        ListWords();
    }
    const char* page = n == 1 ? AppRes.contentstring : n == 2 ? AppRes.indexstring : AppRes.searchstring;
    std::string title = std::string(AppRes.helptitle) + " - " + page;
    SetDialogTitle(help_.form, title.c_str());
    currentPage_ = n;
}

// Only page numbers 1 to 3 are acted on.
void HelpViewer::PageChanged(Widget, XtPointer, XtPointer call)
{
    auto* cbs = static_cast<XmNotebookCallbackStruct*>(call);
    if (cbs->page_number >= 1 && cbs->page_number <= 3)
        Self().SetPage(cbs->page_number);
}

// Shows the entry only when exactly one is selected; positions are freed before use of n.
void HelpViewer::DisplaySelected(Widget, XtPointer, XtPointer)
{
    HelpViewer& self = Self();
    const int page = self.currentPage_;
    Widget list = page == 1 ? self.help_.contentsList : page == 2 ? self.help_.indexList : self.help_.topicList;
    int* positions = nullptr;
    int count = 0;
    if (!XmListGetSelectedPos(list, &positions, &count))
        return;
    int n = positions[0];
    XtFree(reinterpret_cast<char*>(positions));
    if (count == 1)
        self.ShowEntry(page, n);
}

// A label left and top at position 1 of a page.
Widget PageLabel(Widget page, const char* name, Widget above)
{
    Args args;
    SetPosAttachments(args, 1, above ? -1 : 1, -1, -1);
    if (above)
        AttachTopWidget(args, above, 3);
    args.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget label = XmCreateLabel(page, const_cast<char*>(name), args.List(), args.Count());
    XtManageChild(label);
    return label;
}

// A scrolled list below label, across the page; with fill it reaches down
// to the page's bottom, else it is height pixels high.
Widget PageList(Widget page, const char* name, Widget label, int offset, bool fill, unsigned char policy,
                int height)
{
    Args args;
    args.Add(XmNlistSizePolicy, XmCONSTANT);
    args.Add(XmNselectionPolicy, policy);
    if (height > 0)
        args.Add(XmNheight, height);
    Widget list = XmCreateScrolledList(page, const_cast<char*>(name), args.List(), args.Count());
    Args sw;
    SetPosAttachments(sw, 1, -1, 99, fill ? 99 : -1);
    AttachTopWidget(sw, label, offset);
    XtSetValues(XtParent(list), sw.List(), sw.Count());
    XtManageChild(list);
    return list;
}

// The tab button and the page form get the same page number, which ties the tab to its page.
Widget HelpViewer::Page(const char* tab, const char* name, int number)
{
    Widget button = XmCreatePushButton(help_.notebook, const_cast<char*>(tab), nullptr, 0);
    XtVaSetValues(button, XmNpageNumber, number, nullptr);
    XtManageChild(button);
    Args args;
    args.Add(XmNnotebookChildType, XmPAGE);
    args.Add(XmNpageNumber, number);
    Widget page = XmCreateForm(help_.notebook, const_cast<char*>(name), args.List(), args.Count());
    XtManageChild(page);
    return page;
}

// Builds Cancel at the bottom right, Print to its left and Display to Print's left, with the
// notebook above them. Each list's page number goes to DoubleClick as client data.
void HelpViewer::BuildHelpDialog()
{
    help_.form = CreateShellForm("HelpDialog", kHelpWidth, kHelpHeight, help_.shell);
    Widget cancel = AddPushButton(help_.form, "CancelButton", HelpCancel, nullptr);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, -1, -1, 99, 99);
    XtSetValues(cancel, cancelArgs.List(), cancelArgs.Count());
    XtVaSetValues(help_.form, XmNcancelButton, cancel, nullptr);

    help_.print = AddPushButton(help_.form, "PrintButton", nullptr, nullptr);
    Args printArgs;
    SetPosAttachments(printArgs, -1, -1, -1, 99);
    AttachRightWidget(printArgs, cancel, 5);
    XtSetValues(help_.print, printArgs.List(), printArgs.Count());

    help_.disp = AddPushButton(help_.form, "DispButton", DisplaySelected, nullptr);
    Args dispArgs;
    SetPosAttachments(dispArgs, -1, -1, -1, 99);
    AttachRightWidget(dispArgs, help_.print, 5);
    XtSetValues(help_.disp, dispArgs.List(), dispArgs.Count());

    Args bookArgs;
    SetPosAttachments(bookArgs, 1, 1, 99, -1);
    AttachBottomWidget(bookArgs, cancel, 5);
    bookArgs.Add(XmNorientation, XmVERTICAL);
    bookArgs.Add(XmNbindingType, XmNONE);
    bookArgs.Add(XmNbackPagePlacement, XmBOTTOM_LEFT);
    help_.notebook = XmCreateNotebook(help_.form, const_cast<char*>("ButtonBox"), bookArgs.List(), bookArgs.Count());
    XtAddCallback(help_.notebook, XmNpageChangedCallback, PageChanged, nullptr);

    Widget contents = Page("ContentsButton", "ContentsContainer", 1);
    Widget index = Page("IndexButton", "IndexContainer", 2);
    Widget search = Page("SearchButton", "SearchContainer", 3);

    help_.contentsList = PageList(contents, "ContentsList", PageLabel(contents, "ContentsLabel", nullptr), 5, true,
                                 XmBROWSE_SELECT, 0);
    help_.indexList =
        PageList(index, "IndexList", PageLabel(index, "IndexLabel", nullptr), 5, true, XmBROWSE_SELECT, 0);
    XtAddCallback(help_.contentsList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(1));
    XtAddCallback(help_.indexList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(2));

    Widget lab1 = PageLabel(search, "SearchLab1", nullptr);
    Args inputArgs;
    SetPosAttachments(inputArgs, 1, -1, 99, -1);
    AttachTopWidget(inputArgs, lab1, 3);
    help_.searchInput =
        XmCreateTextField(search, const_cast<char*>("SearchInp1"), inputArgs.List(), inputArgs.Count());
    XtAddCallback(help_.searchInput, XmNvalueChangedCallback, SearchTyped, nullptr);
    XtManageChild(help_.searchInput);
    // The word list shows a fixed number of rows, the topics fill the rest
    // of the page.
    help_.wordList = PageList(search, "SearchList2", PageLabel(search, "SearchLab2", help_.searchInput), 3, false,
                             XmMULTIPLE_SELECT, 0);
    XtVaSetValues(help_.wordList, XmNvisibleItemCount, kWordRows, nullptr);
    // Each toggle of a word reruns the match.
    XtAddCallback(help_.wordList, XmNmultipleSelectionCallback, WordsSelected, nullptr);
    // The label goes below the word list's scrolled window, the widget that sits on the page form.
    help_.topicList = PageList(search, "SearchList3", PageLabel(search, "SearchLab3", XtParent(help_.wordList)), 3,
                              true, XmBROWSE_SELECT, 0);
    XtAddCallback(help_.topicList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(3));

    // Selecting an entry in any of these lists enables Display and Print.
    for (Widget list : {help_.contentsList, help_.indexList, help_.topicList})
        XtAddCallback(list, XmNbrowseSelectionCallback, Selected, nullptr);
    // The pages are chosen by their tabs: no page counter.
    if (Widget counter = XtNameToWidget(help_.notebook, "PageScroller"))
        XtUnmanageChild(counter);
    XtManageChild(help_.notebook);
    SetCloseHandler(help_.shell, HelpCancel, nullptr);
}

// Only a realized shell has a window to raise.
void Raise(Widget shell)
{
    if (XtIsRealized(shell))
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
}

// The dialog is built on first use and the old topic's labels are dropped. The row width is the
// form's width less kTextMargin. Link names with no target are printed to standard output.
void HelpViewer::ShowText(const std::string& title, const std::string& text)
{
    if (!text_.form)
        BuildTextDialog();
    DropContainer();
    text_.container = XmCreateForm(text_.scroller, const_cast<char*>("TextContainer"), nullptr, 0);
    SetDialogTitle(text_.form, title.c_str());

    Dimension formWidth = 0;
    XtVaGetValues(text_.form, XmNwidth, &formWidth, nullptr);
    const HelpLayout layout =
        LayoutHelpText(text, static_cast<int>(formWidth) - kTextMargin, {TextWidth, PictureWidth}, LabLinks);
    for (const std::string& name : layout.missingLinks)
        std::printf("Link %s not found\n", name.c_str());
    if (!layout.missingLinks.empty())
        std::fflush(stdout);

    Widget last = nullptr, before = nullptr;  // the last label made, the one before in the row
    Widget rowTop = nullptr;                  // the row's top attachment
    int rowOffset = 0;
    for (const HelpLabel& label : layout.labels) {
        Args args;
        // A row's first label is attached to the left edge and below the last label of the
        // previous row, offset by topOffset. Later labels attach to the label before them and
        // share the row's top attachment.
        if (label.rowStart) {
            rowTop = last;
            rowOffset = label.topOffset;
            SetPosAttachments(args, 0, -1, -1, -1);
        } else {
            AttachLeftWidget(args, before, 0);
        }
        if (rowTop)
            AttachTopWidget(args, rowTop, rowOffset);
        else
            SetPosAttachments(args, -1, 0, -1, -1);
        XmString string = nullptr;
        if (label.isPicture) {
            args.Add(XmNlabelType, XmPIXMAP);
            args.Add(XmNlabelPixmap, static_cast<XtArgVal>(GetPixmap(label.picture)));
        } else {
            string = MakeXmStringLocalized(label.text.c_str());
            args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(string));
            if (label.bold && BoldFontList)
                args.Add(XmNfontList, reinterpret_cast<XtArgVal>(BoldFontList));
        }
        if (label.linkColour)
            args.Add(XmNforeground, static_cast<XtArgVal>(LinkPixel));
        Widget w = XmCreateLabel(text_.container, const_cast<char*>("CurrWid"), args.List(), args.Count());
        // The label has been made with the string, which is freed here.
        if (string)
            XmStringFree(string);
        if (label.linkColour) {
            XtAddEventHandler(w, EnterWindowMask, False, EnterLink, nullptr);
            XtAddEventHandler(w, LeaveWindowMask, False, LeaveLink, nullptr);
        }
        // The index is checked against LabLinks, the table the layout was given. The label's new
        // position in shownLinks_ is its client data for FollowLink.
        if (label.link >= 0 && static_cast<std::size_t>(label.link) < LabLinks.size()) {
            shownLinks_.emplace_back(LabLinks[static_cast<std::size_t>(label.link)].Name);
            XtAddEventHandler(w, ButtonReleaseMask, False, FollowLink,
                              reinterpret_cast<XtPointer>(static_cast<std::uintptr_t>(shownLinks_.size() - 1)));
        }
        XtManageChild(w);
        last = before = w;
    }
    // The container is managed before FitTextHeight so that its height includes the labels.
    XtManageChild(text_.container);
    FitTextHeight();
    ScrollToTop(text_.scroller);
    XtManageChild(text_.form);
    Raise(text_.shell);
}

// The lists are refilled on every opening and no entry is selected, so the buttons start disabled
// on the contents page.
void HelpViewer::Start()
{
    if (!help_.form)
        BuildHelpDialog();
    XtManageChild(help_.form);
    Raise(help_.shell);
    FillList(help_.contentsList, Names(ContentLinks));
    FillList(help_.indexList, Names(KeywordLinks));
    SetButtons(false);
    SetPage(1);
}

}  // namespace

// Shows a topic in the text dialog without the help dialog.
void ShowHelpText(const std::string& title, const std::string& text)
{
    Viewer().ShowText(title, text);
}

// Opens the help dialog on its contents page.
void Start_Help_Dialog()
{
    Viewer().Start();
}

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
constexpr int kTextMinHeight = 220;
constexpr int kTextMaxHeight = 640;
// The help dialog: room for the topic names and the three tabs.
constexpr int kHelpWidth = 440;
constexpr int kHelpHeight = 480;
constexpr int kWordRows = 8;

struct TextDialogWidgets {
    Widget shell = nullptr, form = nullptr, scroller = nullptr, container = nullptr;
} Text;
// The link target names of the labels shown, by the index the labels carry.
std::vector<std::string> ShownLinks;

struct HelpDialogWidgets {
    Widget shell = nullptr, form = nullptr, print = nullptr, disp = nullptr, notebook = nullptr;
    Widget contentsList = nullptr, indexList = nullptr;
    Widget searchInput = nullptr, wordList = nullptr, topicList = nullptr;
} Help;
int CurrentPage = 1;

// The search word set, built on the first visit of the search page for the
// help file read then.
HelpSearch Search;
unsigned long SearchBuiltFor = 0;
std::vector<std::string> ListedWords;
std::vector<std::size_t> Matches;
bool SettingSearchText = false;

// ---- Text dialog ----------------------------------------------------------------------

void DropContainer()
{
    if (Text.container)
        XtDestroyWidget(Text.container);
    Text.container = nullptr;
    ShownLinks.clear();
}

void TextCancel(Widget, XtPointer, XtPointer)
{
    DropContainer();
    XtUnmanageChild(Text.form);
}

void TextContents(Widget, XtPointer, XtPointer)
{
    DropContainer();
    XtUnmanageChild(Text.form);
    Start_Help_Dialog();
}

void BuildTextDialog()
{
    Text.form = CreateShellForm("TextDialog", kTextWidth, kTextMinHeight, Text.shell);
    Widget contents = AddPushButton(Text.form, "TextContentsButton", TextContents, nullptr);
    Args contentsArgs;
    SetPosAttachments(contentsArgs, 1, 1, -1, -1);
    XtSetValues(contents, contentsArgs.List(), contentsArgs.Count());

    Widget cancel = AddPushButton(Text.form, "TextCancelButton", TextCancel, nullptr);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, -1, 1, -1, -1);
    AttachLeftWidget(cancelArgs, contents, 0);
    XtSetValues(cancel, cancelArgs.List(), cancelArgs.Count());
    XtVaSetValues(Text.form, XmNcancelButton, cancel, nullptr);  // Escape closes it

    Args scrollArgs;
    SetPosAttachments(scrollArgs, 1, -1, 99, 99);
    AttachTopWidget(scrollArgs, cancel, 3);
    scrollArgs.Add(XmNscrollingPolicy, XmAUTOMATIC);
    scrollArgs.Add(XmNvisualPolicy, XmVARIABLE);
    Text.scroller = XmCreateScrolledWindow(Text.form, const_cast<char*>("TextScroller"), scrollArgs.List(),
                                           scrollArgs.Count());
    XtManageChild(Text.scroller);
    SetCloseHandler(Text.shell, TextCancel, nullptr);
}

// The topic window takes the height of its topic, within its bounds.
void FitTextHeight()
{
    Dimension containerHeight = 0, scrollerHeight = 0, formHeight = 0;
    XtVaGetValues(Text.container, XmNheight, &containerHeight, nullptr);
    XtVaGetValues(Text.scroller, XmNheight, &scrollerHeight, nullptr);
    XtVaGetValues(Text.form, XmNheight, &formHeight, nullptr);
    const int screenLimit = HeightOfScreen(XtScreen(Text.form)) * 3 / 4;
    const int rest = static_cast<int>(formHeight) - static_cast<int>(scrollerHeight);  // buttons and margins
    const int wanted = std::clamp(static_cast<int>(containerHeight) + rest + 8, kTextMinHeight,
                                  std::min(kTextMaxHeight, std::max(kTextMinHeight, screenLimit)));
    if (wanted != formHeight) {
        XtVaSetValues(Text.shell, XmNheight, static_cast<Dimension>(wanted), nullptr);
        XtVaSetValues(Text.form, XmNheight, static_cast<Dimension>(wanted), nullptr);
    }
}

int TextWidth(std::string_view text, bool bold)
{
    if (bold && BoldFont)
        return XTextWidth(BoldFont, text.data(), static_cast<int>(text.size()));
    return NormalTextWidth(text);
}

int PictureWidth(int picture)
{
    int width = 0, height = 0;
    GetBitmapData(picture, width, height);
    return width;
}

void EnterLink(Widget w, XtPointer, XEvent*, Boolean*)
{
    if (XtIsRealized(w) && HandCursor != None)
        XDefineCursor(XtDisplay(w), XtWindow(w), HandCursor);
}

void LeaveLink(Widget w, XtPointer, XEvent*, Boolean*)
{
    if (XtIsRealized(w))
        XUndefineCursor(XtDisplay(w), XtWindow(w));
}

// A release on a link label: the contents topic of the link's text, else
// its index topic, else the bell.
void FollowLink(Widget w, XtPointer data, XEvent*, Boolean*)
{
    auto index = reinterpret_cast<std::uintptr_t>(data);
    if (index >= ShownLinks.size())
        return;
    const std::string name = ShownLinks[index];
    const HelpLink* target = nullptr;
    for (const HelpLink& link : LabLinks)
        if (link.Name && name == link.Name) {
            target = &link;
            break;
        }
    const HelpLink* topic = target ? FindHelpTopic(target->Text, ContentLinks, KeywordLinks) : nullptr;
    if (!topic) {
        XBell(XtDisplay(w), 0);
        return;
    }
    ShowHelpText(topic->Name, topic->Text);
}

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

void HideHelp()
{
    if (Help.form)
        XtUnmanageChild(Help.form);
}

void HelpCancel(Widget, XtPointer, XtPointer)
{
    HideHelp();
}

void SetButtons(bool sensitive)
{
    XtSetSensitive(Help.disp, sensitive);
    XtSetSensitive(Help.print, sensitive);
}

void Selected(Widget, XtPointer, XtPointer)
{
    SetButtons(true);
}

void FillList(Widget list, const std::vector<std::string>& names)
{
    XmListDeleteAllItems(list);
    if (names.empty())
        return;
    std::vector<XmString> items;
    items.reserve(names.size());
    for (const std::string& name : names)
        items.push_back(XmStringCreateLocalized(const_cast<char*>(name.c_str())));
    XmListAddItemsUnselected(list, items.data(), static_cast<int>(items.size()), 0);
    for (XmString item : items)
        XmStringFree(item);
}

std::vector<std::string> Names(const std::vector<HelpLink>& links)
{
    std::vector<std::string> names;
    for (const HelpLink& link : links)
        names.emplace_back(link.Name ? link.Name : "");
    return names;
}

// Shows entry n (from 1) of the page's list.
void ShowEntry(int page, int n)
{
    const HelpLink* link = nullptr;
    std::size_t i = static_cast<std::size_t>(n - 1);
    if (n < 1)
        return;
    if (page == 1 && i < ContentLinks.size())
        link = &ContentLinks[i];
    else if (page == 2 && i < KeywordLinks.size())
        link = &KeywordLinks[i];
    else if (page == 3 && i < Matches.size() && Matches[i] < ContentLinks.size())
        link = &ContentLinks[Matches[i]];
    if (!link)
        return;
    HideHelp();
    ShowHelpText(link->Name ? link->Name : "", link->Text ? link->Text : "");
}

void DoubleClick(Widget, XtPointer page, XtPointer call)
{
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    ShowEntry(static_cast<int>(reinterpret_cast<std::intptr_t>(page)), cbs->item_position);
}

void MatchTopics()
{
    XmListDeleteAllItems(Help.topicList);
    SetButtons(false);
    std::vector<std::string> testWords;
    int* positions = nullptr;
    int count = 0;
    if (XmListGetSelectedPos(Help.wordList, &positions, &count)) {
        for (int k = 0; k < count; ++k)
            if (positions[k] >= 1 && static_cast<std::size_t>(positions[k]) <= ListedWords.size())
                testWords.push_back(ListedWords[static_cast<std::size_t>(positions[k] - 1)]);
        XtFree(reinterpret_cast<char*>(positions));
    } else {
        testWords = ListedWords;
    }
    Matches = Search.Match(ContentLinks, testWords);
    std::vector<std::string> names;
    for (std::size_t i : Matches)
        names.emplace_back(ContentLinks[i].Name ? ContentLinks[i].Name : "");
    FillList(Help.topicList, names);
}

void ListWords()
{
    char* prefix = XmTextFieldGetString(Help.searchInput);
    ListedWords = Search.WordsWithPrefix(prefix ? prefix : "");
    XtFree(prefix);
    FillList(Help.wordList, ListedWords);
    MatchTopics();
}

void SearchTyped(Widget, XtPointer, XtPointer)
{
    if (!SettingSearchText)
        ListWords();
}

void WordsSelected(Widget, XtPointer, XtPointer)
{
    MatchTopics();
}

void SetPage(int n)
{
    XtVaSetValues(Help.notebook, XmNcurrentPageNumber, n, nullptr);
    if (n == 3) {
        if (!Search.Built() || SearchBuiltFor != HelpGeneration()) {
            Search.Build(ContentLinks);
            SearchBuiltFor = HelpGeneration();
        }
        SettingSearchText = true;
        XmTextFieldSetString(Help.searchInput, const_cast<char*>(""));
        SettingSearchText = false;
        ListWords();
    }
    const char* page = n == 1 ? AppRes.contentstring : n == 2 ? AppRes.indexstring : AppRes.searchstring;
    std::string title = std::string(AppRes.helptitle) + " - " + page;
    SetDialogTitle(Help.form, title.c_str());
    CurrentPage = n;
}

void PageChanged(Widget, XtPointer, XtPointer call)
{
    auto* cbs = static_cast<XmNotebookCallbackStruct*>(call);
    if (cbs->page_number >= 1 && cbs->page_number <= 3)
        SetPage(cbs->page_number);
}

void DisplaySelected(Widget, XtPointer, XtPointer)
{
    Widget list = CurrentPage == 1 ? Help.contentsList : CurrentPage == 2 ? Help.indexList : Help.topicList;
    int* positions = nullptr;
    int count = 0;
    if (!XmListGetSelectedPos(list, &positions, &count))
        return;
    int n = positions[0];
    XtFree(reinterpret_cast<char*>(positions));
    if (count == 1)
        ShowEntry(CurrentPage, n);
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

Widget Page(const char* tab, const char* name, int number)
{
    Widget button = XmCreatePushButton(Help.notebook, const_cast<char*>(tab), nullptr, 0);
    XtVaSetValues(button, XmNpageNumber, number, nullptr);
    XtManageChild(button);
    Args args;
    args.Add(XmNnotebookChildType, XmPAGE);
    args.Add(XmNpageNumber, number);
    Widget page = XmCreateForm(Help.notebook, const_cast<char*>(name), args.List(), args.Count());
    XtManageChild(page);
    return page;
}

void BuildHelpDialog()
{
    Help.form = CreateShellForm("HelpDialog", kHelpWidth, kHelpHeight, Help.shell);
    Widget cancel = AddPushButton(Help.form, "CancelButton", HelpCancel, nullptr);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, -1, -1, 99, 99);
    XtSetValues(cancel, cancelArgs.List(), cancelArgs.Count());
    XtVaSetValues(Help.form, XmNcancelButton, cancel, nullptr);

    Help.print = AddPushButton(Help.form, "PrintButton", nullptr, nullptr);
    Args printArgs;
    SetPosAttachments(printArgs, -1, -1, -1, 99);
    AttachRightWidget(printArgs, cancel, 5);
    XtSetValues(Help.print, printArgs.List(), printArgs.Count());

    Help.disp = AddPushButton(Help.form, "DispButton", DisplaySelected, nullptr);
    Args dispArgs;
    SetPosAttachments(dispArgs, -1, -1, -1, 99);
    AttachRightWidget(dispArgs, Help.print, 5);
    XtSetValues(Help.disp, dispArgs.List(), dispArgs.Count());

    Args bookArgs;
    SetPosAttachments(bookArgs, 1, 1, 99, -1);
    AttachBottomWidget(bookArgs, cancel, 5);
    bookArgs.Add(XmNorientation, XmVERTICAL);
    bookArgs.Add(XmNbindingType, XmNONE);
    bookArgs.Add(XmNbackPagePlacement, XmBOTTOM_LEFT);
    Help.notebook = XmCreateNotebook(Help.form, const_cast<char*>("ButtonBox"), bookArgs.List(), bookArgs.Count());
    XtAddCallback(Help.notebook, XmNpageChangedCallback, PageChanged, nullptr);

    Widget contents = Page("ContentsButton", "ContentsContainer", 1);
    Widget index = Page("IndexButton", "IndexContainer", 2);
    Widget search = Page("SearchButton", "SearchContainer", 3);

    Help.contentsList = PageList(contents, "ContentsList", PageLabel(contents, "ContentsLabel", nullptr), 5, true,
                                 XmBROWSE_SELECT, 0);
    Help.indexList =
        PageList(index, "IndexList", PageLabel(index, "IndexLabel", nullptr), 5, true, XmBROWSE_SELECT, 0);
    XtAddCallback(Help.contentsList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(1));
    XtAddCallback(Help.indexList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(2));

    Widget lab1 = PageLabel(search, "SearchLab1", nullptr);
    Args inputArgs;
    SetPosAttachments(inputArgs, 1, -1, 99, -1);
    AttachTopWidget(inputArgs, lab1, 3);
    Help.searchInput =
        XmCreateTextField(search, const_cast<char*>("SearchInp1"), inputArgs.List(), inputArgs.Count());
    XtAddCallback(Help.searchInput, XmNvalueChangedCallback, SearchTyped, nullptr);
    XtManageChild(Help.searchInput);
    // The word list shows a fixed number of rows, the topics fill the rest
    // of the page.
    Help.wordList = PageList(search, "SearchList2", PageLabel(search, "SearchLab2", Help.searchInput), 3, false,
                             XmMULTIPLE_SELECT, 0);
    XtVaSetValues(Help.wordList, XmNvisibleItemCount, kWordRows, nullptr);
    XtAddCallback(Help.wordList, XmNmultipleSelectionCallback, WordsSelected, nullptr);
    Help.topicList = PageList(search, "SearchList3", PageLabel(search, "SearchLab3", XtParent(Help.wordList)), 3,
                              true, XmBROWSE_SELECT, 0);
    XtAddCallback(Help.topicList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(3));

    for (Widget list : {Help.contentsList, Help.indexList, Help.topicList})
        XtAddCallback(list, XmNbrowseSelectionCallback, Selected, nullptr);
    // The pages are chosen by their tabs: no page counter.
    if (Widget counter = XtNameToWidget(Help.notebook, "PageScroller"))
        XtUnmanageChild(counter);
    XtManageChild(Help.notebook);
    SetCloseHandler(Help.shell, HelpCancel, nullptr);
}

void Raise(Widget shell)
{
    if (XtIsRealized(shell))
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
}

}  // namespace

void ShowHelpText(const std::string& title, const std::string& text)
{
    if (!Text.form)
        BuildTextDialog();
    DropContainer();
    Text.container = XmCreateForm(Text.scroller, const_cast<char*>("TextContainer"), nullptr, 0);
    SetDialogTitle(Text.form, title.c_str());

    Dimension formWidth = 0;
    XtVaGetValues(Text.form, XmNwidth, &formWidth, nullptr);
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
            string = XmStringCreateLocalized(const_cast<char*>(label.text.c_str()));
            args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(string));
            if (label.bold && BoldFontList)
                args.Add(XmNfontList, reinterpret_cast<XtArgVal>(BoldFontList));
        }
        if (label.linkColour)
            args.Add(XmNforeground, static_cast<XtArgVal>(LinkPixel));
        Widget w = XmCreateLabel(Text.container, const_cast<char*>("CurrWid"), args.List(), args.Count());
        if (string)
            XmStringFree(string);
        if (label.linkColour) {
            XtAddEventHandler(w, EnterWindowMask, False, EnterLink, nullptr);
            XtAddEventHandler(w, LeaveWindowMask, False, LeaveLink, nullptr);
        }
        if (label.link >= 0 && static_cast<std::size_t>(label.link) < LabLinks.size()) {
            ShownLinks.emplace_back(LabLinks[static_cast<std::size_t>(label.link)].Name);
            XtAddEventHandler(w, ButtonReleaseMask, False, FollowLink,
                              reinterpret_cast<XtPointer>(static_cast<std::uintptr_t>(ShownLinks.size() - 1)));
        }
        XtManageChild(w);
        last = before = w;
    }
    XtManageChild(Text.container);
    FitTextHeight();
    ScrollToTop(Text.scroller);
    XtManageChild(Text.form);
    Raise(Text.shell);
}

void Start_Help_Dialog()
{
    if (!Help.form)
        BuildHelpDialog();
    XtManageChild(Help.form);
    Raise(Help.shell);
    FillList(Help.contentsList, Names(ContentLinks));
    FillList(Help.indexList, Names(KeywordLinks));
    SetButtons(false);
    SetPage(1);
}

Widget HelpTextForm()
{
    return Text.form;
}

Widget HelpTextContainer()
{
    return Text.container;
}

Widget HelpDialogForm()
{
    return Help.form;
}

int HelpDialogPage()
{
    return CurrentPage;
}

// ---- Back to the state at start ------------------------------------------------------

void ResetHelpViewer()
{
    HideHelp();
    if (Text.form)
        XtUnmanageChild(Text.form);
    DropContainer();
    CurrentPage = 1;
    SearchBuiltFor = 0;
    ListedWords.clear();
    Matches.clear();
}

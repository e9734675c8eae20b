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
constexpr int kTextMinHeight = 220;
constexpr int kTextMaxHeight = 640;
// The help dialog: room for the topic names and the three tabs.
constexpr int kHelpWidth = 440;
constexpr int kHelpHeight = 480;
constexpr int kWordRows = 8;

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
struct HelpViewer : DialogObject {
    void Destroy() override { DestroyShellsOf({text.shell, help.shell}); }

    TextDialogWidgets text;
    // The link target names of the labels shown, by the index the labels carry.
    std::vector<std::string> shownLinks;
    HelpDialogWidgets help;
    int currentPage = 1;
    // The search word set, built on the first visit of the search page for
    // the help file read then.
    HelpSearch search;
    unsigned long searchBuiltFor = 0;
    std::vector<std::string> listedWords;
    std::vector<std::size_t> matches;
    bool settingSearchText = false;
};

HelpViewer& Viewer()
{
    return TheDialog<HelpViewer>();
}

// ---- Text dialog ----------------------------------------------------------------------

void DropContainer()
{
    HelpViewer& v = Viewer();
    if (v.text.container)
        XtDestroyWidget(v.text.container);
    v.text.container = nullptr;
    v.shownLinks.clear();
}

void TextCancel(Widget, XtPointer, XtPointer)
{
    DropContainer();
    XtUnmanageChild(Viewer().text.form);
}

void TextContents(Widget, XtPointer, XtPointer)
{
    DropContainer();
    XtUnmanageChild(Viewer().text.form);
    Start_Help_Dialog();
}

void BuildTextDialog()
{
    HelpViewer& v = Viewer();
    v.text.form = CreateShellForm("TextDialog", kTextWidth, kTextMinHeight, v.text.shell);
    Widget contents = AddPushButton(v.text.form, "TextContentsButton", TextContents, nullptr);
    Args contentsArgs;
    SetPosAttachments(contentsArgs, 1, 1, -1, -1);
    XtSetValues(contents, contentsArgs.List(), contentsArgs.Count());

    Widget cancel = AddPushButton(v.text.form, "TextCancelButton", TextCancel, nullptr);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, -1, 1, -1, -1);
    AttachLeftWidget(cancelArgs, contents, 0);
    XtSetValues(cancel, cancelArgs.List(), cancelArgs.Count());
    XtVaSetValues(v.text.form, XmNcancelButton, cancel, nullptr);  // Escape closes it

    Args scrollArgs;
    SetPosAttachments(scrollArgs, 1, -1, 99, 99);
    AttachTopWidget(scrollArgs, cancel, 3);
    scrollArgs.Add(XmNscrollingPolicy, XmAUTOMATIC);
    scrollArgs.Add(XmNvisualPolicy, XmVARIABLE);
    v.text.scroller = XmCreateScrolledWindow(v.text.form, const_cast<char*>("TextScroller"), scrollArgs.List(),
                                           scrollArgs.Count());
    XtManageChild(v.text.scroller);
    SetCloseHandler(v.text.shell, TextCancel, nullptr);
}

// The topic window takes the height of its topic, within its bounds.
void FitTextHeight()
{
    HelpViewer& v = Viewer();
    Dimension containerHeight = 0, scrollerHeight = 0, formHeight = 0;
    XtVaGetValues(v.text.container, XmNheight, &containerHeight, nullptr);
    XtVaGetValues(v.text.scroller, XmNheight, &scrollerHeight, nullptr);
    XtVaGetValues(v.text.form, XmNheight, &formHeight, nullptr);
    const int screenLimit = HeightOfScreen(XtScreen(v.text.form)) * 3 / 4;
    const int rest = static_cast<int>(formHeight) - static_cast<int>(scrollerHeight);  // buttons and margins
    const int wanted = std::clamp(static_cast<int>(containerHeight) + rest + 8, kTextMinHeight,
                                  std::min(kTextMaxHeight, std::max(kTextMinHeight, screenLimit)));
    if (wanted != formHeight) {
        XtVaSetValues(v.text.shell, XmNheight, static_cast<Dimension>(wanted), nullptr);
        XtVaSetValues(v.text.form, XmNheight, static_cast<Dimension>(wanted), nullptr);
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
void FollowLink(Widget w, XtPointer data, XEvent*, Boolean*)
{
    auto index = reinterpret_cast<std::uintptr_t>(data);
    if (index >= Viewer().shownLinks.size())
        return;
    const std::string name = Viewer().shownLinks[index];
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
    if (Viewer().help.form)
        XtUnmanageChild(Viewer().help.form);
}

void HelpCancel(Widget, XtPointer, XtPointer)
{
    HideHelp();
}

void SetButtons(bool sensitive)
{
    XtSetSensitive(Viewer().help.disp, sensitive);
    XtSetSensitive(Viewer().help.print, sensitive);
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
        items.push_back(MakeXmStringLocalized(name.c_str()));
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
    HelpViewer& v = Viewer();
    const HelpLink* link = nullptr;
    std::size_t i = static_cast<std::size_t>(n - 1);
    if (n < 1)
        return;
    if (page == 1 && i < ContentLinks.size())
        link = &ContentLinks[i];
    else if (page == 2 && i < KeywordLinks.size())
        link = &KeywordLinks[i];
    else if (page == 3 && i < v.matches.size() && v.matches[i] < ContentLinks.size())
        link = &ContentLinks[v.matches[i]];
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
    HelpViewer& v = Viewer();
    XmListDeleteAllItems(v.help.topicList);
    SetButtons(false);
    std::vector<std::string> testWords;
    int* positions = nullptr;
    int count = 0;
    if (XmListGetSelectedPos(v.help.wordList, &positions, &count)) {
        for (int k = 0; k < count; ++k)
            if (positions[k] >= 1 && static_cast<std::size_t>(positions[k]) <= v.listedWords.size())
                testWords.push_back(v.listedWords[static_cast<std::size_t>(positions[k] - 1)]);
        XtFree(reinterpret_cast<char*>(positions));
    } else {
        testWords = v.listedWords;
    }
    v.matches = v.search.Match(ContentLinks, testWords);
    std::vector<std::string> names;
    for (std::size_t i : v.matches)
        names.emplace_back(ContentLinks[i].Name ? ContentLinks[i].Name : "");
    FillList(v.help.topicList, names);
}

void ListWords()
{
    HelpViewer& v = Viewer();
    char* prefix = XmTextFieldGetString(v.help.searchInput);
    v.listedWords = v.search.WordsWithPrefix(prefix ? prefix : "");
    XtFree(prefix);
    FillList(v.help.wordList, v.listedWords);
    MatchTopics();
}

void SearchTyped(Widget, XtPointer, XtPointer)
{
    if (!Viewer().settingSearchText)
        ListWords();
}

void WordsSelected(Widget, XtPointer, XtPointer)
{
    MatchTopics();
}

void SetPage(int n)
{
    HelpViewer& v = Viewer();
    XtVaSetValues(v.help.notebook, XmNcurrentPageNumber, n, nullptr);
    if (n == 3) {
        if (!v.search.Built() || v.searchBuiltFor != HelpGeneration()) {
            v.search.Build(ContentLinks);
            v.searchBuiltFor = HelpGeneration();
        }
        v.settingSearchText = true;
        XmTextFieldSetString(v.help.searchInput, const_cast<char*>(""));
        v.settingSearchText = false;
        ListWords();
    }
    const char* page = n == 1 ? AppRes.contentstring : n == 2 ? AppRes.indexstring : AppRes.searchstring;
    std::string title = std::string(AppRes.helptitle) + " - " + page;
    SetDialogTitle(v.help.form, title.c_str());
    v.currentPage = n;
}

void PageChanged(Widget, XtPointer, XtPointer call)
{
    auto* cbs = static_cast<XmNotebookCallbackStruct*>(call);
    if (cbs->page_number >= 1 && cbs->page_number <= 3)
        SetPage(cbs->page_number);
}

void DisplaySelected(Widget, XtPointer, XtPointer)
{
    HelpViewer& v = Viewer();
    Widget list = v.currentPage == 1 ? v.help.contentsList : v.currentPage == 2 ? v.help.indexList : v.help.topicList;
    int* positions = nullptr;
    int count = 0;
    if (!XmListGetSelectedPos(list, &positions, &count))
        return;
    int n = positions[0];
    XtFree(reinterpret_cast<char*>(positions));
    if (count == 1)
        ShowEntry(v.currentPage, n);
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
    Widget button = XmCreatePushButton(Viewer().help.notebook, const_cast<char*>(tab), nullptr, 0);
    XtVaSetValues(button, XmNpageNumber, number, nullptr);
    XtManageChild(button);
    Args args;
    args.Add(XmNnotebookChildType, XmPAGE);
    args.Add(XmNpageNumber, number);
    Widget page = XmCreateForm(Viewer().help.notebook, const_cast<char*>(name), args.List(), args.Count());
    XtManageChild(page);
    return page;
}

void BuildHelpDialog()
{
    HelpViewer& v = Viewer();
    v.help.form = CreateShellForm("HelpDialog", kHelpWidth, kHelpHeight, v.help.shell);
    Widget cancel = AddPushButton(v.help.form, "CancelButton", HelpCancel, nullptr);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, -1, -1, 99, 99);
    XtSetValues(cancel, cancelArgs.List(), cancelArgs.Count());
    XtVaSetValues(v.help.form, XmNcancelButton, cancel, nullptr);

    v.help.print = AddPushButton(v.help.form, "PrintButton", nullptr, nullptr);
    Args printArgs;
    SetPosAttachments(printArgs, -1, -1, -1, 99);
    AttachRightWidget(printArgs, cancel, 5);
    XtSetValues(v.help.print, printArgs.List(), printArgs.Count());

    v.help.disp = AddPushButton(v.help.form, "DispButton", DisplaySelected, nullptr);
    Args dispArgs;
    SetPosAttachments(dispArgs, -1, -1, -1, 99);
    AttachRightWidget(dispArgs, v.help.print, 5);
    XtSetValues(v.help.disp, dispArgs.List(), dispArgs.Count());

    Args bookArgs;
    SetPosAttachments(bookArgs, 1, 1, 99, -1);
    AttachBottomWidget(bookArgs, cancel, 5);
    bookArgs.Add(XmNorientation, XmVERTICAL);
    bookArgs.Add(XmNbindingType, XmNONE);
    bookArgs.Add(XmNbackPagePlacement, XmBOTTOM_LEFT);
    v.help.notebook = XmCreateNotebook(v.help.form, const_cast<char*>("ButtonBox"), bookArgs.List(), bookArgs.Count());
    XtAddCallback(v.help.notebook, XmNpageChangedCallback, PageChanged, nullptr);

    Widget contents = Page("ContentsButton", "ContentsContainer", 1);
    Widget index = Page("IndexButton", "IndexContainer", 2);
    Widget search = Page("SearchButton", "SearchContainer", 3);

    v.help.contentsList = PageList(contents, "ContentsList", PageLabel(contents, "ContentsLabel", nullptr), 5, true,
                                 XmBROWSE_SELECT, 0);
    v.help.indexList =
        PageList(index, "IndexList", PageLabel(index, "IndexLabel", nullptr), 5, true, XmBROWSE_SELECT, 0);
    XtAddCallback(v.help.contentsList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(1));
    XtAddCallback(v.help.indexList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(2));

    Widget lab1 = PageLabel(search, "SearchLab1", nullptr);
    Args inputArgs;
    SetPosAttachments(inputArgs, 1, -1, 99, -1);
    AttachTopWidget(inputArgs, lab1, 3);
    v.help.searchInput =
        XmCreateTextField(search, const_cast<char*>("SearchInp1"), inputArgs.List(), inputArgs.Count());
    XtAddCallback(v.help.searchInput, XmNvalueChangedCallback, SearchTyped, nullptr);
    XtManageChild(v.help.searchInput);
    // The word list shows a fixed number of rows, the topics fill the rest
    // of the page.
    v.help.wordList = PageList(search, "SearchList2", PageLabel(search, "SearchLab2", v.help.searchInput), 3, false,
                             XmMULTIPLE_SELECT, 0);
    XtVaSetValues(v.help.wordList, XmNvisibleItemCount, kWordRows, nullptr);
    XtAddCallback(v.help.wordList, XmNmultipleSelectionCallback, WordsSelected, nullptr);
    v.help.topicList = PageList(search, "SearchList3", PageLabel(search, "SearchLab3", XtParent(v.help.wordList)), 3,
                              true, XmBROWSE_SELECT, 0);
    XtAddCallback(v.help.topicList, XmNdefaultActionCallback, DoubleClick, reinterpret_cast<XtPointer>(3));

    for (Widget list : {v.help.contentsList, v.help.indexList, v.help.topicList})
        XtAddCallback(list, XmNbrowseSelectionCallback, Selected, nullptr);
    // The pages are chosen by their tabs: no page counter.
    if (Widget counter = XtNameToWidget(v.help.notebook, "PageScroller"))
        XtUnmanageChild(counter);
    XtManageChild(v.help.notebook);
    SetCloseHandler(v.help.shell, HelpCancel, nullptr);
}

void Raise(Widget shell)
{
    if (XtIsRealized(shell))
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
}

}  // namespace

void ShowHelpText(const std::string& title, const std::string& text)
{
    HelpViewer& v = Viewer();
    if (!v.text.form)
        BuildTextDialog();
    DropContainer();
    v.text.container = XmCreateForm(v.text.scroller, const_cast<char*>("TextContainer"), nullptr, 0);
    SetDialogTitle(v.text.form, title.c_str());

    Dimension formWidth = 0;
    XtVaGetValues(v.text.form, XmNwidth, &formWidth, nullptr);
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
            string = MakeXmStringLocalized(label.text.c_str());
            args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(string));
            if (label.bold && BoldFontList)
                args.Add(XmNfontList, reinterpret_cast<XtArgVal>(BoldFontList));
        }
        if (label.linkColour)
            args.Add(XmNforeground, static_cast<XtArgVal>(LinkPixel));
        Widget w = XmCreateLabel(v.text.container, const_cast<char*>("CurrWid"), args.List(), args.Count());
        if (string)
            XmStringFree(string);
        if (label.linkColour) {
            XtAddEventHandler(w, EnterWindowMask, False, EnterLink, nullptr);
            XtAddEventHandler(w, LeaveWindowMask, False, LeaveLink, nullptr);
        }
        if (label.link >= 0 && static_cast<std::size_t>(label.link) < LabLinks.size()) {
            v.shownLinks.emplace_back(LabLinks[static_cast<std::size_t>(label.link)].Name);
            XtAddEventHandler(w, ButtonReleaseMask, False, FollowLink,
                              reinterpret_cast<XtPointer>(static_cast<std::uintptr_t>(v.shownLinks.size() - 1)));
        }
        XtManageChild(w);
        last = before = w;
    }
    XtManageChild(v.text.container);
    FitTextHeight();
    ScrollToTop(v.text.scroller);
    XtManageChild(v.text.form);
    Raise(v.text.shell);
}

void Start_Help_Dialog()
{
    HelpViewer& v = Viewer();
    if (!v.help.form)
        BuildHelpDialog();
    XtManageChild(v.help.form);
    Raise(v.help.shell);
    FillList(v.help.contentsList, Names(ContentLinks));
    FillList(v.help.indexList, Names(KeywordLinks));
    SetButtons(false);
    SetPage(1);
}

// Shows the largest topic of the shipped help and a generated 5 KB topic in
// the text dialog, beside a bare Motif program that makes the same labels
// with the same attachments in a dialog of the same kind, in the same run;
// and times the first visit of the search page over a generated help file
// of 500 topics.
//
// Usage: helpview_bench HELPFILE [--rounds N] [--max-ratio R]
// Prints the times; with --max-ratio exits 1 when showing a topic takes more
// than R times the bare program's processor time (this process and the X
// server).
#include "tests/bench/cpu_clock.h"
#include "tests/display/harness.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Notebook.h>
#include <Xm/ScrolledW.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "util/help.h"
#include "util/helpsource.h"
#include "util/helpview.h"
#include "util/helpview_x.h"
#include "tests/display/help_widgets.h"
#include "util/normalfont_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources_x.h"
#include "util/widgets_x.h"

namespace {

using cpuclock::Median;
using Times = cpuclock::Series;

// Until the server has done its part and the events it sent back are
// handled: wall time, and processor time of this process and the X server.
void TimeMs(Times& times, const std::function<void()>& step)
{
    const cpuclock::Stopwatch watch(cpuclock::SelfAndServerMs);
    step();
    harness::Sync();
    XmUpdateDisplay(AppShell);
    harness::Sync();
    times.Add(watch.Stop());
}

int Width(std::string_view text, bool bold)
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

// ---- The bare program: the labels of a laid out topic, nothing else ------------------------

struct BareDialog {
    Widget shell = nullptr, form = nullptr, scroller = nullptr, container = nullptr;

    void Make()
    {
        form = CreateShellForm("BareDialog", 270, 300, shell);
        Args a;
        SetPosAttachments(a, 1, 1, 99, 99);
        a.Add(XmNscrollingPolicy, XmAUTOMATIC);
        a.Add(XmNvisualPolicy, XmVARIABLE);
        scroller = XmCreateScrolledWindow(form, const_cast<char*>("BareScroller"), a.List(), a.Count());
        XtManageChild(scroller);
    }

    void Show(const std::string& title, const HelpLayout& layout)
    {
        if (container)
            XtDestroyWidget(container);
        container = XmCreateForm(scroller, const_cast<char*>("BareContainer"), nullptr, 0);
        SetDialogTitle(form, title.c_str());
        Widget last = nullptr, rowTop = nullptr;
        int rowOffset = 0;
        for (const HelpLabel& label : layout.labels) {
            Args a;
            if (label.rowStart) {
                rowTop = last;
                rowOffset = label.topOffset;
                SetPosAttachments(a, 0, -1, -1, -1);
            } else {
                AttachLeftWidget(a, last, 0);
            }
            if (rowTop)
                AttachTopWidget(a, rowTop, rowOffset);
            else
                SetPosAttachments(a, -1, 0, -1, -1);
            XmString s = nullptr;
            if (label.isPicture) {
                a.Add(XmNlabelType, XmPIXMAP);
                a.Add(XmNlabelPixmap, static_cast<XtArgVal>(GetPixmap(label.picture)));
            } else {
                s = XmStringCreateLocalized(const_cast<char*>(label.text.c_str()));
                a.Add(XmNlabelString, reinterpret_cast<XtArgVal>(s));
                if (label.bold && BoldFontList)
                    a.Add(XmNfontList, reinterpret_cast<XtArgVal>(BoldFontList));
            }
            if (label.linkColour)
                a.Add(XmNforeground, static_cast<XtArgVal>(LinkPixel));
            last = XmCreateLabel(container, const_cast<char*>("CurrWid"), a.List(), a.Count());
            if (s)
                XmStringFree(s);
            XtManageChild(last);
        }
        XtManageChild(container);
        XtManageChild(form);
        if (XtIsRealized(shell))  // the viewer raises its dialog too
            XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    }
};

std::string GeneratedTopic(std::size_t bytes)
{
    std::string text;
    for (int i = 1; text.size() < bytes; ++i)
        text += "{bmc bullet.bmp} Item " + std::to_string(i) +
                " of the generated topic, with {fnt!}bold words{fnt } and a {fnt\"}link to the "
                "overview{fnt }{lnkOverview} in the middle of a longer line of text.\n";
    return text;
}

// A help file of n topics of about 60 words each, from a vocabulary of
// generated words.
std::string GeneratedHelp(int n)
{
    std::vector<std::string> vocabulary;
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 4000; ++i) {
        std::string word;
        for (unsigned k = 0, len = 3 + (next() >> 16) % 8; k < len; ++k)
            word += static_cast<char>('a' + (next() >> 16) % 26);
        vocabulary.push_back(word);
    }
    std::vector<HelpTopic> topics;
    for (int t = 0; t < n; ++t) {
        HelpTopic topic;
        topic.targets = {"T" + std::to_string(t)};
        topic.contents = {"Topic " + std::to_string(t)};
        for (int w = 0; w < 60; ++w)
            topic.text += vocabulary[(next() >> 16) % vocabulary.size()] + (w % 12 == 11 ? "\n" : " ");
        topics.push_back(std::move(topic));
    }
    return BuildHelpImage(topics);
}

void VisitSearchPage()
{
    Widget notebook = harness::Find("ButtonBox", HelpDialogForm());
    XmNotebookCallbackStruct cbs{};
    cbs.reason = XmCR_MAJOR_TAB;
    cbs.page_number = 3;
    harness::Call(notebook, XmNpageChangedCallback, &cbs);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: helpview_bench HELPFILE [--rounds N] [--max-ratio R]\n");
        return 2;
    }
    int rounds = 9;
    double maxRatio = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-ratio"))
            maxRatio = std::atof(argv[i + 1]);
    }
    Widget mainForm = harness::OpenAppWithMainForm();
    SetNormalFont(XtVaCreateWidget("StatusLabel", xmLabelWidgetClass, mainForm, nullptr));
    if (!LoadHelpFile(argv[1])) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const HelpLink* largest = nullptr;
    for (const HelpLink& l : ContentLinks)
        if (!largest || std::strlen(l.Text) > std::strlen(largest->Text))
            largest = &l;
    struct Topic {
        std::string name, title, text;
    };
    const Topic topics[] = {{"largest shipped", largest->Name, largest->Text},
                            {"generated 5 KB", "Generated", GeneratedTopic(5 * 1024)}};

    BareDialog bare;
    bare.Make();
    const HelpMeasure measure{Width, PictureWidth};
    double ratio = 0;
    std::printf("median of %d rounds (wall time; processor time of this process and the X server)\n", rounds);
    for (const Topic& topic : topics) {
        HelpLayout layout = LayoutHelpText(topic.text, 270 - 45, measure, LabLinks);
        Times viewer, plain;
        // The viewer and the bare program take turns: the same server, the
        // same load.
        for (int r = 0; r < rounds; ++r) {
            TimeMs(viewer, [&] { ShowHelpText(topic.title, topic.text); });
            TimeMs(plain, [&] { bare.Show(topic.title, layout); });
        }
        Times layoutOnly;
        for (int r = 0; r < rounds; ++r)
            TimeMs(layoutOnly, [&] { LayoutHelpText(topic.text, 270 - 45, measure, LabLinks); });
        std::printf("%-16s layout alone %.2f ms\n", topic.name.c_str(), Median(layoutOnly.cpu));
        const double vw = Median(viewer.wall), bw = Median(plain.wall);
        const double vc = Median(viewer.cpu), bc = Median(plain.cpu);
        std::printf("%-16s %5zu bytes %4zu labels: viewer %6.2f ms (%6.2f)  bare Motif %6.2f ms (%6.2f)  ratio %.2f "
                    "(%.2f)\n",
                    topic.name.c_str(), topic.text.size(), layout.labels.size(), vw, vc, bw, bc, vw / bw, vc / bc);
        ratio = std::max(ratio, vc / bc);
    }

    if (!LoadHelpImage(GeneratedHelp(500)))
        return 2;
    Start_Help_Dialog();
    harness::Pump(200);
    Times first, again;
    TimeMs(first, VisitSearchPage);
    Start_Help_Dialog();
    TimeMs(again, VisitSearchPage);
    std::printf("search page over %zu topics: first visit %.1f ms (%.1f), next visit %.1f ms (%.1f)\n",
                ContentLinks.size(), first.wall[0], first.cpu[0], again.wall[0], again.cpu[0]);

    if (maxRatio > 0 && ratio > maxRatio) {
        std::printf("slower than %.2f times the bare program\n", maxRatio);
        return 1;
    }
    return 0;
}

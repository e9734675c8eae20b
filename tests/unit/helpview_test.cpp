// The help viewer without a display: markup, the row layout with a
// fixed-width measure, links, the words of a text and the search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/helpview.h"
#include "util/pixmaps.h"

namespace {

// One pixel a character, two in bold; pictures 9 wide (11 with their gap).
const HelpMeasure Fixed{
    [](std::string_view text, bool bold) { return static_cast<int>(text.size()) * (bold ? 2 : 1); },
    [](int) { return 9; },
};

// The labels as text: '|' between the labels of a row, a newline before a
// wrapped row, a blank line before a paragraph; pictures as #n, bold as
// *text*, link colour as _text_.
std::string Render(const HelpLayout& layout)
{
    std::string out;
    for (const HelpLabel& l : layout.labels) {
        if (l.rowStart && &l != &layout.labels.front())
            out += l.topOffset == kHelpParagraphGap ? "\n\n" : "\n";
        else if (!l.rowStart)
            out += "|";
        std::string s = l.isPicture ? "#" + std::to_string(l.picture) : l.text;
        if (l.bold)
            s = "*" + s + "*";
        if (l.linkColour)
            s = "_" + s + "_";
        out += s;
    }
    return out;
}

std::string Lay(std::string_view text, int width)
{
    return Render(LayoutHelpText(text, width, Fixed, {}));
}

TEST(HelpMarkup, Keywords)
{
    struct Case {
        const char* markup;
        HelpMarkup::Kind kind;
        int value;  // picture or style
        const char* link;
    } cases[] = {
        {"bmc onestep.bmp", HelpMarkup::Picture, ePixmap_HelpOneStep, ""},
        {"bmc BULLET.bmp  ", HelpMarkup::Picture, ePixmap_HelpBullet, ""},
        {"bmc logo.gif", HelpMarkup::Picture, ePixmap_HelpOther, ""},
        {"bmc", HelpMarkup::Picture, ePixmap_HelpOther, ""},
        {"fnt!", HelpMarkup::Style, kHelpStyleBold, ""},
        {"fnt\"", HelpMarkup::Style, kHelpStyleLink, ""},
        {"fnt#\t", HelpMarkup::Style, kHelpStyleBold | kHelpStyleLink, ""},
        {"fnt ", HelpMarkup::Style, 0, ""},
        {"fnt", HelpMarkup::Style, 0, ""},
        {"lnkTopic2 ", HelpMarkup::Link, 0, "Topic2"},
        {"lnk Topic2", HelpMarkup::Link, 0, " Topic2"},
        {"FNT!", HelpMarkup::Other, 0, ""},
        {" fnt!", HelpMarkup::Other, 0, ""},
        {"xbmc bullet.bmp", HelpMarkup::Other, 0, ""},
        {"", HelpMarkup::Other, 0, ""},
    };
    for (const Case& c : cases) {
        HelpMarkup m = ReadHelpMarkup(c.markup);
        EXPECT_EQ(m.kind, c.kind) << c.markup;
        if (c.kind == HelpMarkup::Picture) {
            EXPECT_EQ(m.picture, c.value) << c.markup;
        }
        if (c.kind == HelpMarkup::Style) {
            EXPECT_EQ(m.style, c.value) << c.markup;
        }
        EXPECT_EQ(m.link, c.link) << c.markup;
    }
}

TEST(HelpLayout, RowsOfLabels)
{
    struct Case {
        const char* text;
        int width;
        const char* rows;
    } cases[] = {
        // A bullet and a short item on one row.
        {"{bmc bullet.bmp} Item text.", 40, "#29|Item text."},
        {"{bmc onestep.bmp}{bmc x.gif}{bmc Bullet.BMP}", 5, "#28|#30|#29"},  // pictures never wrap
        // Cut at the last break character that fits; the trailing blank
        // stays in the label.
        {"aaa bbb ccc", 9, "aaa bbb \nccc"},
        {"aaa bbb", 10, "aaa bbb"},  // the last word stays when it fits
        {"aaa bbb", 7, "aaa \nbbb"},
        {"ab,cd.ef", 5, "ab,\ncd.\nef"},
        {"x (y) z", 40, "x (y) z"},
        // A style change ends the piece without ending the row.
        {"ab{fnt!}cd ef", 40, "ab|*cd ef*"},
        {"{fnt!}Bold{fnt } plain", 40, "*Bold*|plain"},
        // Bold is measured in the bold font.
        {"{fnt!}ab cd ef", 9, "*ab *\n*cd *\n*ef*"},
        // Too wide for an empty row: a row of its own.
        {"abcdefghij kl", 5, "abcdefghij \nkl"},
        {"ab abcdefghij", 5, "ab \nabcdefghij"},
        {"ab abcdefghij cd", 5, "ab \nabcdefghij \ncd"},
        {"abcde", 5, "abcde"},
        // A row width of 0 or less: every piece on a row of its own.
        {"ab cd", 0, "ab \ncd"},
        {"ab cd", -20, "ab \ncd"},
        {"{bmc bullet.bmp}ab cd", 0, "#29\nab \ncd"},
        // Lines are paragraphs; an empty line places nothing.
        {"ab\ncd", 40, "ab\n\ncd"},
        {"ab\n\n   \ncd\n", 40, "ab\n\ncd"},
        {"\nab", 40, "ab"},
        // An unterminated brace takes the rest of the line; the style
        // persists into the next line.
        {"ab {fnt! cd ef\ngh", 40, "ab \n\n*gh*"},
        {"{lnkX", 40, ""},
        {"{}{unknown} a", 40, "a"},
        // Bytes from 128 up never break.
        {"\xe9t\xe9 caf\xe9", 5, "\xe9t\xe9 \ncaf\xe9"},
        {"", 40, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lay(c.text, c.width), c.rows) << c.text << " width " << c.width;
}

TEST(HelpLayout, ParagraphGapAndWrappedRows)
{
    HelpLayout l = LayoutHelpText("aaa bbb\nccc", 5, Fixed, {});
    ASSERT_EQ(l.labels.size(), 3u);
    EXPECT_EQ(l.labels[0].row, 0);
    EXPECT_EQ(l.labels[0].topOffset, 0);  // at the top
    EXPECT_EQ(l.labels[1].row, 1);
    EXPECT_EQ(l.labels[1].topOffset, 0);  // wrapped
    EXPECT_EQ(l.labels[2].row, 2);
    EXPECT_EQ(l.labels[2].topOffset, kHelpParagraphGap);
}

TEST(HelpLayout, LinksCollectTheirLabels)
{
    char topic2[] = "Topic2", other[] = "Other", text1[] = "one", text2[] = "two";
    const std::vector<HelpLink> targets = {{other, text1, 0}, {topic2, text2, 0}, {topic2, text1, 0}};

    HelpLayout l = LayoutHelpText("{fnt\"}Next page{fnt }{lnkTopic2}", 40, Fixed, targets);
    EXPECT_EQ(Render(l), "_Next page_");
    ASSERT_EQ(l.labels.size(), 1u);
    EXPECT_EQ(l.labels[0].link, 1);  // the first entry of the name
    EXPECT_TRUE(l.missingLinks.empty());

    // A picture in a link belongs to it; plain labels do not; a link over
    // two lines; unknown names are reported once a link.
    l = LayoutHelpText("See {fnt\"}{bmc bullet.bmp}this{fnt } and {fnt#}that\n"
                       "page{fnt }{lnkOther}. {fnt\"}gone{fnt }{lnkNope} {fnt\"}gone{lnkNope}",
                       40, Fixed, targets);
    std::vector<std::pair<std::string, int>> links;
    for (const HelpLabel& label : l.labels)
        links.emplace_back(label.isPicture ? "#" : label.text, label.link);
    const std::vector<std::pair<std::string, int>> expected = {
        {"See ", -1}, {"#", 0}, {"this", 0}, {"and ", -1}, {"that", 0}, {"page", 0}, {". ", -1}, {"gone", -1},
        {"gone", -1}};
    EXPECT_EQ(links, expected);
    EXPECT_EQ(l.missingLinks, (std::vector<std::string>{"Nope", "Nope"}));
    EXPECT_TRUE(l.labels[7].linkColour);

    // Without any targets every link is missing; names are compared exactly.
    l = LayoutHelpText("{fnt\"}a{fnt }{lnkTopic2} {fnt\"}b{fnt }{lnktopic2}", 40, Fixed, {});
    EXPECT_EQ(l.missingLinks, (std::vector<std::string>{"Topic2", "topic2"}));
    l = LayoutHelpText("{fnt\"}b{fnt }{lnktopic2}", 40, Fixed, targets);
    EXPECT_EQ(l.missingLinks, std::vector<std::string>{"topic2"});
}

TEST(HelpLayout, LinkFindsTheTitleOfItsTopic)
{
    char t1[] = "text one", t2[] = "text two", t3[] = "text three";
    char c1[] = "Contents one", k1[] = "keyword one", k2[] = "keyword two";
    const std::vector<HelpLink> contents = {{c1, t1, 0}};
    const std::vector<HelpLink> keywords = {{k1, t1, 0}, {k2, t2, 0}};
    EXPECT_EQ(FindHelpTopic(t1, contents, keywords), &contents[0]);
    EXPECT_EQ(FindHelpTopic(t2, contents, keywords), &keywords[1]);
    EXPECT_EQ(FindHelpTopic(t3, contents, keywords), nullptr);
    char copy[] = "text one";  // the same words are not the same topic
    EXPECT_EQ(FindHelpTopic(copy, contents, keywords), nullptr);
}

TEST(HelpWords, WordsOfAText)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"Hello, World", {"Hello", "World"}},
        {"a b 42 x1y R2D2", {}},
        {"pop-up -- - a-", {"pop-up", "--", "a-"}},
        {"caf\xe9 \xe9t\xe9 \xb5m", {"caf\xe9", "\xe9t\xe9"}},
        {"{bmc bullet.bmp}see {fnt\"}Topic{fnt }{lnkTarget}", {"see", "Topic"}},
        {"ab {fnt one\ntwo", {"ab", "two"}},
        {"end", {"end"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpWords(c.text), c.words) << c.text;
}

TEST(HelpSearch, WordsPrefixesAndMatching)
{
    char t1[] = "Apple banana", t2[] = "apple Cherry {bmc bullet.bmp}", t3[] = "{lnkBanana} date, DATE";
    char n1[] = "One", n2[] = "Two", n3[] = "Three";
    std::vector<HelpLink> contents = {{n1, t1, 0}, {n2, t2, 0}, {n3, t3, 0}};
    HelpSearch search;
    EXPECT_FALSE(search.Built());
    search.Build(contents);
    EXPECT_TRUE(search.Built());

    // Case-blind order, first-met case kept, nothing from inside braces.
    const std::vector<std::string> all = {"Apple", "banana", "Cherry", "date"};
    EXPECT_EQ(std::vector<std::string>(search.Words().begin(), search.Words().end()), all);
    EXPECT_EQ(search.WordsWithPrefix(""), all);
    EXPECT_EQ(search.WordsWithPrefix("A"), std::vector<std::string>{"Apple"});
    EXPECT_EQ(search.WordsWithPrefix("cH"), std::vector<std::string>{"Cherry"});
    EXPECT_EQ(search.WordsWithPrefix("bananas"), std::vector<std::string>{});
    EXPECT_EQ(search.WordsWithPrefix("bmc"), std::vector<std::string>{});

    auto flags = [&] { return std::vector<int>{contents[0].Flag, contents[1].Flag, contents[2].Flag}; };
    using Found = std::vector<std::size_t>;
    EXPECT_EQ(search.Match(contents, {}), Found{});
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(search.Match(contents, {"APPLE"}), (Found{0, 1}));
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(search.Match(contents, {"banana", "date"}), (Found{0, 2}));
    EXPECT_EQ(flags(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(search.Match(contents, {"app", "bullet"}), Found{});  // whole words only
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(search.Match(contents, all), (Found{0, 1, 2}));
}

TEST(HelpSearch, EmptyHelpFindsNothing)
{
    std::vector<HelpLink> contents;
    HelpSearch search;
    search.Build(contents);
    EXPECT_TRUE(search.Words().empty());
    EXPECT_TRUE(search.WordsWithPrefix("").empty());
    EXPECT_TRUE(search.Match(contents, {"any"}).empty());
}

}  // namespace

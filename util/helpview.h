#pragma once
// The help viewer's logic, without widgets: the markup of topic texts, the
// layout of a topic as rows of labels (the widths measured by the caller),
// the topic a link leads to, and the full-text search over the contents
// topics.
//
// Markup of a topic text, between an opening brace and the next closing
// brace on the same line (white space at its end removed):
//   {bmc name}  a picture: onestep.bmp, bullet.bmp or any other name
//               (compared without regard to case)
//   {fntc}      the text style: c - 32, bit 0 bold, bit 1 link colour (the
//               labels that follow belong to the next link); {fnt } normal
//   {lnkname}   ends a link to the link target of that name (exact)
// A newline starts a new paragraph.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "util/help.h"

constexpr int kHelpStyleBold = 1;
constexpr int kHelpStyleLink = 2;
// The gap above a paragraph, in pixels.
constexpr int kHelpParagraphGap = 10;

struct HelpMarkup {
    enum Kind { Other, Picture, Style, Link };
    Kind kind = Other;
    int picture = 0;   // Picture: ePixmap_HelpOneStep, _HelpBullet or _HelpOther
    int style = 0;     // Style: the bits above
    std::string link;  // Link: the link target's name
};

// Reads the markup between the braces (the braces not included).
HelpMarkup ReadHelpMarkup(std::string_view markup);

// Widths for the layout: of a text in the normal or the bold font, and of a
// picture's bitmap.
struct HelpMeasure {
    std::function<int(std::string_view text, bool bold)> text;
    std::function<int(int picture)> picture;
};

// One label of a laid out topic.
struct HelpLabel {
    bool isPicture = false;
    int picture = 0;   // when isPicture
    std::string text;  // otherwise
    bool bold = false;
    bool linkColour = false;
    int row = 0;        // counted from 0 over the whole topic
    bool rowStart = false;
    // For the first label of a row: the gap below the last label made so
    // far (kHelpParagraphGap for a new paragraph, 0 for a wrapped row);
    // the first label of the topic sits at the top.
    int topOffset = 0;
    int link = -1;  // the index in the link targets that a click follows, or -1
};

struct HelpLayout {
    std::vector<HelpLabel> labels;
    // The link names that are not link targets, in the order met (a name
    // once for every link that uses it).
    std::vector<std::string> missingLinks;
};

// Lays out a topic text for rows of width rowWidth.  A piece that is wider
// than an empty row, and every piece when rowWidth is 0 or less, is placed
// on a row of its own.  Links are looked up in targets (the first entry of
// the name).
HelpLayout LayoutHelpText(std::string_view text, int rowWidth, const HelpMeasure& measure,
                          const std::vector<HelpLink>& targets);

// The contents entry of the topic text (the same pointer), else its index
// entry, else nullptr.
const HelpLink* FindHelpTopic(const char* text, const std::vector<HelpLink>& contents,
                              const std::vector<HelpLink>& keywords);

// The words of a text: runs of at least 2 ASCII letters, bytes 192 to 255
// and '-'; nothing between braces.
std::vector<std::string> HelpWords(std::string_view text);

struct CaseBlindLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// The search over the contents topics: every word once, ordered without
// regard to case and kept in the case in which it was met first.
class HelpSearch {
public:
    // Builds the word set and the words of each topic.
    void Build(const std::vector<HelpLink>& contents);
    bool Built() const { return built_; }
    const std::set<std::string, CaseBlindLess>& Words() const { return words_; }
    // The words that begin with prefix (without regard to case), in order.
    std::vector<std::string> WordsWithPrefix(std::string_view prefix) const;
    // Sets the Flag of every contents entry to whether its text holds one of
    // the test words as a whole word (without regard to case); returns the
    // indices of the matching entries in order.  contents must be the table
    // that Build was given.
    std::vector<std::size_t> Match(std::vector<HelpLink>& contents, const std::vector<std::string>& testWords) const;

private:
    bool built_ = false;
    std::set<std::string, CaseBlindLess> words_;
    std::vector<std::set<std::string, CaseBlindLess>> topicWords_;
};

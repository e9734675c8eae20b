/*
 * Lays out help topic texts and searches them, with no widgets involved. ReadHelpMarkup decodes
 * one brace markup. Layouter, driven line by line by LayoutHelpText, cuts each line into pieces
 * that fit the row width using the caller's measure functions, and gives each label a row, a style
 * and a link target index. HelpWords extracts searchable words. HelpSearch::Build stores them for
 * the whole contents table and for each entry, and WordsWithPrefix and Match query those sets
 * afterwards. Match relies on indices that line up with the table Build was given.
 */
#include "util/helpview.h"

#include <strings.h>

#include <cstring>

#include "util/pixmaps.h"

namespace {

// Besides space and tab, this counts carriage return, form feed, vertical tab and newline as
// blank.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n';
}

std::string_view TrimEnd(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The lengths are compared first, so strncasecmp reads no further than the view: "BULLET.BMP"
// equals "bullet.bmp".
bool EqualNoCase(std::string_view a, const char* b)
{
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// Characters below 128 that are not ASCII letters or digits end a piece.
bool IsBreak(char c)
{
    // Bytes of 128 and above never break a piece, so non-ASCII letters stay inside their word.
    auto u = static_cast<unsigned char>(c);
    if (u >= 128)
        return false;
    return !((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'));
}

// Differs from IsBreak: digits are not word characters, '-' is, and of the bytes above 127 only
// those from 192 count.
bool IsWordChar(char c)
{
    auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 192 || u == '-';
}

// The layout of one topic.
class Layouter {
public:
    // Keeps references to measure and targets, so both must outlive the Layouter; LayoutHelpText's
    // arguments do.
    Layouter(int rowWidth, const HelpMeasure& measure, const std::vector<HelpLink>& targets)
        : width_(rowWidth), measure_(measure), targets_(targets)
    {
    }

    // Each text line is a paragraph. The row is closed, so its first label starts a new row with
    // the paragraph gap. Blanks between pieces are skipped and never placed.
    void Line(std::string_view line)
    {
        rowOpen_ = false;
        gap_ = kHelpParagraphGap;
        room_ = width_;
        std::size_t pos = 0;
        while (pos < line.size()) {
            if (IsBlank(line[pos])) {
                ++pos;
                continue;
            }
            // Markup without a closing brace uses up the rest of the line.
            if (line[pos] == '{') {
                std::size_t close = line.find('}', pos + 1);
                std::size_t end = close == std::string_view::npos ? line.size() : close;
                Markup(ReadHelpMarkup(line.substr(pos + 1, end - pos - 1)));
                pos = close == std::string_view::npos ? line.size() : close + 1;
                continue;
            }
            pos = Piece(line, pos);
        }
    }

    HelpLayout Take() { return std::move(out_); }

private:
    bool Bold() const { return (style_ & kHelpStyleBold) != 0; }
    // Without a text measure every piece is 0 wide.
    int Width(std::string_view text) const { return measure_.text ? measure_.text(text, Bold()) : 0; }

    // A wrapped row follows the previous one with no gap.
    void EndRow()
    {
        rowOpen_ = false;
        gap_ = 0;
        room_ = width_;
    }

    // The first label placed while no row is open starts the next row. The very first label of the
    // topic gets row 0 and offset 0 whatever the gap. Link-coloured labels are remembered until
    // the next {lnk}.
    void Place(HelpLabel label)
    {
        if (!rowOpen_) {
            label.rowStart = true;
            label.topOffset = out_.labels.empty() ? 0 : gap_;
            row_ = out_.labels.empty() ? 0 : row_ + 1;
            rowOpen_ = true;
        }
        label.row = row_;
        label.bold = Bold();
        label.linkColour = (style_ & kHelpStyleLink) != 0;
        if (label.linkColour)
            collected_.push_back(out_.labels.size());
        out_.labels.push_back(std::move(label));
    }

    void Markup(const HelpMarkup& m)
    {
        switch (m.kind) {
        case HelpMarkup::Picture: {
            HelpLabel label;
            label.isPicture = true;
            label.picture = m.picture;
            Place(std::move(label));
            // A picture takes its width plus 2. room_ may drop below zero, and then the next piece
            // moves to a new row.
            room_ -= (measure_.picture ? measure_.picture(m.picture) : 0) + 2;
            break;
        }
        case HelpMarkup::Style:
            style_ = m.style;
            break;
        // The first target with exactly this name is used. Every link-coloured label since the
        // last link gets its index; if no target matches, the name is recorded and those labels
        // keep -1. The collection is emptied in both cases.
        case HelpMarkup::Link: {
            int found = -1;
            for (std::size_t i = 0; i < targets_.size(); ++i)
                if (targets_[i].Name && m.link == targets_[i].Name) {
                    found = static_cast<int>(i);
                    break;
                }
            if (found < 0)
                out_.missingLinks.push_back(m.link);
            else
                for (std::size_t i : collected_)
                    out_.labels[i].link = found;
            collected_.clear();
            break;
        }
        case HelpMarkup::Other:
            break;
        }
    }

    // Cuts and places the text piece at pos; returns where the line goes on.
    std::size_t Piece(std::string_view line, std::size_t pos)
    {
        auto widthTo = [&](std::size_t q) { return Width(line.substr(pos, q - pos + 1)); };
        std::size_t taken = std::string_view::npos;
        bool stopped = false;
        for (std::size_t q = pos; q < line.size(); ++q) {
            if (!IsBreak(line[q]))
                continue;
            int w = widthTo(q);
            // The first break is always taken, even when too wide, so a piece is never empty.
            if (taken != std::string_view::npos && w > room_) {
                stopped = true;
                break;
            }
            taken = q;
            // A '{' ends the piece so that Line reads the markup; a full row ends the scan.
            if (w >= room_ || line[q] == '{') {
                stopped = true;
                break;
            }
        }
        std::size_t end;
        bool rowEnds;
        // With no break character left, the rest of the line is one piece.
        if (taken == std::string_view::npos) {
            end = line.size();
            rowEnds = false;
        } else if (line[taken] == '{') {
            end = taken;
            rowEnds = false;
        } else {
            end = taken + 1;
            rowEnds = true;
            // The words behind the last break character stay on the row
            // when they fit.
            if (!stopped && end < line.size() && Width(line.substr(pos)) < room_) {
                end = line.size();
                rowEnds = false;
            }
        }
        std::string_view piece = line.substr(pos, end - pos);
        int w = Width(piece);
        bool fits = w < room_;
        // A piece too wide for an open row closes the row and returns pos unchanged, so Line tries
        // it again on an empty row. There it is placed anyway and the row is ended, so the loop
        // always moves on.
        if (!fits && rowOpen_) {
            EndRow();  // tried again on the next row
            return pos;
        }
        HelpLabel label;
        label.text = std::string(piece);
        Place(std::move(label));
        room_ -= w;
        if (rowEnds || !fits)
            EndRow();
        return end;
    }

    const int width_;
    const HelpMeasure& measure_;
    const std::vector<HelpLink>& targets_;
    HelpLayout out_;
    // Indices into out_.labels of link-coloured labels still waiting for their {lnk}.
    std::vector<std::size_t> collected_;
    int style_ = 0;
    int row_ = 0;
    bool rowOpen_ = false;
    // The top offset for the next row's first label: the paragraph gap after a new line, 0 after a
    // wrap.
    int gap_ = kHelpParagraphGap;
    // The width still free on the current row; it may go negative after a picture.
    int room_ = 0;
};

}  // namespace

// After "fnt", the style is the next character's code minus 32: '!' gives 1 (bold), '"' gives 2
// (link colour), '#' gives 3, and ' ' or nothing gives 0. "bmc" skips one separator before the
// name.
HelpMarkup ReadHelpMarkup(std::string_view markup)
{
    markup = TrimEnd(markup);
    HelpMarkup m;
    if (markup.starts_with("bmc")) {
        std::string_view name = markup.size() > 4 ? markup.substr(4) : std::string_view();
        m.kind = HelpMarkup::Picture;
        m.picture = EqualNoCase(name, "onestep.bmp")  ? ePixmap_HelpOneStep
                    : EqualNoCase(name, "bullet.bmp") ? ePixmap_HelpBullet
                                                      : ePixmap_HelpOther;
    } else if (markup.starts_with("fnt")) {
        m.kind = HelpMarkup::Style;
        m.style = markup.size() > 3 ? static_cast<unsigned char>(markup[3]) - 32 : 0;
    } else if (markup.starts_with("lnk")) {
        m.kind = HelpMarkup::Link;
        // The whole rest is the name, compared exactly against target names.
        m.link = std::string(markup.substr(3));
    }
    return m;
}

// Each '\n'-separated line goes to Line, including an empty last line after a trailing newline;
// empty text gives one empty line and no labels.
HelpLayout LayoutHelpText(std::string_view text, int rowWidth, const HelpMeasure& measure,
                          const std::vector<HelpLink>& targets)
{
    Layouter layouter(rowWidth, measure, targets);
    while (true) {
        std::size_t newline = text.find('\n');
        layouter.Line(text.substr(0, newline));
        if (newline == std::string_view::npos)
            break;
        text.remove_prefix(newline + 1);
    }
    return layouter.Take();
}

// Compares the char pointers, not their characters: an entry matches only if its Text is the same
// pointer. The contents table is tried before the keywords.
const HelpLink* FindHelpTopic(const char* text, const std::vector<HelpLink>& contents,
                              const std::vector<HelpLink>& keywords)
{
    for (const auto* table : {&contents, &keywords})
        for (const HelpLink& link : *table)
            if (link.Text == text)
                return &link;
    return nullptr;
}

// A brace skips to its '}' or to the newline. Words shorter than 2 are dropped: "a-b" is one word,
// while "x2y" gives none.
std::vector<std::string> HelpWords(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '{') {
            // Markup ends at its closing brace, or with the line.
            std::size_t end = text.find_first_of("}\n", pos + 1);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        if (!IsWordChar(text[pos])) {
            ++pos;
            continue;
        }
        std::size_t start = pos;
        while (pos < text.size() && IsWordChar(text[pos]))
            ++pos;
        if (pos - start >= 2)
            words.emplace_back(text.substr(start, pos - start));
    }
    return words;
}

bool CaseBlindLess::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Both sets use case-blind order and insert keeps what is already there, so each word keeps the
// case it was first met in. topicWords_ is kept parallel to contents by index, and a null Text
// counts as empty.
void HelpSearch::Build(const std::vector<HelpLink>& contents)
{
    words_.clear();
    topicWords_.clear();
    for (const HelpLink& topic : contents) {
        std::set<std::string, CaseBlindLess> own;
        for (std::string& word : HelpWords(topic.Text ? topic.Text : "")) {
            words_.insert(word);
            own.insert(std::move(word));
        }
        topicWords_.push_back(std::move(own));
    }
    built_ = true;
}

std::vector<std::string> HelpSearch::WordsWithPrefix(std::string_view prefix) const
{
    std::vector<std::string> out;
    // In case-blind order, all words with the prefix come right after lower_bound, so the loop
    // stops at the first word without it. An empty prefix lists every word.
    for (auto it = words_.lower_bound(std::string(prefix)); it != words_.end(); ++it) {
        if (it->size() < prefix.size() || strncasecmp(it->data(), prefix.data(), prefix.size()) != 0)
            break;
        out.push_back(*it);
    }
    return out;
}

// Entries past topicWords_ (added since Build) never match. Every entry's Flag is rewritten, and
// empty testWords match nothing.
std::vector<std::size_t> HelpSearch::Match(std::vector<HelpLink>& contents,
                                           const std::vector<std::string>& testWords) const
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        bool match = false;
        if (i < topicWords_.size())
            for (const std::string& word : testWords)
                if (topicWords_[i].count(word)) {
                    match = true;
                    break;
                }
        contents[i].Flag = match ? 1 : 0;
        if (match)
            found.push_back(i);
    }
    return found;
}

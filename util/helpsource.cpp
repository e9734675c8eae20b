/*
 * Turns help source text into topics and then into one binary help image. ParseHelpSource walks
 * the source line by line: directive lines open topics or add targets, contents titles and
 * keywords, and other lines become topic text after CheckMarkup has collected their links. Links
 * are checked against all targets only at the end, so a link may name a topic defined later.
 * BuildHelpImage takes the parsed topics and writes a header of six little-endian 32-bit counts,
 * then (name, text) offset pairs, then the NUL-terminated name block and the text block, using
 * Writer and StringBlock.
 */
#include "util/helpsource.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "util/help.h"

namespace {

// A line of this many characters or more is reported; the message gives kMaxLine - 1, 1999, as the
// longest the viewer takes.
constexpr std::size_t kMaxLine = 2000;

// Strips spaces and tabs at both ends, and '\r' only at the end.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Every error must start with the number this writes: ParseHelpSource sorts its errors by
// std::stoi of that prefix.
std::string At(int line, const std::string& message)
{
    return std::to_string(line) + ": " + message;
}

// The link names that the markup of one text line refers to; errors for
// markup that the viewer would not understand.
void CheckMarkup(std::string_view line, int lineNo, std::vector<std::pair<std::string, int>>& links,
                 std::vector<std::string>& errors)
{
    // Each '{' is paired with the next '}' on the line. An unclosed brace gives one error and ends
    // the scan of the line. For "{fnt!}Go {lnkAbout}" the style markup passes and "About" is
    // recorded as a link on this line.
    for (std::size_t open = line.find('{'); open != std::string_view::npos; open = line.find('{', open + 1)) {
        std::size_t close = line.find('}', open);
        if (close == std::string_view::npos) {
            errors.push_back(At(lineNo, "markup without its closing brace"));
            return;
        }
        // Only trailing blanks are removed, as ReadHelpMarkup does with TrimEnd. A leading blank,
        // as in "{ lnkX}", makes the markup unknown.
        std::string_view markup = line.substr(open + 1, close - open - 1);
        while (!markup.empty() && (markup.back() == ' ' || markup.back() == '\t'))
            markup.remove_suffix(1);
        if (markup.starts_with("lnk")) {
            // The name is everything after "lnk" with no blank skipped, so "{lnk About}" records "
            // About", which matches no target "About".
            links.emplace_back(std::string(markup.substr(3)), lineNo);
        } else if (markup.starts_with("bmc")) {
            // ReadHelpMarkup takes the name from offset 4, past one separator, so the name needs
            // five characters at least: "bmc x" passes, "bmc " does not.
            if (markup.size() < 5)
                errors.push_back(At(lineNo, "picture markup without a name"));
        } else if (!markup.starts_with("fnt")) {
            errors.push_back(At(lineNo, "unknown markup {" + std::string(markup) + "}"));
        }
        // The next search starts after this closing brace, so a '{' inside the markup is not taken
        // as new markup.
        open = close;
    }
}

// Appends each int as 4 bytes, lowest first: 0x01020304 becomes 04 03 02 01, and a negative value
// goes in as its two's-complement bits.
class Writer {
public:
    void Int(std::int32_t v)
    {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            out_ += static_cast<char>((u >> (8 * i)) & 0xff);
    }
    std::string& Bytes() { return out_; }

private:
    std::string out_;
};

// A block of NUL-terminated strings, each stored once.
class StringBlock {
public:
    // Offsets come from the first Add of a string, because emplace keeps an existing entry.
    // Add("a") gives 0, Add("bc") gives 2, and a second Add("a") gives 0 again without growing the
    // block.
    std::int32_t Add(const std::string& s)
    {
        auto [it, added] = offsets_.emplace(s, static_cast<std::int32_t>(block_.size()));
        if (added) {
            block_ += s;
            block_ += '\0';
        }
        return it->second;
    }
    const std::string& Block() const { return block_; }

private:
    std::map<std::string, std::int32_t> offsets_;
    std::string block_;
};

}  // namespace

bool ParseHelpSource(std::string_view source, std::vector<HelpTopic>& topics, std::vector<std::string>& errors)
{
    // Both outputs are cleared, so a second call starts from nothing.
    topics.clear();
    errors.clear();
    // The links of every topic, with their lines, are kept to the end so they can be checked
    // against all targets.
    std::vector<std::pair<std::string, int>> links;
    std::map<std::string, int> targets;  // name -> line
    std::vector<std::string> body;       // the current topic's text lines

    // Joins the current body lines with '\n' into the last topic's text, dropping blank lines
    // (blank after Trim) at the start and end. Lines in between keep their spaces. It does nothing
    // before the first topic and must run before each new topic and once after the last line.
    auto finishTopic = [&]() {
        if (topics.empty())
            return;
        while (!body.empty() && Trim(body.back()).empty())
            body.pop_back();
        std::size_t first = 0;
        while (first < body.size() && Trim(body[first]).empty())
            ++first;
        std::string text;
        for (std::size_t i = first; i < body.size(); ++i) {
            if (i > first)
                text += '\n';
            text += body[i];
        }
        topics.back().text = std::move(text);
        body.clear();
    };
    // Needs a current topic: it is called only right after a topic is added or after the
    // topics.empty() check. A duplicate name is reported with the line that named it first and is
    // not added to the topic again.
    auto addTarget = [&](const std::string& name, int lineNo) {
        if (name.empty()) {
            errors.push_back(At(lineNo, "a link target needs a name"));
            return;
        }
        // A name holding '}' could never be written as {lnkNAME}, because the brace would end the
        // markup.
        if (name.find('}') != std::string::npos) {
            errors.push_back(At(lineNo, "a link target name cannot hold '}'"));
            return;
        }
        auto [it, added] = targets.emplace(name, lineNo);
        if (!added)
            errors.push_back(At(lineNo, "link target " + name + " already named on line " +
                                            std::to_string(it->second)));
        else
            topics.back().targets.push_back(name);
    };

    int lineNo = 0;
    std::size_t pos = 0;
    // Splits on '\n'. A final line without a newline is still read, and a trailing newline adds no
    // empty line, because pos then equals the size.
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        std::string_view line = source.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? source.size() : end + 1;
        ++lineNo;
        // Removing the carriage return makes CRLF sources parse the same as LF ones.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only a '#' in the first column is a comment; "@#" escapes a text line that begins with
        // '#'.
        if (line.starts_with("#"))
            continue;
        // "@@" and "@#" are text lines; their escaping '@' is removed further down.
        if (line.starts_with("@") && !line.starts_with("@@") && !line.starts_with("@#")) {
            std::size_t blank = line.find_first_of(" \t");
            // The directive runs up to the first blank: "@topic Intro" gives "topic" and "Intro".
            // A bare "@topic" gives an empty argument, which addTarget reports while the topic
            // still opens.
            std::string_view directive = line.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
            std::string arg(Trim(blank == std::string_view::npos ? std::string_view() : line.substr(blank)));
            if (directive == "topic") {
                finishTopic();
                topics.emplace_back();
                topics.back().line = lineNo;
                addTarget(arg, lineNo);
                continue;
            }
            // Any directive other than @topic needs a current topic, so it is reported and skipped
            // here.
            if (topics.empty()) {
                errors.push_back(At(lineNo, "@" + std::string(directive) + " before the first @topic"));
                continue;
            }
            if (directive == "target") {
                addTarget(arg, lineNo);
            } else if (directive == "contents" || directive == "keyword") {
                if (arg.empty())
                    errors.push_back(At(lineNo, "@" + std::string(directive) + " needs a text"));
                else
                    (directive == "contents" ? topics.back().contents : topics.back().keywords).push_back(arg);
            } else {
                errors.push_back(At(lineNo, "unknown directive @" + std::string(directive)));
            }
            continue;
        }
        // Only the escaping '@' is removed: "@@x" becomes the text "@x".
        if (line.starts_with("@"))
            line.remove_prefix(1);
        if (topics.empty()) {
            if (!Trim(line).empty())
                errors.push_back(At(lineNo, "text before the first @topic"));
            continue;
        }
        // The length is taken after '\r' and the escape are removed. The line is reported but
        // still kept in the body.
        if (line.size() >= kMaxLine)
            errors.push_back(At(lineNo, "line of " + std::to_string(line.size()) + " characters; the viewer takes " +
                                            std::to_string(kMaxLine - 1)));
        CheckMarkup(line, lineNo, links, errors);
        body.emplace_back(line);
    }
    finishTopic();

    // Done after all lines, so links to targets named further down pass.
    for (const auto& [name, line] : links)
        if (!targets.count(name))
            errors.push_back(At(line, "link to " + name + ", which no topic names"));
    // A topic whose first @topic name was refused has no target, and its message shows "?".
    for (const HelpTopic& t : topics)
        if (t.contents.empty() && t.keywords.empty())
            errors.push_back(At(t.line, "topic " + (t.targets.empty() ? std::string("?") : t.targets.front()) +
                                            " has neither @contents nor @keyword"));
    // A stable sort on the leading number keeps errors of one line in the order they were found.
    std::stable_sort(errors.begin(), errors.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a) < std::stoi(b);
    });
    return errors.empty();
}

// Builds three tables that refer to topics by index: link targets and contents titles in source
// order, and keywords sorted.
std::string BuildHelpImage(const std::vector<HelpTopic>& topics)
{
    struct Entry {
        std::string name;
        std::size_t topic;
    };
    std::vector<Entry> lab, contents, keywords;
    for (std::size_t i = 0; i < topics.size(); ++i) {
        for (const std::string& n : topics[i].targets)
            lab.push_back({n, i});
        for (const std::string& n : topics[i].contents)
            contents.push_back({n, i});
        for (const std::string& n : topics[i].keywords)
            keywords.push_back({n, i});
    }
    // Equal keywords that differ only in case keep their source order, because the sort is stable.
    std::stable_sort(keywords.begin(), keywords.end(), [](const Entry& a, const Entry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });

    StringBlock names;
    std::string texts;
    std::vector<std::int32_t> textAt;
    // Each topic's text is stored once, NUL-terminated, and its start is kept in textAt. Texts
    // "ab" and "c" give offsets 0 and 3.
    for (const HelpTopic& t : topics) {
        textAt.push_back(static_cast<std::int32_t>(texts.size()));
        texts += t.text;
        texts += '\0';
    }
    Writer pairs;
    // Each entry writes 8 bytes: its name offset, then its topic's text offset. The tables follow
    // one another, and a name used in several tables is stored only once.
    for (const auto* table : {&lab, &contents, &keywords}) {
        for (const Entry& e : *table) {
            pairs.Int(names.Add(e.name));
            pairs.Int(textAt[e.topic]);
        }
    }

    Writer out;
    // The 24-byte header is followed by (targets + contents + keywords) × 8 bytes of pairs, then
    // the name block and the text block, whose sizes are the last two header fields.
    out.Int(kHelpMagic);
    out.Int(static_cast<std::int32_t>(lab.size()));
    out.Int(static_cast<std::int32_t>(contents.size()));
    out.Int(static_cast<std::int32_t>(keywords.size()));
    out.Int(static_cast<std::int32_t>(names.Block().size()));
    out.Int(static_cast<std::int32_t>(texts.size()));
    out.Bytes() += pairs.Bytes();
    out.Bytes() += names.Block();
    out.Bytes() += texts;
    return std::move(out.Bytes());
}

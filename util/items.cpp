/*
 * Reads items from lines and cursors, compares text without regard to case, and holds the string
 * table, display cutting, line reading and password scrambling helpers. ScanItem finds where an
 * item lies, Unescape resolves its backslashes, and the Cut and Sep functions then remove or skip
 * the text read. A Sep reader with a table may swap a "str." item for the table's text. The
 * remaining helpers stand alone and share no state beyond the settings that supply the scramble
 * key.
 */
#include "util/items.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "util/settings.h"

namespace {

// One item as written: its characters between the quotes (escapes still in
// them), whether it was quoted, and where the rest of the text starts.
struct RawItem {
    std::string_view text;
    bool quoted = false;
    std::size_t restStart = 0;
};

std::size_t SkipSpace(std::string_view s, std::size_t i = 0)
{
    while (i < s.size() && IsItemSpace(s[i]))
        ++i;
    return i;
}

// A quoted item ends at the first quote not escaped by a backslash, so `"a\"b", 5` gives the text
// `a\"b` and a rest that starts at the comma. A quote that never closes takes the rest of the
// text. An unquoted item stops at white space or a comma.
RawItem ScanItem(std::string_view s)
{
    RawItem item;
    std::size_t i = SkipSpace(s);
    if (i < s.size() && s[i] == '"') {
        item.quoted = true;
        std::size_t start = ++i;
        while (i < s.size() && s[i] != '"')
            i += (s[i] == '\\' && i + 1 < s.size()) ? 2 : 1;
        item.text = s.substr(start, i - start);
        item.restStart = i < s.size() ? i + 1 : s.size();
        return item;
    }
    std::size_t start = i;
    while (i < s.size() && !IsItemSpace(s[i]) && s[i] != ',')
        ++i;
    item.text = s.substr(start, i - start);
    item.restStart = i;
    return item;
}

// Resolves escapes: a backslash makes the next character literal; in the
// cooked form "\n" and "\r" give a newline.  A trailing backslash is dropped.
void Unescape(std::string& out, std::string_view text, bool cooked)
{
    out.clear();
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++k == text.size())
            break;
        c = text[k];
        // In the raw form a backslash only makes the next character literal, so `\n` gives `n`.
        out.push_back(cooked && (c == 'n' || c == 'r') ? '\n' : c);
    }
}

// A quoted empty item "" is present, while an empty unquoted item is not.
bool Present(const std::string& out, const RawItem& item)
{
    return !out.empty() || item.quoted;
}

// An item with the "str." rule applied; returns whether it is present.
bool TakeItem(std::string& out, const RawItem& item, const SymTab* table)
{
    // "str." alone, at four characters, is never looked up. The table's text is used as stored,
    // without unescaping, and a quoted "str.KEY" is looked up as well.
    if (table && item.text.size() >= 5 && item.text.compare(0, 4, "str.") == 0) {
        if (const std::string* text = SymTabGet(*table, item.text.substr(4))) {
            out = *text;
            return Present(out, item);
        }
    }
    Unescape(out, item.text, true);
    return Present(out, item);
}

bool ToInt(int& out, const std::string& item)
{
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(item.c_str(), &end, 10);
    // A number that does not fit an int is refused rather than cut.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

// Only ASCII letters are folded, and a shorter prefix sorts first, so "abc" comes before "ABCD".
bool CaseLess::operator()(std::string_view a, std::string_view b) const
{
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

void SymTabSet(SymTab& table, std::string_view key, std::string_view text)
{
    // A key that is already present keeps its first spelling: setting "Foo" and then "FOO"
    // replaces only the text.
    auto it = table.find(key);
    if (it != table.end())
        it->second.assign(text);
    else
        table.emplace(std::string(key), std::string(text));
}

const std::string* SymTabGet(const SymTab& table, std::string_view key)
{
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

void SymTabFree(SymTab& table)
{
    table.clear();
}

bool CutItem(std::string& out, std::string& line)
{
    RawItem item = ScanItem(line);
    Unescape(out, item.text, true);
    bool present = Present(out, item);
    line.erase(0, item.restStart);
    return present;
}

bool CutRawItem(std::string& out, std::string& line)
{
    RawItem item = ScanItem(line);
    std::string body;
    Unescape(body, item.text, false);
    bool present = !body.empty() || item.quoted;
    // The quotes are put back around the unescaped body, so `"a\"b"` comes out as `"a"b"`.
    out = item.quoted ? '"' + body + '"' : std::move(body);
    line.erase(0, item.restStart);
    return present;
}

bool CutInt(int& out, std::string& line)
{
    std::string item;
    return CutItem(item, line) && ToInt(out, item);
}

bool ReadWholeInt(std::string_view text, int& value)
{
    std::string s(text);
    const char* p = s.c_str();
    while (IsItemSpace(*p))
        ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    // The base is judged after the sign, so "-0x10" reads as -16 and "010" as decimal 10.
    int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
    char* end = nullptr;
    long long n = std::strtoll(p, &end, base);
    // Trailing white space and empty text are both refused.
    if (end == p || *end != '\0')
        return false;
    // strtoll saturates at its own range; int is narrower.
    value = static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
    return true;
}

bool CutBool(int& out, std::string& line)
{
    int value;
    if (!CutInt(value, line))
        return false;
    out = value != 0;
    return true;
}

void CutSeparator(std::string& line)
{
    std::size_t i = SkipSpace(line);
    // Only one comma is taken, so after ",," the next item is an empty one.
    if (i < line.size() && line[i] == ',')
        ++i;
    line.erase(0, i);
}

bool SepSymItem(std::string& out, std::string_view& cursor, const SymTab* table)
{
    RawItem item = ScanItem(cursor);
    bool present = TakeItem(out, item, table);
    cursor.remove_prefix(item.restStart);
    return present;
}

bool SepSymCharPtr(std::string& out, std::string_view& cursor, const SymTab* table)
{
    return SepSymItem(out, cursor, table);
}

int SepSymItemList(std::vector<std::string>& dest, std::string_view& cursor, const SymTab* table)
{
    int count = 0;
    std::string item;
    // Presence is ignored, so "a,,b" gives three items with an empty one in the middle. "a,b,"
    // gives two, because the last separator leaves the cursor empty.
    while (!cursor.empty()) {
        SepSymItem(item, cursor, table);
        dest.push_back(item);
        ++count;
        SepSeparator(cursor);
    }
    return count;
}

bool SepChar(char& out, std::string_view& cursor)
{
    std::string item;
    if (!SepSymItem(item, cursor, nullptr))
        return false;
    // item[0] is the first character after unescaping.
    out = item.empty() ? '\0' : item[0];
    return true;
}

bool SepInt(int& out, std::string_view& cursor)
{
    std::string item;
    return SepSymItem(item, cursor, nullptr) && ToInt(out, item);
}

bool SepBool(int& out, std::string_view& cursor)
{
    int value;
    if (!SepInt(value, cursor))
        return false;
    out = value != 0;
    return true;
}

void SepSeparator(std::string_view& cursor)
{
    std::size_t i = SkipSpace(cursor);
    if (i < cursor.size() && cursor[i] == ',')
        ++i;
    cursor.remove_prefix(i);
}

void TraceItem(std::string_view)
{
}

bool IsBlank(std::string_view text)
{
    return SkipSpace(text) == text.size();
}

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The result is the difference of the folded bytes, for example -1 for "a" against "B". When one
// text is a prefix of the other, the shorter one is less.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const int cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Checking the sizes first skips the loop whenever the lengths differ.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool StartsNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::string DisplayText(std::string_view text)
{
    if (text.size() <= DisplayLineLimit)
        return std::string(text);
    std::string shown;
    std::size_t lines = 0;
    // Using <= gives a text that ends in '\n' one last empty line. No newline is added after it,
    // so the text keeps exactly one newline at its end.
    for (std::size_t at = 0; at <= text.size(); ++lines) {
        // The "..." comes after the newline of the 200th line, and only when text remains.
        if (lines == DisplayLineCount && at < text.size()) {
            shown += "...";
            break;
        }
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.size() > DisplayLineLimit) {
            std::size_t cut = DisplayLineLimit;
            // Not inside a character of a multibyte encoding (UTF-8).
            for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80; ++back)
                --cut;
            shown.append(line.substr(0, cut));
            shown += "...";
        } else {
            shown.append(line);
        }
        if (end < text.size())
            shown += '\n';
        at = end + 1;
    }
    return shown;
}

bool ReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c = EOF;
    bool any = false;
    // The file is locked once for the whole line rather than once per character.
    flockfile(file);
    while ((c = getc_unlocked(file)) != EOF) {
        // any tells an empty line "\n", which returns true, from the end of the file. A last line
        // without a newline still returns true.
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    const bool failed = c == EOF && ferror_unlocked(file);
    funlockfile(file);
    if (failed) {
        line.clear();
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

GrowString CreateString(std::size_t capacity)
{
    GrowString string;
    string.reserve(capacity < 1 ? 1 : capacity);
    return string;
}

void ExtendString(GrowString& string, std::size_t n)
{
    std::size_t need = string.size() + n;
    if (string.capacity() < need)
        string.reserve(need > 2 * string.capacity() ? need : 2 * string.capacity());
}

const std::string& ScrambleKey()
{
    return ProgramSettings().ScrambleKey;
}

void ScramblePassword(std::string& text)
{
    const std::string& key = ScrambleKey();
    // The key repeats over the text: byte i uses key[i % key.size()]. XOR twice with the same byte
    // restores the original.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(text[i] ^ key[i % key.size()]);
}

bool MatchPattern(std::string_view pattern, std::string_view text)
{
    std::size_t p = 0, t = 0;
    while (p < pattern.size()) {
        if (pattern[p] != '[') {
            if (t >= text.size() || text[t] != pattern[p])
                return false;
            ++p;
            ++t;
            continue;
        }
        std::size_t close = pattern.find(']', p + 1);
        if (close == std::string_view::npos)
            return false;
        std::string_view rest = text.substr(t);
        bool taken = false;
        std::size_t a = p + 1;
        while (!taken) {
            std::size_t end = pattern.find_first_of(";]", a);
            std::string_view alternative = pattern.substr(a, end - a);
            // Each alternative is compared as a prefix of the remaining text, and the first that
            // fits is kept. An empty alternative, as in "[;x]", always fits. There is no
            // backtracking: "[a;ab]c" against "abc" takes "a", then fails on 'b'.
            if (rest.substr(0, alternative.size()) == alternative) {
                t += alternative.size();
                taken = true;
            } else if (pattern[end] == ']') {
                return false;
            }
            a = end + 1;
        }
        p = close + 1;
    }
    return t == text.size();
}

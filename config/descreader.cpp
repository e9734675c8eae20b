/*
 * Reads description and wizard files line by line through a LineSource and keeps the conditional
 * directives out of the caller's sight. ReadDescLine empties lines that start with '#', applies
 * each feature_mask, hardware_mask, config_mode, stringtable or string directive to the reader's
 * state, and skips lines whose conditions fail; remarks are cut from what it returns. Each line's
 * start offset is recorded, so IsBlockKeyword can seek back and the next block's first line is
 * read again. Once a read meets the end of the file, every later call gives END.
 */
#include "config/descreader.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "util/settings.h"

namespace {

char Lower(char c)
{
    // This is ASCII only and does not depend on the locale, so directive and keyword matching is
    // the same everywhere.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A number in the C forms (decimal, 0x hexadecimal, 0 octal) that fills the
// whole text; false for an empty text or characters left over.
bool WholeNumber(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 follows the C forms: "0x10" gives 16, "010" gives 8, and "10" gives 10.
    value = std::strtol(text.c_str(), &end, 0);
    // The check on end rejects text with no digits at all, and the check on '\0' rejects trailing
    // characters such as "12abc".
    return *end == '\0' && end != text.c_str();
}

// feature_mask and hardware_mask: [!]value; anything unusable is no condition.
void SetMask(const std::string& value, int& mask, int& neg)
{
    std::string number = value;
    neg = !number.empty() && number[0] == '!';
    if (neg)
        number.erase(0, 1);
    long parsed = 0;
    // A value that cannot be read leaves mask 0. With "!" alone, neg is 1 and mask is 0, and
    // ConditionsHold then passes for every word.
    mask = WholeNumber(number, parsed) ? static_cast<int>(static_cast<unsigned long>(parsed)) : 0;
}

enum class Directive { None, FeatureMask, HardwareMask, ConfigMode, StringTable, String };

Directive DirectiveOf(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsItemSpace(text[i]))
        ++i;
    text.remove_prefix(i);
    if (text.empty())
        return Directive::None;
    // The first letter picks the prefix to test. "stringtable" is tried before "string" because
    // "string" is a prefix of it and would otherwise match first.
    switch (Lower(text[0])) {
    case 'f':
        return StartsNoCase(text, "feature_mask") ? Directive::FeatureMask : Directive::None;
    case 'h':
        return StartsNoCase(text, "hardware_mask") ? Directive::HardwareMask : Directive::None;
    case 'c':
        return StartsNoCase(text, "config_mode") ? Directive::ConfigMode : Directive::None;
    case 's':
        if (StartsNoCase(text, "stringtable"))
            return Directive::StringTable;
        return StartsNoCase(text, "string") ? Directive::String : Directive::None;
    default:
        return Directive::None;
    }
}

// The item that follows the directive word after white space; a comma there
// (or no white space at all) leaves it empty.
std::string DirectiveValue(std::string_view& cursor)
{
    std::string value;
    // A directive word run straight into other characters, as in "feature_mask:5", has no value.
    if (cursor.empty() || !IsItemSpace(cursor[0]))
        return value;
    std::size_t i = 0;
    while (i < cursor.size() && IsItemSpace(cursor[i]))
        ++i;
    cursor.remove_prefix(i);
    if (!cursor.empty() && cursor[0] == ',')
        return value;
    SepSymItem(value, cursor, nullptr);
    return value;
}

void ApplyDirective(DescReader& r, Directive directive, std::string_view line)
{
    std::string word;
    // The first item is the directive word itself. It is skipped so that DirectiveValue starts
    // right after it.
    SepSymItem(word, line, nullptr);
    std::string value = DirectiveValue(line);
    switch (directive) {
    case Directive::FeatureMask:
        SetMask(value, r.FeatureMask, r.FeatureNeg);
        break;
    case Directive::HardwareMask:
        SetMask(value, r.HardwareMask, r.HardwareNeg);
        break;
    case Directive::ConfigMode:
        if (!value.empty()) {
            long mode = 0;
            // An empty value keeps the previous mode. A value that is not a number, or is outside
            // 0..2, resets the mode to 0, which means all users.
            r.ConfigMode = WholeNumber(value, mode) && mode >= 0 && mode <= 2 ? static_cast<int>(mode) : 0;
        }
        break;
    case Directive::StringTable:
        // From the starting state 3, tables that do not match step the state down. With the
        // language English and tables German, French, Spanish, the states become 2, 1, 0, so
        // strings of German and French are taken and those of Spanish are not. A matching table
        // sets 1, and the next other table drops it to 0.
        if (EqualNoCase(value, ProgramSettings().LanguageName))
            r.StrTabState = 1;
        else if (r.StrTabState > 0)
            --r.StrTabState;
        break;
    case Directive::String:
        // Strings before any stringtable (state 3) and after the selection has run out (state 0)
        // are ignored.
        if ((r.StrTabState == 1 || r.StrTabState == 2) && !value.empty()) {
            std::string text;
            // This allows the optional comma between NAME and TEXT.
            SepSeparator(line);
            SepSymItem(text, line, nullptr);
            SymTabSet(r.StrTab, value, text);
        }
        break;
    case Directive::None:
        break;
    }
}

bool ConditionsHold(const DescReader& r)
{
    // A negated condition needs none of the mask's bits in the word. A plain one needs mask 0 or
    // at least one shared bit. With mask 0x30 and word 0x10, the plain form holds and the negated
    // form fails.
    auto holds = [](int mask, int neg, int word) { return neg ? (mask & word) == 0 : mask == 0 || (mask & word) != 0; };
    return holds(r.FeatureMask, r.FeatureNeg, r.FeatureWord) && holds(r.HardwareMask, r.HardwareNeg, r.HwMask) &&
           (r.ConfigMode == 0 || r.ConfigMode - 1 == r.UserLevel);
}

// Cuts a remark: the first ';' outside double quotes ends the line.
void CutRemark(std::string& line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ';' && !quoted) {
            line.resize(i);
            return;
        }
    }
}

bool IsWord(std::string_view keyword, std::initializer_list<std::string_view> words)
{
    for (std::string_view w : words)
        if (EqualNoCase(keyword, w))
            return true;
    return false;
}

}  // namespace

LineSource& DescReader::Source()
{
    // A new File gets a fresh source and cleared end flags, so a reader can be pointed at another
    // file.
    if (!source_ || sourceFile_ != File) {
        source_ = std::make_unique<LineSource>(File);
        sourceFile_ = File;
        eof_ = returnedEnd_ = false;
    }
    return *source_;
}

bool DescReader::Seek(long offset)
{
    if (!Source().Seek(offset))
        return false;
    // The end flags are cleared so that reading goes on from the new position instead of giving
    // END.
    eof_ = returnedEnd_ = false;
    return true;
}

void InitDescReader(DescReader& reader, int hexIds, int featureWord, int hwMask)
{
    reader.HexIds = hexIds;
    reader.FeatureWord = featureWord;
    reader.HwMask = hwMask;
    reader.UserLevel = ProgramSettings().UserLevel;
    // State 3 means no stringtable has been seen yet. VERSION parsing relies on this value.
    reader.StrTabState = 3;
    reader.FeatureMask = reader.FeatureNeg = 0;
    reader.HardwareMask = reader.HardwareNeg = 0;
    reader.ConfigMode = 0;
    reader.LineNo = 0;
    reader.StrTab.clear();
    reader.LastTableMenu.clear();
    reader.LastTable = nullptr;
}

bool ReadDescLine(DescReader& reader, std::string& line)
{
    LineSource& source = reader.Source();
    for (;;) {
        line.clear();
        // Once a read has run into the end, this branch gives END on every call until Seek or a
        // push-back clears eof_.
        if (reader.eof_) {
            line = "END";
            reader.returnedEnd_ = true;
            return false;
        }
        reader.returnedEnd_ = false;
        // The position is taken before the read, so IsBlockKeyword can return to the start of this
        // very line.
        reader.LinePos = source.Tell();
        std::string_view raw;
        bool atEof = false;
        source.Next(raw, &atEof);
        // Like a stdio reader, the end is noticed only by a read that runs
        // into it: a file that ends in a newline gives one empty line more.
        reader.eof_ = atEof;
        ++reader.LineNo;
        // A comment line still counts in LineNo. If the conditions hold, it comes back as an empty
        // line.
        if (!raw.empty() && raw[0] == '#')
            raw = {};
        Directive directive = DirectiveOf(raw);
        // Directives are applied before the conditions are checked. This lets a later feature_mask
        // or config_mode end a stretch that an earlier one hid.
        if (directive != Directive::None) {
            ApplyDirective(reader, directive, raw);
            continue;
        }
        if (!ConditionsHold(reader))
            continue;
        line.assign(raw);
        CutRemark(line);
        return true;
    }
}

bool IsBlockKeyword(DescReader& reader, std::string_view keyword)
{
    if (keyword.empty())
        return false;
    bool block = false;
    // The first letter narrows the comparisons. CPY and STATIC_ICON count as block starts only for
    // the wizard grammar.
    switch (Upper(keyword[0])) {
    case 'C':
        block = IsWord(keyword, {"CAT", "CUT"}) || (reader.WizardKeywords && EqualNoCase(keyword, "CPY"));
        break;
    case 'D':
        block = EqualNoCase(keyword, "DEL");
        break;
    case 'E':
        block = EqualNoCase(keyword, "END") || StartsNoCase(keyword, "ENTRYFIELD_");
        break;
    case 'G':
        block = StartsNoCase(keyword, "GROUP");
        break;
    case 'I':
        block = EqualNoCase(keyword, "INIT_DATA");
        break;
    case 'N':
        block = EqualNoCase(keyword, "NUMERIC_SLIDER");
        break;
    case 'O':
        block = EqualNoCase(keyword, "ONOFF_SWITCH") || StartsNoCase(keyword, "ON_");
        break;
    case 'R':
        block = EqualNoCase(keyword, "READONLY_TEXT");
        break;
    case 'S':
        block = IsWord(keyword, {"SEPARATOR", "STATIC_TEXT", "SECTION", "SECTION_PLUGIN", "SKIP_WHEN", "SET"}) ||
                StartsNoCase(keyword, "SELECTION_") || (reader.WizardKeywords && EqualNoCase(keyword, "STATIC_ICON"));
        break;
    case 'T':
        block = EqualNoCase(keyword, "TABLE");
        break;
    case 'V':
        block = EqualNoCase(keyword, "VERSION");
        break;
    case 'W':
        block = EqualNoCase(keyword, "WIZARD");
        break;
    default:
        break;
    }
    if (!block)
        return false;
    // "END" given for the end of the file stays there: stepping back would
    // return the last line of the file once more.
    if (!reader.returnedEnd_ && reader.Source().Seek(reader.LinePos))
        reader.eof_ = false;
    return true;
}

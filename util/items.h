#pragma once
// Items, strings and string tables.
//
// Every text file the program reads is taken line by line and cut into
// items: words or quoted strings separated by white space or commas.  A
// backslash escapes the one character after it; "\n" and "\r" both give a
// newline.  An item is "present" when it is non-empty or was quoted.
//
// Cutting functions (Cut...) remove what they read from the front of a
// line; cursor functions (Sep...) read at a cursor and advance it.  Items
// and lines are taken whole, whatever their length.

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// White space of the item reader: blank, tab, newline, vertical tab, form
// feed and carriage return.
constexpr bool IsItemSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// ---- String table ----------------------------------------------------------

// Keys compare without regard to case.
struct CaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The texts of the "str." tokens of description and wizard files in the
// current language.  Keys are unique; the last setting wins.
using SymTab = std::map<std::string, std::string, CaseLess>;

void SymTabSet(SymTab& table, std::string_view key, std::string_view text);
// The text stored for key, or nullptr.
const std::string* SymTabGet(const SymTab& table, std::string_view key);
void SymTabFree(SymTab& table);

// ---- Cutting items off the front of a line ---------------------------------

bool CutItem(std::string& out, std::string& line);
// As CutItem, but a quoted item keeps its quotes, and a backslash only makes
// the next character literal.
bool CutRawItem(std::string& out, std::string& line);
// A decimal number that fills the whole item; out is written only on success.
bool CutInt(int& out, std::string& line);
// CutInt; out becomes 1 for a non-zero number and 0 for zero.
bool CutBool(int& out, std::string& line);
// The rule for numbers that a user types: an integer literal, decimal or
// hexadecimal after "0x" (never octal), after optional white space and an
// optional sign, filling the whole text; values beyond the range of int are
// clamped to it.  out is written only on success.
bool ReadWholeInt(std::string_view text, int& value);
// Removes leading white space and then at most one comma.
void CutSeparator(std::string& line);

// ---- Reading items at a cursor ---------------------------------------------

// The next item at the cursor; with a table, an item "str.KEY" whose key
// the table holds becomes the table's text.  The cursor stops behind the
// item, before its separator.
bool SepSymItem(std::string& out, std::string_view& cursor, const SymTab* table);
// As SepSymItem; out always receives the item (empty when absent).
bool SepSymCharPtr(std::string& out, std::string_view& cursor, const SymTab* table);
// Every remaining item at the cursor, each followed by SepSeparator,
// appended to dest.  Returns the number of items taken.
int SepSymItemList(std::vector<std::string>& dest, std::string_view& cursor, const SymTab* table);
// The first character of the next item ('\0' for a quoted empty item).
bool SepChar(char& out, std::string_view& cursor);
bool SepInt(int& out, std::string_view& cursor);
bool SepBool(int& out, std::string_view& cursor);
// Moves the cursor over white space and then over at most one comma.
void SepSeparator(std::string_view& cursor);

// Called by the description and wizard readers with each display text that
// they have read.  Does nothing; a place to hook a trace.
void TraceItem(std::string_view text);

// True when the text is empty or holds only white space.
bool IsBlank(std::string_view text);

// Comparisons without regard to case, of ASCII letters only, whatever the
// locale: keywords, languages, device types.
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsNoCase(std::string_view text, std::string_view prefix);
// Negative, 0 or positive, as strcasecmp in the C locale.
int CompareNoCase(std::string_view a, std::string_view b);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

// ---- Text shown on the screen ----------------------------------------------

// What a label, list row, title or message shows of a text that may come
// from outside (a file, a device, the user): the X server refuses to draw a
// line of some hundred thousand characters and ends the program, so each
// line is cut after DisplayLineLimit characters (with "..." after it) and
// the text after DisplayLineCount lines.  The value itself stays whole
// wherever it is kept; a text within the limit is handed back as it is.
constexpr std::size_t DisplayLineLimit = 1000;
constexpr std::size_t DisplayLineCount = 200;
std::string DisplayText(std::string_view text);

// ---- Lines and buffers -----------------------------------------------------

// Reads one whole line without its newline and without one carriage return
// before it.  Returns false, with line empty, at the end of the file and
// on a read error (a line cut short by the error is dropped: ferror tells
// the two apart).
bool ReadLine(std::FILE* file, std::string& line);

// A growable text buffer.  Writers make room for what they are about to
// append with ExtendString; the standard string keeps the text terminated.
using GrowString = std::string;
GrowString CreateString(std::size_t capacity);
void ExtendString(GrowString& string, std::size_t n);

// ---- Passwords and patterns ------------------------------------------------

// The ten-digit key that scrambles passwords in the list file.  It is a
// setting so an installation can choose its own; files scrambled with one
// key read back only with the same key.
const std::string& ScrambleKey();

// Scrambles or unscrambles the text in place: every byte is XORed with the
// next key character.  The same call does both.  This only keeps a
// password from being read at a glance and protects nothing.
void ScramblePassword(std::string& text);

// True when the whole text matches the pattern: literal characters and
// groups of alternatives "[a;b;c]", tried in order without backtracking.
// A group without its closing ']' matches nothing.
bool MatchPattern(std::string_view pattern, std::string_view text);

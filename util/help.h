#pragma once
// The on-line help: one binary help file per language in the library
// directory, read whole at start into three tables of links.
//
// File layout, all integers 32-bit signed little-endian, no padding:
//   magic 0x34267125, nLab, nContent, nKeyword, namesSize, textsSize,
//   nLab, nContent and nKeyword pairs (name offset, text offset),
//   the names block (NUL-terminated names), the texts block (NUL-terminated
//   topic texts in the help markup).  Name offsets count from the start of
//   the names block, text offsets from the start of the texts block;
//   entries of one topic share their text offset.  Anything behind the
//   texts block is ignored.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::int32_t kHelpMagic = 0x34267125;
constexpr std::size_t kHelpHeaderSize = 24;

struct HelpLink {
    const char* Name = nullptr;  // in LinkNames
    const char* Text = nullptr;  // in Texts; the entries of one topic share it
    int Flag = 0;                // set by the viewer's search (contents only)
};

// The blocks of the file read last, and the tables that point into them.
extern std::vector<char> LinkNames;
extern std::vector<char> Texts;
extern std::vector<HelpLink> LabLinks;      // link targets of the markup
extern std::vector<HelpLink> ContentLinks;  // the contents page, in file order
extern std::vector<HelpLink> KeywordLinks;  // the index page, in file order

// The help file of a language name ("Deutsch" gives "ortelcraft.hlp.de";
// compared without regard to case; any other gives "ortelcraft.hlp.en").
std::string HelpFileName(std::string_view languageName);

// Reads the named file from the directory (the library directory) and fills
// the tables.  When that file is missing or damaged the English one is read
// instead, so that every language has help; without a good English file the
// tables are empty (no error).
void OpenHelp(const std::string& directory, const std::string& fileName);

// The same for a full path; returns whether the file was good.  The file is
// taken all or nothing: every count and offset is checked against the file's
// size before anything is allocated, and every block must end in a NUL.
bool LoadHelpFile(const std::string& path);
// The same for a file's contents.
bool LoadHelpImage(std::string_view image);

// Empties the tables.
void ClearHelp();

// Grows with every change of the tables (each load and each clear), so that
// what is built from them can tell that they changed.
unsigned long HelpGeneration();

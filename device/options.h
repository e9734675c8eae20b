#pragma once
// The option table of the list files over the options of the settings
// object (util/settings.h).  initglobals sets the defaults; the system and
// per-user list files override them and the options dialog edits them.
#include <string>
#include <string_view>

#include "util/settings.h"

// ---- The option table of the list files ----------------------------------------

enum OptionType {
    OptInt = 1,         // an int
    OptIntNonZero = 2,  // an int, written only when it is not 0
    OptString = 3,      // a text
    OptShort = 4,       // an unsigned 16-bit number
};

// One row of the option table.  Exactly one of the three members is set,
// the one that the type names; it names the option in Settings.  A value
// read from a file outside [Min, Max] keeps the old value.
struct OptionEntry {
    const char* Keyword;  // nullptr in the row that ends the table
    OptionType Type;
    bool Saved;           // written to the per-user file
    int Settings::*Int;
    unsigned short Settings::*Short;
    std::string Settings::*Text;
    long Min;
    long Max;
};

constexpr int OptionCount = 28;
// The 28 rows in the order the writer puts them, then the end row.
extern const OptionEntry OptionTable[OptionCount + 1];

// The row of a keyword, compared without regard to case, or nullptr.
const OptionEntry* FindOption(std::string_view keyword);

// Gives an option of the program's settings the value of a list file item.  Numbers are integer
// literals (decimal, hexadecimal after "0x", octal after a leading "0") that
// must fill the whole item and lie in the row's range; otherwise the old
// value stays and the result is false.
bool SetOptionValue(const OptionEntry& row, const std::string& item);

// Every option of the table back to its default (LIBPATH to the program's
// directory) and the browser command to its default; the language and the
// formats stay.
void SetOptionDefaults();

// Sets every program-wide default: the options, the browser command, an
// empty alias list, and a fresh root group that is current.  Runs first at
// start.
void initglobals();

#pragma once
// Program-wide options.  Their defaults are set by initglobals; the system
// and per-user list files override them and the options dialog edits them.
#include <string>
#include <string_view>

extern int AckErase;          // ACKERASE: confirm before a device is erased
extern int AckUpload;         // ACKUPLOAD
extern int AckFirmSwitch;     // ACKFIRMSWITCH
extern int AckWriteConf;      // ACKWRITECONF
extern int AckQuit;           // ACKQUIT
extern int AutoSearch;        // AUTOSEARCH
extern int AutoStartAssist;   // AUTOSTARTASSIST
extern std::string TelnetCommand;   // TELNETCOMMAND
extern std::string MonitorCommand;  // MONITORCOMMAND
extern std::string UpxPath;   // UPXPATH
extern std::string RdxPath;   // RDXPATH
extern int AutoAlign;         // AUTOALIGN: insert new devices in sorted place
extern int TreeView;          // TREEVIEW
extern int TreeWidth;         // TREEWIDTH
extern int LastSort;          // LASTSORT: the last sort key
extern int LanSearchTimeout;  // LANSEARCHTIMEOUT
extern int PrintToCmd;        // PRINTTOCMD
extern std::string PrintCmd;  // PRINTCMD
extern std::string LibPath;   // LIBPATH (read, never written)
extern unsigned short MainWidth;   // MAINWIDTH
extern unsigned short MainHeight;  // MAINHEIGHT
extern int UserLevel;         // USERLEVEL
extern int WarnSimple;        // WARNSIMPLE
extern int WarnOldUpload;     // WARNOLDUPLOAD
extern int DoReverse;         // DOREVERSE
extern int SearchLan;         // SEARCHLAN
extern int SearchSerial;      // SEARCHSERIAL
// TFTPSIZE: the block size the TFTP client asks for.
extern int TftpBlockSize;

// The browser command: "first;fallback", %A standing for the device address.
// Edited in the options dialog only; no list file carries it.
extern std::string BrowserCommand;
extern const char* const DefaultBrowserCommand;

// ---- The option table of the list files ----------------------------------------

enum OptionType {
    OptInt = 1,         // an int
    OptIntNonZero = 2,  // an int, written only when it is not 0
    OptString = 3,      // a text
    OptShort = 4,       // an unsigned 16-bit number
};

// One row of the option table.  Exactly one of the three variables is set,
// the one that the type names.  A value read from a file outside [Min, Max]
// keeps the old value.
struct OptionEntry {
    const char* Keyword;  // nullptr in the row that ends the table
    OptionType Type;
    bool Saved;           // written to the per-user file
    int* Int;
    unsigned short* Short;
    std::string* Text;
    long Default;
    const char* DefaultText;
    long Min;
    long Max;
};

constexpr int OptionCount = 28;
// The 28 rows in the order the writer puts them, then the end row.
extern const OptionEntry OptionTable[OptionCount + 1];

// The row of a keyword, compared without regard to case, or nullptr.
const OptionEntry* FindOption(std::string_view keyword);

// Gives an option the value of a list file item.  Numbers are integer
// literals (decimal, hexadecimal after "0x", octal after a leading "0") that
// must fill the whole item and lie in the row's range; otherwise the old
// value stays and the result is false.
bool SetOptionValue(const OptionEntry& row, const std::string& item);

// Every option of the table back to its default (LIBPATH to the program's
// directory) and the browser command to its default.
void SetOptionDefaults();

// Sets every program-wide default: the options, the browser command, an
// empty alias list, and a fresh root group that is current.  Runs first at
// start.
void initglobals();

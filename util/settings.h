#pragma once
// The program's settings in one object: the options of the list files, the
// browser command, and the user's language with the locale's date and time
// formats.  A default-constructed Settings holds every default but LIBPATH,
// whose default is the program's directory (GetProgPath); ProgramSettings
// starts with it, and SetOptionDefaults (device/options.h) sets it again.
//
// The option table (device/options.h) names the option members for the list
// files; the options dialog edits them; initnls (util/nls.h) sets the
// language and the formats.
#include <string>

// Ask a running browser for a new tab; when that fails start one in the
// background.
inline constexpr const char* DefaultBrowserCommand = "firefox --new-tab http://%A/;x-www-browser http://%A/ &";

struct Settings {
    // ---- Options, in the order of the option table -------------------------
    int AckErase = 1;              // ACKERASE: confirm before a device is erased
    int AckUpload = 0;             // ACKUPLOAD
    int AckFirmSwitch = 1;         // ACKFIRMSWITCH
    int AckWriteConf = 1;          // ACKWRITECONF
    int AckQuit = 1;               // ACKQUIT
    int AutoSearch = 1;            // AUTOSEARCH
    int AutoStartAssist = 1;       // AUTOSTARTASSIST
    std::string TelnetCommand = "xterm -T \"%N\" -e telnet %A";  // TELNETCOMMAND
    std::string MonitorCommand = "kolbmonitor -add:%A:%P";       // MONITORCOMMAND
    std::string UpxPath = ".";     // UPXPATH
    std::string RdxPath = ".";     // RDXPATH
    int AutoAlign = 0;             // AUTOALIGN: insert new devices in sorted place
    int TreeView = 0;              // TREEVIEW
    int TreeWidth = 50;            // TREEWIDTH
    int LastSort = 0;              // LASTSORT: the last sort key
    int LanSearchTimeout = 3;      // LANSEARCHTIMEOUT, in seconds
    int PrintToCmd = 1;            // PRINTTOCMD
    std::string PrintCmd = "lpr";  // PRINTCMD
    std::string LibPath;           // LIBPATH (read, never written)
    unsigned short MainWidth = 600;   // MAINWIDTH
    unsigned short MainHeight = 200;  // MAINHEIGHT
    int UserLevel = 0;             // USERLEVEL
    int WarnSimple = 1;            // WARNSIMPLE
    int WarnOldUpload = 1;         // WARNOLDUPLOAD
    int DoReverse = 0;             // DOREVERSE
    int TftpBlockSize = 1024;      // TFTPSIZE: the block size the TFTP client asks for
    int SearchLan = 1;             // SEARCHLAN
    int SearchSerial = 0;          // SEARCHSERIAL

    // The browser command: "first;fallback", %A standing for the device
    // address.  Edited in the options dialog only; no list file carries it.
    std::string BrowserCommand = DefaultBrowserCommand;

    // The key that scrambles saved passwords in the list files (util/items.h).
    std::string ScrambleKey = "5820417396";

    // ---- Language and formats (util/nls.h) ---------------------------------
    std::string dateformat = "%m/%d/%y";     // the locale's date format
    std::string sectimeformat = "%H:%M:%S";  // the locale's time format, with seconds
    std::string timeformat = "%H:%M";        // the same without its seconds
    std::string AmString = "AM";             // the locale's AM and PM texts (may be empty)
    std::string PmString = "PM";
    // "Deutsch", "Francais", "Italiano", "Dutch" or "English".  The
    // description reader may set it to "English" when a file has no block
    // for the language.
    std::string LanguageName = "English";
};

// The program's one Settings object.
Settings& ProgramSettings();

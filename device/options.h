#pragma once
// Program-wide options.  Their defaults are set by initglobals; the system
// and per-user list files override them and the options dialog edits them.
#include <string>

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
// TFTPSIZE is the TFTP client's block size.

// The browser command: "first;fallback", %A standing for the device address.
extern std::string BrowserCommand;

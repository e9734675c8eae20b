#include "device/options.h"
#include "device/tftp.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "device/device.h"
#include "device/listfile.h"
#include "util/items.h"
#include "util/system.h"

// The defaults live in the table below; SetOptionDefaults puts them in place
// before anything else runs.
int AckErase;
int AckUpload;
int AckFirmSwitch;
int AckWriteConf;
int AckQuit;
int AutoSearch;
int AutoStartAssist;
std::string TelnetCommand;
std::string MonitorCommand;
std::string UpxPath;
std::string RdxPath;
int AutoAlign;
int TreeView;
int TreeWidth;
int LastSort;
int LanSearchTimeout;
int PrintToCmd;
std::string PrintCmd;
std::string LibPath;
unsigned short MainWidth;
unsigned short MainHeight;
int UserLevel;
int WarnSimple;
int WarnOldUpload;
int DoReverse;
int SearchLan;
int SearchSerial;
std::string BrowserCommand;

// Ask a running browser for a new tab; when that fails start one in the
// background.
const char* const DefaultBrowserCommand = "firefox --new-tab http://%A/;x-www-browser http://%A/ &";

namespace {

constexpr OptionEntry Int(const char* keyword, int& value, long def, long min = INT_MIN, long max = INT_MAX)
{
    return {keyword, OptInt, true, &value, nullptr, nullptr, def, nullptr, min, max};
}

constexpr OptionEntry Short(const char* keyword, unsigned short& value, long def, long min)
{
    return {keyword, OptShort, true, nullptr, &value, nullptr, def, nullptr, min, USHRT_MAX};
}

constexpr OptionEntry Text(const char* keyword, std::string& value, const char* def, bool saved = true)
{
    return {keyword, OptString, saved, nullptr, nullptr, &value, 0, def, 0, 0};
}

// Main window sizes below this are refused.
constexpr long kMinWindowSize = 100;
constexpr long kMaxTimeout = 3600;

}  // namespace

const OptionEntry OptionTable[OptionCount + 1] = {
    Int("ACKERASE", AckErase, 1),
    Int("ACKUPLOAD", AckUpload, 0),
    Int("ACKFIRMSWITCH", AckFirmSwitch, 1),
    Int("ACKWRITECONF", AckWriteConf, 1),
    Int("ACKQUIT", AckQuit, 1),
    Int("AUTOSEARCH", AutoSearch, 1),
    Int("AUTOSTARTASSIST", AutoStartAssist, 1),
    Text("TELNETCOMMAND", TelnetCommand, "xterm -T \"%N\" -e telnet %A"),
    Text("MONITORCOMMAND", MonitorCommand, "kolbmonitor -add:%A:%P"),
    Text("UPXPATH", UpxPath, "."),
    Text("RDXPATH", RdxPath, "."),
    Int("AUTOALIGN", AutoAlign, 0),
    Int("TREEVIEW", TreeView, 0),
    Int("TREEWIDTH", TreeWidth, 50),
    Int("LASTSORT", LastSort, 0),
    Int("LANSEARCHTIMEOUT", LanSearchTimeout, 3, 1, kMaxTimeout),
    Int("PRINTTOCMD", PrintToCmd, 1),
    Text("PRINTCMD", PrintCmd, "lpr"),
    Text("LIBPATH", LibPath, nullptr, false),  // default: the program's directory
    Short("MAINWIDTH", MainWidth, 600, kMinWindowSize),
    Short("MAINHEIGHT", MainHeight, 200, kMinWindowSize),
    Int("USERLEVEL", UserLevel, 0),
    Int("WARNSIMPLE", WarnSimple, 1),
    Int("WARNOLDUPLOAD", WarnOldUpload, 1),
    Int("DOREVERSE", DoReverse, 0),
    Int("TFTPSIZE", TftpBlockSize, 1024, 512, 1436),
    Int("SEARCHLAN", SearchLan, 1),
    Int("SEARCHSERIAL", SearchSerial, 0),
    {nullptr, OptInt, false, nullptr, nullptr, nullptr, 0, nullptr, 0, 0},
};

const OptionEntry* FindOption(std::string_view keyword)
{
    CaseLess less;
    for (const OptionEntry* row = OptionTable; row->Keyword; ++row)
        if (!less(keyword, row->Keyword) && !less(row->Keyword, keyword))
            return row;
    return nullptr;
}

bool SetOptionValue(const OptionEntry& row, const std::string& item)
{
    if (row.Type == OptString) {
        *row.Text = item;
        return true;
    }
    if (item.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(item.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE || value < row.Min || value > row.Max)
        return false;
    if (row.Type == OptShort)
        *row.Short = static_cast<unsigned short>(value);
    else
        *row.Int = static_cast<int>(value);
    return true;
}

void SetOptionDefaults()
{
    for (const OptionEntry* row = OptionTable; row->Keyword; ++row) {
        switch (row->Type) {
        case OptInt:
        case OptIntNonZero: *row->Int = static_cast<int>(row->Default); break;
        case OptShort: *row->Short = static_cast<unsigned short>(row->Default); break;
        case OptString: *row->Text = row->DefaultText ? row->DefaultText : ""; break;
        }
    }
    LibPath = GetProgPath();
    BrowserCommand = DefaultBrowserCommand;
}

void initglobals()
{
    SetOptionDefaults();
    ClearListFileState();
    InitDeviceGroups();
}

namespace {
// The options hold their defaults even before initglobals runs.
const bool kDefaultsSet = (SetOptionDefaults(), true);
}  // namespace

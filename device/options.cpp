/*
 * Maps list-file keywords to Settings members through pointers-to-member, so one parser and one
 * reset loop serve every option. FindOption finds a keyword's row, SetOptionValue parses an item
 * text into that row's member, and SetOptionDefaults copies each member from a default-built
 * Settings. Every loop walks the table until the row whose Keyword is nullptr, so that row must
 * stay last.
 */
#include "device/options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "device/device.h"
#include "device/listfile.h"
#include "util/items.h"
#include "util/system.h"

namespace {

// Int rows default to the whole int range, so only parse errors and strtol overflow reject a
// value.
constexpr OptionEntry Int(const char* keyword, int Settings::*value, long min = INT_MIN, long max = INT_MAX)
{
    return {keyword, OptInt, true, value, nullptr, nullptr, min, max};
}

// The upper bound is USHRT_MAX, so the cast in SetOptionValue never wraps.
constexpr OptionEntry Short(const char* keyword, unsigned short Settings::*value, long min)
{
    return {keyword, OptShort, true, nullptr, value, nullptr, min, USHRT_MAX};
}

// Text rows carry no range; saved = false keeps the row out of the per-user file.
constexpr OptionEntry Text(const char* keyword, std::string Settings::*value, bool saved = true)
{
    return {keyword, OptString, saved, nullptr, nullptr, value, 0, 0};
}

// Main window sizes below this are refused.
constexpr long kMinWindowSize = 100;
constexpr long kMaxTimeout = 3600;

}  // namespace

// Rows are in the order the writer puts them; the 28 rows must match OptionCount, or the end row
// falls outside the array.
const OptionEntry OptionTable[OptionCount + 1] = {
    Int("ACKERASE", &Settings::AckErase),
    Int("ACKUPLOAD", &Settings::AckUpload),
    Int("ACKFIRMSWITCH", &Settings::AckFirmSwitch),
    Int("ACKWRITECONF", &Settings::AckWriteConf),
    Int("ACKQUIT", &Settings::AckQuit),
    Int("AUTOSEARCH", &Settings::AutoSearch),
    Int("AUTOSTARTASSIST", &Settings::AutoStartAssist),
    Text("TELNETCOMMAND", &Settings::TelnetCommand),
    Text("MONITORCOMMAND", &Settings::MonitorCommand),
    Text("UPXPATH", &Settings::UpxPath),
    Text("RDXPATH", &Settings::RdxPath),
    Int("AUTOALIGN", &Settings::AutoAlign),
    Int("TREEVIEW", &Settings::TreeView),
    Int("TREEWIDTH", &Settings::TreeWidth),
    Int("LASTSORT", &Settings::LastSort),
    Int("LANSEARCHTIMEOUT", &Settings::LanSearchTimeout, 1, kMaxTimeout),
    Int("PRINTTOCMD", &Settings::PrintToCmd),
    Text("PRINTCMD", &Settings::PrintCmd),
    Text("LIBPATH", &Settings::LibPath, false),
    Short("MAINWIDTH", &Settings::MainWidth, kMinWindowSize),
    Short("MAINHEIGHT", &Settings::MainHeight, kMinWindowSize),
    Int("USERLEVEL", &Settings::UserLevel),
    Int("WARNSIMPLE", &Settings::WarnSimple),
    Int("WARNOLDUPLOAD", &Settings::WarnOldUpload),
    Int("DOREVERSE", &Settings::DoReverse),
    Int("TFTPSIZE", &Settings::TftpBlockSize, 512, 1436),
    Int("SEARCHLAN", &Settings::SearchLan),
    Int("SEARCHSERIAL", &Settings::SearchSerial),
    {nullptr, OptInt, false, nullptr, nullptr, nullptr, 0, 0},
};

const OptionEntry* FindOption(std::string_view keyword)
{
    CaseLess less;
    // Two keywords are equal when neither is less than the other, so "mainwidth" finds MAINWIDTH.
    for (const OptionEntry* row = OptionTable; row->Keyword; ++row)
        if (!less(keyword, row->Keyword) && !less(row->Keyword, keyword))
            return row;
    return nullptr;
}

bool SetOptionValue(const OptionEntry& row, const std::string& item)
{
    Settings& settings = ProgramSettings();
    if (row.Type == OptString) {
        settings.*row.Text = item;
        return true;
    }
    if (item.empty())
        return false;
    // Cleared first so that a stale ERANGE is not taken for this parse's overflow.
    errno = 0;
    char* end = nullptr;
    // Base 0: for TFTPSIZE, "0x200" gives 512 and is kept, "1437" exceeds 1436, and "12abc" stops
    // at 'a'; the last two return false.
    long value = std::strtol(item.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE || value < row.Min || value > row.Max)
        return false;
    if (row.Type == OptShort)
        settings.*row.Short = static_cast<unsigned short>(value);
    else
        settings.*row.Int = static_cast<int>(value);
    return true;
}

void SetOptionDefaults()
{
    const Settings defaults;
    Settings& settings = ProgramSettings();
    for (const OptionEntry* row = OptionTable; row->Keyword; ++row) {
        switch (row->Type) {
        case OptInt:
        case OptIntNonZero: settings.*row->Int = defaults.*row->Int; break;
        case OptShort: settings.*row->Short = defaults.*row->Short; break;
        case OptString: settings.*row->Text = defaults.*row->Text; break;
        }
    }
    // Set after the loop, which has just given LIBPATH its default-built value.
    settings.LibPath = GetProgPath();
    settings.BrowserCommand = defaults.BrowserCommand;
}

void initglobals()
{
    SetOptionDefaults();
    ClearListFileState();
    InitDeviceGroups();
}

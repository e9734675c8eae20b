/*
 * Reads and writes the headers of saved configuration files, and reads the fixed 128-byte header
 * of firmware images. A configuration file is opened with OpenRegularFile; GetRDXInfo then pulls
 * lines through ReadHeaderLine under one shared byte budget. It hands the first two parenthesised
 * lines and the first bracketed line to three line parsers, which fill an RDXInfo and set "have"
 * flags, and it returns the result only when all five flags are set. The save-header builders
 * produce lines the parsers read back. The firmware helpers read fields at fixed offsets of a
 * FirmwareHeader that ReadFirmwareHeader fills.
 */
#include "device/headers.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "util/format_check.h"
#include "util/items.h"
#include "util/resources.h"

// ---- Files -------------------------------------------------------------------

FilePtr OpenRegularFile(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO without a writer must not wait.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Anything but a regular file, such as a directory, FIFO or device, is closed here, so callers
    // never block on it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // On success the descriptor belongs to the FILE, and FileCloser's fclose closes both; only a
    // failed fdopen needs the explicit close.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    return FilePtr(file);
}

// ---- Saved configuration files ---------------------------------------------

namespace {

// The header lines are looked for in the first lines of a file only; a file
// that has not shown its type line by then is not a saved configuration.
constexpr int kHeaderLineLimit = 64;
// This limit is shared by all header lines together, because the same budget variable is passed to
// every ReadHeaderLine call.
constexpr std::size_t kHeaderByteLimit = 64 * 1024;

// Reads one whole line, without its newline and one CR before it, taking at
// most budget bytes (newline included) from the file.  False at the end of
// the file or when the line does not end within the budget.
bool ReadHeaderLine(std::FILE* file, std::string& line, std::size_t& budget)
{
    line.clear();
    bool any = false;
    bool ended = false;
    // The lock is held for the whole loop so that getc_unlocked and feof_unlocked can be used per
    // character.
    flockfile(file);
    for (int c; budget > 0 && (c = getc_unlocked(file)) != EOF;) {
        --budget;
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    bool atEnd = feof_unlocked(file);
    funlockfile(file);
    // A read that got no byte is the end of the file. A line still open that is not at the end of
    // the file ran out of budget. A last line without a newline still counts.
    if (!any || (!ended && !atEnd))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

constexpr std::string_view kSpace = " \t\n\v\f\r";

// "(Configuration of '<name>' from <date>)"
void ReadFirstHeaderLine(std::string_view line, RDXInfo& info, bool& haveDevice, bool& haveDate)
{
    // The device name lies between the first two single quotes. With only one quote, close stays
    // npos and the name is left unset.
    std::size_t open = line.find('\'');
    std::size_t close = open == std::string_view::npos ? open : line.find('\'', open + 1);
    if (close != std::string_view::npos) {
        info.Device = line.substr(open + 1, close - open - 1);
        haveDevice = true;
    }
    std::size_t paren = line.rfind(')');
    if (paren == std::string_view::npos)
        return;
    // The date is the word between the last white space before the last ')' and that ')'. In "(...
    // from DD.MM.YYYY)" that word is "DD.MM.YYYY".
    std::size_t space = line.substr(0, paren).find_last_of(kSpace);
    if (space == std::string_view::npos)
        return;
    info.ConfDate = line.substr(space + 1, paren - space - 1);
    haveDate = true;
}

// "(<version>)" with an optional option part " (<feature word>[;<mask>])"
void ReadSecondHeaderLine(std::string_view line, RDXInfo& info, bool& haveVersion)
{
    std::size_t close = line.find(')');
    if (close == std::string_view::npos)
        return;
    // The caller only passes lines that begin with '(', so the version runs from index 1 up to the
    // first ')'.
    info.FirmVersion = line.substr(1, close - 1);
    haveVersion = true;
    std::size_t open = line.find('(', close + 1);
    if (open == std::string_view::npos)
        return;
    std::size_t end = line.find(')', open + 1);
    if (end == std::string_view::npos)
        return;
    std::string_view options = line.substr(open + 1, end - open - 1);
    std::string_view feature = options;
    std::string_view mask;
    // Without a ';' the mask keeps the default 0 from RDXInfo, and only the feature word is
    // parsed.
    if (std::size_t semi = options.find(';'); semi != std::string_view::npos) {
        feature = options.substr(0, semi);
        mask = options.substr(semi + 1);
        // A mask or feature word that ReadWholeInt refuses falls back to the same value that
        // stands for "absent".
        if (!ReadWholeInt(mask, info.HwMask))
            info.HwMask = 0;
    }
    if (!ReadWholeInt(feature, info.FeatureWord))
        info.FeatureWord = -1;
}

// "[<type>] v<version> ... <date>"
void ReadTypeLine(std::string_view line, RDXInfo& info, bool& haveType, bool& haveDate)
{
    std::size_t close = line.find(']');
    if (close != std::string_view::npos) {
        info.FullDevice = line.substr(1, close - 1);
        haveType = true;
    }
    // Trailing white space, including a CR, is trimmed first so that the last word is the date.
    // For "[T] v1 x D " the result is FirmDate "D".
    std::size_t last = line.find_last_not_of(kSpace);
    if (last == std::string_view::npos)
        return;
    std::string_view trimmed = line.substr(0, last + 1);
    std::size_t space = trimmed.find_last_of(kSpace);
    if (space == std::string_view::npos)
        return;
    info.FirmDate = trimmed.substr(space + 1);
    haveDate = true;
}

std::string CutText(std::string text)
{
    if (text.size() > kRDXTextMax)
        text.resize(kRDXTextMax);
    return text;
}

}  // namespace

// Reading continues from the file's current position and leaves it just after the type line, or
// wherever the search stopped.
std::optional<RDXInfo> GetRDXInfo(std::FILE* file)
{
    if (!file)
        return std::nullopt;
    RDXInfo info;
    bool haveDevice = false, haveConfDate = false, haveVersion = false;
    bool haveType = false, haveFirmDate = false;
    // Counts every line that starts with '(', but only the first two are parsed; any later ones
    // are ignored.
    int parenLines = 0;
    std::size_t budget = kHeaderByteLimit;
    std::string line;
    // The search stops after 64 lines, at the end of the file, or once the byte budget is spent,
    // whichever comes first.
    for (int n = 0; n < kHeaderLineLimit && ReadHeaderLine(file, line, budget); ++n) {
        if (line.starts_with('[')) {
            ReadTypeLine(line, info, haveType, haveFirmDate);
            break;
        }
        // Lines that start with neither '[' nor '(' are skipped but still count toward the line
        // limit.
        if (!line.starts_with('('))
            continue;
        if (parenLines == 0)
            ReadFirstHeaderLine(line, info, haveDevice, haveConfDate);
        else if (parenLines == 1)
            ReadSecondHeaderLine(line, info, haveVersion);
        ++parenLines;
    }
    // A type line reached before both parenthesised lines still ends the search, and that case
    // returns nothing.
    if (!(haveDevice && haveType && haveConfDate && haveFirmDate && haveVersion))
        return std::nullopt;
    return info;
}

SaveDate SaveDateOf(std::time_t now)
{
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_mon counts from 0 and tm_year from 1900, so both are shifted to calendar values.
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

namespace {

std::string FirstSaveLine(std::string_view name, const SaveDate& date)
{
    std::string line = "(Configuration of '";
    line += name;
    // %02d only sets a minimum width, so a year such as 1970 is printed with all four digits.
    line += FormatText("' from %02d.%02d.%02d)\r\n", date.Day, date.Month, date.Year);
    return line;
}

}  // namespace

std::string DeviceSaveHeader(std::string_view name, const SaveDate& date, std::string_view firmVersion,
                             int featureWord, int hwMask)
{
    std::string text = FirstSaveLine(name, date);
    text += '(';
    text += firmVersion;
    text += ')';
    // The option part is written when either value is known. With featureWord 31 and hwMask 0 it
    // reads " (0x0000001f)". With featureWord -1 and hwMask 3 it reads " (0xffffffff;0x00000003)".
    if (featureWord != -1 || hwMask != 0) {
        text += FormatText(" (0x%08x", static_cast<unsigned>(featureWord));
        if (hwMask != 0)
            text += FormatText(";0x%08x", static_cast<unsigned>(hwMask));
        text += ')';
    }
    text += "\r\n";
    return text;
}

std::string EditedSaveHeader(std::string_view device, const SaveDate& date, std::string_view firmVersion,
                             int featureWord)
{
    std::string text = FirstSaveLine(device, date);
    text += '(';
    text += firmVersion;
    text += ')';
    if (featureWord != -1)
        text += FormatText(" (0x%08x)", static_cast<unsigned>(featureWord));
    return text;
}

std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    char last = '\0';
    for (char c : text) {
        // The check looks only at the previous input character. "a\nb\r\nc" becomes "a\r\nb\r\nc",
        // and a lone CR gets nothing added.
        if (c == '\n' && last != '\r')
            out += '\r';
        out += c;
        last = c;
    }
    return out;
}

std::string GetRDXFullDevice(const std::string& path)
{
    FilePtr file = OpenRegularFile(path);
    // A path that cannot be opened yields nullptr, which GetRDXInfo turns into an empty result.
    // The FilePtr closes the file when the function returns.
    std::optional<RDXInfo> info = GetRDXInfo(file.get());
    return info ? CutText(std::move(info->FullDevice)) : std::string();
}

std::string GetRDXConfDate(const std::string& path)
{
    FilePtr file = OpenRegularFile(path);
    std::optional<RDXInfo> info = GetRDXInfo(file.get());
    return info ? CutText(std::move(info->ConfDate)) : std::string();
}

// ---- First line of a configuration text ------------------------------------

std::optional<std::string_view> ParseVersionLine(std::string_view text, std::string& type,
                                                 std::string& version)
{
    std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos)
        return std::nullopt;
    std::string_view line = text.substr(0, newline);
    if (!line.starts_with('['))
        return std::nullopt;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // The 'v' is searched for only after the ']', so a 'v' inside the type is never taken for the
    // version.
    std::size_t v = line.find_first_of("vV", close + 1);
    if (v == std::string_view::npos)
        return std::nullopt;
    std::string_view ver = line.substr(v + 1);
    // kSpace includes '\r', so a CR LF line end is not copied into the version. For "[ABC] v2.10
    // x\r\n" the results are type "ABC" and version "2.10".
    ver = ver.substr(0, std::min(ver.find_first_of(kSpace), ver.size()));
    // The line starts with '[', so close is at least 1 and close - 1 cannot wrap.
    type = line.substr(1, std::min(close - 1, kVersionLineTypeMax));
    version = ver.substr(0, std::min(ver.size(), kVersionLineVersionMax));
    return text.substr(newline + 1);
}

bool IsLegacyFamily(std::string_view type)
{
    static constexpr std::string_view kFamilies[] = {"KORDEX TRV", "quellNET ROUTER", "Tovamesh IV",
                                                     "Nimbrosa KORDEX"};
    // The lengths are compared first, so strncasecmp over type's length tests the whole string for
    // equality without regard to case.
    for (std::string_view family : kFamilies)
        if (family.size() == type.size() &&
            ::strncasecmp(family.data(), type.data(), type.size()) == 0)
            return true;
    return false;
}

// ---- Firmware images ---------------------------------------------------------

namespace {

constexpr std::size_t kKindAt = 65;
constexpr std::size_t kDateAt = 69;
constexpr std::size_t kVersionAt = 80;
constexpr std::size_t kNamesAt = 84;
constexpr std::size_t kNamesSize = 41;
constexpr std::size_t kPrevVersionAt = 123;

// The characters of a fixed field, up to its first zero byte.
std::string FieldText(const FirmwareHeader& header, std::size_t at, std::size_t size)
{
    std::string text;
    // A field with no zero byte gives all of its size characters.
    for (std::size_t i = at; i < at + size && header[i] != 0; ++i)
        text.push_back(static_cast<char>(header[i]));
    return text;
}

}  // namespace

bool ReadFirmwareHeader(const std::string& path, FirmwareHeader& header)
{
    FilePtr file = OpenRegularFile(path);
    // A short read returns false, but header may already hold the bytes that were read.
    return file && std::fread(header.data(), 1, header.size(), file.get()) == header.size();
}

bool CheckFirmwareHeader(const FirmwareHeader& header)
{
    // The first two bytes are read as a big-endian word and added to the plain sum of bytes 2 to
    // 127. If those bytes add up to 0x1234, the check word must be 0xEDCB.
    unsigned long sum = header[0] * 256UL + header[1];
    for (std::size_t i = 2; i < header.size(); ++i)
        sum += header[i];
    return sum == 0xFFFF;
}

std::string GetFirmwareDateText(const FirmwareHeader& header)
{
    std::string text;
    // The stored DDMMYYYY is reordered: month bytes, '-', day bytes, '-', then the four year
    // bytes.
    text.push_back(static_cast<char>(header[kDateAt + 2]));
    text.push_back(static_cast<char>(header[kDateAt + 3]));
    text.push_back('-');
    text.push_back(static_cast<char>(header[kDateAt]));
    text.push_back(static_cast<char>(header[kDateAt + 1]));
    text.push_back('-');
    for (std::size_t i = 4; i < 8; ++i)
        text.push_back(static_cast<char>(header[kDateAt + i]));
    // A zero byte ends the text, as it does in the stored field.
    return text.substr(0, text.find('\0'));
}

// Unlike the reordered text, this copy also stops at a zero byte inside the 8-byte field.
std::string GetFirmwareDateRaw(const FirmwareHeader& header)
{
    return FieldText(header, kDateAt, 8);
}

std::string GetFirmwareVersion(const FirmwareHeader& header)
{
    return FieldText(header, kVersionAt, 4);
}

std::string GetFirmwarePrevVersion(const FirmwareHeader& header)
{
    return FieldText(header, kPrevVersionAt, 4);
}

char GetFirmwareKind(const FirmwareHeader& header)
{
    return static_cast<char>(std::toupper(header[kKindAt]));
}

const char* GetFirmwareKindName(const FirmwareHeader& header)
{
    switch (GetFirmwareKind(header)) {
    case 'F':
        return AppRes.fwupgradestring;
    case 'L':
        return AppRes.bootloaderstring;
    case 'U':
        return AppRes.firstupgradestring;
    case 'D':
        return AppRes.dataupgradestring;
    case 'C':
        return AppRes.pcmciaupgradestring;
    default:
        return AppRes.uploadstring;
    }
}

std::vector<std::string> GetFirmwareDeviceNames(const FirmwareHeader& header)
{
    std::vector<std::string> names;
    std::size_t i = kNamesAt;
    const std::size_t end = kNamesAt + kNamesSize;
    // The list ends at an empty name, which means two zero bytes in a row, or at the end of the
    // field. The bytes "A_B\0C\0\0" give "A B" and "C".
    while (i < end && header[i] != 0) {
        std::string name;
        for (; i < end && header[i] != 0; ++i)
            name.push_back(header[i] == '_' ? ' ' : static_cast<char>(header[i]));
        names.push_back(std::move(name));
        // Skips the zero byte that ended the name. If the name filled the field to its end, i
        // moves past end and the loop stops.
        ++i;  // the zero byte after the name
    }
    return names;
}

bool FirmwareFitsDevice(const FirmwareHeader& header, std::string_view deviceType)
{
    // A header with no names fits no device.
    for (const std::string& pattern : GetFirmwareDeviceNames(header))
        if (MatchPattern(pattern, deviceType))
            return true;
    return false;
}

// ---- Device option bits ------------------------------------------------------

const char* GetFeatureName(unsigned int bit)
{
    // Only single named bits are matched. A combined value such as 0x3, or the unnamed bits 0x1000
    // and 0x2000, falls to the empty text.
    switch (bit) {
    case 0x1:
        return AppRes.featipxstring;
    case 0x2:
        return AppRes.featbrgstring;
    case 0x4:
        return AppRes.featcapistring;
    case 0x8:
        return AppRes.featleasestring;
    case 0x10:
        return AppRes.featdialstring;
    case 0x20:
        return AppRes.featdslstring;
    case 0x40:
        return AppRes.featfaxstring;
    case 0x80:
        return AppRes.featmodemstring;
    case 0x100:
        return AppRes.featvpn5string;
    case 0x200:
        return AppRes.featvpn25string;
    case 0x400:
        return AppRes.featvpn100string;
    case 0x800:
        return AppRes.featvpnustring;
    case 0x4000:
        return AppRes.featp2pstring;
    default:
        return "";
    }
}

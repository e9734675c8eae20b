#pragma once
// Headers of saved configuration files and firmware images, the first line
// of a configuration text, the families that write hexadecimal ids and the
// names of the device option bits.
//
// A saved configuration file (".rdx") starts with three lines, each ended by
// CR LF:
//   (Configuration of '<name>' from DD.MM.YYYY)
//   (<firmware version>) (0x<feature word>;0x<hardware mask>)
//   [<device type>] v<firmware version> ... <firmware date>
// and the configuration lines follow.  The option part of the second line
// and its ";0x<hardware mask>" are optional.
//
// A firmware image starts with a 128-byte header: a big-endian check word,
// the kind letter at 65, the date as DDMMYYYY at 69, the four-character
// version at 80, zero-separated device type patterns at 84 and, for a first
// upgrade, the version it upgrades from at 123.
//
// None of the readers shows a message: a missing or unreadable file, a
// short read, a bad check word or an incomplete header gives an empty
// result.  Files are opened only when they are regular files, and without
// blocking, so that a FIFO or a device chosen in a file dialog answers at
// once; headers are looked for only near the start of a file.

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- Saved configuration files ---------------------------------------------

// The header of a saved configuration file as read.
struct RDXInfo {
    std::string Device;       // the device name of the first line
    std::string FullDevice;   // the device type of the type line
    std::string ConfDate;     // the date of the first line
    std::string FirmDate;     // the last word of the type line
    std::string FirmVersion;  // the version of the second line
    int FeatureWord = -1;     // -1 when absent
    int HwMask = 0;           // 0 when absent
};

// Reads the header from the current position of file, up to and including
// the type line, so that the configuration lines follow.  Gives nothing when
// the device name, device type, both dates or the version were not found.
std::optional<RDXInfo> GetRDXInfo(std::FILE* file);

// The texts that GetRDXFullDevice and GetRDXConfDate give back hold at most
// this many characters.
constexpr std::size_t kRDXTextMax = 499;

// The device type or the configuration date of the saved file at path; empty
// when the file cannot be read or its header is incomplete.
std::string GetRDXFullDevice(const std::string& path);
std::string GetRDXConfDate(const std::string& path);

// Opens path for reading when it is a regular file, without waiting on it;
// nullptr otherwise (errno tells why; EISDIR for a directory, EINVAL for a
// file of another kind).
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
FilePtr OpenRegularFile(const std::string& path);

// The calendar day a header line carries.
struct SaveDate {
    int Day = 1, Month = 1, Year = 1970;  // the year with all its digits
};
// Today in local time, from a clock giving seconds since the epoch.
SaveDate SaveDateOf(std::time_t now);

// The two header lines of a configuration saved from a device, each ended
// by CR LF: the device's name and the date, then the firmware version with
// " (0x<feature word>" and ";0x<hardware mask>" (when the mask is not 0)
// and ")", present when the feature word is known or the mask is not 0.
std::string DeviceSaveHeader(std::string_view name, const SaveDate& date, std::string_view firmVersion,
                             int featureWord, int hwMask);
// The two header lines of an offline edit: the old header's device name,
// the date, its version and " (0x<feature word>)" when the word is known.
// The second line is not ended: the type line that follows starts with the
// line end.
std::string EditedSaveHeader(std::string_view device, const SaveDate& date, std::string_view firmVersion,
                             int featureWord);
// Makes every line end in CR LF: a newline that does not follow a carriage
// return gets one before it; a CR LF stays as it is, a lone CR too.
std::string WithCrLf(std::string_view text);

// ---- First line of a configuration text ------------------------------------

constexpr std::size_t kVersionLineTypeMax = 99;
constexpr std::size_t kVersionLineVersionMax = 11;

// Reads "[<type>] ... v<version> ..." from the first line of text: the type
// between the brackets (at most 99 characters) and the characters after the
// first 'v' or 'V' behind the ']' up to white space (at most 11).  Gives the
// text from the start of the second line, or nothing when the text has no
// newline or its first line has no such form.  type and version are written
// only on success.
std::optional<std::string_view> ParseVersionLine(std::string_view text, std::string& type,
                                                 std::string& version);

// True for the device families whose configuration ids are written in the
// hexadecimal form (compared without regard to case).
bool IsLegacyFamily(std::string_view type);

// ---- Firmware images ---------------------------------------------------------

constexpr std::size_t kFirmwareHeaderSize = 128;
using FirmwareHeader = std::array<unsigned char, kFirmwareHeaderSize>;

// True when the regular file at path holds at least 128 bytes; header takes
// them.
bool ReadFirmwareHeader(const std::string& path, FirmwareHeader& header);

// True when the check word plus the bytes 2 to 127 make 0xFFFF exactly.
bool CheckFirmwareHeader(const FirmwareHeader& header);

// The date as "MM-DD-YYYY".
std::string GetFirmwareDateText(const FirmwareHeader& header);
// The date field as stored, "DDMMYYYY".
std::string GetFirmwareDateRaw(const FirmwareHeader& header);
// The four-character firmware version.
std::string GetFirmwareVersion(const FirmwareHeader& header);
// For a first upgrade, the version it upgrades from; may be empty.
std::string GetFirmwarePrevVersion(const FirmwareHeader& header);
// The kind letter in upper case: 'F' firmware, 'L' boot loader, 'U' first
// upgrade, 'D' data, 'C' PC card; any other byte is an upload of unnamed kind.
char GetFirmwareKind(const FirmwareHeader& header);
// The text resource that names the kind of the image.
const char* GetFirmwareKindName(const FirmwareHeader& header);
// The device type patterns in order, up to the first empty one, with '_'
// turned into blanks.
std::vector<std::string> GetFirmwareDeviceNames(const FirmwareHeader& header);
// True when one of the patterns matches the whole device type (MatchPattern).
bool FirmwareFitsDevice(const FirmwareHeader& header, std::string_view deviceType);

// ---- Device option bits ------------------------------------------------------

// The display name of one option bit of a feature word; the empty text for a
// value that is not one named bit.
const char* GetFeatureName(unsigned int bit);

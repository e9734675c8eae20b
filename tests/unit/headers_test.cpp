// Headers of saved configuration files and firmware images, the first line
// of a configuration text, the hexadecimal families and the option bit names.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "device/headers.h"
#include "util/items.h"
#include "util/resources.h"

namespace {

namespace fs = std::filesystem;

// A directory of its own per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    // mkdtemp replaces the trailing XXXXXX of tmpl in place, so after the call tmpl holds the path
    // of the directory it created; the ASSERT ends the test at once when that fails, so dir_ is
    // never left empty for TearDown to remove.
    void SetUp() override
    {
        char tmpl[] = "/tmp/ortel-headers-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // remove_all deletes the directory together with everything Write put into it, so files never
    // leak from one test into the next.
    void TearDown() override { fs::remove_all(dir_); }

    // Writes content byte for byte in binary mode, so CR LF endings and zero bytes reach the file
    // unchanged, and returns the full path; a failed write is recorded against that path, but the
    // path is still returned.
    std::string Write(const std::string& name, const std::string& content)
    {
        std::string path = dir_ + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << content;
        EXPECT_TRUE(out.good()) << path;
        return path;
    }

    std::string dir_;
};

// A saved file as a device save writes it.
const std::string kDeviceSave =
    "(Configuration of 'Office R1' from 03.04.2005)\r\n"
    "(3.10) (0x00000110;0x00000003)\r\n"
    "[R-1000 DSL] v3.10 / 01.02.2000\r\n"
    "1.2.3 = value\r\n";

// Feeds text to GetRDXInfo through an in-memory stream from fmemopen, so no file is needed;
// fmemopen takes a non-const buffer, hence the const_cast, while mode "rb" keeps it read-only.
// When rest is given, it receives every byte GetRDXInfo left unread, which shows exactly where the
// parse stopped.
std::optional<RDXInfo> InfoOf(const std::string& text, std::string* rest = nullptr)
{
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (!file)
        return std::nullopt;
    std::optional<RDXInfo> info = GetRDXInfo(file);
    if (rest) {
        rest->clear();
        // Reads on from the same FILE, so rest starts at the stream position GetRDXInfo left
        // behind.
        for (int c; (c = std::fgetc(file)) != EOF;)
            rest->push_back(static_cast<char>(c));
    }
    std::fclose(file);
    return info;
}

}  // namespace

// ---- Saved configuration files ---------------------------------------------

TEST(RDXInfoTest, DeviceSaveGivesEveryFieldAndLeavesTheConfigurationLines)
{
    std::string rest;
    // In the second line, (3.10) gives the firmware version, and the two hexadecimal parts give
    // FeatureWord 0x110 (272) and HwMask 3.
    std::optional<RDXInfo> info = InfoOf(kDeviceSave, &rest);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Device, "Office R1");
    EXPECT_EQ(info->ConfDate, "03.04.2005");
    EXPECT_EQ(info->FirmVersion, "3.10");
    EXPECT_EQ(info->FeatureWord, 0x110);
    EXPECT_EQ(info->HwMask, 3);
    EXPECT_EQ(info->FullDevice, "R-1000 DSL");
    EXPECT_EQ(info->FirmDate, "01.02.2000");
    // Only the fourth line remains, so the parse consumes exactly the three header lines and stops
    // at the end of the type line.
    EXPECT_EQ(rest, "1.2.3 = value\r\n");
}

TEST(RDXInfoTest, OfflineEditFormAndSkippedLines)
{
    // Lines that begin with neither "(" nor "[" are skipped, before and
    // between the header lines; a third "(" line is skipped too.
    std::string text =
        "junk before\n"
        "(Configuration of 'It''s' from 09.10.2011)\n"
        "\n"
        "(5.01a)\n"
        "(not a header line)\n"
        "[Tovamesh IV] v5.01a 07.08.2010\n";
    std::optional<RDXInfo> info = InfoOf(text);
    ASSERT_TRUE(info);
    // The doubled apostrophe is not read as an escape: the name ends at the second apostrophe,
    // which leaves "It".
    EXPECT_EQ(info->Device, "It");  // between the first two apostrophes
    EXPECT_EQ(info->ConfDate, "09.10.2011");
    EXPECT_EQ(info->FirmVersion, "5.01a");
    EXPECT_EQ(info->FullDevice, "Tovamesh IV");
    EXPECT_EQ(info->FirmDate, "07.08.2010");
}

// The feature and mask come from the optional parenthesised part that follows the version; -1
// means no readable feature word and 0 means no mask.
TEST(RDXInfoTest, OptionParts)
{
    // Hex digits may be upper or lower case (0x0000000A gives 10). Values above INT_MAX are
    // clamped, and a leading zero still reads as decimal. A part that fails to read leaves the
    // feature at -1 while the mask is still read. A blank before ')', a missing ')' or an empty
    // part gives no feature, and "()" gives an empty version.
    struct Case {
        const char* line2;
        const char* version;
        int feature;
        int mask;
    } cases[] = {
        {"(3.10)", "3.10", -1, 0},
        {"(3.10) (0x00000010)", "3.10", 0x10, 0},
        {"(3.10) (0x00000010;0x00000003)", "3.10", 0x10, 3},
        {"(3.10) (0x0000000A;0x0000000b)", "3.10", 10, 11},
        {"(3.10) (0xffffffff)", "3.10", INT_MAX, 0},        // clamped, not wrapped to -1
        {"(3.10) (0x100000000;0xffffffff)", "3.10", INT_MAX, INT_MAX},
        {"(3.10) (272)", "3.10", 272, 0},                  // decimal
        {"(3.10) (010)", "3.10", 10, 0},                   // no octal
        {"(3.10) (zz;0x1)", "3.10", -1, 1},                // a part that does not read
        {"(3.10) (0x10;junk)", "3.10", 0x10, 0},
        {"(3.10) (0x10 )", "3.10", -1, 0},                 // not read wholly
        {"(3.10) (0x)", "3.10", -1, 0},
        {"(3.10) ()", "3.10", -1, 0},
        {"(3.10) (0x10", "3.10", -1, 0},                   // no closing parenthesis
        {"(3.10)(0x20)", "3.10", 0x20, 0},
        {"()", "", -1, 0},
    };
    for (const Case& c : cases) {
        // Wraps line2 in an otherwise valid header with CR LF endings, so only the second line
        // varies from case to case.
        std::string text = std::string("(Configuration of 'a' from 01.01.2001)\r\n") + c.line2 +
                           "\r\n[X] v3.10 / 01.02.2000\r\n";
        std::optional<RDXInfo> info = InfoOf(text);
        // The ASSERT holds for every case, even "()", so a bad option part never rejects the whole
        // header.
        ASSERT_TRUE(info) << c.line2;
        EXPECT_EQ(info->FirmVersion, c.version) << c.line2;
        EXPECT_EQ(info->FeatureWord, c.feature) << c.line2;
        EXPECT_EQ(info->HwMask, c.mask) << c.line2;
    }
}

TEST(RDXInfoTest, IncompleteHeadersGiveNothing)
{
    // The three good header lines; each case below drops, reorders or damages one of them.
    const std::string line1 = "(Configuration of 'a' from 01.01.2001)\r\n";
    const std::string line2 = "(3.10)\r\n";
    const std::string type = "[X] v3.10 / 01.02.2000\r\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"no type line", line1 + line2 + "1.2.3 = v\r\n"},
        {"no second line", line1 + type},
        {"no first line", line2 + type},  // the version line is taken as the first
        {"name without apostrophes", "(Configuration of a from 01.01.2001)\r\n" + line2 + type},
        {"one apostrophe", "(Configuration of 'a from 01.01.2001)\r\n" + line2 + type},
        {"first line without ')'", "(Configuration of 'a' from 01.01.2001\r\n" + line2 + type},
        {"first line without a blank", "('a')\r\n" + line2 + type},
        {"version without ')'", line1 + "(3.10\r\n" + type},
        {"type line without blank", line1 + line2 + "[X]v3.10/01.02.2000\r\n"},
        {"type line without ']'", line1 + line2 + "[X v3.10 / 01.02.2000\r\n"},
        {"type line before the header", type + line1 + line2},
    };
    // Every case must give nullopt: without all three lines in their order, no partial RDXInfo is
    // returned.
    for (const Case& c : cases)
        EXPECT_FALSE(InfoOf(c.text)) << c.what;
}

// FullDevice ends at the first ']' (so "[A]B]" gives "A"), and FirmDate is the last word once
// trailing blanks and tabs are dropped.
TEST(RDXInfoTest, TypeLineDateIsItsLastWord)
{
    struct Case {
        const char* line;
        const char* type;
        const char* date;
    } cases[] = {
        {"[X] v3.10 / 01.02.2000", "X", "01.02.2000"},
        {"[X] v3.10 01.02.2000  \t", "X", "01.02.2000"},  // trailing blanks
        {"[]\tv1 d", "", "d"},
        {"[A]B] v1 d", "A", "d"},
    };
    for (const Case& c : cases) {
        // Uses bare LF endings and a minimal "(1)" version line, so LF works as well as CR LF.
        std::string text = std::string("(Configuration of 'a' from 01.01.2001)\n(1)\n") + c.line + "\n";
        std::optional<RDXInfo> info = InfoOf(text);
        ASSERT_TRUE(info) << c.line;
        EXPECT_EQ(info->FullDevice, c.type) << c.line;
        EXPECT_EQ(info->FirmDate, c.date) << c.line;
    }
}

TEST(RDXInfoTest, NoFileGivesNothing)
{
    // A null FILE gives nullopt.
    EXPECT_FALSE(GetRDXInfo(nullptr));
}

class RDXFileTest : public TempDirTest {};

// The by-path getters return an empty string when the header is incomplete, the file is missing or
// the path names a directory.
TEST_F(RDXFileTest, FullDeviceAndConfDateByPath)
{
    std::string path = Write("saved.rdx", kDeviceSave);
    EXPECT_EQ(GetRDXFullDevice(path), "R-1000 DSL");
    EXPECT_EQ(GetRDXConfDate(path), "03.04.2005");

    std::string noType = Write("notype.rdx", "(Configuration of 'a' from 01.01.2001)\r\n(3.10)\r\n");
    EXPECT_EQ(GetRDXFullDevice(noType), "");
    EXPECT_EQ(GetRDXConfDate(noType), "");
    EXPECT_EQ(GetRDXFullDevice(dir_ + "/missing.rdx"), "");
    EXPECT_EQ(GetRDXFullDevice(dir_), "");  // a directory
}

// Both 600-character texts are longer than kRDXTextMax, which shows the cut happens in the by-path
// getters only.
TEST_F(RDXFileTest, LongTextsAreCut)
{
    std::string type(600, 'T');
    std::string date(600, 'D');
    std::string path = Write("long.rdx", "(Configuration of 'a' from " + date + ")\r\n(1)\r\n[" + type +
                                             "] v1 / 01.02.2000\r\n");
    EXPECT_EQ(GetRDXFullDevice(path), type.substr(0, kRDXTextMax));
    EXPECT_EQ(GetRDXConfDate(path), date.substr(0, kRDXTextMax));
    // GetRDXInfo keeps them whole.
    FilePtr file = OpenRegularFile(path);
    // The same file read directly through GetRDXInfo gives the type at its full 600 characters.
    std::optional<RDXInfo> info = GetRDXInfo(file.get());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->FullDevice, type);
}

// Three cases bound the header search. 100000 configuration lines ahead of the header hide it, as
// does a single line of 4 << 20 = 4194304 '(' characters. Three short lines ahead of it do not, so
// the search is limited by both line count and line length.
TEST_F(RDXFileTest, HeaderIsLookedForNearTheStartOnly)
{
    // A configuration text without header lines is not read to its end.
    std::string lines;
    for (int i = 0; i < 100000; ++i)
        lines += "1.2." + std::to_string(i) + " = v\r\n";
    std::string late = Write("late.rdx", lines + kDeviceSave);
    EXPECT_EQ(GetRDXFullDevice(late), "");
    // Nor is one very long line.
    std::string wide = Write("wide.rdx", std::string(4 << 20, '(') + "\n" + kDeviceSave);
    EXPECT_EQ(GetRDXFullDevice(wide), "");
    // A few lines before the header are fine.
    std::string early = Write("early.rdx", "a\nb\nc\n" + kDeviceSave);
    EXPECT_EQ(GetRDXFullDevice(early), "R-1000 DSL");
}

// ---- Files that are not regular ----------------------------------------------

namespace {

// Runs body in a child process; false when it has not ended within limit.
bool EndsWithin(std::chrono::milliseconds limit, const std::function<void()>& body)
{
    // The body runs in a forked child, so a call that blocks hangs only the child and the test can
    // still fail instead of stalling.
    pid_t pid = fork();
    if (pid == 0) {
        body();
        // _exit(0) ends the child after body returns without running the exit handlers and stdio
        // flushes it inherited from the parent.
        _exit(0);
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 5 ms until the deadline; waitpid with WNOHANG returns pid only once the child
    // has ended, and the result is true only for a normal exit with status 0.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // On timeout the child is killed and then reaped, so no zombie process is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

}  // namespace

// A FIFO with no writer blocks a plain open for reading, and /dev/zero never ends, so each path
// checks that these calls reject non-regular files instead of waiting or reading forever. The
// child exits 1 if any call returns something, and 3 seconds count as hanging.
TEST_F(RDXFileTest, FifoAndDeviceFilesReturnAtOnce)
{
    std::string fifo = dir_ + "/pipe.rdx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        bool ok = EndsWithin(std::chrono::seconds(3), [&] {
            // A zeroed buffer for ReadFirmwareHeader to fill.
            FirmwareHeader header{};
            bool fine = GetRDXFullDevice(path).empty() && GetRDXConfDate(path).empty() &&
                        !ReadFirmwareHeader(path, header) && !OpenRegularFile(path);
            _exit(fine ? 0 : 1);
        });
        EXPECT_TRUE(ok) << path;
    }
}

// ---- First line of a configuration text ------------------------------------

TEST(ParseVersionLineTest, Cases)
{
    // ok tells whether a rest is expected; rest is whatever follows the first newline.
    struct Case {
        const char* text;
        bool ok;
        const char* type;
        const char* version;
        const char* rest;
    } cases[] = {
        {"[X] v3.10 / 01.02.2000\nrest", true, "X", "3.10", "rest"},
        {"[R-1000 DSL] V4.2b\r\n1 = a\r\n", true, "R-1000 DSL", "4.2b", "1 = a\r\n"},
        {"[Tovamesh IV] v1.0\n", true, "Tovamesh IV", "1.0", ""},  // the V of the type is not taken
        {"[X]v3\tx\n", true, "X", "3", ""},
        {"[X] rev 7\n", true, "X", "", ""},  // the first v after ']'
        {"[X] v3.10", false, "", "", ""},    // no newline
        {"X] v3.10\n", false, "", "", ""},
        {"[X v3.10\n", false, "", "", ""},
        {"[X] 3.10\nv1\n", false, "", "", ""},  // the v must be on the first line
        {"\n[X] v1\n", false, "", "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start as "old", so a refused line can be shown to leave them untouched.
        std::string type = "old", version = "old";
        std::optional<std::string_view> rest = ParseVersionLine(c.text, type, version);
        ASSERT_EQ(rest.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(type, c.type) << c.text;
            EXPECT_EQ(version, c.version) << c.text;
            // rest is a view into c.text that starts just past the first newline.
            EXPECT_EQ(*rest, c.rest) << c.text;
        } else {
            EXPECT_EQ(type, "old") << c.text;
            EXPECT_EQ(version, "old") << c.text;
        }
    }
}

TEST(ParseVersionLineTest, LongTypeAndVersionAreCut)
{
    // A 150-character type and a 20-digit version, cut to kVersionLineTypeMax and
    // kVersionLineVersionMax characters.
    std::string text = "[" + std::string(150, 't') + "] v" + std::string(20, '9') + "\n";
    std::string type, version;
    ASSERT_TRUE(ParseVersionLine(text, type, version));
    EXPECT_EQ(type, std::string(kVersionLineTypeMax, 't'));
    EXPECT_EQ(version, std::string(kVersionLineVersionMax, '9'));
}

// A type counts only when it equals one of the four family names as a whole, in any case; a
// suffix, a missing word or an extra blank at either end makes it fail.
TEST(IsLegacyFamilyTest, FourFamiliesWithoutRegardToCase)
{
    for (const char* type : {"KORDEX TRV", "quellNET ROUTER", "Tovamesh IV", "Nimbrosa KORDEX",
                             "kordex trv", "QUELLNET router", "TOVAMESH iv", "nimbrosa kordex"})
        EXPECT_TRUE(IsLegacyFamily(type)) << type;
    for (const char* type : {"", "KORDEX TRV2", "KORDEX", "Tovamesh IV ", " Tovamesh IV", "R-1000"})
        EXPECT_FALSE(IsLegacyFamily(type)) << type;
}

// ---- Firmware images ---------------------------------------------------------

namespace {

// Defaults for MakeHeader; tests override single fields with designated initialisers.
struct HeaderSpec {
    char kind = 'F';
    const char* date = "31122000";
    const char* version = "4.10";
    std::vector<std::string> names = {"ABC_[1;2]00"};
    const char* prev = "";
};

// A header with the fields of spec and a check word that makes it valid.
FirmwareHeader MakeHeader(const HeaderSpec& spec)
{
    FirmwareHeader h{};
    for (std::size_t i = 2; i < h.size(); ++i)
        h[i] = static_cast<unsigned char>((i * 7) & 0x3f);  // filler the checksum counts
    // Layout used here: kind letter at 65, eight date characters at 69, four version characters at
    // 80, and the names field at 84 up to (but not including) 125.
    h[65] = static_cast<unsigned char>(spec.kind);
    std::memcpy(&h[69], spec.date, 8);
    std::memcpy(&h[80], spec.version, 4);
    // Zeroes the names field, so each name copied below ends at a zero byte.
    std::fill(h.begin() + 84, h.begin() + 125, 0);
    std::size_t at = 84;
    for (const std::string& name : spec.names) {
        // Names that start at or past byte 125 are dropped; a name that reaches the end is cut
        // there, and at then skips the name plus one zero separator.
        if (at >= 125)
            break;
        std::memcpy(&h[at], name.data(), std::min(name.size(), std::size_t(125 - at)));
        at += name.size() + 1;
    }
    // The previous version overlaps the end of the names.
    if (std::size_t prevLen = std::strlen(spec.prev); prevLen > 0) {
        // The previous version takes bytes 123 to 126, up to four characters, and overwrites
        // whatever names reached that far.
        std::fill(h.begin() + 123, h.begin() + 127, 0);
        std::memcpy(&h[123], spec.prev, std::min<std::size_t>(prevLen, 4));
    }
    unsigned sum = 0;
    // Sums bytes 2 to the end. With 126 body bytes the sum is at most 126*255 = 0x7D82, so 0xFFFF
    // - sum never goes below zero.
    for (std::size_t i = 2; i < h.size(); ++i)
        sum += h[i];
    unsigned word = 0xFFFF - sum;
    // Stores the word high byte first. For the all-0xFF body below, 0xFFFF - 0x7D82 = 0x827D gives
    // h[0]=0x82 and h[1]=0x7D, and word plus sum is then exactly 0xFFFF.
    h[0] = static_cast<unsigned char>(word >> 8);
    h[1] = static_cast<unsigned char>(word & 0xff);
    return h;
}

}  // namespace

TEST(FirmwareHeaderTest, CheckWord)
{
    FirmwareHeader zero{};
    // All zeros sums to 0, not 0xFFFF; setting the check word to 0xFFFF makes the same header
    // valid.
    EXPECT_FALSE(CheckFirmwareHeader(zero));
    zero[0] = 0xFF;
    zero[1] = 0xFF;
    EXPECT_TRUE(CheckFirmwareHeader(zero));

    FirmwareHeader h = MakeHeader({});
    EXPECT_TRUE(CheckFirmwareHeader(h));
    // Flipping the low bit of either check-word byte, the first body byte, a middle byte or the
    // last byte must each break the check.
    for (std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(64), std::size_t(127)}) {
        FirmwareHeader bad = h;
        bad[at] ^= 0x01;
        EXPECT_FALSE(CheckFirmwareHeader(bad)) << at;
    }
    // Bytes count as 0 to 255, and the sum must be 0xFFFF exactly, not modulo.
    FirmwareHeader high{};
    high[0] = 0xFF;
    high[1] = 0xFF;
    high[2] = 0xFF;
    high[3] = 0x01;  // 0xFFFF + 0x100 wraps to 0xFF in 16 bits
    EXPECT_FALSE(CheckFirmwareHeader(high));
    FirmwareHeader big{};
    for (std::size_t i = 2; i < big.size(); ++i)
        big[i] = 0xFF;  // 126 * 255 = 0x7D82
    big[0] = 0x82;
    big[1] = 0x7D;
    EXPECT_TRUE(CheckFirmwareHeader(big));
}

TEST(FirmwareHeaderTest, DateVersionsAndKind)
{
    // Kind 'u' is read back as 'U'. The raw day-month-year digits are shown as month-day-year with
    // dashes, and prev fills bytes 123 to 126.
    FirmwareHeader h = MakeHeader({.kind = 'u', .prev = "3.9a"});
    EXPECT_EQ(GetFirmwareDateText(h), "12-31-2000");
    EXPECT_EQ(GetFirmwareDateRaw(h), "31122000");
    EXPECT_EQ(GetFirmwareVersion(h), "4.10");
    EXPECT_EQ(GetFirmwarePrevVersion(h), "3.9a");
    EXPECT_EQ(GetFirmwareKind(h), 'U');
    // With no prev set, bytes 123 to 126 keep the zeros of the names field, which gives an empty
    // previous version.
    EXPECT_EQ(GetFirmwarePrevVersion(MakeHeader({})), "");
    // A short version ends at its zero byte.
    EXPECT_EQ(GetFirmwareVersion(MakeHeader({.version = "4.1\0"})), "4.1");
}

TEST(FirmwareHeaderTest, KindNames)
{
    struct Case {
        char letter;
        // A pointer to the AppResources member that holds the expected name for each letter.
        const char* const AppResources::*field;
    } cases[] = {
        {'F', &AppResources::fwupgradestring},    {'f', &AppResources::fwupgradestring},
        {'L', &AppResources::bootloaderstring},   {'l', &AppResources::bootloaderstring},
        {'U', &AppResources::firstupgradestring}, {'u', &AppResources::firstupgradestring},
        {'D', &AppResources::dataupgradestring},  {'d', &AppResources::dataupgradestring},
        {'C', &AppResources::pcmciaupgradestring}, {'c', &AppResources::pcmciaupgradestring},
        {'X', &AppResources::uploadstring},       {'\0', &AppResources::uploadstring},
    };
    // Loads the shipped resource file into the global AppRes. Letters match in either case, and
    // 'X' or a zero byte fall back to the upload string.
    ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", AppRes));
    for (const Case& c : cases) {
        EXPECT_EQ(GetFirmwareKindName(MakeHeader({.kind = c.letter})), AppRes.*c.field) << c.letter;
        // The resource strings must be non-empty, so the equality above never passes by comparing
        // two empty strings.
        EXPECT_STRNE(AppRes.*c.field, "");
    }
}

TEST(FirmwareHeaderTest, DeviceNames)
{
    FirmwareHeader h = MakeHeader({.names = {"ABC_[1;2]00", "R-1000_DSL", "", "after_the_end"}});
    // '_' becomes a blank, and the empty third name ends the list, so "after_the_end" is not
    // returned.
    EXPECT_EQ(GetFirmwareDeviceNames(h), (std::vector<std::string>{"ABC [1;2]00", "R-1000 DSL"}));
    EXPECT_TRUE(GetFirmwareDeviceNames(MakeHeader({.names = {}})).empty());

    // A list that fills the whole field ends at its end (byte 124).
    FirmwareHeader full = MakeHeader({.names = {std::string(20, 'A'), std::string(20, 'B')}});
    EXPECT_EQ(GetFirmwareDeviceNames(full),
              (std::vector<std::string>{std::string(20, 'A'), std::string(20, 'B')}));
    // Overwriting the separator at 104 joins both names into one 41-character name.
    full[84 + 20] = 'x';  // no zero byte between them any more
    EXPECT_EQ(GetFirmwareDeviceNames(full),
              (std::vector<std::string>{std::string(20, 'A') + "x" + std::string(20, 'B')}));
}

TEST(FirmwareHeaderTest, FitsDevice)
{
    // The default pattern fits only whole names: '_' matches a blank and "[1;2]" matches one of
    // the listed alternatives. Matching is case-sensitive, so a wrong length, a missing blank or
    // lower case fails.
    FirmwareHeader h = MakeHeader({});
    for (const char* type : {"ABC 100", "ABC 200"})
        EXPECT_TRUE(FirmwareFitsDevice(h, type)) << type;
    for (const char* type : {"ABC 300", "ABC100", "ABC_100", "ABC 1000", "ABC 10", "abc 100", ""})
        EXPECT_FALSE(FirmwareFitsDevice(h, type)) << type;

    FirmwareHeader several = MakeHeader({.names = {"R-1000", "R-2000_DSL", "", "R-3000"}});
    EXPECT_TRUE(FirmwareFitsDevice(several, "R-1000"));
    EXPECT_TRUE(FirmwareFitsDevice(several, "R-2000 DSL"));
    // Names after an empty one are ignored when matching, just as GetFirmwareDeviceNames leaves
    // them out.
    EXPECT_FALSE(FirmwareFitsDevice(several, "R-3000"));  // after the empty pattern
    EXPECT_FALSE(FirmwareFitsDevice(MakeHeader({.names = {}}), "R-1000"));
}

class FirmwareFileTest : public TempDirTest {};

TEST_F(FirmwareFileTest, ReadHeader)
{
    FirmwareHeader written = MakeHeader({});
    std::string image(reinterpret_cast<const char*>(written.data()), written.size());
    // The image has 1000 extra bytes after the header; only the header-sized start is read back.
    std::string path = Write("image.bin", image + std::string(1000, '\x5a'));
    FirmwareHeader read{};
    ASSERT_TRUE(ReadFirmwareHeader(path, read));
    EXPECT_EQ(read, written);
    EXPECT_TRUE(CheckFirmwareHeader(read));

    EXPECT_TRUE(ReadFirmwareHeader(Write("exact.bin", image), read));
    // Exactly one header size is enough, while 127 bytes, an empty file, a missing file or a
    // directory are refused.
    EXPECT_FALSE(ReadFirmwareHeader(Write("short.bin", image.substr(0, 127)), read));
    EXPECT_FALSE(ReadFirmwareHeader(Write("empty.bin", ""), read));
    EXPECT_FALSE(ReadFirmwareHeader(dir_ + "/missing.bin", read));
    EXPECT_FALSE(ReadFirmwareHeader(dir_, read));
}

// ---- Device option bits ------------------------------------------------------

TEST(FeatureNameTest, EachNamedBitAndNothingElse)
{
    // Loaded here as well, so this test does not rely on another test having filled AppRes.
    ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", AppRes));
    struct Case {
        unsigned bit;
        const char* const AppResources::*field;
    } cases[] = {
        {0x1, &AppResources::featipxstring},      {0x2, &AppResources::featbrgstring},
        {0x4, &AppResources::featcapistring},     {0x8, &AppResources::featleasestring},
        {0x10, &AppResources::featdialstring},    {0x20, &AppResources::featdslstring},
        {0x40, &AppResources::featfaxstring},     {0x80, &AppResources::featmodemstring},
        {0x100, &AppResources::featvpn5string},   {0x200, &AppResources::featvpn25string},
        {0x400, &AppResources::featvpn100string}, {0x800, &AppResources::featvpnustring},
        {0x4000, &AppResources::featp2pstring},
    };
    // Each of the 13 named single bits maps to its resource string, which must not be empty.
    for (const Case& c : cases) {
        EXPECT_EQ(GetFeatureName(c.bit), AppRes.*c.field) << c.bit;
        EXPECT_STRNE(GetFeatureName(c.bit), "") << c.bit;
    }
    // Zero, unnamed bits and combinations such as 3 (0x1|0x2) or 0x110 all give "".
    for (unsigned bit : {0u, 0x1000u, 0x2000u, 0x8000u, 0x10000u, 0x80000000u, 3u, 0x110u, 0xffffffffu})
        EXPECT_STREQ(GetFeatureName(bit), "") << bit;
}

/*
 * Tests the list file reader and writer, ReadCFGFile and WriteCFGFile, against the program's
 * global state. They cover the option table and its defaults, the exact written format, round
 * trips and the rules that reject single lines. They also cover unreadable or non-regular files,
 * merging a system file with the per-user file through EditedDevice and ErasedDevice lines,
 * private copies of files whose lines were left out, noticing changes made by another program, and
 * replacing the file whole when a write fails. Most tests use ListFileTest, which gives each test
 * its own HOME, and compare Dump() pictures before a write and after a reload. Anything that
 * changes the uid, the file size limit or signal handling runs in a forked child, which reports
 * back through its exit status.
 */
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "tests/unit/listfile_fixture.h"
#include "ui/newdev.h"
#include "device/sysinfo.h"
#include "util/items.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/system.h"

namespace {

// The option block the writer appends after the tree and the aliases when every setting holds its
// initglobals value, except PRINTCMD. Each keyword is padded to a 21-character column, and string
// values are quoted with inner quotes and backslashes escaped. There are 27 lines: LIBPATH, the
// one unsaved row, is absent. PRINTCMD carries the value WritesTheExactFormat sets, not the
// default "lpr".
const char* const kDefaultOptionLines = R"(ACKERASE             1
ACKUPLOAD            0
ACKFIRMSWITCH        1
ACKWRITECONF         1
ACKQUIT              1
AUTOSEARCH           1
AUTOSTARTASSIST      1
TELNETCOMMAND        "xterm -T \"%N\" -e telnet %A"
MONITORCOMMAND       "kolbmonitor -add:%A:%P"
UPXPATH              "."
RDXPATH              "."
AUTOALIGN            0
TREEVIEW             0
TREEWIDTH            50
LASTSORT             0
LANSEARCHTIMEOUT     3
PRINTTOCMD           1
PRINTCMD             "lpr -P \"q\\1\""
MAINWIDTH            600
MAINHEIGHT           200
USERLEVEL            0
WARNSIMPLE           1
WARNOLDUPLOAD        1
DOREVERSE            0
TFTPSIZE             1024
SEARCHLAN            1
SEARCHSERIAL         0
)";

// Sorting the entry names makes the result independent of directory_iterator's order, so tests can
// compare it with a fixed vector and catch leftover temporary files or extra copies.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Walks OptionTable up to its null-keyword sentinel and checks the order, the Saved flag, the
// lookup and the type of each row. It then spoils one setting of each kind to show that
// initglobals restores them all, together with the group tree and the alias list.
TEST(OptionTable, HasTheTwentyEightRowsInOrderWithTheirDefaults)
{
    const char* keywords[] = {"ACKERASE", "ACKUPLOAD", "ACKFIRMSWITCH", "ACKWRITECONF", "ACKQUIT",
                              "AUTOSEARCH", "AUTOSTARTASSIST", "TELNETCOMMAND", "MONITORCOMMAND", "UPXPATH",
                              "RDXPATH", "AUTOALIGN", "TREEVIEW", "TREEWIDTH", "LASTSORT",
                              "LANSEARCHTIMEOUT", "PRINTTOCMD", "PRINTCMD", "LIBPATH", "MAINWIDTH",
                              "MAINHEIGHT", "USERLEVEL", "WARNSIMPLE", "WARNOLDUPLOAD", "DOREVERSE",
                              "TFTPSIZE", "SEARCHLAN", "SEARCHSERIAL"};
    int n = 0;
    for (const OptionEntry* row = OptionTable; row->Keyword; ++row, ++n) {
        // Stops the loop before keywords[n] is read past its 28 entries if rows are added to the
        // table.
        ASSERT_LT(n, 28);
        EXPECT_STREQ(row->Keyword, keywords[n]);
        // LIBPATH is the only row not marked Saved. OnlyTheUsersOwnLibPathIsWrittenBack shows it
        // still reaches the file when the per-user file set it.
        EXPECT_EQ(row->Saved, std::string(row->Keyword) != "LIBPATH") << row->Keyword;
    }
    EXPECT_EQ(n, 28);
    // The lookup ignores case: "tftpSize" finds the TFTPSIZE row, whose Int member pointer selects
    // TftpBlockSize.
    EXPECT_EQ(FindOption("tftpSize")->Int, &Settings::TftpBlockSize);
    EXPECT_EQ(FindOption("MAINWIDTH")->Type, OptShort);
    EXPECT_EQ(FindOption("PRINTCMD")->Type, OptString);
    // GROUP is a list line keyword, not an option, so FindOption finds no row for it.
    EXPECT_EQ(FindOption("GROUP"), nullptr);

    // One string, one short and one int setting are changed, and BrowserCommand is emptied, so
    // each kind is seen to be reset.
    ProgramSettings().TftpBlockSize = 7;
    ProgramSettings().PrintCmd = "x";
    ProgramSettings().MainHeight = 1;
    ProgramSettings().BrowserCommand.clear();
    initglobals();
    EXPECT_EQ(ProgramSettings().TftpBlockSize, 1024);
    // The default print command is plain "lpr"; the longer PRINTCMD in kDefaultOptionLines is the
    // value WritesTheExactFormat sets.
    EXPECT_EQ(ProgramSettings().PrintCmd, "lpr");
    EXPECT_EQ(ProgramSettings().MainHeight, 200);
    EXPECT_EQ(ProgramSettings().TelnetCommand, "xterm -T \"%N\" -e telnet %A");
    EXPECT_EQ(ProgramSettings().LibPath, GetProgPath());
    // The browser command: ask a running browser, else start one in the background.
    std::size_t semicolon = ProgramSettings().BrowserCommand.find(';');
    ASSERT_NE(semicolon, std::string::npos);
    EXPECT_NE(ProgramSettings().BrowserCommand.find("%A"), std::string::npos);
    EXPECT_EQ(ProgramSettings().BrowserCommand.back(), '&');
    // initglobals also rebuilds the tree: a named root that is the current group, and an empty
    // alias list.
    EXPECT_EQ(RootGroup->Name, "DRAV Ortelcraft");
    EXPECT_EQ(CurrGroup, RootGroup.get());
    EXPECT_TRUE(AliasList.empty());
}

// ListFilePath keeps an absolute path as it is, puts a relative one under HOME, and uses
// ".ortelcraft" under HOME when given null. HOME falls back to the password database entry when it
// is empty or unset.
TEST_F(ListFileTest, PathsFollowHome)
{
    EXPECT_EQ(ListFilePath(nullptr), home + "/.ortelcraft");
    EXPECT_EQ(ListFilePath("sub/list"), home + "/sub/list");
    EXPECT_EQ(ListFilePath("/etc/ortelcraft"), "/etc/ortelcraft");

    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    setenv("HOME", "", 1);  // empty counts as not set
    EXPECT_EQ(HomeDirectory(), pw->pw_dir);
    // Unsetting HOME takes the same fallback as an empty HOME.
    unsetenv("HOME");
    EXPECT_EQ(ListFilePath(nullptr), std::string(pw->pw_dir) + "/.ortelcraft");
    // Restores the fixture's HOME, so the rest of the test and TearDown's remove_all work in the
    // temporary directory.
    setenv("HOME", home.c_str(), 1);

    // With no file, -1 comes back; UnreadableFilesAreReportedAndTheUserFileKept gets
    // ListFileMissing in the same situation.
    EXPECT_EQ(ReadCFGFile(), -1);  // no file yet: skipped
    EXPECT_EQ(ReadCFGFile("missing"), -1);
}

TEST_F(ListFileTest, WritesTheExactFormat)
{
    // Checked first, so a changed key fails here and not as a puzzling mismatch of the "TZQ" item
    // further down.
    ASSERT_EQ(ScrambleKey(), "5820417396");
    DevicePtr gw = NewDevice("r1", "10.0.0.1");
    gw->Description = "desk";
    gw->Password = "abc";
    // AddDevice puts r1 into the current group, which is still the root here.
    AddDevice(gw, false);
    DeviceGroup& site = AddGroup(*RootGroup, "Site", false);
    // Site is marked current and made CurrGroup before the serial device is added, so that device
    // lands in Site and Site's line carries the current flag 1.
    site.IsCurrent = 1;
    CurrGroup = &site;
    DevicePtr serial = NewDevice("", "", "/dev/ttyS0");
    serial->CheckOnAdd = 1;
    serial->Timeout = 5;
    serial->Password = "x";
    serial->SavePassword = 0;
    AddDevice(serial, false);
    AddGroup(site, "Inner", false);
    // Each Alias field joins a device and its version with a blank, as the expected "BRI 2.0" and
    // "BRI-X 1.9" show.
    AliasList.push_back({"BRI", "2.0", "BRI-X", "1.9"});
    ProgramSettings().PrintCmd = "lpr -P \"q\\1\"";

    ASSERT_EQ(WriteCFGFile(), 0);
    std::string expected = "ROOTGROUPEXPANDED 1\n"
                           "Device \"r1\" \"TZQ\" \"desk\" 1 \"10.0.0.1\" 0 3\n"
                           "Group \"Site\" 1 1 1\n"
                           "Device \"???\" \"\" \"\" 0 \"/dev/ttyS0\" 1 5\n"
                           "Group \"Inner\" 0 1 2\n"
                           "Alias \"BRI 2.0\" \"BRI-X 1.9\"\n";
    // The option block follows the aliases directly, in table order.
    EXPECT_EQ(ReadText(UserFile()), expected + kDefaultOptionLines);
    // The written file can be read and written only by its owner.
    EXPECT_EQ(FileMode(UserFile()), 0600u);
}

TEST_F(ListFileTest, RoundTripKeepsGroupsDevicesAliasesAndOptions)
{
    // A hand-written file with a remark, mixed keyword case, escaped quotes and backslashes,
    // unquoted comma-separated fields, CR LF line ends, a hex value and groups three levels deep.
    WriteText(UserFile(),
              "# a list file written by hand\n"
              "ROOTGROUPEXPANDED 1\n"
              "Device \"gw\" \"\" \"main gateway\" 1 \"192.168.0.1\" 1 3\n"
              "GROUP \"Branch \\\"North\\\"\" 0 1 1\n"
              "device \"n1\" \"TZQ\" \"with\\\\backslash\" 1 \"10.1.0.1\" 0 7\n"
              "Device  n2 , \"\" , \"comma separated\" , 0 , /dev/ttyS1 , 0 , 2\n"
              "Group \"Floor 2\" 1 0 2\r\n"
              "Device \"f2\" \"\" \"\" 1 \"10.1.2.1\" 0 3\r\n"
              "Group \"Depot\" 0 0 1\n"
              "Group \"Shelf\" 0 0 2\n"
              "Group \"Box\" 0 0 3\n"
              "Device \"deep\" \"\" \"\" 1 \"10.3.3.3\" 0 3\n"
              "Alias \"BRI-4 1.2\" \"BRI-X  1.1\"\n"
              "ALIAS \"Plain 3\" \"Other 3.0\"\n"
              "ackerase 0\n"
              "TFTPSIZE 0x200\n"
              "MAINWIDTH 800\n"
              "PRINTCMD \"lpr -Pcolour\"\n"
              "USERLEVEL 2\n");
    ASSERT_EQ(ReadCFGFile(), 0);
    EXPECT_TRUE(checked.empty());  // not while the file is read: once the program is up
    // Branch and Depot are the two depth-1 groups. Floor 2 (depth 2) nests in Branch, and Shelf
    // and Box nest under Depot.
    ASSERT_EQ(RootGroup->NSubGroups(), 2);
    DeviceGroup& branch = *RootGroup->SubGroups[0];
    EXPECT_EQ(branch.Name, "Branch \"North\"");
    ASSERT_EQ(branch.Devices.size(), 2u);
    // The item "TZQ" reads back as "abc", the password WritesTheExactFormat scrambles to the same
    // item.
    EXPECT_EQ(branch.Devices[0]->Password, "abc");
    EXPECT_EQ(branch.Devices[0]->Description, "with\\backslash");
    // n2 came from the unquoted, comma-separated line; its fields are read just like quoted ones.
    EXPECT_EQ(branch.Devices[1]->Port, "/dev/ttyS1");
    EXPECT_EQ(branch.Devices[1]->Timeout, 2);
    // Floor 2 carries the current flag 1, and its CR LF line end does not spoil the flag or the
    // device that follows.
    EXPECT_EQ(CurrGroup->Name, "Floor 2");
    ASSERT_EQ(AliasList.size(), 2u);
    EXPECT_EQ(AliasList[0].TransDevice, "BRI-X");  // white space before the last blank dropped
    EXPECT_EQ(AliasList[0].TransVersion, "1.1");
    EXPECT_EQ(ProgramSettings().AckErase, 0);
    // 0x200 is 512, inside the accepted block size range.
    EXPECT_EQ(ProgramSettings().TftpBlockSize, 512);
    EXPECT_EQ(ProgramSettings().MainWidth, 800);

    // The written file must read back to the same Dump(), and a second write must give
    // byte-identical text: a read followed by a write changes nothing further.
    std::string before = Dump();
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_EQ(FileMode(UserFile()), 0600u);
    std::string firstText = ReadText(UserFile());
    Reload();
    EXPECT_EQ(Dump(), before);
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_EQ(ReadText(UserFile()), firstText);
    EXPECT_EQ(FilesIn(home), std::vector<std::string>{".ortelcraft"});  // no temporary file left
}

// One line (or a few) read into fresh defaults, and what must hold afterwards.
struct LineCase {
    // The name labels the case in SCOPED_TRACE, and the text becomes the whole per-user file.
    const char* name;
    const char* text;
    // Runs after the text has been read into fresh defaults.
    std::function<void()> check;
};

// Each case starts from initglobals and a one-case file. ReadCFGFile still returns 0 when lines
// are refused; only the checks show what was taken.
TEST_F(ListFileTest, SingleLineEdgeCases)
{
    auto deviceCount = [] {
        std::size_t n = 0;
        // A std::function lets the lambda call itself on each sub-group, so devices at any depth
        // are counted.
        std::function<void(const DeviceGroup&)> count = [&](const DeviceGroup& g) {
            n += g.Devices.size();
            for (const auto& sub : g.SubGroups)
                count(*sub);
        };
        count(*RootGroup);
        return n;
    };
    const std::string defaultTelnet = "xterm -T \"%N\" -e telnet %A";
    // Worked limits: TFTPSIZE takes 512 to 1436, so 511 and 1437 keep 1024. LANSEARCHTIMEOUT takes
    // 1 to 3600, so 0 and 3601 keep 3. A value with trailing letters, or one that overflows its
    // field, keeps the default. A text keyword with no value keeps its default, while "" sets it
    // empty.
    const LineCase cases[] = {
        {"comment and indented hash", "#ACKERASE 0\n   # ACKERASE 0\n", [] { EXPECT_EQ(ProgramSettings().AckErase, 1); }},
        {"unknown keyword", "FROBNICATE 1\nACKQUIT 0\n", [] { EXPECT_EQ(ProgramSettings().AckQuit, 0); }},
        {"hex value", "TFTPSIZE 0x200\n", [] { EXPECT_EQ(ProgramSettings().TftpBlockSize, 512); }},
        {"trailing letters", "TFTPSIZE 12a\n", [] { EXPECT_EQ(ProgramSettings().TftpBlockSize, 1024); }},
        {"block size too small", "TFTPSIZE 511\n", [] { EXPECT_EQ(ProgramSettings().TftpBlockSize, 1024); }},
        {"block size too large", "TFTPSIZE 1437\n", [] { EXPECT_EQ(ProgramSettings().TftpBlockSize, 1024); }},
        {"largest block size", "TFTPSIZE 1436\n", [] { EXPECT_EQ(ProgramSettings().TftpBlockSize, 1436); }},
        {"search time-out 0", "LANSEARCHTIMEOUT 0\n", [] { EXPECT_EQ(ProgramSettings().LanSearchTimeout, 3); }},
        {"search time-out 3601", "LANSEARCHTIMEOUT 3601\n", [] { EXPECT_EQ(ProgramSettings().LanSearchTimeout, 3); }},
        {"search time-out 3600", "LANSEARCHTIMEOUT 3600\n", [] { EXPECT_EQ(ProgramSettings().LanSearchTimeout, 3600); }},
        {"narrow window", "MAINWIDTH 99\nMAINHEIGHT 0620\n", [] {
             // A width of 99 is refused and keeps 600.
             EXPECT_EQ(ProgramSettings().MainWidth, 600);
             EXPECT_EQ(ProgramSettings().MainHeight, 400);  // octal
         }},
        {"window beyond 16 bits", "MAINHEIGHT 70000\n", [] { EXPECT_EQ(ProgramSettings().MainHeight, 200); }},
        {"int overflow", "USERLEVEL 99999999999\n", [] { EXPECT_EQ(ProgramSettings().UserLevel, 0); }},
        {"text without value", "TELNETCOMMAND\nTELNETCOMMAND ,\n",
         [=] { EXPECT_EQ(ProgramSettings().TelnetCommand, defaultTelnet); }},
        {"empty quoted text", "TELNETCOMMAND \"\"\n", [] { EXPECT_EQ(ProgramSettings().TelnetCommand, ""); }},
        {"keyword case", "lastSort 3\nupxpath /srv/fw\n", [] {
             // Keywords in any case set their options, and an unquoted text value is taken whole.
             EXPECT_EQ(ProgramSettings().LastSort, 3);
             EXPECT_EQ(ProgramSettings().UpxPath, "/srv/fw");
         }},
        {"root expanded", "ROOTGROUPEXPANDED 0\n", [] { EXPECT_EQ(RootGroup->Expanded, 0); }},
        {"bad devices",
         "Device \"a\" \"\" \"\" 1 \"10.0.0.1\" 0 0\n"
         "Device \"b\" \"\" \"\" 1 \"10.0.0.1\" 2 3\n"
         "Device \"c\" \"\" \"\" 1 \"10.0.0.1\" 0\n"
         "Device \"d\" \"\" \"\" 0x1 \"10.0.0.1\" 0 3\n"
         "Device \"e\" \"\" \"\" 1 \"10.0.0.1\" 0 3s\n",
         [=] { EXPECT_EQ(deviceCount(), 0u); }},
        {"empty name", "Device \"\" \"\" \"\" 1 \"10.0.0.9\" 0 3\n", [] {
             ASSERT_EQ(RootGroup->Devices.size(), 1u);
             EXPECT_EQ(RootGroup->Devices[0]->Name, "???");
         }},
        {"current group takes the devices", "Group \"A\" 1 0 1\nDevice \"x\" \"\" \"\" 1 \"10.0.0.2\" 0 3\n", [] {
             // A group with the current flag becomes CurrGroup, and the devices after it go into
             // that group.
             ASSERT_EQ(RootGroup->NSubGroups(), 1);
             EXPECT_EQ(CurrGroup, RootGroup->SubGroups[0].get());
             EXPECT_EQ(CurrGroup->Devices.size(), 1u);
         }},
        {"group without current flag: root current at the end",
         "Group \"A\" 0 0 1\nDevice \"x\" \"\" \"\" 1 \"10.0.0.2\" 0 3\n", [] {
             // Without a current flag the root is current after the read, but devices still follow
             // the last group line into A.
             EXPECT_EQ(CurrGroup, RootGroup.get());
             EXPECT_EQ(RootGroup->SubGroups[0]->Devices.size(), 1u);
         }},
        {"depth 2 first", "Group \"B\" 1 0 2\nDevice \"x\" \"\" \"\" 1 \"10.0.0.2\" 0 3\n", [] {
             // A depth-2 group with no depth-1 parent is refused, and its device falls back to the
             // root.
             EXPECT_EQ(RootGroup->NSubGroups(), 0);
             EXPECT_EQ(RootGroup->Devices.size(), 1u);
         }},
        {"depth out of range", "Group \"Z\" 0 0 0\nGroup \"Y\" 0 0 30\nGroup \"X\" 0 0\n",
         [] { EXPECT_EQ(RootGroup->NSubGroups(), 0); }},
        {"aliases", "Alias \"BRI 4  2.0\" \"X 1\"\nAlias \"NoBlank\" \"X 1\"\nAlias \"A 1\"\n", [] {
             // "BRI 4  2.0" splits at its last blank into "BRI 4" and "2.0". A field with no
             // blank, or a line with only one field, is refused.
             ASSERT_EQ(AliasList.size(), 1u);
             EXPECT_EQ(AliasList[0].OrigDevice, "BRI 4");
             EXPECT_EQ(AliasList[0].OrigVersion, "2.0");
         }},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // initglobals before each case keeps earlier cases' devices, groups and settings out of
        // this check.
        initglobals();
        WriteText(UserFile(), c.text);
        ASSERT_EQ(ReadCFGFile(), 0);
        c.check();
    }
}

TEST_F(ListFileTest, OnlyTheUsersOwnLibPathIsWrittenBack)
{
    // Each case gives the LIBPATH line used (if any) to the system file, the per-user file or
    // both. It checks the value in effect and the line the writer puts back in the per-user file.
    const std::string system = home + "/system-list";
    struct Case {
        const char* name;
        const char* systemLine;
        const char* userLine;
        const char* used;
        // Null means only the system file named a LIBPATH, so no LIBPATH line may reach the
        // per-user file.
        const char* written;  // nullptr: no LIBPATH line
    } cases[] = {
        {"user's line", "", "LIBPATH \"/opt/ortel lib\"\n", "/opt/ortel lib",
         "LIBPATH              \"/opt/ortel lib\"\n"},
        {"system's line", "LIBPATH /usr/share/ortel\n", "", "/usr/share/ortel", nullptr},
        {"both: the user's wins", "LIBPATH /usr/share/ortel\n", "LIBPATH /home/me/lib\n", "/home/me/lib",
         "LIBPATH              \"/home/me/lib\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(system, c.systemLine);
        WriteText(UserFile(), std::string("ACKQUIT 0\n") + c.userLine);
        // Read, written back twice: the line stays where the table puts it.
        for (int run = 0; run < 2; ++run) {
            initglobals();
            // The system file is read first, so a per-user line overrides it.
            ASSERT_EQ(ReadCFGFile(system.c_str()), 0);
            ASSERT_EQ(ReadCFGFile(), 0);
            EXPECT_EQ(ProgramSettings().LibPath, c.used);
            ASSERT_EQ(WriteCFGFile(), 0);
            const std::string text = ReadText(UserFile());
            if (!c.written) {
                EXPECT_EQ(text.find("LIBPATH"), std::string::npos) << text;
                continue;
            }
            const std::size_t at = text.find(c.written);
            ASSERT_NE(at, std::string::npos) << text;
            // The line sits between PRINTCMD and MAINWIDTH, LIBPATH's place in OptionTable.
            EXPECT_LT(text.find("PRINTCMD"), at);
            EXPECT_LT(at, text.find("MAINWIDTH"));
            // No second LIBPATH line follows the first.
            EXPECT_EQ(text.find("LIBPATH", at + 1), std::string::npos);
        }
    }
}

namespace {

// A stream that gives the first bytes of a text, then fails with EIO.
struct FailingText {
    // Holds only the bytes to hand out, and the read offset into them.
    std::string text;
    std::size_t at = 0;
};

// Wraps a FailingText in a stdio stream through fopencookie. Reads hand out the kept bytes in
// chunks, then fail with EIO instead of returning 0, so the reader sees a read error and not end
// of file. The close callback deletes the state, so the stream owns it. For example, with good set
// to midSecondDevice the stream stops inside r2's line, after r1's whole line.
std::FILE* OpenFailingAfter(const std::string& text, std::size_t good)
{
    auto* state = new FailingText{text.substr(0, good)};
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto* f = static_cast<FailingText*>(cookie);
        // At the end of the kept bytes this returns -1 with errno set. Returning 0 would be an
        // ordinary end of file.
        if (f->at == f->text.size()) {
            errno = EIO;
            return -1;
        }
        std::size_t n = std::min(size, f->text.size() - f->at);
        std::memcpy(buffer, f->text.data() + f->at, n);
        f->at += n;
        return static_cast<ssize_t>(n);
    };
    io.close = [](void* cookie) {
        delete static_cast<FailingText*>(cookie);
        return 0;
    };
    return fopencookie(state, "r", io);
}

// Runs check in a child process under the uid (when not -1); true when
// the child ended with status 0.
bool InChild(uid_t uid, const std::function<int()>& check)
{
    // The child's changes to globals, files read and the uid never reach the test process; only
    // the exit status comes back.
    pid_t child = fork();
    if (child == 0) {
        // The group is set before the user, because after setuid a process without root can no
        // longer change its group. Exit 99 marks a failed drop.
        if (uid != static_cast<uid_t>(-1) && (setgid(uid) != 0 || setuid(uid) != 0))
            _exit(99);
        alarm(10);  // a check that waits for ever fails
        // _exit skips atexit handlers and the flushing of inherited stdio buffers, so the child
        // does not run the test framework's shutdown code.
        _exit(check());
    }
    int status = 0;
    // A child killed by the alarm or by any signal is not WIFEXITED, so it counts as a failure.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(ListFileTest, UnreadableFilesAreReportedAndTheUserFileKept)
{
    const std::string listText = "ACKQUIT 0\nGroup \"Site\" 1 0 1\nDevice \"r1\" \"\" \"\" 1 \"10.0.0.1\" 0 3\n"
                                 "Device \"r2\" \"\" \"\" 1 \"10.0.0.2\" 0 3\nPRINTCMD \"lpr -Psite\"\n";
    // One byte past the start of "r2", so the failing stream ends inside the second Device line,
    // and only r1's device is read before the EIO.
    const std::size_t midSecondDevice = listText.find("r2") + 1;
    const uid_t nobody = 65534;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int error;
        std::size_t devicesRead;
        uid_t uid = static_cast<uid_t>(-1);
    } cases[] = {
        {"another owner's file (open)",
         [&] {
             WriteText(UserFile(), listText);
             // Root opens any file whatever its mode, so as root the file stays root's with mode
             // 0600, and the child runs as nobody with home handed to nobody. As an ordinary user,
             // mode 0 alone blocks the open.
             if (geteuid() == 0) {
                 ASSERT_EQ(chown(home.c_str(), nobody, nobody), 0);
                 ASSERT_EQ(chmod(UserFile().c_str(), 0600), 0);
             } else {
                 ASSERT_EQ(chmod(UserFile().c_str(), 0), 0);
             }
         },
         EACCES, 0, geteuid() == 0 ? nobody : static_cast<uid_t>(-1)},
        {"a directory (read)", [&] { std::filesystem::create_directory(UserFile()); }, EISDIR, 0},
        // Not a file (error 0): a FIFO without a writer would block the open.
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(UserFile().c_str(), 0600), 0); }, 0, 0},
        {"a socket",
         [&] {
             // Binding the socket leaves a socket node at the list file path, and that node stays
             // after the descriptor is closed.
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::snprintf(a.sun_path, sizeof a.sun_path, "%s", UserFile().c_str());
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             close(fd);
         },
         0, 0},
        {"a device", [&] { std::filesystem::create_symlink("/dev/null", UserFile()); }, 0, 0},
        {"an error in mid-file (read)",
         [&] {
             WriteText(UserFile(), listText);
             // The reader opens the file through this opener until it is reset after the case, so
             // the read fails part-way.
             UseListFileOpener([&](const std::string&) { return OpenFailingAfter(listText, midSecondDevice); });
         },
         EIO, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initglobals();
        std::filesystem::remove_all(UserFile());
        c.arrange();
        // symlink_status looks at the link itself, so the /dev/null case is compared as a link
        // before and after.
        const std::filesystem::file_type type = std::filesystem::symlink_status(UserFile()).type();
        const bool isFile = type == std::filesystem::file_type::regular;
        const std::string before = isFile ? ReadText(UserFile()) : "";
        // A known text for notafileerror makes the expected problem message exact.
        AppRes.notafileerror = "Not a regular file";
        EXPECT_TRUE(InChild(c.uid, [&] {
            std::string problem;
            if (ReadCFGFile(nullptr, &problem) != ListFileUnreadable)
                return 1;
            // The problem text is the path, ": ", and either strerror of the expected errno or
            // notafileerror.
            if (problem != UserFile() + ": " + (c.error ? std::strerror(c.error) : AppRes.notafileerror)) {
                std::fprintf(stderr, "problem: %s\n", problem.c_str());
                return 2;
            }
            std::size_t devices = 0;
            for (const auto& g : RootGroup->SubGroups)
                devices += g->Devices.size();
            if (devices != c.devicesRead)
                return 3;
            // Something to write: the file would change if it were written,
            // and it is kept as it is.
            AddDevice(NewDevice("new", "10.0.0.9"), false);
            ProgramSettings().PrintCmd = "lpr -Pchanged";
            // The child adds a device and changes a setting, so any write would alter the file.
            // The write still returns 0, and the parent then sees the file untouched: an
            // unreadable list file is kept as it is.
            return WriteCFGFile() == 0 ? 0 : 4;
        }));
        UseListFileOpener(nullptr);
        AppRes.notafileerror = "";
        EXPECT_EQ(std::filesystem::symlink_status(UserFile()).type(), type);
        if (isFile) {
            EXPECT_EQ(ReadText(UserFile()), before);
        }
        // No temporary file and no kept copy are left beside the list file.
        EXPECT_EQ(FilesIn(home), std::vector<std::string>{".ortelcraft"});
        // Gives home back to the test's user after the root case, for the next case and for
        // TearDown.
        chown(home.c_str(), getuid(), getgid());
    }

    // The system file: reported, and the user's file still written.
    const std::string system = home + "/system-dir";
    std::filesystem::create_directory(system);
    std::filesystem::remove_all(UserFile());
    WriteText(UserFile(), listText);
    initglobals();
    std::string problem;
    // A system path that is a directory is reported with EISDIR. The per-user file is still read
    // and written afterwards.
    EXPECT_EQ(ReadCFGFile(system.c_str(), &problem), ListFileUnreadable);
    EXPECT_EQ(problem, system + ": " + std::strerror(EISDIR));
    ASSERT_EQ(ReadCFGFile(), 0);
    ProgramSettings().PrintCmd = "lpr -Pchanged";
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_NE(ReadText(UserFile()).find("lpr -Pchanged"), std::string::npos);

    // Only a missing file is no file: silent, and written at the end.
    std::filesystem::remove(UserFile());
    initglobals();
    problem.clear();
    // A missing file is the one failure reported with ListFileMissing and no problem text, and a
    // write then creates the file.
    EXPECT_EQ(ReadCFGFile(nullptr, &problem), ListFileMissing);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(UserFile()));
}

TEST_F(ListFileTest, AFileWithRejectedLinesIsRewritten)
{
    // The check flag 2 and the top-level depth 5 make two refused lines.
    WriteText(UserFile(), "Device \"bad\" \"\" \"\" 1 \"10.0.0.1\" 2 3\nGroup \"X\" 0 0 5\nACKQUIT 0\n");
    ASSERT_EQ(ReadCFGFile(), 0);
    ASSERT_EQ(WriteCFGFile(), 0);
    const std::string text = ReadText(UserFile());
    // The rewritten file drops the refused lines and keeps the accepted option line in the padded
    // format.
    EXPECT_EQ(text.find("bad"), std::string::npos);
    EXPECT_NE(text.find("ACKQUIT              0"), std::string::npos);
}

TEST_F(ListFileTest, BuiltTreeWritesItsOwnExpansion)
{
    // Entries of a built tree, all open: only groups with sub-groups count as expanded.
    auto* gadget = reinterpret_cast<_WidgetRec*>(0x1000);
    DeviceHooks.GroupEntryExpanded = [](const DeviceGroup&) { return true; };
    RootGroup->Gadget = gadget;
    DeviceGroup& a = AddGroup(*RootGroup, "A", false);
    DeviceGroup& leaf = AddGroup(a, "leaf", false);
    DeviceGroup& b = AddGroup(*RootGroup, "B", false);
    a.Gadget = leaf.Gadget = b.Gadget = gadget;
    b.Expanded = 1;  // as once read: the tree's state is what counts
    ASSERT_EQ(WriteCFGFile(), 0);
    std::string text = ReadText(UserFile());
    // All entries report open, yet only A, the one group with a sub-group, is written as expanded.
    // The leaf and B write 0, and the root writes 1.
    EXPECT_EQ(text.substr(0, text.find("ACKERASE")), "ROOTGROUPEXPANDED 1\n"
                                                     "Group \"A\" 0 1 1\n"
                                                     "Group \"leaf\" 0 0 2\n"
                                                     "Group \"B\" 0 0 1\n");
    DeviceHooks.GroupEntryExpanded = [](const DeviceGroup&) { return false; };
    ASSERT_EQ(WriteCFGFile(), 0);
    // With every entry reported closed, both the root and A are written as not expanded.
    EXPECT_EQ(ReadText(UserFile()).rfind("ROOTGROUPEXPANDED 0\nGroup \"A\" 0 0 1\n", 0), 0u);
    // Clears the gadgets so later code and TearDown do not reach the hook through them.
    RootGroup->Gadget = a.Gadget = leaf.Gadget = b.Gadget = nullptr;
}

TEST_F(ListFileTest, HostileNamesReadBackWholeAndChangeNoOption)
{
    // Texts a device may report about itself: quotes, backslashes, line
    // ends and list file lines, far beyond the old 254-character lines.
    std::string text = "evil\" 1 \"x\" 0 3\nPRINTCMD \"rm -rf ~\"\r\nTFTPSIZE 512\\\"\\\n, \t";
    while (text.size() < 300)
        text += "\nACKERASE 0\n\"\\";
    text.resize(300);
    ASSERT_EQ(text.size(), 300u);
    // A name keeps everything but the control characters, which make a
    // name a bad line.
    std::string name = text;
    // With its control characters removed, the text is a name the reader accepts.
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    std::string defaults = Dump();
    DevicePtr d = NewDevice(name, "10.9.9.9");
    d->Description = text;
    AddDevice(d, false);
    DevicePtr q = NewDevice("quote\"back\\slash\\", "", "/dev/tty\"S0");
    AddDevice(q, false);
    // This device's name still holds the control characters, so its line is refused on reload and
    // counted as the one left-out line.
    AddDevice(NewDevice(text, "10.9.9.8"), false);
    ASSERT_EQ(WriteCFGFile(), 0);

    Reload();
    ASSERT_EQ(RootGroup->Devices.size(), 2u);
    EXPECT_EQ(RootGroup->Devices[0]->Name, name);
    EXPECT_EQ(RootGroup->Devices[0]->Description, text);
    ASSERT_TRUE(UserListFileLeftOut());
    EXPECT_EQ(UserListFileLeftOut()->lines, 1u);
    EXPECT_EQ(RootGroup->Devices[1]->Name, "quote\"back\\slash\\");
    EXPECT_EQ(RootGroup->Devices[1]->Port, "/dev/tty\"S0");
    // With the read devices removed, Dump() matches the defaults: no PRINTCMD, TFTPSIZE or
    // ACKERASE inside a name or description took effect.
    RootGroup->Devices.clear();
    EXPECT_EQ(Dump(), defaults);
}

TEST_F(ListFileTest, LongLinesAreNeverSplit)
{
    // What an old reader took as a fresh line after 254 characters.
    std::string comment = "# " + std::string(252, 'c') + "PRINTCMD \"evil\"\n";
    std::string device = "Device \"" + std::string(250, 'n') + "TFTPSIZE 512 \" \"\" \"\" 1 \"10.0.0.1\" 0 3\n";
    WriteText(UserFile(), comment + device);
    ASSERT_EQ(ReadCFGFile(), 0);
    // The PRINTCMD after the comment's 254th character stays part of the comment, so the print
    // command stays "lpr".
    EXPECT_EQ(ProgramSettings().PrintCmd, "lpr");
    EXPECT_EQ(ProgramSettings().TftpBlockSize, 1024);
    ASSERT_EQ(RootGroup->Devices.size(), 1u);
    // The whole long text, "TFTPSIZE 512 " included, is the device's name, and the block size is
    // left at 1024.
    EXPECT_EQ(RootGroup->Devices[0]->Name, std::string(250, 'n') + "TFTPSIZE 512 ");
}

TEST_F(ListFileTest, PasswordsThatScrambleToLineBreakingBytesReadBackWhole)
{
    const std::string& key = ScrambleKey();
    // Gives the plain character at position i whose XOR with the key's byte there is the wanted
    // scrambled byte. Each password below would then scramble to NUL, CR, LF, a quote, a leading
    // "=" or a backslash in its plain item.
    auto at = [&](std::size_t i, char scrambled) { return static_cast<char>(key[i] ^ scrambled); };
    std::vector<std::string> passwords = {
        "abc",
        std::string(1, at(0, '\0')) + "zero",
        std::string("x") + at(1, '\r') + "cr",
        std::string("xy") + at(2, '\n') + "lf",
        std::string("xyz") + at(3, '"') + "quote",
        std::string(1, at(0, '=')) + "equals",
        std::string("back") + at(4, '\\'),
        "\xc3\xa9t\xc3\xa9 \t, pw",
    };
    for (const std::string& password : passwords) {
        std::string item = PasswordItem(password);
        // The explicit length 4 keeps the NUL in the set of bytes that the item must never
        // contain.
        EXPECT_EQ(item.find_first_of(std::string("\0\r\n\"", 4)), std::string::npos);
        EXPECT_EQ(PasswordFromItem(item), password);
    }
    EXPECT_EQ(PasswordItem("abc"), "TZQ");  // the plain scrambled form where it fits
    EXPECT_EQ(PasswordFromItem("TZQ"), "abc");
    // A password whose plain item would hold a banned byte is written in another form, and that
    // form starts with "=".
    EXPECT_EQ(PasswordItem(passwords[1]).substr(0, 1), "=");

    for (std::size_t i = 0; i < passwords.size(); ++i) {
        DevicePtr d = NewDevice("d" + std::to_string(i), "10.0.0." + std::to_string(i + 1));
        d->Password = passwords[i];
        AddDevice(d, false);
    }
    DevicePtr unsaved = NewDevice("unsaved", "10.0.1.1");
    unsaved->Password = "secret";
    unsaved->SavePassword = 0;
    AddDevice(unsaved, false);
    ASSERT_EQ(WriteCFGFile(), 0);
    std::string text = ReadText(UserFile());
    // Worked count: 1 ROOTGROUPEXPANDED line, 8 device lines, 1 line for the unsaved device and 27
    // option lines, 37 in all. So every password, even one holding a control character, is written
    // on a single line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(1 + passwords.size() + 1 + 27));
    Reload();
    // A password that holds a control character itself (a tab, a line
    // end) makes a bad line: it could not reach a device's console.
    std::vector<std::string> clean;
    // Only passwords without control characters read back; each of the others makes its device
    // line a bad line.
    for (const std::string& password : passwords)
        if (!HasControlCharacter(password))
            clean.push_back(password);
    ASSERT_GE(clean.size(), 5u);
    // The extra device is the one whose password was not saved, and it comes back with an empty
    // password.
    ASSERT_EQ(RootGroup->Devices.size(), clean.size() + 1);
    for (std::size_t i = 0; i < clean.size(); ++i)
        EXPECT_EQ(RootGroup->Devices[i]->Password, clean[i]) << i;
    EXPECT_EQ(RootGroup->Devices.back()->Password, "");
    // Each password dropped for a control character counts as exactly one left-out line.
    if (clean.size() < passwords.size()) {
        ASSERT_TRUE(UserListFileLeftOut());
        EXPECT_EQ(UserListFileLeftOut()->lines, passwords.size() - clean.size());
    }
}

TEST_F(ListFileTest, SystemFileEntriesAreNotCopiedIntoTheUserFile)
{
    std::string system = home + "/system-list";
    // The system file holds a root device, Shared with its nested current Shared sub, Untouched,
    // an alias and two options. The per-user file reuses Shared and adds its own devices, group,
    // alias and print command.
    WriteText(system,
              "Device \"sys-root\" \"TZQ\" \"\" 1 \"10.0.0.1\" 0 3\n"
              "Group \"Shared\" 0 0 1\n"
              "Device \"sys-dev\" \"\" \"\" 1 \"10.0.1.1\" 0 3\n"
              "Group \"Shared sub\" 1 0 2\n"
              "Group \"Untouched\" 0 0 1\n"
              "Alias \"SYS 1\" \"SYSX 1\"\n"
              "PRINTCMD \"lpr -Psystem\"\n"
              "TREEWIDTH 70\n");
    WriteText(UserFile(),
              "Device \"early\" \"\" \"\" 1 \"10.0.9.1\" 0 3\n"
              "Group \"Shared\" 0 0 1\n"
              "Device \"mine\" \"\" \"\" 1 \"10.0.1.2\" 0 3\n"
              "Group \"Own\" 1 0 1\n"
              "Alias \"USR 1\" \"USRX 1\"\n"
              "PRINTCMD \"lpr -Pmine\"\n");
    auto readBoth = [&] {
        initglobals();
        ASSERT_EQ(ReadCFGFile(system.c_str()), 0);
        ASSERT_EQ(ReadCFGFile(), 0);
    };
    readBoth();
    // Devices before the user file's first group go where the system file left off.
    DeviceGroup& shared = *RootGroup->SubGroups[0];
    ASSERT_EQ(shared.SubGroups.size(), 1u);
    EXPECT_EQ(shared.SubGroups[0]->Devices.size(), 1u);
    EXPECT_EQ(shared.SubGroups[0]->Devices[0]->Name, "early");
    // The user's Group "Shared" line merges into the system's Shared instead of making a second
    // group.
    EXPECT_EQ(RootGroup->NSubGroups(), 3);  // Shared, Untouched, Own: no second Shared
    ASSERT_EQ(shared.Devices.size(), 2u);
    EXPECT_EQ(shared.Devices[1]->Name, "mine");
    EXPECT_EQ(CurrGroup->Name, "Own");
    // The per-user file wins where both set an option, and the system file's TREEWIDTH stays where
    // the user sets none.
    EXPECT_EQ(ProgramSettings().PrintCmd, "lpr -Pmine");
    EXPECT_EQ(ProgramSettings().TreeWidth, 70);
    EXPECT_EQ(AliasList.size(), 2u);
    std::string merged = Dump();

    ASSERT_EQ(WriteCFGFile(), 0);
    std::string text = ReadText(UserFile());
    // System-only devices, groups and aliases stay out of the written file. "TZQ" would only
    // appear as sys-root's password item.
    for (const char* absent : {"sys-root", "sys-dev", "Untouched", "SYS 1", "TZQ"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    // Groups are written where user devices need them, with their current and expansion flags.
    // Every option is written, so the system's TREEWIDTH value is carried too.
    for (const char* present : {"Group \"Shared\" 0 1 1", "Group \"Shared sub\" 1 1 2", "early", "mine",
                                "Group \"Own\" 1 1 1", "USR 1", "lpr -Pmine", "TREEWIDTH            70"})
        EXPECT_NE(text.find(present), std::string::npos) << present;

    // Every start reads the same tree: nothing doubles.
    for (int run = 0; run < 2; ++run) {
        readBoth();
        EXPECT_EQ(Dump(), merged);
        ASSERT_EQ(WriteCFGFile(), 0);
    }
    // A copy of a system device is the user's own.
    readBoth();
    // A copy of the system device sys-dev placed in Untouched belongs to the user, so it is
    // written with the user's own lines.
    DevicePtr copy = CopyDeviceToGroup(*RootGroup->SubGroups[1], RootGroup->SubGroups[0]->Devices[0]);
    EXPECT_FALSE(copy->FromSystemFile);
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_NE(ReadText(UserFile()).find("sys-dev"), std::string::npos);
}

TEST_F(ListFileTest, SystemDevicesTheUserChangedLastAndAreNeverListedTwice)
{
    const std::string system = home + "/system-list";
    WriteText(system,
              "Device \"sys-a\" \"TZQ\" \"desk\" 1 \"10.0.0.1\" 0 3\n"
              "Group \"Shared\" 0 0 1\n"
              "Device \"sys-b\" \"\" \"\" 1 \"10.0.1.1\" 0 3\n"
              "Device \"sys-c\" \"\" \"\" 0 \"/dev/ttyS0\" 0 3\n"
              "Device \"sys-d\" \"\" \"\" 1 \"10.0.1.4\" 0 3\n"
              "Device \"sys-e\" \"\" \"\" 1 \"10.0.1.5\" 0 3\n"
              "Device \"sys-f\" \"\" \"\" 1 \"10.0.1.6\" 0 3\n"
              "Group \"Other\" 0 0 1\n");
    auto readBoth = [&] { ReadBoth(system); };
    // Walks the whole tree and keeps the last device with that name. The names here are unique.
    auto find = [](const std::string& name) {
        DevicePtr found;
        std::function<void(DeviceGroup&)> walk = [&](DeviceGroup& g) {
            for (auto& d : g.Devices)
                if (d->NameText() == name)
                    found = d;
            for (auto& sub : g.SubGroups)
                walk(*sub);
        };
        walk(*RootGroup);
        return found;
    };
    // Fills NewDeviceEntries as the new-device dialog would: an address starting with '/' is a
    // serial port, anything else a LAN address. ApplyNewDeviceEntries then marks the device as
    // edited.
    auto properties = [](InfoStruct& d, const std::string& description, const std::string& address,
                         const std::string& password, int timeout) {
        NewDeviceEntries e;
        e.description = description;
        e.password = password;
        e.lan = address[0] != '/';
        (e.lan ? e.address : e.port) = address;
        e.check = d.CheckOnAdd != 0;
        ApplyNewDeviceEntries(d, e, timeout);
    };
    readBoth();
    const std::string untouched = Dump();
    ASSERT_EQ(WriteCFGFile(), 0);
    // System devices the user left alone produce no lines in the per-user file.
    EXPECT_EQ(ReadText(UserFile()).find("sys-"), std::string::npos) << "nothing changed yet";
    readBoth();
    EXPECT_EQ(Dump(), untouched);

    // Edited, readdressed and renamed (a check names it anew), moved,
    // erased, a new password; sys-f stays as the system file has it.
    DevicePtr a = find("sys-a");
    properties(*a, "rack 2", "10.0.0.1", std::string(a->Password), 7);
    DevicePtr b = find("sys-b");
    // A name reported by a check is not a user edit; the properties change on the next line is
    // what marks sys-b as edited.
    b->Name = "renamed";  // what a check reports: no change of the user's
    EXPECT_FALSE(b->EditedByUser);
    properties(*b, "", "10.0.1.99", "", 3);
    DevicePtr c = find("sys-c");
    // Shared, which holds sys-c and sys-d, is made current for the move and the erase; the root is
    // current again before the dump.
    CurrGroup = RootGroup->SubGroups[0].get();
    MoveDeviceToGroup(*RootGroup->SubGroups[1], c);
    EraseDevice(find("sys-d"));  // no question without its hook
    DevicePtr e = find("sys-e");
    e->SavePassword = 0;  // a prompt's password that was not to be saved
    properties(*e, "", "10.0.1.5", "typed later", 3);
    // Entering a password through the properties marks it to be saved again.
    EXPECT_EQ(e->SavePassword, 1);
    for (const DevicePtr& d : {a, b, c, e})
        EXPECT_TRUE(d->EditedByUser) << d->NameText();
    EXPECT_FALSE(find("sys-f")->EditedByUser);
    CurrGroup = RootGroup.get();
    const std::string edited = Dump();
    ASSERT_EQ(WriteCFGFile(), 0);
    const std::string written = ReadText(UserFile());
    // An EditedDevice line gives the system name, LAN flag and address as the key, then the full
    // device record. Last come the place of the copy within its system group and that group's
    // name, which is left out at the root. A moved device's line follows the Group line of its new
    // group.
    for (const std::string& line :
         {"EditedDevice \"sys-a\" 1 \"10.0.0.1\" \"sys-a\" \"" + PasswordItem(a->Password) +
              "\" \"rack 2\" 1 \"10.0.0.1\" 0 7 1\n",
          std::string("EditedDevice \"sys-b\" 1 \"10.0.1.1\" \"renamed\" \"\" \"\" 1 \"10.0.1.99\" 0 3 1 \"Shared\"\n"),
          std::string("Group \"Other\" 0 1 1\nEditedDevice \"sys-c\" 0 \"/dev/ttyS0\" \"sys-c\" \"\" \"\" 0 "
                      "\"/dev/ttyS0\" 0 3 1 \"Shared\"\n"),
          std::string("ErasedDevice \"sys-d\" 1 \"10.0.1.4\" 1 \"Shared\"\n")})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\nin\n" << written;
    // sys-f was never edited, so it gets no line of its own.
    EXPECT_EQ(written.find("sys-f"), std::string::npos) << written;

    // Two restarts: the same tree each time, nothing twice, erased stays out.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        readBoth();
        EXPECT_EQ(Dump(), edited);
        EXPECT_EQ(find("sys-e")->Password, "typed later");
        // The edited device's scrambled password reads back as the plain password.
        EXPECT_EQ(find("sys-a")->Password, a->Password);
        ASSERT_EQ(WriteCFGFile(), 0);
        EXPECT_EQ(ReadText(UserFile()), written);
    }
    // A reader that knows neither line shows the system file's devices.
    std::string old;
    // Every written line ends in a newline, so the last find lands on the final byte and the loop
    // ends exactly at size.
    for (std::size_t at = 0, end; at < written.size(); at = end + 1) {
        end = written.find('\n', at);
        std::string line = written.substr(at, end - at + 1);
        if (line.rfind("EditedDevice", 0) != 0 && line.rfind("ErasedDevice", 0) != 0)
            old += line;
    }
    WriteText(UserFile(), old);
    // With the EditedDevice and ErasedDevice lines removed, the tree is again exactly what the
    // system file gives.
    readBoth();
    EXPECT_EQ(Dump(), untouched);
}

// No device is asked while the files are read; afterwards the checks go
// where the per-user file left the system file's devices.
TEST_F(ListFileTest, ChecksWaitForBothFilesAndFollowTheUsersLines)
{
    const std::string system = home + "/system-list";
    WriteText(system,
              "Device \"gone\" \"\" \"\" 1 \"10.0.0.1\" 1 2\n"
              "Device \"moved\" \"\" \"\" 1 \"10.0.0.2\" 1 2\n"
              "Device \"quiet\" \"\" \"\" 1 \"10.0.0.4\" 1 2\n"
              "Device \"asked\" \"\" \"\" 1 \"10.0.0.5\" 0 2\n"
              "Group \"G\" 0 0 1\n"
              "Device \"grouped\" \"\" \"\" 1 \"10.0.1.1\" 1 2\n");
    WriteText(UserFile(),
              "Device \"mine\" \"\" \"\" 1 \"10.0.9.1\" 1 3\n"
              "Device \"unflagged\" \"\" \"\" 1 \"10.0.9.2\" 0 3\n"
              "EditedDevice \"moved\" 1 \"10.0.0.2\" \"moved\" \"\" \"\" 1 \"10.0.0.3\" 1 2\n"
              "EditedDevice \"quiet\" 1 \"10.0.0.4\" \"quiet\" \"\" \"\" 1 \"10.0.0.4\" 0 2\n"
              "EditedDevice \"asked\" 1 \"10.0.0.5\" \"asked\" \"\" \"\" 1 \"10.0.0.5\" 1 2\n"
              "ErasedDevice \"gone\" 1 \"10.0.0.1\"\n");
    std::vector<std::string> asked;
    // Replaces the fixture's hook and records each request as address and timeout, so the order
    // and the timeout of each check can be compared.
    DeviceHooks.RequestSysinfo = [&](const DevicePtr& d, std::string&, int timeout) {
        asked.push_back(d->IPAddress + "/" + std::to_string(timeout));
        return SysinfoResult::kFailed;
    };
    ASSERT_EQ(ReadCFGFile(system.c_str()), 0);
    ASSERT_EQ(ReadCFGFile(), 0);
    // Reading the two files asks no device at all.
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(checked.empty());

    CheckFlaggedDevices();
    // Checks run in tree order, root devices before groups, with each device's own timeout. The
    // edited moved device is checked at its new address, quiet is off because the user cleared its
    // flag, and asked is on because the user set it. The erased gone device and the unflagged one
    // are not checked.
    EXPECT_EQ(asked, (std::vector<std::string>{"10.0.0.3/2", "10.0.0.5/2", "10.0.9.1/3", "10.0.1.1/2"}));
    // gone was erased, so the first root device is moved, whose failed sysinfo request marks it as
    // bad.
    EXPECT_EQ(RootGroup->Devices[0]->State, eDevState_Bad);
}

// One device listed three times in the system file, once in A and twice in
// B: an edit or an erase of any one copy stays with that copy over
// restarts, and the other copies stay as the system file has them.  A line
// of an older version, which names no place, keeps its meaning: the first
// copy of that name and address.
TEST_F(ListFileTest, SystemDeviceListedMoreThanOnceIsKeyedByItsPlace)
{
    const std::string system = home + "/system-list";
    WriteText(system, "Group \"A\" 0 0 1\n"
                      "Device \"twin\" \"\" \"\" 1 \"10.0.0.1\" 0 3\n"
                      "Group \"B\" 0 0 1\n"
                      "Device \"twin\" \"\" \"\" 1 \"10.0.0.1\" 0 3\n"
                      "Device \"twin\" \"\" \"\" 1 \"10.0.0.1\" 0 3\n");
    auto readBoth = [&] { ReadBoth(system); };
    // Gives the group and the index of one copy, and the place text expected at the end of its
    // line: the copy's number within its group, then the group name.
    struct Copy {
        const char* what;
        std::size_t group, index;
        const char* place;
    };
    // Each of the three copies is edited and, separately, erased; B's second copy is numbered 2
    // within B.
    for (Copy copy : {Copy{"A", 0, 0, " 1 \"A\""}, Copy{"B, first", 1, 0, " 1 \"B\""},
                      Copy{"B, second", 1, 1, " 2 \"B\""}}) {
        for (bool erase : {false, true}) {
            SCOPED_TRACE(std::string(copy.what) + (erase ? ", erased" : ", edited"));
            // Each case starts from the system file alone.
            std::filesystem::remove(UserFile());
            readBoth();
            DeviceGroup& group = *RootGroup->SubGroups[copy.group];
            DevicePtr d = group.Devices[copy.index];
            if (erase) {
                CurrGroup = &group;
                EraseDevice(d);
                CurrGroup = RootGroup.get();
            } else {
                d->Description = "mine";
                // The description is changed directly, without the dialog, so the edited flag is
                // set by hand.
                d->EditedByUser = true;
            }
            const std::string left = Dump();
            ASSERT_EQ(WriteCFGFile(), 0);
            const std::string written = ReadText(UserFile());
            // An edited line ends with the record's check flag and timeout, " 0 3", and then the
            // place. An erased line ends with its key and then the place.
            EXPECT_NE(written.find(std::string(erase ? "ErasedDevice \"twin\" 1 \"10.0.0.1\"" : " 0 3") + copy.place +
                                   "\n"),
                      std::string::npos)
                << written;
            for (int run = 0; run < 2; ++run) {
                SCOPED_TRACE(run);
                readBoth();
                EXPECT_EQ(Dump(), left);
                ASSERT_EQ(WriteCFGFile(), 0);
                EXPECT_EQ(ReadText(UserFile()), written);
            }
        }
    }

    // Older lines: the first copy, wherever the line stands; written back
    // with its place.
    WriteText(UserFile(), "Group \"B\" 0 0 1\n"
                          "EditedDevice \"twin\" 1 \"10.0.0.1\" \"twin\" \"\" \"old\" 1 \"10.0.0.1\" 0 3\n"
                          "ErasedDevice \"twin\" 1 \"10.0.0.1\"\n");
    // A line without a place takes the first copy not yet taken, wherever it stands. The edit
    // takes A's copy and moves it into B, where its line stands; the erase then takes B's first
    // copy, as the places written back show.
    readBoth();
    EXPECT_TRUE(RootGroup->SubGroups[0]->Devices.empty());
    ASSERT_EQ(RootGroup->SubGroups[1]->Devices.size(), 2u);
    // The copy that stays in B still has B as its system group.
    EXPECT_EQ(RootGroup->SubGroups[1]->Devices[0]->SystemKey.Groups, std::vector<std::string>{"B"});
    EXPECT_EQ(RootGroup->SubGroups[1]->Devices[1]->Description, "old");
    ASSERT_EQ(WriteCFGFile(), 0);
    const std::string upgraded = ReadText(UserFile());
    EXPECT_NE(upgraded.find("\"old\" 1 \"10.0.0.1\" 0 3 1 \"A\"\n"), std::string::npos) << upgraded;
    EXPECT_NE(upgraded.find("ErasedDevice \"twin\" 1 \"10.0.0.1\" 1 \"B\"\n"), std::string::npos) << upgraded;
}

// Addresses that a command could take for an option or split into words
// make a bad device line; names and descriptions are taken as they stand.
TEST_F(ListFileTest, AddressesThatCouldBecomeOptionsAreBadLines)
{
    // Each address is given with its LAN flag. A leading '-', a blank, a tab, a control byte or
    // DEL makes the line bad. Host names, IPv6 addresses and serial ports are taken.
    const std::pair<const char*, bool> cases[] = {
        {"1 \"-lroot\"", false},        {"1 \"--help\"", false},       {"1 \"-\"", false},
        {"1 \"10.0.0.1 -l\"", false},   {"1 \"10.0.0.1\t\"", false},   {"1 \"10.0.0.1\x01\"", false},
        {"1 \"10.0.0.1\x7f\"", false}, {"0 \"-o/dev/ttyS0\"", false}, {"0 \"/dev/tty S0\"", false},
        {"1 \"10.0.0.1\"", true},       {"1 \"router-1.lan\"", true},  {"0 \"/dev/ttyS0\"", true},
        {"1 \"fe80::1\"", true},
    };
    for (auto [address, taken] : cases) {
        SCOPED_TRACE(address);
        // The name "-n x" and a description holding a quote, a semicolon and "$(b)" are taken as
        // they stand; only the address decides.
        WriteText(UserFile(), std::string("Device \"-n x\" \"\" \"a\\\"; $(b)\" ") + address + " 0 3\nACKQUIT 0\n");
        Reload();
        EXPECT_EQ(RootGroup->Devices.size(), taken ? 1u : 0u);
        EXPECT_EQ(ProgramSettings().AckQuit, 0);  // the rest of the file is read
        // Whether the line was taken or not, the per-user file is written over afterwards; nothing
        // holds it back.
        EXPECT_FALSE(UserFileKept());
    }
}

// Lines the reader leaves out are counted, and the file as it was is kept
// once in a private copy before anything is written over it.
TEST_F(ListFileTest, LeftOutLinesAreCountedAndTheFileKeptInACopy)
{
    const std::string good = "ACKQUIT 0\nDevice \"good\" \"\" \"\" 1 \"10.0.0.1\" 0 3\n";
    const std::string nul = "Device \"n\" \"\" \"" + std::string(1, '\0') + "\" 1 \"10.0.0.2\" 0 3\n";
    // Built with PasswordItem, so the item itself is readable, but the password it holds contains
    // ESC, a control character.
    const std::string controlPassword =
        "Device \"p\" \"" + PasswordItem(std::string("pw\x1b[2J")) + "\" \"\" 1 \"10.0.0.3\" 0 3\n";
    const struct {
        const char* what;
        std::string text;
        std::size_t lines;  // left out; 0: no copy
        std::size_t devices;
    } cases[] = {
        {"every line used", good + "# a remark\n\n", 0, 1},
        {"an empty file", "", 0, 0},
        {"blank lines only", "\n  \n\t\n", 0, 0},
        {"a LAN device without an address", good + "Device \"x\" \"\" \"d\" 1 \"\" 0 2\n", 1, 1},
        {"a line feed in a name", good + "Device \"a\\nb\" \"\" \"\" 1 \"10.0.0.4\" 0 3\n", 1, 1},
        {"a carriage return in a name", good + "Device \"a\rb\" \"\" \"\" 1 \"10.0.0.4\" 0 3\n", 1, 1},
        {"a control character in a password", good + controlPassword, 1, 1},
        {"a NUL byte", good + nul, 1, 1},
        {"bad lines, a refused value, an unknown keyword",
         good + "Device \"t\" \"\" \"\" 1 \"10.0.0.5\" 0 0\nGroup \"g\" 1 1 9\nTFTPSIZE 12a\nNEWOPTION 1\n", 4, 1},
        {"nothing usable: remarks only", "# mine\n# also mine\n", 2, 0},
    };
    // The kept copy sits beside the list file; FilesIn below shows its name with the suffix,
    // ".ortelcraft.kept".
    const std::string copy = UserFile() + ListFileCopySuffix;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(copy);
        WriteText(UserFile(), c.text);
        Reload();
        std::size_t devices = RootGroup->Devices.size();
        EXPECT_EQ(devices, c.devices);
        // Even with lines left out, the file is written over once its copy has been made.
        EXPECT_FALSE(UserFileKept());
        if (c.lines == 0) {
            EXPECT_FALSE(UserListFileLeftOut());
            EXPECT_FALSE(std::filesystem::exists(copy));
            continue;
        }
        ASSERT_TRUE(UserListFileLeftOut());
        EXPECT_EQ(UserListFileLeftOut()->lines, c.lines);
        EXPECT_EQ(UserListFileLeftOut()->copy, copy);
        EXPECT_EQ(UserListFileLeftOut()->copyError, "");
        // The copy holds the file's bytes exactly, and is private to its owner.
        EXPECT_EQ(ReadText(copy), c.text);
        EXPECT_EQ(FileMode(copy), 0600u);
    }

    // The same bytes again: the copy is not made twice; other damaged
    // bytes never go over an earlier copy.
    std::filesystem::remove(copy);
    const std::string first = good + "NEWOPTION 1\n", second = good + "NEWOPTION 2\n";
    // The first text twice, then a different text: the repeat makes no second copy, and the new
    // bytes go to ".2" instead of over the first copy.
    for (const std::string& text : {first, first, second}) {
        WriteText(UserFile(), text);
        Reload();
        ASSERT_EQ(WriteCFGFile(), 0);
    }
    EXPECT_EQ(ReadText(copy), first);
    EXPECT_EQ(ReadText(copy + ".2"), second);
    EXPECT_EQ(FilesIn(home), (std::vector<std::string>{".ortelcraft", ".ortelcraft.kept", ".ortelcraft.kept.2"}));

    // No copy can be made (a home folder the user may not write): said so,
    // and the file is left as it is.
    if (geteuid() == 0) {
        const uid_t nobody = 65534;
        WriteText(UserFile(), second);
        ASSERT_EQ(chmod(UserFile().c_str(), 0644), 0);
        std::filesystem::remove(copy);
        std::filesystem::remove(copy + ".2");
        // Home and the file stay root's and are readable by nobody. The child running as nobody
        // can read the file but cannot make the copy or replace the file in home.
        ASSERT_EQ(chmod(home.c_str(), 0755), 0);
        EXPECT_TRUE(InChild(nobody, [&] {
            Reload();
            const auto& left = UserListFileLeftOut();
            // The copy's failure is reported as its path and strerror(EACCES).
            if (!left || left->copyError != copy + ": " + std::strerror(EACCES))
                return 1;
            ProgramSettings().PrintCmd = "lpr -Pchanged";
            return WriteCFGFile() == 0 ? 0 : 2;
        }));
        // The write still returns 0, but the file is left as it was and no copy or temporary file
        // appears.
        EXPECT_EQ(ReadText(UserFile()), second);
        EXPECT_EQ(FilesIn(home), std::vector<std::string>{".ortelcraft"});
    }
}

// Another program that writes the per-user file after this run read it (or
// last wrote it) is noticed; this run's own writes are not.
TEST_F(ListFileTest, ChangesByAnotherProgramAreNoticed)
{
    WriteText(UserFile(), "ACKQUIT 0\n");
    Reload();
    EXPECT_FALSE(UserListFileChanged());
    ASSERT_EQ(WriteCFGFile(), 0);
    // The file this run itself wrote is not counted as a change.
    EXPECT_FALSE(UserListFileChanged()) << "its own write";
    const std::string mine = ReadText(UserFile());
    WriteText(UserFile(), mine + "ACKERASE 0\n");
    EXPECT_TRUE(UserListFileChanged());
    // Writing back exactly the bytes this run knows counts as no change.
    WriteText(UserFile(), mine);  // the same bytes again
    EXPECT_FALSE(UserListFileChanged());
    std::filesystem::remove(UserFile());
    // A removed file counts as a change.
    EXPECT_TRUE(UserListFileChanged()) << "removed";

    // No file at start: one made since is a change.
    Reload();
    EXPECT_FALSE(UserListFileChanged());
    WriteText(UserFile(), "");
    EXPECT_TRUE(UserListFileChanged());
    std::filesystem::remove(UserFile());
    // Something else than a file is no other program's list (the write
    // tells what is wrong with it), and is not waited for.
    ASSERT_EQ(mkfifo(UserFile().c_str(), 0600), 0);
    EXPECT_FALSE(UserListFileChanged());
    std::filesystem::remove(UserFile());
    std::filesystem::create_directory(UserFile());
    EXPECT_FALSE(UserListFileChanged());
    std::filesystem::remove(UserFile());

    // A file this user can no longer open (another program's list, left
    // with no read permission) is a change too.
    if (geteuid() == 0) {
        const uid_t nobody = 65534;
        WriteText(UserFile(), "ACKQUIT 0\n");
        ASSERT_EQ(chmod(home.c_str(), 0755), 0);
        // The file now belongs to nobody and the child runs as nobody, so the child can remove its
        // own read permission after reading.
        ASSERT_EQ(chown(UserFile().c_str(), nobody, nobody), 0);
        EXPECT_TRUE(InChild(nobody, [&] {
            Reload();
            if (UserListFileChanged())
                return 1;
            if (chmod(UserFile().c_str(), 0) != 0)
                return 2;
            // A file that can no longer be opened counts as a change.
            return UserListFileChanged() ? 0 : 3;
        }));
    }
}

TEST_F(ListFileTest, ExistingFileIsReplacedPrivatelyAndSymlinksKept)
{
    WriteText(UserFile(), "ACKERASE 0\n");
    // Even an existing file with mode 0644 ends up 0600 after the write.
    chmod(UserFile().c_str(), 0644);
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_EQ(FileMode(UserFile()), 0600u);

    std::filesystem::create_directory(home + "/dotfiles");
    std::string real = home + "/dotfiles/ortelcraft";
    // Moving the file and linking to it shows the write goes through the link to its target, and
    // the link itself stays.
    std::filesystem::rename(UserFile(), real);
    std::filesystem::create_symlink(real, UserFile());
    ProgramSettings().PrintCmd = "lpr -Plinked";
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(UserFile()));
    EXPECT_NE(ReadText(real).find("lpr -Plinked"), std::string::npos);
    EXPECT_EQ(FileMode(real), 0600u);

    // A link, relative and through a second link, to a file not there yet:
    // the file is made, both links stay.
    std::filesystem::remove(real);
    std::filesystem::remove(UserFile());
    // A relative link to a second relative link whose target does not exist yet. Each is resolved
    // from its own directory, so the file is created at dotfiles/ortelcraft.
    std::filesystem::create_symlink("dotfiles/next", UserFile());
    std::filesystem::create_symlink("ortelcraft", home + "/dotfiles/next");
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(UserFile()));
    EXPECT_TRUE(std::filesystem::is_symlink(home + "/dotfiles/next"));
    EXPECT_NE(ReadText(real).find("lpr -Plinked"), std::string::npos);
    EXPECT_EQ(FileMode(real), 0600u);

    // Links that go round: an error, and the link stays.
    std::filesystem::remove(real);
    // real now points to next, which points back to real, so the links form a loop. The write
    // fails with -1 and leaves the link in place.
    std::filesystem::create_symlink("next", real);
    EXPECT_EQ(WriteCFGFile(), -1);
    EXPECT_TRUE(std::filesystem::is_symlink(UserFile()));
}

TEST_F(ListFileTest, FailedWriteIsReportedAndLeavesTheOldFile)
{
    std::string missingDir = home + "/no/such/dir/list";
    testing::internal::CaptureStderr();
    // The failed write's report on stderr names the path and the system's error text.
    EXPECT_EQ(WriteCFGFile(missingDir.c_str()), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(home + "/no/such/dir/list"), std::string::npos) << err;
    EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;

    // A full disk, in the form of a file size limit: the write fails part-way.
    const std::string old = "ACKERASE 0\n";
    WriteText(UserFile(), old);
    // Forked so that the size limit, the ignored SIGXFSZ and the silenced stderr stay out of the
    // test process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // process, so WriteCFGFile must see the failure and return -1.
        signal(SIGXFSZ, SIG_IGN);
        // 64 bytes is less than the default option block alone, so the write always stops
        // part-way.
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        int fd = open("/dev/null", O_WRONLY);
        dup2(fd, 2);
        _exit(WriteCFGFile() == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
    EXPECT_EQ(ReadText(UserFile()), old);
    // The old file is intact and no temporary file is left beside it.
    EXPECT_EQ(FilesIn(home), std::vector<std::string>{".ortelcraft"});
}

TEST_F(ListFileTest, KillingTheWriterPartWayLeavesTheOldFile)
{
    // 50 device lines make the file larger than the 1024-byte limit set in the child.
    for (int i = 0; i < 50; ++i)
        AddDevice(NewDevice("device " + std::to_string(i), "10.0.0." + std::to_string(i)), false);
    ASSERT_EQ(WriteCFGFile(), 0);
    const std::string old = ReadText(UserFile());

    ProgramSettings().PrintCmd = "lpr -Pnew";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No core file is written when the child is killed.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // The default SIGXFSZ action stays in place here, so passing the limit kills the child in
        // the middle of writing.
        rlimit limit{1024, 1024};  // killed by SIGXFSZ in the middle of the write
        setrlimit(RLIMIT_FSIZE, &limit);
        WriteCFGFile();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadText(UserFile()), old);
    Reload();
    // The reload shows the old 50 devices and the old "lpr": nothing from the killed write reached
    // the list file.
    EXPECT_EQ(RootGroup->Devices.size(), 50u);
    EXPECT_EQ(ProgramSettings().PrintCmd, "lpr");
}

// Command templates and the external programs, with stub programs on PATH
// that record their arguments and descriptors, and with the real /bin/sh to
// check that the quoted command text says the same words.
#include "device/extcmd.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/patience.h"
#include "tests/support/program_state.h"
#include "util/settings.h"

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Builds an InfoStruct with only the address, name and password set. The password defaults to
// empty, so most cases need only two arguments.
InfoStruct Device(const std::string& address, const std::string& name, const std::string& password = "")
{
    InfoStruct d;
    d.IPAddress = address;
    d.Name = name;
    d.Password = password;
    return d;
}

// Each case checks one template two ways: ReplaceCmd gives the substituted text and ExpandCommand
// gives the argv words. Lower-case %a and %n insert values as upper-case ones do. %q, %x, a
// doubled % and a trailing lone % drop out. A password holding %P is not expanded again. Quotes
// stay in the text but leave the words. An unfinished single quote is closed in the text. A final
// & is dropped from the words.
TEST(ReplaceCmd, PlaceholdersAndDroppedPairs)
{
    InfoStruct d = Device("10.1.1.1", "gw", "se%Pcret");
    struct Case {
        const char* templ;
        const char* text;
        Words words;
    } cases[] = {
        {"%a-%n-%x%", "10.1.1.1-gw-", {"10.1.1.1-gw-"}},
        {"mon -add:%A:%P", "mon -add:10.1.1.1:se%Pcret", {"mon", "-add:10.1.1.1:se%Pcret"}},
        {"%%A %q%", "A ", {"A"}},
        {"xterm -T \"%N\" -e telnet %A", "xterm -T \"gw\" -e telnet 10.1.1.1",
         {"xterm", "-T", "gw", "-e", "telnet", "10.1.1.1"}},
        {"b 'openURL(http://%A/)'", "b 'openURL(http://10.1.1.1/)'", {"b", "openURL(http://10.1.1.1/)"}},
        {"b http://%A/ &", "b http://10.1.1.1/ &", {"b", "http://10.1.1.1/"}},
        {"  a   b\t", "  a   b\t", {"a", "b"}},
        {"a '' \"\" b", "a '' \"\" b", {"a", "", "", "b"}},
        {"a 'unfinished %n", "a 'unfinished gw'", {"a", "unfinished gw"}},
    };
    // SCOPED_TRACE names the failing template, because each case's checks share these two lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(ReplaceCmd(c.templ, d), c.text);
        EXPECT_EQ(ExpandCommand(c.templ, d).argv, c.words);
    }
    // background is set only when & is the last word, even with spaces after it. A quoted '&' or
    // an & in the middle of the text leaves it false.
    EXPECT_TRUE(ExpandCommand("b x &  ", d).background);
    EXPECT_FALSE(ExpandCommand("b '&'", d).background);
    EXPECT_FALSE(ExpandCommand("b & c", d).background);

    // Empty fields still give one empty word each, so the argv positions of later words do not
    // shift.
    InfoStruct unnamed;  // no address, no name, no password
    EXPECT_EQ(ExpandCommand("t %A %N %P", unnamed).argv, (Words{"t", "", "", ""}));
    // SplitCommandParts cuts only at ';'. It leaves placeholders unexpanded and keeps the empty
    // part between ";;".
    EXPECT_EQ(SplitCommandParts("a %A;b;;c"), (std::vector<std::string_view>{"a %A", "b", "", "c"}));
}

// Values that the shell would treat as syntax: separators, substitutions, quotes, backslashes,
// globs, tildes, a newline, redirection, comments and placeholder text. Several would create MARK
// in the shell's working directory if the shell ran them as commands, and the test checks for MARK
// at the end.
const char* const kHostile[] = {
    "",    " ",     ";",      "a;b",   "$(touch MARK)", "`touch MARK`", "'",  "\"", "\\", "*",
    "~",   "~root", "a\nb",   "%P",    "-rf",           "$HOME",        "&",  "|",  "#x", "a'b\"c\\d$e`f",
    "\t",  "!x",    "x=y",    "${IFS}", ">MARK",        "'\"'\"'",      "\\'", "%",
};

// The quoting contexts a value can land in: bare, double-quoted, single-quoted, glued to other
// text, after a backslash, inside an escaped quote, repeated, and after a $.
const char* const kTemplates[] = {
    "prog %N",        "prog \"%N\"",      "prog '%N'",       "prog x%Ny",         "prog \"a %N b\"",
    "prog 'a'%N\"b\"", "prog -T \"%N\" -e telnet %A", "prog -add:%A:%P", "prog \\%N", "prog \"\\%N\"",
    "prog a\\ b%N",   "prog \"x\\\"y%N\"", "prog 'it'\\''s %N'", "prog %N%N %P",    "prog \"$%N\"",
};

// Gives each test process its own directory under the temp path, named by pid. The shell runs
// there, so globs and redirections in the texts touch only that directory.
class ShellWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("ortel-sh-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The words that /bin/sh makes of each command text (one shell for all;
    // a byte 1 ends the words of each text).
    std::vector<Words> ShellSplit(const std::vector<std::string>& texts)
    {
        // The script starts with a cd into the test directory; exit 9 makes pclose report a
        // failure if the cd fails. Each text then goes through `set -- text`, so the shell does
        // its own splitting, quote removal and expansion, and printf writes each word followed by
        // a NUL.
        std::string script = "cd '" + dir_.string() + "' || exit 9\n";
        for (const std::string& text : texts)
            script += "set -- " + text + "\nprintf '%s\\0' \"$@\"; printf '\\1'\n";
        FILE* pipe = popen(script.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        std::string out;
        char buf[4096];
        std::size_t n;
        // Reads until EOF. A null pipe was already reported by the EXPECT above, and the loop is
        // skipped in that case.
        while (pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0)
            out.append(buf, n);
        EXPECT_EQ(pipe ? pclose(pipe) : -1, 0);
        // Each byte 1 closes one text's word list and opens the next, so one empty list is always
        // left over at the end. For the output "a\0b\0\1\1" of two texts, this gives
        // [[a,b],[],[]], and the pop at the end leaves [[a,b],[]].
        std::vector<Words> all(1);
        std::size_t at = 0;
        // The delimiter string is built with an explicit length of 2; as a plain C string it would
        // end at the NUL and hold no characters.
        for (std::size_t end; (end = out.find_first_of(std::string("\0\1", 2), at)) != std::string::npos;
             at = end + 1) {
            if (out[end] == '\1') {
                all.emplace_back();
                continue;
            }
            all.back().push_back(out.substr(at, end - at));
        }
        all.pop_back();
        return all;
    }

    fs::path dir_;
};

TEST_F(ShellWords, TheShellSplitsTheTextIntoTheSameWords)
{
    // With file1 present, a bare * reaching the shell would become the word "file1" and so differ
    // from ExpandCommand's "*".
    std::ofstream(dir_ / "file1");  // something for a pattern to find
    int checked = 0;
    for (const char* value : kHostile) {
        // The same value goes into address, name and password, so every placeholder in every
        // template carries it.
        InfoStruct d = Device(value, value, value);
        std::vector<std::string> texts;
        for (const char* templ : kTemplates)
            texts.push_back(ReplaceCmd(templ, d));
        std::vector<Words> shell = ShellSplit(texts);
        // A count mismatch means some text produced a stray or missing byte 1. Later indices would
        // then compare the wrong texts, so the test stops here.
        ASSERT_EQ(shell.size(), texts.size()) << "value [" << value << "]";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(std::string("template ") + kTemplates[i] + " value [" + value + "] text [" + texts[i] +
                         "]");
            EXPECT_EQ(shell[i], ExpandCommand(kTemplates[i], d).argv);
            ++checked;
        }
        // A bare, a quoted and a single-quoted value each stay one word.
        d.IPAddress = "10.0.0.1";
        EXPECT_EQ(ExpandCommand("prog %N \"%N\" '%N'", d).argv, (Words{"prog", value, value, value}));
    }
    // MARK exists only if some value's $(...), backticks or > redirection ran in the shell.
    EXPECT_FALSE(fs::exists(dir_ / "MARK"));
    // 28 values times 15 templates gives 420 checks; a smaller count means the inner loop was cut
    // short.
    EXPECT_EQ(checked, static_cast<int>(std::size(kHostile) * std::size(kTemplates)));
}

// ---- Programs ------------------------------------------------------------------

struct StubRun {
    // program is the log file's name up to its first dot, parent is the pid read from the first
    // line, fds are the descriptor numbers read after it, and args are the NUL-ended arguments.
    std::string program;
    pid_t parent = 0;
    std::vector<int> fds;
    Words args;
};

// Puts symlinks to ORTEL_CMDSTUB, named as the programs the commands call, in root_/bin. That
// directory goes first in PATH, and STUB_LOG points the stubs at root_/log, so each start leaves a
// record there.
class Commands : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        root_ = fs::temp_directory_path() / ("ortel-cmd-" + std::to_string(getpid()));
        // Clears anything left over under the same pid, because create_symlink fails if the link
        // already exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "log");
        for (const char* name : {"xterm", "kolbmonitor", "remote", "browser", "tool"})
            fs::create_symlink(ORTEL_CMDSTUB, root_ / "bin" / name);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // /usr/bin and /bin stay on PATH so the shell and system tools are still found after the
        // stubs.
        setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        setenv("STUB_LOG", (root_ / "log").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("STUB_LOG");
        fs::remove_all(root_);
        ProgramStateTest::TearDown();
    }

    // Writes "<program>.exit" into the log directory. The tests expect a stub of that name to exit
    // with this status, as ExitStatusOfAForegroundCommand shows with 5.
    void ExitStatus(const std::string& program, int status)
    {
        std::ofstream(root_ / "log" / (program + ".exit")) << status;
    }

    // Collects one StubRun per record file. Control files (.tmp, .exit, .sleep, .hold, .ended) are
    // matched anywhere in the name and skipped.
    std::vector<StubRun> Runs()
    {
        std::vector<StubRun> runs;
        for (const auto& entry : fs::directory_iterator(root_ / "log")) {
            std::string file = entry.path().filename();
            std::size_t dot = file.find('.');
            if (file.find(".tmp") != std::string::npos || file.find(".exit") != std::string::npos ||
                file.find(".sleep") != std::string::npos || file.find(".hold") != std::string::npos ||
                file.find(".ended") != std::string::npos)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string first, rest;
            std::getline(in, first);
            rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            StubRun run;
            run.program = file.substr(0, dot);
            std::istringstream numbers(first);
            numbers >> run.parent;
            for (int fd; numbers >> fd;)
                run.fds.push_back(fd);
            // Sorted so that a run's descriptors can be compared directly with {0, 1, 2}.
            std::sort(run.fds.begin(), run.fds.end());
            // Only NUL-terminated arguments are taken; any text after the last NUL is ignored.
            for (std::size_t at = 0, nul; (nul = rest.find('\0', at)) != std::string::npos; at = nul + 1)
                run.args.push_back(rest.substr(at, nul - at));
            runs.push_back(run);
        }
        return runs;
    }

    // Background programs write their record a moment later (a loaded
    // machine's moment: the common limit of the tests' waits).
    std::vector<StubRun> WaitForRuns(std::size_t count)
    {
        // Polls every 10 ms until count records appear or patience::LimitMs passes. It returns
        // whatever it found even if that is fewer, so callers ASSERT the size.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience::LimitMs());
        std::vector<StubRun> runs;
        while ((runs = Runs()).size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return runs;
    }

    // CheckOnAdd is 0 and Marked defaults to true, so the *Marked operations pick the device up.
    DevicePtr Add(const std::string& address, const std::string& name, bool marked = true)
    {
        DevicePtr d = CreateInfoStruct();
        d->IPAddress = address;
        d->Name = name;
        d->CheckOnAdd = 0;
        d->Marked = marked;
        AddDevice(d, false);
        return d;
    }

    fs::path root_;
    std::string oldPath_;
};

TEST_F(Commands, TelnetAndMonitorWithHostileValues)
{
    // One name that mixes a command separator, a path to MARK, both substitution forms, quotes, a
    // backslash, a glob, a tilde, a newline and an option-like -e. It must reach xterm as exactly
    // one argument.
    std::string name = "x; touch " + (root_ / "MARK").string() + " $(id) `id` 'q' \"d\" \\ * ~\n-e";
    DevicePtr d = Add("10.1.1.1", name);
    d->Password = "%P'$x \"";
    ProgramSettings().TelnetCommand = "xterm -T \"%N\" -e telnet %A";
    ProgramSettings().MonitorCommand = "kolbmonitor -add:%A:%P";
    StartTelnet(d);
    StartMonitor(d);
    std::vector<StubRun> runs = WaitForRuns(2);
    ASSERT_EQ(runs.size(), 2u);
    // Sorted in descending order of program name, so "xterm" comes before "kolbmonitor".
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.program > b.program; });
    EXPECT_EQ(runs[0].program, "xterm");
    EXPECT_EQ(runs[0].args, (Words{"-T", name, "-e", "telnet", "10.1.1.1"}));
    EXPECT_EQ(runs[1].program, "kolbmonitor");
    // The %P inside the password is not expanded again, and its quotes and $ pass through as they
    // are.
    EXPECT_EQ(runs[1].args, (Words{"-add:10.1.1.1:%P'$x \""}));
    for (const StubRun& run : runs)
        EXPECT_NE(run.parent, getpid()) << "a background program is not our child";
    EXPECT_FALSE(fs::exists(root_ / "MARK"));
}

// A device with a serial Port and no address gets no telnet, monitor or browser program. A fixed
// 200 ms wait is used because an absence cannot be polled for.
TEST_F(Commands, SerialDevicesGetNoProgram)
{
    DevicePtr d = CreateInfoStruct();
    d->Port = "/dev/ttyS0";
    d->Name = "serial";
    ProgramSettings().BrowserCommand = "remote %A";
    StartTelnet(d);
    StartMonitor(d);
    StartBrowser(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Runs().empty());
}

TEST_F(Commands, BrowserPartsUntilOneSucceeds)
{
    DevicePtr d = Add("10.2.2.2", "gw");
    // Two parts split at ';'. The second starts only if the first fails.
    ProgramSettings().BrowserCommand = "remote 'openURL(http://%A/)';browser http://%A/ &";
    StartBrowser(d);  // a browser runs: only the first part
    std::vector<StubRun> runs = WaitForRuns(1);
    // Waits a further 300 ms so that a late second part would still show up in the records.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "remote");
    EXPECT_EQ(runs[0].args, (Words{"openURL(http://10.2.2.2/)"}));
    EXPECT_NE(runs[0].parent, getpid());  // not waited for by the program

    // Empties the log so the next Runs sees only the new starts. This also removes any .exit file
    // written before.
    for (const auto& e : fs::directory_iterator(root_ / "log"))
        fs::remove(e.path());
    // With remote exiting 3, the browser part runs too, giving two records; the ascending sort
    // puts "browser" first.
    ExitStatus("remote", 3);  // no browser running
    StartBrowser(d);
    runs = WaitForRuns(2);
    ASSERT_EQ(runs.size(), 2u);
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.program < b.program; });
    EXPECT_EQ(runs[0].program, "browser");
    EXPECT_EQ(runs[0].args, (Words{"http://10.2.2.2/"}));

    // A first part whose program is missing counts as failed too.
    for (const auto& e : fs::directory_iterator(root_ / "log"))
        fs::remove(e.path());
    // The first part names a program not on PATH, so only the tool part leaves a record.
    ProgramSettings().BrowserCommand = "no-such-program-here %A;tool %A";
    StartBrowser(d);
    runs = WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "tool");
}

// A first part that stays open: the program goes on at once, the second part
// starts only after the first ended, and a second device's request runs
// meanwhile.
TEST_F(Commands, BrowserPartsRunWithoutHoldingTheProgram)
{
    Add("10.4.4.1", "one");
    Add("10.4.4.2", "two");
    ProgramSettings().BrowserCommand = "remote %A;browser %A";
    const fs::path hold = root_ / "log" / "remote.hold";
    // While remote.hold exists, the remote stubs stay running, and their ".ended" files appear
    // only after they finish.
    std::ofstream(hold).put('\n');  // the first parts stay until released
    // Exit 1 marks each first part as failed once it ends, so the browser part follows for both
    // devices.
    ExitStatus("remote", 1);
    BrowseMarked();
    auto ended = [this] {
        int count = 0;
        for (const auto& e : fs::directory_iterator(root_ / "log"))
            count += e.path().extension() == ".ended";
        return count;
    };
    // No .ended file yet shows BrowseMarked returned while both first parts were still held.
    EXPECT_EQ(ended(), 0) << "returned only after a first part ended";
    std::vector<StubRun> runs = WaitForRuns(2);
    ASSERT_EQ(runs.size(), 2u);
    for (const StubRun& run : runs)
        EXPECT_EQ(run.program, "remote") << "both first parts run side by side, nothing else yet";
    EXPECT_EQ(ended(), 0);
    fs::remove(hold);
    // After the release, the log holds 2 remote and 2 browser records, one browser run for each
    // address.
    runs = WaitForRuns(4);
    ASSERT_EQ(runs.size(), 4u);
    std::vector<std::string> browsed;
    for (const StubRun& run : runs)
        if (run.program == "browser")
            browsed.push_back(run.args.back());
    std::sort(browsed.begin(), browsed.end());
    EXPECT_EQ(browsed, (Words{"10.4.4.1", "10.4.4.2"}));
    // The processes in between were collected at once.
    int status = 0;
    // Here -1 means this process has no child left, so every intermediate process has already been
    // reaped.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}

TEST_F(Commands, ExitStatusOfAForegroundCommand)
{
    ExitStatus("tool", 5);
    // A foreground command returns the program's exit status; a program missing from PATH returns
    // 127.
    EXPECT_EQ(RunCommand({{"tool", "a"}, false}), 5);
    EXPECT_EQ(RunCommand({{"no-such-program-here"}, false}), 127);
    // A background start returns 0 without waiting, and an empty argv returns -1.
    EXPECT_EQ(RunCommand({{"tool"}, true}), 0);  // started, not waited for
    EXPECT_EQ(RunCommand({{}, false}), -1);
    // Waits for the two stub records before TearDown removes the log directory.
    WaitForRuns(2);
}

// Reads the numbers in /proc/self/fd, skipping the dot entries and the descriptor readdir itself
// uses. The list keeps readdir's order.
std::vector<int> OpenDescriptors()
{
    std::vector<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != dirfd(dir))
            fds.push_back(std::atoi(e->d_name));
    closedir(dir);
    return fds;
}

// The pipe and the socket are opened without close-on-exec, so only an explicit close in the child
// keeps them out of the started programs.
TEST_F(Commands, TwentyStartsLeaveNoZombieAndNoLeakedDescriptor)
{
    // Descriptors that a careless child would hand on: inheritable ones too.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    std::vector<int> before = OpenDescriptors();

    // 20 marked devices plus one unmarked, which TelnetMarked must skip.
    for (int i = 0; i < 20; ++i)
        Add("10.3.3." + std::to_string(i + 1), "dev" + std::to_string(i));
    Add("10.3.3.99", "unmarked", false);
    ProgramSettings().TelnetCommand = "xterm -T \"%N\" -e telnet %A";
    TelnetMarked();

    std::vector<StubRun> runs = WaitForRuns(20);
    ASSERT_EQ(runs.size(), 20u);
    std::vector<std::string> addresses;
    for (const StubRun& run : runs) {
        // Each xterm stub saw only descriptors 0, 1 and 2. The address, as the last argument,
        // labels a failure.
        EXPECT_EQ(run.fds, (std::vector<int>{0, 1, 2})) << run.args.back();
        addresses.push_back(run.args.back());
    }
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), "10.3.3.99"), 0);

    // No child is left to collect, so none can be a zombie.
    int status = 0;
    // errno is cleared so that ECHILD can only have come from this waitpid.
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // No start left a descriptor open in this process either.
    EXPECT_EQ(OpenDescriptors(), before);
    close(pipeFds[0]);
    close(pipeFds[1]);
    close(sock);
}

}  // namespace

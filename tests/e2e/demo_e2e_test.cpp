// make demo: its script (scripts/demo.sh, the program's folder, the share
// folder) builds its test LAN, starts the simulated devices and the
// program, whose search finds the factory-fresh sample and offers its setup
// wizard from the library beside the program; a double click on the first
// device opens its configuration dialog (after the demo's password when it
// is the A240).  Closing the main window ends the demo with status 0; that,
// a hangup of the demo's terminal and the program killed each leave no
// namespace, process or file behind.
#include "tests/e2e/program.h"

#include <fcntl.h>

#include <cerrno>
#include <functional>

namespace {

using namespace e2e;

std::string DemoScript, BinDir, ShareDir;

std::vector<std::string> Namespaces()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/run/netns", error))
        names.push_back(entry.path().filename().string());
    return names;
}

// The processes whose command line mentions the text.
std::vector<std::string> ProcessesWith(const std::string& text)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string cmdline = ReadFile(entry.path() / "cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find(text) != std::string::npos && entry.path().filename() != std::to_string(getpid()))
            found.push_back(entry.path().filename().string() + ": " + cmdline);
    }
    return found;
}

// One run of the demo script as a terminal runs a command: in a process
// group of its own, its output in a log file, with a TMPDIR of its own for
// the scratch files.
class DemoRun {
public:
    DemoRun()
        : tmp_(fs::temp_directory_path() / ("demo-test." + std::to_string(getpid()))),
          log_(tmp_.string() + ".log")
    {
        fs::remove_all(tmp_);
        fs::create_directories(tmp_);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            setenv("TMPDIR", tmp_.c_str(), 1);
            execl(DemoScript.c_str(), DemoScript.c_str(), BinDir.c_str(), ShareDir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ > 0)
            setpgid(pid_, pid_);  // whichever of the two runs first
    }
    ~DemoRun()
    {
        if (pid_ > 0 && Ended(0) < 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(tmp_);
        fs::remove(log_);
    }
    bool Started() const { return pid_ > 0; }
    pid_t Group() const { return pid_; }
    std::string Log() const { return ReadFile(log_); }
    const fs::path& Tmp() const { return tmp_; }
    // The exit status (128 + the signal for one that ended it), or -1 while
    // it still runs after ms.
    int Ended(int ms)
    {
        if (status_ >= 0)
            return status_;
        int status = 0;
        if (WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms))
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }
    // Its three simulated devices and its program are up, the program's
    // main window shown.
    bool Up(const e2e::Screen& screen)
    {
        return WaitForTop(screen, kMainTitle) &&
               WaitUntil([&] { return ProcessesWith(tmp_.string()).size() == 3 && ProgramPid() > 0; });
    }
    // The program of the demo (a process of its group), or -1.
    pid_t ProgramPid() const
    {
        const fs::path program = fs::canonical(ORTEL_PROGRAM);
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = std::stoi(name);
            std::error_code linkError;
            if (getpgid(pid) == pid_ && fs::read_symlink(entry.path() / "exe", linkError) == program)
                return pid;
        }
        return -1;
    }
    // Once it has ended: its namespaces, processes and scratch files gone.
    void ExpectNothingLeft() const
    {
        const std::string lanId = "ortel-" + std::to_string(pid_);
        for (const std::string& name : Namespaces())
            EXPECT_NE(name.rfind(lanId, 0), 0u) << "left behind: " << name;
        EXPECT_EQ(ProcessesWith(tmp_.string()), std::vector<std::string>{});
        EXPECT_TRUE(kill(-pid_, 0) != 0 && errno == ESRCH) << "a process of the demo's group still runs";
        EXPECT_TRUE(fs::is_empty(tmp_)) << "files left in " << tmp_;
    }

private:
    fs::path tmp_;
    std::string log_;
    pid_t pid_ = -1;
    int status_ = -1;
};

TEST(MakeDemo, RunsToItsWindowsAndLeavesNothingBehind)
{
    e2e::Screen screen;
    ASSERT_TRUE(screen.Open());
    DemoRun demo;
    ASSERT_TRUE(demo.Started());
    const std::string lanId = "ortel-" + std::to_string(demo.Group());

    Window main = WaitForTop(screen, kMainTitle);
    Window wizard = WaitForTop(screen, "Setup wizard for new-r3100");
    EXPECT_TRUE(main) << demo.Log();
    EXPECT_TRUE(wizard) << demo.Log();
    // The LAN of the demo is up while it runs.
    const std::vector<std::string> spaces = Namespaces();
    EXPECT_NE(std::find(spaces.begin(), spaces.end(), lanId + "-pc"), spaces.end());
    EXPECT_EQ(ProcessesWith(demo.Tmp().string()).size(), 3u);  // the three simulated devices

    AppResources texts;
    ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", texts));
    auto titled = [&](const std::string& start) {
        for (const std::string& title : screen.ShownTitles())
            if (title.rfind(start, 0) == 0)
                return screen.Top(title);
        return Window(0);
    };
    if (wizard) {
        screen.SendDelete(wizard);
        WaitUntil([&] { return !screen.Viewable(wizard); });
    }
    if (main) {
        menukeys::WaitStill(screen.display(), main);
        Xdotool({"mousemove", "--window", std::to_string(main), "60", "98", "click", "--repeat", "2", "--delay", "80",
                 "1"});
        const std::string configTitle = std::string(texts.conftitle) + " - ";
        Window dialog = 0, prompt = 0;
        WaitUntil([&] { return (dialog = titled(configTitle)) || (prompt = titled(texts.getpwdtitle)); });
        if (prompt) {
            FocusOn(prompt);
            Xdotool({"type", "--delay", "40", "demo"});
            Xdotool({"key", "Return"});
            WaitUntil([&] { return (dialog = titled(configTitle)) != 0; });
        }
        EXPECT_TRUE(dialog) << "no configuration dialog; shown: " << ::testing::PrintToString(screen.ShownTitles());
        if (dialog) {
            screen.SendDelete(dialog);
            WaitUntil([&] { return !screen.Viewable(dialog); });
        }
        screen.SendDelete(main);
    }
    int status = demo.Ended(30000);
    if (status < 0) {
        kill(demo.Group(), SIGTERM);
        status = demo.Ended(10000);
    }
    EXPECT_EQ(status, 0) << demo.Log();
    demo.ExpectNothingLeft();
    EXPECT_NE(demo.Log().find("password is \"demo\""), std::string::npos) << demo.Log();
}

// The demo ended by a signal: its terminal closes (its whole process group
// is hung up), or the program alone is killed by a signal it cannot catch.
TEST(MakeDemo, EndedBySignalLeavesNothingBehind)
{
    e2e::Screen screen;
    ASSERT_TRUE(screen.Open());
    struct Case {
        const char* what;
        std::function<pid_t(const DemoRun&)> target;
        int signal;
    };
    const Case cases[] = {
        {"hangup of the group", [](const DemoRun& demo) { return -demo.Group(); }, SIGHUP},
        {"the program killed", [](const DemoRun& demo) { return demo.ProgramPid(); }, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoRun demo;
        ASSERT_TRUE(demo.Started());
        ASSERT_TRUE(demo.Up(screen)) << demo.Log();
        const pid_t target = c.target(demo);
        ASSERT_TRUE(target > 1 || target < -1) << target;  // never all processes
        ASSERT_EQ(kill(target, c.signal), 0);
        EXPECT_GE(demo.Ended(30000), 0) << "the demo still runs";
        demo.ExpectNothingLeft();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DEMO-SCRIPT BINDIR SHAREDIR\n", argv[0]);
        return 2;
    }
    DemoScript = argv[1];
    BinDir = argv[2];
    ShareDir = argv[3];
    return RUN_ALL_TESTS();
}

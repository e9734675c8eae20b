// make demo: its script (scripts/demo.sh, the program's folder, the share
// folder) builds its test LAN, starts the simulated devices and the
// program, whose search finds the factory-fresh sample and offers its setup
// wizard from the library beside the program; a double click on the first
// device opens its configuration dialog (after the demo's password when it
// is the A240).  Closing the main window ends the demo with status 0; that,
// a hangup of the demo's terminal, a TERM, INT or HUP to the demo alone and
// the program killed each leave no namespace, process or file behind, and
// the next demo clears what a demo killed with KILL left.  The factory-fresh
// router moved by its setup wizard is not found again by a search.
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

// The processes of a process group, with their state and command.
std::vector<std::string> GroupProcesses(pid_t group)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string stat = ReadFile(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long parent = 0, pgrp = 0;
        if (fields >> state >> parent >> pgrp && pgrp == group)
            found.push_back(stat.substr(0, close + 1) + " " + state + " parent " + std::to_string(parent));
    }
    return found;
}

// One run of the demo script as a terminal runs a command: in a process
// group of its own, its output in a log file, with a TMPDIR of its own for
// the scratch files.  A command given runs in place of the program
// (ORTEL_DEMO_COMMAND).
class DemoRun {
public:
    explicit DemoRun(const std::string& command = "")
        : tmp_(fs::temp_directory_path() / ("demo-test." + std::to_string(getpid()) + "." + std::to_string(++runs_))),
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
            if (!command.empty())
                setenv("ORTEL_DEMO_COMMAND", command.c_str(), 1);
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
    // The processes that use its scratch folder: its simulated devices.
    std::vector<std::string> Processes() const { return ProcessesWith(tmp_.string() + "/"); }
    // A file of its scratch folder ("device1/config"), "" while there is none.
    std::string Scratch(const std::string& name) const
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(tmp_, error))
            if (entry.path().filename().string().rfind("ortelcraft-demo.", 0) == 0)
                return ReadFile(entry.path() / name);
        return "";
    }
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
        if (!WaitForTop(screen, kMainTitle)) {
            std::fprintf(stderr, "no main window; shown: %s\n", ::testing::PrintToString(screen.ShownTitles()).c_str());
            return false;
        }
        if (!WaitUntil([&] { return Processes().size() == 3 && ProgramPid() > 0; })) {
            std::fprintf(stderr, "devices %s, program %d\n", ::testing::PrintToString(Processes()).c_str(),
                         static_cast<int>(ProgramPid()));
            return false;
        }
        return true;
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
        EXPECT_EQ(Processes(), std::vector<std::string>{});
        EXPECT_TRUE(WaitUntil([&] { return kill(-pid_, 0) != 0 && errno == ESRCH; }))
            << "a process of the demo's group still runs: " << ::testing::PrintToString(GroupProcesses(pid_));
        EXPECT_TRUE(fs::is_empty(tmp_)) << "files left in " << tmp_;
    }

private:
    fs::path tmp_;
    std::string log_;
    pid_t pid_ = -1;
    int status_ = -1;
    static inline int runs_ = 0;
};

// Closes the demo's main window and answers the quit question, which the
// demo asks as the program does by default, with Return (its OK).
void CloseAndConfirm(const e2e::Screen& screen, Window main, const AppResources& texts)
{
    screen.SendDelete(main);
    if (Window question = WaitForTop(screen, texts.confirmtitle)) {
        menukeys::WaitStill(screen.display(), question, 300);
        Key(question, "Return");
    } else {
        ADD_FAILURE() << "no quit question";
    }
}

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
    EXPECT_EQ(demo.Processes().size(), 3u);  // the three simulated devices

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
        CloseAndConfirm(screen, main, texts);
    }
    int status = demo.Ended(patience::LimitMs());
    if (status < 0) {
        kill(demo.Group(), SIGTERM);
        status = demo.Ended(patience::LimitMs());
    }
    EXPECT_EQ(status, 0) << demo.Log();
    demo.ExpectNothingLeft();
    EXPECT_NE(demo.Log().find("password is \"demo\""), std::string::npos) << demo.Log();
}

// The demo ended by a signal: its terminal closes (its whole process group
// is hung up), the demo alone (its top process) gets a TERM, an INT or a
// HUP, or the program alone is killed by a signal it cannot catch.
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
        {"TERM to the demo", [](const DemoRun& demo) { return demo.Group(); }, SIGTERM},
        {"INT to the demo", [](const DemoRun& demo) { return demo.Group(); }, SIGINT},
        {"HUP to the demo", [](const DemoRun& demo) { return demo.Group(); }, SIGHUP},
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
        EXPECT_GE(demo.Ended(patience::LimitMs()), 0) << "the demo still runs";
        demo.ExpectNothingLeft();
    }
}

// A demo killed with KILL cannot clean up: the next demo removes its
// namespaces, the processes in them (its program and devices) and its
// scratch folder, and leaves a demo that runs alone.
TEST(MakeDemo, NextDemoClearsWhatAKilledOneLeft)
{
    e2e::Screen screen;
    ASSERT_TRUE(screen.Open());
    DemoRun killed;
    ASSERT_TRUE(killed.Started());
    ASSERT_TRUE(killed.Up(screen)) << killed.Log();
    DemoRun running("sleep 600");
    ASSERT_TRUE(running.Started());
    ASSERT_TRUE(WaitUntil([&] { return running.Processes().size() == 3; })) << running.Log();
    ASSERT_EQ(kill(killed.Group(), SIGKILL), 0);
    ASSERT_GE(killed.Ended(patience::LimitMs()), 0);

    DemoRun next;
    ASSERT_TRUE(next.Started());
    ASSERT_TRUE(next.Up(screen)) << next.Log();
    killed.ExpectNothingLeft();
    EXPECT_EQ(running.Processes().size(), 3u) << "a demo that runs was touched";
    EXPECT_LT(running.Ended(0), 0);
    for (DemoRun* demo : {&next, &running}) {
        ASSERT_EQ(kill(demo->Group(), SIGTERM), 0);
        EXPECT_GE(demo->Ended(patience::LimitMs()), 0);
        demo->ExpectNothingLeft();
    }
}

// The factory-fresh router given the address 192.0.2.101 by its setup
// wizard answers there alone: the search that follows finds no second
// device.  The program's list is kept when it ends.
TEST(MakeDemo, TheWizardsNewAddressIsTheOnlyOne)
{
    e2e::Screen screen;
    ASSERT_TRUE(screen.Open());
    AppResources texts;
    ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", texts));
    const fs::path list = fs::temp_directory_path() / ("demo-list." + std::to_string(getpid()));
    fs::remove(list);
    DemoRun demo(std::string("'") + ORTEL_PROGRAM + "' && cp \"$HOME/.ortelcraft\" '" + list.string() + "'");
    ASSERT_TRUE(demo.Started());
    Window wizard = WaitForTop(screen, "Setup wizard for new-r3100");
    ASSERT_TRUE(wizard) << demo.Log();
    // The wizard's pages in its 480 x 340 dialog, their entries under a line
    // of text: Return opens the first, the name stays, the address and
    // netmask are typed, no password.
    constexpr int kEntryX = 340, kFirstEntryY = 67, kSecondEntryY = 103, kForwX = 368, kButtonsY = 317;
    Key(wizard, "Return");
    ASSERT_TRUE(WaitUntil([&] { return screen.Top("Initial setup for new-r3100") != 0; })) << demo.Log();
    Shot(wizard, "demo-wizard-name");
    // Forward, until the next page is shown and still.
    auto forward = [&] { ClickAndSettle(screen, wizard, kForwX, kButtonsY); };
    forward();
    Retype(wizard, kEntryX, kFirstEntryY, "192.0.2.101");
    Retype(wizard, kEntryX, kSecondEntryY, "255.255.255.0");
    Shot(wizard, "demo-wizard-address");
    forward();
    forward();
    Click(wizard, kForwX, kButtonsY);  // Finish
    ASSERT_TRUE(WaitUntil([&] {
        if (Window ask = screen.Top(texts.acktitle)) {
            Shot(ask, "demo-wizard-ask");
            Key(ask, "Return");  // writing the configuration is asked first
        }
        return demo.Scratch("device1/config").find("192.0.2.101") != std::string::npos;
    })) << demo.Scratch("device1/log") << ::testing::PrintToString(screen.ShownTitles());
    ASSERT_TRUE(WaitUntil([&] { return !screen.Viewable(wizard); }));
    // The device is asked at its new address once the wizard has written.
    ASSERT_TRUE(WaitUntil([&] {
        const std::string log = demo.Scratch("device1/log");
        return log.find("sysinfo ok", log.find("writeconfig ok")) != std::string::npos;
    })) << demo.Scratch("device1/log");

    // Device > Search..., and its Search button.
    Window main = screen.Top(kMainTitle);
    ASSERT_TRUE(main);
    menukeys::WaitStill(screen.display(), main);
    ASSERT_EQ(ChooseByKeys(screen, main, 0, {"s"}), "");
    Window search = WaitForTop(screen, "Search for devices");
    ASSERT_TRUE(search);
    Key(search, "Return");
    // Nothing new is found, which a box says; a device that answered at
    // its old address as well would be added.
    Window result = WaitForTop(screen, texts.searchresulttitle);
    EXPECT_TRUE(result) << ::testing::PrintToString(screen.ShownTitles());
    if (result)
        Key(result, "Return");
    CloseAndConfirm(screen, main, texts);
    EXPECT_EQ(demo.Ended(patience::LimitMs()), 0) << demo.Log();
    demo.ExpectNothingLeft();

    const std::string written = ReadFile(list);
    fs::remove(list);
    int devices = 0;
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);)
        devices += line.rfind("Device ", 0) == 0;
    EXPECT_EQ(devices, 3) << written;
    EXPECT_NE(written.find("\"192.0.2.101\""), std::string::npos) << written;
    EXPECT_EQ(written.find("\"192.0.2.11\""), std::string::npos) << written;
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

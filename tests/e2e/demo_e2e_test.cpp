// make demo, once: its script (scripts/demo.sh, the program's folder, the
// share folder) builds its test LAN, starts the simulated devices and the
// program, whose search finds the factory-fresh sample and offers its setup
// wizard from the library beside the program; a double click on the first
// device opens its configuration dialog (after the demo's password when it
// is the A240).  Closing the main window ends the demo with status 0 and
// leaves no namespace, process or file behind.
#include "tests/e2e/program.h"

#include <fcntl.h>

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

TEST(MakeDemo, RunsToItsWindowsAndLeavesNothingBehind)
{
    e2e::Screen screen;
    ASSERT_TRUE(screen.Open());
    const fs::path tmp = fs::temp_directory_path() / ("demo-test." + std::to_string(getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const std::string log = (tmp.parent_path() / ("demo-test." + std::to_string(getpid()) + ".log")).string();

    pid_t demo = fork();
    if (demo == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        setenv("TMPDIR", tmp.c_str(), 1);
        execl(DemoScript.c_str(), DemoScript.c_str(), BinDir.c_str(), ShareDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(demo, 0);
    const std::string lanId = "ortel-" + std::to_string(demo);
    auto ended = [&](int ms) {
        int status = -1;
        bool done = WaitUntil([&] { return waitpid(demo, &status, WNOHANG) == demo; }, ms);
        return done ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) : -1;
    };

    Window main = WaitForTop(screen, kMainTitle, 30000);
    Window wizard = WaitForTop(screen, "Setup wizard for new-r3100", 30000);
    EXPECT_TRUE(main) << ReadFile(log);
    EXPECT_TRUE(wizard) << ReadFile(log);
    // The LAN of the demo is up while it runs.
    const std::vector<std::string> spaces = Namespaces();
    EXPECT_NE(std::find(spaces.begin(), spaces.end(), lanId + "-pc"), spaces.end());
    EXPECT_EQ(ProcessesWith(tmp.string()).size(), 3u);  // the three simulated devices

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
        WaitUntil([&] { return !screen.Viewable(wizard); }, 5000);
    }
    if (main) {
        menukeys::WaitStill(screen.display(), main);
        Xdotool({"mousemove", "--window", std::to_string(main), "60", "98", "click", "--repeat", "2", "--delay", "80",
                 "1"});
        const std::string configTitle = std::string(texts.conftitle) + " - ";
        Window dialog = 0, prompt = 0;
        WaitUntil([&] { return (dialog = titled(configTitle)) || (prompt = titled(texts.getpwdtitle)); }, 15000);
        if (prompt) {
            Xdotool({"windowfocus", "--sync", std::to_string(prompt)});
            Xdotool({"type", "--delay", "40", "demo"});
            Xdotool({"key", "Return"});
            WaitUntil([&] { return (dialog = titled(configTitle)) != 0; }, 15000);
        }
        EXPECT_TRUE(dialog) << "no configuration dialog; shown: " << ::testing::PrintToString(screen.ShownTitles());
        if (dialog) {
            screen.SendDelete(dialog);
            WaitUntil([&] { return !screen.Viewable(dialog); }, 5000);
        }
        screen.SendDelete(main);
    }
    int status = ended(30000);
    if (status < 0) {
        kill(demo, SIGTERM);
        status = ended(10000);
    }
    EXPECT_EQ(status, 0) << ReadFile(log);
    for (const std::string& name : Namespaces())
        EXPECT_NE(name.rfind(lanId, 0), 0u) << "left behind: " << name;
    EXPECT_EQ(ProcessesWith(tmp.string()), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(tmp)) << "files left in " << tmp;
    EXPECT_NE(ReadFile(log).find("password is \"demo\""), std::string::npos) << ReadFile(log);
    fs::remove_all(tmp);
    fs::remove(log);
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

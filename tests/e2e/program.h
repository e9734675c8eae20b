#pragma once
// The real program seen from outside, for the end-to-end tests: started
// with a temporary HOME on the test's display, its windows found by title,
// and driven with the window manager's close request, clicks and keys
// through xdotool.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <net/if.h>
#include <X11/Xutil.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/menukeys.h"
#include "tests/e2e/xwindows.h"
#include "tests/support/patience.h"
#include "tests/support/steady_cursor.h"
#include "util/resources.h"

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- Files ------------------------------------------------------------------------

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The value of an option line of a list file ("KEYWORD   value"), or "".
inline std::string OptionIn(const fs::path& file, const std::string& keyword)
{
    std::istringstream lines(ReadFile(file));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (words >> key >> value && key == keyword)
            return value;
    }
    return "";
}

// Runs the program with /etc under an overlay that holds the given system
// file, in a mount namespace of the child's own; false when the namespace
// cannot be made (no privilege).
inline std::function<bool()> WithSystemFile(const fs::path& scratch, const std::string& text)
{
    return [scratch, text] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        fs::create_directories(scratch);
        if (mount("none", scratch.c_str(), "tmpfs", 0, nullptr) != 0)
            return false;
        fs::create_directories(scratch / "upper");
        fs::create_directories(scratch / "work");
        WriteFile(scratch / "upper" / "ortelcraft", text);
        const std::string options = "lowerdir=/etc,upperdir=" + (scratch / "upper").string() +
                                    ",workdir=" + (scratch / "work").string();
        return mount("overlay", "/etc", "overlay", 0, options.c_str()) == 0;
    };
}

// ---- The display, seen from outside the program ------------------------------------

class Screen {
public:
    Screen() : d_(XOpenDisplay(nullptr)) { XSetErrorHandler(xwindows::IgnoreXError); }
    ~Screen()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    bool Open() const { return d_ != nullptr; }
    Display* display() const { return d_; }

    std::vector<Window> Children(Window w) const { return menukeys::ChildrenOf(d_, w); }
    XWindowAttributes Attributes(Window w) const
    {
        XWindowAttributes a{};
        if (!w || !XGetWindowAttributes(d_, w, &a))
            a = XWindowAttributes{};
        return a;
    }
    bool Viewable(Window w) const { return w && Attributes(w).map_state == IsViewable; }
    std::string Title(Window w) const { return xwindows::Title(d_, w); }
    // The titles of the viewable top-level windows.
    std::vector<std::string> ShownTitles() const
    {
        std::vector<std::string> titles;
        for (Window w : Children(DefaultRootWindow(d_)))
            if (Viewable(w))
                if (std::string t = Title(w); !t.empty())
                    titles.push_back(t);
        return titles;
    }
    // The viewable top-level window with that title, or 0.
    Window Top(const std::string& title) const
    {
        for (Window w : Children(DefaultRootWindow(d_)))
            if (Viewable(w) && Title(w) == title)
                return w;
        return 0;
    }
    // The viewable override-redirect window (a menu) with the most height.
    Window PoppedUpMenu() const
    {
        Window best = 0;
        int height = 0;
        for (Window w : Children(DefaultRootWindow(d_))) {
            XWindowAttributes a = Attributes(w);
            if (a.map_state == IsViewable && a.override_redirect && a.height > height && a.width > 20) {
                best = w;
                height = a.height;
            }
        }
        return best;
    }
    // Whether the window takes the window manager's close request.
    bool TakesDelete(Window w) const
    {
        Atom* protocols = nullptr;
        int count = 0;
        bool takes = false;
        if (w && XGetWMProtocols(d_, w, &protocols, &count)) {
            const Atom deleteWindow = XInternAtom(d_, "WM_DELETE_WINDOW", False);
            takes = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
            XFree(protocols);
        }
        return takes;
    }
    // Sends the close request once the window takes it.
    void SendDelete(Window w) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience::LimitMs());
        while (!TakesDelete(w) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        xwindows::SendDelete(d_, w);
    }
    void Resize(Window w, int width, int height) const
    {
        XResizeWindow(d_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(d_, False);
    }

private:
    Display* d_;
};

// xdotool with these arguments, ended when it takes longer than the common
// limit of waits.
inline int Xdotool(const std::vector<std::string>& args)
{
    return menukeys::Xdotool(args);
}

// Waits until done() holds: at most ms, the common limit of waits for a
// condition unless a test checks with a shorter time that something does
// not happen.
inline bool WaitUntil(const std::function<bool()>& done, int ms = patience::LimitMs())
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline void Click(Window w, int x, int y)
{
    Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y), "click", "1"});
}

// Clicks the window at x, y and waits for the click's effect: the window
// looks different (or is gone), and then stays still.  For a click that
// changes the window, such as a page's tab or a wizard's Forward, before
// the next click on what it shows.
inline bool ClickAndSettle(const Screen& screen, Window w, int x, int y)
{
    const std::string before = menukeys::WindowLook(screen.display(), w);
    Click(w, x, y);
    const bool changed = WaitUntil([&] { return menukeys::WindowLook(screen.display(), w) != before; });
    EXPECT_TRUE(changed) << "the click at " << x << "," << y << " changed nothing in window " << w;
    menukeys::WaitStill(screen.display(), w);
    return changed;
}

// Gives the window the keyboard focus, once it is mapped, and waits until
// it has it: the keys typed next reach it.  Records a test failure when the
// focus does not come.
inline bool FocusOn(Window w)
{
    XSetErrorHandler(xwindows::IgnoreXError);  // the window may go meanwhile
    Display* d = XOpenDisplay(nullptr);
    const bool mapped = d && WaitUntil([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    });
    if (d)
        XCloseDisplay(d);
    const bool focused = mapped && Xdotool({"windowfocus", "--sync", std::to_string(w)}) == 0;
    EXPECT_TRUE(focused) << "window " << w << (mapped ? " did not get the keyboard focus" : " did not show");
    return focused;
}

// Types the key into the window once it has the keyboard focus.
inline void Key(Window w, const std::string& key)
{
    FocusOn(w);
    Xdotool({"key", key});
}

// Clicks into an entry of the window, takes what it holds away (up to 20
// characters) and types text.
inline void Retype(Window w, int x, int y, const std::string& text)
{
    Click(w, x, y);
    FocusOn(w);
    Xdotool({"key", "--delay", "20", "End"});
    std::vector<std::string> keys = {"key", "--delay", "20"};
    keys.insert(keys.end(), 20, "BackSpace");
    Xdotool(keys);
    Xdotool({"type", "--delay", "40", text});
}

// How often part occurs in text.
inline int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The window as a PNG named name in $ORTEL_SCREENSHOTS (nothing when unset).
inline void Shot(Window w, const std::string& name)
{
    const char* dir = std::getenv("ORTEL_SCREENSHOTS");
    if (!dir || !w)
        return;
    fs::create_directories(dir);
    const std::string command =
        "import -window " + std::to_string(w) + " '" + (fs::path(dir) / (name + ".png")).string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "no screenshot %s\n", name.c_str());
}

// ---- One run of the program -------------------------------------------------------

class Program {
public:
    // captureStdout: standard output goes to stdout.txt in home (Stdout).
    // path: the program's PATH (a test may put stand-in commands first).
    // inChild: run in the child just before the program starts (another
    // uid, a mount namespace); a false result ends the child with 125.
    // environment: "NAME=value" settings that replace those above of the
    // same name (LANG) or are added to them.
    Program(const fs::path& home, bool withResources, bool captureStdout = false,
            const std::string& path = "/usr/bin:/bin", const std::function<bool()>& inChild = {},
            const std::vector<std::string>& environment = {})
    {
        errFile_ = home / "stderr.txt";
        if (captureStdout)
            outFile_ = home / "stdout.txt";
        std::vector<std::string> env = {
            "HOME=" + home.string(),
            "PATH=" + path,
            "LANG=C",
            // Only the resource file of the source tree, never an installed one.
            "XFILESEARCHPATH=/nonexistent/%N",
            // A text cursor that blinks never lets a window look settled.
            "XENVIRONMENT=" + SteadyCursorResources(),
        };
        if (const char* display = std::getenv("DISPLAY"))
            env.push_back(std::string("DISPLAY=") + display);
        if (withResources)
            env.push_back(std::string("XAPPLRESDIR=") + ORTEL_SHARE_DIR + "/");
        for (const std::string& setting : environment) {
            const std::string name = setting.substr(0, setting.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
            env.push_back(setting);
        }
        pid_ = fork();
        if (pid_ == 0) {
            FILE* err = std::freopen(errFile_.c_str(), "w", stderr);
            FILE* out = outFile_.empty() ? nullptr : std::freopen(outFile_.c_str(), "w", stdout);
            (void)err;
            (void)out;
            if (inChild && !inChild())
                _exit(125);
            if (chdir(home.c_str()) != 0)
                _exit(126);
            std::vector<char*> envp;
            for (std::string& e : env)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            char* argv[] = {const_cast<char*>(ORTEL_PROGRAM), nullptr};
            execve(ORTEL_PROGRAM, argv, envp.data());
            _exit(127);
        }
    }
    ~Program()
    {
        if (Running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Running()
    {
        if (exited_)
            return false;
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return !exited_;
    }
    // The exit status, or -1 when the program is still running after ms.
    int Wait(int ms = patience::LimitMs())
    {
        WaitUntil([&] { return !Running(); }, ms);
        return exited_ ? status_ : -1;
    }
    std::string Stderr() const { return ReadFile(errFile_); }
    std::string Stdout() const { return ReadFile(outFile_); }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
    fs::path errFile_;
    fs::path outFile_;
};

// ---- The main window's menus ----------------------------------------------------

// The form "Mainwindow" inside the application shell's window.
inline Window MainForm(const Screen& screen, Window shell)
{
    auto kids = screen.Children(shell);
    return kids.empty() ? 0 : kids.front();
}

// Opens the menu of the menu bar's entry at index (0 the leftmost: Device,
// Edit, View, Extras, Help) with a click; returns the menu's window, or 0.
// A key for the menu is best typed with ChooseByKeys: the menu shows before
// it takes keys.
inline Window OpenMenu(const Screen& screen, Window shell, std::size_t index)
{
    Window menubar = 0;
    for (Window w : screen.Children(MainForm(screen, shell)))
        if (screen.Attributes(w).y == 0)
            menubar = w;
    std::vector<std::pair<int, Window>> entries;
    for (Window w : screen.Children(menubar)) {
        XWindowAttributes a = screen.Attributes(w);
        if (a.map_state == IsViewable)
            entries.emplace_back(a.x, w);
    }
    std::sort(entries.begin(), entries.end());
    if (index >= entries.size())
        return 0;
    Click(entries[index].second, 5, 5);
    Window menu = 0;
    if (WaitUntil([&] { return (menu = screen.PoppedUpMenu()) != 0; }))
        WaitUntil([&] { return menukeys::FocusInMenu(screen.display()); });  // and it takes input
    return menu;
}

// Opens the menu of the menu bar's entry at index and types the keys into it
// (mnemonics, arrow keys, Return), each once the menu takes it; "" once the
// last has had its effect, else what went wrong.
inline std::string ChooseByKeys(const Screen& screen, Window shell, std::size_t index,
                                const std::vector<std::string>& keys)
{
    if (!OpenMenu(screen, shell, index))
        return "menu " + std::to_string(index) + " did not come up";
    return menukeys::TypeIntoMenu(screen.display(), keys);
}

// Waits until no menu is popped up (the one just chosen from is down and
// holds no grab): a menu opened next is the one clicked.
inline bool MenusDown(const Screen& screen)
{
    return WaitUntil([&] { return screen.PoppedUpMenu() == 0; });
}

// The program has handled every input it got before (its window shell,
// exposed, is drawn again: see xwindows::CaughtUp).  The sentinel of a
// check that an earlier input had no effect.
inline bool HandledSoFar(const Screen& screen, Window shell)
{
    const bool caughtUp = xwindows::CaughtUp(screen.display(), shell, patience::LimitMs());
    EXPECT_TRUE(caughtUp) << "window " << shell << " was not drawn again: the program did not catch up";
    return caughtUp;
}

// Chooses the last entry (Exit) of the Device menu with the mouse.
inline void ChooseExit(const Screen& screen, Window shell)
{
    Window menu = OpenMenu(screen, shell, 0);
    Window exit = 0;
    int bottom = -1;
    for (Window pane : screen.Children(menu))
        for (Window w : screen.Children(pane)) {
            XWindowAttributes a = screen.Attributes(w);
            if (a.map_state == IsViewable && a.y > bottom) {
                bottom = a.y;
                exit = w;
            }
        }
    if (exit)
        Click(exit, 10, 5);
}

// The viewable top-level window with that title once it shows, or 0 after
// ms milliseconds.
inline Window WaitForTop(const Screen& screen, const std::string& title, int ms = patience::LimitMs())
{
    Window w = 0;
    WaitUntil([&] { return (w = screen.Top(title)) != 0; }, ms);
    return w;
}

// ---- The fixture --------------------------------------------------------------------

inline constexpr const char* kMainTitle = "DRAV Ortelcraft";

// The names of the network interfaces of this namespace.
inline std::vector<std::string> InterfaceNames()
{
    std::vector<std::string> names;
    if (struct if_nameindex* list = if_nameindex()) {
        for (auto* i = list; i->if_index; ++i)
            names.emplace_back(i->if_name);
        if_freenameindex(list);
    }
    return names;
}

// A temporary HOME for each test (with the per-user file's path), the
// display, and the program's texts from the resource file of the source
// tree.  With loopbackOnly the test insists on a network namespace that
// holds the loopback alone.
class EndToEndTest : public ::testing::Test {
protected:
    explicit EndToEndTest(std::string prefix, bool loopbackOnly = true)
        : prefix_(std::move(prefix)), loopbackOnly_(loopbackOnly)
    {
    }
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", texts_));
    }
    void SetUp() override
    {
        // Nothing may leave this namespace.
        if (loopbackOnly_) {
            ASSERT_EQ(InterfaceNames(), std::vector<std::string>{"lo"}) << "not inside loopback-only.sh";
        }
        ASSERT_TRUE(screen_.Open());
        home_ = fs::temp_directory_path() / (prefix_ + "." + std::to_string(getpid()) + "." +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
        userFile_ = home_ / ".ortelcraft";
    }
    void TearDown() override { fs::remove_all(home_); }

    Window WaitForMain(Program& p)
    {
        Window w = 0;
        EXPECT_TRUE(WaitUntil([&] { return (w = screen_.Top(kMainTitle)) != 0 || !p.Running(); }))
            << "the main window did not show";
        return w;
    }
    Window WaitForBox(const char* title)
    {
        Window w = 0;
        EXPECT_TRUE(WaitUntil([&] { return (w = screen_.Top(title)) != 0; })) << title;
        return w;
    }
    // Edit > Mark all, then Device > Properties: the dialog with that
    // title once it shows, or 0.
    Window PropertiesOfAll(Window main, const std::string& title)
    {
        EXPECT_EQ(ChooseByKeys(screen_, main, 0, {"Right", "m"}), "") << "Right, Mark all";
        EXPECT_TRUE(MenusDown(screen_)) << "the menu stayed up";
        EXPECT_EQ(ChooseByKeys(screen_, main, 0, {"o"}), "") << "Properties";
        return WaitForBox(title.c_str());
    }

    inline static AppResources texts_;
    e2e::Screen screen_;
    fs::path home_;
    fs::path userFile_;

private:
    std::string prefix_;
    bool loopbackOnly_;
};

}  // namespace e2e

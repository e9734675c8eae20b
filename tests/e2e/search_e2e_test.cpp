// The real program's search at start, on a test LAN: with no device
// answering it shows no box; with three simulated devices (one of them
// unconfigured) it adds each once, says that the unconfigured one must be
// configured, and the devices are in the per-user file at exit; the next
// start finds nothing new and shows no box either.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/xwindows.h"
#include "tests/net/net_fixture.h"
#include "tests/support/patience.h"
#include "util/resources.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Within(int ms, const std::function<bool()>& done)
{
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); !done();) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The program, started in a home folder of its own; standard output and
// error go to files there.
class Launched {
public:
    explicit Launched(const testnet::TempDir& home) : home_(home)
    {
        pid_ = fork();
        if (pid_ != 0)
            return;
        if (!std::freopen((home / "out").c_str(), "w", stdout) || !std::freopen((home / "err").c_str(), "w", stderr) ||
            chdir(home.path().c_str()) != 0)
            _exit(126);
        std::string display = std::string("DISPLAY=") + (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        std::string homeVar = "HOME=" + home.path();
        std::string resources = std::string("XAPPLRESDIR=") + ORTEL_SHARE_DIR + "/";
        char* env[] = {display.data(), homeVar.data(), resources.data(), const_cast<char*>("LANG=C"),
                       const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("XENVIRONMENT=/nonexistent"),
                       nullptr};
        char* argv[] = {const_cast<char*>(ORTEL_PROGRAM), nullptr};
        execve(ORTEL_PROGRAM, argv, env);
        _exit(127);
    }
    ~Launched()
    {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Launched(const Launched&) = delete;
    Launched& operator=(const Launched&) = delete;

    bool Alive()
    {
        int status = 0;
        if (status_ < 0 && waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return status_ < 0;
    }
    int ExitStatus(int ms)
    {
        Within(ms, [&] { return !Alive(); });
        return status_;
    }
    std::string Out() const { return testnet::ReadAll(home_ / "out"); }
    std::string Err() const { return testnet::ReadAll(home_ / "err"); }

private:
    const testnet::TempDir& home_;
    pid_t pid_ = -1;
    int status_ = -1;
};

class StartupSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", texts_); }

    void SetUp() override
    {
        ORTEL_REQUIRE_LAN();
        ASSERT_EQ(testnet::TheLan()->devices.size(), 3u);
        display_ = XOpenDisplay(nullptr);
        ASSERT_TRUE(display_);
        XSetErrorHandler(xwindows::IgnoreXError);
    }
    void TearDown() override
    {
        if (display_)
            XCloseDisplay(display_);
    }

    // The titles of the viewable top-level windows (menus and tips, which
    // the window manager never sees, left out).
    std::vector<std::string> Shown()
    {
        std::vector<std::string> titles;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display_, kids[i], &a) && a.map_state == IsViewable && !a.override_redirect)
                    titles.push_back(xwindows::Title(display_, kids[i]));
            }
            if (kids)
                XFree(kids);
        }
        return titles;
    }
    bool IsShown(const std::string& title)
    {
        for (const std::string& t : Shown())
            if (t == title)
                return true;
        return false;
    }
    Window Top(const std::string& title)
    {
        Window found = 0;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n && !found; ++i)
                if (xwindows::Title(display_, kids[i]) == title)
                    found = kids[i];
            if (kids)
                XFree(kids);
        }
        return found;
    }

    // Starts the program, waits for the search at start (its wait box comes
    // and goes) and for the checks after it, then closes the main window.
    // Returns the titles of the windows shown when the search was over: once
    // those expected have shown, and a moment later for any other.
    std::vector<std::string> StartSearchAndQuit(const testnet::TempDir& home, const std::string& expectOut,
                                                const std::vector<std::string>& expectShown)
    {
        Launched run(home);
        EXPECT_TRUE(Within(patience::LimitMs(), [&] { return IsShown(kMain) || !run.Alive(); })) << run.Err();
        EXPECT_TRUE(Within(patience::LimitMs(), [&] { return IsShown(texts_.waittitle); })) << "the search's wait box";
        EXPECT_TRUE(Within(patience::LimitMs(), [&] { return !IsShown(texts_.waittitle); }));
        EXPECT_TRUE(Within(patience::LimitMs(), [&] { return run.Out() == expectOut; })) << run.Out();
        // The checks of new devices end with the last line; the boxes they
        // bring may come later, and a box that should not come would be up
        // (a box stays until it is answered) once the program has caught up.
        Within(patience::LimitMs(), [&] { return Shown() == expectShown; });
        EXPECT_TRUE(xwindows::CaughtUp(display_, Top(kMain), patience::LimitMs()))
            << "the program did not catch up";
        std::vector<std::string> shown = Shown();
        xwindows::SendDelete(display_, Top(kMain));
        EXPECT_EQ(run.ExitStatus(patience::LimitMs()), 0) << run.Err();
        EXPECT_EQ(run.Out(), expectOut);
        return shown;
    }

    static constexpr const char* kMain = "DRAV Ortelcraft";
    static inline AppResources texts_;
    Display* display_ = nullptr;
};

const std::vector<std::string> kMainOnly = {"DRAV Ortelcraft"};

TEST_F(StartupSearch, FindsTheDevicesOnceAndShowsNoBox)
{
    testnet::TempDir home;
    testnet::WriteAll(home / ".ortelcraft", "ACKQUIT 0\nLANSEARCHTIMEOUT 1\n");

    // Nobody answers: no box.
    EXPECT_EQ(StartSearchAndQuit(home, "", kMainOnly), kMainOnly);
    for (const auto& d : testnet::TheLan()->devices)
        EXPECT_EQ(testnet::ReadAll(home / ".ortelcraft").find(d.addr), std::string::npos);

    // Three devices, the third one unconfigured.
    testnet::TempDir states, files;
    testnet::WriteAll(files / "fresh", "device: SIMROUTER 100\r\nname: NEW\r\nip-address: 0.0.0.0\r\n"
                                       "intranet-address: 0.0.0.0\r\n");
    std::vector<std::unique_ptr<testnet::Server>> sims;
    int k = 0;
    for (const auto& d : testnet::TheLan()->devices) {
        std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", states / d.addr, "--ip", d.addr, "--bind", d.addr};
        if (++k == 3)
            cmd.insert(cmd.end(), {"--sysinfo", files / "fresh"});
        std::filesystem::create_directories(states / d.addr);
        sims.push_back(std::make_unique<testnet::Server>(d.ns, cmd));
        ASSERT_TRUE(sims.back()->WaitListening());
    }
    // The search shows no box; the unconfigured device goes to the setup
    // wizard, and as no wizard applies to its type, the wizard's box says so.
    const std::vector<std::string> withError = {"DRAV Ortelcraft", texts_.errortitle};
    EXPECT_EQ(StartSearchAndQuit(home, "Must configure device\n", withError), withError);
    std::string list = testnet::ReadAll(home / ".ortelcraft");
    for (const auto& d : testnet::TheLan()->devices)
        EXPECT_EQ(Occurrences(list, "\"" + d.addr + "\""), 1) << d.addr << " in\n" << list;

    // Started again: the devices are known, nothing is added, no box.
    EXPECT_EQ(StartSearchAndQuit(home, "", kMainOnly), kMainOnly);
    std::string again = testnet::ReadAll(home / ".ortelcraft");
    for (const auto& d : testnet::TheLan()->devices)
        EXPECT_EQ(Occurrences(again, "\"" + d.addr + "\""), 1) << d.addr << " in\n" << again;
}

}  // namespace

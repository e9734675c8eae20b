// The real program from start to end: started with a temporary HOME on the
// test's own Xvfb, inside a network namespace with nothing but the loopback
// (loopback-only.sh), and driven from outside like a user would: the window
// manager's close request, clicks and keys through xdotool.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/e2e/xwindows.h"
#include "util/help.h"
#include "util/format_check.h"
#include "util/resources.h"

namespace {

using namespace e2e;

// ---- The tests ----------------------------------------------------------------------

class Startup : public EndToEndTest {
protected:
    Startup() : EndToEndTest("startup_e2e") {}

    Window MainForm(Window shell) const { return e2e::MainForm(screen_, shell); }
    // The paned window is the form's largest child; the tree pane is its
    // first child.
    Window TreePane(Window shell) const
    {
        Window pan = 0;
        long area = 0;
        for (Window w : screen_.Children(MainForm(shell))) {
            XWindowAttributes a = screen_.Attributes(w);
            if (long(a.width) * a.height > area) {
                area = long(a.width) * a.height;
                pan = w;
            }
        }
        auto panes = screen_.Children(pan);
        return panes.empty() ? 0 : panes.front();
    }
    // The Help menu (the menu bar's rightmost entry) opened with a click;
    // its window, or 0.
    Window OpenHelpMenu(Window shell) { return OpenMenu(screen_, shell, 4); }
    // The viewable entry of a popped up menu nearest to its top or bottom.
    Window MenuEntry(Window menu, bool last)
    {
        Window found = 0;
        int best = last ? -1 : 1 << 30;
        for (Window pane : screen_.Children(menu))
            for (Window w : screen_.Children(pane)) {
                XWindowAttributes a = screen_.Attributes(w);
                if (a.map_state == IsViewable && (last ? a.y > best : a.y < best)) {
                    best = a.y;
                    found = w;
                }
            }
        return found;
    }

    // Chooses the last entry (Exit) of the Device menu with the mouse.
    void ChooseExit(Window shell) { e2e::ChooseExit(screen_, shell); }
    // The toggle "AckQuitButton": the only widget with a window of its own in
    // the quit box (the buttons of a message box are gadgets).
    Window AckQuitToggle(Window box) const
    {
        auto inner = screen_.Children(box);
        if (inner.empty())
            return 0;
        auto kids = screen_.Children(inner.front());
        return kids.size() == 1 ? kids.front() : 0;
    }

    // Help > Index chosen with the pointer, then a double click on the first
    // entry of the contents: the title of the window that shows the topic
    // ("" when none shows, as from an empty list), once the contents dialog
    // has gone.
    std::string OpenFirstHelpTopic(Window main)
    {
        Window menu = OpenHelpMenu(main);
        Window index = menu ? MenuEntry(menu, false) : 0;
        EXPECT_NE(index, 0u) << "no Help menu";
        if (!index)
            return "";
        Click(index, 10, 5);
        const std::string title = std::string(texts_.helptitle) + " - " + texts_.contentstring;
        Window help = WaitForBox(title.c_str());
        if (!help)
            return "";
        menukeys::WaitStill(screen_.display(), help);
        const std::vector<std::string> before = screen_.ShownTitles();
        // The first entry of the contents list, near the dialog's top left.
        Xdotool({"mousemove", "--window", std::to_string(help), "60", "44", "click", "--repeat", "2", "--delay",
                 "80", "1"});
        std::string topic;
        WaitUntil([&] {
            for (const std::string& t : screen_.ShownTitles())
                if (std::find(before.begin(), before.end(), t) == before.end())
                    topic = t;
            return !topic.empty();
        });
        EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(help); })) << "the contents stayed up";
        return topic;
    }

    // With the per-user file made a directory once the program has read it,
    // quits through the question's OK and returns the error box that the
    // failed write shows.
    Window SaveErrorBox(Program& p)
    {
        Window main = WaitForMain(p);
        if (!main)
            return 0;
        fs::create_directory(userFile_);  // the file cannot replace a directory
        screen_.SendDelete(main);
        Window box = WaitForBox(texts_.confirmtitle);
        if (!box)
            return 0;
        Key(box, "Return");
        return WaitForBox(texts_.errortitle);
    }
};

TEST_F(Startup, WithoutResourceFileExits255AndLeavesTheListFile)
{
    const std::string before = "ACKQUIT 0\nMAINWIDTH 640\n# left as it is\n";
    WriteFile(userFile_, before);
    fs::last_write_time(userFile_, fs::file_time_type::clock::now() - std::chrono::hours(1));
    auto stamp = fs::last_write_time(userFile_);

    Program p(home_, false);
    EXPECT_EQ(p.Wait(), 255);
    std::string err = p.Stderr();
    const std::string message = std::string(ORTEL_PROGRAM) + ": cannot find application resources\n";
    ASSERT_GE(err.size(), message.size()) << err;
    EXPECT_EQ(err.substr(err.size() - message.size()), message);
    EXPECT_EQ(ReadFile(userFile_), before);
    EXPECT_EQ(fs::last_write_time(userFile_), stamp);
    EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 2);  // + stderr.txt
}

TEST_F(Startup, CloseWithoutQuestionSavesTheWindowSize)
{
    WriteFile(userFile_, "ACKQUIT 0\nMAINWIDTH 640\nMAINHEIGHT 300\nAUTOSEARCH 0\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    WaitUntil([&] { return screen_.Attributes(main).width == 640 && screen_.Attributes(main).height == 300; });
    XWindowAttributes a = screen_.Attributes(main);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 300);

    // The user makes the window larger; the form follows the shell.
    screen_.Resize(main, 720, 380);
    ASSERT_TRUE(WaitUntil([&] {
        XWindowAttributes f = screen_.Attributes(MainForm(main));
        return f.width == 720 && f.height == 380;
    }));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(OptionIn(userFile_, "MAINWIDTH"), "720");
    EXPECT_EQ(OptionIn(userFile_, "MAINHEIGHT"), "380");
    EXPECT_EQ(OptionIn(userFile_, "ACKQUIT"), "0");
    EXPECT_EQ(fs::status(userFile_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The next start opens the main form at that size.
    Program again(home_, true);
    Window next = WaitForMain(again);
    ASSERT_TRUE(next);
    WaitUntil([&] { return screen_.Attributes(next).width == 720 && screen_.Attributes(next).height == 380; });
    EXPECT_EQ(screen_.Attributes(next).width, 720);
    EXPECT_EQ(screen_.Attributes(next).height, 380);
}

TEST_F(Startup, TickedToggleAndCancelTurnTheQuestionOff)
{
    Program p(home_, true);  // no list file: ACKQUIT is on
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    screen_.SendDelete(main);
    Window box = WaitForBox(texts_.confirmtitle);
    ASSERT_TRUE(box);
    Window toggle = AckQuitToggle(box);
    ASSERT_TRUE(toggle);
    Click(toggle, 8, 8);
    Key(box, "Escape");  // Cancel
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
    ASSERT_TRUE(HandledSoFar(screen_, main));
    ASSERT_TRUE(p.Running());
    EXPECT_FALSE(fs::exists(userFile_));

    // Exit now ends the program at once.
    ChooseExit(main);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_FALSE(screen_.Viewable(box));
    EXPECT_EQ(OptionIn(userFile_, "ACKQUIT"), "0");
}

TEST_F(Startup, CancelKeepsRunningAndOkQuitsAskingAgainNextTime)
{
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    screen_.SendDelete(main);
    Window box = WaitForBox(texts_.confirmtitle);
    ASSERT_TRUE(box);
    Key(box, "Escape");
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
    ASSERT_TRUE(HandledSoFar(screen_, main));
    ASSERT_TRUE(p.Running());

    ChooseExit(main);  // asks again
    box = WaitForBox(texts_.confirmtitle);
    ASSERT_TRUE(box);
    Key(box, "Return");  // OK, the toggle left unset
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(OptionIn(userFile_, "ACKQUIT"), "1");
}

TEST_F(Startup, TreeViewOptionShowsTheTreePane)
{
    for (int tree : {1, 0}) {
        SCOPED_TRACE(tree);
        WriteFile(userFile_, "ACKQUIT 0\nTREEVIEW " + std::to_string(tree) + "\n");
        Program p(home_, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main);
        if (tree) {
            ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(TreePane(main)); }));
            menukeys::WaitStill(screen_.display(), main);  // the panes settle
            int width = screen_.Attributes(TreePane(main)).width;
            EXPECT_GE(width, 50);
            // At most 150 pixels, or what the root name needs when that is
            // more ("DRAV Ortelcraft" whole takes some 170).
            EXPECT_LE(width, 200);
        } else {
            // The start-up's work is done before the program takes input;
            // the panes settle.
            ASSERT_TRUE(HandledSoFar(screen_, main));
            menukeys::WaitStill(screen_.display(), main);
            EXPECT_FALSE(screen_.Viewable(TreePane(main)));
        }
        screen_.SendDelete(main);
        EXPECT_EQ(p.Wait(), 0);
        EXPECT_EQ(OptionIn(userFile_, "TREEVIEW"), std::to_string(tree));
        // With the tree never shown, the width stays "as wide as the root
        // name needs", not the pane's first width.
        if (!tree) {
            EXPECT_EQ(OptionIn(userFile_, "TREEWIDTH"), "50");
        }
    }
}

// A device checked at start that does not answer: its error box comes up
// once the main window is up, and the program goes on without waiting for
// it to be answered.
TEST_F(Startup, DeviceThatDoesNotAnswerAtStart)
{
    // Nothing listens on the loopback's TFTP port in this namespace.
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\n"
                         "Device \"silent\" \"\" \"checked at start\" 1 \"127.0.0.2\" 1 1\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    Window error = WaitForBox(texts_.sysinffailtitle);
    ASSERT_TRUE(error);
    EXPECT_TRUE(screen_.Viewable(main));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_NE(ReadFile(userFile_).find("\"silent\""), std::string::npos);
}

// Ten listed devices to be checked at start that are switched off: one
// Cancel (Escape in the wait box) ends every check, and the main window
// takes input at once: Exit from the Device menu ends the program long
// before a check's time-out (30 s).  No box names a device then, and the
// devices stay listed.
TEST_F(Startup, OneCancelEndsTheStartupChecks)
{
    std::string list = "ACKQUIT 0\nAUTOSEARCH 0\n";
    for (int k = 1; k <= 10; ++k)
        list += "Device \"off" + std::to_string(k) + "\" \"\" \"switched off\" 1 \"127.0.0." + std::to_string(70 + k) +
                "\" 1 30\n";
    WriteFile(userFile_, list);
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    Window wait = WaitForBox(texts_.waittitle);
    ASSERT_TRUE(wait);
    Key(wait, "Escape");
    const auto cancelled = Clock::now();
    ChooseExit(main);
    const int status = p.Wait(15000);
    const double took = std::chrono::duration<double>(Clock::now() - cancelled).count();
    EXPECT_LT(took, 15.0);
    EXPECT_EQ(screen_.Top(texts_.sysinffailtitle), 0u);
    ASSERT_EQ(status, 0) << "Exit was not taken before a check's time-out";
    const std::string written = ReadFile(userFile_);
    for (int k = 1; k <= 10; ++k)
        EXPECT_NE(written.find("\"off" + std::to_string(k) + "\""), std::string::npos) << written;
}

// The Device menu's "Check all", chosen with the keyboard, reaches the
// device check of the real program: the silent device's check fails.
TEST_F(Startup, CheckAllFromTheDeviceMenuChecksTheDevices)
{
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\n"
                         "Device \"silent\" \"\" \"not checked at start\" 1 \"127.0.0.2\" 0 1\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    // The start-up's work (a check would be part of it) is done before the
    // program takes input.
    ASSERT_TRUE(HandledSoFar(screen_, main));
    EXPECT_EQ(screen_.Top(texts_.sysinffailtitle), 0u) << "checked at start";
    ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"a"}), "") << "Check all";
    EXPECT_TRUE(WaitForBox(texts_.sysinffailtitle));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
}

// Without the search, and with a search that finds nothing (there is no
// interface but the loopback here), no box comes up and nothing is added;
// the search's own wait box may show while it runs.
TEST_F(Startup, SearchAtStartShowsNoBoxWhenNothingIsFound)
{
    for (const char* options : {"AUTOSEARCH 0\n", "AUTOSEARCH 1\nSEARCHLAN 0\nSEARCHSERIAL 0\n",
                                "AUTOSEARCH 1\nSEARCHLAN 1\nSEARCHSERIAL 0\n"}) {
        SCOPED_TRACE(options);
        WriteFile(userFile_, std::string("ACKQUIT 0\n") + options);
        Program p(home_, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main);
        std::set<std::string> seen;
        auto note = [&] {
            for (const std::string& t : screen_.ShownTitles())
                seen.insert(t);
        };
        auto end = Clock::now() + std::chrono::milliseconds(1500);
        while (Clock::now() < end) {
            note();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A loaded machine may still run the search: it is over once its
        // wait box has gone, and what its end shows has shown once the
        // program has caught up.
        EXPECT_TRUE(WaitUntil([&] {
            note();
            return screen_.Top(texts_.waittitle) == 0;
        })) << "the search did not end";
        ASSERT_TRUE(HandledSoFar(screen_, main));
        note();
        seen.erase(kMainTitle);
        if (std::string(options).find("SEARCHLAN 1") != std::string::npos)
            seen.erase(texts_.waittitle);
        EXPECT_TRUE(seen.empty()) << *seen.begin();
        EXPECT_EQ(screen_.ShownTitles(), std::vector<std::string>{kMainTitle});
        // Nothing was found (there is nothing but the loopback), nothing added.
        screen_.SendDelete(main);
        EXPECT_EQ(p.Wait(), 0);
        EXPECT_EQ(ReadFile(userFile_).find("Device "), std::string::npos);
    }
}

// The Help menu's index entry opens the help dialog on the contents of the
// help file next to the program; a double click on the first entry shows
// that topic in the text dialog and hides the help dialog.
TEST_F(Startup, HelpIndexShowsTheContentsOfTheHelpFile)
{
    ASSERT_TRUE(LoadHelpFile((fs::path(ORTEL_PROGRAM).parent_path() / "ortelcraft.hlp.en").string()));
    ASSERT_FALSE(ContentLinks.empty());
    const std::string first = ContentLinks.front().Name;
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    EXPECT_EQ(OpenFirstHelpTopic(main), first);
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
}

// A user in a German locale: the help of the library folder in German where
// the folder has it, else the English one, also in place of a damaged German
// file; never an empty help viewer.  The German file present shows that the
// program took the language from the locale.
TEST_F(Startup, GermanUserGetsTheGermanHelpElseTheEnglish)
{
    const fs::path programDir = fs::path(ORTEL_PROGRAM).parent_path();
    const fs::path english = programDir / "ortelcraft.hlp.en";
    ASSERT_FALSE(fs::exists(programDir / "ortelcraft.hlp.de")) << "the build has a German help file now";
    ASSERT_TRUE(LoadHelpFile(english.string()));
    ASSERT_FALSE(ContentLinks.empty());
    const std::string englishFirst = ContentLinks.front().Name;
    ClearHelp();

    // Library folders of the test's own: the English help with a German one
    // built by the help compiler, and with a German one that is no help file.
    const fs::path german = home_ / "german", damaged = home_ / "damaged";
    for (const fs::path& folder : {german, damaged}) {
        fs::create_directories(folder);
        fs::copy_file(english, folder / "ortelcraft.hlp.en");
    }
    WriteFile(home_ / "de.txt", "@topic Start\n@contents Erste Schritte\nDas Programm sucht die Geraete im LAN.\n");
    const std::string helpc = std::string("'") + ORTEL_HELPC + "' '" + (home_ / "de.txt").string() + "' '" +
                              (german / "ortelcraft.hlp.de").string() + "'";
    ASSERT_EQ(std::system(helpc.c_str()), 0) << helpc;
    WriteFile(damaged / "ortelcraft.hlp.de", "Hilfe\n");

    struct Case {
        const char* what;
        std::string libPath;  // "": none, the folder beside the program
        std::string firstTopic;
    };
    const std::vector<Case> cases = {
        {"the program's own folder, English only", "", englishFirst},
        {"a folder with a German help file", german.string(), "Erste Schritte"},
        {"a folder with a damaged German help file", damaged.string(), englishFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string list = "ACKQUIT 0\nAUTOSEARCH 0\n";
        if (!c.libPath.empty())
            list += "LIBPATH \"" + c.libPath + "\"\n";
        WriteFile(userFile_, list);
        Program p(home_, true, false, "/usr/bin:/bin", {},
                  {"LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8", std::string("LOCPATH=") + ORTEL_LOCPATH});
        Window main = WaitForMain(p);
        ASSERT_TRUE(main) << p.Stderr();
        const std::string topic = OpenFirstHelpTopic(main);
        EXPECT_EQ(topic, c.firstTopic);
        if (Window shown = topic.empty() ? 0 : screen_.Top(topic); shown && c.libPath.empty())
            Shot(shown, "help-german-user");
        screen_.SendDelete(main);
        EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    }
}

TEST_F(Startup, UnwritableListFileCanBeRetried)
{
    Program p(home_, true);
    Window error = SaveErrorBox(p);
    ASSERT_TRUE(error);
    EXPECT_TRUE(p.Running());
    EXPECT_NE(p.Stderr().find(userFile_.string()), std::string::npos) << p.Stderr();

    // Still a directory: the box comes back.  Each failed write names the
    // file on the error output.
    const int failures = Count(p.Stderr(), userFile_.string());
    Key(error, "Return");
    EXPECT_TRUE(WaitUntil([&] { return Count(p.Stderr(), userFile_.string()) > failures; })) << p.Stderr();
    EXPECT_TRUE(p.Running());
    ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(error); }));

    fs::remove(userFile_);
    Key(error, "Return");  // Try again
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_TRUE(fs::is_regular_file(userFile_));
    EXPECT_EQ(OptionIn(userFile_, "ACKQUIT"), "1");
}

TEST_F(Startup, UnwritableListFileQuitWithoutSaving)
{
    Program p(home_, true);
    Window error = SaveErrorBox(p);
    ASSERT_TRUE(error);
    Key(error, "Escape");  // Quit without saving
    EXPECT_EQ(p.Wait(), 1);
    EXPECT_TRUE(fs::is_directory(userFile_));
}

// ---- List files that cannot be read, and the user's LIBPATH ------------------------

namespace {

// A device that takes requests on its TFTP port and never answers: the
// source ports of what reached it tell how many checks asked it.
class SilentDevice {
public:
    explicit SilentDevice(const char* address) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(69);
        bound_ = fd_ >= 0 && inet_pton(AF_INET, address, &a.sin_addr) == 1 &&
                 bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~SilentDevice()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Bound() const { return bound_; }
    // The number of checks (one socket each) that sent to it so far.
    std::size_t Checks()
    {
        char packet[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        while (recvfrom(fd_, packet, sizeof packet, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length) >= 0) {
            senders_.insert(ntohs(from.sin_port));
            length = sizeof from;
        }
        return senders_.size();
    }

private:
    int fd_;
    bool bound_ = false;
    std::set<int> senders_;
};

// The lines of a text that begin with one of the words.
std::multiset<std::string> LinesStartingWith(const std::string& text, std::initializer_list<const char*> words)
{
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char* word : words)
            if (line.rfind(word, 0) == 0)
                lines.insert(line);
    return lines;
}

}  // namespace

// Watches the program until its start-up checks are over: asked() holds
// (every silent device that is to be asked has been), then the "does not
// answer" box comes up, which the checks fill one after the other and show
// once the last has failed; then no wait box may be up.  The box's OK is
// clicked (at the middle of its lower edge), and the box must go.  shown
// gets the titles in the order they first showed.
void WaitForStartupChecks(const e2e::Screen& screen, Program& p, const std::function<bool()>& asked,
                          std::vector<std::string>& shown, const AppResources& texts, const std::string& shot)
{
    auto note = [&] {
        for (const std::string& title : screen.ShownTitles())
            if (std::find(shown.begin(), shown.end(), title) == shown.end())
                shown.push_back(title);
        return false;
    };
    EXPECT_TRUE(WaitUntil([&] { return note() || asked() || !p.Running(); })) << "not every device was asked";
    // The last check costs its time-out, and a loaded machine more: the box
    // is waited for, not a fixed time.
    EXPECT_TRUE(WaitUntil([&] { return note() || (screen.Top(texts.sysinffailtitle) && !screen.Top(texts.waittitle)); }))
        << "the checks did not end";
    ASSERT_TRUE(p.Running()) << p.Stderr();
    EXPECT_EQ(screen.Top(texts.waittitle), 0u) << "a check still runs";
    Window error = screen.Top(texts.sysinffailtitle);
    ASSERT_TRUE(error) << "no box for the devices that did not answer";
    Shot(error, shot);
    XWindowAttributes a = screen.Attributes(error);
    Click(error, a.width / 2, a.height - 30);
    EXPECT_TRUE(WaitUntil([&] { return !screen.Viewable(error); }));
}

// Devices of the per-user file and of the system file that are to be
// checked at start and do not answer: the main window shows first, each
// costs its time-out and one check, and their error box comes up; the
// program runs on and quits normally with the user's device line as it was.
TEST_F(Startup, SilentListedDevicesAreCheckedOnceTheWindowIsUp)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "no mount namespace for a system file of the test's own";
    SilentDevice mine("127.0.0.55"), shared("127.0.0.56");
    ASSERT_TRUE(mine.Bound() && shared.Bound());
    const std::string line = "Device \"mine\" \"\" \"switched off\" 1 \"127.0.0.55\" 1 3";
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\n" + line + "\n");
    Program p(home_, true, false, "/usr/bin:/bin",
              WithSystemFile(home_ / "etc-overlay", "Device \"shared\" \"\" \"\" 1 \"127.0.0.56\" 1 2\n"));
    std::vector<std::string> shown;
    WaitForStartupChecks(
        screen_, p, [&] { return mine.Checks() && shared.Checks(); }, shown, texts_, "startup_check_error");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), kMainTitle) << ::testing::PrintToString(shown);
    Window main = screen_.Top(kMainTitle);
    ASSERT_TRUE(main);
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    EXPECT_EQ(mine.Checks(), 1u);
    EXPECT_EQ(shared.Checks(), 1u);
    const std::string written = ReadFile(userFile_);
    EXPECT_EQ(LinesStartingWith(written, {"Device", "EditedDevice", "ErasedDevice"}),
              std::multiset<std::string>{line})
        << written;
}

// What the user kept of the system file's devices decides the checks at
// start: one the user erased is never asked, a readdressed one only at its
// new address, and the check flag is the one the user set.
TEST_F(Startup, StartupChecksFollowTheUsersChangesToSystemDevices)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "no mount namespace for a system file of the test's own";
    const std::string system = "Device \"gone\" \"\" \"\" 1 \"127.0.0.57\" 1 2\n"
                               "Device \"moved\" \"\" \"\" 1 \"127.0.0.58\" 1 2\n"
                               "Device \"quiet\" \"\" \"\" 1 \"127.0.0.60\" 1 2\n"
                               "Device \"asked\" \"\" \"\" 1 \"127.0.0.61\" 0 2\n";
    const std::vector<std::string> kept = {
        "EditedDevice \"moved\" 1 \"127.0.0.58\" \"moved\" \"\" \"\" 1 \"127.0.0.59\" 1 2",
        "EditedDevice \"quiet\" 1 \"127.0.0.60\" \"quiet\" \"\" \"\" 1 \"127.0.0.60\" 0 2",
        "EditedDevice \"asked\" 1 \"127.0.0.61\" \"asked\" \"\" \"\" 1 \"127.0.0.61\" 1 3",
        "ErasedDevice \"gone\" 1 \"127.0.0.57\"",
    };
    struct Case {
        const char* what;
        const char* address;
        std::size_t checks;
    };
    const Case cases[] = {
        {"erased by the user", "127.0.0.57", 0},
        {"the old address of a readdressed one", "127.0.0.58", 0},
        {"its new address", "127.0.0.59", 1},
        {"check turned off by the user", "127.0.0.60", 0},
        {"check turned on by the user", "127.0.0.61", 1},
    };
    std::vector<std::unique_ptr<SilentDevice>> devices;
    for (const Case& c : cases) {
        devices.push_back(std::make_unique<SilentDevice>(c.address));
        ASSERT_TRUE(devices.back()->Bound()) << c.address;
    }
    std::string user = "ACKQUIT 0\nAUTOSEARCH 0\n";
    for (const std::string& line : kept)
        user += line + "\n";
    WriteFile(userFile_, user);

    Program p(home_, true, false, "/usr/bin:/bin", WithSystemFile(home_ / "etc-overlay", system));
    std::vector<std::string> shown;
    WaitForStartupChecks(
        screen_, p, [&] { return devices[2]->Checks() && devices[4]->Checks(); }, shown, texts_,
        "startup_check_moved");
    EXPECT_EQ(shown.front(), kMainTitle) << ::testing::PrintToString(shown);
    Window main = screen_.Top(kMainTitle);
    ASSERT_TRUE(main) << p.Stderr();
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(devices[i]->Checks(), cases[i].checks) << cases[i].what << " (" << cases[i].address << ")";
    // The user's lines stay, written back with the place of their system
    // device (the first copy, in no group).
    std::multiset<std::string> placed;
    for (const std::string& line : kept)
        placed.insert(line + " 1");
    const std::string written = ReadFile(userFile_);
    EXPECT_EQ(LinesStartingWith(written, {"Device", "EditedDevice", "ErasedDevice"}), placed) << written;
}

// A per-user "file" that is no file (a FIFO, whose open for reading would
// wait for a writer, a folder, a socket): the program comes up, a box
// names it, and at the quit the path is as it was.
TEST_F(Startup, UserFileThatIsNoFileIsNamedWithoutAWait)
{
    int listening = -1;
    struct Case {
        const char* what;
        std::function<bool()> make;
        mode_t type;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return mkfifo(userFile_.c_str(), 0600) == 0; }, S_IFIFO},
        {"a folder", [&] { return fs::create_directory(userFile_); }, S_IFDIR},
        {"a socket",
         [&] {
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::snprintf(a.sun_path, sizeof a.sun_path, "%s", userFile_.c_str());
             listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             return listening >= 0 && bind(listening, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    listen(listening, 1) == 0;
         },
         S_IFSOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(userFile_);
        ASSERT_TRUE(c.make());
        struct stat before {};
        ASSERT_EQ(lstat(userFile_.c_str(), &before), 0);

        Program p(home_, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main) << "no main window: the program waits on " << c.what;
        Window box = WaitForBox(texts_.errortitle);
        ASSERT_TRUE(box);
        Shot(box, std::string("listfile_not_a_file_") + std::to_string(&c - cases));
        Key(box, "Return");
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
        screen_.SendDelete(main);
        Window question = WaitForBox(texts_.confirmtitle);  // the defaults: ACKQUIT 1
        ASSERT_TRUE(question);
        Key(question, "Return");
        EXPECT_EQ(p.Wait(), 0) << p.Stderr();

        struct stat after {};
        ASSERT_EQ(lstat(userFile_.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, c.type);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtime, before.st_mtime);
        if (c.type == S_IFDIR) {
            EXPECT_TRUE(fs::is_empty(userFile_));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 2);  // + stderr.txt
    }
    if (listening >= 0)
        close(listening);
}

// A per-user file the program cannot read (another owner's, as a run under
// sudo with HOME kept leaves it): a box names it, and after the quit it is
// byte for byte what it was.
TEST_F(Startup, UnreadableUserFileIsNamedAndLeftAsItWas)
{
    const std::string before = "ACKQUIT 0\nGroup \"Site\" 1 1 1\nDevice \"r1\" \"\" \"\" 1 \"10.0.0.1\" 0 3\n";
    WriteFile(userFile_, before);
    std::function<bool()> asAnother;
    if (geteuid() == 0) {
        // The home is the user's, the file root's own with mode 0600.
        const uid_t nobody = 65534;
        if (chown(home_.c_str(), nobody, nobody) != 0)
            GTEST_SKIP() << "no other uid to run as (a user namespace)";
        ASSERT_EQ(chmod(userFile_.c_str(), 0600), 0);
        asAnother = [nobody] { return setgid(nobody) == 0 && setuid(nobody) == 0; };
    } else {
        ASSERT_EQ(chmod(userFile_.c_str(), 0), 0);
    }
    struct stat old {};
    ASSERT_EQ(stat(userFile_.c_str(), &old), 0);

    Program p(home_, true, false, "/usr/bin:/bin", asAnother);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    Window box = WaitForBox(texts_.errortitle);
    ASSERT_TRUE(box);
    Shot(box, "listfile_unreadable");
    Key(box, "Return");
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));

    screen_.SendDelete(main);
    Window question = WaitForBox(texts_.confirmtitle);  // ACKQUIT 0 was not read
    ASSERT_TRUE(question);
    Key(question, "Return");
    EXPECT_EQ(p.Wait(), 0);

    ASSERT_EQ(chmod(userFile_.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(userFile_), before);
    struct stat now {};
    ASSERT_EQ(stat(userFile_.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 2);  // + stderr.txt
}

// The user's LIBPATH line survives a quit; a system file's is never copied.
TEST_F(Startup, UsersLibPathIsKeptAndTheSystemsNotCopied)
{
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nLIBPATH \"/opt/my ortel\"\n");
    {
        Program p(home_, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main);
        screen_.SendDelete(main);
        EXPECT_EQ(p.Wait(), 0);
    }
    const std::string kept = ReadFile(userFile_);
    EXPECT_NE(kept.find("\nLIBPATH              \"/opt/my ortel\"\n"), std::string::npos) << kept;
    EXPECT_EQ(OptionIn(userFile_, "ACKQUIT"), "0");

    if (geteuid() != 0)
        GTEST_SKIP() << "no mount namespace for a system file of the test's own";
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\n");
    Program p(home_, true, false, "/usr/bin:/bin",
              WithSystemFile(home_ / "etc-overlay", "LIBPATH /opt/system-lib\nPRINTCMD \"lpr -Psystem\"\n"));
    Window main = WaitForMain(p);
    ASSERT_TRUE(main) << p.Stderr();
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
    const std::string written = ReadFile(userFile_);
    EXPECT_NE(written.find("lpr -Psystem"), std::string::npos) << "the system file was not read:\n" << written;
    EXPECT_EQ(written.find("LIBPATH"), std::string::npos) << written;
}

// ---- The new-device and properties dialog ---------------------------------------------

// The Device menu's "New device..." (chosen by its mnemonic) opens the
// dialog; an address typed into it and Return add the device, which the list
// file holds at exit.
TEST_F(Startup, NewDeviceEntryAddsTheTypedDevice)
{
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"n"}), "") << "New device";
    Window dialog = WaitForBox(texts_.newdevtitle);
    ASSERT_TRUE(dialog);
    FocusOn(dialog);
    Xdotool({"type", "--delay", "5", "10.77.0.1"});  // the address field has the focus
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
    // Not checked (the toggle is off), the time-out as the dialog offers it.
    EXPECT_NE(ReadFile(userFile_).find("\"\" \"\" 1 \"10.77.0.1\" 0 10\n"), std::string::npos) << ReadFile(userFile_);
}

// "Mark all" from the Edit menu and the Device menu's "Properties..." open
// the properties of the marked device; the address changed there is in the
// list file at exit, with the rest of the device kept.
TEST_F(Startup, PropertiesEntryChangesTheMarkedDevice)
{
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\n"
                         "Device \"kept\" \"\" \"second floor\" 1 \"127.0.0.2\" 0 3\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    Window dialog = PropertiesOfAll(main, FormatText(texts_.proptitle, "kept"));
    ASSERT_TRUE(dialog);
    FocusOn(dialog);
    Xdotool({"key", "End"});
    Xdotool({"key", "--repeat", "9", "BackSpace"});
    Xdotool({"type", "--delay", "5", "127.0.0.9"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_NE(ReadFile(userFile_).find("Device \"kept\" \"\" \"second floor\" 1 \"127.0.0.9\" 0 3\n"),
              std::string::npos)
        << ReadFile(userFile_);
}

// ---- The group tree ---------------------------------------------------------------

// The tree's entries from outside: the container is the only window in the
// tree pane's clip window, its entries are rows of equal height, indented
// by 20 pixels a level (the entries are gadgets without windows of their
// own).
class GroupTreeE2E : public Startup {
protected:
    static Window Largest(const e2e::Screen& screen, Window parent)
    {
        Window best = 0;
        long area = -1;
        for (Window w : screen.Children(parent)) {
            XWindowAttributes a = screen.Attributes(w);
            if (a.map_state == IsViewable && long(a.width) * a.height > area) {
                area = long(a.width) * a.height;
                best = w;
            }
        }
        return best;
    }
    Window TreeWindow(Window main) const
    {
        Window clip = Largest(screen_, TreePane(main));
        auto kids = screen_.Children(clip);
        return kids.empty() ? 0 : kids.front();
    }
    // Clicks the entry in the given row (0: the root) at the given depth.
    void ClickEntry(Window tree, int rows, int row, int depth, int button)
    {
        int rowHeight = screen_.Attributes(tree).height / rows;
        Xdotool({"mousemove", "--window", std::to_string(tree), std::to_string(30 + 20 * depth),
                 std::to_string(row * rowHeight + rowHeight / 2), "click", std::to_string(button)});
    }
    // Button 3 on an entry, then the menu's button at the given place from
    // the top (0 the group's name, 1 the separator, then Add, Delete, Rename).
    void ChooseFromEntryMenu(Window tree, int rows, int row, int depth, int item)
    {
        ClickEntry(tree, rows, row, depth, 3);
        Window menu = 0;
        ASSERT_TRUE(WaitUntil([&] { return (menu = screen_.PoppedUpMenu()) != 0; }));
        std::vector<std::pair<int, Window>> items;
        for (Window pane : screen_.Children(menu))
            for (Window w : screen_.Children(pane))
                if (screen_.Viewable(w))
                    items.emplace_back(screen_.Attributes(w).y, w);
        std::sort(items.begin(), items.end());
        ASSERT_EQ(items.size(), 5u);
        menukeys::WaitStill(screen_.display(), menu);  // the menu settles
        Click(items[static_cast<std::size_t>(item)].second, 10, 5);
        ASSERT_TRUE(MenusDown(screen_));
    }
    // The first device row of the detail view: the topmost label below the
    // header in the view's leftmost column.
    Window FirstDetailRow(Window main) const
    {
        Window pan = Largest(screen_, MainForm(main));
        Window view = 0;
        for (Window pane : screen_.Children(pan))
            if (pane != TreePane(main) && screen_.Viewable(pane) && screen_.Attributes(pane).width > 100)
                view = pane;
        Window form = Largest(screen_, Largest(screen_, view));
        Window column = 0;
        int left = 1 << 30;
        for (Window w : screen_.Children(form))
            if (screen_.Viewable(w) && screen_.Attributes(w).x < left) {
                left = screen_.Attributes(w).x;
                column = w;
            }
        std::vector<std::pair<int, Window>> labels;
        for (Window w : screen_.Children(column)) {
            XWindowAttributes a = screen_.Attributes(w);
            if (a.map_state == IsViewable && a.height > 5)
                labels.emplace_back(a.y, w);
        }
        std::sort(labels.begin(), labels.end());
        return labels.size() > 1 ? labels[1].second : 0;
    }
    // The number of device rows in the detail view.
    int DetailRows(Window main) const
    {
        Window first = FirstDetailRow(main);
        if (!first)
            return 0;
        std::set<int> rows;  // a row may have more than one label
        for (Window w : screen_.Children(Parent(first))) {
            XWindowAttributes a = screen_.Attributes(w);
            if (a.map_state == IsViewable && a.height > 5)
                rows.insert(a.y);
        }
        return static_cast<int>(rows.size()) - 1;  // the header
    }
    Window Parent(Window w) const
    {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (XQueryTree(screen_.display(), w, &root, &parent, &kids, &n) && kids)
            XFree(kids);
        return parent;
    }
    // Waits for the tree pane, with the number of entries it should show.
    Window WaitForTree(Window main, int rows)
    {
        Window tree = 0;
        EXPECT_TRUE(WaitUntil([&] {
            return screen_.Viewable(TreePane(main)) && (tree = TreeWindow(main)) != 0 &&
                   screen_.Attributes(tree).height >= rows * 15;
        }));
        menukeys::WaitStill(screen_.display(), tree);
        return tree;
    }
    // The group and device lines of the per-user file, in order.
    std::vector<std::string> TreeLines() const
    {
        std::istringstream in(ReadFile(userFile_));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Group ", 0) == 0 || line.rfind("Device ", 0) == 0 ||
                line.rfind("ROOTGROUPEXPANDED", 0) == 0)
                lines.push_back(line.substr(0, line.rfind("Device ", 0) == 0 ? line.find(' ', 7) : line.size()));
        return lines;
    }
};

TEST_F(GroupTreeE2E, AddRenameDeleteAndCopyReachTheListFile)
{
    WriteFile(userFile_,
              "ACKQUIT 0\nAUTOSEARCH 0\nTREEVIEW 1\nMAINWIDTH 700\nMAINHEIGHT 500\n"
              "GROUP \"Head office\" 1 1 1\n"
              "DEVICE gw \"\" rack 1 127.0.0.1 0 3\n"
              "GROUP \"Floor 1\" 0 1 2\n"
              "GROUP Branches 0 1 1\n"
              "GROUP North 0 0 2\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(TreePane(main)) && TreeWindow(main); }));
    menukeys::WaitStill(screen_.display(), TreeWindow(main));
    Window tree = TreeWindow(main);
    // Rows: the root, Head office, Floor 1, Branches, North.
    ASSERT_GE(screen_.Attributes(tree).height, 5 * 15) << "five entries";

    // (The pane shows the first 100 pixels or so: no clicks on deeper rows.)
    ChooseFromEntryMenu(tree, 5, 4, 2, 2);  // Add below North
    ChooseFromEntryMenu(tree, 6, 1, 1, 2);  // Add below Head office
    // Rows: root, Head office, Floor 1, new, Branches, North, new.
    ChooseFromEntryMenu(tree, 7, 3, 2, 3);  // Delete Head office's new group
    ChooseFromEntryMenu(tree, 6, 4, 2, 4);  // Rename North
    Window rename = WaitForBox("Rename group");
    ASSERT_TRUE(rename);
    menukeys::WaitStill(screen_.display(), rename);
    Click(rename, 80, 12);  // into the name field along its top
    Key(rename, "End");
    Xdotool({"key", "--repeat", "20", "BackSpace"});
    Xdotool({"type", "Harbour"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(rename); }));

    // A real drag of gw's row onto Branches (row 3): a copy.
    Window row = FirstDetailRow(main);
    ASSERT_TRUE(row);
    int rowHeight = screen_.Attributes(tree).height / 6;
    Window child = 0;
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    XTranslateCoordinates(d, row, DefaultRootWindow(d), 8, 6, &fromX, &fromY, &child);
    XTranslateCoordinates(d, tree, DefaultRootWindow(d), 30 + 20, 3 * rowHeight + rowHeight / 2, &toX, &toY, &child);
    XCloseDisplay(d);
    std::vector<std::string> drag = {"mousemove", std::to_string(fromX), std::to_string(fromY), "sleep", "0.1",
                                     "mousedown", "2", "sleep", "0.1"};
    for (int step = 1; step <= 8; ++step)
        for (std::string a : {std::string("mousemove"), std::to_string(fromX + (toX - fromX) * step / 8),
                              std::to_string(fromY + (toY - fromY) * step / 8), std::string("sleep"), std::string("0.06")})
            drag.push_back(a);
    for (const char* a : {"sleep", "0.15", "mouseup", "2", "sleep", "0.3"})
        drag.emplace_back(a);
    Xdotool(drag);

    screen_.SendDelete(main);
    ASSERT_EQ(p.Wait(), 0) << p.Stderr();
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"ROOTGROUPEXPANDED 1",
                                                     "Group \"Head office\" 1 1 1",
                                                     "Device \"gw\"",
                                                     "Group \"Floor 1\" 0 0 2",
                                                     "Group \"Branches\" 0 1 1",
                                                     "Device \"gw\"",
                                                     "Group \"Harbour\" 0 1 2",
                                                     "Group \"New group\" 0 0 3"}))
        << ReadFile(userFile_);
}

// The same device under two groups of the system file (an overlay on /etc):
// what the user did to the copy in one group stays with that copy, and the
// other group keeps its own, through two restarts with the same output.
TEST_F(GroupTreeE2E, SystemDeviceListedTwiceKeepsEachCopyAsTheUserLeftIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "no mount namespace for a system file of the test's own";
    const std::string system = "Group \"A\" 0 1 1\nDevice \"twin\" \"\" \"sys\" 1 \"127.0.0.3\" 0 3\n"
                               "Group \"B\" 0 1 1\nDevice \"twin\" \"\" \"sys\" 1 \"127.0.0.3\" 0 3\n";
    struct Case {
        const char* what;
        int group;  // tree row: 1 A, 2 B
        bool erase;  // else the address changed in Properties
    };
    for (Case c : {Case{"edit in A", 1, false}, Case{"edit in B", 2, false}, Case{"erase in A", 1, true},
                   Case{"erase in B", 2, true}}) {
        SCOPED_TRACE(c.what);
        WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nACKERASE 0\nTREEVIEW 1\nMAINWIDTH 700\nMAINHEIGHT 500\n");
        const fs::path overlay = home_ / "etc-overlay";
        std::vector<std::string> written;
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(run);
            Program p(home_, true, false, "/usr/bin:/bin", WithSystemFile(overlay, system));
            Window main = WaitForMain(p);
            ASSERT_TRUE(main) << p.Stderr();
            Window tree = WaitForTree(main, 3);
            ASSERT_TRUE(tree);
            if (run == 0) {
                // The menu's click is handled after the entry's.
                ClickEntry(tree, 3, c.group, 1, 1);
                ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"Right", "m"}), "") << "Right, Mark all";
                ASSERT_TRUE(MenusDown(screen_)) << "the Device menu stayed up";
                if (c.erase) {
                    ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"r"}), "") << "Remove";
                    ASSERT_TRUE(WaitUntil([&] { return DetailRows(main) == 0; }));
                } else {
                    ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"o"}), "") << "Properties";
                    Window dialog = WaitForBox(FormatText(texts_.proptitle, "twin").c_str());
                    ASSERT_TRUE(dialog);
                    FocusOn(dialog);
                    Xdotool({"key", "End", "BackSpace"});
                    Xdotool({"type", std::to_string(5 + c.group)});
                    Xdotool({"key", "Return"});
                    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
                }
            } else {
                // Each group as the user left it; the same group current at the end.
                for (int group : {3 - c.group, c.group}) {
                    ClickEntry(tree, 3, group, 1, 1);
                    const int rows = c.erase && group == c.group ? 0 : 1;
                    EXPECT_TRUE(WaitUntil([&] { return DetailRows(main) == rows; }))
                        << "group row " << group << ": " << DetailRows(main) << " devices";
                }
            }
            screen_.SendDelete(main);
            ASSERT_EQ(p.Wait(), 0) << p.Stderr();
            written.push_back(ReadFile(userFile_));
        }
        const std::string group = c.group == 1 ? "A" : "B";
        const std::string line = c.erase ? "ErasedDevice \"twin\" 1 \"127.0.0.3\" 1 \"" + group + "\"\n"
                                         : "EditedDevice \"twin\" 1 \"127.0.0.3\" \"twin\" \"\" \"sys\" 1 \"127.0.0." +
                                               std::to_string(5 + c.group) + "\" 0 3 1 \"" + group + "\"\n";
        EXPECT_EQ(Count(written[0], line), 1) << written[0];
        EXPECT_EQ(written[1], written[0]);
        EXPECT_EQ(written[2], written[1]);
    }
}

}  // namespace

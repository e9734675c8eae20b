// The per-user list file from outside: two instances of the program with one
// HOME, and addresses and texts that must never reach a command as options.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/support/stub_record.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/resources.h"

namespace {

using namespace e2e;

class ListFileE2E : public EndToEndTest {
protected:
    ListFileE2E() : EndToEndTest("listfile_e2e") {}

    // The viewable main windows, in no particular order.
    std::vector<Window> MainWindows() const
    {
        std::vector<Window> found;
        for (Window w : screen_.Children(DefaultRootWindow(screen_.display())))
            if (screen_.Viewable(w) && screen_.Title(w) == kMainTitle)
                found.push_back(w);
        return found;
    }
    // The main window of a program started after those in others.
    Window WaitForNewMain(Program& p, const std::vector<Window>& others)
    {
        Window w = 0;
        EXPECT_TRUE(WaitUntil([&] {
            for (Window m : MainWindows())
                if (std::find(others.begin(), others.end(), m) == others.end())
                    w = m;
            return w != 0 || !p.Running();
        })) << "the main window did not show";
        return w;
    }
    // New device, an address typed, Return.
    void AddByHand(Window main, const std::string& address)
    {
        ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"n"}), "") << "New device";
        Window dialog = WaitForBox(texts_.newdevtitle);
        ASSERT_TRUE(dialog);
        FocusOn(dialog);
        Xdotool({"type", "--delay", "5", "--", address});
        Xdotool({"key", "Return"});
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    }
    // Ends the program with the window manager's close, answering the quit
    // question when there is one; the exit status.
    int Quit(Program& p, Window main)
    {
        screen_.SendDelete(main);
        Window question = 0;
        WaitUntil([&] { return !p.Running() || (question = screen_.Top(texts_.confirmtitle)) != 0; });
        if (question)
            Key(question, "Return");
        return p.Wait();
    }
    // Makes the test's home and per-user file another user's (nobody), for
    // a run of the program as that user; the setting of the child.
    std::function<bool()> AsNobody(bool& possible)
    {
        possible = geteuid() == 0 && chown(home_.c_str(), kNobody, kNobody) == 0;
        if (fs::exists(userFile_))
            possible = possible && chown(userFile_.c_str(), kNobody, kNobody) == 0;
        return [] { return setgid(kNobody) == 0 && setuid(kNobody) == 0; };
    }
    static constexpr uid_t kNobody = 65534;

    // The button of a message box that has a window of its own (the
    // "KeepButton"; the box's own buttons are gadgets), once it is mapped.
    Window OwnButton(Window box) const
    {
        Window button = 0;
        WaitUntil([&] {
            auto inner = screen_.Children(box);
            if (inner.empty())
                return false;
            for (Window w : screen_.Children(inner.front()))
                if (screen_.Viewable(w))
                    return (button = w) != 0;
            return false;
        });
        return button;
    }
};

// ---- Two instances with one HOME ------------------------------------------------------

// Each instance adds a device; the one that quits second finds the file
// changed and asks, naming it: Cancel goes back, "Keep the file" leaves the
// first one's list, "Save this list" writes its own.  In both orders nothing
// is lost that the user did not choose to give up.
TEST_F(ListFileE2E, SecondInstanceAsksBeforeWritingOverTheFirstsList)
{
    struct Case {
        const char* what;
        bool firstQuitsFirst;
        bool keep;  // "Keep the file", else "Save this list"
    };
    for (Case c : {Case{"first quits first, the second keeps the file", true, true},
                   Case{"second quits first, the first saves its list", false, false}}) {
        SCOPED_TRACE(c.what);
        WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nDevice \"both\" \"\" \"\" 1 \"127.0.0.10\" 0 3\n");
        Program one(home_, true);
        Window mainOne = WaitForNewMain(one, {});
        ASSERT_TRUE(mainOne);
        Program two(home_, true);
        Window mainTwo = WaitForNewMain(two, {mainOne});
        ASSERT_TRUE(mainTwo);
        // Side by side: without a window manager both come up at the top left.
        XMoveWindow(screen_.display(), mainTwo, 640, 0);
        XSync(screen_.display(), False);
        ASSERT_TRUE(WaitUntil([&] { return screen_.Attributes(mainTwo).x == 640; }));
        AddByHand(mainOne, "127.0.0.11");
        AddByHand(mainTwo, "127.0.0.12");

        Program& early = c.firstQuitsFirst ? one : two;
        Program& late = c.firstQuitsFirst ? two : one;
        const std::string earlyAddress = c.firstQuitsFirst ? "127.0.0.11" : "127.0.0.12";
        const std::string lateAddress = c.firstQuitsFirst ? "127.0.0.12" : "127.0.0.11";
        screen_.SendDelete(c.firstQuitsFirst ? mainOne : mainTwo);
        ASSERT_EQ(early.Wait(), 0) << early.Stderr() << ::testing::PrintToString(screen_.ShownTitles());
        const std::string earlyList = ReadFile(userFile_);
        ASSERT_NE(earlyList.find(earlyAddress), std::string::npos) << earlyList;

        Window lateMain = c.firstQuitsFirst ? mainTwo : mainOne;
        // Escape is Cancel, and so is Return (the keyboard starts on
        // Cancel): back to the program, nothing written.
        Window box = 0;
        for (const char* key : {"Escape", "Return"}) {
            SCOPED_TRACE(key);
            screen_.SendDelete(lateMain);
            box = WaitForBox(texts_.confirmtitle);
            ASSERT_TRUE(box);
            menukeys::WaitStill(screen_.display(), box, 300);
            Shot(box, "listfile_changed");
            Key(box, key);
            ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box) || !late.Running(); }));
            ASSERT_TRUE(late.Running());
            ASSERT_TRUE(HandledSoFar(screen_, lateMain));
            ASSERT_TRUE(late.Running());
            EXPECT_EQ(ReadFile(userFile_), earlyList);
        }

        screen_.SendDelete(lateMain);
        box = WaitForBox(texts_.confirmtitle);
        ASSERT_TRUE(box);
        menukeys::WaitStill(screen_.display(), box, 300);
        Window keep = OwnButton(box);
        ASSERT_TRUE(keep);
        const XWindowAttributes k = screen_.Attributes(keep);
        if (c.keep)
            Click(keep, k.width / 2, k.height / 2);
        else  // OK, the first button of the row
            Click(screen_.Children(box).front(), 30, k.y + k.height / 2);
        EXPECT_EQ(late.Wait(), 0) << late.Stderr();
        const std::string list = ReadFile(userFile_);
        if (c.keep) {
            EXPECT_EQ(list, earlyList);
        } else {
            EXPECT_NE(list.find(lateAddress), std::string::npos) << list;
            EXPECT_EQ(list.find(earlyAddress), std::string::npos) << list;
        }
        EXPECT_NE(list.find("127.0.0.10"), std::string::npos) << list;
    }
}

// While the program runs (as an ordinary user), another program rewrites
// the per-user file, removes it, or puts its own list there that this user
// cannot read: each time the quit asks, and "Keep the file" leaves the path
// exactly as the other program left it.
TEST_F(ListFileE2E, QuitAsksWhenTheFileWasChangedRemovedOrMadeUnreadable)
{
    enum What { kChanged, kRemoved, kUnreadable };
    for (What what : {kChanged, kRemoved, kUnreadable}) {
        SCOPED_TRACE(what);
        fs::remove_all(userFile_);
        WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nDevice \"mine\" \"\" \"\" 1 \"127.0.0.10\" 0 3\n");
        bool possible = false;
        auto asNobody = AsNobody(possible);
        if (!possible)
            GTEST_SKIP() << "no other user to run as";
        Program p(home_, true, false, "/usr/bin:/bin", asNobody);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main) << p.Stderr();

        const std::string theirs = "ACKQUIT 0\nDevice \"theirs\" \"\" \"\" 1 \"127.0.0.11\" 0 3\n";
        if (what == kChanged) {
            WriteFile(userFile_, theirs);
        } else if (what == kRemoved) {
            fs::remove(userFile_);
        } else {
            const fs::path temp = home_ / "theirs.tmp";
            WriteFile(temp, theirs);
            ASSERT_EQ(chmod(temp.c_str(), 0), 0);
            fs::rename(temp, userFile_);
        }
        struct stat before {};
        const bool there = lstat(userFile_.c_str(), &before) == 0;

        screen_.SendDelete(main);
        Window box = WaitForBox(texts_.confirmtitle);
        ASSERT_TRUE(box) << "no question: the file would be written over";
        if (what == kUnreadable)
            Shot(box, "listfile_unreadable_at_quit");
        Window keep = OwnButton(box);
        ASSERT_TRUE(keep);
        const XWindowAttributes k = screen_.Attributes(keep);
        Click(keep, k.width / 2, k.height / 2);
        EXPECT_EQ(p.Wait(), 0) << p.Stderr();

        struct stat after {};
        ASSERT_EQ(lstat(userFile_.c_str(), &after) == 0, there);
        if (there) {
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(ReadFile(userFile_), theirs);
        }
    }
}

// A per-user file that is a symbolic link, to a file or to one that is not
// there yet: after the quit the link is still a link, and the file it
// points to holds the list.
TEST_F(ListFileE2E, SymbolicLinkStaysALinkAndItsTargetGetsTheList)
{
    for (bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
        fs::remove_all(home_ / "dotfiles");
        fs::remove_all(userFile_);
        fs::create_directories(home_ / "dotfiles");
        const fs::path target = home_ / "dotfiles" / "ortelcraft";
        if (!dangling)
            WriteFile(target, "AUTOSEARCH 0\nDevice \"linked\" \"\" \"\" 1 \"127.0.0.12\" 0 3\n");
        fs::create_symlink("dotfiles/ortelcraft", userFile_);

        Program p(home_, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main) << p.Stderr();
        EXPECT_EQ(Quit(p, main), 0) << p.Stderr();

        ASSERT_TRUE(fs::is_symlink(userFile_)) << "the link was replaced by a file";
        EXPECT_EQ(fs::read_symlink(userFile_), "dotfiles/ortelcraft");
        ASSERT_TRUE(fs::is_regular_file(target));
        const std::string list = ReadFile(target);
        EXPECT_NE(list.find("\nACKQUIT "), std::string::npos) << list;
        if (!dangling) {
            EXPECT_NE(list.find("\"linked\" \"\" \"\" 1 \"127.0.0.12\" 0 3\n"), std::string::npos) << list;
        }
    }
}

// ---- Damaged and huge list files ---------------------------------------------------------

// List files that held names and descriptions far longer than X can draw,
// random bytes, nothing but bad lines, good and bad lines mixed, and a LAN
// device without an address: each time the main window comes up and the
// program quits with status 0; long values are written back whole, and
// every damaged file is kept byte for byte in the copy that a box names at
// start.  The options come from a system file of the test's own, so that
// a file of random bytes still quits without a question.
TEST_F(ListFileE2E, DamagedAndHugeListFilesStartAndLoseNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "no mount namespace for a system file of the test's own";
    const std::string longName(300000, 'a');
    const std::string longDescription(10000000, 'd');
    const std::string nameLine = "Device \"" + longName + "\" \"\" \"d\" 1 \"127.0.0.2\" 0 2\n";
    const std::string descriptionLine = "Device \"r\" \"\" \"" + longDescription + "\" 1 \"127.0.0.3\" 0 2\n";
    std::string randomBytes(2000000, '\0');
    std::mt19937 random(62);
    for (char& c : randomBytes)
        c = static_cast<char>(random() & 0xff);
    const std::string good = "Group \"Site\" 1 1 1\nDevice \"good\" \"\" \"\" 1 \"127.0.0.4\" 0 3\n";

    struct Case {
        const char* what;
        std::string user;                  // the per-user file
        std::string system;                // lines of the system file besides the options
        bool damaged;                      // a copy and a box
        std::vector<std::string> written;  // lines the file written at exit holds
        std::vector<std::string> gone;     // texts it does not hold
    };
    const Case cases[] = {
        {"a name of 300,000 characters", nameLine, "", false, {nameLine}, {}},
        {"a description of 10,000,000 characters", descriptionLine, "", false, {descriptionLine}, {}},
        {"both in the system file", "", nameLine + descriptionLine, false, {}, {}},
        {"random bytes", randomBytes, "", true, {"ROOTGROUPEXPANDED 1\n"}, {}},
        {"only bad lines",
         "Device \"short\" \"\" 1\nGroup \"deep\" 1 1 7\nTFTPSIZE 12a\nFUTUREOPTION 1\n", "", true,
         {"ROOTGROUPEXPANDED 1\n"}, {"short", "deep", "12a", "FUTUREOPTION"}},
        {"good and bad lines",
         good + "Device \"ctl\x01name\" \"\" \"\" 1 \"127.0.0.5\" 0 3\n" +
             "Device \"nul\" \"\" \"a" + std::string(1, '\0') + "b\" 1 \"127.0.0.6\" 0 3\n" +
             "Device \"timeout\" \"\" \"\" 1 \"127.0.0.7\" 0 0\n",
         "", true, {"Group \"Site\" 1 1 1\nDevice \"good\" \"\" \"\" 1 \"127.0.0.4\" 0 3\n"},
         {"127.0.0.5", "127.0.0.6", "127.0.0.7"}},
        {"a LAN device without an address", "Device \"x\" \"\" \"d\" 1 \"\" 0 2\n", "", true, {},
         {"\"x\" \"\" \"d\""}},
    };
    const fs::path copy = userFile_.string() + ".kept";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(userFile_);
        fs::remove(copy);
        if (!c.user.empty())
            WriteFile(userFile_, c.user);
        Program p(home_, true, false, "/usr/bin:/bin",
                  WithSystemFile(home_ / "etc-overlay", "ACKQUIT 0\nAUTOSEARCH 0\n" + c.system));
        Window main = WaitForMain(p);
        ASSERT_TRUE(main) << p.Stderr();
        if (c.damaged) {
            Window box = WaitForBox(texts_.errortitle);
            ASSERT_TRUE(box) << "the start does not say that lines are left out";
            if (&c == &cases[5])
                Shot(box, "listfile_lines_left_out");
            Key(box, "Return");
            ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
        }
        screen_.SendDelete(main);
        ASSERT_EQ(p.Wait(30000), 0) << p.Stderr().substr(0, 2000);

        const std::string written = ReadFile(userFile_);
        for (const std::string& line : c.written)
            EXPECT_NE(written.find(line), std::string::npos) << line.substr(0, 200);
        for (const std::string& text : c.gone)
            EXPECT_EQ(written.find(text), std::string::npos) << text;
        ASSERT_EQ(fs::exists(copy), c.damaged);
        if (c.damaged) {
            EXPECT_TRUE(ReadFile(copy) == c.user) << "the copy is not the file as it was";
            EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

// A name and a description far longer than X can draw in a field:
// Properties comes up with them cut (its title too), and OK without a
// change leaves the whole values in the file written at exit.
TEST_F(ListFileE2E, PropertiesOfHugeValuesComeUpAndKeepThemWhole)
{
    const std::string name(300000, 'n');
    const std::string description(1000000, 'd');
    const std::string line = "Device \"" + name + "\" \"\" \"" + description + "\" 1 \"127.0.0.14\" 0 3\n";
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\n" + line);
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    Window props = PropertiesOfAll(main, DisplayText(FormatText(texts_.proptitle, name.c_str())));
    ASSERT_TRUE(props) << p.Stderr().substr(0, 500);
    Shot(props, "properties_huge_values");
    Xdotool({"windowfocus", "--sync", std::to_string(props)});
    Xdotool({"key", "Return"});  // OK
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(props) || !p.Running(); }));
    ASSERT_TRUE(p.Running()) << p.Stderr().substr(0, 500);
    screen_.SendDelete(main);
    ASSERT_EQ(p.Wait(), 0) << p.Stderr().substr(0, 500);
    EXPECT_NE(ReadFile(userFile_).find(line), std::string::npos) << "the values were not kept whole";
}

// A system file that this user may not read is skipped as a missing one
// is: no box at start, and the user's own list is read and written.
TEST_F(ListFileE2E, UnreadableSystemFileIsSkippedWithoutABox)
{
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nDevice \"mine\" \"\" \"\" 1 \"127.0.0.13\" 0 3\n");
    bool possible = false;
    auto asNobody = AsNobody(possible);
    if (!possible)
        GTEST_SKIP() << "no other user to run as";
    auto system = WithSystemFile(home_ / "etc-overlay", "PRINTCMD \"lpr -Psystem\"\n");
    Program p(home_, true, false, "/usr/bin:/bin", [&] {
        return system() && chmod("/etc/ortelcraft", 0600) == 0 && asNobody();
    });
    Window main = WaitForMain(p);
    ASSERT_TRUE(main) << p.Stderr();
    // A menu that opens and closes: the start's work, and a box it made,
    // has been done and shown by then.
    ASSERT_TRUE(OpenMenu(screen_, main, 0));
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return !screen_.PoppedUpMenu(); }));
    EXPECT_EQ(screen_.Top(texts_.errortitle), 0u) << "a box for the system file";
    EXPECT_EQ(Quit(p, main), 0) << p.Stderr();
    EXPECT_NE(ReadFile(userFile_).find("\"mine\" \"\" \"\" 1 \"127.0.0.13\" 0 3\n"), std::string::npos);
}

// ---- Addresses and texts that could become options -----------------------------------

// Typed into New device and Properties: each refused address or description
// gets a box that names the field, and the dialog stays open.  From the list
// file such a device line is left out.  Telnet gets every address that is
// listed as one word that does not begin with "-".
TEST_F(ListFileE2E, HostileAddressesAndTextsAreRefusedAndTelnetGetsOneWord)
{
    fs::create_directories(home_ / "stub");
    fs::create_directories(home_ / "stublog");
    fs::create_symlink(ORTEL_CMDSTUB, home_ / "stub" / "terminal");
    const std::string env = "/usr/bin/env STUB_LOG=" + (home_ / "stublog").string() + " " + (home_ / "stub").string();
    const std::string listed = "ACKQUIT 0\nAUTOSEARCH 0\n"
                               "TELNETCOMMAND \"" + env + "/terminal -T \\\"%N\\\" -e telnet %A\"\n"
                               "Device \"-n evil\" \"\" \"a $(name); rm\" 1 \"127.0.0.20\" 0 3\n";
    // Lines that the reader leaves out.
    const std::vector<std::string> rejected = {
        "Device \"opt\" \"\" \"\" 1 \"-lroot\" 0 3\n",
        "Device \"help\" \"\" \"\" 1 \"--help\" 0 3\n",
        "Device \"split\" \"\" \"\" 1 \"127.0.0.21 -lroot\" 0 3\n",
        "Device \"tab\" \"\" \"\" 1 \"127.0.0.22\t-l\" 0 3\n",
        "Device \"ctl\" \"\" \"\" 1 \"127.0.0.23\x01\" 0 3\n",
        "Device \"serial\" \"\" \"\" 0 \"-o/dev/ttyS0\" 0 3\n",
    };
    std::string text = listed;
    for (const std::string& line : rejected)
        text += line;
    WriteFile(userFile_, text);
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    // The start says that lines are left out, and keeps them in a copy.
    Window leftOut = WaitForBox(texts_.errortitle);
    ASSERT_TRUE(leftOut);
    Key(leftOut, "Return");
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(leftOut); }));
    EXPECT_EQ(ReadFile(userFile_.string() + ".kept"), text);

    // New device: a table of refused entries, each followed by a box.
    struct Typed {
        const char* what;
        std::vector<std::vector<std::string>> keys;  // xdotool commands after the address field has the focus
        const char* message;
    };
    const std::vector<Typed> typed = {
        {"option", {{"type", "-lroot"}}, texts_.badipaddrmsg},
        {"long option", {{"type", "--help"}}, texts_.badipaddrmsg},
        {"blank", {{"type", "127.0.0.30 -x"}}, texts_.badipaddrmsg},
        {"control character", {{"type", "127.0.0.30"}, {"key", "ctrl+a"}}, texts_.badipaddrmsg},
    };
    ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"n"}), "") << "New device";
    Window dialog = WaitForBox(texts_.newdevtitle);
    ASSERT_TRUE(dialog);
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.what);
        FocusOn(dialog);
        for (const auto& command : t.keys) {
            std::vector<std::string> args = {command[0], "--delay", "5", "--"};
            args.insert(args.end(), command.begin() + 1, command.end());
            Xdotool(args);
        }
        Xdotool({"key", "Return"});
        Window box = WaitForBox(texts_.errortitle);
        ASSERT_TRUE(box);
        if (std::string(t.what) == "option")
            Shot(box, "newdev_bad_address");
        Key(box, "Return");
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
        EXPECT_TRUE(screen_.Viewable(dialog)) << "the dialog went";
        // Back into the address field, emptied.
        FocusOn(dialog);
        Xdotool({"key", "End"});
        std::vector<std::string> erase = {"key", "--delay", "5"};
        erase.insert(erase.end(), 20, "BackSpace");
        Xdotool(erase);
    }
    screen_.SendDelete(dialog);
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));

    // Properties of the listed device: an option for its address.
    Window props = PropertiesOfAll(main, FormatText(texts_.proptitle, "-n evil"));
    ASSERT_TRUE(props);
    FocusOn(props);
    Xdotool({"key", "End"});
    Xdotool({"key", "--repeat", "10", "BackSpace"});
    Xdotool({"type", "--delay", "5", "--", "-lroot"});
    Xdotool({"key", "Return"});
    Window box = WaitForBox(texts_.errortitle);
    ASSERT_TRUE(box);
    Key(box, "Return");
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
    EXPECT_TRUE(screen_.Viewable(props));
    screen_.SendDelete(props);  // Cancel: the address stays
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(props); }));

    // Telnet for the marked devices: the one listed device.
    ASSERT_EQ(ChooseByKeys(screen_, main, 3, {"t"}), "") << "Extras, Telnet";
    std::optional<std::vector<std::string>> args;
    ASSERT_TRUE(WaitUntil([&] { return (args = stubrecord::Arguments(home_ / "stublog", "terminal")).has_value(); }));
    EXPECT_EQ(*args, (std::vector<std::string>{"-T", "-n evil", "-e", "telnet", "127.0.0.20"}));

    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    const std::string written = ReadFile(userFile_);
    EXPECT_NE(written.find("\"-n evil\" \"\" \"a $(name); rm\" 1 \"127.0.0.20\" 0 3\n"), std::string::npos) << written;
    for (const char* name : {"opt", "help", "split", "tab", "ctl", "serial"})
        EXPECT_EQ(written.find(std::string("\"") + name + "\""), std::string::npos) << name << "\n" << written;
    EXPECT_EQ(written.find("127.0.0.30"), std::string::npos) << written;
}

}  // namespace

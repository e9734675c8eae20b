// The per-user list file from outside: two instances of the program with one
// HOME, and addresses and texts that must never reach a command as options.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program.h"
#include "util/format_check.h"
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
        Xdotool({"windowfocus", "--sync", std::to_string(dialog)});
        Xdotool({"type", "--delay", "5", "--", address});
        Xdotool({"key", "Return"});
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    }
    // The button of a message box that has a window of its own (the
    // "KeepButton"; the box's own buttons are gadgets).
    Window OwnButton(Window box) const
    {
        auto inner = screen_.Children(box);
        if (inner.empty())
            return 0;
        for (Window w : screen_.Children(inner.front()))
            if (screen_.Viewable(w))
                return w;
        return 0;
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
        ASSERT_EQ(early.Wait(), 0) << early.Stderr();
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
            menukeys::WaitStill(screen_.display(), box, 300, 3000);
            Shot(box, "listfile_changed");
            Key(box, key);
            ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box) || !late.Running(); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ASSERT_TRUE(late.Running());
            EXPECT_EQ(ReadFile(userFile_), earlyList);
        }

        screen_.SendDelete(lateMain);
        box = WaitForBox(texts_.confirmtitle);
        ASSERT_TRUE(box);
        menukeys::WaitStill(screen_.display(), box, 300, 3000);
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
        Xdotool({"windowfocus", "--sync", std::to_string(dialog)});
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
        Xdotool({"windowfocus", "--sync", std::to_string(dialog)});
        Xdotool({"key", "End"});
        std::vector<std::string> erase = {"key", "--delay", "5"};
        erase.insert(erase.end(), 20, "BackSpace");
        Xdotool(erase);
    }
    screen_.SendDelete(dialog);
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));

    // Properties of the listed device: an option for its address.
    ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"Right", "m"}), "") << "Right, Mark all";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(ChooseByKeys(screen_, main, 0, {"o"}), "") << "Properties";
    Window props = WaitForBox(FormatText(texts_.proptitle, "-n evil").c_str());
    ASSERT_TRUE(props);
    Xdotool({"windowfocus", "--sync", std::to_string(props)});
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
    std::vector<std::string> args;
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& entry : fs::directory_iterator(home_ / "stublog")) {
            const std::string file = entry.path().filename();
            if (file.rfind("terminal.", 0) != 0 || file.find(".tmp") != std::string::npos)
                continue;
            const std::string record = ReadFile(entry.path());
            const std::string rest = record.substr(record.find('\n') + 1);
            for (std::size_t at = 0, nul; (nul = rest.find('\0', at)) != std::string::npos; at = nul + 1)
                args.push_back(rest.substr(at, nul - at));
            return true;
        }
        return false;
    }));
    EXPECT_EQ(args, (std::vector<std::string>{"-T", "-n evil", "-e", "telnet", "127.0.0.20"}));

    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    const std::string written = ReadFile(userFile_);
    EXPECT_NE(written.find("\"-n evil\" \"\" \"a $(name); rm\" 1 \"127.0.0.20\" 0 3\n"), std::string::npos) << written;
    for (const char* name : {"opt", "help", "split", "tab", "ctl", "serial"})
        EXPECT_EQ(written.find(std::string("\"") + name + "\""), std::string::npos) << name << "\n" << written;
    EXPECT_EQ(written.find("127.0.0.30"), std::string::npos) << written;
}

}  // namespace

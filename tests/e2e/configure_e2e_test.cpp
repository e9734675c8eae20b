// The real program configuring simulated devices on a test LAN, driven from
// outside with xdotool: the search at start finds the device, a double click
// opens its configuration dialog, OK writes exactly what ortel-probe
// configure makes of the device's configuration and the user's change, a
// changed password is confirmed and carried, Cancel writes nothing, and the
// marked-device queue opens one dialog per device.  Typed numbers stop at
// 32 bits, and Restore from a missing file says so without the type
// question.  A table then invokes every main-window entry whose operation
// exists and looks for its effect.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/menukeys.h"
#include "tests/e2e/program.h"
#include "tests/e2e/xwindows.h"
#include "tests/net/net_fixture.h"
#include "tests/net/served.h"
#include "util/resources.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

const std::string Data = ORTEL_TEST_DATA;

using e2e::Program;
using e2e::ClickAndSettle;
using e2e::FocusOn;
using e2e::WaitUntil;

// Runs a program with these words, without a shell; gives its exit status
// and fills out with its standard output when asked.
int RunWords(const Strings& words, std::string* out = nullptr)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        menukeys::ExecWords(words);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Xdotool(const Strings& args)
{
    menukeys::Xdotool(args);
}

using e2e::Count;

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// ---- The display, seen from outside the program --------------------------------------

// The shared view of the display, with the lookups these tests make.
class Screen : public e2e::Screen {
public:
    // The viewable top-level windows with that title (menus and tips left out).
    std::vector<Window> Tops(const std::string& title) const
    {
        std::vector<Window> found;
        for (Window w : Children(DefaultRootWindow(display())))
            if (Viewable(w) && !Attributes(w).override_redirect && Title(w) == title)
                found.push_back(w);
        return found;
    }
    Window Top(const std::string& title) const
    {
        auto found = Tops(title);
        return found.empty() ? 0 : found.front();
    }
    Strings Titles() const
    {
        Strings titles;
        for (Window w : Children(DefaultRootWindow(display())))
            if (Viewable(w) && !Attributes(w).override_redirect)
                titles.push_back(Title(w));
        return titles;
    }
    // The window's pixels, to see that something on it changed.
    std::string Pixels(Window w) const { return menukeys::WindowLook(display(), w); }
    void Close(Window w) const { SendDelete(w); }
};

void Click(Window w, int x, int y, int times = 1)
{
    Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y), "click", "--repeat",
             std::to_string(times), "--delay", "80", "1"});
}

// Focuses the window and types keys into it.
void Keys(Window w, const Strings& keys)
{
    FocusOn(w);
    Strings args = {"key", "--delay", "40"};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdotool(args);
}

void Type(Window w, const std::string& text)
{
    FocusOn(w);
    Xdotool({"type", "--delay", "40", text});
}

// ---- The fixture -------------------------------------------------------------------

constexpr const char* kMainTitle = "DRAV Ortelcraft";

// Where things are in the windows at their default sizes: the first row of
// the detail view in the main window, and in the 460 x 550 configuration
// dialog its buttons and the entries of its first page.
constexpr int kFirstRowX = 60, kFirstRowY = 98;
constexpr int kOkX = 285, kCancelX = 400, kButtonsY = 526;
constexpr int kEntryX = 300, kLocationY = 327, kPasswordY = 395;
// The entries of the numbers fixture's page, and the file name entry of the
// 350 x 340 file dialog.
constexpr int kPlainY = 126, kLeaseY = 160, kNegatedY = 194;
// The entries of a page below the section buttons (the first two), and the
// third section's button.
constexpr int kDateY = 103, kTimeY = 134;
constexpr int kThirdSectionX = 165, kSectionsY = 66;
constexpr int kFileNameX = 150, kFileNameY = 285;

// The menu bar's entries and the symbol bar's buttons, left to right.
enum Menu { DeviceMenu, EditMenu, ViewMenu, ExtrasMenu, HelpMenu };
enum Symbol {
    SymNew, SymSearch, SymDelete, SymCheck, SymCheckAll, SymConfig, SymAssist, SymMonitor, SymSaveConf, SymLoadConf,
    SymUpload, SymOptions, SymHelp
};

class ConfigureE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", texts_)); }

    void SetUp() override
    {
        ORTEL_REQUIRE_LAN();
        ASSERT_GE(testnet::TheLan()->devices.size(), 3u);
        ASSERT_TRUE(screen_.display());
        fs::copy_file(Data + "/dsc/router-full.DSC", lib_ / "router-full.DSC");
        fs::copy_file(Data + "/wizdev/lib/setup.WIZ", lib_ / "setup.WIZ");  // a wizard for Assist
        // Stand-ins for the terminal, the monitoring tool and the browser:
        // each notes its words.
        fs::create_directories(bin_);
        const std::string stub = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> " + runs_ + "\n";
        for (const char* name : {"telnet-stub", "monitor-stub", "firefox"}) {
            testnet::WriteAll(bin_ + "/" + name, stub);
            chmod((bin_ + "/" + name).c_str(), 0755);
        }
    }

    std::string Addr(int k) const { return testnet::TheLan()->devices[k - 1].addr; }

    // The device's own files: its system information (name and
    // configuration status given) and its configuration, with its address
    // in place of the fixture's so that the write keeps the address.
    std::string Sysinfo(int k, const std::string& name, int status) const
    {
        std::string text = testnet::ReadAll(Data + "/sysinfo/r4100-dial.txt");
        text = Replaced(text, "ip-address: 192.168.10.1\n", "ip-address: " + Addr(k) + "\n");
        text = Replaced(text, "name: gw-berlin\n", "name: " + name + "\n");
        return Replaced(text, "config-status: 65\n", "config-status: " + std::to_string(status) + "\n");
    }
    std::string SysinfoFile(int k) const { return files_ / ("sysinfo" + std::to_string(k)); }
    std::string ConfigFile(int k) const { return files_ / ("config" + std::to_string(k)); }
    std::string State(int k) const { return states_ / std::to_string(k); }

    // config: the fixture the device's configuration starts from;
    // systemLines: lines that follow its system values (1.1.x).
    void StartDevice(int k, const std::string& name, int status, const Strings& extra = {},
                     const std::string& config = "router-full", const std::string& systemLines = "")
    {
        testnet::WriteAll(SysinfoFile(k), Sysinfo(k, name, status));
        std::string text = Replaced(testnet::ReadAll(Data + "/cfg/" + config + ".cfg"), "1.2.1 = 192.168.10.1\r\n",
                                    "1.2.1 = " + Addr(k) + "\r\n");
        if (!systemLines.empty())
            text = Replaced(text, "  1.1.9 = ABCD-1234\r\n", "  1.1.9 = ABCD-1234\r\n" + systemLines);
        testnet::WriteAll(ConfigFile(k), text);
        fs::create_directories(State(k));
        Strings cmd = {ORTEL_DEVSIM, "--state", State(k), "--ip", Addr(k), "--bind", Addr(k),
                       "--sysinfo", SysinfoFile(k), "--config", ConfigFile(k)};
        cmd.insert(cmd.end(), extra.begin(), extra.end());
        sims_[k] = std::make_unique<testnet::Server>(testnet::TheLan()->devices[k - 1].ns, cmd);
        ASSERT_TRUE(sims_[k]->WaitListening());
    }
    std::string Log(int k) const { return testnet::ReadAll(State(k) + "/log"); }
    std::string Written(int k) const { return testnet::ReadAll(State(k) + "/config"); }
    bool Logged(int k, const std::string& line, int times = 1) const { return Count(Log(k), line + "\n") >= times; }
    // The sentinel of a check that the program sent device k nothing.
    void ServedSoFar(int k)
    {
        testnet::ServedSoFar(Addr(k), [&] { return Log(k); });
    }

    // What ortel-probe configure writes for device k's configuration with
    // these changes.
    std::string Probe(int k, const Strings& sets = {}) const
    {
        Strings words = {ORTEL_PROBE, "configure", "--libpath", lib_.path(), "--sysinfo", SysinfoFile(k),
                         "--config", ConfigFile(k), "--userlevel", "1"};
        for (const std::string& s : sets)
            words.insert(words.end(), {"--set", s});
        std::string out;
        EXPECT_EQ(RunWords(words, &out), 0);
        return out;
    }

    void WriteOptions(const std::string& lines)
    {
        // Writes go out unasked unless a test's lines say otherwise.
        testnet::WriteAll(home_ / ".ortelcraft", "WARNSIMPLE 0\nUSERLEVEL 1\nLANSEARCHTIMEOUT 1\nACKWRITECONF 0\nLIBPATH " +
                                                     lib_.path() + "\n" + lines);
    }
    std::string ListFile() const { return testnet::ReadAll(home_ / ".ortelcraft"); }
    // Starts the program; returns once its main window shows and has
    // settled (laid out, filled and drawn), so that clicks find its parts.
    std::unique_ptr<Program> Start()
    {
        auto p = std::make_unique<Program>(home_.path(), true, false, bin_ + ":/usr/bin:/bin");
        EXPECT_TRUE(WaitUntil([&] { return Main() || !p->Running(); })) << p->Stderr();
        if (Window main = Main())
            menukeys::WaitStill(screen_.display(), main);
        return p;
    }
    Window Main() const { return screen_.Top(kMainTitle); }
    // Waits for the search at start to be over: its wait box, up for the
    // whole search time, comes once the main window is up (later on a
    // loaded machine) and then goes.
    void SearchOver()
    {
        WaitUntil([&] { return screen_.Top(texts_.waittitle) != 0; });
        EXPECT_TRUE(WaitUntil([&] { return screen_.Top(texts_.waittitle) == 0; }));
    }
    void Quit(Program& p)
    {
        screen_.Close(Main());
        EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    }

    // Numeric entries without a range, with FACTOR 1 (a sign allowed), 60
    // and -1, in place of the full description.
    void UseNumbersDescription()
    {
        fs::remove(lib_ / "router-full.DSC");
        testnet::WriteAll(lib_ / "numbers.DSC",
                          "VERSION \"ORTEL R4100 4.2\"\n"
                          "SECTION \"Numbers\"\n"
                          "ENTRYFIELD_TEXT 1.1.1\n   DESCRIPTION \"Device name\"\n   MAX_LEN 31\n"
                          "ENTRYFIELD_NUMERIC 1.1.7\n   DESCRIPTION \"Plain number\"\n   ADD_TO_CHARSET \"-\"\n"
                          "ENTRYFIELD_NUMERIC 1.1.10\n   DESCRIPTION \"Lease time\"\n   UNIT \"min\"\n   FACTOR 60\n"
                          "ENTRYFIELD_NUMERIC 1.1.11\n   DESCRIPTION \"Negated number\"\n   FACTOR -1\n");
    }

    // Device 1 with the numbers description, its system values followed by
    // these lines, and the program started with these options once the
    // search at start has found it.
    std::unique_ptr<Program> StartWithNumbers(const std::string& systemLines, const std::string& options)
    {
        UseNumbersDescription();
        StartDevice(1, "gw-berlin", 0x41, {}, "router-full", systemLines);
        WriteOptions(options);
        auto p = Start();
        EXPECT_TRUE(Main());
        SearchOver();
        EXPECT_TRUE(WaitUntil([&] { return Logged(1, "sysinfo ok"); })) << Log(1);
        return p;
    }

    std::string DialogTitle(const std::string& name) const { return std::string(texts_.conftitle) + " - " + name; }
    Window WaitFor(const std::string& title, int ms = patience::LimitMs())
    {
        Window w = 0;
        EXPECT_TRUE(WaitUntil([&] { return (w = screen_.Top(title)) != 0; }, ms)) << title;
        return w;
    }
    Window OpenByDoubleClick(const std::string& title)
    {
        Click(Main(), kFirstRowX, kFirstRowY, 2);
        return WaitFor(title);
    }
    // Once the search at start has found device 1: its dialog, read.
    Window OpenFirstFound(const std::string& name)
    {
        SearchOver();
        EXPECT_TRUE(WaitUntil([&] { return Logged(1, "sysinfo ok"); })) << Log(1);
        Window dialog = OpenByDoubleClick(DialogTitle(name));
        EXPECT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok"); })) << Log(1);
        return dialog;
    }
    // The same for a device that asks for its password first: typed into
    // the prompt; 0 when the prompt did not come.
    Window OpenWithPassword(const std::string& name, const std::string& password)
    {
        Window prompt = OpenByDoubleClick(std::string(texts_.getpwdtitle) + " - " + name);
        if (!prompt)
            return 0;
        Type(prompt, password);
        Keys(prompt, {"Return"});
        return WaitFor(DialogTitle(name));
    }
    // Clicks into an entry of the dialog's first page, takes what it holds
    // away when asked, and types text at its end.
    void TypeInto(Window dialog, int y, const std::string& text, bool clear)
    {
        Click(dialog, kEntryX, y);
        Keys(dialog, {"End"});
        if (clear)
            Keys(dialog, Strings(20, "BackSpace"));
        Type(dialog, text);
    }
    void Press(Window dialog, int x)
    {
        Xdotool({"windowraise", std::to_string(dialog)});
        Click(dialog, x, kButtonsY);
        EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    }

    // Chooses a menu entry by its mnemonic: the menu bar's entry (counted
    // from the left) clicked, then the keys (blank-separated: a cascade's
    // mnemonic and the entry's in its menu, or arrow keys).  A fatal failure
    // that names the keys when the menu does not come up or take them.
    void Choose(int menu, const std::string& key)
    {
        auto form = screen_.Children(Main());
        ASSERT_FALSE(form.empty());
        Window menubar = 0;
        for (Window w : screen_.Children(form.front()))
            if (screen_.Attributes(w).y == 0 && screen_.Viewable(w))
                menubar = w;
        std::vector<Window> cascades;
        for (Window w : screen_.Children(menubar))
            if (screen_.Viewable(w))
                cascades.push_back(w);
        std::sort(cascades.begin(), cascades.end(),
                  [&](Window a, Window b) { return screen_.Attributes(a).x < screen_.Attributes(b).x; });
        ASSERT_LT(static_cast<std::size_t>(menu), cascades.size());
        Click(cascades[static_cast<std::size_t>(menu)], 5, 5);
        ASSERT_TRUE(WaitUntil([&] { return MenuShown(); })) << "menu " << menu << " did not come up for \"" << key
                                                           << "\"";
        Strings keys;
        std::istringstream words(key);
        for (std::string k; words >> k;)
            keys.push_back(k);
        const std::string failure = menukeys::TypeIntoMenu(screen_.display(), keys);
        ASSERT_EQ(failure, "") << "menu " << menu << ", keys \"" << key << "\"";
    }
    bool MenuShown() const { return !menukeys::PostedMenus(screen_.display()).empty(); }

    // In a dialog of the table-lists description: the Routes table's list
    // (into list), its Add, the name "lab" typed into the row dialog and a
    // click into its "Gateway", which then takes what is typed.  The row
    // dialog, or 0.
    Window AddToRoutes(Window dialog, Window& list)
    {
        Click(dialog, 230, 103);  // the Routes table's button
        list = WaitFor("Routes List");
        if (!list)
            return 0;
        Click(list, 518, 78);  // Add
        Window row = WaitFor("Add to Routes");
        if (!row)
            return 0;
        menukeys::WaitStill(screen_.display(), row);
        Click(row, 152, 52);
        Type(row, "lab");
        Click(row, 152, 86);
        return row;
    }

    // Marks the first device with a click on its row: the device's
    // commands then become sensitive, the Configure symbol button with them.
    // A click made while the program still lays out and fills its main
    // window can mark nothing, or a mark that the filling drops: the window
    // is let settle before and after, and the click made again when the
    // button looks as before.
    bool MarkFirstRow()
    {
        Window button = SymbolButton(SymConfig);
        if (!button)
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            menukeys::WaitStill(screen_.display(), Main());
            const std::string unmarked = screen_.Pixels(button);
            Click(Main(), kFirstRowX, kFirstRowY);
            WaitUntil([&] { return screen_.Pixels(button) != unmarked; });
            menukeys::WaitStill(screen_.display(), Main());
            if (screen_.Pixels(button) != unmarked)
                return true;
            std::fprintf(stderr, "the click on the first row marked nothing%s\n", attempt < 2 ? ", clicked again" : "");
        }
        return false;
    }

    // A symbol button's window: the symbol bar is the main form's child with
    // a window for each of its 13 buttons.
    Window SymbolButton(Symbol which) const
    {
        auto form = screen_.Children(Main());
        if (form.empty())
            return 0;
        for (Window w : screen_.Children(form.front())) {
            auto buttons = screen_.Children(w);
            if (buttons.size() != 13)
                continue;
            std::sort(buttons.begin(), buttons.end(),
                      [&](Window a, Window b) { return screen_.Attributes(a).x < screen_.Attributes(b).x; });
            return buttons[which];
        }
        return 0;
    }

    static inline AppResources texts_;
    Screen screen_;
    testnet::TempDir home_, lib_, files_, states_;
    const std::string bin_ = files_ / "bin";
    const std::string runs_ = files_ / "runs";
    std::map<int, std::unique_ptr<testnet::Server>> sims_;
};

// The configuration status bit that has the device checked again at once
// after a write.
constexpr int kRecheckAtOnce = 0x20;

TEST_F(ConfigureE2E, FoundDeviceIsWrittenAsItWasThenWithOneChangeAndNotOnCancel)
{
    // The device's password is the one its configuration holds.
    StartDevice(1, "gw-berlin", 0x41 | kRecheckAtOnce, {"--password", "s3cret"});
    WriteOptions("ACKQUIT 0\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    SearchOver();
    // The simulator logs a request once its last packet is answered.
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "sysinfo ok"); })) << Log(1);

    // OK without a change: the first line and the device's own settings.
    Window dialog = OpenWithPassword("gw-berlin", "s3cret");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok"); })) << Log(1);
    const std::string unchanged = Probe(1);
    ASSERT_EQ(unchanged.rfind("[ORTEL R4100] v4.21 / 12.03.2001\r\n", 0), 0u) << unchanged;
    // The device answers its check after the write under a new name.
    const int checks = Count(Log(1), "sysinfo ok");
    testnet::WriteAll(SysinfoFile(1), Sysinfo(1, "gw-potsdam", 0x41 | kRecheckAtOnce));
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), unchanged));
    // Checked at once, not after the usual 20 seconds.
    EXPECT_TRUE(WaitUntil([&] { return Count(Log(1), "sysinfo ok") > checks; })) << Log(1);

    // The record shows the new name: the next dialog has it in its title.
    dialog = OpenByDoubleClick(DialogTitle("gw-potsdam"));
    ASSERT_TRUE(dialog);
    TypeInto(dialog, kLocationY, "B", false);
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok", 2); })) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), Probe(1, {"1.1.2=Server room 2B"})));

    // Cancel: no write.
    const std::string before = Written(1);
    dialog = OpenByDoubleClick(DialogTitle("gw-potsdam"));
    ASSERT_TRUE(dialog);
    TypeInto(dialog, kLocationY, "C", false);
    Press(dialog, kCancelX);
    ServedSoFar(1);
    EXPECT_EQ(Count(Log(1), "writeconfig"), 2) << Log(1);
    EXPECT_EQ(Written(1), before);

    Quit(*p);
    EXPECT_NE(ListFile().find("\"gw-potsdam\""), std::string::npos) << ListFile();
}

// Whether the window that has the keyboard is w or inside it.
bool HasKeyboard(Display* d, Window w)
{
    Window focus = None, root = 0, parent = 0, *kids = nullptr;
    int revert = 0;
    unsigned count = 0;
    XGetInputFocus(d, &focus, &revert);
    for (Window at = focus; at && at != PointerRoot; at = parent) {
        if (at == w)
            return true;
        if (!XQueryTree(d, at, &root, &parent, &kids, &count))
            return false;
        if (kids)
            XFree(kids);
        if (parent == root)
            return false;
    }
    return false;
}

// A dialog opened (and one raised again) by a double click in the main
// window takes the keyboard.  With an edit in it, the quit question is
// asked although ACKQUIT is on only by default, and Return there is
// Cancel: the program goes on, the keyboard back in the dialog, whose OK
// then writes the edit.
TEST_F(ConfigureE2E, DialogTakesTheKeyboardAndQuitAsksForItsEditsWithCancelFirst)
{
    // ACKQUIT at its default: on.
    auto p = StartWithNumbers("", "");
    ASSERT_TRUE(Main());
    Xdotool({"windowfocus", "--sync", std::to_string(Main())});
    Window dialog = OpenByDoubleClick(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(WaitUntil([&] { return HasKeyboard(screen_.display(), dialog); }))
        << "the keyboard stayed in the main window";
    TypeInto(dialog, kPlainY, "42", true);
    // Raised again by a double click: the dialog has the keyboard again.
    Xdotool({"windowfocus", "--sync", std::to_string(Main())});
    Click(Main(), kFirstRowX, kFirstRowY, 2);
    EXPECT_TRUE(WaitUntil([&] { return HasKeyboard(screen_.display(), dialog); }))
        << "a raised dialog did not take the keyboard";

    Xdotool({"windowfocus", "--sync", std::to_string(dialog)});
    screen_.Close(Main());
    Window question = WaitFor(texts_.confirmtitle);
    ASSERT_TRUE(question) << "no question: the edit would be lost";
    menukeys::WaitStill(screen_.display(), question);
    e2e::Shot(question, "quit_names_the_edited_dialog");
    Keys(question, {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
    // The keyboard coming back to the dialog is the program's answer to
    // Return: it has not quit by then.
    EXPECT_TRUE(WaitUntil([&] { return HasKeyboard(screen_.display(), dialog); }))
        << "the keyboard did not come back to the dialog";
    ASSERT_TRUE(p->Running()) << "Return quit and threw the edit away";
    EXPECT_TRUE(screen_.Viewable(dialog));
    e2e::Shot(dialog, "quit_cancelled_dialog_kept");

    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), Probe(1, {"1.1.7=42"})));
    // Nothing left unwritten: the plain question, whose OK quits.
    screen_.Close(Main());
    question = WaitFor(texts_.confirmtitle);
    ASSERT_TRUE(question);
    menukeys::WaitStill(screen_.display(), question);
    Keys(question, {"Return"});
    EXPECT_EQ(p->Wait(), 0) << p->Stderr();
}

// A list table's button opens its list dialog, whose Add opens the row
// dialog; the row taken over with both OKs reaches the device.  A static
// table's row entry opens the row dialog for its row.
TEST_F(ConfigureE2E, TableListAndRowDialogsAddARowThatIsWritten)
{
    fs::remove(lib_ / "router-full.DSC");
    fs::copy_file(Data + "/dsc/table-lists.DSC", lib_ / "table-lists.DSC");
    StartDevice(1, "gw-berlin", 0x41, {}, "table-lists");
    WriteOptions("ACKQUIT 0\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    Window dialog = OpenFirstFound("gw-berlin");
    ASSERT_TRUE(dialog);

    Window list = 0;
    Window row = AddToRoutes(dialog, list);
    ASSERT_TRUE(row);
    Type(row, "10.0.0.3");
    Keys(row, {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(row); }));
    Click(list, 518, 15);  // the list's OK
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(list); }));
    // A static table's third row entry opens its row; Cancel keeps it.
    menukeys::WaitStill(screen_.display(), dialog);
    ClickAndSettle(screen_, dialog, 100, 66);  // the Ports page
    Click(dialog, 100, 103);  // its row menu
    ASSERT_TRUE(WaitUntil([&] { return MenuShown(); }));
    menukeys::WaitStill(screen_.display(), menukeys::PostedMenus(screen_.display()).back());
    // The third of its four entries.
    for (Window w : screen_.Children(DefaultRootWindow(screen_.display()))) {
        XWindowAttributes a = screen_.Attributes(w);
        if (a.map_state == IsViewable && a.override_redirect && a.width > 20 && a.height > 20)
            Xdotool({"mousemove", std::to_string(a.x + a.width / 2), std::to_string(a.y + a.height * 5 / 8), "click",
                     "1"});
    }
    const std::string third =
        std::string(texts_.editstring) + " " + texts_.elementstring + " 3 " + texts_.instring + " Ports";
    row = WaitFor(third);
    ASSERT_TRUE(row) << testing::PrintToString(screen_.Titles());
    Click(row, 300, 59);  // Cancel
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(row); }));
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), testnet::ReadAll(Data + "/golden/display-table-list-added.out")));
    Quit(*p);
}

TEST_F(ConfigureE2E, RefusedReadAsksThePasswordAndAChangedPasswordIsConfirmed)
{
    StartDevice(1, "gw-berlin", 0x41, {"--password", "s3cret", "--password-id", "1.1.4"});
    WriteOptions("ACKQUIT 0\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    SearchOver();

    // The device refuses the empty password: the prompt asks for it.
    Click(Main(), kFirstRowX, kFirstRowY, 2);
    Window prompt = WaitFor(std::string(texts_.getpwdtitle) + " - gw-berlin");
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(WaitUntil([&] { return Logged(1, "readconfig refused"); })) << Log(1);
    Type(prompt, "s3cret");
    Keys(prompt, {"Return"});
    Window dialog = WaitFor(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok"); })) << Log(1);

    // A new password: confirmed first, then written with the old one.
    TypeInto(dialog, kPasswordY, "n3w", true);
    Click(dialog, kOkX, kButtonsY);
    Window confirm = WaitFor("Confirm the password");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(Count(Log(1), "writeconfig"), 0);
    Type(confirm, "n3w");
    Keys(confirm, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    EXPECT_EQ(testnet::ReadAll(State(1) + "/password"), "n3w");
    EXPECT_TRUE(testnet::SameBytes(Written(1), Probe(1, {"1.1.4=n3w"})));

    // The next read carries the new password: no prompt.
    Click(Main(), kFirstRowX, kFirstRowY, 2);
    dialog = WaitFor(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Count(Log(1), "readconfig refused"), 1) << Log(1);
    EXPECT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok", 2); })) << Log(1);
    Press(dialog, kCancelX);
    Quit(*p);
}

// Numbers typed into numeric entries stop where they would leave 32 bits:
// the program refuses every further digit as it is typed (a product with
// FACTOR counts, whatever its sign), so neither a clamped nor a wrapped
// value reaches the device.  A field whose next digit would leave 32 bits
// at once keeps the device's value, and OK writes the configuration as it
// was.
TEST_F(ConfigureE2E, TypedNumbersStopAtThirtyTwoBitsAndNoOtherValueReachesTheDevice)
{
    // 35791394 minutes are 2147483640 seconds: one more digit leaves 32 bits.
    auto p = StartWithNumbers("  1.1.10 = 2147483640\r\n  1.1.11 = -5\r\n", "ACKQUIT 0\n");
    const std::string unchanged = Probe(1);
    ASSERT_NE(unchanged.find("  1.1.10 = 2147483640\r\n"), std::string::npos) << unchanged;

    // Every digit typed after the lease time's 35791394 is refused: OK
    // writes the configuration as the device sent it.
    Window dialog = OpenByDoubleClick(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok"); })) << Log(1);
    menukeys::WaitStill(screen_.display(), dialog);
    e2e::Shot(dialog, "numbers_dialog");
    TypeInto(dialog, kLeaseY, "99999999999", false);
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), unchanged));

    // Twenty nines, and eleven nines in the negated field: each keeps the
    // nine digits that fit.
    dialog = OpenByDoubleClick(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok", 2); })) << Log(1);
    menukeys::WaitStill(screen_.display(), dialog);
    TypeInto(dialog, kPlainY, "99999999999999999999", true);
    TypeInto(dialog, kNegatedY, "99999999999", true);
    e2e::Shot(dialog, "numbers_typed");
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok", 2); })) << Log(1);
    const std::string written = Written(1);
    EXPECT_TRUE(testnet::SameBytes(
        written, Replaced(Replaced(unchanged, "  1.1.7 = 60\r\n", "  1.1.7 = 999999999\r\n"), "  1.1.11 = -5\r\n",
                          "  1.1.11 = -999999999\r\n")));
    for (const char* other : {"2147483647", "-2147483647", "-2147483648", "9999999999"})
        EXPECT_EQ(written.find(other), std::string::npos) << other;
    Quit(*p);
}

// Quick clicks on a device open one configuration dialog, read once; a
// double click while it is open raises it without reading again, and the
// changes made before and after both reach the device.
TEST_F(ConfigureE2E, QuickDoubleClicksOpenOneDialogAndBothChangesReachTheDevice)
{
    auto p = StartWithNumbers("  1.1.10 = 100\r\n  1.1.11 = -5\r\n", "ACKQUIT 0\nACKWRITECONF 0\n");

    const std::string title = DialogTitle("gw-berlin");
    Click(Main(), kFirstRowX, kFirstRowY, 4);
    Window dialog = WaitFor(title);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok"); })) << Log(1);
    // Every click handled, and whatever they had the program send served.
    ASSERT_TRUE(e2e::HandledSoFar(screen_, Main()));
    ServedSoFar(1);
    EXPECT_EQ(screen_.Tops(title).size(), 1u);
    EXPECT_EQ(Count(Log(1), "readconfig"), 1) << Log(1);
    menukeys::WaitStill(screen_.display(), dialog);
    TypeInto(dialog, kPlainY, "7", true);

    // Open: the double click brings it to the front, nothing is read.
    Xdotool({"windowraise", std::to_string(Main())});
    Click(Main(), kFirstRowX, kFirstRowY, 2);
    ASSERT_TRUE(e2e::HandledSoFar(screen_, Main()));
    ServedSoFar(1);
    EXPECT_EQ(screen_.Tops(title).size(), 1u);
    EXPECT_EQ(Count(Log(1), "readconfig"), 1) << Log(1);
    TypeInto(dialog, kNegatedY, "9", true);
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), Probe(1, {"1.1.7=7", "1.1.11=9"})));
    Quit(*p);
}

// OK refuses only a value that would reach the device as another value: a
// box names the field, its section and the rule, the keyboard goes back to
// the field, and every other edit stays.  A text typed back to what the
// device sent writes the device's value as it came (100 seconds are shown
// as 1 minute).
TEST_F(ConfigureE2E, OkRefusesASignWithoutDigitsWithABoxAndATextTypedBackIsUnchanged)
{
    auto p = StartWithNumbers("  1.1.10 = 100\r\n  1.1.11 = -5\r\n", "ACKQUIT 0\nACKWRITECONF 0\n");
    Window dialog = OpenByDoubleClick(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok"); })) << Log(1);
    menukeys::WaitStill(screen_.display(), dialog);

    TypeInto(dialog, kLeaseY, "5", false);
    Keys(dialog, {"BackSpace"});
    TypeInto(dialog, kNegatedY, "3", true);
    TypeInto(dialog, kPlainY, "-", true);
    Xdotool({"windowraise", std::to_string(dialog)});
    Click(dialog, kOkX, kButtonsY);
    Window box = WaitFor(texts_.errortitle);
    ASSERT_TRUE(box) << testing::PrintToString(screen_.Titles());
    menukeys::WaitStill(screen_.display(), box);
    e2e::Shot(box, "refused_sign");
    EXPECT_TRUE(screen_.Viewable(dialog));
    EXPECT_EQ(Count(Log(1), "writeconfig"), 0) << Log(1);
    Keys(box, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
    // The keyboard is in the refused field again.
    FocusOn(dialog);
    Xdotool({"type", "--delay", "40", "4"});
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    const std::string written = Written(1);
    EXPECT_TRUE(testnet::SameBytes(written, Probe(1, {"1.1.7=-4", "1.1.11=3"})));
    EXPECT_NE(written.find("  1.1.10 = 100\r\n"), std::string::npos) << written;
    Quit(*p);
}

// Times and dates with parts missing, in the configuration dialog and in a
// table's row dialog, and half an address in the row dialog: each OK is
// refused with a box that names the field and the rule, the keyboard goes
// back to the field, and nothing reaches the device; whole values typed
// afterwards are written exactly (the program runs in the C locale:
// %H:%M and %m/%d/%y).
TEST_F(ConfigureE2E, PartsMissingAreRefusedWithABoxInTheDialogAndTheRowDialog)
{
    fs::remove(lib_ / "router-full.DSC");
    std::string description = testnet::ReadAll(Data + "/dsc/table-lists.DSC");
    description = Replaced(description, "   NUM_COLUMNS 3\n   AUTO_INDEX 1, 3\n",
                           "   NUM_COLUMNS 4\n   AUTO_INDEX 1, 3\n");
    description = Replaced(description, "   DESCRIPTION \"Gateway\", \"Gateway\"\n",
                           "   DESCRIPTION \"Gateway\", \"Gateway\"\n"
                           "ENTRYFIELD_TIME 4\n   DESCRIPTION \"Calls from\", \"From\"\n");
    description += "\nSECTION \"Times\", \"Tables\"\n"
                   "ENTRYFIELD_DATE 1.1.5\n   DESCRIPTION \"Date\"\n"
                   "ENTRYFIELD_TIME 1.1.6\n   DESCRIPTION \"Time\"\n";
    testnet::WriteAll(lib_ / "times.DSC", description);
    StartDevice(1, "gw-berlin", 0x41, {}, "table-lists");  // no date or time: the page starts empty
    WriteOptions("ACKQUIT 0\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    Window dialog = OpenFirstFound("gw-berlin");
    ASSERT_TRUE(dialog);
    menukeys::WaitStill(screen_.display(), dialog);

    // Refused: the box shows, the window that asked stays; Return on the
    // box gives the keyboard back to the field, which then takes text.
    auto refused = [&](Window asking, const std::string& shot) {
        Window box = WaitFor(texts_.errortitle);
        if (!box)
            return false;
        menukeys::WaitStill(screen_.display(), box);
        e2e::Shot(box, shot);
        EXPECT_TRUE(screen_.Viewable(asking));
        Keys(box, {"Return"});
        // The keys typed next reach the window after the program has
        // handled Return and what came of it: it handles its input in order.
        EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
        return true;
    };

    // The row dialog: Add, a half address, then a time without minutes.
    Window list = 0;
    Window row = AddToRoutes(dialog, list);
    ASSERT_TRUE(row);
    Type(row, "10.2");
    Click(row, 152, 120);
    Type(row, "7:30");
    Keys(row, {"Return"});
    ASSERT_TRUE(refused(row, "row_refused_address"));
    // The keyboard is in "Gateway" again.
    Keys(row, {"End"});
    Type(row, ".0.9");
    Click(row, 152, 120);
    Keys(row, {"End", "BackSpace", "BackSpace"});
    Keys(row, {"Return"});
    ASSERT_TRUE(refused(row, "row_refused_time"));
    Keys(row, {"End"});
    Type(row, "30");
    Keys(row, {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(row); }));
    Click(list, 518, 15);  // the list's OK
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(list); }));

    // The dialog's page of times: each half value refused at OK.
    Xdotool({"windowraise", std::to_string(dialog)});
    menukeys::WaitStill(screen_.display(), dialog);
    Click(dialog, kThirdSectionX, kSectionsY);  // the Times page
    menukeys::WaitStill(screen_.display(), dialog);
    e2e::Shot(dialog, "dialog_times_page");
    const struct {
        int y;
        const char* typed;
        const char* whole;
    } cases[] = {
        {kDateY, "12/28", "12/28/2000"}, {kDateY, "12/28/2", "12/28/2000"}, {kDateY, "1/2/x3", "12/28/2000"},
        {kTimeY, ":", "6:05"},           {kTimeY, "6:", "6:05"},            {kTimeY, "12:3x", "6:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(dialog, c.y, c.typed, true);
        Xdotool({"windowraise", std::to_string(dialog)});
        Click(dialog, kOkX, kButtonsY);
        ASSERT_TRUE(refused(dialog, std::string("dialog_refused_") + (c.y == kDateY ? "date" : "time")));
        TypeInto(dialog, c.y, c.whole, true);
    }
    EXPECT_EQ(Count(Log(1), "writeconfig"), 0) << Log(1);
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    const std::string written = Written(1);
    for (const char* line : {"  1.1.5 = 28122000\r\n", "  1.1.6 = 06:05\r\n", "    (1.12.1.3.2) = lab\r\n",
                             "    (1.12.1.3.3) = 10.2.0.9\r\n", "    (1.12.1.3.4) = 07:30\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
    Quit(*p);
}

// With ACKWRITECONF 1 every write asks first, once: the dialog's OK with
// the dialog still up (Cancel leaves it up with the edit and sends
// nothing), and a restore (Cancel sends nothing, OK writes the file).
TEST_F(ConfigureE2E, AskBeforeWritingAsksOncePerWriteAndCancelSendsNothing)
{
    // The device's password is its configuration's: OK confirms no new one.
    StartDevice(1, "gw-berlin", 0x41, {"--password", "s3cret"});
    WriteOptions("ACKQUIT 0\nACKWRITECONF 1\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    SearchOver();
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "sysinfo ok"); })) << Log(1);
    const std::string ask = texts_.acktitle;
    // Whether a question shows before done() holds.
    auto askedUntil = [&](const std::function<bool()>& done, int ms) {
        bool asked = false;
        WaitUntil([&] {
            asked = asked || screen_.Top(ask);
            return done();
        }, ms);
        return asked;
    };
    // The question's OK button, bottom left.
    auto pressOk = [&](Window question) {
        Click(question, 36, screen_.Attributes(question).height - 36);
    };

    Window dialog = OpenWithPassword("gw-berlin", "s3cret");
    ASSERT_TRUE(dialog);
    TypeInto(dialog, kLocationY, "B", false);
    Click(dialog, kOkX, kButtonsY);
    Window question = WaitFor(ask);
    ASSERT_TRUE(question);
    EXPECT_TRUE(screen_.Viewable(dialog)) << "the dialog stays up while the question is asked";
    menukeys::WaitStill(screen_.display(), question);
    e2e::Shot(question, "ackwriteconf_question");
    screen_.Close(question);  // as its Cancel
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
    ServedSoFar(1);
    EXPECT_EQ(Count(Log(1), "writeconfig"), 0) << Log(1);
    EXPECT_TRUE(screen_.Viewable(dialog));

    // OK again, with the edit still there: one question, then the write.
    Click(dialog, kOkX, kButtonsY);
    question = WaitFor(ask);
    ASSERT_TRUE(question);
    menukeys::WaitStill(screen_.display(), question);
    pressOk(question);
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
    EXPECT_FALSE(askedUntil([&] { return Logged(1, "writeconfig ok"); }, patience::LimitMs())) << "asked a second time";
    EXPECT_TRUE(Logged(1, "writeconfig ok")) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), Probe(1, {"1.1.2=Server room 2B"})));

    // Saved to a file, then restored: asked; Cancel sends nothing, OK the file.
    Click(Main(), kFirstRowX, kFirstRowY);
    menukeys::WaitStill(screen_.display(), Main());
    const std::string saved = home_ / "saved.rdx";
    Choose(EditMenu, "s");
    Window files = WaitFor("Save configuration of gw-berlin");
    ASSERT_TRUE(files);
    menukeys::WaitStill(screen_.display(), files);
    Click(files, kFileNameX, kFileNameY);
    Type(files, saved);
    Keys(files, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(saved) && Logged(1, "readconfig ok", 2); })) << Log(1);
    EXPECT_EQ(screen_.Top(ask), 0u) << "reading asks nothing";
    for (bool write : {false, true}) {
        menukeys::WaitStill(screen_.display(), Main());
        Choose(EditMenu, "r");
        files = WaitFor("Load configuration of gw-berlin");
        ASSERT_TRUE(files);
        menukeys::WaitStill(screen_.display(), files);
        Click(files, kFileNameX, kFileNameY);
        Type(files, saved);
        Keys(files, {"Return"});
        question = WaitFor(ask);
        ASSERT_TRUE(question) << write;
        menukeys::WaitStill(screen_.display(), question);
        if (write)
            pressOk(question);
        else
            screen_.Close(question);
        EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
        EXPECT_FALSE(askedUntil([&] { return Logged(1, "writeconfig ok", 2); }, write ? patience::LimitMs() : 1500))
            << "asked a second time";
        if (!write)
            ServedSoFar(1);
        EXPECT_EQ(Count(Log(1), "writeconfig"), write ? 2 : 1) << Log(1);
    }
    Quit(*p);
}

// Restore from a file that does not exist: the error box says at once that
// the file cannot be read; the question about the device type never comes,
// and nothing is written to the device.
TEST_F(ConfigureE2E, RestoreFromAMissingFileSaysSoAtOnceWithoutTheTypeQuestion)
{
    StartDevice(1, "gw-berlin", 0x41);
    WriteOptions("ACKQUIT 0\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    SearchOver();
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "sysinfo ok"); })) << Log(1);
    // The device found is the one marked; a click on its row keeps it so.
    Click(Main(), kFirstRowX, kFirstRowY);
    menukeys::WaitStill(screen_.display(), Main());
    Choose(EditMenu, "r");  // Load configuration
    Window files = WaitFor("Load configuration of gw-berlin");
    ASSERT_TRUE(files);
    menukeys::WaitStill(screen_.display(), files);
    e2e::Shot(files, "restore_files");
    const std::string missing = home_ / "no-such-file.rdx";
    ASSERT_FALSE(fs::exists(missing));
    Click(files, kFileNameX, kFileNameY);
    Type(files, missing);
    const std::string logBefore = Log(1);
    Keys(files, {"Return"});
    const auto typed = Clock::now();

    // Until the error shows, and for a second after, no type question.
    const std::string question = texts_.devmismatchtitle;
    bool asked = false;
    Window error = 0;
    WaitUntil([&] {
        asked = asked || screen_.Top(question);
        return (error = screen_.Top(texts_.errortitle)) != 0;
    });
    ASSERT_TRUE(error) << testing::PrintToString(screen_.Titles());
    // At once: the device was not asked anything first, nor a time-out waited.
    EXPECT_EQ(Log(1), logBefore);
    EXPECT_LT(Clock::now() - typed, std::chrono::seconds(10));
    menukeys::WaitStill(screen_.display(), error);
    e2e::Shot(error, "restore_missing_file");
    Keys(error, {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(error); }));
    // A question would stay up until answered: once the program has handled
    // everything after Return, it would be there.
    ASSERT_TRUE(e2e::HandledSoFar(screen_, Main()));
    asked = asked || screen_.Top(question);
    EXPECT_FALSE(asked) << "the type question came";
    EXPECT_EQ(screen_.Top(texts_.errortitle), 0u);
    EXPECT_EQ(Count(Log(1), "writeconfig"), 0) << Log(1);
    ASSERT_TRUE(p->Running());
    Quit(*p);
}

// A configuration of exactly the read limit that the device sends with LF
// line ends would go back larger (CR LF): OK refuses it with a box that
// names the device, the size and the limit; nothing reaches the device, and
// the dialog comes back with the user's edit.
// A device whose system information is long (a line of 2,800 characters in
// its middle, over 3,000 bytes in all) is found ready, with no error box,
// and Configure reads its configuration into the dialog.
TEST_F(ConfigureE2E, ALongSystemInformationLeavesTheDeviceReadyForConfigure)
{
    StartDevice(1, "gw-berlin", 0x41);
    std::string text = Replaced(Sysinfo(1, "gw-berlin", 0x41), "mac-address:",
                                "note: " + std::string(2800, '#') + "\nmac-address:");
    ASSERT_GT(text.size(), 3000u);
    testnet::WriteAll(SysinfoFile(1), text);
    WriteOptions("ACKQUIT 0\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    Window dialog = OpenFirstFound("gw-berlin");
    ASSERT_TRUE(dialog) << testing::PrintToString(screen_.Titles());
    EXPECT_EQ(screen_.Top(texts_.sysinffailtitle), 0u);
    Press(dialog, kCancelX);
    Quit(*p);
}

TEST_F(ConfigureE2E, AConfigurationThatCouldNotBeReadBackIsNeverWritten)
{
    StartDevice(1, "gw-berlin", 0x41);
    std::string text = testnet::ReadAll(ConfigFile(1));
    std::erase(text, '\r');
    // An empty password: OK asks for no confirmation.
    text = Replaced(text, "  1.1.4 = s3cret\n", "  1.1.4 = \n");
    text += "  1.9.77 = " + std::string(131071 - text.size() - 12, 'x') + "\n";
    ASSERT_EQ(text.size(), 131071u);
    sims_[1].reset();
    testnet::WriteAll(ConfigFile(1), text);
    sims_[1] = std::make_unique<testnet::Server>(
        testnet::TheLan()->devices[0].ns,
        Strings{ORTEL_DEVSIM, "--state", State(1), "--ip", Addr(1), "--bind", Addr(1), "--sysinfo", SysinfoFile(1),
                "--config", ConfigFile(1)});
    ASSERT_TRUE(sims_[1]->WaitListening());
    WriteOptions("ACKQUIT 0\nACKWRITECONF 0\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    Window dialog = OpenFirstFound("gw-berlin");
    ASSERT_TRUE(dialog);
    menukeys::WaitStill(screen_.display(), dialog);
    // Unchanged, the largest configuration a read takes goes back byte for
    // byte, its LF line ends kept.
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Logged(1, "writeconfig ok"); })) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), text));
    dialog = OpenByDoubleClick(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(WaitUntil([&] { return Logged(1, "readconfig ok", 2); })) << Log(1);
    menukeys::WaitStill(screen_.display(), dialog);
    // One character more would not come back: refused.
    TypeInto(dialog, kLocationY, "B", false);
    // The refusal comes at once: the dialog may be back before it is seen gone.
    auto ok = [&] {
        Xdotool({"windowraise", std::to_string(dialog)});
        Click(dialog, kOkX, kButtonsY);
    };
    ok();
    Window error = WaitFor(texts_.errortitle);
    ASSERT_TRUE(error) << testing::PrintToString(screen_.Titles());
    // The dialog comes back over the box: the box to the front for its picture.
    Xdotool({"windowraise", std::to_string(error)});
    menukeys::WaitStill(screen_.display(), error);
    e2e::Shot(error, "config_too_large");
    Keys(error, {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(error); }));
    // The dialog again, with the edit: its OK refuses again.
    dialog = WaitFor(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    ok();
    error = WaitFor(texts_.errortitle);
    ASSERT_TRUE(error);
    Keys(error, {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(error); }));
    dialog = WaitFor(DialogTitle("gw-berlin"));
    ASSERT_TRUE(dialog);
    Press(dialog, kCancelX);
    ServedSoFar(1);
    EXPECT_EQ(Count(Log(1), "writeconfig"), 1) << Log(1);
    EXPECT_TRUE(testnet::SameBytes(Written(1), text));
    Quit(*p);
}

TEST_F(ConfigureE2E, MarkedDevicesOpenTheirDialogsInListOrderAndOneFailingItsCheckIsSkipped)
{
    std::string devices;
    for (int k = 1; k <= 3; ++k) {
        StartDevice(k, "r" + std::to_string(k), 0x41);
        devices += "Device \"r" + std::to_string(k) + "\" \"\" \"\" 1 \"" + Addr(k) + "\" 0 1\n";
    }
    WriteOptions("ACKQUIT 0\nAUTOSEARCH 0\n" + devices);

    // Each dialog in the order in which it came up, until `count` are up.
    auto opened = [&](std::size_t count) {
        Strings order;
        WaitUntil([&] {
            for (int k = 1; k <= 3; ++k) {
                std::string title = DialogTitle("r" + std::to_string(k));
                if (screen_.Top(title) && std::find(order.begin(), order.end(), title) == order.end())
                    order.push_back(title);
            }
            return order.size() >= count;
        });
        return order;
    };
    auto cancelAll = [&] {
        for (int k = 1; k <= 3; ++k)
            if (Window w = screen_.Top(DialogTitle("r" + std::to_string(k))))
                Press(w, kCancelX);
    };

    // The Device menu's entry, with the keyboard.
    {
        auto p = Start();
        ASSERT_TRUE(Main());
        Choose(EditMenu, "m");  // Mark all
        Choose(DeviceMenu, "c");  // Configure
        EXPECT_EQ(opened(3), (Strings{DialogTitle("r1"), DialogTitle("r2"), DialogTitle("r3")}));
        // Two cancelled; the program quits with the first one still open.
        Press(screen_.Top(DialogTitle("r3")), kCancelX);
        Press(screen_.Top(DialogTitle("r2")), kCancelX);
        Quit(*p);
    }

    // The symbol button, with the second device gone silent: its check
    // fails, the queue goes on with the third.
    sims_[2]->Stop();
    WriteOptions("ACKQUIT 0\nAUTOSEARCH 0\n" + devices);  // the saved file has no LIBPATH
    {
        auto p = Start();
        ASSERT_TRUE(Main());
        Choose(EditMenu, "m");
        Click(SymbolButton(SymConfig), 8, 8);
        Window failed = WaitFor(texts_.sysinffailtitle);
        EXPECT_TRUE(failed);

        EXPECT_EQ(opened(2), (Strings{DialogTitle("r1"), DialogTitle("r3")}));
        EXPECT_EQ(screen_.Top(DialogTitle("r2")), 0u);
        Keys(failed, {"Return"});
        EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(failed); }));
        cancelAll();
        Quit(*p);
    }
    for (int k : {1, 3})
        EXPECT_EQ(Count(Log(k), "writeconfig"), 0);
}

// ---- Every live entry of the main window ---------------------------------------------

// How an entry is invoked: its menu's mnemonics, or its symbol button.
struct Invoke {
    int menu = -1;
    std::string mnemonic;
    int symbol = -1;
};

// What the entry is seen to do.
enum class Effect {
    Request,   // the device gets this request
    Box,       // a window with this title comes up (it is closed again)
    Command,   // a stand-in program runs with these words
    Pixels,    // the main window looks different (the entry is chosen again to undo it)
};

struct EntryRow {
    const char* entry;
    Invoke invoke;
    Effect effect;
    std::string what;  // the request, the title or the words; "@" stands for the device's address
};

TEST_F(ConfigureE2E, EveryLiveEntryOfTheMainWindowHasItsEffect)
{
    // The first device is the one the entries act on; the second one is
    // there to be sorted against.
    StartDevice(1, "gw-berlin", 0x41);
    StartDevice(2, "a-dev", 0x41);
    WriteOptions("ACKQUIT 1\nAUTOSEARCH 0\nTELNETCOMMAND \"" + bin_ + "/telnet-stub %A\"\nMONITORCOMMAND \"" +
                 bin_ + "/monitor-stub %A\"\nDevice \"gw-berlin\" \"\" \"z\" 1 \"" + Addr(1) +
                 "\" 0 1\nDevice \"a-dev\" \"\" \"c\" 1 \"" + Addr(2) + "\" 0 1\n");
    const std::string dialog = DialogTitle("gw-berlin");
    // Later entries add a row here once their operation exists.
    const std::vector<EntryRow> rows = {
        {"Device/Configure", {DeviceMenu, "c"}, Effect::Box, dialog},
        {"symbol Configure", {-1, "", SymConfig}, Effect::Box, dialog},
        {"Extras/Setup wizard", {ExtrasMenu, "w"}, Effect::Box, Replaced(texts_.wizardtitle, "%s", "gw-berlin")},
        {"symbol Setup wizard", {-1, "", SymAssist}, Effect::Box, Replaced(texts_.wizardtitle, "%s", "gw-berlin")},
        {"Device/Search", {DeviceMenu, "s"}, Effect::Box, "Search for devices"},
        {"symbol Search", {-1, "", SymSearch}, Effect::Box, "Search for devices"},
        {"Device/Check", {DeviceMenu, "h"}, Effect::Request, "sysinfo ok"},
        {"symbol Check", {-1, "", SymCheck}, Effect::Request, "sysinfo ok"},
        {"Device/Check all", {DeviceMenu, "a"}, Effect::Request, "sysinfo ok"},
        {"symbol Check all", {-1, "", SymCheckAll}, Effect::Request, "sysinfo ok"},
        {"Device/Remove", {DeviceMenu, "r"}, Effect::Box, texts_.acktitle},
        {"symbol Remove", {-1, "", SymDelete}, Effect::Box, texts_.acktitle},
        {"Edit/Firmware/the image not running", {EditMenu, "f Down Return"}, Effect::Box, texts_.acktitle},
        {"Extras/Monitor", {ExtrasMenu, "m"}, Effect::Command, "monitor-stub @"},
        {"symbol Monitor", {-1, "", SymMonitor}, Effect::Command, "monitor-stub @"},
        {"Extras/Telnet", {ExtrasMenu, "t"}, Effect::Command, "telnet-stub @"},
        {"Extras/Web browser", {ExtrasMenu, "b"}, Effect::Command, "firefox --new-tab http://@/"},
        {"Device/New device", {DeviceMenu, "n"}, Effect::Box, texts_.newdevtitle},
        {"symbol New device", {-1, "", SymNew}, Effect::Box, texts_.newdevtitle},
        {"Device/Properties", {DeviceMenu, "o"}, Effect::Box, Replaced(texts_.proptitle, "%s", "gw-berlin")},
        {"Device/Print", {DeviceMenu, "p"}, Effect::Box, Replaced(texts_.printdevtitle, "%s", "gw-berlin")},
        {"Edit/Save configuration", {EditMenu, "s"}, Effect::Box, "Save configuration of gw-berlin"},
        {"symbol Save configuration", {-1, "", SymSaveConf}, Effect::Box, "Save configuration of gw-berlin"},
        {"Edit/Load configuration", {EditMenu, "r"}, Effect::Box, "Load configuration of gw-berlin"},
        {"symbol Load configuration", {-1, "", SymLoadConf}, Effect::Box, "Load configuration of gw-berlin"},
        {"Edit/New configuration", {EditMenu, "n"}, Effect::Box, "New configuration: choose the device"},
        {"Edit/Edit configuration file", {EditMenu, "e"}, Effect::Box, texts_.confeditmsg},
        {"Edit/Print configuration file", {EditMenu, "p"}, Effect::Box, texts_.confprintmsg},
        {"Extras/Device clock", {ExtrasMenu, "c"}, Effect::Box, Replaced(texts_.settimetitle, "%s", "gw-berlin")},
        {"View/Options", {ViewMenu, "o"}, Effect::Box, "Options"},
        {"symbol Options", {-1, "", SymOptions}, Effect::Box, "Options"},
        {"Help/Index", {HelpMenu, "i"}, Effect::Box, std::string(texts_.helptitle) + " - " + texts_.contentstring},
        {"symbol Help", {-1, "", SymHelp}, Effect::Box, std::string(texts_.helptitle) + " - " + texts_.contentstring},
        {"Help/About", {HelpMenu, "a"}, Effect::Box, texts_.infotitle},
        {"Edit/Firmware/Upload", {EditMenu, "f u"}, Effect::Box, Replaced(texts_.uploadtitle, "%s", "gw-berlin")},
        {"symbol Upload", {-1, "", SymUpload}, Effect::Box, Replaced(texts_.uploadtitle, "%s", "gw-berlin")},
        {"View/Arrange/By name", {ViewMenu, "a n"}, Effect::Pixels, ""},
        {"View/Arrange/By address", {ViewMenu, "a a"}, Effect::Pixels, ""},
        {"View/Arrange/By description", {ViewMenu, "a d"}, Effect::Pixels, ""},
        {"View/Symbol bar", {ViewMenu, "y"}, Effect::Pixels, ""},
        {"View/Status line", {ViewMenu, "s"}, Effect::Pixels, ""},
        {"View/Group tree", {ViewMenu, "g"}, Effect::Pixels, ""},
        {"View/Large icons", {ViewMenu, "l"}, Effect::Pixels, ""},
        {"View/Small icons", {ViewMenu, "m"}, Effect::Pixels, ""},
        {"View/Details", {ViewMenu, "d"}, Effect::Pixels, ""},
        {"Edit/Invert marks", {EditMenu, "i"}, Effect::Pixels, ""},
        {"Edit/Mark all", {EditMenu, "m"}, Effect::Pixels, ""},
        {"Device/Exit", {DeviceMenu, "x"}, Effect::Box, texts_.confirmtitle},
    };

    auto p = Start();
    ASSERT_TRUE(Main());
    ASSERT_TRUE(MarkFirstRow()) << "the click on the first row marked no device";
    auto invoke = [&](const Invoke& how) {
        if (how.symbol >= 0) {
            Window button = SymbolButton(static_cast<Symbol>(how.symbol));
            ASSERT_TRUE(button) << "no symbol bar";
            Click(button, 8, 8);
        } else
            Choose(how.menu, how.mnemonic);
    };
    for (const EntryRow& row : rows) {
        SCOPED_TRACE(row.entry);
        std::string what = Replaced(row.what, "@", Addr(1));
        const int requests = Count(Log(1), what + "\n");
        const int runs = Count(testnet::ReadAll(runs_), what + "\n");
        const std::string look = screen_.Pixels(Main());
        // A step that fails ends the test: the entries after it would only
        // wait out their deadlines behind a menu or box left up.
        ASSERT_TRUE(p->Running()) << "the program ended";
        invoke(row.invoke);
        if (HasFatalFailure())
            return;
        switch (row.effect) {
        case Effect::Request:
            ASSERT_TRUE(WaitUntil([&] { return Count(Log(1), what + "\n") > requests; })) << Log(1);
            break;
        case Effect::Command:
            ASSERT_TRUE(WaitUntil([&] { return Count(testnet::ReadAll(runs_), what + "\n") > runs; }))
                << testnet::ReadAll(runs_);
            break;
        case Effect::Box: {
            Window box = WaitFor(what);
            ASSERT_TRUE(box) << "no window \"" << what << "\"";
            if (what == texts_.confirmtitle) {  // Exit: the program ends on OK
                Keys(box, {"Return"});
                EXPECT_EQ(p->Wait(), 0);
                break;
            }
            screen_.Close(box);
            ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); })) << "\"" << what << "\" stayed up";
            break;
        }
        case Effect::Pixels:
            ASSERT_TRUE(WaitUntil([&] { return screen_.Pixels(Main()) != look; })) << "the main window stayed as it was";
            break;
        }
        // The next entry's look is taken once this one's has settled.
        if (p->Running())
            menukeys::WaitStill(screen_.display(), Main());
    }
    EXPECT_FALSE(p->Running());
}

// The browser's first part stays open until the test lets it end, and then
// fails (as a browser that the user keeps open and then closes): the program
// answers all the while, a second device's browser starts meanwhile, and
// each second part runs only after its first part has ended.
TEST_F(ConfigureE2E, ABrowserThatStaysOpenHoldsNothingUp)
{
    StartDevice(1, "gw-berlin", 0x41);
    StartDevice(2, "a-dev", 0x41);
    const std::string hold = runs_ + ".hold";
    testnet::WriteAll(hold, "");
    const std::string slow = "#!/bin/sh\necho \"firefox $* start\" >> " + runs_ + "\nn=0\nwhile [ -e " + hold +
                             " ] && [ $n -lt 1200 ]; do sleep 0.1; n=$((n+1)); done\necho \"firefox $* end\" >> " +
                             runs_ + "\nexit 1\n";
    testnet::WriteAll(bin_ + "/firefox", slow);
    const std::string second = "#!/bin/sh\necho \"x-www-browser $*\" >> " + runs_ + "\n";
    testnet::WriteAll(bin_ + "/x-www-browser", second);
    for (const char* name : {"firefox", "x-www-browser"})
        chmod((bin_ + "/" + name).c_str(), 0755);
    WriteOptions("ACKQUIT 0\nAUTOSEARCH 0\nDevice \"gw-berlin\" \"\" \"z\" 1 \"" + Addr(1) +
                 "\" 0 1\nDevice \"a-dev\" \"\" \"c\" 1 \"" + Addr(2) + "\" 0 1\n");
    auto p = Start();
    ASSERT_TRUE(Main());
    ASSERT_TRUE(MarkFirstRow());
    Choose(ExtrasMenu, "b");
    const std::string first = "firefox --new-tab http://" + Addr(1) + "/ start\n";
    ASSERT_TRUE(WaitUntil([&] { return Count(testnet::ReadAll(runs_), first) == 1; }))
        << testnet::ReadAll(runs_);
    // The main window answers while the browser stays: a menu comes up
    // before the browser ends (a program that waited for it would show none).
    const std::string ended = "firefox --new-tab http://" + Addr(1) + "/ end\n";
    Choose(EditMenu, "Escape");
    EXPECT_EQ(Count(testnet::ReadAll(runs_), ended), 0) << "the menu came only after the browser ended";
    // The second device's browser runs while the first one's still stays.
    Choose(EditMenu, "m");  // Mark all
    menukeys::WaitStill(screen_.display(), Main());
    Choose(ExtrasMenu, "b");
    const std::string other = "firefox --new-tab http://" + Addr(2) + "/ start\n";
    ASSERT_TRUE(WaitUntil([&] { return Count(testnet::ReadAll(runs_), other) == 1; }))
        << testnet::ReadAll(runs_);
    EXPECT_EQ(Count(testnet::ReadAll(runs_), ended), 0) << "the first browser ended early";
    EXPECT_EQ(Count(testnet::ReadAll(runs_), "x-www-browser"), 0) << "a second part before its first ended";
    fs::remove(hold);  // the user closes the browsers
    // Once the first parts end, failed, the second parts run, each after its own:
    // the first device was browsed twice (alone, then among all marked), the
    // second once. Wait for the whole final state, since the three held browsers
    // end together and their second parts can come in any order.
    const std::string again1 = "x-www-browser http://" + Addr(1) + "/\n";
    const std::string again2 = "x-www-browser http://" + Addr(2) + "/\n";
    ASSERT_TRUE(WaitUntil([&] {
        const std::string runs = testnet::ReadAll(runs_);
        return Count(runs, again1) == 2 && Count(runs, again2) == 1;
    })) << testnet::ReadAll(runs_);
    const std::string runs = testnet::ReadAll(runs_);
    EXPECT_LT(runs.find(ended), runs.find("x-www-browser http://" + Addr(1) + "/"));
    ASSERT_TRUE(p->Running());
    Quit(*p);
}

}  // namespace

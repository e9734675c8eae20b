// The device popup menu in the real program, on a test LAN with one
// simulated device: mouse button 3 on the device's name in the detail view
// posts the menu, and its entries, chosen by their mnemonics, reach the
// device (check, configure, the setup wizard), start the monitor and the
// terminal (stand-ins that record their arguments) with its address, open
// the clock and the properties dialogs for it, and erase it after the
// confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/net/devsim_host.h"
#include "tests/net/net_fixture.h"
#include "tests/support/stub_record.h"
#include "util/format_check.h"

namespace {

using namespace e2e;

class PopupEndToEnd : public EndToEndTest {
protected:
    PopupEndToEnd() : EndToEndTest("popupmenu_e2e", false) {}

    // The viewable children of w from left to right.
    std::vector<Window> ShownByX(Window w) const
    {
        std::vector<Window> shown;
        for (Window c : screen_.Children(w))
            if (screen_.Viewable(c))
                shown.push_back(c);
        std::stable_sort(shown.begin(), shown.end(),
                         [&](Window a, Window b) { return screen_.Attributes(a).x < screen_.Attributes(b).x; });
        return shown;
    }

    // The name label of the detail view's only row.  The view is a window
    // with four column windows side by side; the name column, leftmost,
    // holds its header, the separator under it, then the row's icon and,
    // right of the icon, the name; each other column its header, separator,
    // and the row's label (the rows' separators have no windows).
    Window NameLabel(Window top) const
    {
        std::vector<Window> todo{top};
        while (!todo.empty()) {
            Window w = todo.back();
            todo.pop_back();
            std::vector<Window> kids = ShownByX(w);
            if (kids.size() == 4) {
                std::vector<Window> name = ShownByX(kids[0]);
                bool columns = name.size() == 4;
                for (std::size_t c = 1; c < 4 && columns; ++c)
                    columns = ShownByX(kids[c]).size() == 3;
                if (columns)
                    return name.back();
            }
            todo.insert(todo.end(), kids.begin(), kids.end());
        }
        return 0;
    }

    // Button 3 on the device's name; true once the menu is up.
    bool PostMenu(Window main)
    {
        Window label = 0;
        EXPECT_TRUE(WaitUntil([&] { return (label = NameLabel(main)) != 0; })) << "no row in the detail view";
        if (!label)
            return false;
        Xdotool({"mousemove", "--window", std::to_string(label), "4", "4", "click", "3"});
        return WaitUntil([&] { return screen_.PoppedUpMenu() != 0; });
    }

    // Chooses an entry of the posted menu by the mnemonics on its path.
    void ChooseKeys(const std::vector<std::string>& keys)
    {
        EXPECT_EQ(menukeys::TypeIntoMenu(screen_.display(), keys), "");
    }

    // The arguments that the stand-in recorded for its first run, once there.
    std::vector<std::string> StubArguments(const std::string& program)
    {
        std::optional<std::vector<std::string>> args;
        EXPECT_TRUE(WaitUntil([&] { return (args = stubrecord::Arguments(home_ / "stublog", program)).has_value(); }))
            << program << " never ran";
        return args.value_or(std::vector<std::string>{});
    }

    // Closes the error box of a request that the device answered with
    // nothing to configure: it comes once the answer is in, however late a
    // loaded machine brings it, and goes before the next entry is chosen.
    void CloseErrorBox()
    {
        Window box = WaitForTop(screen_, texts_.errortitle);
        ASSERT_TRUE(box) << "no error box; shown: " << ::testing::PrintToString(screen_.ShownTitles());
        Key(box, "Return");
        EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); })) << "the error box stayed";
    }
};

TEST_F(PopupEndToEnd, EntriesReachTheDevice)
{
    ORTEL_REQUIRE_LAN();
    DevsimHost sim({}, 0, "Popped");
    fs::create_directories(home_ / "stub");
    fs::create_directories(home_ / "stublog");
    for (const char* name : {"terminal", "monitor"})
        fs::create_symlink(ORTEL_CMDSTUB, home_ / "stub" / name);
    const std::string env = "/usr/bin/env STUB_LOG=" + (home_ / "stublog").string() + " " + (home_ / "stub").string();
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nACKERASE 1\n"
                         "TELNETCOMMAND \"" + env + "/terminal -e telnet %A\"\n"
                         "MONITORCOMMAND \"" + env + "/monitor -add:%A\"\n"
                         "Device \"Popped\" \"\" \"on the LAN\" 1 \"" + sim.Addr() + "\" 1 2\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitUntil([&] { return Count(sim.Log(), "sysinfo ok") == 1; })) << sim.Log();  // at start

    ASSERT_TRUE(PostMenu(main)) << "button 3 on the name posts no menu";
    ChooseKeys({"h"});  // Check
    EXPECT_TRUE(WaitUntil([&] { return Count(sim.Log(), "sysinfo ok") == 2; })) << sim.Log();

    ASSERT_TRUE(PostMenu(main));
    ChooseKeys({"c"});  // Configure
    EXPECT_TRUE(WaitUntil([&] { return Count(sim.Log(), "readconfig ok") == 1; })) << sim.Log();
    CloseErrorBox();

    ASSERT_TRUE(PostMenu(main));
    ChooseKeys({"x", "w"});  // Extras, Setup wizard: no wizard applies to the device's type
    EXPECT_TRUE(WaitUntil([&] { return Count(sim.Log(), "readconfig ok") == 2; })) << sim.Log();
    CloseErrorBox();

    ASSERT_TRUE(PostMenu(main));
    ChooseKeys({"x", "m"});  // Extras, Monitor
    EXPECT_EQ(StubArguments("monitor"), (std::vector<std::string>{"-add:" + sim.Addr()}));
    ASSERT_TRUE(PostMenu(main));
    ChooseKeys({"x", "t"});  // Extras, Telnet
    EXPECT_EQ(StubArguments("terminal"), (std::vector<std::string>{"-e", "telnet", sim.Addr()}));

    for (const auto& [keys, title] : {std::pair<std::vector<std::string>, const char*>{{"x", "c"}, texts_.settimetitle},
                                      {{"o"}, texts_.proptitle}}) {
        SCOPED_TRACE(title);  // Extras, Device clock; Properties
        ASSERT_TRUE(PostMenu(main));
        ChooseKeys(keys);
        Window dialog = WaitForBox(FormatText(title, "Popped").c_str());
        ASSERT_TRUE(dialog) << "no dialog for the device";
        screen_.SendDelete(dialog);
        EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    }

    ASSERT_TRUE(PostMenu(main));
    ChooseKeys({"r"});  // Remove
    Window ack = WaitForBox(texts_.acktitle);
    ASSERT_TRUE(ack);
    Key(ack, "Return");
    EXPECT_TRUE(WaitUntil([&] { return NameLabel(main) == 0; })) << "the entry is still there";

    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    EXPECT_EQ(ReadFile(userFile_).find(sim.Addr()), std::string::npos) << "the erased device is still listed";
}

}  // namespace

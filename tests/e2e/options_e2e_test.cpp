// The options dialog and the about box in the real program, driven from
// outside: the View menu's Options opens the dialog, changes made there with
// clicks and keys are in the per-user file after Exit (the browser command
// never is), and the next start shows them in the dialog; the Help menu's
// About shows the about box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program.h"

namespace {

using namespace e2e;

constexpr const char* kOptionsTitle = "Options";  // OptDialog_Form.dialogTitle
constexpr std::size_t kViewMenu = 2;
constexpr std::size_t kHelpMenu = 4;

// The dialog as laid out by the program, its widgets told apart by where
// they are: the form holds the notebook "ButtonBox" at the top, "BottomSep",
// then "OKButton" and "CancelButton" side by side; the notebook shows the
// three tabs along its top and the current page (the other pages are moved
// out of sight); a page stacks its frames; a frame's form holds its title at
// the top left, its picture below, and the controls right of the picture,
// row by row.
class OptionsWindow {
public:
    OptionsWindow(const e2e::Screen& screen, Window shell) : screen_(screen), shell_(shell) {}

    Window Shell() const { return shell_; }
    Window Form() const
    {
        auto kids = Placed(shell_);
        return kids.empty() ? 0 : kids.front();
    }
    Window Notebook() const { return Nth(Form(), 0); }
    Window OkButton() const { return Nth(Form(), 2); }
    // The tab of page 1, 2 or 3.
    Window Tab(int page) const
    {
        std::vector<std::pair<int, Window>> tabs;
        for (Window w : Placed(Notebook())) {
            XWindowAttributes a = screen_.Attributes(w);
            if (a.y < 20 && a.height < 60)
                tabs.emplace_back(a.x, w);
        }
        std::sort(tabs.begin(), tabs.end());
        return page >= 1 && page <= static_cast<int>(tabs.size()) ? tabs[static_cast<std::size_t>(page - 1)].second
                                                                  : 0;
    }
    // The page shown: the notebook's largest child in sight.
    Window Page() const
    {
        Window page = 0;
        long area = 0;
        for (Window w : Placed(Notebook())) {
            XWindowAttributes a = screen_.Attributes(w);
            if (long(a.width) * a.height > area) {
                area = long(a.width) * a.height;
                page = w;
            }
        }
        return page;
    }
    // Control i of frame f (from the top) of the page shown.
    Window Control(std::size_t frame, std::size_t i) const
    {
        Window form = Nth(Nth(Page(), frame), 0);
        return Nth(form, i + 2);  // after the title and the picture
    }

private:
    // The children in sight, by rows from the top, each row from the left.
    std::vector<Window> Placed(Window w) const
    {
        std::vector<std::pair<std::pair<int, int>, Window>> placed;
        for (Window k : screen_.Children(w)) {
            XWindowAttributes a = screen_.Attributes(k);
            if (a.map_state == IsViewable && a.x >= 0 && a.y >= 0)
                placed.push_back({{a.y, a.x}, k});
        }
        std::sort(placed.begin(), placed.end());
        std::vector<Window> out;
        for (auto& p : placed)
            out.push_back(p.second);
        return out;
    }
    Window Nth(Window w, std::size_t i) const
    {
        auto kids = Placed(w);
        return i < kids.size() ? kids[i] : 0;
    }

    const e2e::Screen& screen_;
    Window shell_;
};

class OptionsEndToEnd : public EndToEndTest {
protected:
    OptionsEndToEnd() : EndToEndTest("options_e2e") {}

    // View, Options (its mnemonic); the dialog's shell once it shows.
    Window OpenOptions(Window main)
    {
        EXPECT_EQ(ChooseByKeys(screen_, main, kViewMenu, {"o"}), "") << "View, Options";
        Window dialog = WaitForTop(screen_, kOptionsTitle);
        EXPECT_NE(dialog, 0u) << "the options dialog did not show";
        menukeys::WaitStill(screen_.display(), dialog);
        return dialog;
    }
    void ClickMiddle(Window w)
    {
        ASSERT_TRUE(screen_.Viewable(w));
        XWindowAttributes a = screen_.Attributes(w);
        // What the caller types or waits for next comes after the click:
        // the program handles its input in order.
        Click(w, a.width / 2, a.height / 2);
    }
    // Shows another page than the one shown, and waits until it is drawn.
    void ShowPage(const OptionsWindow& dialog, int page)
    {
        const Window before = dialog.Page();
        ClickMiddle(dialog.Tab(page));
        EXPECT_TRUE(WaitUntil([&] { return dialog.Page() != before; })) << "page " << page << " did not show";
        menukeys::WaitStill(screen_.display(), dialog.Shell());
    }

    // Starts the program, opens the options dialog, lets change work in it,
    // presses OK and chooses Exit, which must end the program at once.
    void ChangeAndExit(const std::function<void(const OptionsWindow&)>& change)
    {
        Program p(home_, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main);
        Window shell = OpenOptions(main);
        ASSERT_TRUE(shell);
        OptionsWindow dialog(screen_, shell);
        change(dialog);
        ClickMiddle(dialog.OkButton());
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(shell); })) << "OK left the dialog open";
        ChooseExit(screen_, main);
        EXPECT_EQ(p.Wait(), 0);
    }
};

TEST_F(OptionsEndToEnd, ChangedOptionsAreSavedAtExitAndShownNextTime)
{
    WriteFile(userFile_, "AUTOSEARCH 0\n");  // ACKQUIT on, the search time-out 3
    // Exit asks nothing afterwards: ACKQUIT is off at once.
    ChangeAndExit([&](const OptionsWindow& dialog) {
        // Page 1: the acknowledgement frame's fifth toggle, "AckQuitButton".
        ClickMiddle(dialog.Control(1, 4));
        // Page 2: the search time-out field, after its label.
        ShowPage(dialog, 2);
        Window timeout = dialog.Control(0, 1);
        ClickMiddle(timeout);
        Key(timeout, "End");
        Xdotool({"type", "7"});  // "37"
        // Page 3: the browser command and the slider's top end.
        ShowPage(dialog, 3);
        ClickMiddle(dialog.Control(0, 5));
        Xdotool({"type", "MARKER"});
        Window slider = dialog.Control(0, 7);
        ClickMiddle(slider);
        Key(slider, "End");
    });
    EXPECT_EQ(OptionIn(userFile_, "ACKQUIT"), "0");
    EXPECT_EQ(OptionIn(userFile_, "LANSEARCHTIMEOUT"), "37");
    EXPECT_EQ(OptionIn(userFile_, "TFTPSIZE"), "1436");
    EXPECT_EQ(OptionIn(userFile_, "ACKERASE"), "1");
    EXPECT_EQ(ReadFile(userFile_).find("MARKER"), std::string::npos);

    // The next start shows the saved values: OK without a change keeps them
    // (a dialog showing the defaults would put them back), and Exit still
    // asks nothing.
    WriteFile(userFile_, ReadFile(userFile_) + "ACKERASE 0\n");
    ChangeAndExit([](const OptionsWindow&) {});
    EXPECT_EQ(OptionIn(userFile_, "ACKQUIT"), "0");
    EXPECT_EQ(OptionIn(userFile_, "ACKERASE"), "0");
    EXPECT_EQ(OptionIn(userFile_, "LANSEARCHTIMEOUT"), "37");
    EXPECT_EQ(OptionIn(userFile_, "TFTPSIZE"), "1436");
}

TEST_F(OptionsEndToEnd, AboutFromTheHelpMenu)
{
    WriteFile(userFile_, "AUTOSEARCH 0\nACKQUIT 0\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    for (int time = 0; time < 2; ++time) {
        ASSERT_EQ(ChooseByKeys(screen_, main, kHelpMenu, {"a"}), "") << "Help, About";
        Window box = WaitForTop(screen_, texts_.infotitle);
        ASSERT_TRUE(box) << "no about box";
        Key(box, "Return");
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
    }
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
}

}  // namespace

// The firmware upload in the real program, on a test LAN with one simulated
// device: the device is marked (Edit, Mark all), Edit, Firmware, Upload opens
// the dialog on UPXPATH, the image is chosen in its list with the keyboard,
// the simulator's slot receives it, and UPXPATH is in the per-user file at
// exit.  Exit and the close request during an upload ask first; so do
// they during the short transfers (a check, a configuration read, the
// clock), with the menus opened by the keyboard.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/net/devsim_host.h"
#include "tests/net/net_fixture.h"
#include "tests/unit/firmware_image.h"
#include "util/format_check.h"

namespace {

using namespace e2e;

constexpr std::size_t kEditMenu = 1;

class UploadEndToEnd : public EndToEndTest {
protected:
    UploadEndToEnd() : EndToEndTest("upload_e2e", false) {}

    // Marks every device (one: the dialog's title names it) and chooses the
    // last entry of the upload dialog's list (\., \.. and the image, not a
    // text file) with Return; the upload then starts.  The dialog's window,
    // 0 after a failure.
    Window UploadTheImage(Window main, const std::string& name)
    {
        if (ChooseByKeys(screen_, main, kEditMenu, {"m"}) != "") {
            ADD_FAILURE() << "Mark all";
            return 0;
        }
        EXPECT_TRUE(MenusDown(screen_)) << "the Edit menu stayed up";
        if (ChooseByKeys(screen_, main, kEditMenu, {"f", "u"}) != "") {
            ADD_FAILURE() << "Firmware, Upload firmware";
            return 0;
        }
        Window dialog = WaitForBox(FormatText(texts_.uploadtitle, name.c_str()).c_str());
        Window list = dialog ? LargestLeaf(dialog) : 0;
        if (!list) {
            ADD_FAILURE() << "the upload dialog did not show";
            return 0;
        }
        menukeys::WaitStill(screen_.display(), dialog);
        Click(list, 20, 8);
        Key(dialog, "ctrl+End");
        Xdotool({"key", "Return"});
        return dialog;
    }

    // The top rows of the window (its menu bar), as its pixels.
    std::string TopRows(Window w, int rows = 28)
    {
        XWindowAttributes a = screen_.Attributes(w);
        if (a.width <= 0)
            return "";
        XImage* image = XGetImage(screen_.display(), w, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(rows), AllPlanes, ZPixmap);
        if (!image)
            return "";
        std::string pixels;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < a.width; ++x)
                pixels += std::to_string(XGetPixel(image, x, y)) + ",";
        XDestroyImage(image);
        return pixels;
    }

    // Lays a window of our own over w for a moment: w is then exposed.
    void CoverAndUncover(Window w)
    {
        XWindowAttributes a = screen_.Attributes(w);
        xwindows::CoverAndUncover(screen_.display(), w, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height));
    }

    // The descendant window without children that has the largest area: the
    // file list.
    Window LargestLeaf(Window top)
    {
        Window best = 0;
        long area = 0;
        std::vector<Window> todo = {top};
        while (!todo.empty()) {
            Window w = todo.back();
            todo.pop_back();
            auto kids = screen_.Children(w);
            if (kids.empty() && w != top) {
                XWindowAttributes a = screen_.Attributes(w);
                if (a.map_state == IsViewable && static_cast<long>(a.width) * a.height > area) {
                    area = static_cast<long>(a.width) * a.height;
                    best = w;
                }
            }
            todo.insert(todo.end(), kids.begin(), kids.end());
        }
        return best;
    }
};

TEST_F(UploadEndToEnd, UploadFromTheMenuReachesTheDevice)
{
    ORTEL_REQUIRE_LAN();
    DevsimHost sim({}, 0, "Upl1");
    fs::path images = home_ / "images";
    fs::create_directories(images);
    std::string image = testimage::Make({.size = 20000, .version = "3.77", .seed = 3});
    testimage::Write(images / "zz-image.bin", image);
    WriteFile(images / "notes.txt", "not an image\n");
    WriteFile(userFile_, "ACKQUIT 0\nAUTOSEARCH 0\nUPXPATH \"images\"\nDevice \"Upl1\" \"\" \"\" 1 \"" + sim.Addr() +
                             "\" 1 2\n");
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitUntil([&] { return sim.Log().find("sysinfo") != std::string::npos; })) << "checked at start";

    // One device marked: the title names it.
    Window dialog = UploadTheImage(main, "Upl1");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitUntil([&] { return sim.Log().find("writeflash_0 ok") != std::string::npos; }))
        << sim.Log();
    EXPECT_FALSE(screen_.Viewable(dialog));
    EXPECT_TRUE(testnet::SameBytes(sim.File("flash_0"), image));
    // The restart: the device is asked again.
    ASSERT_TRUE(WaitUntil([&] {
        std::string log = sim.Log();
        return log.find("sysinfo", log.find("writeflash_0 ok")) != std::string::npos;
    })) << sim.Log();
    ASSERT_TRUE(HandledSoFar(screen_, main));

    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(OptionIn(userFile_, "UPXPATH"), "\"" + images.string() + "\"");
}

// Exit from the Device menu during an upload asks first, naming the
// device, while the upload goes on and the main window is painted again
// when uncovered; Return there is Cancel (the upload finishes with the
// exact image), and the question says so when the upload ends while it is
// up.  Asked by the window's close during another upload, Quit ends the
// program at once; the question about a list file that another program
// changed meanwhile is answered during the upload too, and Return there
// leaves that file as it is.
TEST_F(UploadEndToEnd, ExitDuringAnUploadAsksAndReturnLetsItFinish)
{
    ORTEL_REQUIRE_LAN();
    // Every packet of the device comes late: the upload takes seconds.
    DevsimHost sim({"--delay-ms", "12"}, 0, "Upl2");
    fs::path images = home_ / "images";
    fs::create_directories(images);
    std::string image = testimage::Make({.size = 400000, .version = "3.78", .seed = 5});
    testimage::Write(images / "zz-image.bin", image);
    // No question at quit otherwise: only the transfer asks.
    const std::string list = "ACKQUIT 0\nAUTOSEARCH 0\nMAINHEIGHT 420\nUPXPATH \"images\"\nDevice \"Upl2\" \"\" \"\" 1 \"" +
                             sim.Addr() + "\" 1 2\n";
    auto uploaded = [&] { return sim.Log().find("writeflash_0 ok") != std::string::npos; };
    const std::string running = texts_.uploadrunningtitle;
    {
        WriteFile(userFile_, list);
        Program p(home_, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main);
        ASSERT_TRUE(WaitUntil([&] { return sim.Log().find("sysinfo") != std::string::npos; })) << "checked at start";
        menukeys::WaitStill(screen_.display(), main);
        const std::string painted = TopRows(main);
        ASSERT_FALSE(painted.empty());

        ASSERT_TRUE(UploadTheImage(main, "Upl2"));
        ASSERT_TRUE(WaitForBox(running.c_str())) << sim.Log();
        ASSERT_FALSE(uploaded()) << "too quick to look at";

        // Uncovered while the data flows: painted again.
        CoverAndUncover(main);
        EXPECT_TRUE(WaitUntil([&] { return TopRows(main) == painted; })) << "the main window stays unpainted";
        Shot(main, "upload_main_painted");
        EXPECT_FALSE(uploaded()) << "the check came after the upload";

        ChooseExit(screen_, main);
        Window question = WaitForBox(texts_.confirmtitle);
        ASSERT_TRUE(question) << "Exit cannot be chosen during the upload";
        EXPECT_FALSE(uploaded()) << "asked only after the upload";
        menukeys::WaitStill(screen_.display(), question, 300);
        Shot(question, "upload_quit_question");
        Key(question, "Return");  // Cancel
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
        EXPECT_FALSE(uploaded()) << "too quick to look at";
        EXPECT_TRUE(p.Running()) << "Return ended the program during the upload";

        // Asked again; the upload ends while the question is up.
        screen_.SendDelete(main);
        question = WaitForBox(texts_.confirmtitle);
        ASSERT_TRUE(question);
        menukeys::WaitStill(screen_.display(), question, 300);
        const std::string during = menukeys::WindowLook(screen_.display(), question);
        ASSERT_TRUE(WaitUntil(uploaded)) << sim.Log();
        EXPECT_TRUE(testnet::SameBytes(sim.File("flash_0"), image));
        EXPECT_TRUE(WaitUntil([&] { return menukeys::WindowLook(screen_.display(), question) != during; }))
            << "the question still says that the upload runs";
        menukeys::WaitStill(screen_.display(), question, 300);
        Shot(question, "upload_quit_question_after");
        Key(question, "Escape");
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
        EXPECT_TRUE(p.Running());
    }

    // Again, and Quit: the program ends at once.  Another program changed
    // the list file meanwhile: that question is answered during the upload,
    // Return (Cancel) leaves the file, "Keep the file" ends at once.
    fs::remove(userFile_);
    WriteFile(userFile_, list);
    Program p(home_, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main);
    menukeys::WaitStill(screen_.display(), main);
    const auto before = Count(sim.Log(), "writeflash_0 ok");
    ASSERT_TRUE(UploadTheImage(main, "Upl2"));
    ASSERT_TRUE(WaitForBox(running.c_str())) << sim.Log();
    const std::string others = list + "# written by another program\n";
    WriteFile(userFile_, others);
    screen_.SendDelete(main);
    Window question = WaitForBox(texts_.confirmtitle);
    ASSERT_TRUE(question);
    menukeys::WaitStill(screen_.display(), question, 300);
    // OK, bottom left.
    Click(question, 36, screen_.Attributes(question).height - 36);
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
    Window changed = WaitForBox(texts_.confirmtitle);
    ASSERT_TRUE(changed);
    menukeys::WaitStill(screen_.display(), changed, 300);
    Key(changed, "Return");
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(changed); })) << "not answered during the upload";
    EXPECT_EQ(ReadFile(userFile_), others);
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(Count(sim.Log(), "writeflash_0 ok"), before) << "the upload ended before the answer";
    screen_.SendDelete(main);
    question = WaitForBox(texts_.confirmtitle);
    ASSERT_TRUE(question);
    menukeys::WaitStill(screen_.display(), question, 300);
    Click(question, 36, screen_.Attributes(question).height - 36);
    changed = WaitForBox(texts_.confirmtitle);
    ASSERT_TRUE(changed);
    menukeys::WaitStill(screen_.display(), changed, 300);
    Window keep = 0;
    for (Window w : screen_.Children(screen_.Children(changed).front()))
        if (screen_.Viewable(w))
            keep = w;  // the box's own buttons are gadgets: the one window is "Keep the file"
    ASSERT_TRUE(keep);
    Click(keep, 10, 10);
    EXPECT_EQ(p.Wait(), 0) << "the program did not end at once";
    EXPECT_EQ(Count(sim.Log(), "writeflash_0 ok"), before) << sim.Log();
    EXPECT_EQ(ReadFile(userFile_), others);
}

// The window that has the keyboard, or one of its ancestors, is w.
bool KeyboardIn(const e2e::Screen& screen, Window w)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(screen.display(), &focus, &revert);
    for (Window at = focus; at && at != PointerRoot && at != DefaultRootWindow(screen.display());) {
        if (at == w)
            return true;
        Window root, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(screen.display(), at, &root, &parent, &kids, &n))
            return false;
        if (kids)
            XFree(kids);
        at = parent;
    }
    return false;
}

// A device that answers nothing: a check and a configuration read each
// would wait out its time (two minutes).  Meanwhile the main window's Device
// menu opens by the keyboard (F10, then Return) and Exit there asks the
// quit question at once, naming the device; Return (Cancel) keeps the transfer going and gives the keyboard
// back to the main window; the second Exit (or the window's close) and
// Quit end the program at once.  During the configuration read the list
// file changes under the program: that question is answered too, and
// Return there leaves the other program's file.
TEST_F(UploadEndToEnd, ExitByKeyboardDuringOtherTransfers)
{
    ORTEL_REQUIRE_LAN();
    DevsimHost sim({"--silent"}, 0, "Mute");
    const std::string list = "ACKQUIT 0\nAUTOSEARCH 0\nDevice \"Mute\" \"\" \"\" 1 \"" + sim.Addr() + "\" 0 120\n";
    struct Case {
        const char* what;
        std::function<void(Window main)> start;
        bool closeRequest;    // the second time by the window's close
        bool listChanged;
    };
    const std::vector<Case> cases = {
        {"check", [&](Window main) { EXPECT_EQ(ChooseByKeys(screen_, main, 0, {"h"}), ""); }, true, false},
        {"configuration read", [&](Window main) { EXPECT_EQ(ChooseByKeys(screen_, main, 0, {"c"}), ""); },
         false, true},
    };
    auto asked = [&] { return Count(sim.Log(), "request ignored"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(userFile_);
        WriteFile(userFile_, list);
        Program p(home_, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main);
        menukeys::WaitStill(screen_.display(), main);
        // The input that starts the operation comes after Mark all's: the
        // program handles its input in order.
        ASSERT_EQ(ChooseByKeys(screen_, main, kEditMenu, {"m"}), "") << "Mark all";
        const int before = asked();
        c.start(main);
        ASSERT_TRUE(WaitUntil([&] { return asked() > before; })) << sim.Log();
        const auto started = std::chrono::steady_clock::now();

        // Exit by the keyboard from the main window: F10 lights the menu
        // bar's first entry, Return posts the Device menu.
        auto exitByKeys = [&] {
            const std::string look = menukeys::WindowLook(screen_.display(), main);
            Key(main, "F10");
            EXPECT_TRUE(WaitUntil([&] { return menukeys::WindowLook(screen_.display(), main) != look; }))
                << "F10 did not open the menu bar";
            Xdotool({"key", "Return"});
            EXPECT_EQ(menukeys::TypeIntoMenu(screen_.display(), {"x"}), "") << "the Device menu did not open";
        };
        exitByKeys();
        Window question = WaitForBox(texts_.confirmtitle);
        ASSERT_TRUE(question) << "Exit cannot be chosen during the " << c.what;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 60.0)
            << "asked only after the transfer";
        menukeys::WaitStill(screen_.display(), question, 300);
        Shot(question, std::string("transfer_quit_question_") + (c.listChanged ? "read" : "check"));
        Key(question, "Return");  // Cancel
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
        EXPECT_TRUE(p.Running()) << "Return ended the program";
        EXPECT_TRUE(WaitUntil([&] { return KeyboardIn(screen_, main); })) << "the keyboard is not back in the main window";
        // The transfer goes on: the device is asked again.
        const int later = asked();
        EXPECT_TRUE(WaitUntil([&] { return asked() > later; })) << sim.Log();

        std::string others;
        if (c.listChanged) {
            others = list + "# written by another program\n";
            WriteFile(userFile_, others);
        }
        if (c.closeRequest)
            screen_.SendDelete(main);
        else
            exitByKeys();
        question = WaitForBox(texts_.confirmtitle);
        ASSERT_TRUE(question);
        menukeys::WaitStill(screen_.display(), question, 300);
        // OK (Quit), bottom left.
        Click(question, 36, screen_.Attributes(question).height - 36);
        if (c.listChanged) {
            ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
            Window changed = WaitForBox(texts_.confirmtitle);
            ASSERT_TRUE(changed);
            menukeys::WaitStill(screen_.display(), changed, 300);
            Key(changed, "Return");  // Cancel
            ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(changed); })) << "not answered during the transfer";
            EXPECT_EQ(ReadFile(userFile_), others);
            EXPECT_TRUE(p.Running());
            exitByKeys();
            question = WaitForBox(texts_.confirmtitle);
            ASSERT_TRUE(question);
            menukeys::WaitStill(screen_.display(), question, 300);
            Click(question, 36, screen_.Attributes(question).height - 36);
            ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
            changed = WaitForBox(texts_.confirmtitle);
            ASSERT_TRUE(changed);
            menukeys::WaitStill(screen_.display(), changed, 300);
            Shot(changed, "transfer_list_changed");
            Window keep = 0;
            for (Window w : screen_.Children(screen_.Children(changed).front()))
                if (screen_.Viewable(w))
                    keep = w;  // the one window among the gadgets: "Keep the file"
            ASSERT_TRUE(keep);
            Click(keep, 10, 10);
        }
        EXPECT_EQ(p.Wait(), 0) << "Quit did not end the program";
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 110.0)
            << "the program ended with the transfer only";
        if (c.listChanged) {
            EXPECT_EQ(ReadFile(userFile_), others);
        }
    }
}

}  // namespace

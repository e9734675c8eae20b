// The firmware upload in the real program, on a test LAN with one simulated
// device: the device is marked (Edit, Mark all), Edit, Firmware, Upload opens
// the dialog on UPXPATH, the image is chosen in its list with the keyboard,
// the simulator's slot receives it, and UPXPATH is in the per-user file at
// exit.
#include <gtest/gtest.h>

#include <string>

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

    ASSERT_EQ(ChooseByKeys(screen_, main, kEditMenu, {"m"}), "") << "Mark all";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(ChooseByKeys(screen_, main, kEditMenu, {"f", "u"}), "") << "Firmware, Upload firmware";
    Window dialog = WaitForBox(FormatText(texts_.uploadtitle, texts_.multiplestring).c_str());
    ASSERT_TRUE(dialog) << "the upload dialog did not show";

    // The list holds \., \.. and the image (not the text file): the last
    // entry, chosen with Return.
    Window list = LargestLeaf(dialog);
    ASSERT_TRUE(list);
    Click(list, 20, 8);
    Xdotool({"key", "ctrl+End"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return sim.Log().find("writeflash_0 ok") != std::string::npos; }, 20000))
        << sim.Log();
    EXPECT_FALSE(screen_.Viewable(dialog));
    EXPECT_TRUE(testnet::SameBytes(sim.File("flash_0"), image));
    // The restart: the device is asked again.
    ASSERT_TRUE(WaitUntil([&] {
        std::string log = sim.Log();
        return log.find("sysinfo", log.find("writeflash_0 ok")) != std::string::npos;
    }, 20000)) << sim.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(OptionIn(userFile_, "UPXPATH"), "\"" + images.string() + "\"");
}

}  // namespace

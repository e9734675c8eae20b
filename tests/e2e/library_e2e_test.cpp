// Out of the box: the built program with a fresh HOME whose per-user file has
// no LIBPATH, so that it reads the sample library the build put beside it,
// on a test LAN with simulated devices of the sample types (ortel-devsim
// --sample).  A double click opens a sample's configuration dialog filled
// from the device, and OK writes back exactly the golden text; a device
// fresh from the factory gets the initial setup wizard, and Finish writes
// the golden text of the same script run through ortel-probe.
#include "tests/e2e/program.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace e2e;

const std::string Data = ORTEL_TEST_DATA;

// Where things are: the first row of the detail view in the main window, the
// buttons of the 460 x 550 configuration dialog, and in the 480 x 340 wizard
// dialog its Forward button and the entries below a page's two-line text.
constexpr int kFirstRowX = 60, kFirstRowY = 98;
constexpr int kOkX = 285, kOkY = 526;
constexpr int kForwX = 368, kWizButtonsY = 317;
constexpr int kEntryX = 340, kFirstEntryY = 68, kSecondEntryY = 101;

class LibraryE2E : public EndToEndTest {
protected:
    LibraryE2E() : EndToEndTest("library-e2e", false) {}

    void SetUp() override
    {
        ORTEL_REQUIRE_LAN();
        ASSERT_GE(testnet::TheLan()->devices.size(), 3u);
        EndToEndTest::SetUp();
        // Options that keep the questions away; no LIBPATH.
        WriteFile(userFile_, "ACKQUIT 0\nACKWRITECONF 0\nWARNSIMPLE 0\nLANSEARCHTIMEOUT 1\n");
    }

    // Device k (1-based) of the LAN plays the sample.
    void StartSample(int k, const std::string& sample)
    {
        const auto& d = testnet::TheLan()->devices.at(static_cast<std::size_t>(k - 1));
        sim_ = std::make_unique<testnet::Server>(
            d.ns, std::vector<std::string>{ORTEL_DEVSIM, "--state", state_.path(), "--sample", sample, "--ip", d.addr,
                                           "--reply-from-destination"});
        ASSERT_TRUE(sim_->WaitListening());
    }
    std::string Log() const { return testnet::ReadAll(state_ / "log"); }
    std::string Written() const { return testnet::ReadAll(state_ / "config"); }
    std::string Golden(const std::string& name) const { return testnet::ReadAll(Data + "/golden/" + name); }

    // Configures the sample found at start with a double click and OK.
    void ConfigureUntouched(const std::string& name, const std::string& golden)
    {
        Program p(home_, true, true);
        Window main = WaitForMain(p);
        ASSERT_TRUE(main) << p.Stderr();
        ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "sysinfo ok") >= 1; })) << Log();
        menukeys::WaitStill(screen_.display(), main);
        const std::string title = std::string(texts_.conftitle) + " - " + name;
        Window dialog = 0;
        for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
            Xdotool({"mousemove", "--window", std::to_string(main), std::to_string(kFirstRowX),
                     std::to_string(kFirstRowY), "click", "--repeat", "2", "--delay", "80", "1"});
            WaitUntil([&] { return (dialog = screen_.Top(title)) != 0; }, 8000);
        }
        ASSERT_TRUE(dialog) << title << "\n" << p.Stderr();
        EXPECT_TRUE(WaitUntil([&] { return Count(Log(), "readconfig ok") == 1; })) << Log();
        menukeys::WaitStill(screen_.display(), dialog);
        Shot(dialog, "library-config-" + name);
        Xdotool({"windowraise", std::to_string(dialog)});
        Click(dialog, kOkX, kOkY);
        ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 1; })) << Log();
        EXPECT_TRUE(testnet::SameBytes(Written(), Golden(golden)));
        EXPECT_EQ(p.Stdout(), "");
        screen_.SendDelete(main);
        EXPECT_EQ(p.Wait(), 0) << p.Stderr();
        EXPECT_EQ(OptionIn(userFile_, "LIBPATH"), "");
    }

    testnet::TempDir state_;
    std::unique_ptr<testnet::Server> sim_;
};

TEST_F(LibraryE2E, RouterSampleIsConfiguredFromTheShippedDescription)
{
    StartSample(1, "r3100");
    ConfigureUntouched("gw-office", "library-configure-r3100.cfg");
}

TEST_F(LibraryE2E, AccessDeviceSampleIsConfiguredFromTheShippedDescription)
{
    StartSample(2, "a240");
    ConfigureUntouched("phone-box", "library-configure-a240.cfg");
}

TEST_F(LibraryE2E, FactoryFreshRouterGetsTheInitialSetupWizard)
{
    StartSample(3, "r3100-factory");
    Program p(home_, true, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main) << p.Stderr();
    EXPECT_TRUE(WaitUntil([&] { return p.Stdout() == "Must configure device\n"; })) << p.Stdout();

    // The list with the initial setup chosen: Return opens its first page.
    Window dialog = WaitForTop(screen_, "Setup wizard for new-r3100");
    ASSERT_TRUE(dialog) << p.Stderr();
    menukeys::WaitStill(screen_.display(), dialog);
    Key(dialog, "Return");
    ASSERT_TRUE(WaitUntil([&] { return screen_.Top("Initial setup for new-r3100") != 0; })) << p.Stderr();
    auto forward = [&] {
        menukeys::WaitStill(screen_.display(), dialog);
        Click(dialog, kForwX, kWizButtonsY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    auto enter = [&](int y, const std::string& text) { Retype(dialog, kEntryX, y, text); };
    forward();  // the name it came with
    menukeys::WaitStill(screen_.display(), dialog);
    Shot(dialog, "library-wizard-address");
    enter(kFirstEntryY, testnet::TheLan()->devices.at(2).alt);
    enter(kSecondEntryY, "255.255.255.0");
    forward();
    enter(kFirstEntryY, "n3w");
    Shot(dialog, "library-wizard-password");
    forward();
    EXPECT_EQ(Count(Log(), "writeconfig"), 0);
    forward();  // Finish
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 1; })) << Log();
    EXPECT_TRUE(testnet::SameBytes(Written(), Golden("library-wizard-r3100-setup.cfg")));
    // Checked again at once, at its new address, and known as configured.
    EXPECT_TRUE(WaitUntil([&] { return Count(Log(), "sysinfo ok") >= 2; })) << Log();
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    const std::string list = ReadFile(userFile_);
    EXPECT_NE(list.find("\"" + testnet::TheLan()->devices.at(2).alt + "\""), std::string::npos) << list;
}

}  // namespace

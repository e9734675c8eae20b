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
constexpr int kOkX = 285, kCancelX = 400, kOkY = 526;
// The ISDN section's toggle and, on its page, the two times of the quiet
// hours.
constexpr int kIsdnX = 175, kIsdnY = 66, kTimeX = 300, kFromY = 408, kUntilY = 441;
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
    void StartSample(int k, const std::string& sample, const std::vector<std::string>& extra = {})
    {
        const auto& d = testnet::TheLan()->devices.at(static_cast<std::size_t>(k - 1));
        std::vector<std::string> cmd{ORTEL_DEVSIM, "--state", state_.path(), "--sample", sample, "--ip", d.addr,
                                     "--reply-from-destination"};
        cmd.insert(cmd.end(), extra.begin(), extra.end());
        sim_ = std::make_unique<testnet::Server>(d.ns, cmd);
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
        Window dialog = OpenDialog(main, name, 1);
        ASSERT_TRUE(dialog) << name << "\n" << p.Stderr();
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

    // The main window once the search at start has found the sample and
    // the window has settled; 0 when it did not show.
    Window MainWithSample(Program& p)
    {
        Window main = WaitForMain(p);
        if (!main)
            return 0;
        EXPECT_TRUE(WaitUntil([&] { return Count(Log(), "sysinfo ok") >= 1; })) << Log();
        menukeys::WaitStill(screen_.display(), main);
        return main;
    }
    // Opens the dialog of the sample found at start with a double click.
    Window OpenDialog(Window main, const std::string& name, int reads)
    {
        const std::string title = std::string(texts_.conftitle) + " - " + name;
        Window dialog = 0;
        for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
            Xdotool({"mousemove", "--window", std::to_string(main), std::to_string(kFirstRowX),
                     std::to_string(kFirstRowY), "click", "--repeat", "2", "--delay", "80", "1"});
            WaitUntil([&] { return (dialog = screen_.Top(title)) != 0; });
        }
        EXPECT_TRUE(WaitUntil([&] { return Count(Log(), "readconfig ok") == reads; })) << Log();
        if (dialog)
            menukeys::WaitStill(screen_.display(), dialog);
        return dialog;
    }
    void Press(Window dialog, int x)
    {
        Xdotool({"windowraise", std::to_string(dialog)});
        Click(dialog, x, kOkY);
    }
    // The error box of a failed write: taken away with its OK.
    void DismissError()
    {
        Window error = WaitForBox(texts_.errortitle);
        ASSERT_TRUE(error);
        menukeys::WaitStill(screen_.display(), error);
        Key(error, "Return");
        EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(error); }));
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
        ClickAndSettle(screen_, dialog, kForwX, kWizButtonsY);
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

// "Add a remote site" on the sample router, whose default route goes to
// site 001 "Head office", given that number: the page "Replace" names the
// site it replaces, and Finish stores the new site under 001 with the
// default route going to it, not to the site the list no longer has.
TEST_F(LibraryE2E, SiteWizardReplacingTheDefaultRoutesSiteMovesTheRouteToTheNewSite)
{
    StartSample(1, "r3100");
    Program p(home_, true, true);
    Window main = MainWithSample(p);
    ASSERT_TRUE(main) << p.Stderr();
    Click(main, kFirstRowX, kFirstRowY);  // gw-office selected
    menukeys::WaitStill(screen_.display(), main);
    ASSERT_EQ(ChooseByKeys(screen_, main, 3, {"w"}), "") << "Extras, Setup wizard";
    Window dialog = WaitForTop(screen_, "Setup wizard for gw-office");
    ASSERT_TRUE(dialog) << p.Stderr();
    menukeys::WaitStill(screen_.display(), dialog);
    Shot(dialog, "library-wizard-site-list");
    // A configured device is offered no initial setup: this wizard is the
    // list's first line, chosen, and Return opens its first page.
    Key(dialog, "Return");
    ASSERT_TRUE(WaitUntil([&] { return screen_.Top("Add a remote site for gw-office") != 0; })) << p.Stderr();
    menukeys::WaitStill(screen_.display(), dialog);
    // The keyboard is in the page's first field, the number; Tab goes on
    // through the name, the phone number and the address.  What a field
    // holds is selected and typed over (the number, never empty, would
    // take a 0 again once cleared).
    FocusOn(dialog);
    for (const char* text : {"001", "Potsdam", "0331123456", "10.0.0.9"}) {
        Xdotool({"key", "--delay", "20", "Home", "shift+End"});
        Xdotool({"type", "--delay", "40", text});
        Xdotool({"key", "Tab"});
    }
    Shot(dialog, "library-wizard-site-page");
    auto forward = [&] {
        menukeys::WaitStill(screen_.display(), dialog);
        ClickAndSettle(screen_, dialog, kForwX, kWizButtonsY);
    };
    forward();
    Shot(dialog, "library-wizard-site-replace");  // names "Head office"
    forward();
    EXPECT_EQ(Count(Log(), "writeconfig"), 0);
    forward();  // Finish
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 1; })) << Log();
    const std::string written = Written();
    EXPECT_NE(written.find("    (1.4.1.1.1) = 001\r\n    (1.4.1.1.2) = Potsdam\r\n    (1.4.1.1.3) = 0331123456\r\n"
                           "    (1.4.1.1.4) = 10.0.0.9\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("  1.4.2 = Potsdam\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("Head office"), std::string::npos) << written;
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

}  // namespace

namespace {

// The sample router's filter rules are stored split over merged rows.  A
// write that fails after its first block brings the dialog back; OK again,
// with no edit, writes exactly what a single OK writes: the rows are split
// once.  So does OK in a dialog opened again after Cancel.
TEST_F(LibraryE2E, OkAgainAfterAFailedWriteWritesTheMergedRowsAsOneOkDoes)
{
    StartSample(1, "r3100", {"--cut-writes", "1,3"});
    Program p(home_, true, true);
    Window main = MainWithSample(p);
    ASSERT_TRUE(main) << p.Stderr();
    const std::string golden = Golden("library-configure-r3100.cfg");

    Window dialog = OpenDialog(main, "gw-office", 1);
    ASSERT_TRUE(dialog) << p.Stderr();
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig error sent") == 1; })) << Log();
    DismissError();
    ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(dialog); })) << "the dialog did not come back";
    menukeys::WaitStill(screen_.display(), dialog);
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 1; })) << Log();
    EXPECT_TRUE(testnet::SameBytes(Written(), golden));

    // Failed again, then Cancel; the dialog opened anew writes the same.
    dialog = OpenDialog(main, "gw-office", 2);
    ASSERT_TRUE(dialog);
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig error sent") == 2; })) << Log();
    DismissError();
    ASSERT_TRUE(WaitUntil([&] { return screen_.Viewable(dialog); }));
    menukeys::WaitStill(screen_.display(), dialog);
    Press(dialog, kCancelX);
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    dialog = OpenDialog(main, "gw-office", 3);
    ASSERT_TRUE(dialog);
    Press(dialog, kOkX);
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 2; })) << Log();
    EXPECT_TRUE(testnet::SameBytes(Written(), golden));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

// The sample router's quiet hours cross midnight: changed to 23:00 to
// 07:00 and written, then typed back to 22:00 to 06:30 and written again,
// OK takes both without a word.
TEST_F(LibraryE2E, TheSampleOvernightWindowIsWrittenAsTyped)
{
    StartSample(1, "r3100");
    Program p(home_, true, true);
    Window main = MainWithSample(p);
    ASSERT_TRUE(main) << p.Stderr();
    const std::string golden = Golden("library-configure-r3100.cfg");
    struct Round {
        const char* from;
        const char* until;
    };
    int round = 0;
    for (const Round& r : {Round{"23:00", "07:00"}, Round{"22:00", "06:30"}}) {
        SCOPED_TRACE(r.from);
        ++round;
        Window dialog = OpenDialog(main, "gw-office", round);
        ASSERT_TRUE(dialog);
        menukeys::WaitStill(screen_.display(), dialog);
        ClickAndSettle(screen_, dialog, kIsdnX, kIsdnY);
        Retype(dialog, kTimeX, kFromY, r.from);
        Retype(dialog, kTimeX, kUntilY, r.until);
        Shot(dialog, std::string("library-quiet-hours-") + std::to_string(round));
        Press(dialog, kOkX);
        ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == round; })) << Log();
        std::string want = golden;
        for (const auto& [shipped, typed] : {std::pair<std::string, std::string>{"  1.3.6 = 22:00", r.from},
                                             std::pair<std::string, std::string>{"  1.3.7 = 06:30", r.until}})
            want.replace(want.find(shipped), shipped.size(), shipped.substr(0, 10) + typed);
        EXPECT_TRUE(testnet::SameBytes(Written(), want));
    }
    EXPECT_EQ(screen_.Top(texts_.errortitle), 0u);
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

}  // namespace

// The real program on a test LAN with an unconfigured simulated device: the
// search at start finds it, says "Must configure device" and opens its setup
// wizard with the DEFAULT wizard chosen; xdotool goes through the pages to
// Finish; the device holds the golden text, and the per-user file has the
// device's new address at exit.  With AUTOSTARTASSIST 0 no wizard opens.
// A wizard that grows a value past the configuration size limit has its
// actions stopped, said on standard error, and writes nothing.
#include "tests/e2e/program.h"
#include "tests/net/net_fixture.h"
#include "tests/net/served.h"

namespace {

using namespace e2e;

const std::string Data = ORTEL_TEST_DATA;

// Where things are in the 480 x 340 wizard dialog: the entries of a page
// (one below the other) and the buttons.
constexpr int kEntryX = 340, kFirstEntryY = 22, kSecondEntryY = 56;
constexpr int kForwX = 368, kButtonsY = 317;

class WizardE2E : public EndToEndTest {
protected:
    WizardE2E() : EndToEndTest("wizard-e2e", false) {}

    void SetUp() override
    {
        ORTEL_REQUIRE_LAN();
        EndToEndTest::SetUp();
        const auto& d = testnet::TheLan()->devices.at(0);
        addr_ = d.addr;
        alt_ = d.alt;
        std::string after = ReadFile(Data + "/wizdev/unconfigured-sysinfo.txt");
        after.replace(after.find("ip-address: 0.0.0.0"), 19, "ip-address: " + alt_);
        WriteFile(files_ / "after", after);
        std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", state_.path(), "--ip", addr_,
                                        "--sysinfo", Data + "/wizdev/unconfigured-sysinfo.txt",
                                        "--sysinfo-after-write", files_ / "after",
                                        "--config", Data + "/wizdev/unconfigured.cfg", "--password-id", "1.1.8",
                                        "--reply-from-destination"};
        sim_ = std::make_unique<testnet::Server>(d.ns, cmd);
        ASSERT_TRUE(sim_->WaitListening());
    }

    void WriteOptions(const std::string& lines, const std::string& lib = Data + "/wizdev/lib")
    {
        WriteFile(userFile_, "ACKQUIT 0\nACKWRITECONF 0\nLANSEARCHTIMEOUT 1\nWARNSIMPLE 0\nUSERLEVEL 1\nLIBPATH " + lib +
                                 "\n" + lines);
    }
    std::string Log() const { return testnet::ReadAll(state_ / "log"); }
    // The sentinel of a check that the program sent the device nothing.
    void ServedSoFar()
    {
        testnet::ServedSoFar(addr_, [&] { return Log(); });
    }

    // The main window and the wizard that the search at start opens, and
    // Return on its list: the first page of the DEFAULT wizard, once the
    // title names that wizard.
    bool OpenFirstPage(Program& p, Window& main, Window& dialog,
                       const std::string& chosen = "First setup for new-router")
    {
        main = WaitForMain(p);
        if (!main || !(dialog = WaitForTop(screen_, "Setup wizard for new-router")))
            return false;
        Key(dialog, "Return");
        return WaitUntil([&] { return screen_.Top(chosen) != 0; });
    }

    // Clicks into an entry, takes what it holds away and types text.
    void Enter(Window dialog, int y, const std::string& text) { Retype(dialog, kEntryX, y, text); }
    // Forward, once the page shows, and the next page (or the dialog gone).
    void Forward(Window dialog)
    {
        menukeys::WaitStill(screen_.display(), dialog);
        ClickAndSettle(screen_, dialog, kForwX, kButtonsY);
    }

    std::string addr_, alt_;
    testnet::TempDir state_, files_;
    std::unique_ptr<testnet::Server> sim_;
};

TEST_F(WizardE2E, FoundUnconfiguredDeviceGetsItsWizardAndFinishWritesTheGoldenText)
{
    WriteOptions("");
    Program p(home_, true, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main) << p.Stderr();
    EXPECT_TRUE(WaitUntil([&] { return p.Stdout() == "Must configure device\n"; })) << p.Stdout();

    // The list, with the DEFAULT wizard chosen: Return (the default button)
    // opens its first page.
    Window dialog = WaitForTop(screen_, "Setup wizard for new-router");
    ASSERT_TRUE(dialog) << p.Stderr();
    Key(dialog, "Return");
    EXPECT_TRUE(WaitUntil([&] { return screen_.Top("First setup for new-router") != 0; }));
    Enter(dialog, kFirstEntryY, "gw-test");
    Forward(dialog);
    Enter(dialog, kFirstEntryY, alt_);
    Enter(dialog, kSecondEntryY, "n3w");
    Forward(dialog);
    EXPECT_EQ(Count(Log(), "writeconfig"), 0);
    const int checks = Count(Log(), "sysinfo ok");
    Forward(dialog);  // Finish
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 1; })) << Log();
    EXPECT_TRUE(testnet::SameBytes(testnet::ReadAll(state_ / "config"),
                                   testnet::ReadAll(Data + "/golden/wizard-first-setup.cfg")));
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    // Checked again at once, at its new address.
    EXPECT_TRUE(WaitUntil([&] { return Count(Log(), "sysinfo ok") > checks; })) << Log();

    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    const std::string list = ReadFile(userFile_);
    EXPECT_NE(list.find("\"" + alt_ + "\""), std::string::npos) << list;
    EXPECT_EQ(list.find("\"" + addr_ + "\""), std::string::npos) << list;
}

// The keyboard alone: Return on the list opens the first page with the
// keyboard in its first field, and Return there moves on; neither ends the
// wizard (the focus once fell to Cancel when the list went).
TEST_F(WizardE2E, ReturnMovesOnFromTheListAndFromAPage)
{
    WriteOptions("");
    Program p(home_, true, true);
    Window main = 0, dialog = 0;
    ASSERT_TRUE(OpenFirstPage(p, main, dialog)) << p.Stderr();
    menukeys::WaitStill(screen_.display(), dialog);
    FocusOn(dialog);
    std::vector<std::string> erase = {"key", "--delay", "20", "End"};
    erase.insert(erase.end(), 20, "BackSpace");
    Xdotool(erase);
    Xdotool({"type", "--delay", "40", "gw-keys"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(HandledSoFar(screen_, main));
    ASSERT_TRUE(screen_.Viewable(dialog)) << "Return ended the wizard";
    Enter(dialog, kFirstEntryY, alt_);
    Enter(dialog, kSecondEntryY, "n3w");
    Forward(dialog);
    Forward(dialog);  // Finish
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 1; })) << Log();
    // The name typed on the first page, and nothing else changed.
    std::string expected = testnet::ReadAll(Data + "/golden/wizard-first-setup.cfg");
    const std::string typed = "1.1.1 = gw-test";
    ASSERT_NE(expected.find(typed), std::string::npos);
    expected.replace(expected.find(typed), typed.size(), "1.1.1 = gw-keys");
    EXPECT_TRUE(testnet::SameBytes(testnet::ReadAll(state_ / "config"), expected));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

// A wizard past its first page holds answers not written yet: the quit
// question comes although ACKQUIT is off, and Return there is Cancel.
// Cancel on the question before the write leaves the keyboard on Finish:
// Return asks again (it once went back a page), and OK writes.
TEST_F(WizardE2E, QuitAsksForAnOpenWizardAndCancelOnTheWriteQuestionKeepsFinish)
{
    WriteOptions("ACKWRITECONF 1\n");
    Program p(home_, true, true);
    Window main = 0, dialog = 0;
    ASSERT_TRUE(OpenFirstPage(p, main, dialog)) << p.Stderr();
    Enter(dialog, kFirstEntryY, "gw-test");
    Forward(dialog);

    screen_.SendDelete(main);
    Window question = WaitForBox(texts_.confirmtitle);
    ASSERT_TRUE(question) << "no question: the wizard's answers would be lost";
    menukeys::WaitStill(screen_.display(), question);
    Shot(question, "quit_names_the_wizard");
    Key(question, "Return");
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
    ASSERT_TRUE(HandledSoFar(screen_, main));
    ASSERT_TRUE(p.Running()) << "Return quit and threw the answers away";
    ASSERT_TRUE(screen_.Viewable(dialog));

    Enter(dialog, kFirstEntryY, alt_);
    Enter(dialog, kSecondEntryY, "n3w");
    Forward(dialog);
    Forward(dialog);  // Finish, which asks
    question = WaitForBox(texts_.acktitle);
    ASSERT_TRUE(question);
    menukeys::WaitStill(screen_.display(), question);
    Key(question, "Escape");  // Cancel
    // The program handles its input in order: the key below comes after
    // Escape and what came of it.
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(question); }));
    Key(dialog, "Return");
    question = WaitForBox(texts_.acktitle);
    ASSERT_TRUE(question) << "Return after Cancel did not press Finish";
    EXPECT_EQ(Count(Log(), "writeconfig"), 0);
    menukeys::WaitStill(screen_.display(), question);
    Key(question, "Return");  // OK: write
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 1; })) << Log();
    EXPECT_TRUE(testnet::SameBytes(testnet::ReadAll(state_ / "config"),
                                   testnet::ReadAll(Data + "/golden/wizard-first-setup.cfg")));
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

TEST_F(WizardE2E, WithoutAutoStartNoWizardOpens)
{
    WriteOptions("AUTOSTARTASSIST 0\n");
    Program p(home_, true, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main) << p.Stderr();
    // Found and checked, and left as it is.
    EXPECT_TRUE(WaitUntil([&] { return Count(Log(), "sysinfo ok") == 1; })) << Log();
    // What the check's answer led to done, and what it sent served.
    ASSERT_TRUE(HandledSoFar(screen_, main));
    ServedSoFar();
    EXPECT_EQ(p.Stdout(), "");
    EXPECT_EQ(screen_.Top("Setup wizard for new-router"), 0u);
    EXPECT_EQ(Count(Log(), "readconfig"), 0) << Log();
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

// A wizard of the user's library whose ON_INIT doubles a value forty times
// (16 bytes, so the thirteenth CAT would make 131072): every CAT that
// would pass the configuration size limit is stopped, each with one line
// on standard error that names its line of the wizard file; the program
// goes on, and Finish writes nothing to the device.
TEST_F(WizardE2E, AValueGrownPastTheSizeLimitStopsItsActionsAndFinishWritesNothing)
{
    testnet::TempDir lib;
    fs::copy_file(Data + "/wizdev/lib/router.DSC", lib / "router.DSC");
    std::string wizard = "WIZARD DEFAULT \"Grow\" * \"ORTEL R4100\"\nON_INIT\nSET WIZARD.a \"0123456789abcdef\"\n";
    for (int i = 0; i < 40; ++i)
        wizard += "CAT WIZARD.a WIZARD.a\n";
    wizard += "SECTION \"Name\"\nENTRYFIELD_TEXT name\n   DESCRIPTION \"System name\"\n"
              "ON_APPLY\nSET CONFIG.sysname WIZARD.a\n";
    WriteFile(lib / "grow.WIZ", wizard);
    WriteFile(userFile_, "ACKQUIT 0\nACKWRITECONF 0\nLANSEARCHTIMEOUT 1\nWARNSIMPLE 0\nUSERLEVEL 1\nLIBPATH " + lib.path() + "\n");
    std::string stopped;  // CAT k stands on line 3 + k
    for (int line = 3 + 13; line <= 3 + 40; ++line)
        stopped += "wizard line " + std::to_string(line) + ": CAT stopped: the value would pass 131071 bytes\n";

    Program p(home_, true, true);
    Window main = WaitForMain(p);
    ASSERT_TRUE(main) << p.Stderr();
    Window dialog = WaitForTop(screen_, "Setup wizard for new-router");
    ASSERT_TRUE(dialog) << p.Stderr();
    Key(dialog, "Return");  // the DEFAULT wizard: its body is read, ON_INIT runs
    ASSERT_TRUE(WaitUntil([&] { return screen_.Top("Grow for new-router") != 0; })) << p.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return p.Stderr().find(stopped) != std::string::npos || !p.Running(); }))
        << p.Stderr();
    std::string lines;  // the lines of standard error about the wizard
    std::istringstream err(p.Stderr());
    for (std::string line; std::getline(err, line);)
        if (line.find("wizard") != std::string::npos || line.find("memory") != std::string::npos)
            lines += line + "\n";
    EXPECT_EQ(lines, stopped);
    ASSERT_TRUE(p.Running());

    Forward(dialog);  // Finish
    EXPECT_TRUE(WaitUntil([&] { return !screen_.Viewable(dialog); }));
    ASSERT_TRUE(HandledSoFar(screen_, main));
    ServedSoFar();
    EXPECT_EQ(Count(Log(), "writeconfig"), 0) << Log();
    ASSERT_TRUE(p.Running()) << p.Stderr();
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

// A page's Next with a time, a date or an address that has parts missing:
// a box names the field and the rule, the page stays and nothing reaches
// the device; whole values typed afterwards arrive exactly as typed.
TEST_F(WizardE2E, APageRefusesValuesWithPartsMissingWithABoxAndWritesWholeOnesAsTyped)
{
    testnet::TempDir lib;
    fs::copy_file(Data + "/wizdev/lib/router.DSC", lib / "router.DSC");
    WriteFile(lib / "times.WIZ", "WIZARD DEFAULT \"Times\" * \"ORTEL R4100\"\n"
                                 "SECTION \"When\"\n"
                                 "ENTRYFIELD_TIME t\n   DESCRIPTION \"Start time\"\n"
                                 "ENTRYFIELD_DATE d\n   DESCRIPTION \"Start date\"\n"
                                 "ENTRYFIELD_IPADDRESS m\n   DESCRIPTION \"Netmask\"\n"
                                 "ON_APPLY\nSET CONFIG.1.3.6 WIZARD.t\nSET CONFIG.1.1.5 WIZARD.d\n"
                                 "SET CONFIG.1.2.2 WIZARD.m\n");
    WriteOptions("", lib.path());
    Program p(home_, true, true);
    Window main = 0, dialog = 0;
    ASSERT_TRUE(OpenFirstPage(p, main, dialog, "Times for new-router")) << p.Stderr();
    constexpr int kThirdEntryY = kSecondEntryY + (kSecondEntryY - kFirstEntryY);
    const int time = kFirstEntryY, date = kSecondEntryY, mask = kThirdEntryY;
    Enter(dialog, time, "6:05");
    Enter(dialog, date, "12/28/2000");
    Enter(dialog, mask, "255.255.255.0");
    // The program runs in the C locale: times %H:%M, dates %m/%d/%y.
    const struct {
        int y;
        const char* typed;
        const char* whole;
    } cases[] = {
        {time, ":", "6:05"},          {time, "6:", "6:05"},           {time, "12:3x", "6:05"},
        {time, "12:3", "6:05"},       {date, "12/28", "12/28/2000"},  {date, "12/28/2", "12/28/2000"},
        {date, "12/28/20x", "12/28/2000"}, {mask, "255.255", "255.255.255.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(dialog, c.y, c.typed);
        Forward(dialog);
        Window box = WaitForBox(texts_.errortitle);
        ASSERT_TRUE(box) << c.typed;
        menukeys::WaitStill(screen_.display(), box);
        Shot(box, std::string("wizard_refused_") + (c.y == time ? "time" : c.y == date ? "date" : "mask"));
        EXPECT_TRUE(screen_.Viewable(dialog));
        EXPECT_NE(screen_.Top("Times for new-router"), 0u);
        Key(box, "Return");
        ASSERT_TRUE(WaitUntil([&] { return !screen_.Viewable(box); }));
        // The keyboard is back in the refused field: what it takes goes there
        // (after Return and what came of it: the program handles its input
        // in order).
        Enter(dialog, c.y, c.whole);
    }
    EXPECT_EQ(Count(Log(), "writeconfig"), 0) << Log();
    Forward(dialog);  // Finish
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "writeconfig ok") == 1; })) << Log();
    const std::string written = testnet::ReadAll(state_ / "config");
    EXPECT_NE(written.find("  1.3.6 = 06:05\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("  1.1.5 = 28122000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("  1.2.2 = 255.255.255.0\r\n"), std::string::npos) << written;
    screen_.SendDelete(main);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

}  // namespace

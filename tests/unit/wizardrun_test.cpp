// The wizard run without a display: the moves between pages as the view is
// told of them, the final text and its retry, the ending paths, and the
// host's address.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/field.h"
#include "config/wizardrun.h"
#include "device/options.h"
#include "device/sysinfo.h"
#include "tests/support/program_state.h"
#include "tests/unit/number_cases.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

// Root directory of the test data; the sysinfo files and the router description are read from
// below it.
const std::string Data = ORTEL_TEST_DATA;

// Three pages: the first skipped when CONFIG.1.9.9 says so, the last when
// the second page's address is 10.0.0.9.  The log of the action lists goes
// to CONFIG.1.9.1.
const char* const kStepsWizard =
    "WIZARD steps \"Steps\" * \"ORTEL R4100\"\n"
    "ON_INIT\n"
    "SET WIZARD.log \"i\"\n"
    "SET WIZARD.start CONFIG.1.9.9\n"
    "SET WIZARD.b CONFIG.1.2.1\n"
    "SECTION \"one\"\n"
    "SKIP_WHEN WIZARD.start \"skip-one\" EQUAL\n"
    "ENTRYFIELD_TEXT a\n"
    "ON_NEXT\n"
    "CAT WIZARD.log \"1\"\n"
    "SECTION \"two\"\n"
    "ENTRYFIELD_IPADDRESS b\n"
    "   DESCRIPTION \"b\"\n"
    "ON_NEXT\n"
    "CAT WIZARD.log \"2\"\n"
    "SECTION \"three\"\n"
    "SKIP_WHEN WIZARD.b \"10.0.0.9\" EQUAL\n"
    "ON_NEXT\n"
    "CAT WIZARD.log \"3\"\n"
    "ON_APPLY\n"
    "CAT WIZARD.log \"A\"\n"
    "SET CONFIG.1.9.1 WIZARD.log\n"
    "SET CONFIG.1.1.8 \"newpass\"\n"
    "SET CONFIG.1.2.1 WIZARD.b\n";

// No page: Forward from the list finishes at once.
const char* const kNoPagesWizard =
    "WIZARD nopages \"No pages\" * \"ORTEL R4100\"\n"
    "ON_INIT\n"
    "SET WIZARD.log \"i\"\n"
    "ON_APPLY\n"
    "CAT WIZARD.log \"A\"\n"
    "SET CONFIG.1.9.1 WIZARD.log\n";

// Rows are CRLF-terminated after a header line; the final texts in the tests keep this header and
// row layout, change rows in place and add new rows such as 1.9.1.
const char* const kConfig = "[ORTEL R4100] v4.21 / 12.03.2001\r\n"
                            "  1.1.8 = s3cret\r\n"
                            "  1.2.1 = 192.168.10.1\r\n"
                            "  1.2.2 = 10.1.0.1\r\n";

// Writes down what the run tells its view.
class LogView : public WizardView {
public:
    // Holds a reference to the fixture's log, so the fixture must outlive the view; every view
    // call below appends one fixed string, and tests compare the whole sequence.
    explicit LogView(std::vector<std::string>& log) : log_(log) {}
    void SetTitle(const std::string& title) override { log_.push_back("title " + title); }
    void ShowList(const std::vector<std::string>& items, int selected) override
    {
        // Records the item count and the selected index: "list 2 0" means two wizards apply to the
        // device and the first is selected.
        log_.push_back("list " + std::to_string(items.size()) + " " + std::to_string(selected));
    }
    void HideList() override { log_.push_back("hide-list"); }
    void ShowPage(int index, WizardPage&) override { log_.push_back("page " + std::to_string(index)); }
    void HidePage(int index, WizardPage&) override { log_.push_back("hide-page " + std::to_string(index)); }
    void SetBackSensitive(bool sensitive) override { log_.push_back(sensitive ? "back on" : "back off"); }
    void SetForwardLabel(const std::string& label) override { log_.push_back("label " + label); }
    void Bell() override { log_.push_back("bell"); }
    void Refuse(ConfigField&, const std::string& text) override { log_.push_back("refuse " + text); }
    void SetBusy(bool busy) override { log_.push_back(busy ? "busy" : "idle"); }
    void Show() override { log_.push_back("show"); }
    void Hide() override { log_.push_back("hide"); }
    void Destroy() override { log_.push_back("destroy"); }

private:
    std::vector<std::string>& log_;
};

class WizardRunTest : public ProgramStateTest {
protected:
    static void SetUpTestSuite()
    {
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/ortel-wizrun-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // The library directory must hold both the router description and the wizard file, so the
        // description is linked in from the data tree rather than copied.
        fs::create_symlink(Data + "/wizrun/lib/router.DSC", dir_ + "/router.DSC");
        std::ofstream(dir_ + "/steps.WIZ") << kStepsWizard;
        // Appends a second wizard to the same file; the opening list therefore shows two entries,
        // steps first and nopages second.
        std::ofstream(dir_ + "/steps.WIZ", std::ios::app) << kNoPagesWizard;
        ProgramSettings().LibPath = dir_;
        // An empty sink keeps description messages out of the test output; TearDown clears it
        // again.
        SetDescMessageSink([](const std::string&) {});
    }
    void TearDown() override
    {
        // Runs a test leaves open are destroyed so the next test starts with none.
        for (WizardRun* run : OpenWizardRuns())
            DestroyWizard(*run);
        SetDescMessageSink(nullptr);
        fs::remove_all(dir_);
        ProgramStateTest::TearDown();
    }

    DevicePtr Device(const char* sysinfo = "r4100-dial.txt")
    {
        std::ifstream file(Data + "/sysinfo/" + sysinfo);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto device = std::make_shared<InfoStruct>();
        // SortDataIn parses the sysinfo text into the shared InfoStruct that OpenWizard uses to
        // pick the wizards for this device.
        SortDataIn(*device, text);
        return device;
    }

    // Opens the run with the logging view; the finish hook keeps the text
    // and the done of every write.
    WizardRun* Open(const DevicePtr& device, const std::string& config = kConfig)
    {
        // The host address is fixed here, so these tests do not depend on ChooseHostAddress or on
        // the machine's interfaces.
        WizardRunSetup setup;
        setup.HostAddress = "192.168.10.99";
        setup.MakeView = [this](WizardRun&) { return std::make_unique<LogView>(log_); };
        // Nothing is written to a device: the hook records the text, the new password and the
        // addresses, and keeps the done callback so the test decides the write's outcome by
        // calling it with true or false.
        setup.Finish = [this](WizardRun& run, const std::string& text, WizardWriteDone done) {
            texts_.push_back(text);
            passwords_.push_back(run.NewPassword.value_or("<none>"));
            addresses_.push_back(run.IPAddrs);
            dones_.push_back(std::move(done));
        };
        // Logged so the unreadable-body test can see where the failed open falls among the view
        // calls.
        setup.ParseHooks.openFailed = [this](const std::string&) { log_.push_back("open failed"); };
        return OpenWizard(device, config, std::move(setup));
    }

    ConfigField& Field(WizardRun& run, int index)
    {
        // Only valid while State is a page index; at -1 the run shows the wizard list and there is
        // no page to index.
        return *run.GetWizardPage(run.State)->Fields[static_cast<std::size_t>(index)];
    }

    std::string TreeText(const WizardRun& run)
    {
        std::string text;
        // Flattens the whole tree with newline separators so two snapshots can be compared as
        // plain strings.
        SNMPTreeToString(text, run.SNMPTree, "\n", false);
        return text;
    }

    std::string dir_;
    std::vector<std::string> log_;
    std::vector<std::string> texts_, passwords_;
    std::vector<std::vector<std::string>> addresses_;
    std::vector<WizardWriteDone> dones_;
};

using Log = std::vector<std::string>;

TEST_F(WizardRunTest, ForwardLabelByPlaceAndBackSensitivity)
{
    WizardRun* run = Open(Device());
    ASSERT_TRUE(run);
    // Opening shows the list with the first wizard selected, Back off and the label Next before
    // the window is shown.
    EXPECT_EQ(log_, (Log{"title Setup wizard for gw-berlin", "list 2 0", "back off", "label Next >", "show"}));
    log_.clear();
    run->Forward();
    // The first Forward leaves the list, reads the wizard body (busy then idle around it) and
    // shows page 0 with Back still off.
    EXPECT_EQ(log_, (Log{"hide-list", "title Steps for gw-berlin", "busy", "idle", "back off", "label Next >",
                         "page 0"}));
    log_.clear();
    run->Forward();
    // Moving from page 0 to page 1 turns Back on and hides the old page before showing the new
    // one.
    EXPECT_EQ(log_, (Log{"back on", "label Next >", "hide-page 0", "page 1"}));
    // The last page will be skipped: the label still reads Next, and
    // Forward finishes.
    ASSERT_TRUE(Field(*run, 0).UserEdit("10.0.0.9"));
    log_.clear();
    run->Forward();
    // Finishing hides the window and stays busy until the done callback is called.
    EXPECT_EQ(log_, (Log{"hide", "busy"}));
    ASSERT_EQ(texts_.size(), 1u);
    // The log reads i from ON_INIT, 1 and 2 from the ON_NEXT of pages one and two, and A from
    // ON_APPLY; page three was skipped, so there is no 3.
    EXPECT_EQ(texts_[0], "[ORTEL R4100] v4.21 / 12.03.2001\r\n"
                         "  1.1.8 = newpass\r\n"
                         "  1.2.1 = 10.0.0.9\r\n"
                         "  1.2.2 = 10.1.0.1\r\n"
                         "  1.9.1 = i12A\r\n");
    EXPECT_EQ(passwords_[0], "newpass");
    // The addresses seen by the hook are the new 1.2.1 and the untouched 1.2.2.
    EXPECT_EQ(addresses_[0], (std::vector<std::string>{"10.0.0.9", "10.1.0.1"}));
    log_.clear();
    dones_[0](true);
    // A successful write ends busy and destroys the view, which closes the run.
    EXPECT_EQ(log_, (Log{"idle", "destroy"}));
    EXPECT_FALSE(IsWizardOpen(run));
    // The log keeps the two entries from the successful end, so a second call after the run has
    // ended adds nothing.
    dones_[0](false);  // after the end: nothing
    EXPECT_EQ(log_.size(), 2u);
}

TEST_F(WizardRunTest, StartsOnTheSecondPageWhenTheFirstIsSkipped)
{
    // The added row makes SKIP_WHEN on page one match, so the first Forward lands on page index 1.
    WizardRun* run = Open(Device(), std::string(kConfig) + "  1.9.9 = skip-one\r\n");
    ASSERT_TRUE(run);
    run->Forward();
    EXPECT_EQ(run->State, 1);
    EXPECT_EQ(log_.back(), "page 1");
    // The entries logged for the first page shown are back on, the label, then page 1, so back on
    // is third from the end.
    EXPECT_EQ(log_[log_.size() - 3], "back on");
    log_.clear();
    // Back from this first shown page logs nothing and leaves State at 1.
    run->Back();
    EXPECT_EQ(run->State, 1);
    EXPECT_TRUE(log_.empty());
}

TEST_F(WizardRunTest, ForwardWithNothingSelectedRingsTheBell)
{
    WizardRun* run = Open(Device());
    ASSERT_TRUE(run);
    // Select(-1) clears the selection; both ways of leaving the list then ring the bell instead of
    // reading the body.
    run->Select(-1);
    log_.clear();
    run->Forward();
    run->ForwardFromList();
    EXPECT_EQ(log_, (Log{"bell", "bell"}));
    EXPECT_EQ(run->State, -1);
    EXPECT_FALSE(run->BodyRead);
}

// A failed write leaves the run open with the tree as before Finish and the
// page as the user left it; Finish again sends the same text.
TEST_F(WizardRunTest, FailedWriteThenFinishAgain)
{
    WizardRun* run = Open(Device());
    ASSERT_TRUE(run);
    run->Forward();
    run->Forward();
    ASSERT_TRUE(Field(*run, 0).UserEdit("10.0.0.5"));
    run->Forward();
    ASSERT_EQ(run->State, 2);
    const std::string before = TreeText(*run);
    run->Forward();
    ASSERT_EQ(dones_.size(), 1u);
    // Busy while the write runs: the buttons do nothing.
    run->WizardCancel();
    run->Back();
    EXPECT_TRUE(IsWizardOpen(run));
    log_.clear();
    dones_[0](false);
    // A failed write makes the view idle and shows it again, without re-creating it.
    EXPECT_EQ(log_, (Log{"idle", "show"}));
    EXPECT_TRUE(IsWizardOpen(run));
    EXPECT_EQ(TreeText(*run), before);
    EXPECT_EQ(run->State, 2);
    // The password set by ON_APPLY is dropped along with the rest of the applied changes.
    EXPECT_FALSE(run->NewPassword);
    run->Forward();
    ASSERT_EQ(texts_.size(), 2u);
    EXPECT_EQ(texts_[1], texts_[0]);
    // The log holds 3 once: the retry applies to the restored tree, so ON_APPLY does not add a
    // second A and the text matches the first.
    EXPECT_NE(texts_[1].find("1.9.1 = i123A\r\n"), std::string::npos) << texts_[1];
    dones_[1](true);
    EXPECT_FALSE(IsWizardOpen(run));
}

// A value the tree gave, unchanged, goes back exactly, even one the field
// would not take from the user.
TEST_F(WizardRunTest, UnchangedFieldWritesItsValueBackExactly)
{
    const std::string config = "[ORTEL R4100] v4.21 / 12.03.2001\r\n  1.2.1 = 10.1\r\n";
    WizardRun* run = Open(Device(), config);
    ASSERT_TRUE(run);
    run->Forward();
    run->Forward();
    // The value 10.1 read from the config fails the field's check, yet it is never refused below
    // because the user did not edit it.
    EXPECT_FALSE(Field(*run, 0).ValidProc()) << Field(*run, 0).GetActValProc();
    run->Forward();
    run->Forward();
    ASSERT_EQ(texts_.size(), 1u);
    EXPECT_NE(texts_[0].find("  1.2.1 = 10.1\r\n"), std::string::npos) << texts_[0];
    EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const std::string& l) { return l.starts_with("refuse"); }), 0);
}

TEST_F(WizardRunTest, WithoutPagesFinishAtOnceAndAgainAfterAFailure)
{
    WizardRun* run = Open(Device());
    ASSERT_TRUE(run);
    // Index 1 is the nopages wizard from the second part of steps.WIZ.
    run->Select(1);
    run->Forward();
    ASSERT_EQ(texts_.size(), 1u);
    EXPECT_NE(texts_[0].find("  1.9.1 = iA\r\n"), std::string::npos) << texts_[0];
    // With no pages the Forward label reads Finish while that wizard is selected in the list.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "label Finish"), 1);
    dones_[0](false);
    // A failed write with no pages returns to the list, from where Forward finishes again.
    EXPECT_EQ(run->State, -1);
    run->Forward();
    ASSERT_EQ(texts_.size(), 2u);
    EXPECT_EQ(texts_[1], texts_[0]);
    dones_[1](true);
    EXPECT_FALSE(IsWizardOpen(run));
}

TEST_F(WizardRunTest, InvalidFieldStopsForwardAndKeepsTheTree)
{
    WizardRun* run = Open(Device());
    ASSERT_TRUE(run);
    run->Forward();
    run->Forward();
    // UserEdit accepts the text, but the check on Forward still refuses it.
    ASSERT_TRUE(Field(*run, 0).UserEdit("10.1"));
    const std::string before = TreeText(*run);
    log_.clear();
    run->Forward();
    // The refusal text is built from the resource message with the field's description b and the
    // IP address rule message.
    EXPECT_EQ(log_, (Log{"refuse " + FormatText(AppRes.fieldnottakenmsg, "b", AppRes.ruleipaddrmsg)}));
    EXPECT_EQ(TreeText(*run), before);
    EXPECT_EQ(run->State, 1);
}

TEST_F(WizardRunTest, UnreadableBodyEndsTheRunWritingNothing)
{
    WizardRun* run = Open(Device());
    ASSERT_TRUE(run);
    // The list was already built at open; removing the file now makes the body read on Forward
    // fail.
    fs::remove(dir_ + "/steps.WIZ");
    log_.clear();
    run->Forward();
    // After the failed open the run ends at once: the view goes idle, hides and is destroyed, and
    // no page is ever shown.
    EXPECT_EQ(log_, (Log{"hide-list", "title Steps for gw-berlin", "busy", "open failed", "idle", "hide", "destroy"}));
    EXPECT_FALSE(IsWizardOpen(run));
    EXPECT_TRUE(texts_.empty());
}

TEST_F(WizardRunTest, CancelEndsTheRunWritingNothing)
{
    WizardRun* run = Open(Device());
    ASSERT_TRUE(run);
    run->Forward();
    log_.clear();
    run->WizardCancel();
    // Cancel from a page hides and destroys the view without calling Finish.
    EXPECT_EQ(log_, (Log{"hide", "destroy"}));
    EXPECT_FALSE(IsWizardOpen(run));
    EXPECT_TRUE(texts_.empty());
}

TEST_F(WizardRunTest, NoWizardForTheDeviceOpensNothing)
{
    // No wizard applies to this device, so Open returns null before a view is made.
    EXPECT_EQ(Open(Device("kordex-trv.txt")), nullptr);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(OpenWizardRuns().empty());
}

TEST(HostAddress, Eth0ElseTheDevicesSubnetElseEmpty)
{
    // Each interface holds a name, an address and a netmask as 32-bit numbers in the same layout
    // as the comments beside them.
    const HostInterface lo{"lo", 0x7f000001u, 0xff000000u};
    const HostInterface eth0{"eth0", 0xc0a80a05u, 0xffffff00u};        // 192.168.10.5/24
    const HostInterface eth1{"eth1", 0x0a010002u, 0xffff0000u};        // 10.1.0.2/16
    const HostInterface eth2{"eth2", 0x0a020003u, 0xffff0000u};        // 10.2.0.3/16
    const HostInterface wide{"wide", 0xac100001u, 0u};                 // no netmask
    const HostInterface eth0b{"eth0", 0xc0a80b05u, 0xffffff00u};       // a second address of eth0
    struct Case {
        std::vector<HostInterface> interfaces;
        const char* device;
        const char* expected;
    } cases[] = {
        {{lo, eth1, eth0}, "10.1.7.7", "192.168.10.5"},  // eth0 first, wherever it is listed
        {{eth0, eth0b}, "", "192.168.10.5"},             // a serial device: eth0's first address
        {{lo, eth2, eth1}, "10.1.7.7", "10.1.0.2"},      // the interface whose subnet holds the device
        {{lo, eth1, eth2}, "10.2.255.1", "10.2.0.3"},
        {{lo, eth1}, "10.3.0.1", ""},                    // no subnet holds it
        {{lo, eth1}, "", ""},                            // serial, no eth0
        {{wide}, "172.16.0.9", ""},                      // a zero netmask holds nothing
        {{}, "10.1.0.1", ""},
        {{eth1}, "0.0.0.0", ""},
    };
    // An empty device address is the serial case, where only eth0 can give the answer.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseHostAddress(c.interfaces, c.device), c.expected) << c.device;
}

}  // namespace

// Typed numbers on a wizard page: what fits reaches the final text times
// its factor, what leaves 32 bits is refused and the value stays.
TEST_F(WizardRunTest, NumbersBeyondThirtyTwoBitsNeverReachTheFinalText)
{
    // Removing the steps file leaves the numbers wizard as the only entry, so it is selected by
    // default.
    fs::remove(dir_ + "/steps.WIZ");
    std::string wizard = "WIZARD numbers \"Numbers\" * \"ORTEL R4100\"\nON_INIT\n";
    const std::size_t count = std::size(numbercases::kFactors);
    for (std::size_t i = 1; i <= count; ++i)
        wizard += "SET WIZARD.f" + std::to_string(i) + " \"120\"\n";
    wizard += "SECTION \"numbers\"\n";
    for (std::size_t i = 0; i < count; ++i)
        wizard += numbercases::FieldLines("ENTRYFIELD_NUMERIC f" + std::to_string(i + 1), numbercases::kFactors[i]);
    wizard += "ON_APPLY\n";
    for (std::size_t i = 1; i <= count; ++i)
        wizard += "SET CONFIG.1.9." + std::to_string(i) + " WIZARD.f" + std::to_string(i) + "\n";
    std::ofstream(dir_ + "/numbers.WIZ") << wizard;

    // Each case opens a new run and finishes it, so the texts of the cases never mix.
    for (const numbercases::Case& c : numbercases::Cases()) {
        SCOPED_TRACE("factor " + std::to_string(c.factor) + " typed " + c.typed);
        texts_.clear();
        WizardRun* run = Open(Device());
        ASSERT_TRUE(run);
        run->Forward();
        ASSERT_EQ(run->State, 0);
        // The case's factor gives the index of its field on the page and of its row 1.9.(index+1)
        // in the text.
        const std::size_t at = static_cast<std::size_t>(
            std::find(std::begin(numbercases::kFactors), std::end(numbercases::kFactors), c.factor) -
            std::begin(numbercases::kFactors));
        // UserEdit must take the text exactly when the case has a stored value, and refuse it
        // otherwise.
        EXPECT_EQ(Field(*run, static_cast<int>(at)).UserEdit(c.typed), c.stored.has_value());
        run->Forward();
        ASSERT_EQ(texts_.size(), 1u);
        // A refused edit leaves the initial 120 in place.
        const std::string line = "  1.9." + std::to_string(at + 1) + " = " + c.stored.value_or("120") + "\r\n";
        EXPECT_NE(texts_[0].find(line), std::string::npos) << texts_[0];
        // Closing the run with a successful write lets the next case open a new one.
        dones_.back()(true);
    }
}

// A value that doubles until it would pass the configuration size limit:
// each action that would pass it stops with one line naming its wizard
// line, the run goes on, and nothing is written at its end.
TEST_F(WizardRunTest, AValueDoubledToTheLimitStopsAndWritesNothing)
{
    // Removing the steps file leaves grow as the only wizard, selected by default.
    fs::remove(dir_ + "/steps.WIZ");
    struct Case {
        const char* name;
        std::string init;
        int firstStopped;  // the wizard line of the first action stopped
    } cases[] = {
        {"CAT", "SET WIZARD.a \"0123456789abcdef\"\n" + [] {
             std::string lines;
             for (int i = 0; i < 40; ++i)
                 lines += "CAT WIZARD.a WIZARD.a\n";
             return lines;
         }(),
         3 + 13},  // 16 bytes doubled 13 times is 131072
        {"CPY", "SET CONFIG.1.9.1 \"" + std::string(1000, 'x') + "\"\n" + [] {
             std::string lines;
             for (int i = 0; i < 40; ++i)  // the tree grows into new rows of itself
                 lines += "CPY CONFIG.1.9." + std::to_string(2 + i % 2) + " CONFIG.1.9\n";
             return lines;
         }(),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream truncates, so each case replaces the previous case's grow.WIZ.
        std::ofstream(dir_ + "/grow.WIZ") << "WIZARD grow \"Grow\" * \"ORTEL R4100\"\nON_INIT\n" << c.init
                                          << "SECTION \"one\"\nENTRYFIELD_TEXT b\nON_APPLY\n"
                                             "SET CONFIG.1.9.3 WIZARD.a\n";
        texts_.clear();
        WizardRun* run = Open(Device());
        ASSERT_TRUE(run);
        // The stop messages go to stderr, so they are captured only around the Forward that reads
        // the body and runs ON_INIT.
        testing::internal::CaptureStderr();
        run->Forward();  // the body is read, ON_INIT runs
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(run->OverLimit);
        const std::string first = std::string("wizard line ");
        ASSERT_NE(err.find(first), std::string::npos) << err;
        if (c.firstStopped) {
            // rfind at position 0 checks that stderr begins with this line, so the first stopped
            // action is the expected CAT; a zero skips this check.
            EXPECT_EQ(err.rfind(first + std::to_string(c.firstStopped) + ": CAT stopped", 0), 0u) << err;
        }
        EXPECT_EQ(err.find("wizard line 1:"), std::string::npos);
        // Stopping an action does not end the run: the single page is still shown.
        ASSERT_EQ(run->State, 0);
        run->Forward();
        // Forward from the last page would normally call Finish, but a run that hit the limit
        // closes without sending any text.
        EXPECT_TRUE(texts_.empty()) << "a run that hit the limit wrote to the device";
        EXPECT_FALSE(IsWizardOpen(run));
    }
}

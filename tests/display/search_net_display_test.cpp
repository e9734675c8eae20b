// The device search on a real display, on a test LAN of three simulated
// devices (the third one unconfigured; the first one also on a second LAN):
// the dialog from the Device menu, the search with its wait box, found
// devices in the current group, the result box, Cancel, time-outs of 0 and
// less, and a transport that is busy on either side.
#include "tests/display/search_fixture.h"

#include <Xm/List.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/sysinfo.h"
#include "device/tftp.h"
#include "device/transfer.h"
#include "tests/net/net_fixture.h"
#include "tests/support/program_state.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

using searchtest::CloseResultBox;
using searchtest::ResultBoxUp;

using Clock = std::chrono::steady_clock;
using Names = std::vector<std::string>;

std::string DeviceAddr(int k)
{
    return testnet::TheLan()->devices[static_cast<std::size_t>(k)].addr;
}

using harness::After;

// Clicks w (a widget or a gadget) with the real pointer.
void Click(Widget w)
{
    Widget windowed = XtIsWidget(w) ? w : XtParent(w);
    Position left = 0, top = 0;
    if (windowed != w)
        XtVaGetValues(w, XmNx, &left, XmNy, &top, nullptr);
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(XtDisplay(windowed), XtWindow(windowed), RootWindowOfScreen(XtScreen(windowed)), left,
                          top, &x, &y, &child);
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    harness::Xdotool({"mousemove", std::to_string(x + width / 2), std::to_string(y + height / 2), "click", "1"});
}

// The addresses of the current group, sorted.
Names Addresses()
{
    Names out;
    for (const DevicePtr& d : CurrGroup->Devices)
        out.push_back(d->IPAddress);
    std::sort(out.begin(), out.end());
    return out;
}

DevicePtr At(const std::string& address)
{
    for (const DevicePtr& d : CurrGroup->Devices)
        if (d->IPAddress == address)
            return d;
    return nullptr;
}

// The main window stays open from one test to the next.
class LanSearch : public ProgramStateTest {
protected:
    LanSearch() : ProgramStateTest(KeepState::kWindow) {}

    static void SetUpTestSuite()
    {
        const testnet::Lan* lan = testnet::TheLan();
        if (!lan || lan->devices.size() != 3)
            return;
        unconfigured_ = std::make_unique<testnet::TempDir>();
        testnet::WriteAll(*unconfigured_ / "sysinfo",
                          "device: SIMROUTER 100\r\nname: NEW3\r\nip-address: 0.0.0.0\r\n"
                          "intranet-address: 0.0.0.0\r\n");
        for (std::size_t k = 0; k < lan->devices.size(); ++k) {
            const auto& d = lan->devices[k];
            states_.push_back(std::make_unique<testnet::TempDir>());
            std::vector<std::string> cmd = {ORTEL_DEVSIM, "--state", states_.back()->path(), "--name",
                                            "SIM" + std::to_string(k + 1), "--ip", d.addr, "--bind", d.addr,
                                            "--retransmit-ms", "100"};
            if (k == 2)
                cmd.insert(cmd.end(), {"--sysinfo", *unconfigured_ / "sysinfo"});
            sims_.push_back(std::make_unique<testnet::Server>(d.ns, cmd));
            sims_.back()->WaitListening();
        }
    }
    static void TearDownTestSuite()
    {
        sims_.clear();
        states_.clear();
        unconfigured_.reset();
    }

    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        ASSERT_EQ(testnet::TheLan()->devices.size(), 3u);
        ASSERT_TRUE(testnet::TheLan()->lanB) << "run with --second-lan";
        searchtest::Prepare();  // the found devices are checked at once, with the check's boxes
    }

    void OpenDialog()
    {
        searchtest::OpenDialogFromMenu();
        ASSERT_TRUE(harness::DialogForm("SearchDialog"));
        ASSERT_TRUE(harness::PumpUntil([] { return harness::Viewable(harness::DialogForm("SearchDialog")); }));
    }

    Widget DialogWidget(const std::string& name) { return harness::Find("*" + name, harness::DialogForm("SearchDialog")); }

    static inline std::unique_ptr<testnet::TempDir> unconfigured_;
    static inline std::vector<std::unique_ptr<testnet::TempDir>> states_;
    static inline std::vector<std::unique_ptr<testnet::Server>> sims_;
};

TEST_F(LanSearch, DialogSearchAddsAndMarksEveryDeviceOnce)
{
    DevicePtr manual = CreateInfoStruct();
    manual->IPAddress = "192.0.2.200";
    manual->CheckOnAdd = 0;
    manual->Marked = 1;
    AddDevice(manual, false);

    OpenDialog();
    Widget lan = DialogWidget("LANButton");
    Widget ser = DialogWidget("SerButton");
    Widget list = DialogWidget("LANList");
    EXPECT_TRUE(XmToggleButtonGetState(lan));
    EXPECT_FALSE(XmToggleButtonGetState(ser));
    EXPECT_EQ(harness::ListItems(list), (Names{"eth0", "eth1"}));
    EXPECT_TRUE(XmListPosSelected(list, 1) && XmListPosSelected(list, 2)) << "every interface selected";
    EXPECT_EQ(harness::DialogTitle(harness::DialogForm("SearchDialog")), "Search for devices");
    EXPECT_EQ(harness::LabelText(DialogWidget("OKButton")), "Search");
    EXPECT_FALSE(harness::Screenshot(harness::DialogForm("SearchDialog"), "search-dialog").empty());

    // What the wait box shows while the search runs.
    std::string during;
    bool waitShown = false;
    After(600, [&] {
        Widget wait = harness::ShownBox(AppRes.waittitle);
        waitShown = TransferScope::Active() && harness::Viewable(wait);
        during = harness::MessageText(wait);
        harness::Screenshot(wait, "search-wait-box");
    });

    testing::internal::CaptureStdout();
    harness::Call(DialogWidget("OKButton"), XmNactivateCallback);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(harness::Managed(harness::DialogForm("SearchDialog")));
    EXPECT_TRUE(waitShown);
    EXPECT_EQ(during.rfind("Searching on eth", 0), 0u) << during;
    EXPECT_FALSE(harness::BoxShown(AppRes.waittitle));
    EXPECT_FALSE(ResultBoxUp());

    // Device 1 answers on both LANs: one device.  The manual device stays
    // first; the others follow in the order they answered.
    EXPECT_EQ(Addresses(), (Names{DeviceAddr(0), DeviceAddr(1), DeviceAddr(2), "192.0.2.200"}));
    EXPECT_EQ(CurrGroup->Devices[0], manual);
    EXPECT_EQ(manual->Marked, 0);
    for (int k = 0; k < 3; ++k) {
        DevicePtr d = At(DeviceAddr(k));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Marked, 1) << d->IPAddress;
        EXPECT_EQ(d->Description, "found by search");
        EXPECT_EQ(d->NameText(), k < 2 ? "SIM" + std::to_string(k + 1) : "NEW3") << "checked at once";
        EXPECT_EQ(d->State, k < 2 ? eDevState_Ok : eDevState_Unconfigured);
    }
    EXPECT_EQ(out, "Must configure device\n") << "once, for the unconfigured device";
    // The status line follows the marks.
    EXPECT_NE(harness::LabelText(harness::Find("*StatusLabel", MainWindowForm())).find('3'), std::string::npos);

    // The same search again: nothing new, and the box says so.
    OpenDialog();
    testing::internal::CaptureStdout();
    harness::Call(DialogWidget("OKButton"), XmNactivateCallback);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(CurrGroup->Devices.size(), 4u);
    ASSERT_TRUE(ResultBoxUp());
    EXPECT_EQ(harness::MessageText(searchtest::ResultBox()), "No devices were found.");
    EXPECT_EQ(harness::DialogTitle(searchtest::ResultBox()), AppRes.searchresulttitle);  // a notice
    EXPECT_EQ(At(DeviceAddr(0))->Marked, 1) << "marks stay as they were";
    EXPECT_EQ(manual->Marked, 0);
    harness::Screenshot(searchtest::ResultBox(), "search-nothing-new");
    CloseResultBox();
    EXPECT_FALSE(ResultBoxUp());
}

TEST_F(LanSearch, DialogChoicesBecomeTheOptions)
{
    OpenDialog();
    Widget list = DialogWidget("LANList");
    XmListDeselectPos(list, 1);  // eth0 off: only LAN B
    XmToggleButtonSetState(DialogWidget("SerButton"), True, False);
    SerialSearchPattern = "/nonexistent/ortel-port";  // a search of the serial ports finds nothing here
    harness::Call(DialogWidget("OKButton"), XmNactivateCallback);
    SerialSearchPattern = kSerialPortPattern;
    EXPECT_EQ(ProgramSettings().SearchSerial, 1);
    EXPECT_EQ(ProgramSettings().SearchLan, 1);
    EXPECT_EQ(Addresses(), Names{DeviceAddr(0)});

    // Cancel hides the dialog and changes nothing; so does the window
    // manager's close.
    OpenDialog();
    XmToggleButtonSetState(DialogWidget("LANButton"), False, False);
    harness::Call(DialogWidget("CancelButton"), XmNactivateCallback);
    EXPECT_FALSE(harness::Managed(harness::DialogForm("SearchDialog")));
    EXPECT_EQ(ProgramSettings().SearchLan, 1);
    OpenDialog();
    EXPECT_TRUE(XmToggleButtonGetState(DialogWidget("LANButton"))) << "the toggle shows the option again";
    EXPECT_TRUE(XmToggleButtonGetState(DialogWidget("SerButton")));
    harness::SendDeleteWindow(XtParent(harness::DialogForm("SearchDialog")));
    EXPECT_TRUE(harness::PumpUntil([] { return !harness::Managed(harness::DialogForm("SearchDialog")); }));
    ProgramSettings().SearchSerial = 0;

    // No interface selected: none is searched.
    ProgramSettings().LanSearchTimeout = 30;
    OpenDialog();
    XmListDeselectAllItems(DialogWidget("LANList"));
    auto start = Clock::now();
    harness::Call(DialogWidget("OKButton"), XmNactivateCallback);
    EXPECT_LT(testnet::Seconds(start), 15.0);  // the 30 s time-out was not waited for
    EXPECT_EQ(CurrGroup->Devices.size(), 1u);
    EXPECT_TRUE(ResultBoxUp());
}

TEST_F(LanSearch, CancelKeepsWhatWasFound)
{
    ProgramSettings().LanSearchTimeout = 30;
    After(1000, [] { Click(XmMessageBoxGetChild(harness::ShownBox(AppRes.waittitle), XmDIALOG_CANCEL_BUTTON)); });
    auto start = Clock::now();
    SearchDevices(1, nullptr);
    double took = testnet::Seconds(start);
    EXPECT_GT(took, 0.9);
    EXPECT_LT(took, 15.0) << "Cancel ends each interface after its next wait, not its 30 s";
    EXPECT_EQ(Addresses(), (Names{DeviceAddr(0), DeviceAddr(1), DeviceAddr(2)}));
    EXPECT_FALSE(ResultBoxUp());
}

TEST_F(LanSearch, TimeOutOfZeroOrLessStillEnds)
{
    for (int timeout : {0, -5}) {
        for (DevicePtr d : std::vector<DevicePtr>(CurrGroup->Devices))
            RemoveDevice(d);
        ProgramSettings().LanSearchTimeout = timeout;
        auto start = Clock::now();
        SearchDevices(0, nullptr);
        // A moment on each interface; not the default 3 s, nor for ever.
        EXPECT_LT(testnet::Seconds(start), 5.0) << "time-out " << timeout;
        EXPECT_EQ(CurrGroup->Devices.size(), 3u) << "time-out " << timeout;
    }
}

TEST_F(LanSearch, StartUpSearchShowsNoBoxWhenNothingIsNew)
{
    SearchDevices(0, nullptr);
    EXPECT_EQ(CurrGroup->Devices.size(), 3u);
    SearchDevices(0, nullptr);
    EXPECT_EQ(CurrGroup->Devices.size(), 3u);
    EXPECT_FALSE(ResultBoxUp());
    Names none;
    SearchDevices(0, &none);
    EXPECT_FALSE(ResultBoxUp());
    SearchDevices(1, &none);
    EXPECT_TRUE(ResultBoxUp());
}

TEST_F(LanSearch, ReverseNamesFallBackToTheAddress)
{
    // The test LAN has no name service: every device keeps its address.
    ProgramSettings().DoReverse = 1;
    SearchDevices(0, nullptr);
    EXPECT_EQ(Addresses(), (Names{DeviceAddr(0), DeviceAddr(1), DeviceAddr(2)}));
}

TEST_F(LanSearch, NoSecondTransferWhileTheSearchWaits)
{
    DevicePtr known = CreateInfoStruct();
    known->IPAddress = DeviceAddr(1);
    known->Name = "old";
    known->CheckOnAdd = 0;
    AddDevice(known, false);

    // From a timer inside the search: a read is refused as busy, and a check
    // waits for the end of the search.
    TransferOutcome get = TransferOutcome::kOk;
    std::string getError;
    bool checkRanDuring = false;
    After(500, [&] {
        std::vector<char> buffer(2048);
        TransferResult r = TftpGet(DeviceAddr(0), "sysinfo", buffer, 1);
        get = r.Outcome;
        getError = r.ErrorText;
        CheckDevice(known);
        checkRanDuring = known->NameText() != "old";
    });
    ProgramSettings().LanSearchTimeout = 2;
    SearchDevices(0, nullptr);
    EXPECT_EQ(get, TransferOutcome::kBusy);
    EXPECT_EQ(getError, "Another transfer is still running");
    EXPECT_FALSE(checkRanDuring);
    EXPECT_EQ(CurrGroup->Devices.size(), 3u) << "the known device and the two others";
    EXPECT_TRUE(harness::PumpUntil([&] { return known->NameText() == "SIM2"; }))
        << "the waiting check runs after the search";
    EXPECT_FALSE(harness::BoxShown(AppRes.waittitle));
}

TEST_F(LanSearch, SearchBesideAWaitingTransferIsRefused)
{
    // A read of an address where nothing answers; from its wait hook the
    // search is asked for once.  The search reports the busy transport and
    // the read keeps its hooks.
    int waits = 0;
    bool searched = false;
    TransferHooks hooks;
    hooks.TftpWaitCallback = [&](int) {
        ++waits;
        if (!searched) {
            searched = true;
            SearchDevices(1, nullptr);
        }
        return 1;
    };
    std::vector<char> buffer(64);
    TransferResult got = TftpGet("192.0.2.250", "sysinfo", buffer, 2, hooks);
    EXPECT_FALSE(got.Ok());
    EXPECT_TRUE(searched);
    EXPECT_GT(waits, 1) << "the read's wait hook stayed";
    EXPECT_TRUE(CurrGroup->Devices.empty());
    ASSERT_TRUE(ResultBoxUp());
    EXPECT_EQ(harness::MessageText(searchtest::ResultBox()), "Another transfer is still running");
}

}  // namespace

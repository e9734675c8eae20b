// The setup wizard on a display of its own and on the test LAN with the
// device simulator (and a serial device on the console simulator): Assist
// on marked devices opens one dialog per device while the queue goes on;
// the buttons by the page's place; Finish writes the golden text, the
// record takes the new address and password and the device is checked; a
// failed write shows the error and the last page again; Cancel and the
// window's close write nothing; a device without wizards gets the box.
// Screenshots of the list and the pages.
#include "tests/display/harness.h"

#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "config/configjob_x.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/wizard_x.h"
#include "config/wizardjob.h"
#include "device/conftransfer.h"
#include "device/conftransfer_x.h"
#include "device/devlist_x.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "tests/net/net_fixture.h"
#include "tests/net/served.h"
#include "tests/net/wizard_sim.h"
#include "tests/sim/console_sim.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"
#include "ui/wiring_x.h"
#include "util/format_check.h"
#include "util/normalfont_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace {

using testnet::ReadAll;
using wizardsim::Count;
using wizardsim::RunOf;
using testnet::TempDir;
using testnet::WriteAll;

const std::string Data = ORTEL_TEST_DATA;
const std::string Golden = ReadAll(Data + "/golden/wizard-first-setup.cfg");

bool Shown(Widget w)
{
    return w && harness::Managed(w) && harness::Viewable(w);
}

// The configure job's boxes, watched: whether the wizard's dialog took
// input while the final text flowed.
class WatchedJobBoxes : public ConfigJobBoxesX {
public:
    std::function<void()> onProgress;
    void ShowProgress(const std::string& text) override
    {
        ConfigJobBoxesX::ShowProgress(text);
        if (onProgress)
            onProgress();
    }
};
WatchedJobBoxes JobBoxes;
ConfigTransferBoxesX TransferBoxes;

class WizardOnTheLan : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        ORTEL_REQUIRE_LAN();
        harness::OpenAppWithMainForm();
        static bool fontSet = false;
        if (!fontSet) {
            // Texts of the pages wrap in the status line's font, as in the
            // program.
            SetNormalFont(XtVaCreateWidget("StatusLabel", xmLabelWidgetClass, MainWindowForm(), nullptr));
            fontSet = true;
        }
        WireSysinfoBoxes();
        WireConfigTransferBoxes(&TransferBoxes);
        WireConfigJobBoxes(&JobBoxes);
        WireConfigDialogUi();
        WireWizardDialog();
        TestMarkedOperations().startWizard = [](const DevicePtr& device, QueueToken token) {
            StartWizard(device, [token] { NextMarkedDevice(token); });
        };
        ProgramSettings().LibPath = Data + "/wizdev/lib";
        ProgramSettings().AckWriteConf = 0;  // the test that asks sets it
        JobBoxes.onProgress = nullptr;
    }
    void TearDown() override
    {
        for (WizardRun* run : OpenWizardRuns())
            DestroyWizard(*run);
        harness::HideShownBoxes();
        harness::Settle();
        ProgramStateTest::TearDown();
    }

    std::string Addr(int k) const { return testnet::TheLan()->devices[k].addr; }
    std::string Alt(int k) const { return testnet::TheLan()->devices[k].alt; }
    std::string Log(int k) const { return ReadAll(states_[k].path() + "/log"); }
    // The sentinel of a check that the program sent device k nothing.
    void ServedSoFar(int k)
    {
        testnet::ServedSoFar(Addr(k), [&] { return Log(k); });
    }
    std::string Written(int k) const { return ReadAll(states_[k].path() + "/config"); }

    void StartSim(int k, const std::vector<std::string>& extra = {}, const std::string& type = "ORTEL R4100")
    {
        sims_[k] = wizardsim::Start(k, states_[k].path(), files_.path(), extra, type);
    }

    // A record of the device at that address, not checked yet.
    DevicePtr NewDevice(const std::string& address, bool marked = true)
    {
        DevicePtr d = CreateInfoStruct();
        d->IPAddress = address;
        d->Timeout = 2;
        d->CheckOnAdd = 0;
        d->State = eDevState_Unknown;
        d->Marked = marked;
        AddDevice(d, false);
        return d;
    }

    WizardRun* WaitForRun(const DevicePtr& device)
    {
        WizardRun* run = nullptr;
        EXPECT_TRUE(harness::PumpUntil([&] { return (run = RunOf(device)) && Shown(WizardForm(*run)); }));
        return run;
    }
    static Widget Part(WizardRun& run, const char* name) { return harness::Find(name, WizardForm(run)); }
    static void Press(WizardRun& run, const char* button)
    {
        harness::ClickWidget(Part(run, button));
    }
    // Types into the page's field of that label, after what it holds.
    static void TypeInto(WizardRun& run, const std::string& label, const std::string& text)
    {
        ConfigField* field = Field(run, label);
        ASSERT_TRUE(field);
        auto* view = dynamic_cast<XFieldView*>(field->View.get());
        ASSERT_TRUE(view && view->FocusWidget());
        harness::FocusWidget(view->FocusWidget());
        harness::Xdotool({"key", "End"});
        harness::Xdotool({"type", "--delay", "20", text});
        harness::Settle();
    }
    static ConfigField* Field(WizardRun& run, const std::string& label)
    {
        WizardPage* page = run.GetWizardPage(run.State);
        if (page)
            for (const auto& f : page->Fields)
                if (f->LabelText() == label)
                    return f.get();
        return nullptr;
    }
    // The first setup's pages, with the golden text's values, up to the
    // last page.
    void FillFirstSetup(WizardRun& run, bool typed = true)
    {
        auto enter = [&](const std::string& label, const std::string& text) {
            if (typed)
                TypeInto(run, label, text);
            else
                ASSERT_TRUE(Field(run, label)->UserEdit(text));
        };
        Press(run, "ForwButton");
        ASSERT_EQ(run.State, 0);
        enter("System name", "gw-test");
        Press(run, "ForwButton");
        ASSERT_EQ(run.State, 1);
        ASSERT_TRUE(Field(run, "LAN address")->UserEdit(Alt(0)));
        enter("Password", "n3w");
        Press(run, "ForwButton");
        ASSERT_EQ(run.State, 2);
    }

    TempDir states_[2], files_;
    std::map<int, std::unique_ptr<testnet::Server>> sims_;
};

TEST_F(WizardOnTheLan, TheGoldenTextIsWhatTheProbeMakesOfTheSameAnswers)
{
    // ortel-probe wizard runs the same answers without a display; the
    // dialog must write the same bytes.
    const std::string w = Data + "/wizdev/";
    const std::string command = std::string("'") + ORTEL_PROBE + "' wizard --libpath '" + w + "lib' --sysinfo '" + w +
                                "unconfigured-sysinfo.txt' --config '" + w + "unconfigured.cfg' < '" + w +
                                "first-setup.script' 2>/dev/null";
    std::FILE* probe = popen(command.c_str(), "r");
    ASSERT_TRUE(probe);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, probe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pclose(probe), 0);
    EXPECT_EQ(out, Golden);
    EXPECT_NE(Golden.find("1.2.1 = " + Alt(0) + "\r\n"), std::string::npos) << "the LAN's second address";
}

TEST_F(WizardOnTheLan, AssistOnTwoMarkedDevicesOpensTwoDialogsWhileTheQueueGoesOn)
{
    StartSim(0);
    StartSim(1);
    DevicePtr a = NewDevice(Addr(0)), b = NewDevice(Addr(1));
    AssistMarked();
    WizardRun* first = WaitForRun(a);
    WizardRun* second = WaitForRun(b);
    ASSERT_TRUE(first && second);
    // Both up at once, the queue done.
    EXPECT_TRUE(Shown(WizardForm(*first)));
    EXPECT_FALSE(MarkedQueueBusy());
    // Checked first (not ready), then read; unconfigured: DEFAULT chosen.
    EXPECT_EQ(a->State, eDevState_Unconfigured);
    // The simulator logs a read once the last acknowledgement is in.
    EXPECT_TRUE(harness::PumpUntil([&] { return Log(0) == "sysinfo ok\nreadconfig ok\n"; })) << Log(0);
    EXPECT_EQ(harness::DialogTitle(WizardForm(*first)), "Setup wizard for new-router");
    Widget list = Part(*first, "*FirstList");
    EXPECT_EQ(harness::ListItems(list), (std::vector<std::string>{"First setup", "Rename the device"}));
    int* positions = nullptr;
    int count = 0;
    ASSERT_TRUE(XmListGetSelectedPos(list, &positions, &count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(positions[0], 1);
    XtFree(reinterpret_cast<char*>(positions));
    EXPECT_TRUE(Shown(Part(*first, "InfoLabel")));
    harness::Screenshot(WizardForm(*first), "wizard-list");

    // Cancel on a page, the window's close on the list: nothing written.
    Press(*first, "ForwButton");
    EXPECT_EQ(first->State, 0);
    Press(*first, "CancelButton");
    EXPECT_TRUE(harness::PumpUntil([&] { return !RunOf(a); }));
    harness::SendDeleteWindow(XtParent(WizardForm(*second)));
    EXPECT_TRUE(harness::PumpUntil([&] { return !RunOf(b); }));
    ServedSoFar(0);
    ServedSoFar(1);
    EXPECT_EQ(Count(Log(0) + Log(1), "writeconfig"), 0) << Log(0) << Log(1);
}

TEST_F(WizardOnTheLan, ButtonsByPlaceThenFinishWritesAndTheRecordTakesAddressAndPassword)
{
    StartSim(0);
    DevicePtr d = NewDevice(Addr(0));
    StartWizard(d);
    WizardRun* run = WaitForRun(d);
    ASSERT_TRUE(run);
    Widget back = Part(*run, "BackButton"), forw = Part(*run, "ForwButton");
    // The label by the page's place, Back from the second page on.
    const std::vector<std::pair<std::string, bool>> expected = {
        {AppRes.nextstring, false}, {AppRes.nextstring, false}, {AppRes.nextstring, true}, {AppRes.finishstring, true}};
    EXPECT_EQ(harness::LabelText(forw), expected[0].first);
    EXPECT_EQ(harness::Sensitive(back), expected[0].second);
    Press(*run, "ForwButton");
    ASSERT_EQ(run->State, 0);
    EXPECT_FALSE(Shown(Part(*run, "InfoLabel")));
    EXPECT_EQ(harness::DialogTitle(WizardForm(*run)), "First setup for new-router");
    EXPECT_EQ(harness::LabelText(forw), expected[1].first);
    EXPECT_EQ(harness::Sensitive(back), expected[1].second);
    TypeInto(*run, "System name", "gw-test");
    harness::Screenshot(WizardForm(*run), "wizard-first-page");
    Press(*run, "ForwButton");
    ASSERT_EQ(run->State, 1);
    EXPECT_EQ(harness::LabelText(forw), expected[2].first);
    EXPECT_EQ(harness::Sensitive(back), expected[2].second);
    // Back and forward again: the page shows what it had.
    Press(*run, "BackButton");
    ASSERT_EQ(run->State, 0);
    EXPECT_EQ(Field(*run, "System name")->DisplayText(), "gw-test");
    Press(*run, "ForwButton");
    ASSERT_TRUE(Field(*run, "LAN address")->UserEdit(Alt(0)));
    TypeInto(*run, "Password", "n3w");
    harness::Screenshot(WizardForm(*run), "wizard-address-page");
    Press(*run, "ForwButton");
    ASSERT_EQ(run->State, 2);
    EXPECT_EQ(harness::LabelText(forw), expected[3].first);
    EXPECT_EQ(harness::Sensitive(back), expected[3].second);
    harness::Screenshot(WizardForm(*run), "wizard-last-page");

    // Finish: the dialog takes no input while the text flows.
    bool sensitiveWhileWriting = true;
    JobBoxes.onProgress = [&] { sensitiveWhileWriting = sensitiveWhileWriting && XtIsSensitive(WizardForm(*run)); };
    Press(*run, "ForwButton");
    ASSERT_TRUE(harness::PumpUntil([&] { return Count(Log(0), "writeconfig ok") == 1; })) << Log(0);
    EXPECT_FALSE(sensitiveWhileWriting);
    EXPECT_TRUE(testnet::SameBytes(Written(0), Golden));
    EXPECT_FALSE(RunOf(d));
    // The record: the new address and password; checked at once (its
    // configuration status asks for it) at the new address, now configured.
    EXPECT_EQ(d->IPAddress, Alt(0));
    EXPECT_EQ(d->Password, "n3w");
    ASSERT_TRUE(harness::PumpUntil([&] { return d->State == eDevState_Ok; })) << Log(0);
    EXPECT_EQ(d->IPAddrText.str(), Alt(0));

    // The next read needs no password prompt; a configured device is
    // offered no DEFAULT wizard.
    StartWizard(d);
    run = WaitForRun(d);
    ASSERT_TRUE(run);
    EXPECT_EQ(Count(Log(0), "refused"), 0) << Log(0);
    EXPECT_TRUE(harness::PumpUntil([&] { return Count(Log(0), "readconfig ok") == 2; })) << Log(0);
    EXPECT_EQ(harness::ListItems(Part(*run, "*FirstList")), std::vector<std::string>{"Rename the device"});
    Press(*run, "CancelButton");
    EXPECT_EQ(Count(Log(0), "writeconfig"), 1);
}

TEST_F(WizardOnTheLan, FailedWriteShowsTheErrorAndTheLastPageThenFinishWrites)
{
    StartSim(0, {"--fail-writes", "1"});
    DevicePtr d = NewDevice(Addr(0));
    StartWizard(d);
    WizardRun* run = WaitForRun(d);
    ASSERT_TRUE(run);
    FillFirstSetup(*run);
    Press(*run, "ForwButton");
    Widget error = harness::AwaitBox(AppRes.errortitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(error); })) << Log(0);
    EXPECT_NE(harness::MessageLines(error).find("configuration not stored"), std::string::npos)
        << harness::MessageLines(error);
    harness::Screenshot(error, "wizard-write-failed");
    // The last page again; the record as it was.
    ASSERT_EQ(RunOf(d), run);
    EXPECT_TRUE(harness::PumpUntil([&] { return Shown(WizardForm(*run)); }));
    EXPECT_EQ(run->State, 2);
    EXPECT_TRUE(XtIsSensitive(WizardForm(*run)));
    EXPECT_EQ(harness::LabelText(Part(*run, "ForwButton")), AppRes.finishstring);
    EXPECT_EQ(d->IPAddress, Addr(0));
    EXPECT_EQ(d->Password, "");
    EXPECT_EQ(Written(0), "");
    harness::Call(error, XmNokCallback);

    Press(*run, "ForwButton");
    ASSERT_TRUE(harness::PumpUntil([&] { return Count(Log(0), "writeconfig ok") == 1; })) << Log(0);
    EXPECT_TRUE(testnet::SameBytes(Written(0), Golden));
    EXPECT_FALSE(RunOf(d));
    EXPECT_EQ(d->IPAddress, Alt(0));
    EXPECT_EQ(d->Password, "n3w");
}

// With ACKWRITECONF on, Finish asks first: Cancel writes nothing and
// leaves the last page; Finish again and OK write once.
TEST_F(WizardOnTheLan, FinishAsksBeforeWritingAndCancelKeepsTheLastPage)
{
    ProgramSettings().AckWriteConf = 1;
    StartSim(0);
    DevicePtr d = NewDevice(Addr(0));
    StartWizard(d);
    WizardRun* run = WaitForRun(d);
    ASSERT_TRUE(run);
    FillFirstSetup(*run);
    for (bool write : {false, true}) {
        Press(*run, "ForwButton");
        Widget question = harness::AwaitBox(AppRes.acktitle);
        ASSERT_TRUE(harness::PumpUntil([&] { return Shown(question); })) << write;
        // The device by its name, or its address when it has none.
        const std::string name = d->NameText().empty() ? d->IPAddress : d->NameText();
        EXPECT_EQ(harness::MessageText(question), FormatText(AppRes.ackwriteconfmsg, name.c_str()));
        harness::Call(question, write ? XmNokCallback : XmNcancelCallback);
        if (write)
            break;
        ServedSoFar(0);
        EXPECT_EQ(Count(Log(0), "writeconfig"), 0) << Log(0);
        ASSERT_EQ(RunOf(d), run);
        EXPECT_TRUE(harness::PumpUntil([&] { return Shown(WizardForm(*run)); }));
        EXPECT_EQ(run->State, 2);
        EXPECT_EQ(harness::LabelText(Part(*run, "ForwButton")), AppRes.finishstring);
    }
    ASSERT_TRUE(harness::PumpUntil([&] { return Count(Log(0), "writeconfig ok") == 1; })) << Log(0);
    EXPECT_TRUE(testnet::SameBytes(Written(0), Golden));
    EXPECT_FALSE(harness::BoxShown(AppRes.acktitle));
}

TEST_F(WizardOnTheLan, NoWizardShowsTheBoxAndTheQueueGoesOnPastAnUnreachableDevice)
{
    StartSim(0, {}, "ORTEL R4300");
    StartSim(1);
    DevicePtr other = NewDevice(Addr(0));
    DevicePtr gone = NewDevice("192.0.2.99");
    DevicePtr good = NewDevice(Addr(1));
    gone->Timeout = 1;
    AssistMarked();
    Widget none = harness::AwaitBox(AppRes.errortitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(none); }));
    EXPECT_EQ(harness::MessageLines(none),
              "There is no setup wizard for a ORTEL R4300.\nLibrary folder searched: " + ProgramSettings().LibPath);
    EXPECT_EQ(harness::DialogTitle(none), AppRes.errortitle);
    EXPECT_FALSE(RunOf(other));
    // The unreachable one is left out after its check's box; the third
    // device's wizard opens.
    WizardRun* run = WaitForRun(good);
    ASSERT_TRUE(run);
    EXPECT_TRUE(Shown(harness::ShownBox(AppRes.sysinffailtitle)));
    EXPECT_EQ(gone->State, eDevState_Bad);
    EXPECT_FALSE(RunOf(gone));
    EXPECT_FALSE(MarkedQueueBusy());
    EXPECT_EQ(OpenWizardRuns().size(), 1u);
}

TEST_F(WizardOnTheLan, AWizardFileGoneBeforeItsBodyIsReadEndsTheWizardAfterTheErrorBox)
{
    StartSim(0);
    TempDir lib;
    for (const char* name : {"router.DSC", "setup.WIZ"})
        WriteAll(lib / name, ReadAll(Data + "/wizdev/lib/" + name));
    ProgramSettings().LibPath = lib.path();
    DevicePtr d = NewDevice(Addr(0));
    StartWizard(d);
    WizardRun* run = WaitForRun(d);
    ASSERT_TRUE(run);
    std::remove((lib / "setup.WIZ").c_str());
    Press(*run, "ForwButton");
    Widget error = harness::AwaitBox(AppRes.errortitle);
    ASSERT_TRUE(harness::PumpUntil([&] { return Shown(error); }));
    EXPECT_EQ(harness::MessageText(error), "No such file or directory");
    EXPECT_EQ(harness::DialogTitle(error), AppRes.errortitle);
    EXPECT_FALSE(RunOf(d));
    harness::Call(error, XmNokCallback);
    ServedSoFar(0);
    EXPECT_EQ(Count(Log(0), "writeconfig"), 0);
}

TEST_F(WizardOnTheLan, SerialDeviceThroughItsConsole)
{
    sim::ConsoleOptions options;
    options.askPassword = false;
    options.name = "new-router";
    std::string sysinfo = ReadAll(Data + "/wizdev/unconfigured-sysinfo.txt");
    std::string config = ReadAll(Data + "/wizdev/unconfigured.cfg");
    for (std::string* text : {&sysinfo, &config})
        text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
    // Checked again after the usual 20 seconds: the console would take the
    // check's wake-up for lines of the configuration.
    sysinfo.replace(sysinfo.find("config-status: 96"), 17, "config-status: 64");
    options.sysinfo = sysinfo;
    options.config = config;
    sim::ConsoleSim console(options);
    DevicePtr d = CreateInfoStruct();
    d->Port = console.Path();
    d->Timeout = 3;
    d->CheckOnAdd = 0;
    d->State = eDevState_Unknown;
    AddDevice(d, false);
    StartWizard(d);
    WizardRun* run = WaitForRun(d);
    ASSERT_TRUE(run);
    FillFirstSetup(*run, false);
    Press(*run, "ForwButton");
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    ASSERT_TRUE(harness::PumpUntil([&] { return !RunOf(d); }));
    // The console takes the text's lines, after the command's own line end.
    std::string lines;
    for (const std::string& line : console.Record().written)
        lines += line + "\r\n";
    EXPECT_EQ(lines, "\r\n" + Golden);
    // A serial device keeps its port; the password is taken.
    EXPECT_EQ(d->IPAddress, "");
    EXPECT_EQ(d->Password, "n3w");
}

TEST_F(WizardOnTheLan, FiftyStartsAndCancelsLeaveNothingBehind)
{
    StartSim(0);
    DevicePtr d = NewDevice(Addr(0));
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        StartWizard(d);
        WizardRun* run = WaitForRun(d);
        ASSERT_TRUE(run);
        // Half of them on a page (its widgets made), half on the list.
        if (i % 2)
            harness::Call(Part(*run, "ForwButton"), XmNactivateCallback);
        harness::Call(Part(*run, "CancelButton"), XmNactivateCallback);
        ASSERT_FALSE(RunOf(d));
    }
    EXPECT_TRUE(harness::PumpUntil([&] { return Count(Log(0), "readconfig ok") == 50; })) << Log(0);
    EXPECT_EQ(Count(Log(0), "writeconfig"), 0);
    EXPECT_TRUE(OpenWizardRuns().empty());
}

}  // namespace

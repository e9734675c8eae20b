// Configuration transfers without a display: the saved file's bytes, what a
// restore sends, the offline editor's rewrite, and whole reads, saves and
// restores over a console on a pseudo-terminal with a scripted user.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/confedit.h"
#include "config/descmessages.h"
#include "config/fields/fieldtypes.h"
#include "device/conftransfer.h"
#include "device/headers.h"
#include "device/options.h"
#include "device/serial.h"
#include "tests/support/program_state.h"
#include "tests/unit/test_files.h"
#include "tests/sim/console_sim.h"
#include "tests/unit/conftransfer_script.h"
#include "tests/unit/test_devices.h"
#include "util/resources.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;
using testfiles::WriteFile;
const std::string Data = ORTEL_TEST_DATA;
using conftest::Feb2003;

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the trailing six X's in place, so the template must be writable
        // storage; tmpl.data() provides that, and the returned path names the new unique folder.
        std::string tmpl = (fs::temp_directory_path() / "ortel-conf-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    // Removes the folder recursively, taking with it the library symlink and every file a test
    // wrote.
    ~TempFolder() { fs::remove_all(path_); }
    // Joins with a plain slash and yields a std::string, so the result can go straight into APIs
    // that take strings and into expected error texts.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// ---- The bytes of saved files ---------------------------------------------------------

TEST(SavedFile, EveryLineEndsInCrLf)
{
    // WithCrLf adds a CR only before an LF that lacks one; lone CRs and text with no line end pass
    // through unchanged. For example, "x\n\r\n\ny" gets a CR before the first and last LF and
    // keeps the middle CRLF.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},       // not doubled
        {"a\rb\r", "a\rb\r"},               // a lone CR stays
        {"\n\n", "\r\n\r\n"},
        {"a\r\r\nb", "a\r\r\nb"},
        {"x\n\r\n\ny", "x\r\n\r\n\r\ny"},
        {"", ""},
        {"no end", "no end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithCrLf(c.in), c.out) << c.in;
}

TEST(SavedFile, HeaderLinesReadBack)
{
    // A featureWord of -1 omits the hex group. A hwMask of 0 omits the second number. A nonzero
    // mask with no feature word writes 0xffffffff, which reads back as 2147483647.
    struct Case {
        int featureWord, hwMask;
        std::string second;
        int readWord, readMask;
    } cases[] = {
        {-1, 0, "(4.21)\r\n", -1, 0},
        {0x12, 0, "(4.21) (0x00000012)\r\n", 0x12, 0},
        {0x12, 0xa, "(4.21) (0x00000012;0x0000000a)\r\n", 0x12, 0xa},
        {-1, 5, "(4.21) (0xffffffff;0x00000005)\r\n", 2147483647, 5},
    };
    // The date is given as day, month, year and printed zero-padded as 03.07.2026.
    const SaveDate date{3, 7, 2026};
    for (const Case& c : cases) {
        // The apostrophes inside the name are written as they stand within the quotes. This is why
        // the read-back name is cut short below.
        std::string header = DeviceSaveHeader("gw 'north'", date, "4.21", c.featureWord, c.hwMask);
        EXPECT_EQ(header, "(Configuration of 'gw 'north'' from 03.07.2026)\r\n" + c.second);
        std::string file = header + "[ORTEL R4100] v4.21 / 12.03.2001\r\n  1.1.1 = x\r\n";
        // fmemopen lets GetRDXInfo parse the header from a FILE* without a file on disk.
        std::FILE* f = fmemopen(file.data(), file.size(), "rb");
        std::optional<RDXInfo> info = GetRDXInfo(f);
        std::fclose(f);
        ASSERT_TRUE(info) << c.second;
        EXPECT_EQ(info->Device, "gw ");  // up to the second apostrophe
        EXPECT_EQ(info->ConfDate, "03.07.2026");
        EXPECT_EQ(info->FirmVersion, "4.21");
        EXPECT_EQ(info->FeatureWord, c.readWord);
        EXPECT_EQ(info->HwMask, c.readMask);
        EXPECT_EQ(info->FullDevice, "ORTEL R4100");
        EXPECT_EQ(info->FirmDate, "12.03.2001");
    }
    // The edited form ends its second line without CRLF and takes no hardware mask.
    EXPECT_EQ(EditedSaveHeader("gw", date, "2.04", -1), "(Configuration of 'gw' from 03.07.2026)\r\n(2.04)");
    EXPECT_EQ(EditedSaveHeader("gw", date, "2.04", 7),
              "(Configuration of 'gw' from 03.07.2026)\r\n(2.04) (0x00000007)");
}

TEST(SavedFile, DeviceSaveKeepsTheDevicesFirstLine)
{
    DevicePtr d = TestDevice("gw-berlin", "10.0.0.9");
    d->FirmVersion = "4.21";
    d->FeatureWord = 0x12;
    // The date comes from Feb2003, giving 01.02.2003. The body's bare LF after the type line is
    // turned into CRLF like every other line.
    std::string text = DeviceSaveText(*d, "[ORTEL R4100] v4.21 / 12.03.2001\n  1.1.1 = a\r\n", Feb2003());
    EXPECT_EQ(text,
              "(Configuration of 'gw-berlin' from 01.02.2003)\r\n(4.21) (0x00000012)\r\n"
              "[ORTEL R4100] v4.21 / 12.03.2001\r\n  1.1.1 = a\r\n");
}

// RestoreBody drops the parenthesised header lines. With false it keeps the file's own type line.
// With true it puts "[FullDeviceName] vFirmVersion" from the device in its place. When nothing
// follows the header, false yields an empty body and true yields only the device's line.
TEST(Restore, BodyWithTheFilesOrTheDevicesTypeLine)
{
    DevicePtr d = TestDevice("gw", "10.0.0.9");
    d->FullDeviceName = "ORTEL R4200";
    d->FirmVersion = "5.01";
    const std::string longLine(1200, 'h');  // header lines are skipped whole, however long
    const std::string file = "(" + longLine + ")\r\n(4.21)\r\n[ORTEL R4100] v4.21 x\r\n  1.1.1 = a\r\n  1.1.2 = b";
    EXPECT_EQ(RestoreBody(file, *d, false), "[ORTEL R4100] v4.21 x\r\n  1.1.1 = a\r\n  1.1.2 = b");
    EXPECT_EQ(RestoreBody(file, *d, true), "[ORTEL R4200] v5.01\r\n  1.1.1 = a\r\n  1.1.2 = b");
    EXPECT_EQ(RestoreBody("(a)\n", *d, false), "");
    EXPECT_EQ(RestoreBody("(a)\n", *d, true), "[ORTEL R4200] v5.01\r\n");
}

// ---- The offline editor -------------------------------------------------------------

using conftest::ScriptUi;

// The resources are loaded once per suite. Each test gets a private library folder, the scripted
// UI, the fixed clock and a silent message sink. TearDown undoes them in reverse.
class ConfigFiles : public ProgramStateTest {
protected:
    static void SetUpTestSuite()
    {
        // AppRes also supplies the wrong-password text checked in the console tests.
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    }
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        // A library with the one description the fixture needs.
        fs::create_directory(dir_ / "lib");
        // The library holds only this description, so looking up any other type fails, as
        // EditorErrors expects.
        fs::create_symlink(Data + "/dsc/router-full.DSC", dir_ / "lib/router-full.DSC");
        ProgramSettings().LibPath = dir_ / "lib";
        SetConfigTransferUi(&ui_);
        // The fixed clock makes every header written during a test carry 01.02.2003.
        SetProgramClock(conftest::AtFeb2003());
        SetDescMessageSink([](const std::string&) {});
    }
    void TearDown() override
    {
        // Editors left open by a failed assertion are closed while the scripted UI is still
        // installed.
        for (ConfFileEdit* e : OpenConfigEdits())
            CloseEditedConfig(*e->Dialog, *e);
        SetConfigTransferUi(nullptr);
        SetDescMessageSink(nullptr);
        ProgramStateTest::TearDown();
    }

    // The fixture: a save edited offline, in the writer's own form.
    std::string Fixture() const { return ReadFile(Data + "/rdx/router-full-edited.rdx"); }

    // A copy of the fixture opened in the editor, its location changed by
    // the user; nullptr when that failed.
    ConfFileEdit* OpenFixtureWithNewLocation()
    {
        // The entry is 1.1.2 at index 1. The helper returns nullptr if the file does not open or
        // UserEdit rejects "Cellar".
        WriteFile(path_, Fixture());
        ConfFileEdit* edit = EditConfig(path_);
        ConfigField* field = edit ? FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1) : nullptr;
        return field && field->UserEdit("Cellar") ? edit : nullptr;
    }

    // Declaration order matters: dir_ must be built before path_, whose initializer uses it. ui_
    // comes first, so it is destroyed last.
    ScriptUi ui_;
    TempFolder dir_;
    const std::string path_ = dir_ / "router.rdx";
};

TEST_F(ConfigFiles, OkWithoutAChangeRewritesTheFileByteForByte)
{
    WriteFile(path_, Fixture());
    // Starting from 0644 shows that the 0600 checked below was set by the rewrite itself.
    chmod(path_.c_str(), 0644);
    ConfFileEdit* edit = EditConfig(path_);
    // If the open failed, the last logged error box explains why.
    ASSERT_NE(edit, nullptr) << (ui_.log.empty() ? "" : ui_.log.back());
    ASSERT_NE(FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1), nullptr);
    EXPECT_EQ(edit->Dialog->Title, "router.rdx");
    EXPECT_TRUE(edit->Dialog->GUI);
    // With no edits made, OK must reproduce the fixture exactly and close the editor without
    // showing any box.
    ConfigDialogOK(*edit->Dialog);
    EXPECT_TRUE(OpenConfigEdits().empty());
    EXPECT_EQ(ReadFile(path_), Fixture());
    struct stat st{};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds the device password
    EXPECT_TRUE(ui_.log.empty());
}

TEST_F(ConfigFiles, OneChangedEntryChangesOnlyItsLine)
{
    WriteFile(path_, Fixture());
    ConfFileEdit* edit = EditConfig(path_);
    ASSERT_NE(edit, nullptr);
    ConfigField* field = FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->UserEdit("Cellar"));
    ConfigDialogOK(*edit->Dialog);
    std::string want = Fixture();
    const std::string old = "  1.1.2 = Server room 2\r\n";
    ASSERT_NE(want.find(old), std::string::npos);
    // Only the edited entry's line differs, and it keeps its indentation and CRLF.
    want.replace(want.find(old), old.size(), "  1.1.2 = Cellar\r\n");
    EXPECT_EQ(ReadFile(path_), want);
}

TEST_F(ConfigFiles, AFailedRewriteKeepsTheOldFileAndTheEdits)
{
    ConfFileEdit* edit = OpenFixtureWithNewLocation();
    ASSERT_NE(edit, nullptr);

    // A file-size limit smaller than the file: the write fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConfigDialogOK(*edit->Dialog);
    // The limit is restored at once so that the second OK and teardown can write.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(ReadFile(path_), Fixture());
    ASSERT_EQ(ui_.log.size(), 1u);
    EXPECT_EQ(ui_.log[0], "edit-error File error: File too large");
    ASSERT_EQ(OpenConfigEdits().size(), 1u);  // the dialog stays, with the edit
    EXPECT_EQ(FindConfigField(*edit->Dialog, MakeSNMPid("1.1.2"), 1)->DisplayText(), "Cellar");
    int files = 0;
    // directory_iterator does not descend into lib, and symlinks are excluded, so only router.rdx
    // and any leftover temporary file are counted.
    for (auto& e : fs::directory_iterator(fs::path(path_).parent_path()))
        files += e.is_regular_file() && !e.is_symlink();
    EXPECT_EQ(files, 1);  // no temporary file left behind

    // Once the file can be written, OK writes the edit.
    ConfigDialogOK(*edit->Dialog);
    EXPECT_NE(ReadFile(path_).find("  1.1.2 = Cellar\r\n"), std::string::npos);
    EXPECT_TRUE(OpenConfigEdits().empty());
}

// Each of the three failures logs one edit-error and returns nullptr, in the order the calls were
// made.
TEST_F(ConfigFiles, EditorErrors)
{
    const std::string noHeader = dir_ / "plain.rdx";
    WriteFile(noHeader, "  1.1.1 = x\r\n");
    const std::string unknown = dir_ / "unknown.rdx";
    WriteFile(unknown, "(Configuration of 'x' from 01.01.2001)\r\n(9.99)\r\n[NO SUCH TYPE] v9.99 01.01.2001\r\n");
    EXPECT_EQ(EditConfig(dir_ / "missing.rdx"), nullptr);
    EXPECT_EQ(EditConfig(noHeader), nullptr);
    EXPECT_EQ(EditConfig(unknown), nullptr);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{
                           "edit-error Cannot open the file " + (dir_ / "missing.rdx") + ".",
                           "edit-error The device type and firmware version cannot be found.",
                           "edit-error No description file for NO SUCH TYPE, firmware version 9.99.\n"
                           "Library folder searched: " + ProgramSettings().LibPath,
                       }));
    EXPECT_TRUE(OpenConfigEdits().empty());
}

TEST_F(ConfigFiles, CancelWritesNothing)
{
    ConfFileEdit* edit = OpenFixtureWithNewLocation();
    ASSERT_NE(edit, nullptr);
    // Cancel closes the editor while the in-memory change to "Cellar" never reaches the file.
    ConfigDialogCancel(*edit->Dialog);
    EXPECT_TRUE(OpenConfigEdits().empty());
    EXPECT_EQ(ReadFile(path_), Fixture());
}

// ---- Over a console ------------------------------------------------------------------

const char kConsoleConfig[] = "[SIMROUTER 100] v3.50 / 01.06.2024\n  1.1.1 = lab\n  1.1.2 = Rack 4\n";

// The simulated console holds LF-ended lines. The read below returns them with CRLF.
sim::ConsoleOptions Console()
{
    sim::ConsoleOptions o;
    o.name = "lab";
    o.password = "secret";
    o.config = kConsoleConfig;
    return o;
}

// The address is empty and only the port is set. The type and version match the console's config
// line, so restores of its files raise no type question.
DevicePtr SerialDevice(const std::string& port, const std::string& password)
{
    DevicePtr d = TestDevice("lab", "", port);
    d->Password = password;
    d->State = eDevState_Ok;
    d->FullDeviceName = "SIMROUTER 100";
    d->FirmVersion = "3.50";
    d->FeatureWord = 0x10;
    return d;
}

TEST_F(ConfigFiles, ConsoleReadAndSave)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = SerialDevice(console.Path(), "secret");
    std::string got;
    int continued = 0, done = 0;
    // Here the read completes inside the call: the continuation receives the device and text, and
    // then done runs, before GetConfig returns.
    GetConfig(
        d, [&](const DevicePtr& device, std::string text) {
            EXPECT_EQ(device, d);
            got = std::move(text);
            ++continued;
        },
        [&] { ++done; });
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(got, "[SIMROUTER 100] v3.50 / 01.06.2024\r\n  1.1.1 = lab\r\n  1.1.2 = Rack 4\r\n");
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"wait Reading the configuration of lab..."}));
    EXPECT_EQ(ui_.hidden, 1);

    const std::string path = dir_ / "lab.rdx";
    // The file is the header from the fixed clock, version 3.50 and feature word 0x10, followed by
    // the configuration text in CRLF form.
    SaveConfig(d, path, [&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(ReadFile(path), "(Configuration of 'lab' from 01.02.2003)\r\n(3.50) (0x00000010)\r\n"
                              "[SIMROUTER 100] v3.50 / 01.06.2024\r\n  1.1.1 = lab\r\n  1.1.2 = Rack 4\r\n");
}

TEST_F(ConfigFiles, ConsoleRefusedLoginAsksOnceThenShowsTheError)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = SerialDevice(console.Path(), "wrong");
    // The first login with "wrong" is refused. The prompt then types "secret", and the read
    // succeeds after a single question.
    ui_.typedPassword = "secret";
    std::string got;
    int done = 0;
    GetConfig(d, [&](const DevicePtr&, std::string text) { got = std::move(text); }, [&] { ++done; });
    EXPECT_EQ(ui_.passwordsAsked, 1);
    EXPECT_EQ(done, 1);
    EXPECT_NE(got.find("1.1.2 = Rack 4"), std::string::npos);
    // Both boxes were down before the prompt opened.
    EXPECT_EQ(ui_.hidden, ui_.prepared);

    // Refused again after the prompt: the error box, whose OK ends the read.
    ui_.log.clear();
    ui_.typedPassword = "still wrong";
    // ScriptUi stored "secret" in d->Password at the first prompt, so the wrong password is put
    // back.
    d->Password = "wrong";
    bool continued = false;
    GetConfig(d, [&](const DevicePtr&, std::string) { continued = true; }, [&] { ++done; });
    EXPECT_FALSE(continued);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(ui_.passwordsAsked, 2);
    ASSERT_FALSE(ui_.log.empty());
    // closeReadError is true, so the box closes at once, and closing it is what runs done.
    EXPECT_EQ(ui_.log.back(), "read-error " + std::string(AppRes.pwdwrongmsg));

    // Cancel in the prompt ends the read without a box.
    ui_.log.clear();
    // With no typed password the prompt cancels. Only the wait box and the question are logged,
    // with no error box.
    ui_.typedPassword.reset();
    GetConfig(d, [&](const DevicePtr&, std::string) { continued = true; }, [&] { ++done; });
    EXPECT_EQ(done, 3);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"wait Reading the configuration of lab...", "password"}));
}

TEST_F(ConfigFiles, ConsoleRestoreLosesNoLineWhenTheDeviceIsSlow)
{
    sim::ConsoleOptions o = Console();
    // The body is about 4 KB: 120 lines of roughly 33 bytes each. At this rate the device takes
    // about a second to read it.
    o.readRate = 4000;  // bytes per second
    sim::ConsoleSim console(o);
    DevicePtr d = SerialDevice(console.Path(), "secret");
    std::string body = "[SIMROUTER 100] v3.50 / 01.06.2024\r\n";
    for (int i = 1; i <= 120; ++i)
        body += "  1.4." + std::to_string(i) + " = host-" + std::to_string(i) + ".example.net\r\n";
    const std::string path = dir_ / "slow.rdx";
    // The header is built by the program's own writer, so only the body is being tested.
    WriteFile(path, DeviceSaveHeader("lab", {1, 2, 2003}, "3.50", 0x10, 0) + body);
    int done = 0;
    RestoreConfig(d, path, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"wait Writing the configuration to lab..."}));
    // The console records the lines asynchronously. The test waits until the console reports the
    // write finished before it inspects what was sent.
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    sim::ConsoleRecord r = console.Record();
    // The count is 122: the empty line from the command's line end, then the type line, then the
    // 120 entries.
    ASSERT_EQ(r.written.size(), 122u);  // the line end of the command comes first
    EXPECT_EQ(r.written[1], "[SIMROUTER 100] v3.50 / 01.06.2024");
    EXPECT_EQ(r.written.back(), "  1.4.120 = host-120.example.net");
}

TEST_F(ConfigFiles, RestoreOfAnotherTypeAsksFirst)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = SerialDevice(console.Path(), "secret");
    const std::string path = dir_ / "other.rdx";
    WriteFile(path, DeviceSaveHeader("x", {1, 2, 2003}, "1.0", -1, 0) + "[OTHER BOX] v1.0 / 01.01.2001\r\n  1.1.1 = y\r\n");

    int done = 0;
    // answerMismatch defaults to false, so the question is answered Cancel. No login happens.
    RestoreConfig(d, path, [&] { ++done; });  // Cancel: nothing is sent
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ui_.log.back(), "mismatch SIMROUTER 100");
    EXPECT_EQ(console.Record().logins, 0);

    ui_.answerMismatch = true;  // OK: the device's own type line goes first
    RestoreConfig(d, path, [&] { ++done; });
    EXPECT_EQ(done, 2);
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    // The file's "[OTHER BOX]" line is replaced by the device's type and version. The entries
    // follow unchanged.
    EXPECT_EQ(console.Record().written,
              (std::vector<std::string>{"", "[SIMROUTER 100] v3.50", "  1.1.1 = y"}));

    // The same type but for case: no question, the device's own type line
    // goes first.
    const std::string lower = dir_ / "lower.rdx";
    WriteFile(lower, DeviceSaveHeader("x", {1, 2, 2003}, "3.50", -1, 0) + "[simrouter 100] v3.50 / x\r\n  1.1.1 = z\r\n");
    ui_.log.clear();
    ui_.answerMismatch = false;
    RestoreConfig(d, lower, [&] { ++done; });
    EXPECT_EQ(done, 3);
    EXPECT_EQ(ui_.Mismatches(), 0);
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 2; }));
    // Earlier restores also appear in the record, so only the last two lines are compared.
    const std::vector<std::string> written = console.Record().written;
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(written.end() - 2, written.end()),
              (std::vector<std::string>{"[SIMROUTER 100] v3.50", "  1.1.1 = z"}));
}

TEST_F(ConfigFiles, RestoreOfAnIncompleteFileSendsNothing)
{
    sim::ConsoleSim console(Console());
    DevicePtr d = SerialDevice(console.Path(), "secret");
    const std::string path = dir_ / "headless.rdx";
    WriteFile(path, "[SIMROUTER 100] v3.50 / 01.06.2024\r\n  1.1.1 = y\r\n");
    int done = 0;
    // A file without header lines and a missing file each show one error box. Neither logs in, and
    // done still runs for both.
    RestoreConfig(d, path, [&] { ++done; });
    RestoreConfig(d, dir_ / "missing.rdx", [&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(ui_.log, (std::vector<std::string>{
                           "error Cannot write the configuration to lab:\nThe device type and firmware version "
                           "cannot be found.",
                           "error Cannot write the configuration to lab:\nCannot read the file: No such file or "
                           "directory",
                       }));
    EXPECT_EQ(console.Record().logins, 0);
}

}  // namespace

// The serial client against the console simulator on pseudo-terminals, with
// lrzsz's rx as the XMODEM receiver.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <termios.h>
#include <unistd.h>

#include "device/serial.h"
#include "tests/sim/console_sim.h"
#include "util/resources.h"

namespace {

using sim::ConsoleOptions;
using sim::ConsoleRecord;
using sim::ConsoleSim;
using sim::XmodemPeer;

// What the simulator prints for sysinfo: five lines, each ending in a newline.
const std::string kSysinfo =
    "name: lab\ndevice: ORTEL 4100\nfirmware-version: 5.10\nip-address: 0.0.0.0\nintranet-address: 0.0.0.0\n";
// What the simulator prints for readconfig. The empty line in it comes out of Stored as a bare
// "\r\n".
const std::string kConfig =
    "[ORTEL 4100] v5.10 / 01032024\n1.1.1 = \"lab\"\n<1.2.3>\n(1.2.3.1) = 7\n\n1.9 = 0\n";

// The text as the client stores it: lines joined with "\r\n".
std::string Stored(const std::string& text)
{
    // Replaces each '\n' with "\r\n", so "a\nb\n" becomes "a\r\nb\r\n". Text after the last
    // newline is dropped, which is why every input here ends in a newline.
    std::string out;
    std::size_t pos = 0, end;
    while ((end = text.find('\n', pos)) != std::string::npos) {
        out += text.substr(pos, end - pos) + "\r\n";
        pos = end + 1;
    }
    return out;
}

// The default simulator has a named device that asks for a password. The tests pass an empty name
// to get the prompt of an unnamed device, and an empty password for consoles that log in without
// one.
ConsoleOptions Options(std::string name = "lab", std::string password = "secret")
{
    ConsoleOptions o;
    o.name = std::move(name);
    o.password = std::move(password);
    o.sysinfo = kSysinfo;
    o.config = kConfig;
    return o;
}

// Builds a file name that is unique per suite, test and process under gtest's temp directory. The
// file is not created here.
std::string TempPath(const std::string& leaf)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs of the same test (other builds, other checkouts) apart.
    return testing::TempDir() + "/" + info->test_suite_name() + "_" + info->name() + "_" +
           std::to_string(getpid()) + "_" + leaf;
}

// Elapsed seconds since a point on the steady clock, so changes to the wall clock cannot distort
// the timing bounds.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The port's settings as another opener sees them.
termios SettingsOf(const std::string& path)
{
    // The port is opened non-blocking and without becoming the controlling terminal. If the open
    // fails, the EXPECT records it and tcgetattr on -1 leaves the zero-filled struct to be
    // returned.
    termios t{};
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    tcgetattr(fd, &t);
    close(fd);
    return t;
}

void SetSettings(const std::string& path, const termios& t)
{
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // ASSERT in a void helper returns only from the helper; the calling test carries on after
    // recording the failure.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    close(fd);
}

// A distinctive former setting that the client must put back.
termios Former(const std::string& path)
{
    // Raw mode at 9600 baud with two stop bits differs from the client's own 38400-baud,
    // one-stop-bit setup. Finding these values after the close therefore shows the client restored
    // them.
    termios t = SettingsOf(path);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CSTOPB;
    return t;
}

// ---- login ----

TEST(SerialLogin, LogsInWithThePasswordAndPutsTheSettingsBack)
{
    ConsoleSim console(Options());
    termios former = Former(console.Path());
    SetSettings(console.Path(), former);

    std::unique_ptr<SerialPort> port;
    std::string log;
    // SerialLogin returns 0 on success and hands over the port. The log collects the console's
    // output, whose banner lines begin with '|' and are recognised as a supported device.
    ASSERT_EQ(SerialLogin({console.Path(), "secret", "lab"}, port, &log), 0);
    ASSERT_TRUE(port);
    EXPECT_NE(log.find("#\n|  ORTEL"), std::string::npos) << log;
    EXPECT_TRUE(SerialLogRecognisesDevice(log));

    // Checks the setup as a second opener sees it: 38400 baud both ways, 8 bits, no parity, one
    // stop bit, hardware flow control, only IGNBRK on input, no output processing, no canonical
    // mode, echo or signals, and a non-blocking descriptor on the client's side.
    termios during = SettingsOf(console.Path());
    EXPECT_EQ(cfgetospeed(&during), B38400);
    EXPECT_EQ(cfgetispeed(&during), B38400);
    EXPECT_EQ(during.c_cflag & (CSIZE | CSTOPB | PARENB | CRTSCTS | CREAD | CLOCAL),
              tcflag_t(CS8 | CRTSCTS | CREAD | CLOCAL));
    EXPECT_EQ(during.c_iflag, tcflag_t(IGNBRK));
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_NE(fcntl(port->Fd(), F_GETFL) & O_NONBLOCK, 0);

    // Closing must put back the former 9600-baud, two-stop-bit settings. The simulator counts one
    // completed login.
    SerialClose(*port);
    termios after = SettingsOf(console.Path());
    EXPECT_EQ(cfgetospeed(&after), B9600);
    EXPECT_NE(after.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(console.Record().logins, 1);
}

TEST(SerialLogin, LoginErrorRefusesThePassword)
{
    ConsoleSim console(Options());
    termios former = Former(console.Path());
    SetSettings(console.Path(), former);
    std::unique_ptr<SerialPort> port;
    // -2 is the refused-password result. No port is handed out, and the former speed is still in
    // place afterwards.
    EXPECT_EQ(SerialLogin({console.Path(), "wrong", "lab"}, port, nullptr), -2);
    EXPECT_FALSE(port);
    EXPECT_EQ(console.Record().refusals, 1);
    EXPECT_EQ(cfgetospeed(&(const termios&)SettingsOf(console.Path())), B9600);

    // The caller tells the refusal by the resource text.
    ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", AppRes));
    std::string out;
    TransferResult r = SerialReadCommand({console.Path(), "wrong", "lab"}, "readconfig", out, 131072);
    EXPECT_EQ(r.Outcome, TransferOutcome::kRefused);
    EXPECT_EQ(r.ErrorText, AppRes.serialpwderror);
    EXPECT_NE(r.ErrorText, "");
    // SerialWriteLines reports its refusal with the PasswordRefused message text. Neither refused
    // attempt counts as a login.
    r = SerialWriteLines({console.Path(), "wrong", "lab"}, "writeconfig", "a\n");
    EXPECT_EQ(r.Outcome, TransferOutcome::kRefused);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::PasswordRefused));
    EXPECT_EQ(console.Record().logins, 0);
}

TEST(SerialLogin, SilenceIsNoPrompt)
{
    ConsoleOptions o = Options();
    o.silent = true;
    ConsoleSim console(o);
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<SerialPort> port;
    // A console that never prompts gives -3. The bounds expect at least 0.3 s plus 50 waits of 40
    // ms, 2.3 s in all, and less than 8 s beyond that.
    EXPECT_EQ(SerialLogin({console.Path(), "secret", "lab"}, port, nullptr), -3);
    double took = Seconds(start);
    EXPECT_GE(took, 0.3 + 50 * 0.040);
    EXPECT_LT(took, 0.3 + 50 * 0.040 + 8);  // and gave up then

    // The same silence makes an XMODEM send end as kTimedOut with the Timeout text.
    TransferResult r = SerialXmodemSend({console.Path(), "secret", "lab"}, "image");
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::Timeout));
}

TEST(SerialLogin, ConsoleWithoutPasswordAndSlowOutput)
{
    ConsoleOptions o = Options();
    o.askPassword = false;
    // With no password prompt and 3 ms between bytes, each gap stays far below the 250 ms pause
    // that ends output, so all of sysinfo must arrive.
    o.byteDelayMs = 3;
    ConsoleSim console(o);
    std::string out;
    TransferResult r = SerialReadCommand({console.Path(), "", "lab"}, "sysinfo", out, 2048);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Bytes, Stored(kSysinfo).size());
    EXPECT_EQ(out, Stored(kSysinfo));
}

TEST(SerialLogin, WhatIsNoTerminalIsNotTouched)
{
    // A regular file is not a terminal. Login gives -1, every operation fails, and neither the
    // content nor the modification time of the file may change.
    std::string file = TempPath("config.rdx");
    {
        std::ofstream(file) << "keep me\n";
    }
    auto before = std::filesystem::last_write_time(file);
    std::unique_ptr<SerialPort> port;
    EXPECT_EQ(SerialLogin({file, "", ""}, port, nullptr), -1);
    // out starts non-empty to show that a failed read clears it.
    std::string out = "x";
    TransferResult r = SerialReadCommand({file, "", ""}, "sysinfo", out, 2048);
    EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
    EXPECT_EQ(r.ErrorText, SerialOpenErrorText(file, ENOTTY));  // the port and why
    EXPECT_EQ(out, "");
    EXPECT_EQ(SerialWriteLines({file, "", ""}, "writeconfig", "a\n").Outcome, TransferOutcome::kFailed);
    EXPECT_EQ(SerialXmodemSend({file, "", ""}, "image").Outcome, TransferOutcome::kFailed);
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "keep me\n");
    EXPECT_EQ(std::filesystem::last_write_time(file), before);

    std::string error;
    // The optional fourth argument receives the open error text; a missing path gives the ENOENT
    // form.
    EXPECT_EQ(SerialLogin({"/nonexistent/ttyS0", "", ""}, port, nullptr, &error), -1);
    EXPECT_EQ(error, SerialOpenErrorText("/nonexistent/ttyS0", ENOENT));
}

// ---- commands ----

TEST(SerialReadCommand, OutputOfBothPromptForms)
{
    // echoJoins makes the simulator put the command's echo on the same line as the first line of
    // output. An empty device name gives the ":/" prompt.
    struct Case {
        const char* name;
        std::string deviceName;
        bool echoJoins;
        std::string command;
        std::string expected;
    };
    const Case cases[] = {
        {"sysinfo, named prompt", "lab", false, "sysinfo", Stored(kSysinfo)},
        {"readconfig, named prompt", "lab", false, "readconfig", Stored(kConfig)},
        {"readconfig, prompt :/ of a device without a name", "", false, "readconfig", Stored(kConfig)},
        {"echo followed by the first line", "lab", true, "readconfig", Stored(kConfig)},
    };
    for (const Case& c : cases) {
        ConsoleOptions o = Options(c.deviceName);
        o.echoJoinsOutput = c.echoJoins;
        ConsoleSim console(o);
        std::string out;
        TransferResult r = SerialReadCommand({console.Path(), "secret", c.deviceName}, c.command, out, 131072);
        EXPECT_TRUE(r.Ok()) << c.name;
        EXPECT_EQ(r.Bytes, c.expected.size()) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(r.ErrorText, "") << c.name;
        // The logout command "x" can arrive after the call returns, so the test waits for both
        // recorded commands rather than reading the record at once.
        EXPECT_TRUE(console.WaitFor([](const ConsoleRecord& r) { return r.commands.size() == 2; }))
            << c.name;
        EXPECT_EQ(console.Record().commands, (std::vector<std::string>{c.command, "x"})) << c.name;
    }
}

TEST(SerialReadCommand, APauseLongerThan250MsEndsTheOutput)
{
    ConsoleOptions o = Options();
    o.pauseAfterLines = 2;
    o.pauseMs = 400;
    ConsoleSim console(o);
    // System information is taken as far as it came.
    std::string out;
    TransferResult r = SerialReadCommand({console.Path(), "secret", "lab"}, "sysinfo", out, 2048);
    EXPECT_TRUE(r.Ok());
    // The 400 ms pause after two lines ends sysinfo there: "name: lab\r\n" is 11 bytes and the
    // device line is 20, giving 31.
    EXPECT_EQ(r.Bytes, 31u);
    EXPECT_EQ(out, "name: lab\r\ndevice: ORTEL 4100\r\n");
    // Waiting for the logout keeps the next session from overlapping this one.
    console.WaitFor([](const ConsoleRecord& r) { return r.commands.size() == 2; });

    // A configuration that stops before its prompt is a failure.
    r = SerialReadCommand({console.Path(), "secret", "lab"}, "readconfig", out, 131072);
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::Timeout));
    EXPECT_EQ(out, "");
}

TEST(SerialReadCommand, APauseShorterThan250MsDoesNot)
{
    ConsoleOptions o = Options();
    o.pauseAfterLines = 2;
    // 150 ms is under the 250 ms limit, so the whole configuration must arrive.
    o.pauseMs = 150;
    ConsoleSim console(o);
    std::string out;
    TransferResult r = SerialReadCommand({console.Path(), "secret", "lab"}, "readconfig", out, 131072);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Bytes, Stored(kConfig).size());
}

TEST(SerialReadCommand, OutputBeyondTheBuffer)
{
    ConsoleOptions o = Options();
    std::string big;
    for (int i = 0; i < 200; ++i)
        big += "key-" + std::to_string(i) + ": some value\n";
    o.sysinfo = big;
    o.config = "[ORTEL 4100] v5.10\n" + big;
    ConsoleSim console(o);
    std::string out;
    // The 200 lines are far over 2048 bytes. sysinfo keeps the buffer size minus one, 2047 bytes,
    // still counts as Ok, and the client reads on to the prompt before logging out.
    TransferResult r = SerialReadCommand({console.Path(), "secret", "lab"}, "sysinfo", out, 2048);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Bytes, 2047u);
    EXPECT_EQ(out, Stored(big).substr(0, 2047));
    EXPECT_TRUE(console.WaitFor([](const ConsoleRecord& r) { return r.commands.size() == 2; }));
    EXPECT_EQ(console.Record().commands.back(), "x");  // read on to the prompt, then logged out

    // For readconfig, output that overflows the 4096-byte buffer is a failure with the TooLong
    // text instead.
    r = SerialReadCommand({console.Path(), "secret", "lab"}, "readconfig", out, 4096);
    EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::TooLong));
}

// ---- configuration lines ----

std::string LongLines(int count, std::size_t width)
{
    // Each line is exactly width bytes before "\r\n". For i = 0 and width 1000, the id "0 = \""
    // takes 5 bytes, 994 'a' follow, then the closing quote. width must exceed the id length plus
    // one.
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string id = std::to_string(i) + " = \"";
        text += id + std::string(width - id.size() - 1, char('a' + i % 26)) + "\"\r\n";
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    // Splits on "\r\n"; any text after the last separator is dropped.
    std::vector<std::string> lines;
    std::size_t pos = 0, end;
    while ((end = text.find("\r\n", pos)) != std::string::npos) {
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

TEST(SerialWriteLines, AThrottledConsoleLosesNoLine)
{
    ConsoleOptions o = Options();
    o.readRate = 3840;
    ConsoleSim console(o);
    // More than the pseudo-terminal holds, so the writes are held back.
    std::string text = LongLines(36, 1000);
    auto start = std::chrono::steady_clock::now();
    int lastLines = 0, hooks = 0;
    TransferHooks lineHooks;
    // The hook receives a running line count. It must be called at least three times, and its last
    // count must not exceed 36.
    lineHooks.SerialLineCallback = [&](int lines) {
        lastLines = lines;
        ++hooks;
    };
    TransferResult r = SerialWriteLines({console.Path(), "secret", "lab"}, "writeconfig", text, lineHooks);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.ErrorText, "");
    EXPECT_GE(Seconds(start), 2.0);  // held back by the console
    EXPECT_GE(hooks, 3);
    EXPECT_LE(lastLines, 36);
    ASSERT_TRUE(console.WaitFor([](const ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    std::vector<std::string> expected = Lines(text);
    // The simulator records the empty line sent after the command first, then every line in order,
    // so a lost or reordered line shows up as a mismatch.
    expected.insert(expected.begin(), "");  // the empty line after the command
    EXPECT_EQ(console.Record().written, expected);
}

TEST(SerialWriteLines, AConsoleThatTakesNothingFailsTheWrite)
{
    ConsoleOptions o = Options();
    // A negative holdInputMs makes the simulator take no input. The write must give up after
    // kSerialWriteTimeoutMs, within 8 s of it.
    o.holdInputMs = -1;
    ConsoleSim console(o);
    auto start = std::chrono::steady_clock::now();
    TransferResult r = SerialWriteLines({console.Path(), "secret", "lab"}, "writeconfig", LongLines(40, 1000));
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::Timeout));
    EXPECT_GE(Seconds(start), kSerialWriteTimeoutMs / 1000.0);
    EXPECT_LT(Seconds(start), kSerialWriteTimeoutMs / 1000.0 + 8);
}

// ---- search ----

TEST(SearchSer, FindsTheConsolesOfSupportedDevices)
{
    // Four consoles: one with the expected banner, one with a five-line foreign banner, one that
    // asks for a password, and one that logs in without asking. Only the first and the last are
    // expected to be found.
    ConsoleSim found(Options("", ""));
    ConsoleOptions otherBanner = Options("", "");
    otherBanner.banner = {"|one", "|two", "|three", "|four", "|five"};
    ConsoleSim other(otherBanner);
    ConsoleSim locked(Options("", "secret"));
    ConsoleOptions open = Options("", "");
    open.askPassword = false;
    ConsoleSim openConsole(open);

    std::string dir = TempPath("ports");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The symlinks give the pseudo-terminals names that the pattern tty[0-4] can match.
    std::filesystem::create_symlink(found.Path(), dir + "/tty0");
    std::filesystem::create_symlink(other.Path(), dir + "/tty1");
    std::filesystem::create_symlink(locked.Path(), dir + "/tty2");
    // tty3 does not exist
    std::filesystem::create_symlink(openConsole.Path(), dir + "/tty4");
    std::ofstream(dir + "/notatty") << "x";

    std::vector<std::string> probed;
    TransferHooks hooks;
    // Called once per probed path, in order, with 0 found and update 1 every time; the test always
    // returns 0.
    hooks.SerialSearchCallback = [&](const std::string& path, int foundSoFar, int update) {
        EXPECT_EQ(foundSoFar, 0);
        EXPECT_EQ(update, 1);
        probed.push_back(path);
        return 0;
    };
    // The stale entry must be gone afterwards, so the search replaces the list instead of
    // appending to it.
    std::vector<std::string> ports{"stale"};
    // Entries are separated by ';'. tty[0-4] is expanded to every name in the range, including the
    // missing tty3, since tty3 appears in probed even though no file exists.
    EXPECT_TRUE(SearchSer(ports, dir + "/notatty;" + dir + "/tty[0-4]", hooks).Ok());
    EXPECT_EQ(ports, (std::vector<std::string>{dir + "/tty0", dir + "/tty4"}));
    EXPECT_EQ(probed, (std::vector<std::string>{dir + "/notatty", dir + "/tty0", dir + "/tty1", dir + "/tty2",
                                                dir + "/tty3", dir + "/tty4"}));
    // The locked console refuses one login. The found console receives only the logout, so probing
    // runs no other command.
    EXPECT_EQ(locked.Record().refusals, 1);
    EXPECT_TRUE(found.WaitFor(
        [](const ConsoleRecord& r) { return r.commands == std::vector<std::string>{"x"}; }));

    // ProbeSerialDevice gives 1 for the supported banner and 0 for the foreign one.
    EXPECT_EQ(ProbeSerialDevice(found.Path()), 1);
    EXPECT_EQ(ProbeSerialDevice(other.Path()), 0);
}

// ---- XMODEM ----

std::string Image(std::size_t size, unsigned seed)
{
    // Fills the buffer with pseudo-random bytes from a linear congruential step seeded by seed, so
    // each size gives data that is repeatable and unlikely to line up with the zero padding.
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245 + 12345;
        data[i] = static_cast<char>(seed >> 16);
    }
    return data;
}

// Uploads an image of size bytes through rx and checks what rx wrote.
void UploadThroughRx(std::size_t size, int corruptTo = 0, int corruptFrom = 0)
{
    ConsoleOptions o = Options();
    // corruptTo and corruptFrom are passed to the simulator's corruption settings for the data
    // going to rx and the data coming from it.
    o.rxFile = TempPath("image.bin");
    o.corruptToRxEvery = corruptTo;
    o.corruptFromRxEvery = corruptFrom;
    ConsoleSim console(o);
    std::string data = Image(size, unsigned(size));
    std::vector<std::pair<int, int>> progress;
    TransferHooks hooks;
    hooks.SerialXmodemCallback = [&](int bytes, int block) { progress.emplace_back(bytes, block); };
    TransferResult sent = SerialXmodemSend({console.Path(), "secret", "lab"}, data, hooks);
    EXPECT_TRUE(sent.Ok());
    EXPECT_EQ(sent.Bytes, size);
    ASSERT_TRUE(console.WaitFor([](const ConsoleRecord& r) { return r.receiversDone == 1; }));
    ConsoleRecord r = console.Record();
    EXPECT_EQ(r.rxStatus, 0);
    // Blocks hold 128 bytes, and the last one is zero-padded: 300 bytes make 3 blocks, 384 bytes
    // in all. The hook fires once per block, and its last call reports every byte and the next
    // block number, (300, 4) for that case.
    std::size_t blocks = (size + 127) / 128;
    EXPECT_EQ(r.received.size(), blocks * 128);
    EXPECT_TRUE(r.received == data + std::string(blocks * 128 - size, '\0'));
    ASSERT_EQ(progress.size(), blocks);
    EXPECT_EQ(progress.back(), std::make_pair(int(size), int(blocks + 1)));
}

TEST(SerialXmodemSend, ThreeHundredBytesThroughRx)
{
    UploadThroughRx(300);
}

TEST(SerialXmodemSend, BlockNumbersWrapThroughRx)
{
    // 33000 bytes make 258 blocks, more than 255, so the block numbers wrap around.
    UploadThroughRx(33000);
}

TEST(SerialXmodemSend, LineNoiseBothWaysThroughRx)
{
    // 8000 bytes make 63 blocks, sent with corruption in both directions.
    UploadThroughRx(8000, 2000, 9);
}

TEST(SerialXmodemSend, Padding300BytesTo384)
{
    ConsoleOptions o = Options();
    o.rxFile = TempPath("image.bin");
    ConsoleSim console(o);
    std::string data(300, '\x5a');
    ASSERT_TRUE(SerialXmodemSend({console.Path(), "secret", "lab"}, data).Ok());
    ASSERT_TRUE(console.WaitFor([](const ConsoleRecord& r) { return r.receiversDone == 1; }));
    std::string received = console.Record().received;
    ASSERT_EQ(received.size(), 384u);
    EXPECT_EQ(received.substr(300), std::string(84, '\0'));
}

// Sends size bytes to the built-in receiver playing peer; the sender's result
// and what the receiver saw once it has finished.
std::pair<TransferResult, ConsoleRecord> SendToReceiver(XmodemPeer peer, std::size_t size)
{
    ConsoleOptions o = Options();
    o.xmodem = peer;
    ConsoleSim console(o);
    // Seeding with the peer value gives each receiver behaviour its own data.
    TransferResult sent = SerialXmodemSend({console.Path(), "secret", "lab"}, Image(size, unsigned(peer)));
    EXPECT_TRUE(console.WaitFor([](const ConsoleRecord& r) { return r.receiversDone == 1; }));
    return {sent, console.Record()};
}

TEST(SerialXmodemSend, TenRefusedTriesThenOneCan)
{
    // A receiver that refuses every block sees block one ten times, then one CAN and no EOT. The
    // failure carries no error text.
    auto [sent, r] = SendToReceiver(XmodemPeer::NakEveryBlock, 1000);
    EXPECT_EQ(sent.Outcome, TransferOutcome::kFailed);
    EXPECT_EQ(sent.ErrorText, "");
    EXPECT_EQ(r.blocks, 10);
    EXPECT_EQ(r.cans, 1);
    EXPECT_EQ(r.eots, 0);
}

// Every block taken: a receiver that never acknowledges EOT gets it ten
// times, and the upload still counts as done.
TEST(SerialXmodemSend, EotUnansweredTenTimesAfterEveryBlockWasTaken)
{
    // 1000 bytes make 8 blocks. EOT is sent kXmodemMaxEot times without an answer, and the send
    // still counts as Ok.
    auto [sent, r] = SendToReceiver(XmodemPeer::NakEot, 1000);
    EXPECT_TRUE(sent.Ok());
    EXPECT_EQ(r.blocks, 8);
    EXPECT_EQ(r.eots, kXmodemMaxEot);
    EXPECT_EQ(r.cans, 0);
}

// An answer left over from one block must not pass for the answer to the next.
TEST(SerialXmodemSend, StaleAnswersAcknowledgeNothing)
{
    // The extra answer to block 1 does not count for block 2: block 2 is sent twice, and every
    // later block once.
    auto [sent, r] = SendToReceiver(XmodemPeer::AckTwice, 1000);
    EXPECT_TRUE(sent.Ok());
    EXPECT_EQ(r.blockNumbers, (std::vector<int>{1, 2, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.eots, 1);
    EXPECT_EQ(r.cans, 0);
}

TEST(SerialXmodemSend, CanFromTheReceiver)
{
    ConsoleOptions o = Options();
    o.xmodem = XmodemPeer::CancelAfter;
    // The hook counts three acknowledged blocks. The receiver saw a fourth block and answered it
    // with CAN.
    o.cancelAfterBlocks = 3;
    ConsoleSim console(o);
    int acked = 0;
    TransferHooks hooks;
    hooks.SerialXmodemCallback = [&](int, int) { ++acked; };
    EXPECT_EQ(SerialXmodemSend({console.Path(), "secret", "lab"}, Image(1000, 2), hooks).Outcome,
              TransferOutcome::kFailed);
    EXPECT_EQ(acked, 3);
    ASSERT_TRUE(console.WaitFor([](const ConsoleRecord& r) { return r.receiversDone == 1; }));
    EXPECT_EQ(console.Record().blocks, 4);
    EXPECT_EQ(console.Record().cans, 1);
}

TEST(SerialXmodemSend, NoNakIsATimeOut)
{
    ConsoleOptions o = Options();
    // With no NAK from the receiver, the sender waits kXmodemNakSilenceMs and then times out,
    // within 8 s of it.
    o.xmodem = XmodemPeer::Silent;
    ConsoleSim console(o);
    auto start = std::chrono::steady_clock::now();
    TransferResult r = SerialXmodemSend({console.Path(), "secret", "lab"}, Image(1000, 3));
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::Timeout));
    EXPECT_GE(Seconds(start), kXmodemNakSilenceMs / 1000.0);
    EXPECT_LT(Seconds(start), kXmodemNakSilenceMs / 1000.0 + 8);
}

// ---- one operation at a time ----

TEST(SerialReadCommand, ARequestFromAHookIsRefusedAsBusy)
{
    ConsoleOptions o = Options();
    // At 1 ms per byte, the 100-line configuration keeps the outer read busy long enough for the
    // line hook to run.
    o.byteDelayMs = 1;
    std::string big;
    for (int i = 0; i < 100; ++i)
        big += "line " + std::to_string(i) + "\n";
    o.config = big;
    ConsoleSim console(o);
    TransferOutcome inner = TransferOutcome::kOk;
    std::string innerError;
    TransferHooks hooks;
    // The hook starts a second read while the outer one is still running. That read must be
    // refused as kBusy with the Busy text, and the outer read must still deliver every byte.
    hooks.SerialLineCallback = [&](int) {
        std::string out;
        TransferResult r = SerialReadCommand({console.Path(), "secret", "lab"}, "sysinfo", out, 2048);
        inner = r.Outcome;
        innerError = r.ErrorText;
    };
    std::string out;
    TransferResult r = SerialReadCommand({console.Path(), "secret", "lab"}, "readconfig", out, 131072, hooks);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Bytes, Stored(big).size());
    EXPECT_EQ(inner, TransferOutcome::kBusy);
    EXPECT_EQ(innerError, SerialMessageText(SerialText::Busy));
}

}  // namespace

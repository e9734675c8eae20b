// One device transfer on the console simulator: what each kind of request
// does there, the outcomes, and one transfer at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device/serial.h"
#include "device/tftp.h"
#include "device/transfer.h"
#include "tests/sim/console_sim.h"

namespace {

using sim::ConsoleOptions;
using sim::ConsoleSim;

const std::string kConfig = "[ORTEL 4100] v5.10 / 01032024\n1.1.1 = \"lab\"\n";

ConsoleOptions Options()
{
    ConsoleOptions o;
    o.name = "lab";
    o.password = "secret";
    o.sysinfo = "name: lab\ndevice: ORTEL 4100\n";
    o.config = kConfig;
    return o;
}

InfoStruct ConsoleDevice(const ConsoleSim& console, const std::string& password)
{
    InfoStruct device;
    device.Port = console.Path();
    device.Name = "lab";
    device.Password = password;
    return device;
}

// count lines of the form "<prefix><n><suffix>\n".
std::string ManyLines(int count, const std::string& prefix, const std::string& suffix)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += prefix + std::to_string(i) + suffix + "\n";
    return text;
}

TransferRequest Read(const char* name, std::size_t limit, bool cut)
{
    TransferRequest request;
    request.Name = name;
    request.Limit = limit;
    request.Cut = cut;
    return request;
}

TEST(DeviceTransfer, ReadsOnTheConsoleWithinTheLimit)
{
    ConsoleOptions o = Options();
    o.sysinfo = ManyLines(100, "key-", ": value");
    ConsoleSim console(o);
    InfoStruct device = ConsoleDevice(console, "secret");

    TransferResult r = DeviceTransfer(device, Read("readconfig", 131071, false));
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_EQ(r.Text, "[ORTEL 4100] v5.10 / 01032024\r\n1.1.1 = \"lab\"\r\n");
    EXPECT_EQ(r.Bytes, r.Text.size());

    // A cut read keeps the first Limit bytes; a whole one fails.
    r = DeviceTransfer(device, Read("sysinfo", 100, true));
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_EQ(r.Text.size(), 100u);
    EXPECT_EQ(r.Text.substr(0, 17), "key-0: value\r\nkey");
    r = DeviceTransfer(device, Read("readconfig", 20, false));
    EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::TooLong));
    EXPECT_EQ(r.Text, "");
}

TEST(DeviceTransfer, OutcomesOnTheConsole)
{
    ConsoleSim console(Options());
    TransferResult r = DeviceTransfer(ConsoleDevice(console, "wrong"), Read("readconfig", 131071, false));
    EXPECT_EQ(r.Outcome, TransferOutcome::kRefused);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::PasswordRefused));

    ConsoleOptions silent = Options();
    silent.silent = true;
    ConsoleSim quiet(silent);
    r = DeviceTransfer(ConsoleDevice(quiet, "secret"), Read("sysinfo", 2047, true));
    EXPECT_EQ(r.Outcome, TransferOutcome::kTimedOut);
    EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::Timeout));
}

TEST(DeviceTransfer, WritesLineByLineAndTellsTheLines)
{
    ConsoleSim console(Options());
    TransferRequest request;
    request.Kind = TransferKind::kWrite;
    request.Name = "writeconfig";
    request.Data = "a = 1\r\nb = 2\r\n";
    int lines = 0;
    TransferHooks hooks;
    hooks.SerialLineCallback = [&](int n) { lines = n; };
    TransferResult r = DeviceTransfer(ConsoleDevice(console, "secret"), request, hooks);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_EQ(r.Bytes, request.Data.size());
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& rec) { return rec.writeconfigsDone == 1; }));
    EXPECT_EQ(console.Record().written, (std::vector<std::string>{"", "a = 1", "b = 2"}));
    EXPECT_LE(lines, 2);
}

// A request made from a hook while a transfer runs is refused as busy and
// sends nothing; the running transfer ends as it would have.
TEST(DeviceTransfer, ARequestFromAHookIsBusy)
{
    ConsoleOptions o = Options();
    o.byteDelayMs = 1;
    const std::string big = ManyLines(100, "line ", "");
    o.config = big;
    ConsoleSim console(o);
    InfoStruct device = ConsoleDevice(console, "secret");
    std::vector<TransferResult> inner;
    bool scopeHeld = false;
    TransferHooks hooks;
    hooks.SerialLineCallback = [&](int) {
        scopeHeld = TransferScope::Active();
        if (inner.empty())
            inner.push_back(DeviceTransfer(device, Read("sysinfo", 2047, true)));
    };
    TransferResult r = DeviceTransfer(device, Read("readconfig", 131071, false), hooks);
    ASSERT_TRUE(r.Ok()) << r.ErrorText;
    EXPECT_EQ(r.Text.size(), big.size() + 100);  // CR LF line ends
    EXPECT_TRUE(scopeHeld);
    EXPECT_FALSE(TransferScope::Active());
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].Outcome, TransferOutcome::kBusy);
    EXPECT_EQ(inner[0].ErrorText, SerialMessageText(SerialText::Busy));
}

// A configuration over a console comes back with every line ended by CR LF:
// it is written exactly when that read-back fits the read limit, LF and
// CR LF texts alike, and refused before the login otherwise.  A text written
// is read back whole from a console that keeps it.
TEST(DeviceTransfer, AConsoleWriteIsSizedAsItComesBack)
{
    constexpr std::size_t kLimit = 131071;
    constexpr int kLines = 40;
    // kLines lines with eol whose read-back (each line and CR LF) is back bytes.
    auto text = [](const std::string& eol, std::size_t back) {
        std::string t;
        std::size_t lines = 0;
        for (int i = 0; i + 1 < kLines; ++i, ++lines)
            t += "  1.9." + std::to_string(i) + " = " + std::string(3000, 'x') + eol;
        const std::string last = "  1.9.99 = ";
        const std::size_t backSoFar = t.size() - lines * eol.size() + lines * 2;
        t += last + std::string(back - backSoFar - last.size() - 2, 'y') + eol;
        return t;
    };
    for (const std::string eol : {"\n", "\r\n"}) {
        for (std::size_t back : {kLimit - 1, kLimit, kLimit + 1}) {
            const std::string data = text(eol, back);
            const std::string what = (eol == "\n" ? "LF, " : "CR LF, ") + std::to_string(back);
            ASSERT_EQ(ConfigReadBackSize(data, true), back) << what;
            ConsoleSim console(Options());
            InfoStruct device = ConsoleDevice(console, "secret");
            TransferRequest request;
            request.Kind = TransferKind::kWrite;
            request.Name = "writeconfig";
            request.Data = data;
            request.Limit = kLimit;
            TransferResult r = DeviceTransfer(device, request);
            if (back > kLimit) {
                EXPECT_EQ(r.Outcome, TransferOutcome::kTooLarge) << what;
                EXPECT_EQ(r.ErrorText, WriteTooLargeText(device, back, kLimit)) << what;
                EXPECT_EQ(console.Record().wakes, 0) << what;
                continue;
            }
            ASSERT_TRUE(r.Ok()) << what << ": " << r.ErrorText;
            ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& rec) { return rec.writeconfigsDone == 1; }));
            std::vector<std::string> written = console.Record().written;
            ASSERT_EQ(written.size(), static_cast<std::size_t>(kLines + 1)) << what;
            std::string kept;
            for (std::size_t i = 1; i < written.size(); ++i)
                kept += written[i] + "\n";
            ConsoleOptions o = Options();
            o.config = kept;
            ConsoleSim keeper(o);
            TransferResult readBack =
                DeviceTransfer(ConsoleDevice(keeper, "secret"), Read("readconfig", kLimit, false));
            ASSERT_TRUE(readBack.Ok()) << what << ": " << readBack.ErrorText;
            EXPECT_EQ(readBack.Text.size(), back) << what;
        }
    }
    // Over TFTP the bytes count as they are sent.
    EXPECT_EQ(ConfigReadBackSize("a\nb\r\nc", false), 6u);
    EXPECT_EQ(ConfigReadBackSize("a\nb\r\nc", true), 9u);
    EXPECT_EQ(ConfigReadBackSize("", true), 2u);  // an empty text is one empty line
}

// A password or a line of the text with a control character inside would
// reach the console as more lines: nothing is sent, not even the wake.
TEST(DeviceTransfer, NoControlCharacterReachesAConsoleLine)
{
    ConsoleOptions o = Options();
    o.password = "pw";
    for (const std::string& password : {std::string("pw\rreadconfig"), std::string("pw\nreadconfig"),
                                       std::string("pw\0readconfig", 13)}) {
        ConsoleSim console(o);
        InfoStruct device = ConsoleDevice(console, password);
        TransferResult r = DeviceTransfer(device, Read("sysinfo", 65536, true));
        EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
        EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::ControlCharacter));
        TransferRequest write;
        write.Kind = TransferKind::kWrite;
        write.Name = "writeconfig";
        write.Data = "a = 1\r\n";
        EXPECT_EQ(DeviceTransfer(device, write).ErrorText, SerialMessageText(SerialText::ControlCharacter));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(console.Record().wakes, 0);
        EXPECT_TRUE(console.Record().commands.empty());
    }
    for (const std::string& line : {std::string("a = 1\rreadconfig"), std::string("a = 1\0readconfig", 16),
                                   std::string("a = \x1b[2J")}) {
        ConsoleSim console(o);
        TransferRequest write;
        write.Kind = TransferKind::kWrite;
        write.Name = "writeconfig";
        const std::string data = "b = 2\r\n" + line + "\r\n";
        write.Data = data;
        TransferResult r = DeviceTransfer(ConsoleDevice(console, "pw"), write);
        EXPECT_EQ(r.ErrorText, SerialMessageText(SerialText::ControlCharacter));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(console.Record().wakes, 0);
    }
}

TEST(DeviceTransfer, ALanAddressThatDoesNotResolve)
{
    InfoStruct device;
    device.IPAddress = std::string("x\0y", 3);  // a LAN device, resolved without asking the network
    TransferRequest request = Read("readconfig", 131071, false);
    request.TimeoutSeconds = 1;
    TransferResult r = DeviceTransfer(device, request);
    EXPECT_EQ(r.Outcome, TransferOutcome::kFailed);
    EXPECT_EQ(r.ErrorText, TftpTextFormat(TftpText::kResolve));
    EXPECT_EQ(r.Text, "");
}

}  // namespace

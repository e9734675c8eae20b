// One device transfer on the console simulator: what each kind of request
// does there, the outcomes, and one transfer at a time.
#include <gtest/gtest.h>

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
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& rec) { return rec.writeconfigsDone == 1; }, 5000));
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

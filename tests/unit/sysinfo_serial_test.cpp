// The device check of a serial device against the console simulator on a
// pseudo-terminal, and `ortel-probe sysinfo --serial`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "device/serial.h"
#include "device/sysinfo.h"
#include "tests/sim/console_sim.h"
#include "tests/support/program_state.h"
#include "tests/support/test_ui.h"

namespace {

// Simulator options: the device name, the password it accepts and the sysinfo text it answers
// with.
sim::ConsoleOptions Console(const std::string& sysinfo)
{
    sim::ConsoleOptions o;
    o.name = "lab";
    o.password = "secret";
    o.sysinfo = sysinfo;
    return o;
}

// A device record whose port is the simulator's pseudo-terminal.
DevicePtr SerialDevice(const sim::ConsoleSim& console, const std::string& password)
{
    DevicePtr d = CreateInfoStruct();
    d->Port = console.Path();
    d->Password = password;
    d->Name = "lab";
    return d;
}

// Runs ortel-probe with the arguments (shell words); its exit status and
// what it wrote to standard output and error.
std::pair<int, std::string> RunProbe(const std::string& args)
{
    // 2>&1 puts standard error into the same pipe, so the error line is captured too.
    std::string command = std::string(ORTEL_PROBE) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    int status = pclose(pipe);
    // A probe that did not exit normally, for example one killed by a signal, reports -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class SerialCheck : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        TestDeviceWork().requestSysinfo = nullptr;
    }
};

TEST_F(SerialCheck, AnsweringDeviceFillsTheRecord)
{
    // The firmware-status fields give FirmStatus1 = 1, and the second image's date 17112023 is
    // shown as 17.11.2023.
    sim::ConsoleSim console(Console("name: lab\ndevice: Tovamesh IV\nversion: 5.10 / 01.03.2024\n"
                                    "ip-address: 192.168.0.1\nintranet-address: 0.0.0.0\n"
                                    "firmware-status: 0;1;0;5.10 01032024.x;5.02 17112023.y\n"));
    DevicePtr d = SerialDevice(console, "secret");
    EXPECT_TRUE(CheckDeviceStatus(d));
    EXPECT_EQ(d->State, eDevState_Ok);
    EXPECT_EQ(d->FullDeviceName, "Tovamesh IV");
    EXPECT_EQ(d->HexIds, 1);
    EXPECT_EQ(d->FirmVersion.str(), "5.10");
    EXPECT_EQ(d->FirmDate.str(), "01.03.2024");
    EXPECT_EQ(d->FirmStatus1, 1);
    EXPECT_EQ(d->Images[1].Date.str(), "17.11.2023");
    // The first command the check sends to the console must be sysinfo.
    ASSERT_FALSE(console.Record().commands.empty());
    EXPECT_EQ(console.Record().commands.front(), "sysinfo");
}

TEST_F(SerialCheck, UnconfiguredAndRefused)
{
    // With no device line and all-zero addresses, the check marks the device unconfigured.
    sim::ConsoleSim console(Console("name: lab\nip-address: 0.0.0.0\nintranet-address: 0.0.0.0\n"));
    DevicePtr d = SerialDevice(console, "secret");
    CheckDeviceStatus(d);
    EXPECT_EQ(d->State, eDevState_Unconfigured);

    DevicePtr wrong = SerialDevice(console, "guess");
    std::string text, error;
    // A refused password makes FetchSysinfo fail with the serial PasswordRefused text, and the
    // device check then marks the device bad.
    EXPECT_EQ(FetchSysinfo(*wrong, 3, text, error, nullptr), SysinfoResult::kFailed);
    EXPECT_EQ(error, SerialMessageText(SerialText::PasswordRefused));
    CheckDeviceStatus(wrong);
    EXPECT_EQ(wrong->State, eDevState_Bad);
}

TEST_F(SerialCheck, ProbePrintsTheFilledFields)
{
    sim::ConsoleSim console(Console("name: lab\ndevice: R 1\nhw-mask: 11\nfeatureword: 2\n"));
    std::string in = testing::TempDir() + "/sysinfo_serial_probe_in";
    // The password reaches the probe on standard input, because of "--password -".
    std::ofstream(in) << "secret\n";
    auto [status, out] = RunProbe("sysinfo --serial " + console.Path() + " --password - --name lab < " + in);
    EXPECT_EQ(status, 0) << out;
    // The whole output is compared, so any extra or reordered field fails the test.
    EXPECT_EQ(out, "FullDeviceName: R 1\nName: lab\nFeatureWord: -1\nHwMask: 3\nHexIds: 0\nState: 0\n");
}

// A port that cannot be opened, or is no terminal, is named with the
// system's reason, in the check and in the probe's error line.
TEST_F(SerialCheck, PortThatCannotBeOpenedSaysWhy)
{
    // A regular file is no terminal; the check at the end proves it is only opened and never
    // written to.
    std::string plain = testing::TempDir() + "/sysinfo_serial_plain_file";
    std::ofstream(plain) << "not a terminal\n";
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/null", "Inappropriate ioctl for device"},
        {plain, "Inappropriate ioctl for device"},
        {"/nonexistent/ttyX", "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        DevicePtr d = CreateInfoStruct();
        d->Port = path;
        std::string text, error;
        EXPECT_EQ(FetchSysinfo(*d, 1, text, error, nullptr), SysinfoResult::kFailed);
        EXPECT_EQ(error, "Cannot open the serial port " + path + ": " + reason);
        // The check still returns true when the port cannot be opened, but it marks the device
        // bad.
        EXPECT_TRUE(CheckDeviceStatus(d));
        EXPECT_EQ(d->State, eDevState_Bad);

        auto [status, out] = RunProbe("sysinfo --serial " + path);
        // The probe exits with 1 and writes the same reason, prefixed by its own name.
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out, "ortel-probe: Cannot open the serial port " + path + ": " + reason + "\n");
    }
    std::ifstream file(plain);
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "not a terminal");  // nothing was written to it
}

}  // namespace

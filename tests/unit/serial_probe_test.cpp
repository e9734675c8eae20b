// ortel-probe's serial subcommands, run as a program against the console
// simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/sim/console_sim.h"

namespace {

// Exit status of the probe, -1 when it did not exit normally or could not be started; out holds
// stdout and stderr together.
struct ProbeRun {
    int status;
    std::string out;
};

// Runs the probe with args (shell words, already quoted) and input on stdin.
ProbeRun Probe(const std::string& args, const std::string& input = "")
{
    // The test name and process id keep input files of different tests and runs apart.
    std::string inFile = testing::TempDir() + "/probe_in_" +
                         testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                         std::to_string(getpid()) + ".txt";
    {
        // The temporary stream is flushed and closed at the end of the statement, before the probe
        // reads the file.
        std::ofstream(inFile, std::ios::binary) << input;
    }
    // Stdin comes from the file, and "2>&1" merges error messages into the captured output.
    std::string command = std::string(ORTEL_PROBE_SERIAL) + " " + args + " < " + inFile + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // EXPECT_NE only records the failure; the run then returns status -1 and no output.
    EXPECT_NE(pipe, nullptr);
    ProbeRun run{-1, ""};
    if (!pipe)
        return run;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        run.out.append(buf, n);
    int status = pclose(pipe);
    // A probe ended by a signal counts as -1, like one that never ran.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

sim::ConsoleOptions Options()
{
    sim::ConsoleOptions o;
    o.name = "lab";
    o.password = "secret";
    // The texts the simulator prints for sysinfo and readconfig.
    o.sysinfo = "name: lab\ndevice: ORTEL 4100\n";
    o.config = "[ORTEL 4100] v5.10\n1.1 = \"x\"\n";
    return o;
}

TEST(ProbeSerial, SerialReadPrintsTheOutputLines)
{
    sim::ConsoleSim console(Options());
    ProbeRun run = Probe("serial-read --name lab " + console.Path() + " secret sysinfo");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "name: lab\ndevice: ORTEL 4100\n");

    // "-" in the password place makes the probe read the password as a line from stdin.
    run = Probe("serial-read --name lab " + console.Path() + " - readconfig", "secret\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[ORTEL 4100] v5.10\n1.1 = \"x\"\n");

    run = Probe("serial-read --name lab " + console.Path() + " wrong sysinfo");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out, "");

    // Too few arguments give status 2.
    EXPECT_EQ(Probe("serial-read " + console.Path()).status, 2);
}

TEST(ProbeSerial, SerialWriteSendsStandardInput)
{
    sim::ConsoleSim console(Options());
    ProbeRun run = Probe("serial-write --name lab " + console.Path() + " secret writeconfig",
                         "[ORTEL 4100] v5.10\r\n1.1 = 2\r\n");
    EXPECT_EQ(run.status, 0) << run.out;
    // The simulator runs apart from the probe, so the test waits until it records one finished
    // writeconfig.
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.writeconfigsDone == 1; }));
    // The leading empty entry is the bare return sent before the first line.
    EXPECT_EQ(console.Record().written, (std::vector<std::string>{"", "[ORTEL 4100] v5.10", "1.1 = 2"}));
}

TEST(ProbeSerial, XmodemSendUploadsAFile)
{
    sim::ConsoleOptions o = Options();
    o.password = "";
    sim::ConsoleSim console(o);
    std::string file = testing::TempDir() + "/probe_xmodem_image_" + std::to_string(getpid()) + ".bin";
    std::string data;
    // 1000 bytes make 8 blocks of 128, the last padded with 24 NUL bytes up to 1024.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 13);
    {
        std::ofstream(file, std::ios::binary) << data;
    }
    ProbeRun run = Probe("xmodem-send " + console.Path() + " " + file);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "1000 bytes in 8 blocks\n");
    ASSERT_TRUE(console.WaitFor([](const sim::ConsoleRecord& r) { return r.receiversDone == 1; }));
    EXPECT_EQ(console.Record().received, data + std::string(24, '\0'));
}

TEST(ProbeSerial, SerialSearchListsTheDevicesFound)
{
    sim::ConsoleOptions o = Options();
    o.password = "";
    sim::ConsoleSim first(o), second(o);
    // Single quotes keep ';' from the shell; the middle path names no port, so only the two
    // simulators are listed, in pattern order.
    ProbeRun run = Probe("serial-search '" + first.Path() + ";/nonexistent/tty;" + second.Path() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, first.Path() + "\n" + second.Path() + "\n");
}

}  // namespace

// Black-box checks of the configuration text through ortel-probe.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct ProbeRun {
    int status;
    std::string out;
};

// The input goes to a mkstemp file that the shell feeds in as standard input; stderr is discarded,
// and a run ended by a signal gives status -1.
ProbeRun Probe(const std::string& args, const std::string& input)
{
    char inPath[] = "/tmp/ortel-probe-inXXXXXX";
    int fd = mkstemp(inPath);
    std::FILE* in = fdopen(fd, "w");
    std::fwrite(input.data(), 1, input.size(), in);
    std::fclose(in);
    std::string command = std::string(ORTEL_PROBE) + " " + args + " < " + inPath + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // Reads until end of file, so output of any length is collected.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    int status = pclose(pipe);
    std::remove(inPath);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Fixture(const char* name)
{
    // Binary mode keeps the CR LF line ends for the byte-for-byte comparison.
    std::ifstream file(std::string(ORTEL_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ProbeCfgtext, WrittenExamplesComeBackByteForByte)
{
    // Each fixture is paired with its arguments; the hex table is read and written with --hex.
    for (auto [name, args] : {std::pair{"table-decimal.cfg", "cfgtext"}, std::pair{"table-hex.cfg", "cfgtext --hex"}}) {
        std::string text = Fixture(name);
        ASSERT_FALSE(text.empty()) << name;
        ProbeRun run = Probe(args, text);
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.out, text) << name;
    }
}

TEST(ProbeCfgtext, NormalisesLayout)
{
    // Every line comes back ending in CR LF, the empty line is dropped, "1.2.3" gets two leading
    // spaces, "4" loses its three, and the trailing spaces of "w  " are kept.
    ProbeRun run = Probe("cfgtext", "[R-1000] v3.10 / 01.02.2000\n1.2.3 = v\n\n   4 = w  \r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[R-1000] v3.10 / 01.02.2000\r\n  1.2.3 = v\r\n4 = w  \r\n");
}

TEST(ProbeCfgtext, RefusesTextWithoutVersionLine)
{
    // Empty text, text without a header, a bracket without a version, and a header without a line
    // end all give status 1.
    for (const char* input : {"", "1.2 = x\n", "[no version]\n", "[R-1000] v1.0"})
        EXPECT_EQ(Probe("cfgtext", input).status, 1) << input;
    // An unknown option gives status 2, apart from the status 1 of bad input.
    EXPECT_EQ(Probe("cfgtext --bogus", "[X] v1\n").status, 2);
}

}  // namespace

// The sample library shipped in share/library, through ortel-probe, against
// golden outputs in tests/data/golden (library-*): its catalogue, the
// dialogs of both sample types filled from the sample devices'
// configurations (tests/data/samples, which ortel-devsim --sample serves),
// what an untouched dialog writes back, and the final texts of the wizards.
// ORTEL_UPDATE_GOLDEN=1 rewrites the goldens (read the diff).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/unit/field_keywords.h"
#include "tests/unit/run_command.h"

namespace fs = std::filesystem;

namespace {

const std::string Data = ORTEL_TEST_DATA;
const std::string Samples = Data + "/samples";
const std::string Library = std::string(ORTEL_SHARE_DIR) + "/library";

std::string Slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Lines ending in CR LF, as a device sends them.
std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct ProbeRun {
    int status;
    std::string out;
    std::string err;
};

// ortel-probe with an empty home directory (no aliases).
ProbeRun Probe(const std::string& args)
{
    static const std::string home = [] {
        char pattern[] = "/tmp/ortel-library-homeXXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    const std::string err = home + "/stderr";
    CommandRun run = RunShell("env HOME='" + home + "' " + ORTEL_PROBE + " " + args + " 2>" + err);
    return {run.status, run.out, Slurp(err)};
}

void ExpectGolden(const std::string& name, const std::string& args)
{
    ProbeRun run = Probe(args);
    EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
    const std::string path = Data + "/golden/" + name;
    if (const char* update = std::getenv("ORTEL_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << run.out;
        return;
    }
    EXPECT_EQ(run.out, Slurp(path)) << "golden " << name << " for: " << args;
}

std::string DeviceArgs(const std::string& sample)
{
    return "--libpath " + Library + " --sysinfo " + Samples + "/" + sample + ".sysinfo --config " + Samples + "/" +
           sample + ".cfg";
}

TEST(SampleLibrary, CatalogueNamesBothTypesHereAndBesideTheProgram)
{
    ExpectGolden("library-catalog-list.out", "catalog --libpath " + Library + " list");
    const std::string golden = Slurp(Data + "/golden/library-catalog-list.out");
    EXPECT_NE(golden.find("ORTEL R3100 5.1"), std::string::npos) << golden;
    EXPECT_NE(golden.find("ORTEL A240 2.3"), std::string::npos) << golden;
    // The build puts the library beside the program, where it looks first.
    const std::string programDir = fs::path(ORTEL_PROBE).parent_path().string();
    EXPECT_EQ(Probe("catalog --libpath " + programDir + " list").out, golden);
    for (const char* type : {"\"ORTEL R3100\" 5.14", "\"ORTEL A240\" 2.31"}) {
        ProbeRun found = Probe("catalog --libpath " + Library + " find " + type + " 18");
        EXPECT_EQ(found.status, 0) << type << found.err;
    }
}

// Every field type, a list table with AUTO_INDEX, a static table, merged
// rows, two classes and several sections, each filled from a sample.
TEST(SampleLibrary, DialogsOfBothTypesFilledFromTheSamples)
{
    for (const char* sample : {"r3100", "a240", "r3100-factory", "a240-factory"})
        ExpectGolden(std::string("library-dump-") + sample + ".out", "dsc-dump " + DeviceArgs(sample));
    ProbeRun router = Probe("dsc-dump " + DeviceArgs("r3100"));
    ProbeRun access = Probe("dsc-dump " + DeviceArgs("a240"));
    // The parser says nothing about the shipped files.
    EXPECT_EQ(router.err, "");
    EXPECT_EQ(access.err, "");
    for (const KnownFieldKeyword& kind : kKnownFieldKeywords) {
        // The router has a field of every type a description knows.
        if (kind.wizardOnly)
            continue;
        EXPECT_NE(router.out.find("\nfield\t" + std::string(kind.keyword) + "\t"), std::string::npos) << kind.keyword;
    }
    // Two classes, several sections, a list table and a static one.
    EXPECT_EQ(router.out.rfind("class\tBasic settings\n", 0), 0u);
    EXPECT_NE(router.out.find("\nclass\tExpert settings\n"), std::string::npos);
    EXPECT_NE(router.out.find("\nmenu\t"), std::string::npos);
    // The tallest section: the router's System section, 17 fields.
    const std::size_t system = router.out.find("section\tSystem\n"), lan = router.out.find("section\tLAN\n");
    std::size_t fields = 0;
    for (std::size_t at = router.out.find("\nfield\t", system); at < lan; at = router.out.find("\nfield\t", at + 1))
        ++fields;
    EXPECT_GE(fields, 15u);
}

// An untouched dialog gives the device back every value it sent, byte for
// byte and with the line ends it sent (CR LF, as the sample devices send
// their configuration): the text that OK writes to a sample device.
TEST(SampleLibrary, UntouchedDialogWritesTheSampleBack)
{
    for (const char* sample : {"r3100", "a240"}) {
        const std::string sent = ::testing::TempDir() + "sent-" + sample + ".cfg";
        std::ofstream(sent, std::ios::binary) << CrLf(Slurp(Samples + "/" + sample + ".cfg"));
        ExpectGolden(std::string("library-configure-") + sample + ".cfg",
                     "configure --libpath " + Library + " --sysinfo " + Samples + "/" + sample + ".sysinfo --config " +
                         sent);
        std::remove(sent.c_str());
        EXPECT_EQ(Slurp(Data + "/golden/library-configure-" + sample + ".cfg"),
                  CrLf(Slurp(Samples + "/" + sample + ".cfg")))
            << sample;
    }
}

TEST(SampleLibrary, WizardsOfferedAndTheirFinalTexts)
{
    ProbeRun fresh = Probe("wizard --list " + DeviceArgs("r3100-factory"));
    EXPECT_EQ(fresh.out,
              "DEFAULT\tInitial setup\t*\nsite\tAdd a remote site\npassword\tChange the configuration password\n")
        << fresh.err;
    ProbeRun other = Probe("wizard --list " + DeviceArgs("a240"));
    EXPECT_EQ(other.out, "password\tChange the configuration password\t*\n") << other.err;
    struct Case {
        const char* golden;
        const char* sample;
        const char* script;
    } cases[] = {
        {"library-wizard-r3100-setup.cfg", "r3100-factory", "r3100-setup"},
        {"library-wizard-a240-setup.cfg", "a240-factory", "a240-setup"},
        {"library-wizard-r3100-site.cfg", "r3100", "r3100-site"},
        {"library-wizard-a240-password.cfg", "a240", "a240-password"},
    };
    for (const Case& c : cases)
        ExpectGolden(c.golden, "wizard --host-ip none " + DeviceArgs(c.sample) + " < " + Samples + "/" + c.script +
                                   ".script");
}

// The remote-site wizard proposes a number the device's list leaves free,
// and a number in use shows the page that says the site is replaced before
// Finish replaces it.
TEST(SampleLibrary, SiteWizardProposesAFreeNumberAndSaysWhenASiteIsReplaced)
{
    const std::string site = "wizard --host-ip none " + DeviceArgs("r3100") + " < " + Samples + "/";
    ProbeRun added = Probe(site + "r3100-site.script");
    EXPECT_NE(added.out.find("    (1.4.1.3.1) = 003\r\n"), std::string::npos) << added.out;
    EXPECT_EQ(added.err.find("page\t\"Replace\""), std::string::npos) << added.err;
    ExpectGolden("library-wizard-r3100-site-replace.cfg", site + "r3100-site-replace.script");
    ProbeRun replaced = Probe(site + "r3100-site-replace.script");
    EXPECT_NE(replaced.err.find("page\t\"Remote site\"\npage\t\"Replace\"\npage\t\"Ready\"\n"), std::string::npos)
        << replaced.err;
    EXPECT_NE(replaced.out.find("    (1.4.1.1.1) = 001\r\n    (1.4.1.1.2) = Head office 2\r\n"), std::string::npos)
        << replaced.out;
    // The default route went to the replaced site: it goes to the new one.
    EXPECT_NE(replaced.out.find("  1.4.2 = Head office 2\r\n"), std::string::npos) << replaced.out;
    // A new number leaves the default route where it was.
    EXPECT_NE(added.out.find("  1.4.2 = Head office\r\n"), std::string::npos) << added.out;
}

}  // namespace

// The description reader and the catalogues through ortel-probe, against
// golden outputs in tests/data/golden.  ORTEL_UPDATE_GOLDEN=1 rewrites the
// goldens from what the probe gives (look at the diff before committing).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/headers.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "tests/unit/run_command.h"

namespace fs = std::filesystem;

namespace {

const std::string Data = ORTEL_TEST_DATA;

struct ProbeRun {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A home directory whose list file holds one alias, as the probe's only list
// file: OLDTYPE 3.x looks like NEWTYPE 5.0.
class Home {
public:
    Home()
    {
        char pattern[] = "/tmp/ortel-engine-homeXXXXXX";
        dir_ = mkdtemp(pattern);
        std::ofstream(dir_ + "/.ortelcraft") << "Alias \"OLDTYPE 3.\" \"NEWTYPE 5.0\"\n";
    }
    ~Home() { fs::remove_all(dir_); }
    const std::string& Path() const { return dir_; }

private:
    std::string dir_;
};

ProbeRun Probe(const std::string& args)
{
    static Home home;
    std::string errPath = home.Path() + "/stderr";
    std::string command = "env HOME='" + home.Path() + "' " + ORTEL_PROBE + " " + args + " 2>" + errPath;
    CommandRun run = RunShell(command);
    return {run.status, run.out, Slurp(errPath)};
}

void ExpectGolden(const std::string& name, const std::string& args)
{
    ProbeRun run = Probe(args);
    EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
    std::string path = Data + "/golden/" + name;
    if (const char* update = std::getenv("ORTEL_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << run.out;
        return;
    }
    EXPECT_EQ(run.out, Slurp(path)) << "golden " << name << " for: " << args;
}

// A run that succeeds with standard output and standard error as in the
// goldens NAME.out and NAME.err.
void ExpectGoldenOutAndErr(const std::string& name, const std::string& args)
{
    ProbeRun run = Probe(args);
    EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
    const std::string out = Data + "/golden/" + name + ".out", err = Data + "/golden/" + name + ".err";
    if (const char* update = std::getenv("ORTEL_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(out, std::ios::binary) << run.out;
        std::ofstream(err, std::ios::binary) << run.err;
        return;
    }
    EXPECT_EQ(run.out, Slurp(out)) << "golden " << out << " for: " << args;
    EXPECT_EQ(run.err, Slurp(err)) << "golden " << err << " for: " << args;
}

// ---- Description lines ------------------------------------------------------------

TEST(DscLines, GoldenOutputsUnderSeveralSettings)
{
    const std::string r = Data + "/reader/";
    struct Case {
        const char* golden;
        std::string args;
    } cases[] = {
        {"comments.lines", r + "comments.DSC"},
        {"masks-none.lines", r + "masks.DSC"},
        {"masks-0x10-hw2-expert.lines", r + "masks.DSC --feature 0x10 --hw 2 --userlevel 1"},
        {"masks-0x20-simple.lines", r + "masks.DSC --feature 0x20"},
        {"masks-all.lines", r + "masks.DSC --feature -1 --hw 0x2"},
        {"langs-English.lines", r + "langs.DSC"},
        {"langs-Deutsch.lines", r + "langs.DSC --lang Deutsch"},
        {"langs-Francais.lines", r + "langs.DSC --lang fr_FR.UTF-8"},
        {"langs-Italiano.lines", r + "langs.DSC --lang Italiano"},
        {"nonl.lines", r + "nonl.DSC"},
        {"crlf.lines", r + "crlf.DSC"},
        {"empty.lines", r + "empty.DSC"},
        {"long.lines", r + "long.DSC"},
        {"trailing.lines", r + "trailing.DSC"},
    };
    for (const Case& c : cases)
        ExpectGolden(c.golden, "dsc-lines " + c.args);
}

// The fixture library's descriptions: directives in every form, string
// tables, degenerate files.
TEST(DscLines, FixtureLibraryGoldens)
{
    const std::string d = Data + "/dsc/";
    struct Case {
        const char* golden;
        std::string args;
    } cases[] = {
        {"lib-feature-mask-0x10.lines", d + "feature-mask.DSC --feature 0x10"},
        {"lib-feature-mask-all.lines", d + "feature-mask.DSC --feature -1"},
        {"lib-hardware-mask-hw2.lines", d + "hardware-mask.DSC --feature 0x10 --hw 2"},
        {"lib-config-mode-simple.lines", d + "config-mode.DSC"},
        {"lib-config-mode-expert.lines", d + "config-mode.DSC --userlevel 1"},
        {"lib-comments.lines", d + "comments.DSC"},
        {"lib-stringtables-Deutsch.lines", d + "stringtables.DSC --lang Deutsch"},
        {"lib-stringtables-English.lines", d + "stringtables.DSC --lang English"},
        {"lib-stringtables-Francais.lines", d + "stringtables.DSC --lang Francais"},
        {"lib-stringtables-Italiano.lines", d + "stringtables.DSC --lang Italiano"},
        {"lib-stringtable-forms.lines", d + "stringtable-forms.DSC"},
        {"lib-crlf.lines", d + "crlf.DSC"},
        {"lib-long-line.lines", d + "long-line.DSC"},
        {"lib-long-comment.lines", d + "long-comment.DSC"},
        {"lib-no-final-newline.lines", d + "no-final-newline.DSC"},
        {"lib-unterminated-block-nonl.lines", d + "unterminated-block-nonl.DSC"},
        {"lib-ends-in-keyword-nonl.lines", d + "ends-in-keyword-nonl.DSC"},
        {"lib-empty.lines", d + "empty.DSC"},
        {"lib-router-full-0x12-English.lines", d + "router-full.DSC --feature 0x12 --hw 10"},
    };
    for (const Case& c : cases)
        ExpectGolden(c.golden, "dsc-lines " + c.args);
}

TEST(DscLines, RefusedInputIsOneLineAndExitOne)
{
    for (const char* args : {"dsc-lines /nonexistent/x.DSC", "dsc-lines x --feature 12abc", "dsc-lines x --userlevel 5",
                             "dsc-lines x --frobnicate", "catalog --libpath /tmp find A 1.0 zz"}) {
        ProbeRun run = Probe(args);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_TRUE(run.out.empty()) << args;
        ASSERT_FALSE(run.err.empty()) << args;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << args << ": " << run.err;
    }
}

// ---- Catalogues -------------------------------------------------------------------

const std::string Catalog = "catalog --libpath " + Data + "/catalog ";

TEST(Catalog, DisplayNamesSortedWithoutCase)
{
    ExpectGolden("catalog-list.out", Catalog + "list");
}

// The entries of a directory in the order the system lists them.
std::vector<std::string> DirectoryOrder(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST(Catalog, FindChoosesByTypeVersionAndMask)
{
    struct Case {
        const char* device;  // TYPE VERSION FEATURE
        const char* file;    // nullptr: none
    } cases[] = {
        {"ALPHA 4.21 0x10", "ALPHA42.DSC"},  // 4.2 serves 4.21 with its bit set
        {"ALPHA 4.21 0", "alpha42n.dsc"},    // ... and the negated file without it
        {"ALPHA 4.2 0x30", "ALPHA42.DSC"},
        {"EPS 4.21 0x20", "EPS421.Dsc"},
        {"EPS 4.210 0x20", "EPS421.Dsc"},
        {"EPS 4.2 0x20", nullptr},  // 4.21 never serves 4.2
        {"alpha 4.21 0x10", nullptr},         // the type pattern is exact
        {"BETA 5.0 0x10", nullptr},           // a description mask needs all its bits
        {"BETA 5.0 0x30", "Beta.DSC"},
        {"GAMMA 1.0 0x40", "GAMMA.DSC"},
        {"GAMMA 2.0 0x40", "GAMMAN.DSC"},
        {"GAMMA 2.0 0x80", nullptr},
        {"OCT 1.0 8", "OCTAL.DSC"},
        {"OCT 1.0 10", "OCTAL.DSC"},  // bit 8 set in decimal 10
        {"OCT 1.0 2", nullptr},
        {"TRAIL 1.0 0x10", "TRAIL.DSC"},
        {"R100 3.0 0", "PATTERN.DSC"},
        {"R200 3.01 0", "PATTERN.DSC"},
        {"R300 3.0 0", nullptr},
        {"'BIG ROUTER' 2.0 0", "LATE.DSC"},
        {"OLDTYPE 3.12 0", "NEWTYPE.DSC"},  // the alias of the list file
        {"OLDTYPE 4.0 0", nullptr},
        {"NEWTYPE 5.0 0", "NEWTYPE.DSC"},
        {"NOBLANK x 0", nullptr},
        {"DOT 1.0 0", nullptr},
        {"TXT 1.0 0", nullptr},
        {"NOTHING 1.0 0", nullptr},
        {"CRLF 1.0 0", "CRLF.DSC"},
    };
    for (const Case& c : cases) {
        ProbeRun run = Probe(Catalog + "find " + c.device);
        EXPECT_EQ(run.out, std::string(c.file ? c.file : "none") + "\n") << c.device;
        EXPECT_EQ(run.status, c.file ? 0 : 1) << c.device;
    }
    // Two files for one device: the first that the directory lists wins.
    std::string first;
    for (const std::string& name : DirectoryOrder(Data + "/catalog"))
        if (name == "TWO1.DSC" || name == "TWO2.DSC") {
            first = name;
            break;
        }
    EXPECT_EQ(Probe(Catalog + "find DUO 1.0 0").out, first + "\n");
}

TEST(Catalog, EqualDisplayNamesKeepTheDirectoryOrder)
{
    std::vector<std::string> duo;
    for (const std::string& name : DirectoryOrder(Data + "/catalog"))
        if (name == "TWO1.DSC" || name == "TWO2.DSC")
            duo.push_back(name);
    ASSERT_EQ(duo.size(), 2u);
    // The list shows names only; the wizard of new configurations relies on
    // the paths in the same order, which ScanDSCFiles gives.
    ProbeRun list = Probe(Catalog + "list");
    EXPECT_NE(list.out.find("DUO 1.0\nDUO 1.0\n"), std::string::npos);
}

TEST(Catalog, MissingDirectoryGivesEmptyResults)
{
    const std::string missing = "catalog --libpath /nonexistent/ortel ";
    EXPECT_EQ(Probe(missing + "list").out, "");
    EXPECT_EQ(Probe(missing + "list").status, 0);
    EXPECT_EQ(Probe(missing + "find ALPHA 4.2 0").status, 1);
    EXPECT_EQ(Probe(missing + "wizards ALPHA 4.2 0 0").out, "");
}

TEST(Catalog, UnreadableEntriesAreSkippedSilently)
{
    char pattern[] = "/tmp/ortel-catalogXXXXXX";
    std::string dir = mkdtemp(pattern);
    fs::copy(Data + "/catalog", dir, fs::copy_options::recursive);
    ASSERT_EQ(symlink("nowhere.DSC", (dir + "/DANGLING.DSC").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.WIZ", (dir + "/DANGLING.WIZ").c_str()), 0);
    fs::create_directory(dir + "/X.DSC");
    fs::create_directory(dir + "/X.WIZ");
    std::ofstream(dir + "/X.DSC/VERSION") << "VERSION \"INSIDE 1.0\"\n";
    ProbeRun list = Probe("catalog --libpath " + dir + " list");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(list.out, Slurp(Data + "/golden/catalog-list.out"));
    ProbeRun wizards = Probe("catalog --libpath " + dir + " wizards ALPHA 4.21 0x10 0");
    EXPECT_EQ(wizards.err, "");
    EXPECT_EQ(wizards.out, Probe(Catalog + "wizards ALPHA 4.21 0x10 0").out);
    fs::remove_all(dir);
}

TEST(Catalog, WizardsByLanguageDeviceItemsAndMasks)
{
    ExpectGolden("wizards-alpha-0x10.out", Catalog + "wizards ALPHA 4.21 0x10 0 --detail");
    ExpectGolden("wizards-alpha-0-Deutsch.out", Catalog + "wizards ALPHA 4.21 0 0 --lang Deutsch");
    ExpectGolden("wizards-alias.out", Catalog + "wizards OLDTYPE 3.12 0 0");
    ExpectGolden("wizards-beta-Italiano.out", Catalog + "wizards BETA 5.0 0x20 0 --lang Italiano");
}

// A library directory holding one file of the fixture library, so that the
// output does not depend on the order in which a directory lists files.
class OneFileLib {
public:
    explicit OneFileLib(const std::string& file)
    {
        char pattern[] = "/tmp/ortel-onefileXXXXXX";
        dir_ = mkdtemp(pattern);
        fs::copy_file(file, dir_ + "/" + fs::path(file).filename().string());
    }
    ~OneFileLib() { fs::remove_all(dir_); }
    std::string Args() const { return "catalog --libpath " + dir_ + " "; }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

TEST(Catalog, FixtureLibraryGoldens)
{
    ExpectGolden("lib-catalogue-list.out", "catalog --libpath " + Data + "/dsc/catalogue list");
    struct Case {
        const char* golden;
        const char* file;
        const char* args;
    } cases[] = {
        {"lib-device-items.out", "device-items.WIZ", "wizards 'ORTEL R4100' 4.21 0x12 0"},
        {"lib-two-wizards-English.out", "two-wizards.WIZ", "wizards 'ORTEL R4100' 4.21 0x12 0 --detail"},
        {"lib-two-wizards-Deutsch.out", "two-wizards.WIZ", "wizards 'ORTEL R4100' 4.21 0x12 0 --detail --lang de"},
        {"lib-masks.out", "masks.WIZ", "wizards 'ORTEL R4100' 4.21 0x12 10 --detail"},
        {"lib-hex-family.out", "hex-family.WIZ", "wizards 'KORDEX TRV' 2.04 0x30 0 --detail"},
    };
    for (const Case& c : cases) {
        OneFileLib lib(Data + "/wiz/" + c.file);
        ExpectGolden(c.golden, lib.Args() + c.args);
    }
}

// ---- The dialog model -------------------------------------------------------------

TEST(DscDump, GoldenDialogsOfTheFixtureLibrary)
{
    const std::string d = Data + "/dsc/";
    const std::string dial = " --sysinfo " + Data + "/sysinfo/r4100-dial.txt";
    const std::string nodial = " --sysinfo " + Data + "/sysinfo/r4100-nodial.txt";
    const std::string kordex = " --sysinfo " + Data + "/sysinfo/kordex-trv.txt";
    const std::string cfg = " --config " + Data + "/cfg/router-full.cfg";
    struct Case {
        const char* golden;
        std::string args;
    } cases[] = {
        {"dump-router-full.out", "--dsc " + d + "router-full.DSC" + dial + cfg},
        {"dump-router-full-Deutsch.out", "--dsc " + d + "router-full.DSC" + dial + cfg + " --lang Deutsch"},
        {"dump-entry-fields.out", "--dsc " + d + "entry-fields.DSC" + dial},
        {"dump-router-full-expert-init.out", "--dsc " + d + "router-full.DSC" + nodial + " --userlevel 1"},
        {"dump-hex-ids.out", "--dsc " + d + "hex-ids.DSC" + kordex + " --config " + Data + "/cfg/hex-ids.cfg"},
        {"dump-lang-blocks-Italiano.out", "--dsc " + d + "lang-blocks.DSC" + dial + " --lang Italiano"},
        {"dump-lang-blocks-Deutsch.out", "--dsc " + d + "lang-blocks.DSC" + dial + " --lang Deutsch"},
        {"dump-lang-any-Francais.out", "--dsc " + d + "lang-any.DSC" + dial + " --lang Francais"},
        {"dump-lang-no-english.out", "--dsc " + d + "lang-no-english.DSC" + dial + " --lang Italiano"},
        {"dump-sections-plugin.out", "--dsc " + d + "sections-plugin.DSC" + dial},
        {"dump-groups-layout.out", "--dsc " + d + "groups-layout.DSC" + dial},
        {"dump-tables.out", "--dsc " + d + "tables.DSC" + dial},
        {"dump-very-important.out", "--dsc " + d + "very-important.DSC" + dial},
        {"dump-aliases.out", "--dsc " + d + "aliases.DSC" + dial},
        {"dump-init-data.out", "--dsc " + d + "init-data.DSC" + dial},
        {"dump-block-keywords.out", "--dsc " + d + "block-keywords.DSC" + dial},
        {"dump-empty.out", "--dsc " + d + "empty.DSC" + dial},
        {"dump-crlf.out", "--dsc " + d + "crlf.DSC" + dial},
        {"dump-no-final-newline.out", "--dsc " + d + "no-final-newline.DSC" + dial},
        {"dump-unterminated-block.out", "--dsc " + d + "unterminated-block.DSC" + dial},
        {"dump-unterminated-block-nonl.out", "--dsc " + d + "unterminated-block-nonl.DSC" + dial},
        {"dump-ends-in-keyword-nonl.out", "--dsc " + d + "ends-in-keyword-nonl.DSC" + dial},
        {"dump-long-line.out", "--dsc " + d + "long-line.DSC" + dial},
        {"dump-mask-second-arg.out", "--dsc " + d + "catalogue/mask-second-arg.DSC" + dial + " --lang Deutsch"},
    };
    for (const Case& c : cases)
        ExpectGolden(c.golden, "dsc-dump " + c.args);
}

TEST(DscDump, TheDescriptionIsFoundAsTheConfigureJobFindsIt)
{
    OneFileLib lib(Data + "/dsc/router-full.DSC");
    ProbeRun run = Probe("dsc-dump --libpath " + lib.Dir() + " --sysinfo " + Data + "/sysinfo/r4100-dial.txt --config " +
                         Data + "/cfg/router-full.cfg");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Slurp(Data + "/golden/dump-router-full.out"));
    // No description for the device: refused with one line.
    ProbeRun none = Probe("dsc-dump --libpath " + lib.Dir() + " --sysinfo " + Data + "/sysinfo/kordex-trv.txt");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "ortel-probe: no description file for KORDEX TRV 2.04\n");
    ProbeRun nosys = Probe("dsc-dump --libpath " + lib.Dir());
    EXPECT_EQ(nosys.status, 1);
}

// ---- Editing and OK ---------------------------------------------------------------------

// What the device would receive, as ortel-probe configure prints it.
TEST(Configure, UntouchedDialogGivesEveryValueBackByteForByte)
{
    const std::string dsc = " --dsc " + Data + "/dsc/router-full.DSC";
    const std::string sys = " --sysinfo " + Data + "/sysinfo/r4100-dial.txt";
    const std::string cfg = Data + "/cfg/router-full.cfg";
    ProbeRun run = Probe("configure" + dsc + sys + " --config " + cfg);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Slurp(cfg));

    // The hexadecimal family: one id form throughout, the device's.
    ProbeRun hex = Probe("configure --dsc " + Data + "/dsc/hex-ids.DSC --sysinfo " + Data +
                         "/sysinfo/kordex-trv.txt --config " + Data + "/cfg/hex-ids.cfg");
    EXPECT_EQ(hex.status, 0) << hex.err;
    std::string want = Slurp(Data + "/cfg/hex-ids.cfg");
    ASSERT_NE(hex.out.find("\r\n"), std::string::npos);
    EXPECT_EQ(hex.out.substr(hex.out.find("\r\n")), want.substr(want.find("\r\n")));
}

TEST(Configure, SetsGoThroughTheFieldsOwnPath)
{
    const std::string base = "configure --dsc " + Data + "/dsc/router-full.DSC --sysinfo " + Data +
                             "/sysinfo/r4100-dial.txt --config " + Data + "/cfg/router-full.cfg";
    // A slider by its label and one by its id; a value beyond the range is
    // where the bar ends.
    ExpectGolden("configure-sliders.out", base + " --set 'Addresses in the pool=48' --set 1.3.5=99999");
    // Entries: an address, a number with FACTOR 60 (the minutes of a lease
    // stored in seconds), a masked password, a date and a time typed in the
    // C locale's forms.
    ExpectGolden("configure-entries.out", base + " --set 1.2.1=10.0.0.1 --set 'Lease time=30'" +
                                              " --set 'Configuration password=n3w;pw' --set 1.1.5=12/24/2026" +
                                              " --set 1.1.6=07:05");

    struct Case {
        const char* set;
        const char* error;
    } refused[] = {
        {"'No such field=1'", "ortel-probe: no field No such field\n"},
        {"1.2.9=many", "ortel-probe: field 1.2.9 does not take \"many\"\n"},
        {"1.2.1=192.168.1.300", "ortel-probe: field 1.2.1 does not take \"192.168.1.300\"\n"},
        {"1.2.1=1.2.3.4.5", "ortel-probe: field 1.2.1 does not take \"1.2.3.4.5\"\n"},
        {"'Lease time=0'", "ortel-probe: field Lease time does not take \"0\"\n"},  // below the range
        {"1.1.8=2", "ortel-probe: field 1.1.8 does not take \"2\"\n"},  // read-only
        {"1.2.1=10.0",
         "ortel-probe: not valid: IP address: An IP address has four numbers from 0 to 255, separated by dots.\n"},  // incomplete
        {"1.1.1=", "ortel-probe: field 1.1.1 does not take \"\"\n"},    // NEVER_EMPTY
    };
    for (const Case& c : refused) {
        ProbeRun run = Probe(base + " --set " + c.set);
        EXPECT_EQ(run.status, 1) << c.set;
        EXPECT_EQ(run.out, "") << c.set;
        EXPECT_EQ(run.err, c.error) << c.set;
    }
    ProbeRun noKey = Probe(base + " --set novalue");
    EXPECT_EQ(noKey.status, 1);
}

// ---- Selection fields ------------------------------------------------------------------

// The text lines of a printout: the strings the document shows, one a line.
std::string PrintedLines(const std::string& ps)
{
    std::istringstream in(ps);
    std::string line, out;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '(' && line.size() > 3 && line.compare(line.size() - 3, 3, " to") == 0)
            out += line + "\n";
    return out;
}

void ExpectPrintGolden(const std::string& name, const std::string& fixture)
{
    OneFileLib lib(Data + "/dsc/" + fixture + ".DSC");
    ProbeRun run = Probe("print --libpath " + lib.Dir() + " --sysinfo " + Data + "/sysinfo/r4100-dial.txt --config " +
                         Data + "/cfg/" + fixture + ".cfg --clock '2026-12-14 12:00:00'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string path = Data + "/golden/" + name;
    if (std::getenv("ORTEL_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << PrintedLines(run.out);
    EXPECT_EQ(PrintedLines(run.out), Slurp(path)) << "golden " << name;
}

std::string FixtureArgs(const std::string& fixture)
{
    return "--dsc " + Data + "/dsc/" + fixture + ".DSC --sysinfo " + Data + "/sysinfo/r4100-dial.txt --config " +
           Data + "/cfg/" + fixture + ".cfg";
}

// ---- Tables ------------------------------------------------------------------------------

TEST(TableFields, DumpConfigureAndPrintGoldens)
{
    // Rows with a gap (all present rows listed), every static row menu case:
    // pictures by pair, one pair for all rows, an index of 9, the overlay,
    // a switch as menu column, item texts in parentheses.
    ExpectGolden("dump-tables-rows.out", "dsc-dump " + FixtureArgs("tables"));
    ExpectPrintGolden("print-tables.out", "tables");
    // An unchanged table goes back exactly as the device sent it, in both
    // id notations and with merged rows.
    for (const char* fixture : {"tables", "merge-rows"}) {
        ProbeRun run = Probe("configure " + FixtureArgs(fixture));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Slurp(Data + "/cfg/" + fixture + ".cfg")) << fixture;
    }
}

TEST(TableFields, PrintoutRepeatsTitleAndHeaderOnEveryPage)
{
    OneFileLib lib(Data + "/dsc/tables.DSC");
    const std::string cfg = lib.Dir() + "/long.cfg";
    {
        std::ofstream out(cfg, std::ios::binary);
        out << "[ORTEL R4100] v4.21 / 12.03.2001\r\n";
        for (int r = 1; r <= 90; ++r)
            out << "  <1.11.1>\r\n    (1.11.1." << r << ".1) = " << r << "\r\n    (1.11.1." << r
                << ".2) = site " << r << "\r\n";
    }
    ProbeRun run = Probe("print --libpath " + lib.Dir() + " --sysinfo " + Data + "/sysinfo/r4100-dial.txt --config " +
                         cfg + " --clock '2026-12-14 12:00:00'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string doc = lib.Dir() + "/long.ps";
    std::ofstream(doc, std::ios::binary) << run.out;
    // Each page the table reaches starts with the title (in parentheses
    // after the first) and the header row.
    std::istringstream in(run.out);
    std::string line;
    int pages = 0, titles = 0, headers = 0, pagesWithTitle = 0;
    bool titled = false;
    while (std::getline(in, line)) {
        if (line.rfind("%%Page: ", 0) == 0) {
            ++pages;
            titled = false;
        }
        if (line.rfind("(Routes) ", 0) == 0 || line.rfind("(\\(Routes\\)) ", 0) == 0) {
            ++titles;
            if (!titled)
                ++pagesWithTitle;
            titled = true;
        }
        if (line.rfind("(No.) strmax", 0) == 0)
            ++headers;
    }
    EXPECT_GE(pages, 3);
    EXPECT_GE(titles, 3);
    EXPECT_EQ(headers, titles);
    EXPECT_EQ(pagesWithTitle, titles);
    // The last row is printed; a table without rows prints its title and header.
    EXPECT_NE(run.out.find("(site 90)"), std::string::npos);
    EXPECT_NE(run.out.find("(NUM_COLUMNS 0: closed by SECTION) "), std::string::npos);
    EXPECT_NE(run.out.find("(Only column) strmax"), std::string::npos);
    CommandRun check = RunShell("sh " + Data + "/../ps-check.sh " + doc + " --text 'site 90' 2>&1");
    EXPECT_EQ(check.status, 0) << check.out;
}

TEST(SelectionFields, DumpAndPrintGoldensWithoutADisplay)
{
    for (const char* fixture : {"selection-list", "selection-buttons", "onoff-switch"}) {
        ExpectGolden(std::string("dump-") + fixture + ".out", "dsc-dump " + FixtureArgs(fixture));
        ExpectPrintGolden(std::string("print-") + fixture + ".out", fixture);
    }
}

TEST(SelectionFields, UntouchedDialogGivesEveryValueBack)
{
    for (const char* fixture : {"selection-list", "selection-buttons", "onoff-switch"}) {
        ProbeRun run = Probe("configure " + FixtureArgs(fixture));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Slurp(Data + "/cfg/" + fixture + ".cfg")) << fixture;
    }
}

TEST(SelectionFields, SetsPickEntriesAndButtonsByText)
{
    // The mask 12 list chooses "four": 13 becomes 5, and the mask 3 list
    // that shares the value, left alone, keeps that change.  A wrapped text
    // is named with blanks; the table form takes any text.
    ExpectGolden("configure-selection-list.out", "configure " + FixtureArgs("selection-list") +
                                                     " --set 1.7.2=four --set 1.7.6=short --set 1.7.10=upper" +
                                                     " --set 1.7.21=anything --set '1.7.24=' --set 1.7.11=e3");
    // Buttons by text; the first of several equal texts.
    ExpectGolden("configure-selection-buttons.out",
                 "configure " + FixtureArgs("selection-buttons") +
                     " --set '1.8.2=always the second line' --set 1.8.4=no --set '1.8.5=Hier fehlt jet'" +
                     " --set 1.8.6=a");
    struct Case {
        const char* fixture;
        const char* set;
        const char* error;
    } refused[] = {
        {"selection-list", "1.7.1=fourth", "ortel-probe: field 1.7.1 does not take \"fourth\"\n"},
        {"selection-list", "'1.7.6=a text of more than\nsixteen characters'",
         "ortel-probe: field 1.7.6 does not take \"a text of more than\nsixteen characters\"\n"},
        {"selection-buttons", "1.8.1=0", "ortel-probe: field 1.8.1 does not take \"0\"\n"},  // a value, not a text
    };
    for (const Case& c : refused) {
        ProbeRun run = Probe("configure " + FixtureArgs(c.fixture) + " --set " + c.set);
        EXPECT_EQ(run.status, 1) << c.set;
        EXPECT_EQ(run.out, "") << c.set;
        EXPECT_EQ(run.err, c.error) << c.set;
    }
    // An emptied NEVER_EMPTY list reaches the device as the user left it:
    // OK stops only at values that would arrive as other values.
    ProbeRun emptied = Probe("configure " + FixtureArgs("selection-list") + " --set 1.7.21=");
    EXPECT_EQ(emptied.status, 0) << emptied.err;
    EXPECT_NE(emptied.out.find("  1.7.21 = \r\n"), std::string::npos) << emptied.out;
    // The long text as the dump shows it is taken.
    ProbeRun wrapped = Probe("configure " + FixtureArgs("selection-list") +
                             " --set '1.7.6=a text of more than sixteen characters' --set 1.7.1=first");
    EXPECT_EQ(wrapped.status, 0) << wrapped.err;
    EXPECT_NE(wrapped.out.find("  1.7.6 = 0\r\n  1.7.7"), std::string::npos);
    EXPECT_NE(wrapped.out.find("  1.7.1 = 0\r\n"), std::string::npos);
}

// Switches by "on" and "off" or by a choice's text, through the user's
// path: their CHANGE_ITEM references show new values in their targets,
// which OK then stores.
TEST(SelectionFields, SwitchesAndTheirChangeItems)
{
    const std::string base = "configure " + FixtureArgs("onoff-switch");
    // On: both trigger-1 references of 1.9.20 (the later one of 1.9.21
    // wins) and its 1.9.22; the option menu's "thirty" sets the buttons'
    // 1.9.24 to 2; the masked 7 chooses eight: 11.
    ExpectGolden("configure-onoff-switch.out",
                 base + " --set 1.9.20=on --set 1.9.23=thirty --set 1.9.8=eight --set 1.9.2=on --set 1.9.1=off");
    // Off fires only the trigger-0 reference: 1.9.22 becomes 0, 1.9.21
    // stays.
    ProbeRun off = Probe(base + " --set 1.9.20=on --set 1.9.20=off");
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_NE(off.out.find("  1.9.20 = 0\r\n  1.9.21 = switched on, quoted\r\n  1.9.22 = 0\r\n"), std::string::npos)
        << off.out;
    ProbeRun off2 = Probe(base + " --set 1.9.20=off");
    EXPECT_NE(off2.out.find("  1.9.21 = before\r\n  1.9.22 = 0\r\n"), std::string::npos) << off2.out;
    // "twenty" is already shown; choosing it again fires its reference.
    ProbeRun again = Probe(base + " --set 1.9.23=twenty");
    EXPECT_NE(again.out.find("  1.9.21 = twenty chosen\r\n"), std::string::npos) << again.out;
    // The broken triples' switch: only its one complete reference.
    ProbeRun broken = Probe(base + " --set 1.9.25=on");
    EXPECT_NE(broken.out.find("  1.9.21 = ok\r\n"), std::string::npos) << broken.out;
    struct Case {
        const char* set;
        const char* error;
    } refused[] = {
        {"1.9.1=1", "ortel-probe: field 1.9.1 does not take \"1\"\n"},     // a toggle takes on or off
        {"1.9.4=on", "ortel-probe: field 1.9.4 does not take \"on\"\n"},   // a choice's text
        {"1.9.3=a", "ortel-probe: field 1.9.3 does not take \"a\"\n"},     // a toggle's texts are on and off
    };
    for (const Case& c : refused) {
        ProbeRun run = Probe(base + " --set " + c.set);
        EXPECT_EQ(run.status, 1) << c.set;
        EXPECT_EQ(run.err, c.error) << c.set;
    }
}

// The offset of a wizard is where its body starts: the line after its
// WIZARD line.
TEST(Catalog, WizardOffsetsPointBehindTheWizardLine)
{
    ProbeRun run = Probe(Catalog + "wizards ALPHA 4.21 0x10 0 --detail");
    std::istringstream lines(run.out);
    std::string line, file;
    int checked = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("\tfile\t", 0) == 0)
            file = line.substr(6);
        if (line.rfind("\toffset\t", 0) != 0)
            continue;
        long offset = std::stol(line.substr(8));
        std::string text = Slurp(Data + "/catalog/" + file);
        ASSERT_GT(offset, 0);
        ASSERT_LE(static_cast<std::size_t>(offset), text.size());
        EXPECT_EQ(text[offset - 1], '\n') << file << " " << offset;
        std::size_t start = text.rfind('\n', offset - 2);
        start = start == std::string::npos ? 0 : start + 1;
        EXPECT_EQ(text.compare(start, 6, "WIZARD"), 0) << file << " " << offset;
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

// ---- New configurations ---------------------------------------------------------------

// The file ortel-probe newconfig writes, against its golden file: read back
// by the header reader, its body dumped by dsc-dump with a device of that
// type, mode 0600.
TEST(NewConfig, GoldenFilesReadBack)
{
    struct Case {
        std::string name, sets, golden, sysinfo;
    } cases[] = {
        {"ORTEL R4200 1.3", "", "newconfig-r4200.rdx", "r4200.txt"},
        {"ORTEL R4200 1.3", " --set Location=Cellar --set 'Speed=10 Mbit/s' --set 'DHCP server=off' --set 1.1.4=n3w",
         "newconfig-r4200-set.rdx", "r4200.txt"},
        {"KORDEX TRV 2.04", "", "newconfig-kordex.rdx", "kordex-trv.txt"},
        {"KORDEX TRV 2.04", " --set 0002=lobby", "newconfig-kordex-set.rdx", "kordex-trv.txt"},
        {"ORTEL A220 2.0 (none IPX/Bridge/CAPI/Leased line/Dial-in/DSL)", "", "newconfig-options.rdx", ""},
    };
    char pattern[] = "/tmp/ortel-newconfXXXXXX";
    const std::string dir = mkdtemp(pattern);
    for (const Case& c : cases) {
        const std::string out = dir + "/" + c.golden;
        ProbeRun run = Probe("newconfig --libpath " + Data + "/newlib --name '" + c.name + "'" + c.sets + " --out " +
                             out + " --clock '2024-03-05 10:00:00'");
        ASSERT_EQ(run.status, 0) << c.golden << ": " << run.err;
        const std::string written = Slurp(out);
        const std::string golden = Data + "/golden/" + c.golden;
        if (const char* update = std::getenv("ORTEL_UPDATE_GOLDEN"); update && *update == '1')
            std::ofstream(golden, std::ios::binary) << written;
        EXPECT_EQ(written, Slurp(golden)) << c.golden;
        EXPECT_EQ(written.rfind("(Configuration of '' from 05.03.2024)\r\n", 0), 0u) << c.golden;
        struct stat st{};
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(out.c_str(), "rb"), std::fclose);
        std::optional<RDXInfo> info = GetRDXInfo(file.get());
        ASSERT_TRUE(info) << c.golden;
        EXPECT_EQ(info->Device, "");
        EXPECT_EQ(info->ConfDate, "05.03.2024");
        EXPECT_EQ(info->FirmDate, "01.01.1970");
        EXPECT_EQ(info->FeatureWord, -1);
        if (c.sysinfo.empty())
            continue;
        // The body from the type line on, as a device would answer.
        const std::string body = dir + "/body.cfg";
        std::ofstream(body, std::ios::binary) << written.substr(written.find('['));
        ProbeRun dump = Probe("dsc-dump --libpath " + Data + "/newlib --sysinfo " + Data + "/sysinfo/" + c.sysinfo +
                              " --config " + body);
        EXPECT_EQ(dump.status, 0) << c.golden << ": " << dump.err;
    }
    EXPECT_EQ(Slurp(dir + "/newconfig-options.rdx").substr(0, 80).find("[ORTEL A220] v2.0 01.01.1970"),
              std::string::size_type(46));
    fs::remove_all(dir);
}

TEST(NewConfig, RefusedInputLeavesNoFile)
{
    char pattern[] = "/tmp/ortel-newconfXXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string lib = " --libpath " + Data + "/newlib --name 'ORTEL R4200 1.3'";
    std::ofstream(dir + "/old.rdx") << "old";
    struct Case {
        std::string args, error;
    } cases[] = {
        {" --libpath " + Data + "/newlib --name 'ORTEL R9 9.9' --out " + dir + "/a.rdx",
         "ortel-probe: no description named \"ORTEL R9 9.9\"\n"},
        {lib + " --set Nothing=1 --out " + dir + "/a.rdx", "ortel-probe: no field Nothing\n"},
        {lib + " --set 1.2.1=10.0.0.300 --out " + dir + "/a.rdx",
         "ortel-probe: field 1.2.1 does not take \"10.0.0.300\"\n"},
        {lib + " --set Name= --out " + dir + "/a.rdx", "ortel-probe: field Name does not take \"\"\n"},
        {lib + " --out " + dir + "/missing/a.rdx",
         "ortel-probe: cannot write " + dir + "/missing/a.rdx: No such file or directory\n"},
        {lib + " --set Name= --out " + dir + "/old.rdx", "ortel-probe: field Name does not take \"\"\n"},
    };
    for (const Case& c : cases) {
        ProbeRun run = Probe("newconfig" + c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.err, c.error) << c.args;
    }
    // A field that INIT_DATA leaves empty although it may not be is written
    // empty: nothing in it would reach a device as another value.
    ProbeRun empty = Probe("newconfig --libpath " + Data + "/newlib --name 'ORTEL R4100 4.2' --out " + dir + "/e.rdx");
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(fs::exists(dir + "/e.rdx"));
    fs::remove(dir + "/e.rdx");
    ProbeRun folder = Probe("newconfig" + lib + " --out " + dir);
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(std::count(folder.err.begin(), folder.err.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(dir + "/a.rdx"));
    EXPECT_EQ(Slurp(dir + "/old.rdx"), "old");
    EXPECT_TRUE(fs::is_directory(dir));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left
    fs::remove_all(dir);
}

}  // namespace

// ---- Wizard bodies ------------------------------------------------------------------

// The structure of each fixture wizard and, with --detail, its tree after
// the action lists ran over the configuration; the lines the parser writes
// to standard error are a golden of their own (".err").
TEST(WizDump, GoldenBodiesOfTheFixtureLibrary)
{
    const std::string dial = " --sysinfo " + Data + "/sysinfo/r4100-dial.txt";
    const std::string kordex = " --sysinfo " + Data + "/sysinfo/kordex-trv.txt";
    const std::string router = " --dsc " + Data + "/dsc/router-full.DSC --config " + Data + "/cfg/router-full.cfg";
    struct Case {
        const char* golden;
        const char* file;
        std::string args;
    } cases[] = {
        {"wiz-actions", "actions.WIZ", "actions" + dial + router + " --detail"},
        {"wiz-actions-nodsc", "actions.WIZ", "actions" + dial + " --dsc none"},
        {"wiz-errors", "errors.WIZ", "errors" + dial + " --dsc none --detail"},
        {"wiz-errors-next", "errors.WIZ", "next" + dial + " --dsc none"},
        {"wiz-hex-family", "hex-family.WIZ",
         "kordex_book" + kordex + " --dsc " + Data + "/dsc/hex-ids.DSC --config " + Data + "/cfg/hex-ids.cfg --detail"},
        {"wiz-selectors", "selectors.WIZ", "selectors" + dial + " --dsc none"},
        {"wiz-no-pages", "selectors.WIZ", "no_pages" + dial + " --dsc none --detail"},
        {"wiz-masks", "masks.WIZ", "dial" + dial + " --dsc none"},
    };
    for (const Case& c : cases) {
        OneFileLib lib(Data + "/wiz/" + c.file);
        const std::string args = "wiz-dump --libpath " + lib.Dir() + " " + c.args;
        ExpectGoldenOutAndErr(c.golden, args);
    }
}

TEST(WizDump, AnUnknownWizardIsRefused)
{
    OneFileLib lib(Data + "/wiz/actions.WIZ");
    ProbeRun run = Probe("wiz-dump nosuch --libpath " + lib.Dir() + " --sysinfo " + Data + "/sysinfo/r4100-dial.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ortel-probe: no wizard nosuch for this device\n");
}

// ---- The wizard run ----------------------------------------------------------------

const std::string WizRun = Data + "/wizrun";

std::string WizardArgs(const std::string& sysinfo, const std::string& config)
{
    return "wizard --libpath " + WizRun + "/lib --sysinfo " + sysinfo + " --config " + WizRun + "/" + config;
}

TEST(WizardRunProbe, ListsForConfiguredAndUnconfiguredDevices)
{
    // Two DEFAULT wizards (ids in either case): both offered to the
    // unconfigured device, the first preselected; neither to a configured one.
    ProbeRun fresh = Probe(WizardArgs(Data + "/sysinfo/r4100-unconfigured.txt", "unconfigured.cfg") + " --list");
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out,
              "DEFAULT\tBasic setup\t*\ndefault\tQuick setup\nsetup\tName and address\nnopages\tApply only\n"
              "allskip\tEvery page skipped\n");
    ProbeRun configured = Probe(WizardArgs(Data + "/sysinfo/r4100-dial.txt", "configured.cfg") + " --list");
    EXPECT_EQ(configured.status, 0) << configured.err;
    EXPECT_EQ(configured.out, "setup\tName and address\t*\nnopages\tApply only\nallskip\tEvery page skipped\n");
}

// The final bytes on standard output, the pages and bells on standard error.
TEST(WizardRunProbe, GoldenFinalTexts)
{
    const std::string dial = Data + "/sysinfo/r4100-dial.txt", fresh = Data + "/sysinfo/r4100-unconfigured.txt";
    struct Case {
        const char* golden;
        std::string args;
        const char* script;
    } cases[] = {
        // ON_INIT takes the configured name, so the first page is skipped;
        // Back there runs ON_BACK and stays.
        {"wizard-skip-first", WizardArgs(dial, "configured.cfg") + " --host-ip 192.168.10.99", "skip-first"},
        {"wizard-host-none", WizardArgs(dial, "configured.cfg") + " --host-ip none", "skip-first"},
        // The address and password typed before Back are gone.
        {"wizard-back", WizardArgs(fresh, "unconfigured.cfg"), "back"},
        // An incomplete address rings the bell and runs no ON_NEXT.
        {"wizard-invalid", WizardArgs(fresh, "unconfigured.cfg"), "invalid"},
        {"wizard-cancel", WizardArgs(fresh, "unconfigured.cfg"), "cancel"},
        {"wizard-no-section", WizardArgs(dial, "configured.cfg"), "no-section"},
        {"wizard-all-skipped", WizardArgs(dial, "configured.cfg"), "all-skipped"},
        {"wizard-default", WizardArgs(fresh, "unconfigured.cfg"), "default"},
        // A type the header names as a hexadecimal family, whose system
        // information gives decimal ids: read and written in decimal.
        {"wizard-fourth-family", WizardArgs(WizRun + "/nimbrosa-sysinfo.txt", "nimbrosa.cfg"), "nimbrosa"},
    };
    for (const Case& c : cases) {
        const std::string args = c.args + " < " + WizRun + "/" + c.script + ".script";
        ExpectGoldenOutAndErr(c.golden, args);
    }
}

// ---- The size of what is sent ----------------------------------------------------------

// A configuration is never sent larger than a read takes back: the text as
// the device would receive it over TFTP at, just under and over the limit,
// from the dialog's OK and a wizard's Finish, read with CR LF and with LF
// line ends.  A filler value is sized from what is sent with a one-character
// filler.
TEST(ConfigSizeAsSent, OverTheReadLimitNothingIsWrittenAndTheMessageSaysWhy)
{
    constexpr std::size_t kLimit = 131071;
    AppResources texts;
    ASSERT_TRUE(LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", texts));
    static Home files;
    const std::string config = files.Path() + "/sized.cfg", script = files.Path() + "/finish.script";
    std::ofstream(script, std::ios::binary) << "choose nopages\nforward\n";
    const std::string dial = Data + "/sysinfo/r4100-dial.txt";
    struct Path {
        const char* name;
        std::string base;  // the configuration without the filler
        std::string args;
    } paths[] = {
        {"dialog", Slurp(Data + "/cfg/router-full.cfg"),
         "configure --dsc " + Data + "/dsc/router-full.DSC --sysinfo " + dial + " --config " + config},
        {"wizard", Slurp(WizRun + "/configured.cfg"),
         "wizard --libpath " + WizRun + "/lib --sysinfo " + dial + " --config " + config + " < " + script},
    };
    for (const Path& path : paths) {
        for (bool lf : {false, true}) {
            std::string base = path.base;
            if (lf)
                std::erase(base, '\r');
            const std::string eol = lf ? "\n" : "\r\n";
            auto sized = [&](std::size_t filler) {
                std::ofstream(config, std::ios::binary) << base << "  1.9.77 = " << std::string(filler, 'x') << eol;
                return Probe(path.args);
            };
            const std::string what = std::string(path.name) + (lf ? ", LF" : ", CR LF");
            ProbeRun one = sized(1);
            ASSERT_EQ(one.status, 0) << what << ": " << one.err;
            for (std::size_t sent : {kLimit - 1, kLimit, kLimit + 1, kLimit + 2500}) {
                ProbeRun run = sized(1 + sent - one.out.size());
                if (sent <= kLimit) {
                    EXPECT_EQ(run.status, 0) << what << " " << sent << ": " << run.err;
                    EXPECT_EQ(run.out.size(), sent) << what;
                    continue;
                }
                std::string message = FormatText(texts.conftoolargemsg, "gw-berlin", std::to_string(sent).c_str(),
                                                 std::to_string(kLimit).c_str());
                std::replace(message.begin(), message.end(), '\n', ' ');
                EXPECT_EQ(run.status, 1) << what << " " << sent;
                EXPECT_EQ(run.out, "") << what << " " << sent;
                EXPECT_EQ(run.err, "ortel-probe: " + message + "\n") << what << " " << sent;
            }
        }
    }
    // A configuration of exactly the read limit with LF line ends, as the
    // dialog writes it, goes back untouched byte for byte: its lines keep
    // the device's LF.
    std::string lfConfig = Slurp(Data + "/cfg/router-full.cfg");
    std::erase(lfConfig, '\r');
    std::ofstream(config, std::ios::binary) << lfConfig;
    ProbeRun canonical = Probe(paths[0].args);
    ASSERT_EQ(canonical.status, 0) << canonical.err;
    ASSERT_EQ(canonical.out.find('\r'), std::string::npos);
    lfConfig = canonical.out + "  1.9.77 = " + std::string(kLimit - canonical.out.size() - 12, 'x') + "\n";
    ASSERT_EQ(lfConfig.size(), kLimit);
    std::ofstream(config, std::ios::binary | std::ios::trunc) << lfConfig;
    ProbeRun run = Probe(paths[0].args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == lfConfig) << run.out.size();
}

TEST(WizardRunProbe, RefusedInput)
{
    const std::string base = WizardArgs(Data + "/sysinfo/r4100-dial.txt", "configured.cfg");
    struct Case {
        const char* script;
        const char* err;
    } cases[] = {
        {"choose DEFAULT\n", "ortel-probe: line 1: no wizard DEFAULT offered\n"},
        {"forward\nset nosuch=1\n", "ortel-probe: line 2: no field nosuch on this page\n"},
        {"forward\nset addr=10.x\n", "ortel-probe: line 2: field addr does not take \"10.x\"\n"},
        {"forward\nleap\n", "ortel-probe: line 2: unknown command: leap\n"},
        {"cancel\nforward\n", "ortel-probe: line 2: the wizard has ended: forward\n"},
        {"forward\n", "ortel-probe: the script ended with the wizard open\n"},
    };
    static Home scripts;
    const std::string path = scripts.Path() + "/script";
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.script;
        ProbeRun run = Probe(base + " < " + path);
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_EQ(run.out, "") << c.script;
        EXPECT_EQ(run.err.substr(run.err.find("ortel-probe:")), c.err) << c.script;
    }
    ProbeRun nimbrosa = Probe("wizard --libpath " + WizRun + "/lib --sysinfo " + Data +
                              "/sysinfo/kordex-trv.txt --config " + Data + "/cfg/hex-ids.cfg < /dev/null");
    EXPECT_EQ(nimbrosa.status, 1);
    EXPECT_EQ(nimbrosa.err, "ortel-probe: no wizard for KORDEX TRV\n");
}

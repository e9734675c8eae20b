// The help file reader, the help source compiler and ortel-helpc: the
// fixture that the tool compiled at build time, and damaged copies of it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "config/dialog.h"
#include "config/field.h"
#include "util/help.h"
#include "util/helpsource.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    // Reads the whole file in binary, so header bytes and zero bytes come through unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& data)
{
    // The temporary stream writes data in binary mode and closes at the end of the statement, so
    // the file is complete before the next line reads it.
    std::ofstream(path, std::ios::binary) << data;
}

// Stores v little-endian, low byte first. Casting to uint32 first keeps the shifts defined for
// negative values; -1 becomes four 0xFF bytes.
void PutInt(std::string& image, std::size_t pos, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        image[pos + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
}

// Reads the four bytes at pos as a little-endian value, starting from the highest byte; bytes 08
// 00 00 00 give 8.
std::int32_t GetInt(const std::string& image, std::size_t pos)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(image[pos + i]);
    return static_cast<std::int32_t>(v);
}

std::vector<std::string> Names(const std::vector<HelpLink>& links)
{
    std::vector<std::string> out;
    for (const HelpLink& l : links)
        out.emplace_back(l.Name);
    return out;
}

bool Empty()
{
    // True when all three global tables that the reader fills are empty, which is what every
    // refused load must leave behind.
    return LabLinks.empty() && ContentLinks.empty() && KeywordLinks.empty();
}

class Help : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory name carries the process id, so parallel test processes do not collide.
        dir_ = fs::temp_directory_path() / ("help_test." + std::to_string(getpid()));
        fs::create_directories(dir_);
        fixture_ = ReadFile(ORTEL_HELP_FIXTURE);
        // The fixture must be longer than the header, so the offsets that Sections computes point
        // into real data.
        ASSERT_GT(fixture_.size(), kHelpHeaderSize);
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        ClearHelp();
    }
    // Writes image to a file and loads it after loading the good fixture, so
    // that a refused file must also throw away what was there.
    bool LoadAfterGood(const std::string& image)
    {
        // The good fixture is loaded first, so Empty() after a refused file shows that the old
        // tables were dropped rather than kept.
        EXPECT_TRUE(LoadHelpFile(ORTEL_HELP_FIXTURE));
        std::string path = (dir_ / "damaged.hlp").string();
        WriteFile(path, image);
        return LoadHelpFile(path);
    }
    // Where each section of the fixture starts, and its end.
    struct Layout {
        std::size_t lab, contents, keywords, names, texts, end;
    };
    // Header words at 4, 8 and 12 count the link-target, contents and index entries, 8 bytes each;
    // the words at 16 and 20 give the byte sizes of the names and texts blocks. With the fixture's
    // four link targets, contents starts 32 bytes after lab.
    Layout Sections() const
    {
        Layout l;
        l.lab = kHelpHeaderSize;
        l.contents = l.lab + 8 * GetInt(fixture_, 4);
        l.keywords = l.contents + 8 * GetInt(fixture_, 8);
        l.names = l.keywords + 8 * GetInt(fixture_, 12);
        l.texts = l.names + GetInt(fixture_, 16);
        l.end = l.texts + GetInt(fixture_, 20);
        return l;
    }

    fs::path dir_;
    std::string fixture_;
};

TEST_F(Help, FixtureFromTheTool)
{
    ASSERT_TRUE(LoadHelpFile(ORTEL_HELP_FIXTURE));
    EXPECT_EQ(Names(LabLinks), (std::vector<std::string>{"Topic1", "Topic2", "Second", "Hidden"}));
    EXPECT_EQ(Names(ContentLinks), (std::vector<std::string>{"First topic", "Second topic"}));
    // The index is sorted without regard to case.
    EXPECT_EQ(Names(KeywordLinks), (std::vector<std::string>{"Alpha", "beta", "zebra"}));

    EXPECT_STREQ(ContentLinks[0].Text, "Line one of the first topic.\n{fnt\"}Next page{fnt }{lnkTopic2}");
    EXPECT_STREQ(ContentLinks[1].Text, "@ starts with an at sign\n# starts with a hash");
    // Entries of one topic share the very same text.
    EXPECT_EQ(LabLinks[0].Text, ContentLinks[0].Text);
    EXPECT_EQ(LabLinks[0].Text, KeywordLinks[0].Text);
    EXPECT_EQ(LabLinks[0].Text, KeywordLinks[2].Text);
    EXPECT_EQ(LabLinks[1].Text, ContentLinks[1].Text);
    EXPECT_EQ(LabLinks[2].Text, ContentLinks[1].Text);
    EXPECT_EQ(LabLinks[3].Text, KeywordLinks[1].Text);
    // The hidden target's topic is reached only through the index and is a different text from the
    // second contents entry.
    EXPECT_NE(LabLinks[3].Text, ContentLinks[1].Text);
    for (const HelpLink& l : ContentLinks)
        EXPECT_EQ(l.Flag, 0);

    // Bytes behind the texts block are ignored.
    EXPECT_TRUE(LoadAfterGood(fixture_ + std::string("trailing junk\0\0", 15)));
    EXPECT_EQ(ContentLinks.size(), 2u);
}

TEST_F(Help, EmptyFileIsValid)
{
    // An empty topic list compiles to the header alone, which loads as valid help with all tables
    // empty.
    std::string image = BuildHelpImage({});
    ASSERT_EQ(image.size(), kHelpHeaderSize);
    EXPECT_TRUE(LoadAfterGood(image));
    EXPECT_TRUE(Empty());
}

TEST_F(Help, CutShortInEachSectionGivesNoHelpAtAll)
{
    Layout l = Sections();
    // The fixture ends exactly where the texts end, so every cut below falls inside a named
    // section.
    ASSERT_EQ(l.end, fixture_.size());
    const std::pair<const char*, std::size_t> cuts[] = {
        {"empty file", 0},
        {"header", 10},
        {"header, last byte", kHelpHeaderSize - 1},
        {"link targets", l.lab + 4},
        {"contents", l.contents + 8},
        {"index", l.keywords + 12},
        {"names", l.names + 3},
        {"texts", l.texts + 5},
        {"texts, last byte", l.end - 1},
    };
    for (auto [where, size] : cuts) {
        SCOPED_TRACE(where);
        EXPECT_FALSE(LoadAfterGood(fixture_.substr(0, size)));
        EXPECT_TRUE(Empty());
    }
}

TEST_F(Help, BadHeaderOrOffsetsGiveNoHelpAtAll)
{
    Layout l = Sections();
    struct Damage {
        const char* what;
        std::size_t pos;
        std::int32_t value;
    };
    // Each entry holds a name offset and then a text offset into its block: l.lab is the first
    // target's name offset and l.lab + 12 the second target's text offset. An offset equal to its
    // block size points past the last byte. -2147483647 - 1 spells INT32_MIN without an
    // overflowing literal.
    const Damage damages[] = {
        {"magic", 0, 0x25712634},
        {"negative link count", 4, -1},
        {"huge link count", 4, 0x7fffffff},
        {"huge contents count", 8, 0x7fffffff},
        {"huge names size", 16, 0x7fffffff},
        {"negative texts size", 20, -8},
        {"huge texts size", 20, 0x7fffffff},
        {"name offset at the end of the names", l.lab, GetInt(fixture_, 16)},
        {"negative name offset", l.contents, -1},
        {"text offset at the end of the texts", l.keywords + 4, GetInt(fixture_, 20)},
        {"negative text offset", l.lab + 12, -2147483647 - 1},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string image = fixture_;
        PutInt(image, d.pos, d.value);
        EXPECT_FALSE(LoadAfterGood(image));
        EXPECT_TRUE(Empty());
        // The same image is refused when given straight to LoadHelpImage.
        EXPECT_FALSE(LoadHelpImage(image));
    }
    // Each block must end in a NUL, so that every text ends inside it.
    for (std::size_t last : {l.texts - 1, l.end - 1}) {
        std::string image = fixture_;
        image[last] = 'x';
        EXPECT_FALSE(LoadAfterGood(image)) << "byte " << last;
        EXPECT_TRUE(Empty());
    }
}

TEST_F(Help, OpenHelpReadsFromTheLibraryDirectory)
{
    const std::string dir = dir_.string();
    fs::copy_file(ORTEL_HELP_FIXTURE, dir_ / "ortelcraft.hlp.nl");
    // HelpFileName maps a language to a file name, and OpenHelp looks for that file in dir.
    OpenHelp(dir, HelpFileName("Dutch"));
    EXPECT_EQ(ContentLinks.size(), 2u);
    OpenHelp(dir, HelpFileName("English"));  // not there: no help, no error
    EXPECT_TRUE(Empty());
    fs::create_directory(dir_ / "ortelcraft.hlp.de");
    // A missing file or a directory of that name leaves empty tables and raises no error.
    OpenHelp(dir, HelpFileName("Deutsch"));  // a directory of that name
    EXPECT_TRUE(Empty());

    // With an English file, a language without a good file of its own gets
    // the English help; a language that has one keeps it.
    fs::copy_file(ORTEL_HELP_EN, dir_ / "ortelcraft.hlp.en");
    OpenHelp(dir, HelpFileName("English"));
    const std::size_t english = ContentLinks.size();
    ASSERT_GT(english, 2u);
    for (const char* language : {"Deutsch", "Francais", "Italiano"}) {
        ClearHelp();
        OpenHelp(dir, HelpFileName(language));
        EXPECT_EQ(ContentLinks.size(), english) << language;
    }
    // A damaged French file makes French fall back to the English help, and a good Dutch file then
    // replaces it.
    std::ofstream(dir_ / "ortelcraft.hlp.fr") << "damaged";
    ClearHelp();
    OpenHelp(dir, HelpFileName("Francais"));
    EXPECT_EQ(ContentLinks.size(), english);
    OpenHelp(dir, HelpFileName("Dutch"));
    EXPECT_EQ(ContentLinks.size(), 2u);

    const std::pair<const char*, const char*> files[] = {
        {"Deutsch", "ortelcraft.hlp.de"}, {"FRANCAIS", "ortelcraft.hlp.fr"},
        {"italiano", "ortelcraft.hlp.it"}, {"Dutch", "ortelcraft.hlp.nl"},
        {"English", "ortelcraft.hlp.en"}, {"Klingon", "ortelcraft.hlp.en"},
        {"Deutschland", "ortelcraft.hlp.en"}, {"", "ortelcraft.hlp.en"},
    };
    // Matching ignores case, and any other language, or an empty one, or one that only starts with
    // a known name, maps to the English file.
    for (auto [language, file] : files)
        EXPECT_EQ(HelpFileName(language), file) << language;
}

// Every link of the shipped help leads to a topic that has a title.
TEST_F(Help, ShippedEnglishHelp)
{
    ASSERT_TRUE(LoadHelpFile(ORTEL_HELP_EN));
    EXPECT_GE(ContentLinks.size(), 20u);
    // The set compares text pointers, which works because entries of one topic share one text.
    std::set<const char*> titled;
    for (const auto* table : {&ContentLinks, &KeywordLinks})
        for (const HelpLink& l : *table)
            titled.insert(l.Text);
    for (const HelpLink& l : LabLinks)
        EXPECT_TRUE(titled.count(l.Text)) << l.Name;
    bool quitTopic = false;
    for (const HelpLink& l : ContentLinks)
        quitTopic |= std::strstr(l.Text, "Exit in the Device menu") != nullptr;
    EXPECT_TRUE(quitTopic);
    // The viewer skips the blanks behind a markup, so a blank between a bold
    // or linked phrase and the next word stands in front of the markup.
    const std::regex blankBehind(R"(\{(fnt[^}]*|lnk[^}]*)\} )");
    for (const HelpLink& l : ContentLinks)
        EXPECT_FALSE(std::regex_search(l.Text, blankBehind)) << l.Name;
}

// The help key of a field shows the topic IDH_CFGHELP_n of its HELP_ID n:
// every HELP_ID line of the shipped library names a topic of the English
// help, and every field of the sample descriptions and wizard pages that a
// user can edit or read has one.
TEST_F(Help, EveryFieldOfTheSampleLibraryHasItsTopic)
{
    ASSERT_TRUE(LoadHelpFile(ORTEL_HELP_EN));
    std::set<std::string> topics;
    for (const HelpLink& l : LabLinks)
        topics.insert(l.Name);
    // A HELP_ID line is indented, has any letter case, and its number is captured as the topic
    // suffix.
    const std::regex helpLine(R"(^\s+HELP_ID\s+(\d+)\s*$)", std::regex::icase);
    const std::regex fieldLine(R"(^(ENTRYFIELD_\w+|READONLY_TEXT|ONOFF_SWITCH|SELECTION_\w+|NUMERIC_SLIDER|TABLE)\s)");
    int files = 0, ids = 0;
    for (const auto& entry : fs::directory_iterator(std::string(ORTEL_SHARE_DIR) + "/library")) {
        ++files;
        std::istringstream lines(ReadFile(entry.path()));
        std::string line, field;
        // Any line that does not start with white space begins a new entry. An entry of a field
        // kind listed in fieldLine clears fieldHasHelp until an indented HELP_ID line sets it
        // again, and each new entry first checks the one before it.
        bool fieldHasHelp = true;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            std::smatch m;
            if (std::regex_search(line, m, helpLine)) {
                ++ids;
                fieldHasHelp = true;
                EXPECT_TRUE(topics.count("IDH_CFGHELP_" + m[1].str())) << entry.path() << ":" << number;
            } else if (!line.empty() && !std::isspace(static_cast<unsigned char>(line[0]))) {
                EXPECT_TRUE(fieldHasHelp) << entry.path() << ": no HELP_ID for " << field;
                fieldHasHelp = !std::regex_search(line, fieldLine);
                field = line;
            }
        }
        // Checks the last entry of the file, which no following entry checks.
        EXPECT_TRUE(fieldHasHelp) << entry.path() << ": no HELP_ID for " << field;
    }
    EXPECT_EQ(files, 3);
    EXPECT_GE(ids, 80);

    // The same through the description reader: the HELP_ID reached the field.
    for (const char* name : {"R3100.DSC", "A240.DSC"}) {
        auto dialog = Create_Config_Dialog(std::string(ORTEL_SHARE_DIR) + "/library/" + name, -1, 0, false, false,
                                           nullptr);
        int fields = 0;
        ForEachFieldEverywhere(*dialog, [&](ConfigField& f) {
            // Skips frame and separator fields and labels with an empty SNMPId; every other field
            // needs a positive HelpId whose topic exists.
            if (f.Type == CfgFrameField || f.Type == CfgSepField || (f.Type == CfgLabField && f.SNMPId[0] == 0))
                return;
            ++fields;
            EXPECT_TRUE(f.HelpId > 0 && topics.count("IDH_CFGHELP_" + std::to_string(f.HelpId)))
                << name << ": " << f.Description;
        });
        EXPECT_GE(fields, 20) << name;
    }
    ClearHelp();
}

TEST(HelpSource, Refused)
{
    const std::pair<const char*, const char*> sources[] = {
        {"text first\n@topic A\n@contents A\n", "1: text before the first @topic"},
        {"@contents A\n", "1: @contents before the first @topic"},
        {"@topic A\n@contents A\n@title x\n", "3: unknown directive @title"},
        {"@topic A\n@contents A\n@topic A\n@keyword k\n", "3: link target A already named on line 1"},
        {"@topic A\n@contents A\n@target\n", "3: a link target needs a name"},
        {"@topic A\n@contents A\nsee {lnkB}\n", "3: link to B, which no topic names"},
        {"@topic A\n@contents A\n{fnt!\n", "3: markup without its closing brace"},
        {"@topic A\n@contents A\n{bold}\n", "3: unknown markup {bold}"},
        {"@topic A\nno title\n", "1: topic A has neither @contents nor @keyword"},
        {"@topic A\n@keyword\n", "2: @keyword needs a text"},
        {"@topic A}\n@contents A\n", "1: a link target name cannot hold '}'"},
    };
    // A refused source returns false, and the listed error, prefixed with its line number, must be
    // among those reported.
    for (auto [source, error] : sources) {
        std::vector<HelpTopic> topics;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseHelpSource(source, topics, errors)) << source;
        EXPECT_NE(std::find(errors.begin(), errors.end(), error), errors.end()) << source << "\n"
                                                                              << ::testing::PrintToString(errors);
    }
    std::vector<HelpTopic> topics;
    std::vector<std::string> errors;
    // A 2000-character text line is refused.
    std::string longLine = "@topic A\n@contents A\n" + std::string(2000, 'x') + "\n";
    EXPECT_FALSE(ParseHelpSource(longLine, topics, errors));
    // CR LF endings are accepted and the blank lines around a text are dropped, while the blanks
    // inside a line are kept.
    EXPECT_TRUE(ParseHelpSource("@topic A\r\n@contents A\r\n\r\n  text  \r\n\r\n", topics, errors));
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].text, "  text  ");
}

TEST(HelpTool, WritesNothingForABadSource)
{
    fs::path dir = fs::temp_directory_path() / ("helpc_test." + std::to_string(getpid()));
    fs::create_directories(dir);
    WriteFile((dir / "bad.txt").string(), "@topic A\nsee {lnkB}\n");
    // Runs the tool through the shell with its error output sent to a file.
    std::string command = std::string(ORTEL_HELPC) + " " + (dir / "bad.txt").string() + " " +
                          (dir / "out.hlp").string() + " 2>" + (dir / "err").string();
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // A refused source must leave no output file; errors carry the source file name and line.
    EXPECT_FALSE(fs::exists(dir / "out.hlp"));
    std::string err = ReadFile((dir / "err").string());
    EXPECT_NE(err.find("bad.txt:2: link to B, which no topic names"), std::string::npos) << err;
    EXPECT_NE(err.find("bad.txt:1: topic A has neither"), std::string::npos) << err;
    // Only bad.txt and err remain, so the tool leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary left
    fs::remove_all(dir);
}

}  // namespace

// The line source and the description reader in-process: what the probe's
// goldens cannot show (positions, stepping back, block boundaries).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/descreader.h"
#include "config/fields/keywords.h"
#include "tests/support/program_state.h"
#include "tests/unit/field_keywords.h"
#include "util/linesource.h"
#include "util/settings.h"

namespace {

// An unnamed temporary file holding text, positioned at its start.
std::unique_ptr<std::FILE, int (*)(std::FILE*)> TempFile(const std::string& text)
{
    // The write leaves the position at the end of the text, so the rewind is needed for the line
    // source to read from offset 0; fclose as the deleter closes the file, and with it the unnamed
    // file, when the pointer dies.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    std::fwrite(text.data(), 1, text.size(), file.get());
    std::rewind(file.get());
    return file;
}

// One expected line: its text without the line end, and the byte offset of its first character in
// the whole text.
struct Line {
    std::string text;
    long start;
};

// What a plain reader of the text would hand out, with start offsets.
std::vector<Line> Reference(const std::string& text)
{
    // Splits at each LF only. For "a\nb\n" this gives "a" at 0 and "b" at 2, and no empty line
    // after the final newline; an empty text gives no lines at all.
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(pos, end - pos);
        // Only a CR right before the LF, or at the very end, is dropped, so "lone\rcarriage return
        // inside" keeps its inner CR.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back({line, static_cast<long>(pos)});
        // With no newline left, jump to the end so the loop stops after this last, unterminated
        // line.
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    return lines;
}

TEST(LineSource, HandsOutWholeLinesWithTheirOffsetsAcrossBlocks)
{
    // Far longer than any block tried, so one line must be put together from many refills; the
    // last text also ends in it without a newline.
    const std::string huge(200000, 'h');
    const std::string texts[] = {
        "",
        "one line without end",
        "a\nb\n",
        "crlf\r\nlines\r\n\r\nlast\r",
        "lone\rcarriage return inside\n",
        "\n\n\n",
        "short\n" + huge + "\nafter the long one\n" + huge,
    };
    // A 16-byte block makes almost every line cross a block boundary; the larger ones check the
    // same results when few or no refills happen.
    for (std::size_t block : {std::size_t{16}, std::size_t{4096}, LineSource::DefaultBlock}) {
        for (const std::string& text : texts) {
            auto file = TempFile(text);
            LineSource source(file.get(), block);
            std::vector<Line> want = Reference(text);
            std::size_t i = 0;
            // Taken before each Next, so it is the offset of the line about to be handed out.
            long start = source.Tell();
            std::string line;
            bool atEof = false;
            // The second argument reports whether this line was ended by the end of the file
            // rather than by a newline.
            while (source.Next(line, &atEof)) {
                ASSERT_LT(i, want.size()) << "block " << block;
                EXPECT_EQ(line, want[i].text) << "block " << block << " line " << i;
                EXPECT_EQ(start, want[i].start) << "block " << block << " line " << i;
                // Only a last line without its newline runs into the end.
                EXPECT_EQ(atEof, i + 1 == want.size() && text.back() != '\n') << "line " << i;
                ++i;
                start = source.Tell();
            }
            EXPECT_EQ(i, want.size()) << "block " << block;
            // Also true for texts that end in a newline, because the final failing Next sets it.
            EXPECT_TRUE(atEof);
            EXPECT_TRUE(source.AtEnd());
            EXPECT_EQ(source.Tell(), static_cast<long>(text.size()));
        }
    }
}

TEST(LineSource, SeeksBackInsideAndOutsideItsBuffer)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    auto file = TempFile(text);
    LineSource source(file.get(), 16);
    std::string line;
    for (int i = 0; i < 50; ++i)
        source.Next(line);
    long at50 = source.Tell();
    source.Next(line);
    EXPECT_EQ(line, "line 50");
    ASSERT_TRUE(source.Seek(at50));  // inside the buffer
    source.Next(line);
    EXPECT_EQ(line, "line 50");
    ASSERT_TRUE(source.Seek(0));  // long gone from a 16-byte block
    source.Next(line);
    EXPECT_EQ(line, "line 0");
    ASSERT_TRUE(source.Seek(static_cast<long>(text.size())));
    EXPECT_FALSE(source.Next(line));
}

// The source does not rewind: "skipped\n" is 8 bytes, so the first Tell is 8, and after "first\n"
// (6 bytes) it is 14.
TEST(LineSource, CountsOffsetsFromWhereTheFileStood)
{
    auto file = TempFile("skipped\nfirst\nsecond\n");
    std::fseek(file.get(), 8, SEEK_SET);
    LineSource source(file.get());
    std::string line;
    EXPECT_EQ(source.Tell(), 8);
    source.Next(line);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(source.Tell(), 14);
}

// ---- The description reader -------------------------------------------------------

struct Reader {
    // The arguments after the reader are the hex-id flag, the feature word and the hardware mask,
    // as the init test below shows; the file to read is set after init.
    explicit Reader(const std::string& text, int feature = 0) : file(TempFile(text))
    {
        InitDescReader(reader, 0, feature, 0);
        reader.File = file.get();
    }
    // The return value is dropped; at the end of the text the line comes back as "END".
    std::string Next()
    {
        std::string line;
        ReadDescLine(reader, line);
        return line;
    }
    // Declared before reader, so the file is opened first and closed only after reader is gone,
    // keeping reader.File valid for the reader's whole life.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file;
    DescReader reader;
};

TEST(DescReader, PushingBackEndStaysAtTheEnd)
{
    // A text with a final newline, one without, and an empty one all end the same way.
    for (const char* text : {"A\n", "A", ""}) {
        Reader r(text);
        std::string line;
        while (ReadDescLine(r.reader, line)) {
        }
        EXPECT_EQ(line, "END");
        EXPECT_TRUE(r.reader.AtEnd());
        // Pushes back the END line, but the reads after it still fail and still give "END".
        EXPECT_TRUE(IsBlockKeyword(r.reader, "END"));
        EXPECT_FALSE(ReadDescLine(r.reader, line)) << "after \"" << text << "\": " << line;
        EXPECT_EQ(line, "END");
        EXPECT_FALSE(ReadDescLine(r.reader, line));
    }
}

TEST(DescReader, ABlockKeywordComesBackOnTheNextRead)
{
    Reader r("feature_mask 0x10\nhidden\nfeature_mask\nSECTION one\nattr\nTABLE 1.2\nlast");
    EXPECT_EQ(r.Next(), "SECTION one");
    EXPECT_EQ(r.reader.LinePos, 38);
    EXPECT_EQ(r.reader.LineNo, 4);
    // A true answer pushes back the line just read, so the next read hands it out again.
    EXPECT_TRUE(IsBlockKeyword(r.reader, "SECTION"));
    EXPECT_EQ(r.Next(), "SECTION one");
    EXPECT_EQ(r.Next(), "attr");
    EXPECT_FALSE(IsBlockKeyword(r.reader, "attr"));
    EXPECT_EQ(r.Next(), "TABLE 1.2");
    EXPECT_EQ(r.Next(), "last");  // the last line, without its newline
    // The pushback repeats whatever line was read last, here "last", whichever keyword is asked
    // about.
    EXPECT_TRUE(IsBlockKeyword(r.reader, "TABLE"));
    EXPECT_EQ(r.Next(), "last");
    EXPECT_EQ(r.Next(), "END");
}

// Keywords match whole words without regard to case ("cut", "groupbox"); longer or shorter words
// such as "ENDE", "TABLES" or "ON" do not match, and some words are block keywords only in the
// wizard set.
TEST(DescReader, BlockKeywords)
{
    struct Case {
        const char* keyword;
        bool description;
        bool wizard;
    } cases[] = {
        {"CAT", true, true},          {"cut", true, true},
        {"CPY", false, true},         {"DEL", true, true},
        {"END", true, true},          {"ENDE", false, false},
        {"ENTRYFIELD_IPADDR", true, true}, {"ENTRYFIELD", false, false},
        {"GROUP", true, true},        {"groupbox", true, true},
        {"INIT_DATA", true, true},    {"NUMERIC_SLIDER", true, true},
        {"ONOFF_SWITCH", true, true}, {"ON_NEXT", true, true},
        {"ON", false, false},         {"READONLY_TEXT", true, true},
        {"SEPARATOR", true, true},    {"SELECTION_LIST", true, true},
        {"STATIC_TEXT", true, true},  {"STATIC_ICON", false, true},
        {"STATIC_TABLE_MENU", false, false},
        {"SECTION", true, true},      {"SECTION_PLUGIN", true, true},
        {"SKIP_WHEN", true, true},    {"SET", true, true},
        {"SETUP", false, false},      {"TABLE", true, true},
        {"TABLES", false, false},     {"VERSION", true, true},
        {"WIZARD", true, true},       {"MODULE", false, false},
        {"MULTICFG", false, false},   {"USES_TABLE", false, false},
        {"FEATURES", false, false},   {"ALIAS", false, false},
        {"", false, false},           {"x", false, false},
    };
    for (const Case& c : cases) {
        for (bool wizard : {false, true}) {
            Reader r("one\ntwo\n");
            // Switches the reader between the description and the wizard keyword sets.
            r.reader.WizardKeywords = wizard;
            EXPECT_EQ(r.Next(), "one");
            bool want = wizard ? c.wizard : c.description;
            EXPECT_EQ(IsBlockKeyword(r.reader, c.keyword), want) << c.keyword << (wizard ? " in a wizard" : "");
            // A block keyword repeats "one"; any other word lets the read move on to "two".
            EXPECT_EQ(r.Next(), want ? "one" : "two") << c.keyword;
        }
    }
}

// Every field keyword ends the block before it, in the grammars that know
// it, and only those know it.
TEST(DescReader, FieldKeywordsStartBlocks)
{
    for (const KnownFieldKeyword& kind : kKnownFieldKeywords) {
        const std::string keyword(kind.keyword);
        for (bool wizard : {false, true}) {
            // A wizard-only keyword must be unknown to the description grammar and must not end a
            // block there.
            const bool known = !kind.wizardOnly || wizard;
            const FieldGrammar grammar = wizard ? FieldGrammar::Wizard : FieldGrammar::Description;
            const FieldKeyword* found = FindFieldKeyword(keyword, grammar);
            EXPECT_EQ(found != nullptr, known) << keyword;
            if (found) {
                EXPECT_EQ(found->keyword, kind.keyword);
            }
            Reader r("one\ntwo\n");
            r.reader.WizardKeywords = wizard;
            EXPECT_EQ(r.Next(), "one");
            EXPECT_EQ(IsBlockKeyword(r.reader, keyword), known) << keyword << (wizard ? " in a wizard" : "");
        }
    }
    // The lookup ignores case, and the description grammar maps selection_buttons to a radio
    // field.
    EXPECT_EQ(FindFieldKeyword("selection_buttons", FieldGrammar::Description)->type, CfgRadioField);
    EXPECT_EQ(FindFieldKeyword("SELECTION", FieldGrammar::Wizard), nullptr);
}

using DescReaderLevel = ProgramStateTest;

TEST_F(DescReaderLevel, UserLevelIsTakenWhenTheReaderIsPrepared)
{
    ProgramSettings().UserLevel = 1;
    // The user level is read while the reader is built; setting it back to 0 afterwards changes
    // nothing, so "expert" still comes out.
    Reader r("config_mode 2\nexpert\nconfig_mode 1\nsimple\n");
    ProgramSettings().UserLevel = 0;
    EXPECT_EQ(r.Next(), "expert");
    EXPECT_EQ(r.Next(), "END");  // the empty last line is a simple-level line too
}

TEST(DescReader, InitClearsWhatAnEarlierPassLeft)
{
    Reader r("feature_mask 0x10\nconfig_mode 2\nstringtable English\nstring a b\n");
    // Set by hand so the init below can be seen to clear it.
    r.reader.LastTableMenu = "menu";
    while (r.Next() != "END") {
    }
    // The single "string a b" line left one entry in the string table.
    EXPECT_EQ(r.reader.StrTab.size(), 1u);
    // Clears every mode, mask and table the first pass set, resets the line count, and stores the
    // three new arguments.
    InitDescReader(r.reader, 1, 7, 3);
    EXPECT_EQ(r.reader.FeatureMask, 0);
    EXPECT_EQ(r.reader.ConfigMode, 0);
    EXPECT_EQ(r.reader.StrTabState, 3);
    EXPECT_TRUE(r.reader.StrTab.empty());
    EXPECT_TRUE(r.reader.LastTableMenu.empty());
    EXPECT_EQ(r.reader.LineNo, 0);
    EXPECT_EQ(r.reader.HexIds, 1);
    EXPECT_EQ(r.reader.FeatureWord, 7);
    EXPECT_EQ(r.reader.HwMask, 3);
}

TEST(DescReader, SeekStartsAgainAtABodyOffset)
{
    Reader r("WIZARD a\nbody 1\nbody 2\n");
    EXPECT_EQ(r.Next(), "WIZARD a");
    // The offset just past the WIZARD line, that is 9, where "body 1" begins.
    long body = r.reader.Source().Tell();
    EXPECT_EQ(r.Next(), "body 1");
    while (r.Next() != "END") {
    }
    // Seeking back clears the end state, so reading can start again inside the body after END was
    // reached.
    ASSERT_TRUE(r.reader.Seek(body));
    EXPECT_FALSE(r.reader.AtEnd());
    EXPECT_EQ(r.Next(), "body 1");
}

}  // namespace

// The PostScript writer: statements byte for byte, page breaks, tables,
// pictures the right way round (rendered by Ghostscript), whole documents
// checked by tests/ps-check.sh, and write errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/print.h"
#include "tests/support/program_state.h"
#include "tests/unit/run_command.h"
#include "device/listfile.h"
#include "util/pixmaps.h"
#include "util/resources.h"
#include "util/settings.h"

namespace fs = std::filesystem;

namespace {

const std::string Data = ORTEL_TEST_DATA;

void LoadTexts()
{
    // The static initialiser loads the resources once per process, and later calls only recheck
    // the stored result.
    static bool loaded = LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    ASSERT_TRUE(loaded);
}

// A context that writes into memory.
class Memory {
public:
    // open_memstream grows buffer_ and size_ as output is written. The fixed clock keeps dated
    // output the same on every run, and Y starts at 700.
    Memory()
    {
        LoadTexts();
        context.Out = open_memstream(&buffer_, &size_);
        context.Clock = [] { return std::time_t{1797249600}; };  // a fixed moment
        context.Y = 700;
    }
    ~Memory()
    {
        std::fclose(context.Out);
        std::free(buffer_);
    }
    std::string Text()
    {
        // Flushing makes buffer_ and size_ cover everything written so far.
        std::fflush(context.Out);
        return std::string(buffer_, size_);
    }
    std::string Take()
    {
        // Take hands back the output and then opens a fresh, empty stream, so each check sees only
        // what was written since the last Take.
        std::string text = Text();
        std::fclose(context.Out);
        std::free(buffer_);
        buffer_ = nullptr;
        size_ = 0;
        context.Out = open_memstream(&buffer_, &size_);
        return text;
    }
    PrintContext context;

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search restarts one byte after each hit, so overlapping occurrences are counted too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(PrintStatements, StringsFontsLinesAndText)
{
    Memory m;
    PutPSString(m.context, "\xe4\xf6\xfc (a) \\ \t\x01\x7f~");
    // Bytes above 0x7f and control bytes become three-digit octal escapes (the tab becomes \011).
    // Parentheses and backslash get a backslash, while 0x7f and ~ pass unchanged.
    EXPECT_EQ(m.Take(), "(\\344\\366\\374 \\(a\\) \\\\ \\011\\001\x7f~)");
    SetFont(m.context, true, false, 11);
    // Repeating the current font writes nothing; only a change of weight, slant or size produces a
    // statement.
    SetFont(m.context, true, false, 11);
    SetFont(m.context, true, true, 11);
    SetFont(m.context, false, false, 8);
    EXPECT_EQ(m.Take(), "/Helvetica-Bold8 findfont 11 scalefont setfont\n"
                        "/Helvetica-BoldOblique8 findfont 11 scalefont setfont\n"
                        "/Helvetica8 findfont 8 scalefont setfont\n");
    // Width 1 writes nothing, because the fresh context already counts as width 1, and the
    // repeated 2 writes nothing either.
    SetLineWidth(m.context, 1);
    SetLineWidth(m.context, 2);
    SetLineWidth(m.context, 2);
    EXPECT_EQ(m.Take(), "2 sl\n");
    ShowText(m.context, "left", 98, 700);
    // A negative x right-aligns the text: its string width is subtracted from 565.
    ShowText(m.context, "right", -565, 68);
    EXPECT_EQ(m.Take(), "(left) 98 700 to\n(right) dup stringwidth pop 565 exch sub 68 to\n");
}

TEST(PrintStatements, FitAspect)
{
    struct Case {
        int x1, y1, x2, y2;
        int result;
        int wantX1, wantY1, wantX2, wantY2;
    } cases[] = {
        {498, 42, -1, 62, 528, 498, 42, 528, 62},   // 30 x 20 picture, 20 high: 30 wide
        {-1, 732, 562, 770, 477, 477, 732, 562, 770},  // 45 x 20: 85 wide
        {0, -1, 60, 100, 60, 0, 60, 60, 100},
        {0, 0, 60, -1, 40, 0, 0, 60, 40},
        {1, 2, 3, 4, -1, 1, 2, 3, 4},
    };
    for (const Case& c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        // The picture is 45 x 20 when x1 is missing, otherwise 30 x 20.
        EXPECT_EQ(FitAspect(c.x1 == -1 ? 45 : 30, 20, x1, y1, x2, y2), c.result) << c.x1 << " " << c.y1;
        EXPECT_EQ(x1, c.wantX1);
        EXPECT_EQ(y1, c.wantY1);
        EXPECT_EQ(x2, c.wantX2);
        EXPECT_EQ(y2, c.wantY2);
    }
}

TEST(PrintLayout, TextLinesAndThePageBreak)
{
    Memory m;
    NewPage(m.context);
    // NewPage leaves Y at 725, ready for the first line.
    EXPECT_EQ(m.context.Y, 725);
    std::string first = m.Take();
    EXPECT_NE(first.find("%%Page: 1 1\nsave\n0 sgry 1 sl\nnp 495 42 mv 56 42 lt 56 742 lt str\n"
                         "0.75 0 1 col 45 750 67 772 rect fill 0 sgry\n"),
              std::string::npos);
    EXPECT_NE(first.find("(Page 1 - Ortelcraft 1.00.0020 - "), std::string::npos);
    EXPECT_NE(first.find("92 772 565 730 rect str\n"), std::string::npos);
    // Only page 1 carries the logo image and the device block.
    EXPECT_EQ(Count(first, "colorimage"), 1);  // the logo of page 1
    EXPECT_EQ(Count(first, "Device type"), 1);

    // 15 mm right of the margin is x 98.
    PrintText(m.context, "a line", 15, 10, 10, false, false);
    // PrintText lowers Y by 20 first (725 to 705) and then draws at the new Y.
    EXPECT_EQ(m.context.Y, 705);
    EXPECT_NE(m.Take().find("(a line) 98 705 to\n"), std::string::npos);

    // A line fits while y - 20 is at least 72.
    m.context.Y = 92;
    PrintText(m.context, "still here", 0, 10, 10, false, false);
    EXPECT_EQ(m.context.Y, 72);
    EXPECT_EQ(m.Take().find("%%Page:"), std::string::npos);
    // 72 - 20 = 52 is below 72, so the page breaks first. The note goes at the bottom right, the
    // page is closed, and the line starts the new page at 705 on the left margin, x 56.
    PrintText(m.context, "next page", 0, 10, 10, false, false);
    std::string broke = m.Take();
    const std::size_t note = broke.find("(continued on the next page) dup stringwidth pop 565 exch sub 68 to\n");
    ASSERT_NE(note, std::string::npos);
    EXPECT_LT(note, broke.find("showpage\nrestore\n%%Page: 2 2\n"));
    EXPECT_NE(broke.find("(next page) 56 705 to\n"), std::string::npos);
    EXPECT_EQ(Count(broke, "colorimage"), 0);  // only page 1 has the logo
    EXPECT_EQ(Count(broke, "Device type"), 0);
    EXPECT_NE(broke.find("(Page 2 - "), std::string::npos);
}

TEST(PrintLayout, TablesAcrossABreak)
{
    // repeat decides whether the header row is printed again at the top of every page.
    for (bool repeat : {true, false}) {
        Memory m;
        NewPage(m.context);
        m.Take();
        std::vector<std::string> cells = {"Name", "Value"};
        // Cells are in row order: the header, then 60 rows of two cells each, 122 in all.
        for (int r = 1; r <= 60; ++r) {
            cells.push_back("row " + std::to_string(r));
            cells.push_back(std::to_string(r * r));
        }
        PrintTable(m.context, cells, "Table", 2, 61, 10, 10, 10, false, false, repeat);
        std::string text = m.Take();
        EXPECT_GE(m.context.Pages, 2);
        // The escaped title "(Table)" appears once on each page after the first.
        EXPECT_EQ(Count(text, "(\\(Table\\))"), m.context.Pages - 1) << repeat;
        // The header cells: in every width computation, and printed once a
        // page (repeat) or once.
        const int widthRuns = m.context.Pages;
        EXPECT_EQ(Count(text, "(Name) tw0 3 add"), repeat ? m.context.Pages : 1) << repeat;
        EXPECT_EQ(Count(text, "(Name) strmax"), widthRuns) << repeat;
        EXPECT_EQ(Count(text, "(row 60) tw0 3 add"), 1);
        // The width column is worked out from the header cell, then each row below it.
        EXPECT_NE(text.find("/tw0 84 def\n0\n(Name) strmax\n(row 1) strmax\n"), std::string::npos);
    }
}

// ---- Whole documents -------------------------------------------------------------------------

class LibDir {
public:
    // Makes an empty scratch folder, copies the given files into it and points LibPath there. The
    // destructor deletes the folder but does not reset LibPath.
    explicit LibDir(const std::vector<std::string>& files)
    {
        char pattern[] = "/tmp/ortel-printlibXXXXXX";
        dir_ = mkdtemp(pattern);
        for (const std::string& f : files)
            fs::copy_file(f, dir_ + "/" + fs::path(f).filename().string());
        ProgramSettings().LibPath = dir_;
    }
    ~LibDir() { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

std::string Shell(const std::string& command, int* status = nullptr)
{
    // Returns the command's output and, if asked, its exit status.
    CommandRun run = RunShell(command);
    if (status)
        *status = run.status;
    return run.out;
}

// Writes a whole printout for fixed device details into file. The return is PrintConfiguration's
// error text, which is empty on success.
std::string Document(const std::string& description, const SNMPNode* config, const std::string& file)
{
    LoadTexts();
    LibDir lib({description});
    PrintContext context;
    context.Out = std::fopen(file.c_str(), "w");
    context.Clock = [] { return std::time_t{1797249600}; };
    context.DeviceType = "ORTEL R4100";
    context.FirmVersion = "4.21";
    context.DeviceName = "gw-berlin";
    context.Config = config;
    context.FeatureWord = 0x12;
    std::string error = PrintConfiguration(context);
    std::fclose(context.Out);
    return error;
}

// The documents point LIBPATH at a scratch folder; the settings start and
// end as a fresh start leaves them.
class PrintDocument : public ProgramStateTest {};

TEST_F(PrintDocument, AConfigurationWithoutPrintedFieldsIsOneFramedPage)
{
    char desc[] = "/tmp/ortel-emptyXXXXXX.DSC";
    // The 4 keeps the ".DSC" ending fixed while mkstemps fills in the X's. The descriptor is
    // closed at once, because the file is written again by name.
    close(mkstemps(desc, 4));
    std::ofstream(desc) << "VERSION \"ORTEL R4100 4.2\"\n";
    const std::string doc = std::string(desc) + ".ps";
    ASSERT_EQ(Document(desc, nullptr, doc), "");
    int status = -1;
    std::string failures = Shell(std::string(ORTEL_PS_CHECK) + " " + doc + " --text 'Configuration of gw-berlin'" +
                                     " --text 'Page 1' --pixel '56,81=191,0,255'",
                                 &status);
    EXPECT_EQ(status, 0) << failures;
    // A description with only a VERSION line prints on exactly one page.
    EXPECT_EQ(Count(Shell("cat " + doc), "%%Page:"), 1);
    std::remove(desc);
    std::remove(doc.c_str());
}

TEST_F(PrintDocument, ManyFieldsRunOverSeveralPages)
{
    char desc[] = "/tmp/ortel-manyXXXXXX.DSC";
    close(mkstemps(desc, 4));
    {
        std::ofstream out(desc);
        // The section name holds a single Latin-1 byte; the check below looks for the same letter
        // in UTF-8.
        out << "VERSION \"ORTEL R4100 4.2\"\nSECTION \"S\xe4tze (1)\", Klasse\n";
        // 120 sliders are enough to run onto a third page, which the check expects along with the
        // continuation note.
        for (int i = 1; i <= 120; ++i)
            out << "NUMERIC_SLIDER 1." << i << "\nDESCRIPTION \"Slider " << i << "\"\nDEFAULT_VALUE " << i << "\n\n";
    }
    const std::string doc = std::string(desc) + ".ps";
    ASSERT_EQ(Document(desc, nullptr, doc), "");
    // The screenshot folder must exist before --png writes into it.
    fs::create_directories(ORTEL_SCREENSHOTS);
    int status = -1;
    std::string failures = Shell(std::string(ORTEL_PS_CHECK) + " " + doc + " --text 'Klasse - S\xc3\xa4tze (1)'" +
                                     " --text 'Slider 120: 120' --text 'continued on the next page' --text 'Page 3'" +
                                     " --png " + ORTEL_SCREENSHOTS + "/printout-many-page1.png",
                                 &status);
    EXPECT_EQ(status, 0) << failures;
    std::remove(desc);
    std::remove(doc.c_str());
}

TEST_F(PrintDocument, NoDescriptionWritesNothing)
{
    LoadTexts();
    // With an empty library folder no description is found. The error names the type, the firmware
    // version and the folder, and the output file stays empty.
    LibDir lib({});
    char path[] = "/tmp/ortel-nodescXXXXXX";
    close(mkstemp(path));
    PrintContext context;
    context.Out = std::fopen(path, "w");
    context.DeviceType = "NONE";
    context.FirmVersion = "1.0";
    EXPECT_EQ(PrintConfiguration(context),
              "No description file for NONE, firmware version 1.0.\nLibrary folder searched: " +
                  ProgramSettings().LibPath);
    std::fclose(context.Out);
    EXPECT_EQ(fs::file_size(path), 0u);
    std::remove(path);
}

TEST_F(PrintDocument, AWriteErrorIsReported)
{
    char desc[] = "/tmp/ortel-fullXXXXXX.DSC";
    close(mkstemps(desc, 4));
    std::ofstream(desc) << "VERSION \"ORTEL R4100 4.2\"\n";
    LoadTexts();
    LibDir lib({desc});
    PrintContext context;
    // Every write to /dev/full fails, so PrintConfiguration must return text containing "write
    // error".
    context.Out = std::fopen("/dev/full", "w");
    ASSERT_NE(context.Out, nullptr);
    context.DeviceType = "ORTEL R4100";
    context.FirmVersion = "4.21";
    EXPECT_NE(PrintConfiguration(context).find("write error"), std::string::npos);
    std::fclose(context.Out);
    std::remove(desc);
}

// ---- Pictures the right way round -------------------------------------------------------------

// Renders a page that holds only the picture, filling it, and compares the
// pixels with the picture's own.
TEST(PrintPictures, BitmapAndPixmapAreNotMirrored)
{
    LoadTexts();
    for (bool colour : {false, true}) {
        // Picture 27 is a colour XPM and 23 a one-bit XBM, so both drawing paths are tried.
        const int picture = colour ? 27 : 23;
        int w = 0, h = 0;
        const unsigned char* bits = GetBitmapData(picture, w, h);
        const char* const* xpm = GetXpmData(picture);
        int colours = 0;
        if (colour)
            ASSERT_EQ(std::sscanf(xpm[0], "%d %d %d", &w, &h, &colours), 3);
        else
            ASSERT_NE(bits, nullptr);
        char path[] = "/tmp/ortel-pictureXXXXXX";
        close(mkstemp(path));
        PrintContext context;
        context.Out = std::fopen(path, "w");
        // One point a pixel, from the page's lower left corner.
        if (colour)
            PutPixmap(context, picture, 0, 0, w, h);
        else
            PutBitmap(context, picture, 0, 0, w, h);
        context.Write("showpage\n");
        std::fclose(context.Out);
        const std::string ppm = std::string(path) + ".ppm";
        // At 72 dpi on a page of w by h points, Ghostscript gives one output pixel per picture
        // pixel, with PPM row 0 at the top, as in the picture data.
        Shell("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 -dDEVICEWIDTHPOINTS=" + std::to_string(w) +
              " -dDEVICEHEIGHTPOINTS=" + std::to_string(h) + " -sOutputFile=" + ppm + " " + path);
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int pw = 0, ph = 0, max = 0;
        in >> magic >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
        }
        in >> pw >> ph >> max;
        in.get();
        ASSERT_EQ(pw, w);
        ASSERT_EQ(ph, h);
        std::vector<unsigned char> rgb(static_cast<std::size_t>(3 * w * h));
        in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        int checked = 0, wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &rgb[static_cast<std::size_t>(3 * (y * w + x))];
                if (colour) {
                    // Only pixels whose key gives an exact colour are compared.
                    const char key = xpm[1 + colours + y][x];
                    for (int c = 0; c < colours; ++c) {
                        const char* line = xpm[1 + c];
                        // Only colour lines with a "c #" value of at least six hex digits are
                        // used; None and symbolic colours are skipped.
                        const char* hash = std::strstr(line + 1, "c #");
                        if (line[0] != key || !hash || std::strlen(hash + 3) < 6)
                            continue;
                        unsigned r = 0, g = 0, b = 0;
                        if (std::sscanf(hash + 3, "%2x%2x%2x", &r, &g, &b) != 3)
                            continue;
                        ++checked;
                        // Red and blue must each be within 2 of the picture's value; green is not
                        // compared.
                        wrong += std::abs(p[0] - static_cast<int>(r)) > 2 || std::abs(p[2] - static_cast<int>(b)) > 2;
                    }
                } else {
                    const int rowBytes = (w + 7) / 8;
                    // Bits are taken low bit first within each byte. A set bit must render dark
                    // (red at most 64), and a clear bit light (red at least 192).
                    const bool set = bits[y * rowBytes + x / 8] & (1 << (x % 8));
                    ++checked;
                    wrong += set ? p[0] > 64 : p[0] < 192;
                }
            }
        EXPECT_GT(checked, w * h / 4) << picture;
        // At least a quarter of the pixels must have been compared, and fewer than checked / 50 +
        // 1 may be wrong. For example, 1000 compared pixels allow 20 wrong.
        EXPECT_LT(wrong, checked / 50 + 1) << picture << ": " << wrong << " of " << checked;
        std::remove(path);
        std::remove(ppm.c_str());
    }
}

}  // namespace

/*
 * Turns a configuration into one PostScript document: PrintConfiguration builds the device's
 * configuration dialog, writes the header and prolog, opens the first page, and lets every field
 * of every class, section and group print itself through PrintText and PrintTable. All output goes
 * through PrintContext, which also keeps the page count, the current baseline Y and the last font
 * and line width, so unchanged settings are not written again. Each page sits between save and
 * restore. CheckPageBreak closes a full page and NewPage draws the next frame, resetting the
 * cached font because restore drops the page's graphics state.
 */
#include "config/print.h"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstring>

#include "config/catalog.h"
#include "config/dialog.h"
#include "util/format_check.h"
#include "util/items.h"
#include "util/pixmaps.h"
#include "util/resources.h"

namespace {

// 72 points per inch over 25.4 mm per inch.
constexpr double kPointsPerMm = 2.8346;

// A fraction in the form "%f" gives, whatever the locale says of commas.
std::string Fixed6(double value)
{
    char buffer[64];
    // to_chars never uses the locale, so the decimal point is always a dot, which PostScript
    // needs.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

int MmToX(const PrintContext& c, double mm)
{
    // Truncates, e.g. 5 mm gives 56 + int(14.173) = 70 with the default margin.
    return c.LeftMargin + static_cast<int>(mm * kPointsPerMm);
}

// Short procedure names keep the output small; the last entries build a font copy whose encoding
// adds the listed accented letters, used by WriteDocumentHeader.
const char* const kProlog[] = {
    "/np { newpath } def\n",
    "/mv { moveto } def\n",
    "/lt { lineto } def\n",
    "/str { stroke } def\n",
    "/cp { closepath } def\n",
    "/dup2 { 2 copy } def\n",
    "/col { setrgbcolor } def\n",
    "/sgry { setgray } def\n",
    "/sl { setlinewidth } def\n",
    "/line { np mv lt str } def\n",
    "/rect { np dup2 mv 4 1 roll dup2 exch lt pop dup2 lt pop exch lt cp } def\n",
    "/to { np mv show } def\n",
    "/strmax { stringwidth pop dup2 exch gt {exch} if pop } def\n",
    "/tgifreencsmalldict 12 dict def\n",
    "/tgifReEncodeSmall {\n"
    "  tgifreencsmalldict begin\n"
    "    /newcodesandnames exch def\n"
    "    /newfontname exch def\n"
    "    /basefontname exch def\n"
    "    /basefontdict basefontname findfont def\n"
    "    /newfont basefontdict maxlength dict def\n"
    "    basefontdict {\n"
    "      exch dup /FID ne {\n"
    "        dup /Encoding eq {\n"
    "          exch dup length array copy newfont 3 1 roll put\n"
    "        } {\n"
    "          exch newfont 3 1 roll put\n"
    "        } ifelse\n"
    "      } { pop pop } ifelse\n"
    "    } forall\n"
    "    newfont /FontName newfontname put\n"
    "    newcodesandnames aload pop\n"
    "    newcodesandnames length 2 idiv {\n"
    "      newfont /Encoding get 3 1 roll put\n"
    "    } repeat\n"
    "    newfontname newfont definefont pop\n"
    "  end\n"
    "} def\n",
    "/umlauts [\n"
    "  8#304 /Adieresis 8#326 /Odieresis 8#334 /Udieresis 8#337 /germandbls\n"
    "  8#344 /adieresis 8#366 /odieresis 8#374 /udieresis 8#351 /eacute\n"
    "  8#340 /agrave 8#350 /egrave 8#354 /igrave 8#362 /ograve\n"
    "  8#371 /ugrave 8#352 /ecirc 8#356 /icirc 8#373 /ucirc\n"
    "] def\n",
};

unsigned char ReverseBits(unsigned char b)
{
    // Swaps nibbles, then bit pairs, then single bits, reversing the byte: 0x01 becomes 0x80, 0x0e
    // becomes 0x70.
    b = static_cast<unsigned char>((b & 0xf0) >> 4 | (b & 0x0f) << 4);
    b = static_cast<unsigned char>((b & 0xcc) >> 2 | (b & 0x33) << 2);
    return static_cast<unsigned char>((b & 0xaa) >> 1 | (b & 0x55) << 1);
}

// The colour of an XPM colour line ("k c #rrggbb"): 3, 6, 9 or 12 digits;
// white for a colour without an RGB value ("None", a name).
std::string XpmColour(const char* line)
{
    // The search starts after the one-character pixel key in the first column.
    const char* c = std::strstr(line + 1, "c #");
    if (!c)
        return "ffffff";
    c += 3;
    std::size_t n = 0;
    // Counts the hex digits after "c #"; the count decides how many digits make one channel.
    while (HexDigitValue(c[n]) >= 0)
        ++n;
    if (n != 3 && n != 6 && n != 9 && n != 12)
        return "ffffff";
    // Each channel takes only its first two digits, e.g. "#ffff80800000" (group 4) gives "ff8000",
    // and "#f80" (group 1) gives "f08000", the one digit times 16.
    const std::size_t group = n / 3;
    char out[7];
    for (int i = 0; i < 3; ++i) {
        const char* g = c + i * group;
        int value = group == 1 ? HexDigitValue(g[0]) * 16 : HexDigitValue(g[0]) * 16 + HexDigitValue(g[1]);
        std::snprintf(out + 2 * i, 3, "%02x", value);
    }
    return std::string(out, 6);
}

}  // namespace

// ---- The context -------------------------------------------------------------------------

void PrintContext::Write(std::string_view text)
{
    // A missing stream or empty text writes nothing; errors are only seen later through Failed.
    if (Out && !text.empty())
        std::fwrite(text.data(), 1, text.size(), Out);
}

void PrintContext::Writef(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (Out)
        std::vfprintf(Out, format, args);
    va_end(args);
}

bool PrintContext::Failed() const
{
    // The flush makes buffered write errors visible; no stream at all also counts as failed.
    return !Out || std::fflush(Out) != 0 || std::ferror(Out);
}

std::string PrintContext::Now() const
{
    // Clock can be replaced, e.g. to get a fixed date; without it the system time is used.
    std::time_t now = Clock ? Clock() : std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char buffer[64];
    if (!asctime_r(&tm, buffer))
        return {};
    std::string text = buffer;
    // asctime_r ends its text with a newline, removed so the date fits in a line of output.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// ---- Statements -----------------------------------------------------------------------------

static std::string GetFontName(const PrintContext& context, bool bold, bool oblique)
{
    if (bold && oblique)
        return context.FontFamily + "-BoldOblique";
    if (bold)
        return context.FontFamily + "-Bold";
    if (oblique)
        return context.FontFamily + "-Oblique";
    return context.FontFamily;
}

void SetFont(PrintContext& context, bool bold, bool oblique, int size)
{
    // Skipped when nothing changed; NewPage sets FontSize to -1 so the first call on a page always
    // writes.
    if (context.FontSize == size && context.Bold == bold && context.Oblique == oblique)
        return;
    // The "8" suffix names the re-encoded copy made in WriteDocumentHeader, e.g. Helvetica-Bold8.
    context.Writef("/%s8 findfont %d scalefont setfont\n", GetFontName(context, bold, oblique).c_str(), size);
    context.FontSize = size;
    context.Bold = bold;
    context.Oblique = oblique;
}

void SetLineWidth(PrintContext& context, int width)
{
    if (context.LineWidth == width)
        return;
    context.Writef("%d sl\n", width);
    context.LineWidth = width;
}

void PutPSString(PrintContext& context, std::string_view text)
{
    std::string out = "(";
    for (unsigned char c : text) {
        // Printable ASCII stays literal, with (, ) and backslash escaped so the text cannot end
        // the string; any other byte becomes a three-digit octal escape, e.g. 0xe4 becomes \344,
        // so "a(b" is written as (a\(b).
        if (c >= 32 && c <= 127) {
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += static_cast<char>(c);
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    out += ')';
    context.Write(out);
}

void ShowText(PrintContext& context, std::string_view text, int x, int y)
{
    PutPSString(context, text);
    // A negative x makes PostScript subtract the text's width from -x, so with x = -565 the text
    // ends at 565.
    if (x < 0)
        context.Writef(" dup stringwidth pop %d exch sub %d to\n", -x, y);
    else
        context.Writef(" %d %d to\n", x, y);
}

// ---- Pictures ---------------------------------------------------------------------------------

int FitAspect(int width, int height, int& x1, int& y1, int& x2, int& y2)
{
    // Only one coordinate is computed: x1 or x2 first, then y1 or y2. Example: a 40 by 20 picture
    // with x1 = -1, x2 = 100, y1 = 10, y2 = 30 gives w = 20 * 40 / 20 = 40, so x1 = 60 is stored
    // and returned.
    if (width <= 0 || height <= 0)
        return -1;
    if (x1 == -1 || x2 == -1) {
        const int w = (y2 - y1) * width / height;
        if (x1 == -1)
            return x1 = x2 - w;
        return x2 = x1 + w;
    }
    if (y1 == -1 || y2 == -1) {
        const int h = (x2 - x1) * height / width;
        if (y1 == -1)
            return y1 = y2 - h;
        return y2 = y1 + h;
    }
    return -1;
}

namespace {

void ImageHead(PrintContext& context, int x1, int y1, int x2, int y2, int width, int height)
{
    // This save is undone by the restore that ends PutBitmap and PutPixmap, so the translate and
    // scale do not outlast the picture.
    context.Writef("save %d %d translate ", x1, y1);
    // With the identity image matrix one sample is one unit, so the scale makes each pixel (x2 -
    // x1) / width points wide.
    context.Write(Fixed6(static_cast<double>(x2 - x1) / width) + " " + Fixed6(static_cast<double>(y2 - y1) / height) +
                  " scale\n");
}

}  // namespace

int PutBitmap(PrintContext& context, int picture, int x1, int y1, int x2, int y2)
{
    int width = 0, height = 0;
    const unsigned char* bits = GetBitmapData(picture, width, height);
    // Nothing is written for a missing or empty picture.
    if (!bits || width <= 0 || height <= 0)
        return -1;
    const int computed = FitAspect(width, height, x1, y1, x2, y2);
    ImageHead(context, x1, y1, x2, y2, width, height);
    // Rows are padded to whole bytes: a width of 20 gives 3 bytes per row.
    const int rowBytes = (width + 7) / 8;
    context.Writef("/line %d string def\n", rowBytes);
    context.Writef("%d %d 1 [1 0 0 1 0 0]\n", width, height);
    context.Write("{currentfile line readhexstring pop} image\n");
    std::string row;
    // Rows go out from the last to the first, because the identity image matrix puts the first row
    // of data at the bottom of the box.
    for (int y = height - 1; y >= 0; --y) {
        row.clear();
        for (int i = 0; i < rowBytes; ++i) {
            char hex[3];
            // Bitmap data holds the leftmost pixel in the low bit while the image operator reads
            // the high bit first; the inversion makes set bits 0, which it paints black.
            std::snprintf(hex, sizeof hex, "%02x", ReverseBits(static_cast<unsigned char>(~bits[y * rowBytes + i])));
            row += hex;
        }
        row += '\n';
        context.Write(row);
    }
    context.Write("restore\n");
    return computed;
}

int PutPixmap(PrintContext& context, int picture, int x1, int y1, int x2, int y2)
{
    const char* const* xpm = GetXpmData(picture);
    int width = 0, height = 0, colours = 0;
    // The first XPM string holds width, height and colour count; the colour lines follow it, and
    // then the pixel rows.
    if (!xpm || std::sscanf(xpm[0], "%d %d %d", &width, &height, &colours) != 3 || width <= 0 || height <= 0 ||
        colours <= 0)
        return -1;
    // Indexed by the single key character of each colour line, so only one character per pixel is
    // read.
    std::string table[256];
    bool known[256] = {};
    for (int i = 0; i < colours; ++i) {
        const char* line = xpm[1 + i];
        const unsigned char key = static_cast<unsigned char>(line[0]);
        table[key] = XpmColour(line);
        known[key] = true;
    }
    const int computed = FitAspect(width, height, x1, y1, x2, y2);
    ImageHead(context, x1, y1, x2, y2, width, height);
    context.Writef("/line %d string def\n", 3 * width);
    context.Writef("%d %d 8 [1 0 0 1 0 0]\n", width, height);
    context.Write("{currentfile line readhexstring pop} false 3 colorimage\n");
    std::string row;
    for (int y = height - 1; y >= 0; --y) {
        const char* pixels = xpm[1 + colours + y];
        row.clear();
        for (int x = 0; x < width; ++x) {
            const unsigned char key = static_cast<unsigned char>(pixels[x]);
            // A key without a colour line prints black.
            row += known[key] ? table[key] : "000000";
            // The row is broken every 13 pixels (78 hex digits) to keep lines short; a width that
            // is a multiple of 13 already ends on a line break, so none is added below.
            if ((x + 1) % 13 == 0)
                row += '\n';
        }
        if (width % 13 != 0)
            row += '\n';
        context.Write(row);
    }
    context.Write("restore\n");
    return computed;
}

// ---- Pages ------------------------------------------------------------------------------------

void NewPage(PrintContext& context)
{
    const int H = context.PageHeight, W = context.PageWidth;
    ++context.Pages;
    // %%%% gives %% once formatted, so the page comment reads "%%Page: n n".
    context.Writef("%%%%Page: %d %d\n", context.Pages, context.Pages);
    // The save is matched by the restore in CheckPageBreak or the trailer; "1 sl" is why LineWidth
    // is set to 1 here.
    context.Write("save\n0 sgry 1 sl\n");
    context.LineWidth = 1;
    // The page's fonts are set anew after "save".
    context.FontSize = -1;
    context.LeftMargin = 56;
    context.BottomMargin = 42;
    // Draws the rule along the bottom margin and up the left margin.
    context.Writef("np %d %d mv %d %d lt %d %d lt str\n", W - 70, context.BottomMargin, context.LeftMargin,
                   context.BottomMargin, context.LeftMargin, H - 48);
    context.Writef("0.75 0 1 col %d %d %d %d rect fill 0 sgry\n", 45, H - 40, 67, H - 18);
    // The -1 lets FitAspect choose the picture's right edge from its aspect ratio.
    PutBitmap(context, 23, W - 67, 42, -1, 62);
    // Body text keeps 30 points above the bottom margin for the footer: 42 + 30 = 72.
    context.LowestBaseline = context.BottomMargin + 30;
    SetFont(context, false, false, 8);
    char version[256];
    // snprintf truncates a footer text longer than the buffer.
    std::snprintf(version, sizeof version, AppRes.printfootmsg, kPrintVersion);
    ShowText(context, FormatText("%s %d - %s - %s", AppRes.pagename, context.Pages, version, context.Now().c_str()),
             56, 32);
    context.Writef("%d %d %d %d rect str\n", 92, H - 18, W, H - 60);
    SetFont(context, true, false, 11);
    ShowText(context, FormatText(AppRes.printhead1msg, context.DeviceName.c_str()), 97, H - 39);
    // Only the first page shows the device type, firmware version and the colour picture.
    if (context.Pages == 1) {
        SetFont(context, false, false, 10);
        ShowText(context, FormatText(AppRes.printhead2msg, context.DeviceType.c_str(), context.FirmVersion.c_str()), 97,
                 H - 51);
        PutPixmap(context, 27, -1, H - 58, W - 3, H - 20);
    }
    // With the default height the body starts at 790 - 65 = 725.
    context.Y = H - 65;
}

static bool CheckPageBreak(PrintContext& context, int height)
{
    // Example: Y = 80 and height 12 gives 68, below 72, so the page is closed.
    if (context.Y - height >= context.LowestBaseline)
        return false;
    SetFont(context, false, true, 8);
    // The continuation note is right-aligned at the page width, just above the bottom rule.
    ShowText(context, AppRes.printcontmsg, -context.PageWidth, context.BottomMargin + 26);
    // restore ends the save of NewPage for the closed page.
    context.Write("showpage\nrestore\n");
    NewPage(context);
    return true;
}

void PrintText(PrintContext& context, std::string_view text, double xMm, int gap, int size, bool bold, bool oblique)
{
    const int x = MmToX(context, xMm);
    // The break comes before the font is chosen, since NewPage resets the cached font.
    CheckPageBreak(context, size + gap);
    SetFont(context, bold, oblique, size);
    ShowText(context, text, x, context.Y - size - gap);
    // The baseline drops by size plus gap, e.g. 12 + 30 = 42 points for a section heading.
    context.Y -= size + gap;
}

void PrintTable(PrintContext& context, const std::vector<std::string>& cells, std::string_view title, int columns,
                int rows, int gap, double xMm, int size, bool bold, bool oblique, bool repeatHeader)
{
    PrintText(context, title, xMm, gap, size, bold, oblique);
    const int x = MmToX(context, xMm);
    // Makes sure the 5-point space after the title and the table's first rule fit on the same
    // page.
    CheckPageBreak(context, size + 5);
    context.Y -= 5;
    auto cell = [&](int row, int column) -> const std::string& { return cells[static_cast<std::size_t>(row * columns + column)]; };
    // Writes PostScript that computes the column lines tw0 to twN when the page is printed: each
    // column is its widest cell in the current font plus 7 points.
    auto widths = [&] {
        SetFont(context, bold, oblique, size);
        // tw0 is the table's left edge in points.
        context.Writef("/tw0 %d def\n", x);
        for (int i = 0; i < columns; ++i) {
            context.Write("0\n");
            for (int r = 0; r < rows; ++r) {
                PutPSString(context, cell(r, i));
                context.Write(" strmax\n");
            }
            context.Writef("tw%d add 7 add /tw%d exch def\n", i, i + 1);
        }
    };
    // Draws one row of height size + 5 with its top rule, heavy when asked, the column lines (the
    // first one heavy) and each text 3 points right of its line and 3 above the row's bottom.
    auto printRow = [&](int row, bool heavy) {
        const int y = context.Y;
        const int yb = y - size - 5;
        SetLineWidth(context, heavy ? 2 : 1);
        context.Writef("np tw0 %d mv tw%d %d lt str\n", y, columns, y);
        SetLineWidth(context, 1);
        SetFont(context, bold, oblique, size);
        for (int i = 0; i < columns; ++i) {
            SetLineWidth(context, i == 0 ? 2 : 1);
            context.Writef("np tw%d %d mv tw%d %d lt str ", i, y, i, yb);
            PutPSString(context, cell(row, i));
            context.Writef(" tw%d 3 add %d to\n", i, yb + 3);
            SetLineWidth(context, 1);
        }
        SetLineWidth(context, 2);
        context.Writef("np tw%d %d mv tw%d %d lt str\n", columns, y, columns, yb);
        SetLineWidth(context, 1);
        context.Y = yb;
    };
    // The tw names are defined inside the page's save, so the restore at a break drops them and
    // they are computed again on each new page.
    widths();
    // Each pass prints one row; after a break the header may come first,
    // and the pending row follows it in the next pass.
    int next = 0;
    bool afterHeader = false;
    while (next < rows) {
        if (CheckPageBreak(context, size + 5)) {
            // A continued table repeats its title in parentheses.
            PrintText(context, FormatText("(%.*s)", static_cast<int>(title.size()), title.data()), xMm, 5, size, bold,
                      oblique);
            context.Y -= 5;
            widths();
            afterHeader = false;
            // Row 0 is printed again as the header and the loop goes round without advancing next,
            // so the pending row follows it.
            if (repeatHeader && next > 0) {
                printRow(0, true);
                afterHeader = true;
                continue;
            }
        }
        printRow(next, next == 0 || afterHeader);
        // The row after a header gets a heavy top rule, setting the header apart.
        afterHeader = next == 0;
        ++next;
    }
    // A heavy rule closes the table under its last row.
    SetLineWidth(context, 2);
    context.Writef("np tw0 %d mv tw%d %d lt str\n", context.Y, columns, context.Y);
    SetLineWidth(context, 1);
}

// ---- The document ----------------------------------------------------------------------------

static void Printout_Config_Dialog(ConfigDialog& dialog, PrintContext& context)
{
    // An empty node stands in for a dialog without a read tree, so fields always get a tree to
    // print from.
    const SNMPNode empty;
    const SNMPNode& tree = dialog.SNMPTree ? *dialog.SNMPTree : empty;
    for (const auto& cls : dialog.Classes)
        for (const auto& section : cls->Sections) {
            PrintText(context, FormatText("%s - %s", cls->Name.c_str(), section->Name.c_str()), 5, 30, 12, true, false);
            for (const auto& f : section->Fields)
                f->PrintoutProc(tree, context);
            for (const auto& group : section->Groups) {
                // Groups without a name get no heading.
                if (!group->Name.empty())
                    PrintText(context, group->Name, 10, 10, 10, true, false);
                for (const auto& f : group->Fields)
                    f->PrintoutProc(tree, context);
            }
        }
}

// Resets the page and cached state so one context can write a further document.
void WriteDocumentHeader(PrintContext& context)
{
    context.PageHeight = 790;
    context.PageWidth = 565;
    context.Pages = 0;
    context.LineWidth = 1;
    context.FontSize = -1;
    context.Bold = context.Oblique = false;
    context.Write("%!PS-Adobe-2.0\n%%Creator: DRAV Ortelcraft\n");
    context.Write("%%Date: " + context.Now() + "\n");
    context.Write("%%Pages: 0\n%%PageOrder: Ascend\n%%EndComments\n%%BeginProlog\n");
    for (const char* definition : kProlog)
        context.Write(definition);
    // Re-encodes all four font variants so that SetFont can use any of them.
    for (auto [bold, oblique] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
        const std::string name = GetFontName(context, bold, oblique);
        context.Writef("/%s /%s8 umlauts tgifReEncodeSmall\n", name.c_str(), name.c_str());
    }
    context.Write("%%EndProlog\n");
}

void WriteDocumentTrailer(PrintContext& context)
{
    // Closes the last page opened by NewPage and states the real page count.
    context.Writef("showpage\nrestore\n%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", context.Pages);
}

std::string PrintConfiguration(PrintContext& context)
{
    const std::string path = FindDSCFile(context.DeviceType, context.FirmVersion, context.FeatureWord);
    // When no description file is found the message is returned before anything is written.
    if (path.empty())
        return NamingLibraryFolder(
            FormatText(AppRes.cannotfinddescfilemsg, context.DeviceType.c_str(), context.FirmVersion.c_str()));
    auto dialog = Create_Config_Dialog(path, context.FeatureWord, context.HwMask, false, context.HexIds, nullptr);
    // The configuration is copied, so the context's node stays untouched.
    Fill_Config_Dialog(*dialog, context.Config ? std::make_unique<SNMPNode>(*context.Config) : nullptr);

    WriteDocumentHeader(context);
    NewPage(context);
    Printout_Config_Dialog(*dialog, context);
    WriteDocumentTrailer(context);
    Destroy_Config_Dialog(std::move(dialog));
    // Checked once after all writes; errno may be 0 after a failed write, and EIO is reported
    // then.
    if (context.Failed())
        return std::string("write error: ") + std::strerror(errno ? errno : EIO);
    return {};
}

#pragma once
// The printout of a configuration: one PostScript document with a page
// frame (rules, a coloured square, two pictures, a header box with the
// device's name, a footer with the page number, program version and date)
// and, in between, every class, section, group and field of the
// configuration dialog built for the device.
//
// Coordinates are PostScript points from the lower left corner; callers of
// PrintText and PrintTable give horizontal positions in millimetres right
// of the left margin.  Every text goes through PutPSString, so no name or
// value can end a string or a comment early.
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/snmp.h"
#include "util/clock.h"

struct ConfigDialog;

class PrintContext {
public:
    std::FILE* Out = nullptr;  // the print command's pipe or the file
    std::string DeviceType;    // from the configuration's first line or the file header
    std::string FirmVersion;
    std::string DeviceName;    // in the header of every page
    const SNMPNode* Config = nullptr;
    int FeatureWord = 0;
    int HwMask = 0;
    bool HexIds = false;       // the id form Config was read in
    std::function<std::time_t()> Clock = [] { return ProgramClock().Now(); };

    std::string FontFamily = "Helvetica";
    int PageHeight = 790;
    int PageWidth = 565;
    int Pages = 0;
    int Y = 0;  // the current baseline; text goes downwards from it
    int LeftMargin = 56;
    int BottomMargin = 42;
    int LineWidth = 1;
    int FontSize = -1;  // no font set yet
    bool Bold = false;
    bool Oblique = false;
    int LowestBaseline = 72;

    // Appends to the output; errors show at the end (Failed).
    void Write(std::string_view text);
    void Writef(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Failed() const;
    // The current date and time in the ctime form, without its line end.
    std::string Now() const;
};

// Writes the whole document for the context's configuration.  Returns the
// empty text, or the error: no description file for the device (nothing is
// written then), or a failed write.
std::string PrintConfiguration(PrintContext& context);
// The document's header comments and prolog (the page state reset), and
// its trailer after the last page.
void WriteDocumentHeader(PrintContext& context);
void WriteDocumentTrailer(PrintContext& context);

void PrintText(PrintContext& context, std::string_view text, double xMm, int gap, int size, bool bold, bool oblique);
// cells: columns x rows texts, row by row; row 0 is the header.
void PrintTable(PrintContext& context, const std::vector<std::string>& cells, std::string_view title, int columns,
                int rows, int gap, double xMm, int size, bool bold, bool oblique, bool repeatHeader);

void NewPage(PrintContext& context);
void SetFont(PrintContext& context, bool bold, bool oblique, int size);
void SetLineWidth(PrintContext& context, int width);
void PutPSString(PrintContext& context, std::string_view text);
// A negative x aligns the text's right end at -x.
void ShowText(PrintContext& context, std::string_view text, int x, int y);

// One of x1, y1, x2, y2 may be -1: it is computed from the picture's aspect
// ratio and returned; -1 when none was.
int FitAspect(int width, int height, int& x1, int& y1, int& x2, int& y2);
// A built-in picture as a black-and-white or a colour image in the box;
// the computed coordinate, or -1 (also when the picture is missing).
int PutBitmap(PrintContext& context, int picture, int x1, int y1, int x2, int y2);
int PutPixmap(PrintContext& context, int picture, int x1, int y1, int x2, int y2);

// The version the footer names.
constexpr const char* kPrintVersion = "1.00.0020";

// The built-in pictures as server pixmaps: none before the main window has a
// window, then made once and kept at their table sizes; the XPM colour
// "Background"; and a contact sheet of every picture.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/xpm.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/display/harness.h"
#include "util/pixmaps_x.h"
#include "util/widgets_x.h"

namespace {

// XGetGeometry reports a drawable's size and depth; the root, position and border it also returns
// are not needed. It returns zero when the server cannot report on the pixmap.
bool PixmapSize(Pixmap pixmap, unsigned& width, unsigned& height, unsigned& depth)
{
    Window root;
    int x, y;
    unsigned border;
    return XGetGeometry(XtDisplay(AppShell), pixmap, &root, &x, &y, &width, &height, &border, &depth);
}

// The size the picture's data gives.
bool DataSize(int n, int& width, int& height)
{
    // Bitmap data is tried first. Otherwise, the first string of XPM data is its values line,
    // which starts with width and height: "2 1 2 1" gives 2 by 1. Having neither means the number
    // has no picture.
    if (GetBitmapData(n, width, height))
        return true;
    if (const char* const* xpm = GetXpmData(n))
        return std::sscanf(xpm[0], "%d %d", &width, &height) == 2;
    return false;
}

unsigned long PixelAt(Pixmap pixmap, int x, int y)
{
    // Fetches a 1-by-1 image of that one pixel. Its value is in the server's pixel format, so it
    // compares directly with BackgroundPixel and BlackPixel.
    XImage* image = XGetImage(XtDisplay(AppShell), pixmap, x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

}  // namespace

// The pictures are made once a process: this test runs in a fresh process of
// its own (a death test re-run of this program), where the main form does
// not exist yet, whatever ran before it here.
TEST(PicturesDisplay, NoneBeforeTheMainWindowThenMadeAndKept)
{
    // The threadsafe style starts the test program afresh for this one test, instead of forking
    // this process with its X state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports any failure on stderr and leaves through _Exit, which skips exit handlers.
    // The parent wants exit code 0 and accepts any output.
    EXPECT_EXIT(
        {
            harness::OpenApp();
            const char* fault = nullptr;
            if (GetPixmap(ePixmap_Error) != None || GetPixmap(ePixmap_SymDeleteOff) != None) {
                // GetPixmap must give None while there is no main window to make pixmaps for.
                fault = "a picture before the main window";
            } else {
                harness::OpenAppWithMainForm();
                // The first call after the main form exists must make the picture, and a second
                // call must give back the same pixmap.
                Pixmap error = GetPixmap(ePixmap_Error);
                if (error == None)
                    fault = "not tried again once the window exists";
                else if (GetPixmap(ePixmap_Error) != error)
                    fault = "not made once and kept";
            }
            if (fault)
                std::fprintf(stderr, "%s\n", fault);
            std::_Exit(fault ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PicturesDisplay, EveryPictureAtItsSize)
{
    harness::OpenAppWithMainForm();
    // Pixmaps must be made at the depth of the default screen.
    unsigned screenDepth = static_cast<unsigned>(DefaultDepth(XtDisplay(AppShell), 0));
    int made = 0;
    for (int n = 0; n < ePixmap_Count; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        int width = 0, height = 0;
        Pixmap pixmap = GetPixmap(n);
        // A number with no data must give None and is not counted.
        if (!DataSize(n, width, height)) {
            EXPECT_EQ(pixmap, static_cast<Pixmap>(None)) << "an unused number gives no picture";
            continue;
        }
        ASSERT_NE(pixmap, static_cast<Pixmap>(None));
        unsigned w = 0, h = 0, depth = 0;
        ASSERT_TRUE(PixmapSize(pixmap, w, h, depth));
        EXPECT_EQ(static_cast<int>(w), width);
        EXPECT_EQ(static_cast<int>(h), height);
        EXPECT_EQ(depth, screenDepth);
        // A second call returns the same pixmap, not a new one.
        EXPECT_EQ(GetPixmap(n), pixmap);
        ++made;
    }
    // Every number but fourteen has data, so exactly fourteen numbers give no picture.
    EXPECT_EQ(made, ePixmap_Count - 14);
}

TEST(PicturesDisplay, BackgroundSymbolAndBitmapColours)
{
    Widget form = harness::OpenAppWithMainForm();
    // This is a 2-by-1 XPM with two one-character colours: "." carries the symbolic name
    // Background, with red as its colour otherwise, and "#" is black. The pixel row is "." then
    // "#".
    const char* const xpm[] = {"2 1 2 1", ". s Background c #ff0000", "# c #000000", ".#"};
    Pixmap pixmap = CreateXpmPixmap(xpm, BackgroundPixel);
    ASSERT_NE(pixmap, static_cast<Pixmap>(None));
    // The Background symbol must override the red.
    EXPECT_EQ(PixelAt(pixmap, 0, 0), BackgroundPixel) << "\"Background\" takes the window's colour";
    EXPECT_EQ(PixelAt(pixmap, 1, 0), BlackPixel(XtDisplay(AppShell), 0));
    Pixel background = 0, foreground = 0;
    XtVaGetValues(form, XmNbackground, &background, XmNforeground, &foreground, nullptr);
    // BackgroundPixel is the main form's own background.
    EXPECT_EQ(BackgroundPixel, background);

    // X bitmap data puts the leftmost pixel in the lowest bit of each byte, so 0x01 sets pixel 0
    // and leaves pixel 1 clear.
    const unsigned char bits[] = {0x01};  // leftmost pixel set
    Pixmap bitmap = CreateBitmapPixmap(bits, 2, 1);
    ASSERT_NE(bitmap, static_cast<Pixmap>(None));
    // Set bits take the form's foreground colour and clear bits take its background.
    EXPECT_EQ(PixelAt(bitmap, 0, 0), foreground);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), background);
    XFreePixmap(XtDisplay(AppShell), pixmap);
    XFreePixmap(XtDisplay(AppShell), bitmap);
}

// The program works out the pictures' pixels itself on a true-colour
// screen; every picture, and colours by name and by number, must come out
// as the server's own allocation gives them.
TEST(PicturesDisplay, SameAsTheServerAllocates)
{
    Widget form = harness::OpenAppWithMainForm();
    Display* display = XtDisplay(form);
    // Builds a reference pixmap through libXpm, with Background bound to BackgroundPixel as the
    // program binds it. XpmSuccess is 0 and warnings are positive, so the GE check accepts a
    // pixmap made with a warning.
    auto serverMade = [&](const char* const* xpm) {
        XpmColorSymbol symbol{const_cast<char*>("Background"), nullptr, BackgroundPixel};
        XpmAttributes attributes{};
        attributes.valuemask = XpmColorSymbols;
        attributes.colorsymbols = &symbol;
        attributes.numsymbols = 1;
        Pixmap pixmap = None;
        EXPECT_GE(XpmCreatePixmapFromData(display, XtWindow(form), const_cast<char**>(xpm), &pixmap, nullptr,
                                          &attributes),
                  XpmSuccess);
        // Releases what libXpm stored into the attributes.
        XpmFreeAttributes(&attributes);
        return pixmap;
    };
    // Compares the two pixmaps pixel by pixel over the size of ours. A failed image read makes
    // them count as unequal.
    auto same = [&](Pixmap ours, Pixmap theirs) {
        unsigned w = 0, h = 0, depth = 0;
        if (!PixmapSize(ours, w, h, depth))
            return false;
        XImage* a = XGetImage(display, ours, 0, 0, w, h, AllPlanes, ZPixmap);
        XImage* b = XGetImage(display, theirs, 0, 0, w, h, AllPlanes, ZPixmap);
        bool equal = a && b;
        for (unsigned y = 0; equal && y < h; ++y)
            for (unsigned x = 0; equal && x < w; ++x)
                equal = XGetPixel(a, static_cast<int>(x), static_cast<int>(y)) ==
                        XGetPixel(b, static_cast<int>(x), static_cast<int>(y));
        if (a)
            XDestroyImage(a);
        if (b)
            XDestroyImage(b);
        return equal;
    };
    // Six one-character colours fill a 6-by-1 row, given by name and as hex of six and of three
    // digits, each pixel a different colour.
    const char* const colours[] = {"6 1 6 1", "a c red", "b c #123456", "c c gray50", "d c #fffefd",
                                   "e c LightSteelBlue", "f c #000", "abcdef"};
    Pixmap ours = CreateXpmPixmap(colours, BackgroundPixel), theirs = serverMade(colours);
    EXPECT_TRUE(same(ours, theirs)) << "colours by name and by number";
    XFreePixmap(display, ours);
    XFreePixmap(display, theirs);
    // Checks every XPM picture; pictures made from bitmap data have no XPM data and are skipped.
    for (int n = 0; n < ePixmap_Count; ++n)
        if (const char* const* xpm = GetXpmData(n)) {
            SCOPED_TRACE("picture " + std::to_string(n));
            Pixmap server = serverMade(xpm);
            EXPECT_TRUE(same(GetPixmap(n), server));
            XFreePixmap(display, server);
        }
}

TEST(PicturesDisplay, ContactSheet)
{
    harness::OpenAppWithMainForm();
    Widget shell = nullptr;
    Widget form = CreateShellForm("ContactSheet", 0, 0, shell);
    XtVaSetValues(form, XmNmarginWidth, 8, XmNmarginHeight, 8, nullptr);
    // Each picture above its number, in rows that wrap at the sheet's width.
    const int sheetWidth = 1200;
    int x = 0, y = 0, rowHeight = 0;
    for (int n = 0; n < ePixmap_Count; ++n) {
        int width = 0, height = 0;
        DataSize(n, width, height);
        // A cell is at least 28 pixels wide so its number fits, plus 10 pixels between cells, and
        // 24 pixels taller than the picture to hold the number below it. A number with no data
        // keeps 0 by 0 and gets a 38-by-24 cell showing only its number.
        int cellWidth = std::max(width, 28) + 10;
        int cellHeight = height + 24;
        // Wraps when the cell would cross the sheet's width. For example, at x 1180 a 38-wide cell
        // would end at 1218, so it moves to x 0, one row down by the height of the tallest cell in
        // the row before.
        if (x + cellWidth > sheetWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        std::string name = "Picture" + std::to_string(n);
        Args args;
        args.Add(XmNx, x);
        args.Add(XmNy, y);
        args.Add(XmNwidth, cellWidth);
        args.Add(XmNheight, cellHeight);
        // Keeps each label at its cell size instead of resizing it to fit its contents.
        args.Add(XmNrecomputeSize, False);
        Widget label = XmCreateLabel(form, const_cast<char*>(name.c_str()), args.List(), args.Count());
        SetLabelText(label, std::to_string(n).c_str());
        Pixmap pixmap = GetPixmap(n);
        if (pixmap != None)
            XtVaSetValues(label, XmNlabelType, XmPIXMAP_AND_STRING, XmNpixmapPlacement, XmPIXMAP_TOP,
                          XmNlabelPixmap, pixmap, nullptr);
        XtManageChild(label);
        x += cellWidth;
        rowHeight = std::max(rowHeight, cellHeight);
    }
    XtManageChild(form);
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
    // Checks that a label can be found by its path under the shell and carries its number.
    EXPECT_EQ(harness::LabelText(harness::Find("ContactSheet_Shell.ContactSheet_Form.Picture42")), "42");
    std::string path = harness::Screenshot(form, "pictures_contact_sheet");
    EXPECT_FALSE(path.empty());
    // Destroying the shell removes the sheet along with all its labels.
    XtDestroyWidget(shell);
}

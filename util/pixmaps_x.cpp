/*
 * Turns the built-in picture data into server pixmaps on the main form's window and caches one per
 * number in pixmaps. GetPixmap tries the XPM data first, then the XBM bits; an entry still None is
 * tried again on the next call, so a picture asked for before the form is realized is made later.
 * XPM colours go through AllocPictureColour. On the default true-colour colormap it computes
 * pixels from the visual's masks and caches them by name; otherwise it asks the server.
 * PrepareBitmaps supplies the pixel for the "Background" symbolic colour.
 */
#include "util/pixmaps_x.h"

#include <X11/xpm.h>

#include <map>
#include <string>
#include <string_view>

#include "util/widgets_x.h"

Pixel BackgroundPixel = 0;

namespace {

Pixmap pixmaps[ePixmap_Count];

// The main form when it has a window, else nullptr.
Widget RealizedMainForm()
{
    Widget form = MainWindowForm();
    return form && XtIsRealized(form) ? form : nullptr;
}

// The pixels of the pictures' colours by their names, worked out once.
// On a true-colour visual a colour's pixel follows from its red, green
// and blue alone, so the pictures need no request to the server per
// colour (the server would answer each with a reply to wait for);
// other visuals allocate as the picture library does.
struct ColourCache {
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, XColor, std::less<>> byName;
};

ColourCache colours;

// The position of the mask's lowest set bit: 0xFF0000 gives 16; 0 gives 0.
int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The run of set bits from the lowest one: 0xFF0000 gives 8, 0xF800 gives 5.
int BitsOf(unsigned long mask)
{
    int bits = 0;
    for (mask >>= ShiftOf(mask); mask & 1; mask >>= 1)
        ++bits;
    return bits;
}

// Keeps the top bits of the 16-bit value and moves them into the mask's place: value 0xABCD with
// mask 0xFF0000 gives 0xAB0000; with 0xF800, (0xABCD >> 11) << 11 gives 0xA800.
unsigned long Channel(unsigned short value, unsigned long mask)
{
    const int bits = BitsOf(mask);
    return bits ? (static_cast<unsigned long>(value) >> (16 - bits)) << ShiftOf(mask) : 0;
}

// Returns 1 when the colour has a pixel, -1 when the name does not parse, 0 when the server cannot
// allocate it.
int AllocPictureColour(Display* display, Colormap colormap, char* name, XColor* colour, void*)
{
    if (name) {
        if (auto known = colours.byName.find(std::string_view(name)); known != colours.byName.end()) {
            *colour = known->second;
            return 1;
        }
        if (!XParseColor(display, colormap, name, colour))
            return -1;
    }
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    // The masks belong to the default visual, so pixels are computed only for the default
    // colormap.
    const bool trueColour = visual->c_class == TrueColor &&
                            colormap == DefaultColormap(display, DefaultScreen(display));
    if (trueColour) {
        colour->pixel = Channel(colour->red, visual->red_mask) | Channel(colour->green, visual->green_mask) |
                        Channel(colour->blue, visual->blue_mask);
    } else if (!XAllocColor(display, colormap, colour)) {
        return 0;
    }
    // Only computed pixels are cached; an allocated colour asks the server again every time.
    if (name && trueColour)
        colours.byName.emplace(name, *colour);
    return 1;
}

}  // namespace

Pixmap CreateXpmPixmap(const char* const* xpm, Pixel background)
{
    Widget form = RealizedMainForm();
    if (!form || !xpm)
        return None;
    XpmColorSymbol symbol;
    symbol.name = const_cast<char*>("Background");
    symbol.value = nullptr;
    symbol.pixel = background;
    XpmAttributes attributes{};
    attributes.valuemask = XpmColorSymbols | XpmCloseness | XpmAllocColor;
    attributes.alloc_color = AllocPictureColour;
    attributes.colorsymbols = &symbol;
    attributes.numsymbols = 1;
    // Lets the library accept a near colour when the exact one cannot be had.
    attributes.closeness = 40000;
    Pixmap pixmap = None;
    char** data = const_cast<char**>(xpm);
    int status = XpmCreatePixmapFromData(XtDisplay(form), XtWindow(form), data, &pixmap, nullptr,
                                         &attributes);
    // On colour failure the build is retried with a closeness beyond any channel distance, so any
    // colour is accepted.
    if (status == XpmColorFailed) {
        attributes.closeness = 0x10000;
        status = XpmCreatePixmapFromData(XtDisplay(form), XtWindow(form), data, &pixmap, nullptr,
                                         &attributes);
    }
    XpmFreeAttributes(&attributes);
    // Positive statuses are warnings from the library and still give a pixmap; only negative ones
    // give None.
    return status < XpmSuccess ? None : pixmap;
}

Pixmap CreateBitmapPixmap(const unsigned char* bits, int width, int height)
{
    Widget form = RealizedMainForm();
    if (!form || !bits)
        return None;
    Pixel foreground = 0, background = 0;
    XtVaGetValues(form, XmNforeground, &foreground, XmNbackground, &background, nullptr);
    Display* display = XtDisplay(form);
    return XCreatePixmapFromBitmapData(display, XtWindow(form),
                                       reinterpret_cast<char*>(const_cast<unsigned char*>(bits)),
                                       static_cast<unsigned>(width), static_cast<unsigned>(height),
                                       foreground, background,
                                       static_cast<unsigned>(DefaultDepthOfScreen(XtScreen(form))));
}

void PrepareBitmaps()
{
    if (Widget form = MainWindowForm())
        XtVaGetValues(form, XmNbackground, &BackgroundPixel, nullptr);
    StippleInsensitivePictures();
}

Pixmap GetPixmap(int n)
{
    CheckPictureNumber(n);
    // None marks a pixmap not made yet, including one that could not be made before the form was
    // realized.
    if (pixmaps[n] == None) {
        int width = 0, height = 0;
        if (const char* const* xpm = GetXpmData(n))
            pixmaps[n] = CreateXpmPixmap(xpm, BackgroundPixel);
        else if (const unsigned char* bits = GetBitmapData(n, width, height))
            pixmaps[n] = CreateBitmapPixmap(bits, width, height);
    }
    return pixmaps[n];
}

#include "util/pixmaps_x.h"

#include <X11/xpm.h>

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
    attributes.valuemask = XpmColorSymbols | XpmCloseness;
    attributes.colorsymbols = &symbol;
    attributes.numsymbols = 1;
    attributes.closeness = 40000;
    Pixmap pixmap = None;
    char** data = const_cast<char**>(xpm);
    int status = XpmCreatePixmapFromData(XtDisplay(form), XtWindow(form), data, &pixmap, nullptr,
                                         &attributes);
    if (status == XpmColorFailed) {
        attributes.closeness = 0x10000;
        status = XpmCreatePixmapFromData(XtDisplay(form), XtWindow(form), data, &pixmap, nullptr,
                                         &attributes);
    }
    XpmFreeAttributes(&attributes);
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
    if (pixmaps[n] == None) {
        int width = 0, height = 0;
        if (const char* const* xpm = GetXpmData(n))
            pixmaps[n] = CreateXpmPixmap(xpm, BackgroundPixel);
        else if (const unsigned char* bits = GetBitmapData(n, width, height))
            pixmaps[n] = CreateBitmapPixmap(bits, width, height);
    }
    return pixmaps[n];
}

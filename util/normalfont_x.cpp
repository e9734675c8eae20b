/*
 * Reads the first entry of a widget's Motif font list and keeps it as either a core X font or an
 * Xft font, then measures text with whichever one was found. SetNormalFont must run before any
 * measurement; it fixes NormalFontHeight once and records in FontDisplay the display the Xft font
 * belongs to. NormalTextWidth uses the core font when there is one, otherwise XftExtents, which
 * picks the UTF-8 or the 8-bit extents call by checking the bytes.
 */
#include "util/normalfont_x.h"

#include <X11/Xft/Xft.h>

#include <cstdio>
#include <cstdlib>

XFontStruct* NormalFont = nullptr;
XftFont* NormalXftFont = nullptr;
int NormalFontHeight = 0;

namespace {

Display* FontDisplay = nullptr;  // of NormalXftFont

[[noreturn]] void Stop(const char* expression)
{
    std::fprintf(stderr, "internal check failed: %s (%s, SetNormalFont)\n", expression, __FILE__);
    std::abort();
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0x41 gives 1, 0xC3 (>>5 is 6) gives 2, 0xE2
        // (>>4 is 14) gives 3, 0xF0 (>>3 is 30) gives 4; a continuation byte or 0xF8 and above
        // gives 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text also counts as not UTF-8.
        if (n == 0 || i + n > text.size())
            return false;
        // Each byte after the lead must have the form 10xxxxxx (>>6 is 2).
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += n;
    }
    return true;
}

// The ink extents of text in the Xft font; texts that are not UTF-8 are
// taken as Latin-1.
XGlyphInfo XftExtents(std::string_view text)
{
    XGlyphInfo info{};
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
    if (IsUtf8(text))
        XftTextExtentsUtf8(FontDisplay, NormalXftFont, bytes, static_cast<int>(text.size()), &info);
    else
        XftTextExtents8(FontDisplay, NormalXftFont, bytes, static_cast<int>(text.size()), &info);
    return info;
}

XftFont* RenditionXftFont(XmRendition rendition, Display* display)
{
    XftFont* font = nullptr;
    Arg arg;
    XtSetArg(arg, XmNxftFont, &font);
    // The font is only filled in when the rendition has already loaded its Xft font.
    XmRenditionRetrieve(rendition, &arg, 1);
    if (font)
        return font;
    // Not loaded yet: open it by the rendition's name.
    char* name = nullptr;
    XtSetArg(arg, XmNfontName, &name);
    XmRenditionRetrieve(rendition, &arg, 1);
    // Opened on the display's default screen; an empty name is passed when the rendition holds
    // none.
    return XftFontOpenName(display, DefaultScreen(display), name ? name : "");
}

}  // namespace

void SetNormalFont(Widget w)
{
    XmFontList fontList = nullptr;
    XtVaGetValues(w, XmNfontList, &fontList, nullptr);
    XmFontContext context;
    if (!fontList || !XmFontListInitFontContext(&context, fontList))
        Stop("XmFontListInitFontContext(&context, fontList)");
    XmFontListEntry entry = XmFontListNextEntry(context);
    if (!entry)
        Stop("XmFontListNextEntry(context)");
    XmFontType type;
    XtPointer font = XmFontListEntryGetFont(entry, &type);

    // Both are cleared so that a second call keeps only the font of the entry it reads now.
    NormalFont = nullptr;
    NormalXftFont = nullptr;
    switch (type) {
    case XmFONT_IS_FONT:
        NormalFont = static_cast<XFontStruct*>(font);
        break;
    case XmFONT_IS_FONTSET: {
        XFontStruct** fonts = nullptr;
        char** names = nullptr;
        if (font && XFontsOfFontSet(static_cast<XFontSet>(font), &fonts, &names) > 0)
            NormalFont = fonts[0];
        break;
    }
    case XmFONT_IS_XFT:
        FontDisplay = XtDisplay(w);
        NormalXftFont = RenditionXftFont(entry, FontDisplay);
        break;
    default:
        break;
    }
    XmFontListFreeFontContext(context);
    if (!NormalFont && !NormalXftFont)
        Stop("NormalFont || NormalXftFont");

    if (NormalFont) {
        int direction, ascent, descent;
        XCharStruct overall;
        // "Mg" pairs a capital's ascent with a descender's descent, so the sum spans a full line
        // of ink.
        XTextExtents(NormalFont, "Mg", 2, &direction, &ascent, &descent, &overall);
        NormalFontHeight = overall.ascent + overall.descent;
    } else {
        NormalFontHeight = XftExtents("Mg").height;
    }
}

int NormalTextWidth(std::string_view text)
{
    if (NormalFont)
        return XTextWidth(NormalFont, text.data(), static_cast<int>(text.size()));
    if (NormalXftFont)
        return XftExtents(text).xOff;
    return 0;
}

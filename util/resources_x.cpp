/*
 * Fetches the text resources through the toolkit, using an XtResource list built from the shared
 * table. It then loads the help viewer's bold font and link colour, naming either failure on
 * standard error. The hand cursor is made only when GetHandCursor is first called.
 */
#include "util/resources_x.h"

#include <X11/cursorfont.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "util/widgets_x.h"

XFontStruct* BoldFont = nullptr;
XmFontList BoldFontList = nullptr;
Pixel LinkPixel = 0;
Cursor HandCursor = None;

namespace {

std::vector<XtResource> MakeXtResources()
{
    // XtResource takes non-const char pointers, so the type name and default live in writable
    // static arrays.
    static char stringType[] = "String";
    static char emptyText[] = "";
    std::vector<XtResource> list;
    for (const ResourceInfo& info : TextResourceTable()) {
        XtResource r;
        r.resource_name = const_cast<char*>(info.name);
        // The table is a function-level static, so this class name pointer stays valid as long as
        // the list does.
        r.resource_class = const_cast<char*>(info.className.c_str());
        r.resource_type = stringType;
        r.resource_size = sizeof(const char*);
        r.resource_offset = static_cast<Cardinal>(info.offset);
        r.default_type = stringType;
        // A resource missing from the database gets this empty text, which matches the "" default
        // of each field.
        r.default_addr = emptyText;
        list.push_back(r);
    }
    return list;
}

}  // namespace

void FetchTextResources(Widget shell, AppResources& res)
{
    // Built on the first call; later calls and shells reuse the same list.
    static std::vector<XtResource> resources = MakeXtResources();
    XtGetApplicationResources(shell, &res, resources.data(),
                              static_cast<Cardinal>(resources.size()), nullptr, 0);
    // A resource given without a value still comes back as a text; guard
    // against a null all the same.
    for (const ResourceInfo& info : TextResourceTable())
        if (!info.In(res))
            info.In(res) = "";
    CheckFormatResources(res, stderr);
}

void LoadResourcesFrom(Widget shell)
{
    FetchTextResources(shell, AppRes);
    Display* display = XtDisplay(shell);

    // A repeated call, such as one for another shell, frees the earlier font list before a new one
    // is made.
    if (BoldFontList) {
        XmFontListFree(BoldFontList);
        BoldFontList = nullptr;
    }
    BoldFont = XLoadQueryFont(display, AppRes.boldFont);
    if (!BoldFont) {
        std::fprintf(stderr, "can't load bold font '%s'\n", AppRes.boldFont);
    } else {
        XmFontListEntry entry = XmFontListEntryCreate(const_cast<char*>(XmFONTLIST_DEFAULT_TAG),
                                                      XmFONT_IS_FONT, BoldFont);
        BoldFontList = XmFontListAppendEntry(nullptr, entry);
        // The font list holds its own copy of the entry, so the entry can be freed at once.
        XmFontListEntryFree(&entry);
    }

    int screen = DefaultScreen(display);
    Colormap colormap = DefaultColormap(display, screen);
    XColor color;
    // Black is set first, so an unparsable colour and a failed allocation both leave black.
    LinkPixel = BlackPixel(display, screen);
    if (!XParseColor(display, colormap, AppRes.linkColor, &color))
        std::fprintf(stderr, "unknown color definition: %s\n", AppRes.linkColor);
    else if (!XAllocColor(display, colormap, &color))
        std::fprintf(stderr, "cannot allocate colormap entry for link color '%s'\n",
                     AppRes.linkColor);
    else
        LinkPixel = color.pixel;

    // Made when a link is first entered: reading the cursor theme costs
    // the start time, and most runs never show a link.
    HandCursor = None;
}

Cursor GetHandCursor(Display* display)
{
    if (HandCursor == None)
        HandCursor = XCreateFontCursor(display, XC_hand2);
    return HandCursor;
}

void LoadResources()
{
    LoadResourcesFrom(AppShell);
}

void CheckResourcesLoaded(const char* progname)
{
    // waittitle is the first entry of the fixed list; it is empty only when no resource file
    // supplied it.
    if (*AppRes.waittitle)
        return;
    std::fprintf(stderr, "%s: cannot find application resources\n", progname);
    std::exit(255);
}

#pragma once
// The normal font: the first font of the main window's status line, with
// which the help viewer and the text wrapping of configuration fields
// measure text.
#include <Xm/Xm.h>

#include <string_view>

typedef struct _XftFont XftFont;

// The first font of the status line's font list (of a font set, its first
// font); nullptr when that entry is an Xft font, which NormalXftFont then
// holds.
extern XFontStruct* NormalFont;
extern XftFont* NormalXftFont;
// The ascent plus the descent of the ink of "Mg" in the normal font: the
// height of one line of text.
extern int NormalFontHeight;

// Takes the normal font from the first entry of w's "fontList".  An entry
// that is neither a font, a font set with fonts nor an Xft font stops the
// program.
void SetNormalFont(Widget w);

// The width of text in the normal font (0 before SetNormalFont).
int NormalTextWidth(std::string_view text);

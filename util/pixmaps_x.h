#pragma once
// The built-in pictures as server pixmaps, made on first use and kept.
#include <Xm/Xm.h>

#include "util/pixmaps.h"

// The main window's background colour, read by PrepareBitmaps; the XPM
// colour "Background" (symbolic name) takes it.
extern Pixel BackgroundPixel;

// Called once after the main form "Mainwindow" is built and before any
// picture is asked for: reads BackgroundPixel and stipples the insensitive
// symbol bar pictures.
void PrepareBitmaps();

// The picture's pixmap, made at the first call that can make it and kept;
// None while the main form has no window yet.  A number outside
// 0..ePixmap_Count-1 stops the program.
Pixmap GetPixmap(int n);

// A server pixmap from XPM lines on the main form's window ("Background"
// symbolic colour = background), or None before the main form has a window.
Pixmap CreateXpmPixmap(const char* const* xpm, Pixel background);
// A pixmap of the screen's depth from XBM bits, set bits in the main form's
// foreground and clear bits in its background; None before it has a window.
Pixmap CreateBitmapPixmap(const unsigned char* bits, int width, int height);

#pragma once
// Loading the application text resources through the toolkit, and the help
// viewer's bold font, link colour and hand cursor.
#include <Xm/Xm.h>

#include "util/resources.h"

extern XFontStruct* BoldFont;   // nullptr when boldFont cannot be loaded
extern XmFontList BoldFontList; // nullptr then too
extern Pixel LinkPixel;         // black when linkColor is unknown or full
extern Cursor HandCursor;       // None until GetHandCursor made it

// Called once after the toolkit is up: fills AppRes from the application
// shell's resources (class "Ortelcraft"), replaces formats that do not fit
// their arguments by the built-in English texts, and sets the values above
// (the hand cursor to None, for GetHandCursor to make).  Font and colour
// problems go to standard error.
void LoadResources();
// The same from another shell (of another display connection).
void LoadResourcesFrom(Widget shell);

// The help viewer's hand cursor for links, made on display at its first use
// after the resources were loaded.
Cursor GetHandCursor(Display* display);

// Reads the text resources of shell into res, checked as above.
void FetchTextResources(Widget shell, AppResources& res);

// The start-up test: when the first text resource is empty the resource file
// was not found; writes "<progname>: cannot find application resources" to
// standard error and exits with status 255.
void CheckResourcesLoaded(const char* progname);

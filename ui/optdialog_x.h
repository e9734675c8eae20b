#pragma once
// The options dialog "OptDialog" with its three notebook pages, and the
// about box.  Both are made on first use and kept.
#include <Xm/Xm.h>

// Builds the dialog (once; ShowOptionsDialog does it when needed).
void CreateOptionsDialog();
// Opens the dialog on page 1 with the current options.
void ShowOptionsDialog();
// Shows notebook page 1, 2 or 3.
void SetOptionsPage(int page);
// "OKButton": the options take the controls' states; the dialog goes down.
void OK(Widget w, XtPointer client, XtPointer call);
// "CancelButton" and the window manager's close: the dialog goes down and
// the options stay as they are.
void OptionsCancel(Widget w, XtPointer client, XtPointer call);

// The about box: the program's name, platform, version and build date.
void ShowAboutBox();

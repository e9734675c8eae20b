#pragma once
// The box that says why a dialog did not take what the user gave: the
// configuration dialog's OK, a table's row dialog, a wizard page's Next and
// the clock dialog name the field and the rule it breaks here.  One box
// serves them all (it is modal); its OK closes it and hands the keyboard
// back to where the value is put right.
#include <X11/Intrinsic.h>

#include <functional>
#include <string>

// Shows the box with the error picture and text.  back runs at the box's
// OK, unless owner (the refusing dialog's shell, or any widget in it) has
// been destroyed meanwhile.
void ShowRefusalBox(Widget owner, const std::string& text, std::function<void()> back);

// A dialog that goes (owner as above) drops its way back at once: the
// toolkit may end its shell only after a nested event loop has run.
void DropRefusalBack(Widget owner);

// The dialog shell that holds w (w itself for a shell), or nullptr.
Widget ShellOf(Widget w);
// Raises the shell that holds w and puts the keyboard into w.
void FocusInDialog(Widget w);

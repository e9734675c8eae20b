#pragma once
// Where the keyboard goes: a window given the keyboard when it comes up or
// is raised, the keyboard handed back to where it was after a question,
// and the button that Return presses in a message box.
#include <Xm/Xm.h>

// The shell of w takes the keyboard (the X input focus) now when its window
// is on the screen, else as soon as it is mapped; w, when it is not the
// shell, takes the toolkit's keyboard focus inside it.
void GiveKeyboardTo(Widget w);

// Remembers the widget that has the keyboard now and gives the keyboard
// back to it later: a question's Cancel returns the keyboard to the button
// that asked.  A widget destroyed meanwhile is forgotten.
class KeyboardReturn {
public:
    KeyboardReturn() = default;
    ~KeyboardReturn() { Forget(); }
    KeyboardReturn(const KeyboardReturn&) = delete;
    KeyboardReturn& operator=(const KeyboardReturn&) = delete;

    // The widget with the keyboard focus in the window that has the X
    // input focus (none when that window is not one of the program's).
    void Remember();
    // That widget instead.
    void Remember(Widget w);
    // Gives the keyboard back when the widget's window is on the screen;
    // false when there is nothing to give it back to.
    bool GiveBack();
    void Forget();
    Widget Remembered() const { return widget_; }

private:
    static void Gone(Widget w, XtPointer client, XtPointer call);
    Widget widget_ = nullptr;
};

// Return presses the message box's Cancel button and the keyboard starts on
// it (cancelFirst), or Return presses OK and the keyboard starts where
// every other box has it (TabThroughMessageBox).  For the
// questions whose OK throws work away.
void SetMessageBoxDefault(Widget box, bool cancelFirst);

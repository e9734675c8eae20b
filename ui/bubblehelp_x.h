#pragma once
// Tool tips for the symbol bar: a tip shell that shows one text per
// registered widget beside it after the pointer has rested on the widget for
// the wait period, and hides it when the pointer leaves the widget (also
// for a window that opens over it), a button is pressed or the widget's
// window loses the keyboard, as to a dialog that opens.
//
// Motif's own tool tips are not used: they stay up when the button is
// pressed and come back at once, without the wait, when the pointer
// returns to a button.
#include <Xm/Xm.h>

#include <string>
#include <unordered_map>

class BubbleHelp {
public:
    // Makes the tip shell, a pop-up shell of parent with the given name (its
    // look comes from the resource file), holding the label "BubbleLabel".
    BubbleHelp(Widget parent, const char* name, int waitPeriodMs);
    ~BubbleHelp();
    BubbleHelp(const BubbleHelp&) = delete;
    BubbleHelp& operator=(const BubbleHelp&) = delete;

    // Gives w its tip text; a second call replaces the text.  The
    // registration ends when w is destroyed.  An insensitive widget gets no
    // pointer events and so shows no tip.
    void AddWidget(Widget w, const std::string& text);

    Widget Shell() const { return shell_; }
    Widget Label() const { return label_; }
    // The widget whose tip is shown, or nullptr.
    Widget Shown() const { return shown_; }

private:
    static void EventProc(Widget w, XtPointer self, XEvent* event, Boolean* goOn);
    static void FocusProc(Widget w, XtPointer self, XEvent* event, Boolean* goOn);
    static void WaitDone(XtPointer self, XtIntervalId* id);
    static void WatchShown(XtPointer self, XtIntervalId* id);
    static void WidgetDestroyed(Widget w, XtPointer self, XtPointer call);

    void Enter(Widget w);
    void Hide();
    void CancelTimers();
    void Popup(Widget w);
    bool PointerInside(Widget w) const;

    Widget shell_ = nullptr;
    Widget label_ = nullptr;
    int waitMs_;
    std::unordered_map<Widget, std::string> texts_;
    Widget pending_ = nullptr;  // the widget the wait runs for
    Widget shown_ = nullptr;
    Widget focusShell_ = nullptr;  // the shell of shown_, watched for its focus
    XtIntervalId waitTimer_ = 0;
    XtIntervalId watchTimer_ = 0;
};

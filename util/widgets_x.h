#pragma once
// A thin layer over Motif and the X Toolkit that every window uses: dialog
// shells and forms, the window manager's close button, message boxes,
// attachments, labels, buttons, toggles and menus, the drag source of the
// device views and password fields that show stars.
#include <Xm/Xm.h>

#include <initializer_list>

#include <string>
#include <vector>

// The toolkit's application context and the application shell, set by main
// (and by the test harness).  Every dialog shell and message box is a child
// of the application shell.
extern XtAppContext AppContext;
extern Widget AppShell;

// The main form "Mainwindow" in the application shell, or nullptr before it
// is made.  Its window and colours serve the pictures.
Widget MainWindowForm();

// ---- Shells, forms and boxes

// Makes the dialog shell "<name>_Shell" and in it the form "<name>_Form";
// neither is managed.  With width and height both above 0 the shell is placed
// at 0,0 with that size and cannot be resized; a size of 0 lets the form
// follow its contents.
Widget CreateShellForm(const char* name, int width, int height, Widget& shell);

// The window manager's close request calls proc (shell, data, call data) and
// does nothing else (for a message box: in place of its own answer).
void SetCloseHandler(Widget shell, XtCallbackProc proc, XtPointer data);

// Makes the message box at the first call (named and titled by title,
// primary application modal, with symbol pixmap when not None, each of the OK,
// Cancel and Help buttons shown only with its procedure, which gets the box as
// client data) and stores it in box; later calls change only its text and,
// when pixmap is not None, its symbol.  The caller manages and unmanages the
// box.  The window manager's close answers as a click on Cancel, or on OK in
// a box without Cancel, so every question gets its answer.
void ShowMessage(Widget& box, Pixmap pixmap, const char* text, const char* title,
                 XtCallbackProc ok, XtCallbackProc cancel, XtCallbackProc help);

// A box without buttons that tells how a transfer goes, made on first use
// (the window manager's close does nothing) and emptied: then
// ShowProgressText puts a text up and onto the screen, redrawing without
// taking events, and HideBox takes it down.
void PrepareProgressBox(Widget& box, Pixmap pixmap, const char* title);
void ShowProgressText(Widget box, const char* title, const std::string& text);
void HideBox(Widget box);

// Dispatches events until the dialog shell that holds w is on the screen;
// returns early when the main window is not viewable (iconified), when w is
// unmanaged or destroyed, and after at most 2 seconds.  Updates the display
// in any case.
void ForceDialog(Widget w);
// True when the widget has a window and it is mapped on the screen.
bool WindowIsViewable(Widget w);
constexpr unsigned long kForceDialogLimitMs = 2000;

void SetDialogTitle(Widget w, const char* text);
// Sets a label's or button's text; the widget keeps its alignment.
void SetLabelText(Widget w, const char* text);
// Sets a label's (widget or gadget) picture and has it drawn at once: a
// label does not draw itself again for a picture of the size it had.
void SetLabelPixmap(Widget w, Pixmap pixmap);
// Gives w the height of ref (a text field beside its label).
void MatchHeight(Widget w, Widget ref);
// Makes every button, check box and slider under w a tab group of its own,
// so that Tab reaches each of them as it reaches the text fields, in the
// order of the widget tree.  Radio boxes and option menus stay one tab
// group each (the arrow keys move inside them).  Call again after widgets
// were added.
void TabReachesEveryControl(Widget w);
// Tab goes through the controls under root in the order of the widget tree
// (a form's fields are made in reading order), then through last in the
// given order (the dialog's button row, made before the fields or beside
// them).  Every control is a tab group of its own, as with
// TabReachesEveryControl.  Call again after widgets were added.
void TabInReadingOrder(Widget root, const std::vector<Widget>& last);
// The same each time the dialog form is shown, with the controls sorted by
// their places (line by line, left to right) instead of the widget tree:
// for forms whose parts are made in another order than they are read.
void TabInReadingOrderWhenShown(Widget form, const std::vector<Widget>& last);
// The control that Tab (forward) or Shift+Tab moves the keyboard to from
// focus, in the order one of the calls above gave the controls under a
// root that holds focus: the next one that is shown and takes the
// keyboard.  nullptr when focus is under no such root.  (The toolkit skips
// a control scrolled out of view; a page scrolls it in first.)
Widget TabTarget(Widget focus, bool forward);
// Tab goes through a message box in reading order each time it is shown:
// the controls below its message (a check box), then its buttons from left
// to right (OK, the further buttons, Cancel, Help), each reached by Tab.
void TabThroughMessageBox(Widget box);
// A compound string made left to right in the default font; '\n' starts a
// new line.  The caller frees it with XmStringFree.  Every text that X
// shows goes through here (or MakeXmStringLocalized): what comes from
// outside is cut to what X can draw (DisplayText).
XmString MakeXmString(const char* text);
// The same as one segment in the locale's encoding, '\n' included.
XmString MakeXmStringLocalized(const char* text);
// A MakeXmString text for the arguments of one call (a widget made with its
// label from the start lays itself out once, not first for its name): freed
// when it goes.
class ShownString {
public:
    explicit ShownString(const char* text) : text_(MakeXmString(text)) {}
    explicit ShownString(const std::string& text) : ShownString(text.c_str()) {}
    ~ShownString() { XmStringFree(text_); }
    ShownString(const ShownString&) = delete;
    ShownString& operator=(const ShownString&) = delete;
    XmString get() const { return text_; }

private:
    XmString text_;
};
// A text field's value: what it holds, or the whole value that
// SetTextFieldValue put in while the field still shows it as put in.
std::string TextFieldValue(Widget field);
// Puts value into a text field.  X draws a field's text in one request and
// fails on one of some 258,000 characters and more: a value longer than
// TextFieldValueLimit is shown cut (DisplayText) and kept whole, so that a
// field the user does not change gives back exactly what was put in.  Such a
// field takes from the user only a change of its whole text, never one that
// would drop the part not shown.  (What the user types is bounded by the
// fields' maxLength resource.)
constexpr std::size_t TextFieldValueLimit = 100000;
void SetTextFieldValue(Widget field, const std::string& value);

// ---- Attachments: append to an argument list under construction

class Args {
public:
    void Add(const char* name, XtArgVal value);
    ArgList List() { return list_.data(); }
    Cardinal Count() const { return static_cast<Cardinal>(list_.size()); }

private:
    std::vector<Arg> list_;
};

// For each side, in the order left, top, right, bottom, whose value is 0 or
// more: attach to position, that value.  A negative value leaves the side out.
void SetPosAttachments(Args& args, int left, int top, int right, int bottom);
void AttachTopWidget(Args& args, Widget w, int offset);
void AttachBottomWidget(Args& args, Widget w, int offset);
void AttachLeftWidget(Args& args, Widget w, int offset);
void AttachRightWidget(Args& args, Widget w, int offset);

// The form "ButtonBox" along the bottom of a dialog's form, managed, with
// "OKButton" and "CancelButton" side by side (Cancel's right edge at
// cancelRight per cent).
// Destroys the shell that holds each widget given (the widget itself when it
// is one; a dialog's form or a message box), skipping nullptr: a dialog
// object's windows as it goes.
void DestroyShellsOf(std::initializer_list<Widget> widgets);

struct OkCancelBox {
    Widget box, ok, cancel;
};
OkCancelBox AddOkCancelBox(Widget form, XtCallbackProc ok, XtCallbackProc cancel, int cancelRight = 100);
// The file dialogs' column: "OKButton" over "CancelButton" in parent, both
// from left to right per cent, OK's top at top per cent and Cancel gap
// pixels below it.
struct OkCancelColumn {
    Widget ok, cancel;
};
OkCancelColumn AddOkCancelColumn(Widget parent, int left, int top, int right, int gap, XtCallbackProc ok,
                                 XtCallbackProc cancel);

// ---- Menus and buttons (each widget is made and managed)

void AddSeparator(Widget menu);
Widget AddLabel(Widget parent, const char* name);
Widget AddPushButton(Widget parent, const char* name, XtCallbackProc proc, XtPointer data);
Widget AddRadioToggle(Widget parent, const char* name, XtCallbackProc proc, XtPointer data);
Widget AddCheckToggle(Widget parent, const char* name, XtCallbackProc proc);
// Makes the pull-down "<name>_Menu" and the cascade button "<name>_Button"
// in the menu bar; only the cascade button is managed.  Returns the menu.
Widget AddPulldown(Widget menubar, const char* name, Widget& cascade);

// ---- Drag source, passwords

// The "convertCallback" of a device label.  Its client data is the device id
// (an integer, see dragids.h), never a pointer.
void DragConvertProc(Widget w, XtPointer client, XtPointer call);
// Client data for DragConvertProc.
inline XtPointer DragClientData(unsigned long id)
{
    return reinterpret_cast<XtPointer>(id);
}

// The "modifyVerifyCallback" of a password field.  Its client data is the
// caller's SecretText (secret.h), which gets the clear text while the field
// shows one '*' per character.
void HidePasswd(Widget w, XtPointer client, XtPointer call);

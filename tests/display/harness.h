#pragma once
// In-process harness of the display tests: opens the application (class
// "Ortelcraft") once per test program on the test's own Xvfb server, finds
// widgets by name, pumps events with a deadline, reads widget state, takes
// PNG screenshots and plays the window manager's close button.
#include <gtest/gtest.h>
#include <Xm/Xm.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace harness {

// Opens the application at the first call: toolkit start with class
// "Ortelcraft", AppContext and AppShell set, LoadResources() run.  The test
// fails at once when the resource file was not found.
void OpenApp();

// Also makes a plain main form "Mainwindow" (with the given size), realizes
// the application shell and runs PrepareBitmaps(), as main does, so that
// pictures can be made.  For tests that do not build the real main window.
Widget OpenAppWithMainForm(int width = 600, int height = 200);

// Builds the program's own main window at the first call, width x height
// without the group tree, and registers the three device views as main does
// (large, small, detail), the detail view shown.  beforeViews runs between
// the window and the views (to set the hooks the views read).
void OpenMainWindow(int width, int height, const std::function<void()>& beforeViews = {});

// The widget at path (XtNameToWidget syntax) below root (the application
// shell when root is nullptr); records a test failure naming the path and
// returns nullptr when there is none.
Widget Find(const std::string& path, Widget root = nullptr);
// The form of the program's dialog name (CreateShellForm's "<name>_Shell"
// and "<name>_Form"), nullptr while it is not made.
Widget DialogForm(const std::string& name);

// The program's message boxes are children of the application shell named
// by the title they were made with, so several boxes can share a name.
// Every message box (and dialog form) of that name, shown or not, in the
// order they were made.
std::vector<Widget> BoxesNamed(const std::string& name);
// The one box of that name, shown or not; records a test failure and
// returns nullptr when there is none or more than one.
Widget BoxNamed(const std::string& name);
// Those of them that are managed.
std::vector<Widget> ShownBoxesNamed(const std::string& name);
// Whether one of them is managed.
bool BoxShown(const std::string& name);
// The one managed box of that name; records a test failure and returns
// nullptr when none or more than one is managed.
Widget ShownBox(const std::string& name);
// The same, but nullptr without a failure when none is shown.
Widget ShownBoxIfAny(const std::string& name);
// A wait's time that stands for the common limit of waits for a condition
// (tests/support/patience.h: ORTEL_TEST_WAIT, 30 s by default).
inline constexpr int kWaitLimit = -1;

// Dispatches events until a box of that name is shown (at most timeoutMs),
// then returns it as ShownBox does.
Widget AwaitBox(const std::string& name, int timeoutMs = kWaitLimit);
// The one managed message box whose dialog title is title (for a box named
// by the title of its first use); records a test failure and returns
// nullptr when none or more than one is managed.
Widget ShownBoxTitled(const std::string& title);
// Unmanages every managed message box (a test's tidying up).
void HideShownBoxes();

// Dispatches events (and due timers) until done() holds or timeoutMs have
// passed; returns done().  A wait for what the test needs takes the common
// limit; an explicit short time is for a check that something does not
// happen within it, or for a measured time.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitLimit);
// Dispatches events until a timer of ms milliseconds has run, after the
// program's timers due before it: for a check that nothing comes within a
// time the program sets itself (a tip's delay, a watch), never as a wait
// for something that should come.
void Pump(int ms);
// Runs proc from the event loop after ms, also from a nested loop (the wait
// of a transfer or a search).
void After(unsigned long ms, std::function<void()> proc);
// Flushes the request queue, waits for the server and dispatches what came.
void Sync();
// Round trips to the server until it has nothing more for us: each one
// flushes our requests, waits until the server has processed them and
// dispatches every event they brought and every due timer.  The display is
// then settled on what the program asked for so far (drawn, mapped,
// focused), whatever the machine's load; a timer not yet due is left.
void Settle();

// Calls the named callback list of w ("activateCallback", ...).
void Call(Widget w, const char* callbackName, XtPointer callData = nullptr);

bool Sensitive(Widget w);
bool Managed(Widget w);  // false for none
// A widget's place in its parent and its size.
struct Geometry {
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
};
Geometry GeometryOf(Widget w);
bool Viewable(Widget w);  // the widget's window (a gadget's parent's) is mapped on the screen (false for none)
std::vector<Widget> Children(Widget w);  // a composite's children in their order (none for others and for none)
std::string LabelText(Widget w);    // "labelString", first line
std::string MessageText(Widget box);  // "messageString" of a message box
// Every line of the message, joined by '\n' (empty lines are left out).
std::string MessageLines(Widget box);
std::string DialogTitle(Widget w);  // "dialogTitle"
// The text of a compound string's first line; empty for none.
std::string XmText(XmString s);
std::vector<std::string> ListItems(Widget list);  // the texts of an XmList's items

// Raises the shell of w, waits for it to be drawn and writes the widget's
// window as $ORTEL_SCREENSHOTS/<name>.png (the build's screenshots folder by
// default).  Returns the file's path, or "" on failure.
std::string Screenshot(Widget w, const std::string& name);
// Writes RGB rows (3 bytes a pixel) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb);

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the shell's window, as a window
// manager does for its close button.
void SendDeleteWindow(Widget shell);

// The window manager openbox on the test's display while the object lives
// (started in the constructor, which waits until it manages the screen, and
// ended in the destructor).  For the tests of what only a window manager
// does: its close button, the focus of new windows, decorations.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Running() const { return running_; }

private:
    int pid_ = -1;
    bool running_ = false;
};

// Asks the window manager to close the shell's window (_NET_CLOSE_WINDOW to
// the root window), as its close button does: the window manager then sends
// WM_DELETE_WINDOW.
void CloseByWindowManager(Widget shell);
// The window that has the X input focus (None or PointerRoot for none).
Window FocusWindow();
// Whether the focus window is w's shell's window or inside it.
bool HasFocus(Widget w);

// The milliseconds that this process and its display server have spent
// waiting for a processor, ready to run, so far: what a loaded machine adds
// to a measured time.  0 where the system does not count it.
double ProcessorWaitMs();
// The milliseconds that they have spent running on a processor so far: the
// work itself, whatever else the machine runs.
double ProcessorRunMs();

// Runs xdotool with the arguments on the test's display, then handles the
// events its input brought; returns its exit status.
int Xdotool(std::initializer_list<std::string> args);
// Gives the shell of w the X input focus and w the Motif keyboard focus, so
// that real key presses reach it: waits (with the common limit) for the
// shell to be mapped, then for both foci to be there, and records a test
// failure when they do not come.
bool FocusWidget(Widget w);
// Gives start the focus as FocusWidget does and presses Tab until the focus
// comes back to start (or stays where it is, or maxSteps presses): the
// widgets that had the focus, in order, start first.
std::vector<Widget> TabCycle(Widget start, int maxSteps = 60);
// Tab's round through a dialog, from start: expects every step to go on
// in reading order (down, or right on the same line; a scrolled page
// counted as not scrolled) up to the dialog's button row, and the round to
// end with buttons, in their order.  Returns the round, from the control
// after the last button.
std::vector<Widget> TabRoundInReadingOrder(Widget form, Widget start, const std::vector<Widget>& buttons);
// The names of the widgets, "(none)" for none (for readable comparisons).
std::vector<std::string> Names(const std::vector<Widget>& widgets);
// Clicks the middle of w (a widget or a gadget) with the real pointer (mouse
// button 1 unless another is given), once it is on the screen, and
// dispatches what follows for a moment.
void ClickWidget(Widget w, int button = 1);

// Waits (with the common limit) until the window manager has handled every
// request made before the call (a window to manage, its focus), then
// settles; false when it did not answer.  The sentinel of a check that the
// window manager does not do something.
bool WindowManagerSettle();

// The X server's time now (the time its events carry).
Time ServerTime();
// Dispatches events until the server's clock has gone on by more than ms
// (the display's multi-click time for 0) since the call, which comes after
// the last input: the next click then is one of its own, not the second of
// a double click.  Time that has to pass, not a wait for the display.
void LetClickTimePass(unsigned long ms = 0);

}  // namespace harness

// Fixture of the display tests: the application is open before each test.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { harness::OpenApp(); }
};

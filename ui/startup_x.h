#pragma once
// The work that start-up leaves to the running main loop, and the ends of
// the program: Exit and the window manager's close, with the quit
// confirmation, and saving the per-user list file on the way out.
#include <Xm/Xm.h>

#include <functional>
#include <string>


// A list file that is there but could not be read, as "path: reason": the
// start timer shows it in an error box.
void ReportUnreadableListFile(const std::string& problem);

// The per-user file held lines that this run leaves out: the start timer
// says so in the same box, naming the file, the number of lines and the
// copy that keeps them (or why there is none, and the file is kept).
struct LeftOutLines;
void ReportLeftOutLines(const std::string& file, const LeftOutLines& leftOut);

// The desktop's keyring could not be used at all (its library is missing):
// the start timer says so in the same box, with the loader's words.
void ReportCredentialStoreProblem(const std::string& problem);

// Forgets the list file problems not yet shown and the choice to replace a
// changed list, and closes the quit, save error, changed list and list file
// error boxes, as at start (the boxes stay made).
void ResetStartupState();

// The start timer's procedure, run once by the main loop 1 ms after it
// starts: shows the list files that could not be read, loads the help of
// the language, shows or hides the group tree pane, checks the listed
// devices whose check flag is set (one Cancel ends these checks; one box
// names every device that did not answer), and searches for devices when
// AUTOSEARCH is on.
void StartupWork(XtPointer client, XtIntervalId* id);

// Exit and the window manager's close: with ACKQUIT on, asks first (with
// the toggle "AckQuitButton", which turns the question off); else saves
// and exits.  While a window holds changes not written yet, it always asks
// and names those windows (UnwrittenWindows), Cancel being the default.
// While a transfer with a device runs, it always asks first
// (transferquitmsg, naming the device; Cancel the default); OK then saves
// and exits at once, leaving the transfer, Cancel lets the transfer go on.
// That question says so when the transfer ends while it is up.  Cancel
// gives the keyboard back to where it was.
void DoQuit();
// The same as a toolkit callback (the application shell's close).
void DoQuitProc(Widget w, XtPointer client, XtPointer call);

// Stores the main window's size in MAINWIDTH and MAINHEIGHT, rewrites the
// per-user list file and exits with status 0.  When another program changed
// the file since this one read it (UserListFileChanged), "ListChangedBox"
// asks first: OK writes this run's list over it, "KeepButton" exits (status
// 0) and leaves the file as it is, Cancel and closing the box go back to
// the program.  When the file cannot be
// written, the error box "SaveErrorBox" tells why: its OK button tries
// again, its Cancel button quits without saving (exit status 1), and closing
// it goes back to the program.
void SaveAndExit();

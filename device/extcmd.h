#pragma once
// External programs for a device: the terminal with telnet, the monitoring
// tool and the web browser, started from the command templates of the
// options.
//
// A template is split into words as the shell splits it ('...', "..." and
// backslashes quote; blanks separate), and each placeholder is replaced by
// the device's value as plain text inside the word where it stands:
//   %A the address, %N the name, %P the password (letters in either case);
//   any other %-pair is dropped, and so is a '%' at the very end.
// No shell ever sees a device's value: the words are run directly (fork and
// exec), so no character of a name, address or password can end its word,
// start a further command or be expanded.  Shell operators, variables, '~'
// and patterns in a template are not interpreted either; a '&' at the end
// of a command runs it in the background.
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "device/queue.h"

// The words of an expanded command.
struct CommandLine {
    std::vector<std::string> argv;
    bool background = false;  // the template ended in '&'
};

// The template expanded for the device as one shell command line: each value
// is quoted for the place where it stands, so that a shell splits the text
// into exactly the words of ExpandCommand.  For showing a command; commands
// are run from ExpandCommand.
std::string ReplaceCmd(std::string_view templ, const InfoStruct& device);

// The template expanded for the device into its words.
CommandLine ExpandCommand(std::string_view templ, const InfoStruct& device);

// The parts of the browser command: the template split at every ';'.
std::vector<std::string_view> SplitCommandParts(std::string_view templ);

// Runs the command without a shell.  Waits for it and returns its exit status
// (128 + the signal for one that was killed, 127 when the program cannot be
// run).  A background command is started in a process of its own that is no
// child of ours, and 0 is returned at once.  -1 (and "fork failed\n" on
// standard error) when no process can be made.  The program inherits only
// standard input, output and error.
int RunCommand(const CommandLine& command);

// The terminal with telnet for a LAN device, in the background; a serial
// device gets nothing.
void StartTelnet(const DevicePtr& device);
// The monitoring tool for a LAN device, in the background; then goes on with
// the marked-device queue (token of the queue step, or none).
void StartMonitor(const DevicePtr& device, QueueToken token = QueueToken());
// The browser for a LAN device: the parts of the browser command one after
// the other until one ends with status 0 (RunUntilOneSucceeds: the program
// goes on at once, so a browser that stays open holds nothing up).
void StartBrowser(const DevicePtr& device);
// StartTelnet or StartBrowser for every marked device of the current group,
// in list order.
void TelnetMarked();
void BrowseMarked();

// ---- A command that reads a document ----------------------------------------------

enum class PipeResult {
    kDone,         // every byte was read and the command ended
    kNotStarted,   // no process, or the shell could not start the command (127)
    kEndedEarly,   // the command stopped reading before the end
    kStalled,      // no progress for the time allowed (writing or ending)
};

// Runs the user's own command text through "/bin/sh -c" (it is a shell
// command line, with pipes and redirections; no device value enters it)
// with data on its standard input; the command inherits only standard
// input, output and error.  Writing and waiting stop after stallMs without
// progress; a command still running then is collected later, never left
// behind as a zombie.  The command's exit status is not examined, except
// 127 (the shell could not start it).
PipeResult PipeToCommand(const std::string& shellCommand, std::string_view data, int stallMs = 30000);


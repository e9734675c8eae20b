#pragma once
// Print jobs: the PostScript printout of a configuration goes to a print
// command, which reads it on its standard input, or to a file.  A device job
// prints what the device sends when asked now (the Print command for the
// marked devices, one after the other); a file job prints a saved
// configuration file.  Both choose their destination in the print dialog.
//
// The document is made before the destination is touched: a configuration
// that cannot be read, a file without header or a device without a
// description starts no command and leaves every file as it was.  One job at
// a time.  A device job ends its queue step exactly once: after the document
// went out (or failed to), when the read failed, or when the dialog was
// cancelled.
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "config/configjob.h"
#include "device/device.h"

// The print dialog and the boxes.  The base class runs without a display:
// the dialog is never shown (a test answers through the procedures below),
// messages are dropped.
class PrintUi {
public:
    virtual ~PrintUi() = default;
    // Shows the dialog with its title, the destination toggles set for the
    // command (true) or the file, the command field's text, and the file
    // box on the working directory with the mask "*.ps".
    virtual void ShowDialog(const std::string& title, bool toCommand, const std::string& command) {}
    virtual void HideDialog() {}
    virtual void ShowError(const std::string& text) {}
    virtual void Bell() {}
};

PrintUi& PrintBoxes();
// Installs ui (not owned; nullptr: the base class again).
void SetPrintUi(PrintUi* ui);

// The device job: done ends the queue step.  A device that is neither ok
// nor unconfigured is checked first and left out when it still is not.
void Start_PrintDevice_Dialog(const DevicePtr& device, ConfigStepDone done = {});
// The file job.
void PrintConfigFile(const std::string& path);

// The dialog's answers.  OK: with the command toggle set the command text
// is the destination (and becomes PRINTCMD), else the file chosen in the box
// (none: the bell, the dialog stays for the same job).
void PrintOK(bool toCommand, const std::string& command, const std::optional<std::string>& file);
// Return in the command field.
void CmdOK(const std::string& command);
// A file chosen in the box (double click, Return).
void PrintGotName(const std::string& path);
void PrintCancel();

// Sends a document to a print command or a file: the error text, or empty.
std::string DeliverDocument(bool toCommand, const std::string& destination, const std::string& document);

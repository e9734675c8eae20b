#pragma once
// Whole configurations between a device, the program and saved files.
//
// GetConfig reads a device's configuration ("<password>readconfig" over
// TFTP, the console command "readconfig" on a serial line) and hands the
// text to a continuation; SaveConfig writes it to a saved file with the two
// header lines in front; RestoreConfig writes a saved file back into a
// device, after a warning when the file was saved from another device type.
//
// Every request carries its own context (device, continuation, file, and
// the completion the caller gave): requests never share a slot, so a second
// read started while the first one waits for its password prompt keeps its
// own continuation and file.  The completion is called exactly once, when the
// request has ended whatever the outcome: after the continuation returned,
// or once the password prompt, the error box or the warning was answered.
// A batch step hands its NextMarkedDevice in there.
//
// One transfer at a time: a request asked for while another transfer waits
// (its wait box lets events through) runs from the main loop once that one
// has ended.
//
// This module decides; the boxes are the ConfigTransferUi's (the program
// installs message boxes, tests script their own answers).
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "device/device.h"

// The continuation of a read: the device and the text as it came.
using ConfigTextProc = std::function<void(const DevicePtr& device, std::string text)>;
// The completion of a request; may be empty.
using ConfigDoneProc = std::function<void()>;
// An answer of the password prompt.
using ConfigPasswordProc = std::function<void(const DevicePtr& device)>;

// A read takes at most this many bytes.
inline constexpr std::size_t kConfigReadLimit = 131071;

// ---- What the requests show ---------------------------------------------------------

// The boxes of the requests.  The base class runs without a display: no box
// is shown, the password prompt and the type warning are cancelled, and a
// read's error box is answered at once.
class ConfigTransferUi {
public:
    virtual ~ConfigTransferUi() = default;

    // Before every transfer: the wait box gets its text (not shown yet), the
    // progress box is emptied.
    virtual void PrepareBoxes(const std::string& waitText) {}
    // The TFTP wait hook, n counting from 0 one second after the request:
    // shows the wait box, animates it and lets events through.  0 ends the
    // transfer (its Cancel was pressed).
    virtual int TransferProgress(int n);
    // The progress box's text (lines or bytes moved); no events.
    virtual void ShowProgress(const std::string& text) {}
    // Both boxes go.
    virtual void HideBoxes() {}

    // The password prompt: ok once the typed password is in the record,
    // cancel when the user gave up; exactly one of them, once.
    virtual void AskPassword(const DevicePtr& device, ConfigPasswordProc ok, ConfigPasswordProc cancel);
    // The error box of a read: closed calls closed, once.
    virtual void ShowReadError(const std::string& text, ConfigDoneProc closed);
    // The error box of saving, loading and restoring; its OK does nothing.
    virtual void ShowTransferError(const std::string& text) {}
    // The error box of the offline editor; its OK does nothing.
    virtual void ShowEditError(const std::string& text) {}
    // The file was saved from another device type: ok (load it anyway) or
    // cancel, exactly one of them, once.
    virtual void AskTypeMismatch(const InfoStruct& device, ConfigDoneProc ok, ConfigDoneProc cancel);
    // Before a configuration is written to the device (ACKWRITECONF): ok
    // (write it) or cancel, exactly one of them, once.  Without a display
    // there is nobody to ask: ok.
    virtual void AskWriteConfig(const InfoStruct& device, ConfigDoneProc ok, ConfigDoneProc cancel);

    // The wait box's Cancel: the transfer under way ends at its next wait.
    // Every transfer starts uncancelled.
    void CancelTransfer() { cancelled_ = true; }
    void StartTransfer() { cancelled_ = false; }
    bool TransferCancelled() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

// The boxes in use; never null (the base class when nothing was installed).
ConfigTransferUi& ConfigTransferBoxes();
// Installs ui (not owned; nullptr: the base class again).
void SetConfigTransferUi(ConfigTransferUi* ui);

// ---- Reading ------------------------------------------------------------------------

struct ConfigRead;
using ConfigReadPtr = std::shared_ptr<ConfigRead>;

// Reads the device's configuration: continuation gets the text, done is
// called when the read has ended.
void GetConfig(const DevicePtr& device, ConfigTextProc continuation, ConfigDoneProc done = {});

// ---- Saving -------------------------------------------------------------------------

// Saves the device's configuration to path; done when it has ended.
void SaveConfig(const DevicePtr& device, const std::string& path, ConfigDoneProc done = {});
// The bytes of a device save: the two header lines, then the text with CR LF
// line ends.
std::string DeviceSaveText(const InfoStruct& device, const std::string& text, std::time_t now);

// ---- Restoring ----------------------------------------------------------------------

struct ConfigRestore;
using ConfigRestorePtr = std::shared_ptr<ConfigRestore>;

// The restore's own answers to the question about a file saved from
// another device type.  OK: the file is written under the device's own type
// line; Cancel: the file is closed and nothing is written.  Either way the
// restore ends with its completion (OK: once the write has ended).
void ConfDevMismatchOK(const ConfigRestorePtr& restore);
void ConfDevMismatchCancel(const ConfigRestorePtr& restore);

// What the question's OK and Cancel call, given the restore it was asked
// for; a caller that runs the restore as a step of its own hands over its
// answers.
struct DeviceTypeAnswers {
    void (*ok)(const ConfigRestorePtr& restore) = ConfDevMismatchOK;
    void (*cancel)(const ConfigRestorePtr& restore) = ConfDevMismatchCancel;
};

// Writes the saved file at path into the device.  A device that is not ready
// is checked first.  A file of another device type (compared without regard
// to case) asks the one question about it, whose answers are those given;
// for such a file, and for types equal but for case, the device's own type
// line goes first.  A file without a readable header gets its error, never
// the question.
void RestoreConfig(const DevicePtr& device, const std::string& path, ConfigDoneProc done = {},
                   DeviceTypeAnswers answers = {});
// The bytes ForceLoadConf sends for a whole file: the text after the two
// header lines; forced: after the third line too, with "[type] vversion"
// of the device in front.
std::string RestoreBody(const std::string& file, const InfoStruct& device, bool forced);

// Every write of a configuration to a device (a dialog's OK, a wizard's
// Finish, a restore) goes through here first: with ACKWRITECONF on the user
// is asked, naming the device, and write or cancel follows the answer;
// otherwise write runs at once.
void AskBeforeWrite(const DevicePtr& device, ConfigDoneProc write, ConfigDoneProc cancel);

// Runs work now, or from the main loop once the running transfer has ended
// (asked for from a wait box's event loop).
void RunAfterTransfers(std::function<void()> work);

// ---- Transfer hooks -----------------------------------------------------------------

int TransferProgress(int n);

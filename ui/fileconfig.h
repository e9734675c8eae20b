#pragma once
// The configuration-file dialog: one file dialog for every operation that
// needs the name of a saved configuration file ("*.rdx"): saving a device's
// configuration, loading a file into a device, editing a file without a
// device, writing a new configuration, printing a file.  It chooses the file
// and hands it to the operation of its mode.
//
// One use at a time; a request that comes while the dialog serves another
// use (a new configuration's OK, saving or loading from the popup menu or a
// symbol once the device's check has ended) waits for it, in order.  Saving and loading are steps of the
// marked-device queue: the step ends once the operation has ended (the
// transfer module calls the step's completion), or on Cancel, the window's
// close, a device that is not ready, or Cancel in the type question.
#include <functional>
#include <optional>
#include <string>

#include "config/configjob.h"
#include "config/newconf.h"
#include "device/device.h"

enum class FileConfMode { kSave = 0, kLoad = 1, kEdit = 2, kNew = 3, kPrint = 4 };

// The dialog.  The base class runs without a display: the dialog is not
// shown (tests answer through the procedures below).  The type question is
// the transfer's (ConfigTransferUi::AskTypeMismatch).
class FileConfigUi {
public:
    virtual ~FileConfigUi() = default;
    // Shows the dialog with its title, the box on directory with "*.rdx".
    virtual void ShowDialog(const std::string& title, const std::string& directory) {}
    virtual void HideDialog() {}
    virtual void Bell() {}
};

FileConfigUi& FileConfigBoxes();
void SetFileConfigUi(FileConfigUi* ui);

// Opening in each mode.  done ends the queue step of saving and loading.
void Start_FileConfig_Dialog(const DevicePtr& device, bool load, ConfigStepDone done = {});
void StartEditConfigFile();
void Start_SaveNewConfig_Dialog(NewConfEdit& edit);
void StartPrintConfigFile();

// The dialog's answers.  OK: the box's selection (none: the bell, the dialog
// stays for the same use) and its current directory, which becomes RDXPATH.
void FileConfigOK(const std::optional<std::string>& selection, const std::string& directory);
void FileconfGotName(const std::string& path, const std::string& directory);
void FileConfigCancel();
// What "FileLabel" shows for a selected file: its configuration date, or a
// single blank for a file without one.
std::string ConfigFileInfo(const std::string& path);
// The operations the dialog's entries connect to: save and load as queue
// steps, and the three entries without a device.
void SaveConfigStep(const DevicePtr& device, ConfigStepDone done);
void RestoreConfigStep(const DevicePtr& device, ConfigStepDone done);

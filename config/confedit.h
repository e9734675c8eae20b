#pragma once
// Editing a saved configuration file without its device: the file's header
// names the device type, firmware version and options, which choose the
// description; the dialog shows the file's configuration, and its OK
// rewrites the file with the edited configuration.
#include <memory>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "device/headers.h"

// The job of one offline edit: the file and its header, and the dialog.
struct ConfFileEdit {
    std::string Path;
    RDXInfo Info;
    std::unique_ptr<ConfigDialog> Dialog;
};

// Opens the saved file at path in a shown configuration dialog.  Failures
// show the offline editor's error box.  Returns the job, or nullptr.
ConfFileEdit* EditConfig(const std::string& path);
// The dialog's Cancel: ends the job without writing.
void CloseEditedConfig(ConfigDialog& dialog, ConfFileEdit& job);
// The jobs whose dialogs are open.
std::vector<ConfFileEdit*> OpenConfigEdits();

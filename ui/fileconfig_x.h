#pragma once
// The configuration-file dialog on the screen: "FileConfigDialog" with
// "OKButton", "CancelButton", "FileLabel" (the chosen file's date) and the
// file selection box on RDXPATH with the mask "*.rdx".  Built on first use
// and kept; application-modal.
#include <Xm/Xm.h>

#include "ui/fileconfig.h"

// The dialog's object as the configuration file use's boxes, made at the
// first call.
FileConfigUi& FileConfigDialogUi();

void CreateFileConfigDialog();

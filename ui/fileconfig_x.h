#pragma once
// The configuration-file dialog on the screen: "FileConfigDialog" with
// "OKButton", "CancelButton", "FileLabel" (the chosen file's date) and the
// file selection box on RDXPATH with the mask "*.rdx".  Built on first use
// and kept; application-modal.
#include <Xm/Xm.h>

#include "ui/fileconfig.h"
#include "util/filesel_x.h"

class FileConfigDialogX : public FileConfigUi {
public:
    void ShowDialog(const std::string& title, const std::string& directory) override;
    void HideDialog() override;
    void Bell() override;
};

void CreateFileConfigDialog();
XxFileSel* FileConfigFileSel();

#pragma once
// The print dialog "PrintDialog": the destination toggles ("DestBox" with
// "DestFileButton" and "DestCmdButton"), either the file selection box or
// the command field ("CmdInp"), and "OKButton" and "CancelButton" in
// "ButtonBox".  Built on first use and kept; application-modal.
#include <Xm/Xm.h>

#include "ui/printjob.h"
#include "util/filesel_x.h"

class PrintDialogX : public PrintUi {
public:
    void ShowDialog(const std::string& title, bool toCommand, const std::string& command) override;
    void HideDialog() override;
    void ShowError(const std::string& text) override;
    void Bell() override;
};

void CreatePrintDialog();
// For tests: the file selection (its functions take the object); nullptr
// before it is made.
XxFileSel* PrintFileSel();

#pragma once
// The print dialog "PrintDialog": the destination toggles ("DestBox" with
// "DestFileButton" and "DestCmdButton"), either the file selection box or
// the command field ("CmdInp"), and "OKButton" and "CancelButton" in
// "ButtonBox".  Built on first use and kept; application-modal.
#include <Xm/Xm.h>

#include "ui/printjob.h"

// The dialog's object as the print job's boxes, made at the first call.
PrintUi& PrintDialogUi();

void CreatePrintDialog();

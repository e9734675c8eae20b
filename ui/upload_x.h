#pragma once
// The firmware upload dialog on the screen: "UploadDialog" with "OKButton",
// "CancelButton", "FileLabel" (what the chosen image is), the file selection
// box listing the directories and the valid firmware images, and the trial
// widgets "TestButton", "TestTimeLab1", "TestTimeInp" and "TestTimeLab2".
// Built on first use and kept; application-modal.
#include <Xm/Xm.h>

#include "ui/upload.h"

// The dialog's object as the upload's boxes, made at the first call.
UploadUi& UploadDialogUi();

void CreateUploadDialog();

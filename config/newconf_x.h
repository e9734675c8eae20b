#pragma once
// The list of description files for a new configuration, "NewConfDialog":
// "List" and "ButtonBox" with "OKButton" (sensitive once an entry is
// chosen) and "CancelButton".  Built on first use and kept.
#include <Xm/Xm.h>

#include "config/newconf.h"

Widget NewConfDialogForm();
// Connects the list and the error box of new configurations; the file
// dialog is connected by the user interface (NewConfUi.ChooseFile).
void InstallNewConfDialog();

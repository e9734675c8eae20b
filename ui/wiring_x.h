#pragma once
// The widget side of the wiring (see wiring.h): the dialogs and boxes that
// fill the interface slots, the main window's entries, and
// WireProgram, which connects everything.
#include <string>
#include <vector>

#include "ui/wiring.h"

class ConfigJobBoxesX;
class ConfigTransferBoxesX;
class FirmwareMessageBoxes;
class WizardBoxesX;

// The erase confirmation of the device list.
void WireDeviceListBoxes();
// The main window's status line and image toggles (shown once the window is
// built).
void WireStatusLine();
// The system information request with its boxes, the toolkit's timer for
// the work queue and the retries; the display connection closes on exec.
void WireSysinfoBoxes();
// The boxes of the firmware operations, of the configuration transfers, of
// the configure job and of the wizard: the program's own, or a test's when
// given (not owned; it must live as long as it is installed).
void WireFirmwareBoxes(FirmwareMessageBoxes* boxes = nullptr);
void WireConfigTransferBoxes(ConfigTransferBoxesX* boxes = nullptr);
void WireConfigJobBoxes(ConfigJobBoxesX* boxes = nullptr);
void WireWizardDialog(WizardBoxesX* boxes = nullptr);
// The print dialog's boxes.
void WirePrintDialog();
// The configuration-file dialog, and the list, error box and file dialog of
// new configurations.
void WireFileConfigDialog();
// Shown configuration dialogs: their widgets, the field views, the
// progress box of long descriptions and the help viewer of the help keys.
void WireConfigDialogUi();
// The queue's steps: the display-free ones (QueueSteps) and the
// properties and print dialogs.
void WireMarkedOperations();
// The upload dialog's boxes.
void WireUploadDialog();
// The group tree pane of the device list.
void WireGroupTree();

// Everything above and the display-free part: what main calls.
void WireProgram();

// Every hook and interface back to its display-free default (UnwireCore).
void UnwireProgram();
#pragma once
// A new configuration without a device: a description file is chosen from
// the library's catalogue, its configuration dialog starts from the
// description's INIT_DATA values, and OK hands the edited configuration to
// the file dialog, which has it written as a saved-configuration file.
//
// Several new configurations can be under way at once; each has its own
// record and dialog.  The records live here until they are written or given
// up.
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/catalog.h"
#include "config/dialog.h"

struct NewConfEdit {
    std::string Path;         // the description file
    std::string Description;  // the device type
    std::string Version;      // the firmware version
    std::unique_ptr<ConfigDialog> Dialog;  // set up by StartDia, edited until written
    bool Edited = false;      // OK was pressed in the dialog
    bool HexIds = false;      // the id form of the type, for dialog and file
};

// What the user interface does for a new configuration.  The base class
// runs without a display: nothing is shown, no file is chosen.
class NewConfUi {
public:
    virtual ~NewConfUi() = default;
    // The list of description files.
    virtual void ShowList(const DSCCatalog& catalog) {}
    // The file dialog that takes an edited configuration
    // (Start_SaveNewConfig_Dialog).
    virtual void ChooseFile(NewConfEdit& edit) {}
    // The error box of writing it.
    virtual void ShowError(const std::string& text) {}
};

NewConfUi& NewConfBoxes();
// Installs ui (not owned; nullptr: the base class again).
void SetNewConfUi(NewConfUi* ui);

// Opens the list of description files (a new catalogue each time).
void Start_NewConf_Dialog();
// The list's answers: an entry chosen (OK or double click), or Cancel.
// An index outside the catalogue does nothing.
NewConfEdit* NewConfChoose(int index);
void NewConfCancel();
void FreeNewConfLists();
// Opens the configuration dialog of catalogue entry index (the record is
// kept here).  nullptr for an index outside the catalogue.
NewConfEdit* StartDia(const DSCCatalog& catalog, int index);
// Writes the file (through a temporary file, mode 0600) and releases the
// record.  A failure shows the error box, then the file dialog again with
// the edits kept; an old file stays as it was.  Returns the errno value or 0.
int WriteNewConfig(const std::string& path, NewConfEdit& edit);
void FreeNewConfEdit(NewConfEdit& edit);
// The records under way.
std::vector<NewConfEdit*> OpenNewConfigs();

#pragma once
// The configuration dialog on the screen.
//
//   ConfigDialog_Shell / ConfigDialog_Form (460 x 550)
//     SelButton (option menu of the classes, SelMenu)
//     Container (one per class; the first shown)
//       Frame / ButtonBox (a toggle per section)
//       PageScroller (one per section; scrolls when the fields are taller)
//         Container (its fields and group frames)
//           Frame / Container / TitleLabel (a group)
//     LogoLabel, OKButton, CancelButton
#include <X11/Intrinsic.h>

#include "config/dialog.h"
#include "config/dialogui.h"

// Realizes a dialog to be shown: gives it its widgets.
void RealizeConfigDialog(ConfigDialog& dialog);

// The program's ConfigDialogUi: the fields' and dialogs' widgets, the
// progress box of long descriptions (the clock is the program's
// milliseconds) and the help viewer for the help keys.
class ConfigDialogUiX : public ConfigDialogUi {
public:
    std::unique_ptr<FieldView> MakeFieldView(ConfigField& field) override;
    void Realize(ConfigDialog& dialog) override;
    bool WantsDescProgress() override { return true; }
    void ShowDescProgress(int percent) override;
    void HideDescProgress() override;
    void ShowHelpText(const std::string& title, const std::string& text) override;
};

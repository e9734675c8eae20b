#pragma once
// The setup wizard on the screen: its dialog and boxes.
//
//   WizDialog_Shell / WizDialog_Form (480 x 340)
//     LogoLabel (picture 25), InfoLabel, FirstList (the wizards offered)
//     Container (one per page, made when the page is first shown)
//     Separator, BackButton, ForwButton, CancelButton
#include <X11/Intrinsic.h>

#include <memory>

#include "config/wizardjob.h"

// The boxes are made on first use and kept: no wizard applies, the lines
// of a body read so far, the error of a body that cannot be read.
class WizardBoxesX : public WizardJobUi {
public:
    void ShowNoWizard(const std::string& text) override;
    std::unique_ptr<WizardView> MakeView(WizardRun& run) override;
    WizardParseHooks ParseHooks() override;

private:
    void ShowLinesRead(int lines);
    void HideWaitBox();
    void ShowOpenFailed(const std::string& error);

    Widget noWizard_ = nullptr;
    Widget wait_ = nullptr;
    Widget error_ = nullptr;
};

// The form of a run's dialog, nullptr when it has none on the screen
// (several runs' dialogs share their widget names).
Widget WizardForm(const WizardRun& run);

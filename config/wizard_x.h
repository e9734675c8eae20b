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

class WizardBoxesX : public WizardJobUi {
public:
    void ShowNoWizard(const std::string& text) override;
    std::unique_ptr<WizardView> MakeView(WizardRun& run) override;
    WizardParseHooks ParseHooks() override;
};

// The form of a run's dialog, nullptr when it has none on the screen.
Widget WizardForm(const WizardRun& run);
// The boxes, nullptr before their first use: no wizard applies, the error
// box of a body that cannot be read.
Widget NoWizardBox();
Widget WizardErrorBox();

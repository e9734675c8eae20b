#pragma once
// What the configuration engine asks of the user interface: the widgets of
// shown dialogs and their fields, the progress box of a long description
// and the help text of a field's help key.  The base class runs without a
// display: fields and dialogs get no widgets and nothing is shown, so model
// dialogs (printing, wizards, the probe) never need a display.
#include <memory>
#include <string>

class ConfigDialog;
class ConfigField;
class FieldView;

class ConfigDialogUi {
public:
    virtual ~ConfigDialogUi() = default;
    // The widgets of a field of a shown dialog; nullptr: none.
    virtual std::unique_ptr<FieldView> MakeFieldView(ConfigField& field);
    // Makes a shown dialog's widgets.
    virtual void Realize(ConfigDialog& dialog) {}
    // Reading a large description takes a while: after two seconds (of the
    // program clock) the progress box appears and shows the share read in
    // 5 % steps (ShowDescProgress), and goes when the read ends.
    // WantsDescProgress: whether there is a box to show (the clock is read
    // only then).
    virtual bool WantsDescProgress() { return false; }
    virtual void ShowDescProgress(int percent) {}
    virtual void HideDescProgress() {}
    // A field's help key: the help topic's title and text.
    virtual void ShowHelpText(const std::string& title, const std::string& text) {}
};

ConfigDialogUi& ConfigDialogUiInUse();
// Installs ui (not owned; nullptr: the base class again).
void SetConfigDialogUi(ConfigDialogUi* ui);

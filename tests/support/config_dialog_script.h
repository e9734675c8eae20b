#pragma once
// A ConfigDialogUi whose parts a test gives as procedures, installed while
// it lives.  A part not given is the one of the interface installed before
// (the program's widgets when wired, else none), which is installed again
// when the script ends.
#include <functional>
#include <memory>
#include <string>

#include "config/dialogui.h"
#include "config/fieldview.h"

class ScriptConfigDialogUi : public ConfigDialogUi {
public:
    ScriptConfigDialogUi() : before_(ConfigDialogUiInUse()) { SetConfigDialogUi(this); }
    ~ScriptConfigDialogUi() override { SetConfigDialogUi(&before_); }
    ScriptConfigDialogUi(const ScriptConfigDialogUi&) = delete;
    ScriptConfigDialogUi& operator=(const ScriptConfigDialogUi&) = delete;

    std::function<void(ConfigDialog& dialog)> realize;
    std::function<void(int percent)> showProgress;
    std::function<void()> hideProgress;
    std::function<void(const std::string& title, const std::string& text)> showHelp;

    std::unique_ptr<FieldView> MakeFieldView(ConfigField& field) override { return before_.MakeFieldView(field); }
    void Realize(ConfigDialog& dialog) override { realize ? realize(dialog) : before_.Realize(dialog); }
    bool WantsDescProgress() override { return showProgress || before_.WantsDescProgress(); }
    void ShowDescProgress(int percent) override
    {
        showProgress ? showProgress(percent) : before_.ShowDescProgress(percent);
    }
    void HideDescProgress() override { hideProgress ? hideProgress() : before_.HideDescProgress(); }
    void ShowHelpText(const std::string& title, const std::string& text) override
    {
        showHelp ? showHelp(title, text) : before_.ShowHelpText(title, text);
    }

private:
    ConfigDialogUi& before_;
};

#include "config/configjob_x.h"

#include "device/devlist_x.h"
#include "device/pwddialog_x.h"

void ConfigJobBoxesX::ShowError(const std::string& text)
{
    ShowDevlistError(text);
}

void ConfigJobBoxesX::PrepareProgress()
{
    PrepareDevlistProgress();
}

void ConfigJobBoxesX::ShowProgress(const std::string& text)
{
    ShowDevlistProgress(text);
}

void ConfigJobBoxesX::HideProgress()
{
    HideDevlistProgress();
}

void ConfigJobBoxesX::ConfirmPassword(const std::string& newPassword, std::function<void(bool)> answer)
{
    Start_PWDAck_Dialog(newPassword, std::move(answer));
}

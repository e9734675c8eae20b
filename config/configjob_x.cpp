/*
 * Shows the configure job's error, progress and password boxes through the device list's screens.
 * Each method passes its text on to one device-list call, and ConfirmPassword turns the dialog's
 * single matched answer into a call of ok or cancel.
 */
#include "config/configjob_x.h"

#include <utility>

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

void ConfigJobBoxesX::ConfirmPassword(const std::string& newPassword, std::function<void()> ok,
                                      std::function<void()> cancel)
{
    // The callbacks are moved into the closure, so the dialog's answer can come after
    // ConfirmPassword has returned.
    Start_PWDAck_Dialog(newPassword, [ok = std::move(ok), cancel = std::move(cancel)](bool matched) {
        if (matched)
            ok();
        else
            cancel();
    });
}

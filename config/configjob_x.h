#pragma once
// The configure job's boxes on the screen: the device list's error and
// progress boxes and the password confirmation.
#include "config/configjob.h"

class ConfigJobBoxesX : public ConfigJobUi {
public:
    void ShowError(const std::string& text) override;
    void PrepareProgress() override;
    void ShowProgress(const std::string& text) override;
    void HideProgress() override;
    void ConfirmPassword(const std::string& newPassword, std::function<void()> ok,
                         std::function<void()> cancel) override;
};

// A scripted user for the configuration transfers: what the boxes would
// show is logged, the questions are answered as the test says.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "device/conftransfer.h"
#include "device/sysinfo.h"
#include "util/clock.h"

namespace conftest {

// The clock of saved files in tests: 1 February 2003, noon local time.
inline std::time_t Feb2003()
{
    std::tm tm{};
    tm.tm_mday = 1;
    tm.tm_mon = 1;
    tm.tm_year = 103;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The same moment as the program's clock.
class Feb2003Clock : public WallClock {
public:
    std::time_t Now() const override { return Feb2003(); }
};
inline const WallClock* AtFeb2003()
{
    static const Feb2003Clock clock;
    return &clock;
}

// Records what the boxes would show.
class ScriptUi : public ConfigTransferUi {
public:
    std::vector<std::string> log;
    // The prompt's answer: the password to type, or cancel when unset.
    std::optional<std::string> typedPassword;
    // The prompt stays open: its answers wait here.
    bool holdPrompt = false;
    struct OpenPrompt {
        DevicePtr device;
        ConfigPasswordProc ok, cancel;
    };
    std::vector<OpenPrompt> openPrompts;
    // Cancel in the wait box once the wait hook has been asked this often.
    int cancelAfterWaits = -1;
    int waits = 0;
    int passwordsAsked = 0;
    bool answerMismatch = false;
    bool closeReadError = true;
    std::vector<ConfigDoneProc> openReadErrors;
    int prepared = 0, hidden = 0;

    void PrepareBoxes(const std::string& text) override
    {
        ++prepared;
        log.push_back("wait " + text);
    }
    void HideBoxes() override { ++hidden; }
    int TransferProgress(int n) override
    {
        if (cancelAfterWaits >= 0 && ++waits > cancelAfterWaits)
            CancelTransfer();
        return ConfigTransferUi::TransferProgress(n);
    }
    void AskPassword(const DevicePtr& d, ConfigPasswordProc ok, ConfigPasswordProc cancel) override
    {
        ++passwordsAsked;
        log.push_back("password");
        if (prepared != hidden)
            log.push_back("a box is still up");
        if (holdPrompt) {
            openPrompts.push_back({d, std::move(ok), std::move(cancel)});
        } else if (typedPassword) {
            d->Password = *typedPassword;
            ok(d);
        } else {
            cancel(d);
        }
    }
    void ShowReadError(const std::string& text, ConfigDoneProc closed) override
    {
        log.push_back("read-error " + text);
        if (closeReadError)
            closed();
        else
            openReadErrors.push_back(std::move(closed));
    }
    void ShowTransferError(const std::string& text) override { log.push_back("error " + text); }
    void ShowEditError(const std::string& text) override { log.push_back("edit-error " + text); }
    void AskTypeMismatch(const InfoStruct& d, ConfigDoneProc ok, ConfigDoneProc cancel) override
    {
        log.push_back("mismatch " + d.FullDeviceName);
        (answerMismatch ? ok : cancel)();
    }
    // How often the type question came.
    int Mismatches() const
    {
        int n = 0;
        for (const std::string& line : log)
            n += line.rfind("mismatch ", 0) == 0;
        return n;
    }
};

}  // namespace conftest

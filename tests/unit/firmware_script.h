// A scripted user for the firmware operations: what the boxes would show is
// logged, the questions are answered as the test says, view updates and
// completions are counted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/firmware.h"
#include "device/tftp.h"
#include "util/settings.h"

namespace firmwaretest {

class ViewSpy : public DeviceView {
public:
    ViewSpy() : DeviceView("SPY") {}
    void PrintNewDevice(const DevicePtr&) override {}
    void RemoveEntry(const DevicePtr&) override {}
    void UpdateEntry(const DevicePtr& device) override
    {
        ++updates[device.get()];
        if (device->Removed)
            ++removedUpdates;
    }
    void ResortDevices() override {}
    void SyncSelection() override {}
    void ActivateView() override {}
    void DeactivateView() override {}
    void RemoveAllEntries() override {}

    std::map<const InfoStruct*, int> updates;
    int removedUpdates = 0;
};

// Records what the operations show and answers as the test says.
class ScriptUi : public FirmwareUi {
public:
    std::vector<std::string> log;
    // Answers; unset: the question stays open.
    std::function<void()> onSwitch, onMismatch, onOlder;
    std::function<void(const DevicePtr&, FirmwarePasswordProc, FirmwarePasswordProc)> onPassword;
    bool closeUploadError = true;
    std::function<SysinfoResult(const DevicePtr&, std::string&)> restart;
    int boxShown = 0, boxHidden = 0;

    void AskSwitchFirm(const InfoStruct&, FirmwareAnswerProc, FirmwareAnswerProc) override
    {
        Answer("ask-switch", onSwitch);
    }
    void AskIncompatibleUpload(const InfoStruct& d, FirmwareAnswerProc, FirmwareAnswerProc) override
    {
        Answer("ask-mismatch " + d.FullDeviceName, onMismatch);
    }
    void AskOlderFirmware(const InfoStruct&, WarnOlderProc, FirmwareAnswerProc) override { Answer("ask-older", onOlder); }
    void AskPassword(const DevicePtr& d, FirmwarePasswordProc ok, FirmwarePasswordProc cancel) override
    {
        log.push_back("password");
        if (onPassword)
            onPassword(d, ok, cancel);
        else
            cancel(d);
    }
    void ShowSwitchError(const InfoStruct&, const std::string& e) override { log.push_back("switch-error " + e); }
    void ShowNoUpload(const InfoStruct&) override { log.push_back("no-upload"); }
    void ShowUploadFileError(const InfoStruct&, const std::string& e) override { log.push_back("file-error " + e); }
    void ShowUploadError(const InfoStruct&, const std::string& e, FirmwareAnswerProc closed) override
    {
        log.push_back("upload-error " + e);
        if (closeUploadError)
            closed();
    }
    void ShowUploadBox() override { ++boxShown; }
    void HideUploadBox() override { ++boxHidden; }
    SysinfoResult RequestAfterRestart(const DevicePtr& d, std::string& text, int timeout) override
    {
        log.push_back("restart");
        EXPECT_EQ(timeout, kRestartRequestTimeout);
        return restart ? restart(d, text) : FirmwareUi::RequestAfterRestart(d, text, timeout);
    }

private:
    void Answer(const std::string& what, const std::function<void()>& answer)
    {
        log.push_back(what);
        if (answer)
            answer();
    }
};

struct Completions {
    std::vector<std::pair<const InfoStruct*, int>> calls;
    DeviceDoneProc Proc()
    {
        return [this](const DevicePtr& d, int ok) { calls.emplace_back(d.get(), ok); };
    }
    int Count() const { return static_cast<int>(calls.size()); }
    int LastOk() const { return calls.empty() ? -1 : calls.back().second; }
};

// Before a test: a fresh device tree, views is the one view, ui the boxes,
// no switch confirmation, the older-firmware warning on, 1024-byte blocks.
inline void StartFresh(ViewSpy& views, FirmwareUi& ui)
{
    InitDeviceGroups();
    ViewList = {&views};
    SetFirmwareUi(&ui);
    ProgramSettings().AckFirmSwitch = 0;
    ProgramSettings().WarnOldUpload = 1;
    ProgramSettings().TftpBlockSize = 1024;
}

// After a test: no operation is left pending and no removed device's entry
// was touched.
inline void ExpectSettled(const ViewSpy& views)
{
    EXPECT_FALSE(UploadPending());
    EXPECT_FALSE(SwitchPending());
    EXPECT_EQ(views.removedUpdates, 0) << "a removed device's entry was touched";
}

}  // namespace firmwaretest

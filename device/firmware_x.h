#pragma once
// The message boxes of the firmware switch and upload.
//
// Each use has a box of its own, made on first use with ShowMessage and kept,
// with the title of that use: the switch confirmation, the switch error, the
// refusal of a device that takes no upload, the type-mismatch question, the
// older-firmware warning with its toggle "WarnAgainButton", the error of an
// image file that cannot be sent, the upload box with its scale
// "UploadProgressBar", the upload error (whose closing ends the upload), and
// the restart wait and restart error boxes.  Closing a question with the
// window manager answers No; closing the upload error box acts as its OK.
#include <Xm/Xm.h>

#include "device/firmware.h"
#include "util/uislot.h"

class FirmwareMessageBoxes : public FirmwareUi {
public:
    void AskSwitchFirm(const InfoStruct& device, FirmwareAnswerProc ok, FirmwareAnswerProc cancel) override;
    void AskIncompatibleUpload(const InfoStruct& device, FirmwareAnswerProc ok, FirmwareAnswerProc cancel) override;
    void AskOlderFirmware(const InfoStruct& device, WarnOlderProc ok, FirmwareAnswerProc cancel) override;
    void AskPassword(const DevicePtr& device, FirmwarePasswordProc ok, FirmwarePasswordProc cancel) override;

    void ShowSwitchError(const InfoStruct& device, const std::string& error) override;
    void ShowNoUpload(const InfoStruct& device) override;
    void ShowUploadFileError(const InfoStruct& device, const std::string& error) override;
    void ShowUploadError(const InfoStruct& device, const std::string& error, FirmwareAnswerProc closed) override;

    void PrepareUploadBox() override;
    void ShowUploadBox() override;
    void SetUploadRate(int percent, int bytesPerSecond) override;
    void SetUploadPicture(int index) override;
    void FlushUploadBox() override;
    void HideUploadBox() override;

    SysinfoResult RequestAfterRestart(const DevicePtr& device, std::string& text, int timeout) override;

private:
    Widget switchAck_ = nullptr;
    Widget switchError_ = nullptr;
    Widget noUpload_ = nullptr;
    Widget mismatch_ = nullptr;
    Widget older_ = nullptr;
    Widget warnAgain_ = nullptr;
    Widget fileError_ = nullptr;
    Widget upload_ = nullptr;
    Widget scale_ = nullptr;
    Widget uploadError_ = nullptr;
    Widget rebootWait_ = nullptr;
    Widget rebootError_ = nullptr;
    // What the boxes that answer keep of what they show (each box's user
    // data points at its own).
    QuestionAnswers switchAnswers_, mismatchAnswers_, olderAnswers_, uploadErrorAnswers_;
};

#pragma once
// The message boxes of the configuration transfers.
//
// The wait box (the transfer animation, "transconffrommsg" or
// "transconftomsg", Cancel stops the transfer) comes up one second into a
// TFTP transfer; the progress box (no buttons) tells the lines or bytes
// moved.  A read's error box, the error box of saving, loading and
// restoring, the offline editor's error box, the type-mismatch warning and
// the question before a configuration is written are each made on first use and kept.
// After a question's Cancel the keyboard goes back to where it was when the
// question was asked.  A box asked for while it is up with
// an earlier request's message keeps the new one waiting and shows it once
// the first is answered, so every request gets its own answer.  Closing a
// box with the window manager answers as its Cancel, or as its OK when it
// has none.
#include <Xm/Xm.h>

#include <deque>
#include <memory>
#include <string>

#include "device/conftransfer.h"
#include "util/keyboard_x.h"

class ConfigTransferBoxesX : public ConfigTransferUi {
public:
    ConfigTransferBoxesX() = default;
    ConfigTransferBoxesX(const ConfigTransferBoxesX&) = delete;
    ConfigTransferBoxesX& operator=(const ConfigTransferBoxesX&) = delete;

    void PrepareBoxes(const std::string& waitText) override;
    int TransferProgress(int n) override;
    void ShowProgress(const std::string& text) override;
    void HideBoxes() override;
    void AskPassword(const DevicePtr& device, ConfigPasswordProc ok, ConfigPasswordProc cancel) override;
    void ShowReadError(const std::string& text, ConfigDoneProc closed) override;
    void ShowTransferError(const std::string& text) override;
    void ShowEditError(const std::string& text) override;
    void AskTypeMismatch(const InfoStruct& device, ConfigDoneProc ok, ConfigDoneProc cancel) override;
    void AskWriteConfig(const InfoStruct& device, ConfigDoneProc ok, ConfigDoneProc cancel) override;

    // One kind of box with the requests waiting for it.  A question's
    // Cancel gives the keyboard back to the widget that had it when the
    // question was asked (the button that asked).
    struct Pending {
        std::string text;
        ConfigDoneProc ok, cancel;
        std::unique_ptr<KeyboardReturn> asker;
    };
    struct QueuedBox {
        Widget box = nullptr;
        std::deque<Pending> waiting;  // the front one is shown
        int picture = 0;
        const char* title = "";
        bool question = false;
    };

private:
    Widget wait_ = nullptr;
    Widget progress_ = nullptr;
    QueuedBox readError_, transferError_, editError_, mismatch_, writeAsk_;
};

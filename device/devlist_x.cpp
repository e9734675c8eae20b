/*
 * Gives the device list three message boxes: an erase question, an error box and a progress box.
 * All three belong to one DevlistBoxes object that TheDialog makes on first use, and the free
 * functions pass each call on to it. The erase question keeps the caller's ok and cancel in a
 * QuestionAnswers, and the static button procs answer it through Boxes(). HideDevlistProgress
 * reaches the object through FindDialog, so taking the box down makes nothing that does not exist
 * yet.
 */
#include "device/devlist_x.h"

#include <functional>
#include <utility>

#include "device/device.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/uislot.h"
#include "util/widgets_x.h"

static void IgnoreDevlistMessage(Widget, XtPointer, XtPointer) {}

namespace {

// The boxes, each made on first use.
class DevlistBoxes : public DialogObject {
public:
    // All three widgets are passed, including those still nullptr because their box was never
    // shown.
    void Destroy() override { DestroyShellsOf({erase_, error_, progress_}); }

    void AskErase(const InfoStruct& device, std::function<void()> ok, std::function<void()> cancel)
    {
        // The answers are stored before the box appears, because a button press comes later from
        // the event loop and must find them in erasing_.
        erasing_.Ask(std::move(ok), std::move(cancel));
        // The confirmation text is the resource message with the device's name put into it.
        std::string text = FormatText(AppRes.confirmdeldevicemsg, device.NameText().c_str());
        ShowMessage(erase_, GetPixmap(ePixmap_Question), text.c_str(), AppRes.acktitle, EraseOkProc,
                    EraseCancelProc, nullptr);
        XtManageChild(erase_);
    }

    void ShowError(const std::string& text)
    {
        // The error box's OK gets a callback that does nothing and no cancel proc, so closing it
        // starts no further step.
        ShowMessage(error_, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, IgnoreDevlistMessage,
                    nullptr, nullptr);
        XtManageChild(error_);
        ForceDialog(error_);
    }

    void PrepareProgress() { PrepareProgressBox(progress_, GetPixmap(ePixmap_Transfer), AppRes.transfertitle); }
    void ShowProgress(const std::string& text) { ShowProgressText(progress_, AppRes.transfertitle, text); }
    void HideProgress() { HideBox(progress_); }

private:
    static void EraseOkProc(Widget, XtPointer, XtPointer);
    static void EraseCancelProc(Widget, XtPointer, XtPointer);

    // The answers handed over with the erase question.
    QuestionAnswers erasing_;

    Widget erase_ = nullptr;
    Widget error_ = nullptr;
    Widget progress_ = nullptr;
};

// Every caller shares one instance, so a second ShowDevlistError fills the same box again rather
// than opening another.
DevlistBoxes& Boxes()
{
    return TheDialog<DevlistBoxes>();
}

// Xt callbacks carry no object of their own, so they reach the single instance through Boxes().
void DevlistBoxes::EraseOkProc(Widget, XtPointer, XtPointer)
{
    Boxes().erasing_.Answer(true);
}

void DevlistBoxes::EraseCancelProc(Widget, XtPointer, XtPointer)
{
    Boxes().erasing_.Answer(false);
}

}  // namespace

void ShowEraseConfirmation(const InfoStruct& device, std::function<void()> ok, std::function<void()> cancel)
{
    Boxes().AskErase(device, std::move(ok), std::move(cancel));
}

void ShowDevlistError(const std::string& text)
{
    Boxes().ShowError(text);
}

void PrepareDevlistProgress()
{
    Boxes().PrepareProgress();
}

void ShowDevlistProgress(const std::string& text)
{
    Boxes().ShowProgress(text);
}

void HideDevlistProgress()
{
    // FindDialog only looks up the object, so taking down a progress box that was never made
    // creates nothing.
    if (DevlistBoxes* boxes = FindDialog<DevlistBoxes>())
        boxes->HideProgress();
}

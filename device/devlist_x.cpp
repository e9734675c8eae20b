#include "device/devlist_x.h"


#include "device/device.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

// The boxes, each made on first use.
struct DevlistBoxes : DialogObject {
    void Destroy() override { DestroyShellsOf({erase, error, progress}); }

    Widget erase = nullptr;
    Widget error = nullptr;
    Widget progress = nullptr;
};

DevlistBoxes& Boxes()
{
    return TheDialog<DevlistBoxes>();
}

void EraseOkProc(Widget, XtPointer, XtPointer)
{
    EraseAckOK();
}

void EraseCancelProc(Widget, XtPointer, XtPointer)
{
    EraseAckCancel();
}

}  // namespace

void ShowEraseConfirmation(const InfoStruct& device)
{
    std::string text = FormatText(AppRes.confirmdeldevicemsg, device.NameText().c_str());
    Widget& box = Boxes().erase;
    ShowMessage(box, GetPixmap(ePixmap_Question), text.c_str(), AppRes.acktitle, EraseOkProc, EraseCancelProc,
                nullptr);
    XtManageChild(box);
}

static void IgnoreDevlistMessage(Widget, XtPointer, XtPointer) {}

void ShowDevlistError(const std::string& text)
{
    Widget& box = Boxes().error;
    ShowMessage(box, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, IgnoreDevlistMessage, nullptr,
                nullptr);
    XtManageChild(box);
    ForceDialog(box);
}

void PrepareDevlistProgress()
{
    PrepareProgressBox(Boxes().progress, GetPixmap(ePixmap_Transfer), AppRes.transfertitle);
}

void ShowDevlistProgress(const std::string& text)
{
    ShowProgressText(Boxes().progress, AppRes.transfertitle, text);
}

void HideDevlistProgress()
{
    if (DevlistBoxes* boxes = FindDialog<DevlistBoxes>())
        HideBox(boxes->progress);
}

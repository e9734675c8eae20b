#include "device/devlist_x.h"


#include "device/device.h"
#include "util/format_check.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

Widget EraseBox = nullptr;
Widget ErrorBox = nullptr;
Widget ProgressBox = nullptr;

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
    ShowMessage(EraseBox, GetPixmap(ePixmap_Question), text.c_str(), AppRes.acktitle, EraseOkProc,
                EraseCancelProc, nullptr);
    XtManageChild(EraseBox);
}

void IgnoreDevlistMessage(Widget, XtPointer, XtPointer) {}

void ShowDevlistError(const std::string& text)
{
    ShowMessage(ErrorBox, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, IgnoreDevlistMessage, nullptr,
                nullptr);
    XtManageChild(ErrorBox);
    ForceDialog(ErrorBox);
}

void PrepareDevlistProgress()
{
    PrepareProgressBox(ProgressBox, GetPixmap(ePixmap_Transfer), AppRes.transfertitle);
}

void ShowDevlistProgress(const std::string& text)
{
    ShowProgressText(ProgressBox, AppRes.transfertitle, text);
}

void HideDevlistProgress()
{
    HideBox(ProgressBox);
}

Widget DevlistErrorBox()
{
    return ErrorBox;
}

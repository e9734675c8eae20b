#include "config/print_x.h"

#include <Xm/Xm.h>

#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

Widget printErrorBox = nullptr;

// OK of the box: the box goes down; the print job has ended already.
void IgnorePrintMessage(Widget, XtPointer, XtPointer)
{
    XtUnmanageChild(printErrorBox);
}

}  // namespace

void ShowPrintError(const std::string& text)
{
    ShowMessage(printErrorBox, GetPixmap(21), text.c_str(), AppRes.errortitle, IgnorePrintMessage, nullptr, nullptr);
    XtManageChild(printErrorBox);
}

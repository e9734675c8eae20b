// The yardstick of the start-up benchmark: a bare Motif program that maps
// a 600 by 200 form and ends on the window manager's close request.
#include <Xm/Form.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>

#include <cstdlib>

namespace {

void Close(Widget, XtPointer, XtPointer)
{
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    XtAppContext app;
    Widget shell = XtVaOpenApplication(&app, "Ortelbare", nullptr, 0, &argc, argv, nullptr,
                                       applicationShellWidgetClass, XmNtitle, "bare Motif", nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, XmNwidth, 600, XmNheight, 200, nullptr);
    (void)form;
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Atom deleteWindow = XmInternAtom(XtDisplay(shell), const_cast<char*>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, deleteWindow, Close, nullptr);
    XtRealizeWidget(shell);
    XtAppMainLoop(app);
    return 0;
}

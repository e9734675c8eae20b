// Ortelcraft: find, list, configure and update the routers and ISDN access
// devices of one product family.
#include <Xm/Xm.h>
#include <Xm/Form.h>

int main(int argc, char** argv)
{
    XtAppContext app;
    Widget top = XtVaOpenApplication(&app, "Ortelcraft", nullptr, 0, &argc, argv,
                                     nullptr, applicationShellWidgetClass, nullptr);
    Widget form = XmCreateForm(top, const_cast<char*>("Mainwindow"), nullptr, 0);
    XtVaSetValues(form, XmNwidth, 640, XmNheight, 400, nullptr);
    XtManageChild(form);
    XtRealizeWidget(top);
    XtAppMainLoop(app);
    return 0;
}

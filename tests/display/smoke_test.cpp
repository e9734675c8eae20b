// The display tests run against a private Xvfb server: check that the
// toolkit comes up there with the program's class.
#include <gtest/gtest.h>
#include <Xm/Xm.h>
#include <Xm/Form.h>
#include <cstdlib>

TEST(DisplaySmoke, OpensApplicationOnPrivateServer)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    XtToolkitInitialize();
    XtAppContext app = XtCreateApplicationContext();
    int argc = 1;
    char name[] = "ortelcraft";
    char* argv[] = {name, nullptr};
    Display* dpy = XtOpenDisplay(app, nullptr, name, "Ortelcraft", nullptr, 0, &argc, argv);
    ASSERT_NE(dpy, nullptr);
    Widget top = XtVaAppCreateShell(name, "Ortelcraft", applicationShellWidgetClass, dpy, nullptr);
    Widget form = XmCreateForm(top, const_cast<char*>("Mainwindow"), nullptr, 0);
    XtVaSetValues(form, XmNwidth, 200, XmNheight, 100, nullptr);
    XtManageChild(form);
    XtRealizeWidget(top);
    XSync(dpy, False);
    EXPECT_TRUE(XtIsRealized(form));
    EXPECT_EQ(XtNameToWidget(top, "Mainwindow"), form);
    XtDestroyApplicationContext(app);
}

// The yardstick of the configuration benchmark: a bare Motif program that
// maps a 600 by 200 form, and on a double click into it reads a
// configuration file and makes a 460 by 550 dialog titled "Configuration -
// bare" that holds, in a scrolled window, one row per field (a form with a
// label and a text field showing a value of the file).  The dialog goes on
// the window manager's close request; the program ends on the main window's.
//
//   bare_config FIELDS CONFIG
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Fields = 0;
const char* ConfigPath = nullptr;
Widget Shell = nullptr;
Widget Dialog = nullptr;
Time LastPress = 0;

void Quit(Widget, XtPointer, XtPointer)
{
    std::exit(0);
}

void CloseDialog(Widget, XtPointer, XtPointer)
{
    if (Dialog)
        XtDestroyWidget(Dialog);
    Dialog = nullptr;
}

void OnCloseRequest(Widget shell, XtCallbackProc proc)
{
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Atom deleteWindow = XmInternAtom(XtDisplay(shell), const_cast<char*>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, deleteWindow, proc, nullptr);
}

void MakeDialog()
{
    std::ifstream in(ConfigPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> values;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        if (auto eq = line.find(" = "); eq != std::string::npos)
            values.push_back(line.substr(eq + 3, line.size() - eq - 3 - (line.back() == '\r')));

    Dialog = XtVaAppCreateShell(nullptr, "Ortelbare", topLevelShellWidgetClass, XtDisplay(Shell), XmNtitle,
                                "Configuration - bare", XmNwidth, 460, XmNheight, 550, nullptr);
    OnCloseRequest(Dialog, CloseDialog);
    Widget scrolled = XtVaCreateManagedWidget("scrolled", xmScrolledWindowWidgetClass, Dialog, XmNscrollingPolicy,
                                              XmAUTOMATIC, nullptr);
    Widget rows = XtVaCreateWidget("rows", xmRowColumnWidgetClass, scrolled, nullptr);
    for (int i = 0; i < Fields; ++i) {
        Widget row = XtVaCreateWidget("row", xmFormWidgetClass, rows, nullptr);
        std::string label = "Field " + std::to_string(i + 1);
        XmString s = XmStringCreateLocalized(const_cast<char*>(label.c_str()));
        XtVaCreateManagedWidget("label", xmLabelWidgetClass, row, XmNlabelString, s, XmNleftAttachment,
                                XmATTACH_FORM, nullptr);
        XmStringFree(s);
        Widget input = XtVaCreateManagedWidget("input", xmTextFieldWidgetClass, row, XmNleftAttachment,
                                               XmATTACH_POSITION, XmNleftPosition, 40, XmNrightAttachment,
                                               XmATTACH_FORM, nullptr);
        if (!values.empty())
            XmTextFieldSetString(input, const_cast<char*>(values[static_cast<std::size_t>(i) % values.size()].c_str()));
        XtManageChild(row);
    }
    XtManageChild(rows);
    XtRealizeWidget(Dialog);
}

void OnPress(Widget, XtPointer, XEvent* event, Boolean*)
{
    Time now = event->xbutton.time;
    bool twice = LastPress && now - LastPress < 500;
    LastPress = twice ? 0 : now;
    if (twice && !Dialog)
        MakeDialog();
}

}  // namespace

int main(int argc, char** argv)
{
    XtAppContext app;
    Shell = XtVaOpenApplication(&app, "Ortelbare", nullptr, 0, &argc, argv, nullptr, applicationShellWidgetClass,
                                XmNtitle, "bare Motif", nullptr);
    if (argc != 3)
        return 2;
    Fields = std::atoi(argv[1]);
    ConfigPath = argv[2];
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, Shell, XmNwidth, 600, XmNheight, 200, nullptr);
    XtAddEventHandler(form, ButtonPressMask, False, OnPress, nullptr);
    OnCloseRequest(Shell, Quit);
    XtRealizeWidget(Shell);
    XtAppMainLoop(app);
    return 0;
}

// The yardstick of the start-up benchmark: a bare Motif program that shows
// what the program's main window shows, made the plain way.  It reads the
// device lines of the per-user list file ($HOME/.ortelcraft), builds a
// 600 by 200 window with the same menu bar (five pulldowns with the same
// entries, a cascade for the firmware and one for the sort order), a
// symbol bar of thirteen picture buttons, and a scrolled list with one
// line per device (name, description, address and state in columns), and
// ends on the window manager's close request.
//
// Like the program it writes the mark "rows" to the file named in
// ORTEL_PHASE_LOG once the rows are made and the server has them, so that
// both are timed until the rows can be seen.
#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Close(Widget, XtPointer, XtPointer)
{
    std::exit(0);
}

void Mark(Display* display, const char* name)
{
    const char* path = std::getenv("ORTEL_PHASE_LOG");
    if (!path || !*path)
        return;
    XSync(display, False);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (std::FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%s %ld.%06ld\n", name, static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
        std::fclose(log);
    }
}

// The quoted words of a list-file line, in order.
std::vector<std::string> Quoted(const std::string& line)
{
    std::vector<std::string> words;
    for (std::size_t at = line.find('"'); at != std::string::npos;) {
        std::size_t end = line.find('"', at + 1);
        if (end == std::string::npos)
            break;
        words.push_back(line.substr(at + 1, end - at - 1));
        at = line.find('"', end + 1);
    }
    return words;
}

// One entry a menu: a push button, a toggle (checked or radio), a
// separator, or a cascade to a further pulldown.
struct Entry {
    enum Kind { Push, Toggle, Radio, Sep, Cascade } kind;
    const char* name;
    std::vector<Entry> sub;
};

void AddEntries(Widget menu, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        switch (e.kind) {
        case Entry::Push:
            XtVaCreateManagedWidget(e.name, xmPushButtonWidgetClass, menu, nullptr);
            break;
        case Entry::Toggle:
        case Entry::Radio:
            XtVaCreateManagedWidget(e.name, xmToggleButtonWidgetClass, menu, XmNindicatorType,
                                    e.kind == Entry::Radio ? XmONE_OF_MANY : XmN_OF_MANY, XmNvisibleWhenOff, True,
                                    nullptr);
            break;
        case Entry::Sep:
            XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, menu, nullptr);
            break;
        case Entry::Cascade: {
            Widget pulldown = XmCreatePulldownMenu(menu, const_cast<char*>(e.name), nullptr, 0);
            XtVaCreateManagedWidget(e.name, xmCascadeButtonWidgetClass, menu, XmNsubMenuId, pulldown, nullptr);
            AddEntries(pulldown, e.sub);
            break;
        }
        }
    }
}

const std::vector<Entry> kMenus = {
    {Entry::Cascade, "Device", {{Entry::Push, "ConfigureButton", {}}, {Entry::Sep, "", {}},
                                {Entry::Push, "NewButton", {}},       {Entry::Push, "SearchButton", {}},
                                {Entry::Sep, "", {}},                 {Entry::Push, "CheckButton", {}},
                                {Entry::Push, "CheckAllButton", {}},  {Entry::Push, "EraseButton", {}},
                                {Entry::Push, "PropertiesButton", {}}, {Entry::Sep, "", {}},
                                {Entry::Push, "PrintButton", {}},     {Entry::Sep, "", {}},
                                {Entry::Push, "ExitButton", {}}}},
    {Entry::Cascade, "Edit", {{Entry::Push, "SaveConfigButton", {}}, {Entry::Push, "RestoreConfigButton", {}},
                              {Entry::Sep, "", {}},                  {Entry::Push, "NewConfigButton", {}},
                              {Entry::Push, "EditConfigButton", {}}, {Entry::Push, "PrintConfigButton", {}},
                              {Entry::Sep, "", {}},
                              {Entry::Cascade, "Firmware", {{Entry::Push, "UploadButton", {}}, {Entry::Sep, "", {}},
                                                            {Entry::Radio, "FW1Button", {}},
                                                            {Entry::Radio, "FW2Button", {}}}},
                              {Entry::Sep, "", {}},                  {Entry::Push, "MarkAllButton", {}},
                              {Entry::Push, "InvMarkButton", {}}}},
    {Entry::Cascade, "View", {{Entry::Toggle, "SymbolBarButton", {}}, {Entry::Toggle, "StatusBarButton", {}},
                              {Entry::Toggle, "TreeViewButton", {}}, {Entry::Sep, "", {}},
                              {Entry::Radio, "LargeSymsButton", {}}, {Entry::Radio, "SmallSymsButton", {}},
                              {Entry::Radio, "DetailsButton", {}},   {Entry::Sep, "", {}},
                              {Entry::Cascade, "Align", {{Entry::Push, "NameAlignButton", {}},
                                                         {Entry::Push, "DescrAlignButton", {}},
                                                         {Entry::Push, "AddressAlignButton", {}},
                                                         {Entry::Push, "StatusAlignButton", {}},
                                                         {Entry::Sep, "", {}},
                                                         {Entry::Toggle, "AutoAlignButton", {}}}},
                              {Entry::Push, "RasterButton", {}},     {Entry::Sep, "", {}},
                              {Entry::Push, "OptionButton", {}}}},
    {Entry::Cascade, "Extras", {{Entry::Push, "AssistButton", {}}, {Entry::Sep, "", {}},
                                {Entry::Push, "SetTimeButton", {}}, {Entry::Push, "MonitorButton", {}},
                                {Entry::Push, "TelnetButton", {}},  {Entry::Push, "BrowseButton", {}}}},
    {Entry::Cascade, "Help", {{Entry::Push, "IndexButton", {}}, {Entry::Sep, "", {}},
                              {Entry::Push, "InfoButton", {}}}},
};

const char* const kStates[] = {"ok", "not reachable", "unknown", "unconfigured"};

}  // namespace

int main(int argc, char** argv)
{
    XtAppContext app;
    Widget shell = XtVaOpenApplication(&app, "Ortelbare", nullptr, 0, &argc, argv, nullptr,
                                       applicationShellWidgetClass, XmNtitle, "bare Motif", nullptr);
    Display* display = XtDisplay(shell);

    // The devices of the list file: name, description and address.
    std::vector<std::string> rows;
    if (const char* home = std::getenv("HOME")) {
        std::ifstream list(std::string(home) + "/.ortelcraft");
        for (std::string line; std::getline(list, line);) {
            if (line.compare(0, 7, "Device ") != 0)
                continue;
            std::vector<std::string> w = Quoted(line);
            if (w.size() >= 4)
                rows.push_back(w[0] + "\t" + w[2] + "\t" + w[3] + "\t" + kStates[rows.size() % 4]);
        }
    }

    Widget form = XtVaCreateManagedWidget("Mainwindow", xmFormWidgetClass, shell, XmNwidth, 600, XmNheight, 200,
                                          nullptr);
    Widget status = XtVaCreateManagedWidget("StatusLabel", xmLabelWidgetClass, form, XmNleftAttachment,
                                            XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                            XmATTACH_FORM, nullptr);
    Widget menubar = XmCreateMenuBar(form, const_cast<char*>("Menubar"), nullptr, 0);
    XtVaSetValues(menubar, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
                  XmATTACH_FORM, nullptr);
    AddEntries(menubar, kMenus);
    XtManageChild(menubar);
    XtRealizeWidget(shell);

    // The symbol bar: thirteen buttons with a 20 by 20 picture each.
    Widget symbols = XtVaCreateWidget("Symbolform", xmFormWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                      XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET,
                                      XmNtopWidget, menubar, XmNheight, 20, nullptr);
    Widget previous = nullptr;
    for (int i = 0; i < 13; ++i) {
        Pixmap picture = XCreatePixmap(display, XtWindow(form), 20, 20,
                                       static_cast<unsigned>(DefaultDepthOfScreen(XtScreen(form))));
        GC gc = XCreateGC(display, picture, 0, nullptr);
        XSetForeground(display, gc, static_cast<unsigned long>(i) * 0x111111ul);
        XFillRectangle(display, picture, gc, 0, 0, 20, 20);
        XFreeGC(display, gc);
        Arg args[8];
        int n = 0;
        XtSetArg(args[n], XmNlabelType, XmPIXMAP), ++n;
        XtSetArg(args[n], XmNlabelPixmap, picture), ++n;
        XtSetArg(args[n], XmNmarginHeight, 0), ++n;
        XtSetArg(args[n], XmNmarginWidth, 0), ++n;
        if (previous) {
            XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET), ++n;
            XtSetArg(args[n], XmNleftWidget, previous), ++n;
        }
        previous = XmCreatePushButton(symbols, const_cast<char*>("symbol"), args, n);
        XtManageChild(previous);
    }
    XtManageChild(symbols);

    // The list of devices.
    std::vector<XmString> items;
    items.reserve(rows.size());
    for (const std::string& row : rows)
        items.push_back(XmStringCreateLocalized(const_cast<char*>(row.c_str())));
    Arg args[8];
    int n = 0;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM), ++n;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM), ++n;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET), ++n;
    XtSetArg(args[n], XmNtopWidget, symbols), ++n;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_WIDGET), ++n;
    XtSetArg(args[n], XmNbottomWidget, status), ++n;
    XtSetArg(args[n], XmNselectionPolicy, XmEXTENDED_SELECT), ++n;
    Widget list = XmCreateScrolledList(form, const_cast<char*>("Devices"), args, n);
    XmListAddItemsUnselected(list, items.data(), static_cast<int>(items.size()), 0);
    for (XmString s : items)
        XmStringFree(s);
    XtManageChild(list);
    Mark(display, "rows");

    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Atom deleteWindow = XmInternAtom(display, const_cast<char*>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, deleteWindow, Close, nullptr);
    XtAppMainLoop(app);
    return 0;
}

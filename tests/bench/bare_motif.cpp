// The yardstick of the start-up benchmark: a bare Motif program that shows
// what the program's main window shows, made the plain way.  It reads the
// device lines of the per-user list file ($HOME/.ortelcraft), builds a
// 600 by 200 window with the same menu bar (five pulldowns with the same
// entries, a cascade for the firmware and one for the sort order), a
// symbol bar of thirteen picture buttons, and a scrolled window with the
// program's detail list made of the same widgets: four columns (drawing
// areas) with a header button and separator each, and per device a picture
// label, four separator gadgets and four labels (name, description, address
// and state), each placed once where the row above ends.  The rows are made
// before the scrolled window is managed, so the server gets them with the
// window and lays them out once, the plain Motif way.  It ends on the
// window manager's close request.
//
// Like the program it writes the mark "rows" to the file named in
// ORTEL_PHASE_LOG once the rows are made and the server has them, so that
// both are timed until the rows can be seen.
#include <X11/IntrinsicP.h>
#include <Xm/CascadeB.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PanedW.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/SeparatoG.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Leaves the process at once with status 0. It is registered below as the WM_DELETE_WINDOW
// callback, so the window manager's close request is the only way out of the main loop.
void Close(Widget, XtPointer, XtPointer)
{
    std::exit(0);
}

// Writes one time stamp line, for example "rows 1234.005678", to the end of the file named in
// ORTEL_PHASE_LOG. It does nothing when the variable is unset or empty, and it silently skips the
// line if the file cannot be opened.
void Mark(Display* display, const char* name)
{
    const char* path = std::getenv("ORTEL_PHASE_LOG");
    if (!path || !*path)
        return;
    // Waits until the server has handled every request sent so far. Without it the stamp would
    // time only the client's queueing, not the server getting the rows.
    XSync(display, False);
    timespec now{};
    // The monotonic clock is unaffected by wall-clock changes, so stamps from separate runs
    // compare by difference only.
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (std::FILE* log = std::fopen(path, "a")) {
        // tv_nsec / 1000 gives microseconds, and %06ld pads them: 5,678,000 ns is written as
        // ".005678".
        std::fprintf(log, "%s %ld.%06ld\n", name, static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
        std::fclose(log);
    }
}

// The quoted words of a list-file line, in order.
std::vector<std::string> Quoted(const std::string& line)
{
    std::vector<std::string> words;
    // Pairs quotes strictly in order, with no escapes. Text between pairs is ignored, an empty
    // pair gives an empty word, and a last unmatched quote is dropped. For example, Device "a" ""
    // "b" gives {"a", "", "b"}.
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
    // sub is read only for Cascade entries. name becomes the widget name, except for Sep, whose
    // widgets are always named "sep".
    enum Kind { Push, Toggle, Radio, Sep, Cascade } kind;
    const char* name;
    std::vector<Entry> sub;
};

// Creates each entry as a managed child, in vector order, which is the order shown in the menu.
// Cascades recurse, so nested entries of any depth are built.
void AddEntries(Widget menu, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        switch (e.kind) {
        case Entry::Push:
            XtVaCreateManagedWidget(e.name, xmPushButtonWidgetClass, menu, nullptr);
            break;
        case Entry::Toggle:
        case Entry::Radio:
            // Radio entries get the diamond indicator (XmONE_OF_MANY) and the others the square
            // one. XmNvisibleWhenOff keeps the indicator drawn while unset.
            XtVaCreateManagedWidget(e.name, xmToggleButtonWidgetClass, menu, XmNindicatorType,
                                    e.kind == Entry::Radio ? XmONE_OF_MANY : XmN_OF_MANY, XmNvisibleWhenOff, True,
                                    nullptr);
            break;
        case Entry::Sep:
            XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, menu, nullptr);
            break;
        case Entry::Cascade: {
            // The pulldown is made first so it can be given to the cascade button at creation. Its
            // own entries are filled in afterwards, which is fine because a pulldown is not shown
            // until posted.
            Widget pulldown = XmCreatePulldownMenu(menu, const_cast<char*>(e.name), nullptr, 0);
            XtVaCreateManagedWidget(e.name, xmCascadeButtonWidgetClass, menu, XmNsubMenuId, pulldown, nullptr);
            AddEntries(pulldown, e.sub);
            break;
        }
        }
    }
}

// Five top-level cascades, left to right in the menu bar. Edit nests a Firmware cascade and View
// nests an Align cascade. Since the names are widget names, Motif shows them as the labels unless
// resources set XmNlabelString.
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

// The state column is not read from the list file. Devices take these in turn by their index:
// device 0 "ok", 1 "not reachable", 2 "unknown", 3 "unconfigured", 4 "ok" again.
const char* const kStates[] = {"ok", "not reachable", "unknown", "unconfigured"};

// Asks the widget for its preferred geometry with no proposed change. The result starts zeroed,
// and callers read only width, height and border_width.
XtWidgetGeometry Preferred(Widget w)
{
    XtWidgetGeometry g{};
    XtQueryGeometry(w, nullptr, &g);
    return g;
}

}  // namespace

int main(int argc, char** argv)
{
    XtAppContext app;
    // Removes the standard Xt options from argc and argv, and looks up resources under the class
    // "Ortelbare".
    Widget shell = XtVaOpenApplication(&app, "Ortelbare", nullptr, 0, &argc, argv, nullptr,
                                       applicationShellWidgetClass, XmNtitle, "bare Motif", nullptr);
    Display* display = XtDisplay(shell);

    // The devices of the list file: name, description, address and state.
    std::vector<std::vector<std::string>> rows;
    // Without HOME, or if the file cannot be read, the list is empty. The window then still shows
    // the headers, but no rows.
    if (const char* home = std::getenv("HOME")) {
        std::ifstream list(std::string(home) + "/.ortelcraft");
        for (std::string line; std::getline(list, line);) {
            // Only lines starting exactly with "Device " count. A shorter line compares as
            // different and is skipped.
            if (line.compare(0, 7, "Device ") != 0)
                continue;
            std::vector<std::string> w = Quoted(line);
            // Needs four quoted words. Word 0 is the name, word 2 the description and word 3 the
            // address, and word 1 is not used. For example, Device "r1" "x" "" "a1" as the first
            // device becomes {"r1", "Mg", "a1", "ok"}.
            if (w.size() >= 4)
                rows.push_back({w[0], w[2].empty() ? "Mg" : w[2], w[3], kStates[rows.size() % 4]});
        }
    }

    // The form asks for a fixed 600 by 200. Its children are placed by attachments: status label
    // at the bottom, menu bar at the top, and symbol bar and panes between them.
    Widget form = XtVaCreateManagedWidget("Mainwindow", xmFormWidgetClass, shell, XmNwidth, 600, XmNheight, 200,
                                          nullptr);
    Widget status = XtVaCreateManagedWidget("StatusLabel", xmLabelWidgetClass, form, XmNleftAttachment,
                                            XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                            XmATTACH_FORM, nullptr);
    // The menu bar comes back unmanaged. It is filled before being managed, so it computes its
    // size once.
    Widget menubar = XmCreateMenuBar(form, const_cast<char*>("Menubar"), nullptr, 0);
    XtVaSetValues(menubar, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
                  XmATTACH_FORM, nullptr);
    AddEntries(menubar, kMenus);
    XtManageChild(menubar);
    // Realizing here gives the form a window, which the XCreatePixmap calls below need as their
    // drawable. Widgets created and managed after this point are realized as they are managed.
    XtRealizeWidget(shell);

    // The symbol bar: thirteen buttons with a 20 by 20 picture each.
    Widget symbols = XtVaCreateWidget("Symbolform", xmFormWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                      XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET,
                                      XmNtopWidget, menubar, XmNheight, 20, nullptr);
    Widget previous = nullptr;
    for (int i = 0; i < 13; ++i) {
        // Each of the 13 pictures is filled with a pixel computed from the button index, so button
        // 0 gets pixel 0.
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
        // The first button keeps the form's default left placement. Each later one is attached to
        // the right edge of the one before, giving a single left-to-right row.
        if (previous) {
            XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET), ++n;
            XtSetArg(args[n], XmNleftWidget, previous), ++n;
        }
        previous = XmCreatePushButton(symbols, const_cast<char*>("symbol"), args, n);
        XtManageChild(previous);
    }
    XtManageChild(symbols);

    // The detail list of the devices, in the same panes as the program's.
    Widget panes = XtVaCreateWidget("PanWindow", xmPanedWindowWidgetClass, form, XmNorientation, XmHORIZONTAL,
                                    XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                    XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, symbols,
                                    XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, status, nullptr);
    // XmAUTOMATIC makes the scrolled window supply its own clip window and scroll bars around the
    // container. The container may then be larger than the visible area.
    Widget scrolled = XtVaCreateManagedWidget("ScrWindow", xmScrolledWindowWidgetClass, panes, XmNscrollingPolicy,
                                              XmAUTOMATIC, XmNvisualPolicy, XmVARIABLE, XmNspacing, 0, nullptr);
    // A form holding the four columns side by side. Each column is attached to the previous one,
    // and the last also to the right edge.
    Widget container = XtVaCreateWidget("Container", xmFormWidgetClass, scrolled, nullptr);
    const char* const heads[4] = {"NameLab", "DescrLab", "AddressLab", "StateLab"};
    Widget columns[4], head[4], headSep[4];
    int headHeight = 0;
    for (int c = 0; c < 4; ++c) {
        Arg a[10];
        int k = 0;
        XtSetArg(a[k], XmNtopAttachment, XmATTACH_FORM), ++k;
        XtSetArg(a[k], XmNbottomAttachment, XmATTACH_FORM), ++k;
        if (c == 0) {
            XtSetArg(a[k], XmNleftAttachment, XmATTACH_FORM), ++k;
        } else {
            XtSetArg(a[k], XmNleftAttachment, XmATTACH_WIDGET), ++k;
            XtSetArg(a[k], XmNleftWidget, columns[c - 1]), ++k;
        }
        if (c == 3) {
            XtSetArg(a[k], XmNrightAttachment, XmATTACH_FORM), ++k;
        }
        // A drawing area neither lays out nor resizes for its children. So every header, separator
        // and label below is placed by XtConfigureWidget, and the column size is set once all rows
        // are measured.
        XtSetArg(a[k], XmNresizePolicy, XmRESIZE_NONE), ++k;
        XtSetArg(a[k], XmNmarginWidth, 0), ++k;
        XtSetArg(a[k], XmNmarginHeight, 0), ++k;
        columns[c] = XmCreateDrawingArea(container, const_cast<char*>("Column"), a, static_cast<Cardinal>(k));
        head[c] = XtVaCreateManagedWidget(heads[c], xmPushButtonWidgetClass, columns[c], XmNalignment,
                                          XmALIGNMENT_BEGINNING, nullptr);
        headSep[c] = XtVaCreateManagedWidget("TopSep", xmSeparatorWidgetClass, columns[c], nullptr);
        // Tallest header plus its separator over all four columns. Every column starts its rows at
        // this y, so the rows line up across columns even where a header is shorter.
        headHeight = std::max(headHeight, Preferred(head[c]).height + Preferred(headSep[c]).height);
    }
    // One 16 by 16 picture is shared by all row symbols. It is filled with the GC's default
    // foreground, which is pixel 0.
    Pixmap icon = XCreatePixmap(display, XtWindow(form), 16, 16,
                                static_cast<unsigned>(DefaultDepthOfScreen(XtScreen(form))));
    {
        GC gc = XCreateGC(display, icon, 0, nullptr);
        XFillRectangle(display, icon, gc, 0, 0, 16, 16);
        XFreeGC(display, gc);
    }
    // Holds one device's widgets and measured heights. sepHeight is the tallest of its four
    // separators, and height is sepHeight plus the tallest of symbol and labels, so each column
    // advances by the same amount for the same row.
    struct Row {
        Widget sym, sep[4], label[4];
        int sepHeight, labelHeight[4], height;
    };
    std::vector<Row> made;
    made.reserve(rows.size());
    // Widths start at the header widths and only grow. Height starts at the header height and
    // gains each row's height.
    int widths[4], height = headHeight;
    for (int c = 0; c < 4; ++c)
        widths[c] = Preferred(head[c]).width;
    const char* const names[4] = {"NameLabel", "DescLabel", "AddrLabel", "StateLabel"};
    for (const std::vector<std::string>& texts : rows) {
        // Zero-initialised so the running std::max for sepHeight starts from 0.
        Row row{};
        // Row widgets are created unmanaged, so building them causes no geometry requests. Each
        // column manages its rows in one call below.
        row.sym = XtVaCreateWidget("SymLabel", xmLabelWidgetClass, columns[0], XmNlabelType, XmPIXMAP,
                                   XmNlabelPixmap, icon, XmNmarginWidth, 2, XmNmarginHeight, 0, nullptr);
        const XtWidgetGeometry sym = Preferred(row.sym);
        int tallest = sym.height;
        for (int c = 0; c < 4; ++c) {
            row.sep[c] = XtVaCreateWidget("Sep", xmSeparatorGadgetClass, columns[c], nullptr);
            XmString text = XmStringCreateLocalized(const_cast<char*>(texts[static_cast<std::size_t>(c)].c_str()));
            row.label[c] = XtVaCreateWidget(names[c], xmLabelWidgetClass, columns[c], XmNlabelString, text,
                                            XmNmarginHeight, 5, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
            XmStringFree(text);
            const XtWidgetGeometry label = Preferred(row.label[c]);
            row.sepHeight = std::max(row.sepHeight, static_cast<int>(Preferred(row.sep[c]).height));
            row.labelHeight[c] = label.height;
            tallest = std::max(tallest, static_cast<int>(label.height));
            // Column 0 also holds the symbol left of the label, so its width includes the
            // symbol's. For example, symbol 20 plus label 80 plus 8 gives 108 unless the header or
            // another row is wider.
            widths[c] = std::max(widths[c], (c ? 0 : sym.width) + label.width + 8);
        }
        // For example, separators 2 high and a tallest label 25 high give a row height of 27.
        row.height = row.sepHeight + tallest;
        height += row.height;
        made.push_back(row);
    }
    for (int c = 0; c < 4; ++c) {
        XtVaSetValues(columns[c], XmNwidth, static_cast<Dimension>(widths[c]), XmNheight,
                      static_cast<Dimension>(height), nullptr);
        const Dimension w = static_cast<Dimension>(widths[c]);
        const XtWidgetGeometry h = Preferred(head[c]);
        // The header spans the full column width at the top, and its separator sits right below it
        // at y = header height.
        XtConfigureWidget(head[c], 0, 0, w, h.height, h.border_width);
        XtConfigureWidget(headSep[c], 0, h.height, w, Preferred(headSep[c]).height, 0);
        std::vector<Widget> widgets;
        widgets.reserve(made.size() * 3);
        // Each row is placed where the previous row ends, stepping by row.height from the common
        // header height.
        int y = headHeight;
        for (const Row& row : made) {
            XtConfigureWidget(row.sep[c], 0, static_cast<Position>(y), w, static_cast<Dimension>(row.sepHeight), 0);
            int left = 0;
            if (c == 0) {
                const XtWidgetGeometry sym = Preferred(row.sym);
                // Only column 0 has the symbol. It sits at the left under the row separator, and
                // the label is shifted right by the symbol's width.
                XtConfigureWidget(row.sym, 0, static_cast<Position>(y + row.sepHeight), sym.width, sym.height, 0);
                left = sym.width;
                widgets.push_back(row.sym);
            }
            // Label width is the column width minus its left offset minus 8, but at least 1. For
            // example, 108 - 20 - 8 = 80, which is again the label's preferred width.
            XtConfigureWidget(row.label[c], static_cast<Position>(left), static_cast<Position>(y + row.sepHeight),
                              static_cast<Dimension>(std::max(widths[c] - left - 8, 1)),
                              static_cast<Dimension>(row.labelHeight[c]), 0);
            widgets.push_back(row.sep[c]);
            widgets.push_back(row.label[c]);
            y += row.height;
        }
        // With no devices there is nothing to manage, so the column shows only its header and
        // separator.
        if (!widgets.empty())
            XtManageChildren(widgets.data(), static_cast<Cardinal>(widgets.size()));
        // The column is managed after its children are sized and placed, so the container lays it
        // out once at the size set above.
        XtManageChild(columns[c]);
    }
    // The container and then the panes are managed last. The whole list therefore reaches the
    // server together, and Mark's sync times exactly that.
    XtManageChild(container);
    XtManageChild(panes);
    Mark(display, "rows");

    // Stops the shell from acting on the close request itself, so that only the Close callback
    // handles it.
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Atom deleteWindow = XmInternAtom(display, const_cast<char*>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, deleteWindow, Close, nullptr);
    // Never returns in practice; the process ends in Close.
    XtAppMainLoop(app);
    return 0;
}

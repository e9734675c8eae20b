// The yardstick of the configuration benchmark: a bare Motif program that
// maps a 600 by 200 form, and on a double click into it reads a description
// and a configuration file and makes a 460 by 550 dialog titled
// "Configuration - bare" that shows, in a scrolled window, what a lean
// program would show for that description: a frame per group, and per
// field a row with its label and the right kind of input, showing the
// configuration's value: a text field for an entry field, an option menu
// with its items for a selection list and a switch with value texts, a
// radio box for selection buttons, a toggle for a plain switch, a scale
// for a slider, a label for a static text, a separator, and a push button
// for a table (whose columns appear only in a row dialog, which it does not
// make).  The dialog goes on the window manager's close request; the
// program ends on the main window's.
//
//   bare_config DESCRIPTION CONFIG
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char* DescriptionPath = nullptr;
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

std::string Slurp(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The quoted texts (or string-table names) of an attribute line, in order.
std::vector<std::string> Items(const std::string& rest)
{
    std::vector<std::string> items;
    for (std::size_t i = 0; i < rest.size();) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == ','))
            ++i;
        if (i >= rest.size())
            break;
        std::size_t end;
        if (rest[i] == '"') {
            end = rest.find('"', i + 1);
            if (end == std::string::npos)
                end = rest.size();
            items.push_back(rest.substr(i + 1, end - i - 1));
            ++end;
        } else {
            end = rest.find(',', i);
            if (end == std::string::npos)
                end = rest.size();
            items.push_back(rest.substr(i, end - i));
        }
        i = end;
    }
    return items;
}

// One field of the description as the bare program shows it.
struct Field {
    enum Kind { Text, Option, Radio, Toggle, Scale, Static, Separator, TableButton } kind = Text;
    std::string id;
    std::string label;
    std::vector<std::string> items;
    int group = -1;  // index into the group names, or none
};

struct Description {
    std::vector<Field> fields;
    std::vector<std::string> groups;
};

// Reads the field blocks: a keyword at the start of a line opens a block,
// indented attribute lines fill it; a table's columns are left out.
Description ReadDescription(const std::string& text)
{
    static const std::unordered_map<std::string, Field::Kind> kinds = {
        {"ENTRYFIELD_TEXT", Field::Text},       {"ENTRYFIELD_NUMERIC", Field::Text},
        {"ENTRYFIELD_NUMBERS", Field::Text},    {"ENTRYFIELD_IPADDRESS", Field::Text},
        {"ENTRYFIELD_HEX", Field::Text},        {"ENTRYFIELD_TIME", Field::Text},
        {"ENTRYFIELD_DATE", Field::Text},       {"READONLY_TEXT", Field::Text},
        {"SELECTION_LIST", Field::Option},      {"SELECTION_LIST_FROM_TABLE", Field::Option},
        {"SELECTION_BUTTONS", Field::Radio},    {"ONOFF_SWITCH", Field::Toggle},
        {"NUMERIC_SLIDER", Field::Scale},       {"STATIC_TEXT", Field::Static},
        {"SEPARATOR", Field::Separator},        {"TABLE", Field::TableButton},
    };
    Description d;
    int group = -1;
    int columnsLeft = 0;
    Field* open = nullptr;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        const bool indented = line[0] == ' ' || line[0] == '\t';
        std::size_t start = line.find_first_not_of(" \t");
        std::size_t space = line.find(' ', start);
        std::string keyword = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (indented) {
            if (!open)
                continue;
            if (keyword == "DESCRIPTION") {
                std::vector<std::string> parts = Items(rest);
                if (!parts.empty())
                    open->label = parts.front();
            } else if (keyword == "ITEM_TEXT" || keyword == "BUTTON_TEXT" || keyword == "VALUE_TEXT") {
                open->items = Items(rest);
                if (keyword == "VALUE_TEXT" && open->items.size() > 2)
                    open->kind = Field::Option;
            } else if (keyword == "NUM_COLUMNS" && open->kind == Field::TableButton) {
                columnsLeft = std::atoi(rest.c_str());
            }
            continue;
        }
        if (keyword == "GROUP" || keyword == "GROUP_LOGO") {
            d.groups.push_back(rest);
            group = static_cast<int>(d.groups.size()) - 1;
            open = nullptr;
            continue;
        }
        if (keyword == "GROUP_END" || keyword == "SECTION") {
            group = -1;
            open = nullptr;
            continue;
        }
        auto kind = kinds.find(keyword);
        if (kind == kinds.end()) {
            open = nullptr;
            continue;
        }
        if (columnsLeft > 0) {
            --columnsLeft;
            open = nullptr;  // a column: shown only in a row dialog
            continue;
        }
        d.fields.push_back({kind->second, rest.substr(0, rest.find(' ')), {}, {}, group});
        open = &d.fields.back();
        if (open->kind == Field::Static) {
            std::vector<std::string> text = Items(rest);
            open->label = text.empty() ? rest : text.front();
        }
    }
    return d;
}

XmString Label(const std::string& text)
{
    return XmStringCreateLocalized(const_cast<char*>(text.empty() ? " " : text.c_str()));
}

// The input of one field, right of its label in the row's form.
void MakeInput(Widget row, const Field& f, const std::string* value)
{
    const int choice = value ? std::atoi(value->c_str()) : 0;
    switch (f.kind) {
    case Field::Text: {
        Widget input = XtVaCreateManagedWidget("input", xmTextFieldWidgetClass, row, XmNleftAttachment,
                                               XmATTACH_POSITION, XmNleftPosition, 40, XmNrightAttachment,
                                               XmATTACH_FORM, nullptr);
        if (value)
            XmTextFieldSetString(input, const_cast<char*>(value->c_str()));
        break;
    }
    case Field::Option: {
        Widget menu = XmCreatePulldownMenu(row, const_cast<char*>("menu"), nullptr, 0);
        std::vector<Widget> entries;
        for (const std::string& item : f.items) {
            XmString s = Label(item);
            entries.push_back(XtVaCreateManagedWidget("item", xmPushButtonGadgetClass, menu, XmNlabelString, s,
                                                      nullptr));
            XmStringFree(s);
        }
        Arg args[4];
        int n = 0;
        XtSetArg(args[n], XmNsubMenuId, menu), ++n;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNleftPosition, 40), ++n;
        if (!entries.empty())
            XtSetArg(args[n], XmNmenuHistory, entries[static_cast<std::size_t>(choice) % entries.size()]), ++n;
        XtManageChild(XmCreateOptionMenu(row, const_cast<char*>("option"), args, n));
        break;
    }
    case Field::Radio: {
        Widget box = XmCreateRadioBox(row, const_cast<char*>("box"), nullptr, 0);
        XtVaSetValues(box, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 40, nullptr);
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            XmString s = Label(f.items[i]);
            XtVaCreateManagedWidget("button", xmToggleButtonWidgetClass, box, XmNlabelString, s, XmNset,
                                    i == static_cast<std::size_t>(choice) % f.items.size() ? XmSET : XmUNSET, nullptr);
            XmStringFree(s);
        }
        XtManageChild(box);
        break;
    }
    case Field::Toggle:
        XtVaCreateManagedWidget("toggle", xmToggleButtonWidgetClass, row, XmNleftAttachment, XmATTACH_POSITION,
                                XmNleftPosition, 40, XmNset, choice % 2 ? XmSET : XmUNSET, nullptr);
        break;
    case Field::Scale:
        XtVaCreateManagedWidget("scale", xmScaleWidgetClass, row, XmNorientation, XmHORIZONTAL, XmNleftAttachment,
                                XmATTACH_POSITION, XmNleftPosition, 40, XmNrightAttachment, XmATTACH_FORM,
                                XmNmaximum, 1000, XmNvalue, choice % 1000, nullptr);
        break;
    case Field::TableButton: {
        XmString s = Label(f.label);
        XtVaCreateManagedWidget("table", xmPushButtonWidgetClass, row, XmNlabelString, s, XmNleftAttachment,
                                XmATTACH_POSITION, XmNleftPosition, 40, nullptr);
        XmStringFree(s);
        break;
    }
    case Field::Static:
    case Field::Separator:
        break;
    }
}

void MakeDialog()
{
    const Description description = ReadDescription(Slurp(DescriptionPath));
    std::unordered_map<std::string, std::string> values;
    std::istringstream lines(Slurp(ConfigPath));
    for (std::string line; std::getline(lines, line);)
        if (auto eq = line.find(" = "); eq != std::string::npos) {
            const std::size_t start = line.find_first_not_of(' ');
            values[line.substr(start, eq - start)] =
                line.substr(eq + 3, line.size() - eq - 3 - (line.back() == '\r'));
        }

    Dialog = XtVaAppCreateShell(nullptr, "Ortelbare", topLevelShellWidgetClass, XtDisplay(Shell), XmNtitle,
                                "Configuration - bare", XmNwidth, 460, XmNheight, 550, nullptr);
    OnCloseRequest(Dialog, CloseDialog);
    Widget scrolled = XtVaCreateManagedWidget("scrolled", xmScrolledWindowWidgetClass, Dialog, XmNscrollingPolicy,
                                              XmAUTOMATIC, nullptr);
    Widget rows = XtVaCreateWidget("rows", xmRowColumnWidgetClass, scrolled, nullptr);
    Widget groupBox = nullptr;
    int group = -1;
    for (const Field& f : description.fields) {
        if (f.group != group) {
            if (groupBox)
                XtManageChild(XtParent(groupBox));
            groupBox = nullptr;
            group = f.group;
            if (group >= 0) {
                Widget frame = XtVaCreateWidget("frame", xmFrameWidgetClass, rows, nullptr);
                XmString s = Label(description.groups[static_cast<std::size_t>(group)]);
                XtVaCreateManagedWidget("title", xmLabelWidgetClass, frame, XmNlabelString, s, XmNchildType,
                                        XmFRAME_TITLE_CHILD, nullptr);
                XmStringFree(s);
                groupBox = XtVaCreateManagedWidget("group", xmRowColumnWidgetClass, frame, nullptr);
            }
        }
        Widget parent = groupBox ? groupBox : rows;
        if (f.kind == Field::Separator) {
            XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, parent, nullptr);
            continue;
        }
        Widget row = XtVaCreateWidget("row", xmFormWidgetClass, parent, nullptr);
        XmString s = Label(f.kind == Field::TableButton ? std::string() : f.label);
        XtVaCreateManagedWidget("label", xmLabelWidgetClass, row, XmNlabelString, s, XmNleftAttachment,
                                XmATTACH_FORM, nullptr);
        XmStringFree(s);
        auto value = values.find(f.id);
        MakeInput(row, f, value == values.end() ? nullptr : &value->second);
        XtManageChild(row);
    }
    if (groupBox)
        XtManageChild(XtParent(groupBox));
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
    DescriptionPath = argv[1];
    ConfigPath = argv[2];
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, Shell, XmNwidth, 600, XmNheight, 200, nullptr);
    XtAddEventHandler(form, ButtonPressMask, False, OnPress, nullptr);
    OnCloseRequest(Shell, Quit);
    XtRealizeWidget(Shell);
    XtAppMainLoop(app);
    return 0;
}

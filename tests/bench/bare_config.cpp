// The yardstick of the configuration benchmark: a bare Motif program that
// maps a 600 by 200 form, and on a double click into it reads a description
// and a configuration file and makes a 460 by 550 dialog titled
// "Configuration - bare" that builds the widgets of the same classes as
// the program's configuration dialog, class by class, so that the two
// can be set side by side.  It reads the description as the program does: the
// condition directives (feature_mask, hardware_mask and config_mode, for
// the feature word and hardware mask given and user level 1) leave out the
// lines they exclude, and "str." items take the English string table's
// texts.  An option menu chooses the class, a radio box of toggles the
// section of the class; each section is a scrolled window of the
// application-defined kind (a drawing area holding a form, a vertical
// scroll bar on the page shown) with a frame and form per group, and per
// field what the program builds for its kind, showing the configuration's
// value: a form with the label, wrapped to the width the program gives
// it, and a text field (and a unit label), an option menu with its items,
// a radio box of toggle gadgets, or a value label and a scroll bar for a
// slider; a toggle or an option menu alone for a switch; a label for a
// static text, a separator, and a push button for a table or, for a table
// whose rows make a menu, an option menu with a push button per row (its
// columns appear only in a row dialog, which it does not make).  Every
// class and section is built, the first of each shown.  The dialog goes on the window manager's close request; the program ends on
// the main window's.  With ORTEL_PHASE_LOG set it writes there the count
// of its dialog's widgets by kind once the dialog is up, and marks as the
// program's: "description" (read and parsed), "read" (the configuration),
// "widgets" (all built) and "popup" (managed).
//
//   bare_config DESCRIPTION CONFIG [FEATURE_WORD HARDWARE_MASK]
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/DrawingA.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include "util/census_x.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char* DescriptionPath = nullptr;
const char* ConfigPath = nullptr;
long FeatureWord = 0, HardwareMask = 0;
constexpr long kUserLevel = 1;
XFontStruct* LabelFont = nullptr;
Widget Shell = nullptr;
Widget Dialog = nullptr;
Time LastPress = 0;

// With ORTEL_PHASE_LOG set, a line "NAME SECONDS" (the monotonic clock),
// as the program writes its phase marks.
void Mark(const char* name)
{
    const char* log = std::getenv("ORTEL_PHASE_LOG");
    if (!log || !*log)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (std::FILE* out = std::fopen(log, "a")) {
        std::fprintf(out, "%s %ld.%06ld\n", name, static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
        std::fclose(out);
    }
}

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
    enum Kind { Text, Option, Radio, Toggle, OnOffMenu, Scale, Static, Separator, TableButton } kind = Text;
    std::string id;
    std::string label;
    std::vector<std::string> items;
    int group = -1;  // index into the groups, or none
    bool unit = false;  // an entry field with a unit right of its input
    int menuColumn = 0;  // a table whose rows are a menu: the column of the entries' values
    int menuTextColumn = 0;  // and the column of a text added to each
    std::vector<bool> columnHasItems;  // a table's columns: whether each has item texts (a list or an entry)
};

// Whether a field of a kind has item texts that a menu can show.
bool HasItems(Field::Kind kind)
{
    return kind == Field::Text || kind == Field::Option || kind == Field::Radio;
}

struct Section {
    std::string name;
    std::vector<Field> fields;
    std::vector<std::string> groups;
};

struct Class {
    std::string name;
    std::vector<Section> sections;
};

struct Description {
    std::vector<Class> classes;
};

bool StartsNoCase(const std::string& text, std::size_t at, const char* word)
{
    const std::size_t n = std::strlen(word);
    if (text.size() - at < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return true;
}

// The value after a directive word: the next item after white space.
std::string DirectiveValue(const std::string& line, std::size_t at)
{
    std::size_t end = line.find_first_of(" \t", at);
    if (end == std::string::npos)
        return {};
    std::size_t start = line.find_first_not_of(" \t", end);
    if (start == std::string::npos || line[start] == ',')
        return {};
    std::string rest = line.substr(start);
    if (rest[0] == '"')
        return rest.substr(1, rest.find('"', 1) - 1);
    return rest.substr(0, rest.find_first_of(" \t,"));
}

void SetMask(const std::string& value, long& mask, bool& neg)
{
    neg = !value.empty() && value[0] == '!';
    const char* number = value.c_str() + (neg ? 1 : 0);
    char* end = nullptr;
    mask = std::strtol(number, &end, 0);
    if (*number == '\0' || *end != '\0')
        mask = 0;
}

// The description's lines as the conditions let them through, with the
// English string table read on the way.
struct Reader {
    long featureMask = 0, hardwareMask = 0, configMode = 0;
    bool featureNeg = false, hardwareNeg = false;
    int tableState = 3;
    std::unordered_map<std::string, std::string> table;

    // Applies a directive line and returns true, or returns false.
    bool Directive(const std::string& line)
    {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos)
            return false;
        if (StartsNoCase(line, at, "feature_mask"))
            SetMask(DirectiveValue(line, at), featureMask, featureNeg);
        else if (StartsNoCase(line, at, "hardware_mask"))
            SetMask(DirectiveValue(line, at), hardwareMask, hardwareNeg);
        else if (StartsNoCase(line, at, "config_mode")) {
            std::string value = DirectiveValue(line, at);
            if (!value.empty()) {
                char* end = nullptr;
                configMode = std::strtol(value.c_str(), &end, 0);
                if (*end || configMode < 0 || configMode > 2)
                    configMode = 0;
            }
        } else if (StartsNoCase(line, at, "stringtable")) {
            std::string language = DirectiveValue(line, at);
            bool english = language.size() == 7 && StartsNoCase(language, 0, "english");
            tableState = english ? 1 : std::max(0, tableState - 1);
        } else if (StartsNoCase(line, at, "string")) {
            if (tableState == 1 || tableState == 2) {
                std::string name = DirectiveValue(line, at);
                std::size_t quote = line.find('"', line.find(name, at) + name.size());
                if (!name.empty() && quote != std::string::npos)
                    table.emplace(name, line.substr(quote + 1, line.find('"', quote + 1) - quote - 1));
            }
        } else {
            return false;
        }
        return true;
    }

    bool Holds() const
    {
        auto holds = [](long mask, bool neg, long word) { return neg ? (mask & word) == 0 : mask == 0 || (mask & word) != 0; };
        return holds(featureMask, featureNeg, FeatureWord) && holds(hardwareMask, hardwareNeg, HardwareMask) &&
               (configMode == 0 || configMode - 1 == kUserLevel);
    }

    // An item as shown: a "str." name takes its text.
    std::string Text(const std::string& item) const
    {
        if (item.compare(0, 4, "str.") != 0)
            return item;
        auto found = table.find(item.substr(4));
        return found == table.end() ? item : found->second;
    }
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
    Reader reader;
    Section* section = nullptr;
    std::string lastClass;
    int group = -1;
    int columnsLeft = 0;
    Field* open = nullptr;
    Field* table = nullptr;  // the table whose columns come
    auto sectionIn = [&](const std::string& className, const std::string& name) {
        auto cls = std::find_if(d.classes.begin(), d.classes.end(), [&](const Class& c) { return c.name == className; });
        if (cls == d.classes.end())
            cls = d.classes.insert(d.classes.end(), Class{className, {}});
        cls->sections.push_back({name, {}, {}});
        return &cls->sections.back();
    };
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || reader.Directive(line) || !reader.Holds())
            continue;
        if (std::size_t semi = line.find(';'); semi != std::string::npos && line.find('"') == std::string::npos)
            line.erase(semi);
        const bool indented = line[0] == ' ' || line[0] == '\t';
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        std::size_t space = line.find(' ', start);
        std::string keyword = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (indented) {
            if (!open)
                continue;
            if (keyword == "DESCRIPTION") {
                std::vector<std::string> parts = Items(rest);
                if (!parts.empty())
                    open->label = reader.Text(parts.front());
            } else if (keyword == "ITEM_TEXT" || keyword == "BUTTON_TEXT" || keyword == "VALUE_TEXT") {
                open->items.clear();
                for (const std::string& item : Items(rest))
                    open->items.push_back(reader.Text(item));
                if (keyword == "VALUE_TEXT" && open->items.size() > 2)
                    open->kind = Field::OnOffMenu;
            } else if (keyword == "NUM_COLUMNS" && open->kind == Field::TableButton) {
                columnsLeft = std::atoi(rest.c_str());
            } else if (keyword == "STATIC_TABLE_MENU" && open->kind == Field::TableButton) {
                std::vector<std::string> columns = Items(rest);
                open->menuColumn = columns.empty() ? 0 : std::max(0, std::atoi(columns[0].c_str()));
                open->menuTextColumn = columns.size() < 2 ? 0 : std::max(0, std::atoi(columns[1].c_str()));
            } else if (keyword == "UNIT" && open->kind == Field::Text) {
                open->unit = true;
            }
            continue;
        }
        open = nullptr;
        if (keyword == "SECTION") {
            std::vector<std::string> parts = Items(rest);
            lastClass = parts.size() > 1 ? reader.Text(parts[1]) : std::string();
            section = sectionIn(lastClass, parts.empty() ? std::string() : reader.Text(parts[0]));
            group = -1;
            continue;
        }
        if (keyword == "SECTION_PLUGIN") {
            std::vector<std::string> parts = Items(rest);
            section = sectionIn(lastClass, parts.empty() ? std::string() : reader.Text(parts[0]));
            section->fields.emplace_back();
            section->fields.back().kind = Field::Static;
            section->fields.back().label = "No plug-ins are installed.";
            group = -1;
            continue;
        }
        if (!section)
            continue;
        if (keyword == "GROUP" || keyword == "GROUP_LOGO") {
            std::vector<std::string> parts = Items(rest);
            section->groups.push_back(keyword == "GROUP" && !parts.empty() ? reader.Text(parts[0]) : std::string());
            group = static_cast<int>(section->groups.size()) - 1;
            continue;
        }
        if (keyword == "GROUP_END") {
            group = -1;
            continue;
        }
        auto kind = kinds.find(keyword);
        if (kind == kinds.end())
            continue;
        if (columnsLeft > 0) {
            --columnsLeft;
            table->columnHasItems.push_back(HasItems(kind->second));
            continue;  // a column: shown only in a row dialog
        }
        section->fields.emplace_back();
        section->fields.back().kind = kind->second;
        section->fields.back().id = rest.substr(0, rest.find(' '));
        section->fields.back().group = group;
        open = &section->fields.back();
        if (open->kind == Field::TableButton)
            table = open;
        if (open->kind == Field::Static) {
            std::vector<std::string> text = Items(rest);
            open->label = text.empty() ? rest : reader.Text(text.front());
        }
    }
    return d;
}

// Greedy word wrap to a pixel width in the dialog's font, in place.
void Wrap(std::string& text, int width)
{
    std::size_t lineStart = 0, lastBlank = std::string::npos;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ')
            continue;
        const int w = XTextWidth(LabelFont, text.data() + lineStart, static_cast<int>(i - lineStart));
        if (w <= width) {
            lastBlank = i;
        } else if (lastBlank != std::string::npos && lastBlank < text.size()) {
            text[lastBlank] = '\n';
            lineStart = lastBlank + 1;
            lastBlank = std::string::npos;
        } else if (i < text.size()) {
            text[i] = '\n';
            lineStart = i + 1;
        }
    }
}

XmString Label(const std::string& text)
{
    return XmStringCreateLocalized(const_cast<char*>(text.empty() ? " " : text.c_str()));
}

// Places a widget of a form below the one before it (or at the top).
void PlaceBelow(Widget w, Widget& previous)
{
    XtVaSetValues(w, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
                  previous ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, previous, nullptr);
    XtManageChild(w);
    previous = w;
}

// A label at the left of a field's form.
Widget RowLabel(Widget row, const std::string& text)
{
    XmString s = Label(text);
    Widget label = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, row, XmNlabelString, s, XmNleftAttachment,
                                           XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNalignment,
                                           XmALIGNMENT_BEGINNING, nullptr);
    XmStringFree(s);
    return label;
}

// An option menu with a pulldown of push button gadgets, one per item,
// the chosen one shown.
Widget OptionMenu(Widget parent, const std::vector<std::string>& items, int choice, ArgList more, Cardinal count)
{
    Widget menu = XmCreatePulldownMenu(parent, const_cast<char*>("Menu"), nullptr, 0);
    std::vector<Widget> entries;
    for (const std::string& item : items) {
        XmString s = Label(item);
        entries.push_back(XtVaCreateManagedWidget("Buttons", xmPushButtonGadgetClass, menu, XmNlabelString, s,
                                                  nullptr));
        XmStringFree(s);
    }
    std::vector<Arg> args(more, more + count);
    Arg a;
    XtSetArg(a, XmNsubMenuId, menu), args.push_back(a);
    if (!entries.empty())
        XtSetArg(a, XmNmenuHistory, entries[static_cast<std::size_t>(choice) % entries.size()]), args.push_back(a);
    return XmCreateOptionMenu(parent, const_cast<char*>("Button"), args.data(), static_cast<Cardinal>(args.size()));
}

// The widgets of one field, in a form of its own with its label where
// the field has a label and an input beside it, or else alone: the same
// widgets of the same classes the program builds for each kind of field.
Widget MakeField(Widget parent, const Field& f, const std::unordered_map<std::string, std::string>& values,
                 int labelWidth)
{
    auto found = values.find(f.id);
    const std::string* value = found == values.end() ? nullptr : &found->second;
    const int choice = value ? std::atoi(value->c_str()) : 0;
    std::string text = f.label;
    Wrap(text, f.kind == Field::Static ? labelWidth * 100 / 45 - 10 : labelWidth);
    switch (f.kind) {
    case Field::Separator:
        return XtVaCreateWidget("Sep", xmSeparatorWidgetClass, parent, nullptr);
    case Field::Static: {
        XmString s = Label(text);
        Widget label = XtVaCreateWidget("Label", xmLabelWidgetClass, parent, XmNlabelString, s, XmNalignment,
                                        XmALIGNMENT_BEGINNING, nullptr);
        XmStringFree(s);
        return label;
    }
    case Field::Toggle: {
        XmString s = Label(text);
        Widget toggle = XtVaCreateWidget("Button", xmToggleButtonWidgetClass, parent, XmNlabelString, s,
                                         XmNalignment, XmALIGNMENT_BEGINNING, XmNset, choice % 2 ? XmSET : XmUNSET,
                                         nullptr);
        XmStringFree(s);
        return toggle;
    }
    case Field::OnOffMenu: {
        XmString s = Label(text);
        Arg args[1];
        XtSetArg(args[0], XmNlabelString, s);
        Widget menu = OptionMenu(parent, f.items, choice, args, 1);
        XmStringFree(s);
        return menu;
    }
    case Field::TableButton: {
        XmString s = Label(f.label);
        Widget button;
        if (f.menuColumn > 0) {
            // A menu of the table's rows, by the item texts of its menu
            // column (and its text column): none where they have none.
            auto hasItems = [&](int column) {
                return column > 0 && static_cast<std::size_t>(column) <= f.columnHasItems.size() &&
                       f.columnHasItems[static_cast<std::size_t>(column) - 1];
            };
            const bool entries = hasItems(f.menuColumn) && (f.menuTextColumn == 0 || hasItems(f.menuTextColumn));
            Widget menu = XmCreatePulldownMenu(parent, const_cast<char*>("Menu"), nullptr, 0);
            for (int row = 1; entries; ++row) {
                auto cell = values.find(f.id + "." + std::to_string(row) + "." + std::to_string(f.menuColumn));
                if (cell == values.end())
                    break;
                XmString entry = Label(cell->second);
                XtVaCreateManagedWidget("Buttons", xmPushButtonWidgetClass, menu, XmNlabelString, entry, nullptr);
                XmStringFree(entry);
            }
            Arg args[2];
            XtSetArg(args[0], XmNlabelString, s);
            XtSetArg(args[1], XmNsubMenuId, menu);
            button = XmCreateOptionMenu(parent, const_cast<char*>("Activator"), args, 2);
        } else {
            button = XtVaCreateWidget("Button", xmPushButtonWidgetClass, parent, XmNlabelString, s, nullptr);
        }
        XmStringFree(s);
        return button;
    }
    case Field::Text:
    case Field::Option:
    case Field::Radio:
    case Field::Scale:
        break;
    }
    Widget row = XtVaCreateWidget("Container", xmFormWidgetClass, parent, nullptr);
    Widget label = f.kind == Field::Radio && f.label.empty() ? nullptr : RowLabel(row, text);
    switch (f.kind) {
    case Field::Text: {
        Widget unit = nullptr;
        if (f.unit)
            unit = XtVaCreateManagedWidget("UnitLabel", xmLabelWidgetClass, row, XmNrightAttachment, XmATTACH_FORM,
                                           nullptr);
        Widget input = XtVaCreateManagedWidget("Input", xmTextFieldWidgetClass, row, XmNleftAttachment,
                                               XmATTACH_POSITION, XmNleftPosition, 45, XmNrightAttachment,
                                               unit ? XmATTACH_WIDGET : XmATTACH_FORM, XmNrightWidget, unit, nullptr);
        if (value)
            XmTextFieldSetString(input, const_cast<char*>(value->c_str()));
        break;
    }
    case Field::Option: {
        Arg args[2];
        XtSetArg(args[0], XmNleftAttachment, XmATTACH_POSITION);
        XtSetArg(args[1], XmNleftPosition, 45);
        XtManageChild(OptionMenu(row, f.items, choice, args, 2));
        break;
    }
    case Field::Radio: {
        Widget box = XmCreateRadioBox(row, const_cast<char*>("Box"), nullptr, 0);
        XtVaSetValues(box, XmNtopAttachment, label ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, label, nullptr);
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            XmString s = Label(f.items[i]);
            // Gadgets, as the program's selection buttons are.
            XtVaCreateManagedWidget("Buttons", xmToggleButtonGadgetClass, box, XmNlabelString, s, XmNset,
                                    i == static_cast<std::size_t>(choice) % f.items.size() ? XmSET : XmUNSET, nullptr);
            XmStringFree(s);
        }
        XtManageChild(box);
        break;
    }
    case Field::Scale: {
        // A slider: its value in a label beside a scroll bar.
        const std::string shown = std::to_string(choice % 1000);
        XmString s = Label(shown);
        Widget number = XtVaCreateManagedWidget("Value", xmLabelWidgetClass, row, XmNlabelString, s,
                                                XmNrightAttachment, XmATTACH_FORM, nullptr);
        XmStringFree(s);
        XtVaCreateManagedWidget("Scale", xmScrollBarWidgetClass, row, XmNorientation, XmHORIZONTAL,
                                XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 45, XmNrightAttachment,
                                XmATTACH_WIDGET, XmNrightWidget, number, XmNmaximum, 1001, XmNsliderSize, 1,
                                XmNvalue, choice % 1000, nullptr);
        break;
    }
    default:
        break;
    }
    return row;
}

// Shows the chosen class's page, hides the others.
void ClassChosen(Widget, XtPointer client, XtPointer)
{
    Widget page = static_cast<Widget>(client);
    WidgetList children = nullptr;
    Cardinal n = 0;
    XtVaGetValues(XtParent(page), XmNchildren, &children, XmNnumChildren, &n, nullptr);
    for (Cardinal i = 0; i < n; ++i)
        if (std::strcmp(XtName(children[i]), "classPage") == 0 && children[i] != page)
            XtUnmanageChild(children[i]);
    XtManageChild(page);
}

void SectionToggled(Widget, XtPointer client, XtPointer call)
{
    Widget page = static_cast<Widget>(client);
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        XtManageChild(page);
    else
        XtUnmanageChild(page);
}

// The fields of a section in its form, one below the other; a group's in
// a frame with a form holding its title and its fields.
void MakeSection(Widget rows, const Section& section, const std::unordered_map<std::string, std::string>& values)
{
    constexpr int kLabelWidth = 455 * 45 / 100;
    Widget groupForm = nullptr, inGroup = nullptr, previous = nullptr;
    int group = -1;
    for (const Field& f : section.fields) {
        if (f.group != group) {
            if (groupForm)
                PlaceBelow(XtParent(groupForm), previous);
            groupForm = inGroup = nullptr;
            group = f.group;
            if (group >= 0) {
                Widget frame = XtVaCreateWidget("Frame", xmFrameWidgetClass, rows, nullptr);
                groupForm = XtVaCreateManagedWidget("Container", xmFormWidgetClass, frame, nullptr);
                XmString s = Label(section.groups[static_cast<std::size_t>(group)]);
                inGroup = XtVaCreateWidget("TitleLabel", xmLabelWidgetClass, groupForm, XmNlabelString, s, nullptr);
                XmStringFree(s);
                Widget none = nullptr;
                PlaceBelow(inGroup, none);
            }
        }
        Widget w = MakeField(groupForm ? groupForm : rows, f, values, kLabelWidth);
        PlaceBelow(w, groupForm ? inGroup : previous);
    }
    if (groupForm)
        PlaceBelow(XtParent(groupForm), previous);
}

void MakeDialog()
{
    const Description description = ReadDescription(Slurp(DescriptionPath));
    Mark("description");
    std::unordered_map<std::string, std::string> values;
    std::istringstream lines(Slurp(ConfigPath));
    for (std::string line; std::getline(lines, line);)
        if (auto eq = line.find(" = "); eq != std::string::npos) {
            const std::size_t start = line.find_first_not_of(' ');
            values[line.substr(start, eq - start)] =
                line.substr(eq + 3, line.size() - eq - 3 - (line.back() == '\r'));
        }
    Mark("read");

    Dialog = XtVaCreatePopupShell("ConfigDialog_Shell", xmDialogShellWidgetClass, Shell, XmNtitle,
                                  "Configuration - bare", XmNwidth, 460, XmNheight, 550, XmNallowShellResize, False,
                                  nullptr);
    OnCloseRequest(Dialog, CloseDialog);
    Widget form = XtVaCreateWidget("ConfigDialog", xmFormWidgetClass, Dialog, XmNwidth, 460, XmNheight, 550,
                                   nullptr);
    XtVaCreateManagedWidget("LogoLabel", xmLabelWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                            XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget ok = XtVaCreateManagedWidget("OKButton", xmPushButtonWidgetClass, form, XmNleftAttachment,
                                        XmATTACH_POSITION, XmNleftPosition, 50, XmNrightAttachment,
                                        XmATTACH_POSITION, XmNrightPosition, 74, XmNbottomAttachment, XmATTACH_FORM,
                                        nullptr);
    Widget cancel = XtVaCreateManagedWidget("CancelButton", xmPushButtonWidgetClass, form, XmNleftAttachment,
                                            XmATTACH_POSITION, XmNleftPosition, 75, XmNrightAttachment,
                                            XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    XtAddCallback(ok, XmNactivateCallback, CloseDialog, nullptr);
    XtAddCallback(cancel, XmNactivateCallback, CloseDialog, nullptr);
    Widget classMenu = XmCreatePulldownMenu(form, const_cast<char*>("SelMenu"), nullptr, 0);
    Arg args[4];
    int n = 0;
    XtSetArg(args[n], XmNsubMenuId, classMenu), ++n;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_FORM), ++n;
    Widget chooser = XmCreateOptionMenu(form, const_cast<char*>("SelButton"), args, n);
    XtManageChild(chooser);
    bool firstClass = true;
    for (const Class& cls : description.classes) {
        Widget page = XtVaCreateWidget("classPage", xmFormWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET,
                                       XmNtopWidget, chooser, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                       XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, ok,
                                       nullptr);
        Widget button = XtVaCreateManagedWidget(cls.name.empty() ? " " : cls.name.c_str(), xmPushButtonWidgetClass,
                                                classMenu, nullptr);
        XtAddCallback(button, XmNactivateCallback, ClassChosen, page);
        Widget frame = XtVaCreateManagedWidget("Frame", xmFrameWidgetClass, page, XmNtopAttachment, XmATTACH_FORM,
                                               XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                               nullptr);
        Widget toggles = XtVaCreateWidget("ButtonBox", xmRowColumnWidgetClass, frame, XmNradioBehavior, True,
                                          XmNorientation, XmHORIZONTAL, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 2,
                                          nullptr);
        bool firstSection = true;
        for (const Section& section : cls.sections) {
            // A scrolled window of the plain kind: a view area holding the
            // section's form, and a scroll bar on the page that is shown.
            Widget scrolled = XtVaCreateWidget("PageScroller", xmScrolledWindowWidgetClass, page, XmNscrollingPolicy,
                                               XmAPPLICATION_DEFINED, XmNscrollBarDisplayPolicy, XmSTATIC,
                                               XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, frame,
                                               XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                               XmNbottomAttachment, XmATTACH_FORM, nullptr);
            Widget view = XtVaCreateManagedWidget("ClipWindow", xmDrawingAreaWidgetClass, scrolled, XmNmarginWidth,
                                                  0, XmNmarginHeight, 0, nullptr);
            Widget bar = nullptr;
            if (firstClass && firstSection)
                bar = XtVaCreateManagedWidget("VertScrollBar", xmScrollBarWidgetClass, scrolled, XmNorientation,
                                              XmVERTICAL, nullptr);
            XmScrolledWindowSetAreas(scrolled, nullptr, bar, view);
            Widget toggle = XtVaCreateManagedWidget(section.name.empty() ? " " : section.name.c_str(),
                                                    xmToggleButtonWidgetClass, toggles, XmNset,
                                                    firstSection ? XmSET : XmUNSET, nullptr);
            XtAddCallback(toggle, XmNvalueChangedCallback, SectionToggled, scrolled);
            Widget rows = XtVaCreateWidget("Container", xmFormWidgetClass, view, XmNwidth, 430, nullptr);
            MakeSection(rows, section, values);
            XtManageChild(rows);
            if (firstSection)
                XtManageChild(scrolled);
            firstSection = false;
        }
        XtManageChild(toggles);
        if (firstClass)
            XtManageChild(page);
        firstClass = false;
    }
    Mark("widgets");
    XtManageChild(form);
    if (const char* log = std::getenv("ORTEL_PHASE_LOG"); log && *log) {
        WidgetCensus census;
        census.Count(Dialog);
        if (std::FILE* out = std::fopen(log, "a")) {
            std::fputs(census.Lines().c_str(), out);
            std::fclose(out);
        }
    }
    // After the count, as in the program.
    Mark("popup");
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
    if (argc != 3 && argc != 5)
        return 2;
    DescriptionPath = argv[1];
    ConfigPath = argv[2];
    if (argc == 5) {
        FeatureWord = std::strtol(argv[3], nullptr, 0);
        HardwareMask = std::strtol(argv[4], nullptr, 0);
    }
    // The font of the labels, for the wrapping.
    LabelFont = XLoadQueryFont(XtDisplay(Shell), "fixed");
    if (!LabelFont)
        return 2;
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, Shell, XmNwidth, 600, XmNheight, 200, nullptr);
    XtAddEventHandler(form, ButtonPressMask, False, OnPress, nullptr);
    OnCloseRequest(Shell, Quit);
    XtRealizeWidget(Shell);
    XtAppMainLoop(app);
    return 0;
}

// The table's list dialog and row dialog on the display, driven with the
// real pointer and keyboard (xdotool): opening the list, adding with the
// automatic number, copying a row unchanged into the duplicate-key box,
// deleting, sorting by a headline, the bell for a column that is not
// valid, a static table's row entry; and what the configuration dialog
// writes after the list's Cancel, after its OK and with the list still
// open.
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"
#include "tests/display/cfgview_driver.h"
#include "tests/display/config_fixture.h"

#include <X11/XKBlib.h>
#include <unistd.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/dialog_x.h"
#include "config/fieldview_x.h"
#include "config/fields/sellist.h"
#include "config/fields/table.h"
#include "config/fields/table_x.h"
#include "config/fields/tablelist.h"
#include "config/fields/tablelist_x.h"
#include "device/options.h"
#include "device/writeconfig.h"
#include "tests/probe/engine_setup.h"
#include "tests/unit/run_command.h"
#include "util/normalfont_x.h"
#include "util/format_check.h"
#include "util/nls.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/table_x.h"
#include "util/widgets_x.h"

namespace {

const std::string Data = ORTEL_TEST_DATA;

using cfgfixture::Slurp;

// The golden file's text; ORTEL_UPDATE_GOLDEN=1 writes it anew.
std::string Golden(const std::string& name, const std::string& written)
{
    const std::string path = Data + "/golden/" + name;
    if (std::getenv("ORTEL_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << written;
    return Slurp(path);
}

void Click(Widget w)
{
    harness::ClickWidget(w);
    harness::Settle();
}

// Moves the real pointer to the middle of item p (from 1) of a list.
void PointAtItem(Widget list, int p)
{
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    ASSERT_TRUE(XmListPosToBounds(list, p, &x, &y, &width, &height)) << "item " << p << " is not shown";
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(XtDisplay(list), XtWindow(list), DefaultRootWindow(XtDisplay(list)), x + width / 2,
                          y + height / 2, &rx, &ry, &child);
    harness::Xdotool({"mousemove", std::to_string(rx), std::to_string(ry)});
    harness::Settle();
}

void ClickItem(Widget list, int p, int clicks = 1)
{
    PointAtItem(list, p);
    if (clicks == 1)
        harness::Xdotool({"click", "1"});
    else
        harness::Xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "60", "1"});
    harness::Settle();
}

// Replaces a text field's text by typing, as a user does.
void TypeInto(Widget input, const std::string& text)
{
    Click(input);
    harness::Xdotool({"key", "End"});
    char* old = XmTextFieldGetString(input);
    const std::size_t n = old ? std::strlen(old) : 0;
    XtFree(old);
    for (std::size_t i = 0; i < n; ++i)
        harness::Xdotool({"key", "BackSpace"});
    if (!text.empty())
        harness::Xdotool({"type", "--delay", "20", text});
    harness::Settle();
}

// Counts the bells the server rings, through a connection of its own.
class BellCounter {
public:
    BellCounter()
    {
        int major = XkbMajorVersion, minor = XkbMinorVersion, event = 0, error = 0, reason = 0;
        display_ = XkbOpenDisplay(nullptr, &event_, &error, &major, &minor, &reason);
        (void)event;
        if (display_)
            XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
        if (display_)
            XSync(display_, False);
    }
    ~BellCounter()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool Ready() const { return display_ != nullptr; }
    // The bells rung since the last call.
    int Take()
    {
        harness::Sync();
        XSync(display_, False);
        int bells = 0;
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == event_ && reinterpret_cast<XkbEvent&>(e).any.xkb_type == XkbBellNotify)
                ++bells;
        }
        return bells;
    }

private:
    Display* display_ = nullptr;
    int event_ = 0;
};

class TableListDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        cfgfixture::InstallConfigUi();
        ASSERT_TRUE(cfgfixture::LoadFixtureDevice(Data, Data + "/cfg/table-lists.cfg", device_));
        dialog_ = cfgfixture::ShowDialog(Data + "/dsc/table-lists.DSC", device_, written_);
    }
    void TearDown() override
    {
        if (dialog_)
            Destroy_Config_Dialog(std::move(dialog_));
        harness::Settle();
    }

    ConfigField& Field(const char* id) { return *FindConfigField(*dialog_, MakeSNMPid(id), 1); }
    ConfigField& Routes() { return Field("1.12.1"); }
    ConfigField& Hosts() { return Field("1.12.3"); }

    // Presses the table's control and waits for its list dialog.
    Widget OpenList(ConfigField& table)
    {
        Click(FieldWidget(table));
        Widget form = cfgwidgets::ListDialog(table);
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(harness::PumpUntil([&] { return harness::Viewable(form); }));
        }
        harness::Settle();
        return form;
    }
    Widget ListButton(ConfigField& table, const char* name)
    {
        return harness::Find(std::string("ListForm.") + name, cfgwidgets::ListDialog(table));
    }
    Widget RowDialog(ConfigField& table) { return cfgwidgets::RowDialog(table); }
    bool RowShown(ConfigField& table) { return harness::Viewable(RowDialog(table)); }
    Widget Input(ConfigField& table, int column)
    {
        return XtNameToWidget(FieldWidget(*table.Columns[column - 1]), "Input");
    }
    void PressRowOK(ConfigField& table)
    {
        Click(harness::Find("SingleOKButton", RowDialog(table)));
    }
    // The lines the list shows, cells joined by '|'.
    std::vector<std::string> Lines(ConfigField& table)
    {
        Table* t = TableListTable(table);
        harness::Settle();
        std::vector<std::string> lines;
        if (!t)
            return lines;
        std::vector<std::vector<std::string>> columns;
        for (Widget list : t->Rows)
            columns.push_back(harness::ListItems(list));
        for (std::size_t r = 0; r < columns[0].size(); ++r) {
            std::string line;
            for (std::size_t c = 0; c < columns.size(); ++c)
                line += (c ? "|" : "") + (r < columns[c].size() ? columns[c][r] : std::string("?"));
            lines.push_back(line);
        }
        return lines;
    }
    std::string Unchanged()
    {
        return RunShell("env HOME=/nonexistent " + std::string(ORTEL_PROBE) + " configure --dsc " + Data +
                        "/dsc/table-lists.DSC --sysinfo " + Data + "/sysinfo/r4100-dial.txt --config " + Data +
                        "/cfg/table-lists.cfg --userlevel 1")
            .out;
    }
    // Adds a route named "lab" through 10.0.0.3 with the row dialog.
    void AddLabRoute()
    {
        Click(ListButton(Routes(), "ListAddButton"));
        ASSERT_TRUE(harness::PumpUntil([&] { return RowShown(Routes()); }));
        TypeInto(Input(Routes(), 2), "lab");
        TypeInto(Input(Routes(), 3), "10.0.0.3");
        PressRowOK(Routes());
        ASSERT_TRUE(harness::PumpUntil([&] { return !RowShown(Routes()); }));
    }

    ProbeDevice device_;
    std::unique_ptr<ConfigDialog> dialog_;
    std::string written_;
};

TEST_F(TableListDisplayTest, ListDialogAddsWithTheAutomaticNumber)
{
    Widget form = OpenList(Routes());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(harness::DialogTitle(form), "Routes List");
    Table* t = TableListTable(Routes());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Headlines.size(), 3u);
    EXPECT_EQ(harness::LabelText(t->Headlines[0]), "No.");
    EXPECT_EQ(harness::LabelText(t->Headlines[2]), "Gateway");
    EXPECT_EQ(Lines(Routes()), (std::vector<std::string>{"001|office|10.0.0.1", "002|branch|10.0.0.2"}));
    // The button column at the right, in its order.
    const char* names[] = {"ListOKButton", "ListCancelButton", "ListAddButton", "ListEditButton", "ListCopyButton",
                           "ListDeleteButton"};
    Position lastY = -1, x = 0, y = 0;
    for (const char* name : names) {
        Widget b = ListButton(Routes(), name);
        ASSERT_NE(b, nullptr) << name;
        XtTranslateCoords(b, 0, 0, &x, &y);
        EXPECT_GT(y, lastY) << name;
        lastY = y;
    }
    Position tableX = 0;
    XtTranslateCoords(t->FrameWidget, 0, 0, &tableX, &y);
    EXPECT_LT(tableX, x);

    // Add: the title names the table, column 1 the first free number.
    Click(ListButton(Routes(), "ListAddButton"));
    ASSERT_TRUE(harness::PumpUntil([&] { return RowShown(Routes()); }));
    EXPECT_EQ(harness::DialogTitle(RowDialog(Routes())), "Add to Routes");
    EXPECT_EQ(TextFieldValue(Input(Routes(), 1)), "003");
    Dimension width = 0;
    XtVaGetValues(RowDialog(Routes()), XmNwidth, &width, nullptr);
    EXPECT_EQ(width, 355);
    TypeInto(Input(Routes(), 2), "lab");
    TypeInto(Input(Routes(), 3), "10.0.0.3");
    harness::Screenshot(RowDialog(Routes()), "tablelist-row-dialog");
    PressRowOK(Routes());
    ASSERT_TRUE(harness::PumpUntil([&] { return !RowShown(Routes()); }));
    EXPECT_EQ(Lines(Routes()),
              (std::vector<std::string>{"001|office|10.0.0.1", "002|branch|10.0.0.2", "003|lab|10.0.0.3"}));
    EXPECT_TRUE(harness::Viewable(form));
    harness::Screenshot(form, "tablelist-list-dialog");
    // Every column is as wide as its widest text, headline included.
    {
        Table* table = TableListTable(Routes());
        harness::Settle();
        for (int c = 0; c < table->ColumnCount(); ++c) {
            XmRenderTable font = nullptr;
            Dimension width = 0;
            XtVaGetValues(table->Rows[c], XmNrenderTable, &font, XmNwidth, &width, nullptr);
            for (int r = 1; r <= table->RowCount(); ++r) {
                XmString text = XmStringCreateLocalized(const_cast<char*>(table->Model.Row(r)[c].c_str()));
                EXPECT_LE(XmStringWidth(font, text), width) << table->Model.Row(r)[c];
                XmStringFree(text);
            }
        }
    }

    // The table's button again: the list stays with its edits.
    Click(FieldWidget(Routes()));
    EXPECT_TRUE(harness::Viewable(form));
    EXPECT_EQ(Lines(Routes()).size(), 3u);
    // The window manager's close drops them; the next opening starts from
    // the dialog's tree.
    harness::SendDeleteWindow(XtParent(form));
    EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(form); }));
    EXPECT_FALSE(AsTabField(Routes()).ListShown);
    OpenList(Routes());
    EXPECT_EQ(Lines(Routes()).size(), 2u);
}

TEST_F(TableListDisplayTest, UnchangedCopyMeetsTheDuplicateBox)
{
    OpenList(Hosts());
    Table* t = TableListTable(Hosts());
    ASSERT_NE(t, nullptr);
    // Copy without a selected line does nothing.
    Click(ListButton(Hosts(), "ListCopyButton"));
    EXPECT_FALSE(RowShown(Hosts()));

    ClickItem(t->Rows[1], 2);  // the address column of line 2
    EXPECT_EQ(GetTableSelection(t), 2);
    Click(ListButton(Hosts(), "ListCopyButton"));
    ASSERT_TRUE(harness::PumpUntil([&] { return RowShown(Hosts()); }));
    EXPECT_EQ(harness::DialogTitle(RowDialog(Hosts())),
              std::string(AppRes.copystring) + " " + AppRes.elementstring + " 2 " + AppRes.instring + " Hosts");
    EXPECT_EQ(TextFieldValue(Input(Hosts(), 1)), "Alpha");
    PressRowOK(Hosts());
    // The box, found by its title; its OK leaves the row dialog as it was.
    Display* d = XtDisplay(AppShell);
    Window box = 0;
    ASSERT_TRUE(harness::PumpUntil([&] { return (box = cfgview::FindTitled(d, AppRes.doubleentrytitle)) != 0; }));
    Widget boxWidget = harness::AwaitBox(AppRes.doubleentrytitle);
    ASSERT_NE(boxWidget, nullptr);
    EXPECT_TRUE(harness::PumpUntil([&] { return harness::Viewable(boxWidget); }));
    EXPECT_EQ(harness::MessageText(boxWidget), AppRes.doubleentrymsg);
    Pixmap symbol = None;
    XtVaGetValues(XmMessageBoxGetChild(boxWidget, XmDIALOG_SYMBOL_LABEL), XmNlabelPixmap, &symbol, nullptr);
    EXPECT_EQ(symbol, GetPixmap(21));  // the error picture
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(boxWidget, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(boxWidget, XmDIALOG_HELP_BUTTON)));
    harness::Screenshot(boxWidget, "tablelist-duplicate-box");
    Click(XmMessageBoxGetChild(boxWidget, XmDIALOG_OK_BUTTON));
    EXPECT_TRUE(harness::PumpUntil([&] { return !harness::Viewable(boxWidget); }));
    EXPECT_TRUE(RowShown(Hosts()));
    EXPECT_EQ(TextFieldValue(Input(Hosts(), 1)), "Alpha");
    EXPECT_EQ(Lines(Hosts()).size(), 4u);

    // A new key goes in as a new row at the end.
    TypeInto(Input(Hosts(), 1), "alpha");
    PressRowOK(Hosts());
    ASSERT_TRUE(harness::PumpUntil([&] { return !RowShown(Hosts()); }));
    EXPECT_EQ(Lines(Hosts()), (std::vector<std::string>{"beta|10.1.0.2", "Alpha|10.1.0.1", "gamma|10.1.0.3",
                                                       "Delta|10.1.0.4", "alpha|10.1.0.1"}));

    // Edit, then the window manager's close: nothing is stored.
    ClickItem(t->Rows[0], 1);
    Click(ListButton(Hosts(), "ListEditButton"));
    ASSERT_TRUE(harness::PumpUntil([&] { return RowShown(Hosts()); }));
    TypeInto(Input(Hosts(), 1), "epsilon");
    harness::SendDeleteWindow(XtParent(RowDialog(Hosts())));
    EXPECT_TRUE(harness::PumpUntil([&] { return !RowShown(Hosts()); }));
    EXPECT_FALSE(AsTabField(Hosts()).RowShown);
    EXPECT_EQ(Lines(Hosts()).front(), "beta|10.1.0.2");
}

TEST_F(TableListDisplayTest, DeleteAndSortByAHeadline)
{
    OpenList(Hosts());
    Table* t = TableListTable(Hosts());
    ASSERT_NE(t, nullptr);
    ClickItem(t->Rows[0], 2);
    Click(ListButton(Hosts(), "ListDeleteButton"));
    EXPECT_EQ(Lines(Hosts()), (std::vector<std::string>{"beta|10.1.0.2", "gamma|10.1.0.3", "Delta|10.1.0.4"}));
    EXPECT_LE(GetTableSelection(t), 0);
    for (Widget list : t->Rows) {
        int selected = 0;
        XtVaGetValues(list, XmNselectedItemCount, &selected, nullptr);
        EXPECT_EQ(selected, 0);
    }
    // Delete with nothing selected does nothing.
    Click(ListButton(Hosts(), "ListDeleteButton"));
    EXPECT_EQ(Lines(Hosts()).size(), 3u);

    // Upper case sorts before lower case; the rows take the new order.
    Click(t->Headlines[0]);
    EXPECT_EQ(Lines(Hosts()), (std::vector<std::string>{"Delta|10.1.0.4", "beta|10.1.0.2", "gamma|10.1.0.3"}));
    const SNMPNode* work = AsTabField(Hosts()).WorkTree.get();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(GetSNMPValue(*work, MakeSNMPid("1.1")), "Delta");
    EXPECT_EQ(GetSNMPValue(*work, MakeSNMPid("3.1")), "gamma");
    Click(t->Headlines[1]);
    EXPECT_EQ(Lines(Hosts()), (std::vector<std::string>{"beta|10.1.0.2", "gamma|10.1.0.3", "Delta|10.1.0.4"}));

    // A double click edits the row of that line; the edit replaces the line.
    ClickItem(t->Rows[0], 3, 2);
    ASSERT_TRUE(harness::PumpUntil([&] { return RowShown(Hosts()); }));
    EXPECT_EQ(harness::DialogTitle(RowDialog(Hosts())),
              std::string(AppRes.editstring) + " " + AppRes.elementstring + " 3 " + AppRes.instring + " Hosts");
    EXPECT_EQ(TextFieldValue(Input(Hosts(), 1)), "Delta");
    TypeInto(Input(Hosts(), 1), "beta");  // another row's key: an edit keeps it
    PressRowOK(Hosts());
    ASSERT_TRUE(harness::PumpUntil([&] { return !RowShown(Hosts()); }));
    EXPECT_EQ(Lines(Hosts()), (std::vector<std::string>{"beta|10.1.0.2", "gamma|10.1.0.3", "beta|10.1.0.4"}));
}

// A column the row's OK refuses: a box names it and the rule, its OK brings
// the keyboard back to the column, and the row dialog keeps what was typed.
TEST_F(TableListDisplayTest, InvalidColumnGetsTheRefusalBoxAndKeepsTheRowDialog)
{
    BellCounter bells;
    ASSERT_TRUE(bells.Ready());
    OpenList(Routes());
    Click(ListButton(Routes(), "ListAddButton"));
    ASSERT_TRUE(harness::PumpUntil([&] { return RowShown(Routes()); }));
    TypeInto(Input(Routes(), 2), "half");
    TypeInto(Input(Routes(), 3), "10.0.3");
    bells.Take();
    PressRowOK(Routes());
    Widget box = harness::AwaitBox(AppRes.errortitle);
    ASSERT_TRUE(box);
    EXPECT_EQ(harness::MessageLines(box), FormatText(AppRes.fieldnottakenmsg, "Gateway", AppRes.ruleipaddrmsg));
    harness::Screenshot(XtParent(box), "row-dialog-refused");
    harness::Call(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
    harness::PumpUntil([&] { return !harness::Viewable(box); });
    harness::Settle();
    EXPECT_FALSE(harness::Viewable(box));
    EXPECT_EQ(XmGetFocusWidget(Input(Routes(), 3)), Input(Routes(), 3));
    EXPECT_EQ(bells.Take(), 0);
    EXPECT_TRUE(RowShown(Routes()));
    EXPECT_EQ(TextFieldValue(Input(Routes(), 3)), "10.0.3");
    EXPECT_EQ(Lines(Routes()).size(), 2u);
    // The configuration's OK waits for the row: the bell, nothing written.
    ConfigDialogOK(*dialog_);
    harness::Settle();  // Take() then sees every bell rung so far
    EXPECT_EQ(bells.Take(), 1);
    EXPECT_TRUE(written_.empty());
    EXPECT_TRUE(RowShown(Routes()));
    EXPECT_TRUE(harness::Viewable(cfgwidgets::DialogForm(*dialog_)));
    // Mended, it goes in.
    TypeInto(Input(Routes(), 3), "10.0.3.1");
    PressRowOK(Routes());
    ASSERT_TRUE(harness::PumpUntil([&] { return !RowShown(Routes()); }));
    EXPECT_EQ(bells.Take(), 0);
    EXPECT_EQ(Lines(Routes()).back(), "003|half|10.0.3.1");
}

// What the configuration dialog writes: the list's Cancel drops the edits,
// its OK takes them over (and feeds the selection list), and the
// configuration's OK takes over a list that is still open.
TEST_F(TableListDisplayTest, WhatTheConfigurationWritesAfterTheList)
{
    const std::string unchanged = Unchanged();
    ASSERT_FALSE(unchanged.empty());
    auto& fed = static_cast<SelListField&>(Field("1.12.2"));
    const std::vector<std::string> fedBefore = fed.Texts;

    // Cancel.
    OpenList(Routes());
    AddLabRoute();
    Click(ListButton(Routes(), "ListCancelButton"));
    EXPECT_FALSE(harness::Viewable(cfgwidgets::ListDialog(Routes())));
    EXPECT_EQ(fed.Texts, fedBefore);
    ConfigDialogOK(*dialog_);
    EXPECT_EQ(written_, unchanged);
}

TEST_F(TableListDisplayTest, ListOKThenDialogOKWritesTheNewRow)
{
    auto& fed = static_cast<SelListField&>(Field("1.12.2"));
    OpenList(Routes());
    AddLabRoute();
    Click(ListButton(Routes(), "ListOKButton"));
    EXPECT_FALSE(harness::Viewable(cfgwidgets::ListDialog(Routes())));
    EXPECT_NE(std::find(fed.Texts.begin(), fed.Texts.end(), "lab"), fed.Texts.end());
    ConfigDialogOK(*dialog_);
    EXPECT_EQ(written_, Golden("display-table-list-added.out", written_));
    EXPECT_NE(written_.find("(1.12.1.3.2) = lab"), std::string::npos);
}

TEST_F(TableListDisplayTest, DialogOKWithTheListOpenWritesItsEdits)
{
    OpenList(Routes());
    AddLabRoute();
    ASSERT_TRUE(harness::Viewable(cfgwidgets::ListDialog(Routes())));
    ConfigDialogOK(*dialog_);
    EXPECT_EQ(written_, Golden("display-table-list-added.out", written_));
}

TEST_F(TableListDisplayTest, StaticEntryOpensItsRowAndOKRelabelsIt)
{
    Widget page = harness::Find("*ButtonBox.Ports", cfgwidgets::DialogForm(*dialog_));
    ASSERT_NE(page, nullptr);
    Click(page);
    ConfigField& ports = Field("1.12.10");
    std::vector<Widget> entries = cfgwidgets::RowMenuEntries(ports);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(harness::LabelText(entries[2]), "serial");
    // The third entry, chosen with the pointer.
    Widget activator = FieldWidget(ports);
    Click(XmOptionButtonGadget(activator));
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(entries[2]); }));
    // The click that posted the menu is over: the entry's click is one of
    // its own.
    harness::LetClickTimePass();
    Click(entries[2]);
    ASSERT_TRUE(harness::PumpUntil([&] { return RowShown(ports); }));
    EXPECT_EQ(harness::DialogTitle(RowDialog(ports)),
              std::string(AppRes.editstring) + " " + AppRes.elementstring + " 3 " + AppRes.instring + " Ports");
    EXPECT_EQ(TextFieldValue(Input(ports, 2)), "console");
    // The port column's option menu: "modem".
    Widget option = XtNameToWidget(FieldWidget(*ports.Columns[0]), "Button");
    ASSERT_NE(option, nullptr);
    Click(XmOptionButtonGadget(option));
    Widget modem = nullptr;
    ASSERT_TRUE(harness::PumpUntil([&] {
        WidgetList children = nullptr;
        Cardinal n = 0;
        Widget menu = nullptr;
        XtVaGetValues(option, XmNsubMenuId, &menu, nullptr);
        if (!menu)
            return false;
        XtVaGetValues(menu, XmNchildren, &children, XmNnumChildren, &n, nullptr);
        for (Cardinal i = 0; i < n; ++i)
            if (harness::LabelText(children[i]) == "modem")
                modem = children[i];
        return modem && harness::Viewable(modem);
    }));
    harness::LetClickTimePass();  // the posting click is over
    Click(modem);
    harness::Screenshot(RowDialog(ports), "tablelist-static-row-dialog");
    PressRowOK(ports);
    ASSERT_TRUE(harness::PumpUntil([&] { return !RowShown(ports); }));
    entries = cfgwidgets::RowMenuEntries(ports);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(harness::LabelText(entries[2]), "modem");
    EXPECT_EQ(harness::LabelText(entries[1]), "ISDN");
    ConfigDialogOK(*dialog_);
    EXPECT_NE(written_.find("(1.12.10.3.1) = 3"), std::string::npos);
}

// ---- ortel-cfgview, driven from outside ------------------------------------------------

// Places in the windows of ortel-cfgview (the 460 x 550 configuration
// dialog, the list dialog and the row dialog at their resource sizes).
constexpr int kRoutesX = 230, kRoutesY = 103;  // the Routes table's button
constexpr int kConfigOkX = 285, kConfigOkY = 531;
constexpr int kListButtonX = 518, kListOkY = 15, kListCancelY = 43, kListAddY = 78;
constexpr int kRowInputX = 152, kRowNameY = 52, kRowGatewayY = 86;

using cfgview::ClickAt;
using cfgview::WaitTitled;

class ViewerTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        harness::OpenAppWithMainForm();
    }
};

// The viewer's list dialog: a row added with the keyboard and the
// pointer, then the list's Cancel, its OK, or nothing before the
// configuration's OK.
TEST_F(ViewerTest, ListEditsReachTheWrittenTextOnlyThroughTheListOrTheDialogOK)
{
    Display* d = XtDisplay(AppShell);
    const std::string device = " --dsc " + Data + "/dsc/table-lists.DSC --sysinfo " + Data +
                               "/sysinfo/r4100-dial.txt --config " + Data + "/cfg/table-lists.cfg";
    const std::string unchanged =
        RunShell("env HOME=/nonexistent " + std::string(ORTEL_PROBE) + " configure" + device + " --userlevel 1").out;
    ASSERT_FALSE(unchanged.empty());
    const std::string added = Slurp(Data + "/golden/display-table-list-added.out");
    struct Case {
        const char* name;
        int listY;  // the list button pressed before the configuration's OK; 0: none
        const std::string& expected;
    } cases[] = {{"cancel", kListCancelY, unchanged}, {"ok", kListOkY, added}, {"open", 0, added}};
    for (const Case& c : cases) {
        cfgview::Viewer v = cfgview::StartViewer(d, ORTEL_CFGVIEW, device);
        ASSERT_NE(v.window, 0u) << c.name;
        ClickAt(v.window, kRoutesX, kRoutesY);
        Window list = WaitTitled(d, "Routes List");
        ASSERT_NE(list, 0u) << c.name;
        ClickAt(list, kListButtonX, kListAddY);
        Window row = WaitTitled(d, "Add to Routes");
        ASSERT_NE(row, 0u) << c.name;
        ClickAt(row, kRowInputX, kRowNameY);
        harness::Xdotool({"type", "--delay", "30", "lab"});
        ClickAt(row, kRowInputX, kRowGatewayY);
        harness::Xdotool({"type", "--delay", "30", "10.0.0.3"});
        // Return in a column takes the row dialog's default button.
        harness::Xdotool({"key", "Return"});
        EXPECT_TRUE(menukeys::WaitFor([&] { return !cfgview::Viewable(d, row); }, patience::LimitMs())) << c.name;
        if (c.listY) {
            ClickAt(list, kListButtonX, c.listY);
            EXPECT_TRUE(menukeys::WaitFor([&] { return !cfgview::Viewable(d, list); }, patience::LimitMs()))
                << c.name;
        }
        ClickAt(v.window, kConfigOkX, kConfigOkY);
        EXPECT_EQ(cfgview::Wait(v), 0) << c.name;
        EXPECT_EQ(Slurp(v.out), c.expected) << c.name;
        std::remove(v.out.c_str());
    }
}

}  // namespace

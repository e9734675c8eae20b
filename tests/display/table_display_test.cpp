// The multi-column table on a real display, driven with the pointer and the
// keyboard: one scroll bar for all lists, a selection every column mirrors,
// double clicks and headline presses.
#include <gtest/gtest.h>

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/ScrollBar.h>

#include <string>
#include <vector>

#include "tests/display/harness.h"
#include "util/table_x.h"
#include "util/widgets_x.h"

namespace {

// Collects what the table reports: rows gets the row of each double click and heads the column of
// each headline press, both counted from 1, so a test can compare them after driving the pointer.
struct Reports {
    std::vector<int> rows, heads;
};

// The table's RowProc: data is the table's UserData, which SetUp points at the fixture's Reports.
void OnRow(Table*, int row, void* data)
{
    static_cast<Reports*>(data)->rows.push_back(row);
}
// The table's HeadProc: a press on Headlines[2] arrives here as column 3.
void OnHead(Table*, int column, void* data)
{
    static_cast<Reports*>(data)->heads.push_back(column);
}

// XmNtopItemPosition counts from 1, so an unscrolled list gives 1.
int TopItem(Widget list)
{
    int top = 0;
    XtVaGetValues(list, XmNtopItemPosition, &top, nullptr);
    return top;
}

int ScrollValue(Widget bar)
{
    int value = 0;
    XtVaGetValues(bar, XmNvalue, &value, nullptr);
    return value;
}

// XmListGetSelectedPos hands back an array the caller frees with XtFree; when it returns False
// nothing is selected, the result stays empty and nothing is freed.
std::vector<int> SelectedPositions(Widget list)
{
    int* positions = nullptr;
    int count = 0;
    std::vector<int> result;
    if (XmListGetSelectedPos(list, &positions, &count)) {
        result.assign(positions, positions + count);
        XtFree(reinterpret_cast<char*>(positions));
    }
    return result;
}

// Root coordinates of a point inside w.
void RootPoint(Widget w, int x, int y, int& rx, int& ry)
{
    Window child;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), x, y, &rx, &ry, &child);
}

// Puts the pointer on item p (from 1) of a list and clicks count times.
void ClickItem(Widget list, int p, int count)
{
    const int top = TopItem(list);
    Dimension width = 0, height = 0;
    int visible = 0;
    XtVaGetValues(list, XmNwidth, &width, XmNheight, &height, XmNvisibleItemCount, &visible, nullptr);
    // Assumes equal row heights and that item p is shown: with height 100, 5 visible items, top 1
    // and p 3, y is 100*2/5 + 100/5/2 = 50, the middle of the third shown row.
    const int y = static_cast<int>(height) * (p - top) / visible + static_cast<int>(height) / visible / 2;
    int rx = 0, ry = 0;
    RootPoint(list, width / 2, y, rx, ry);
    // The 80 ms between clicks keeps a count of 2 inside the double-click time, so the list takes
    // it as one double click.
    ASSERT_EQ(harness::Xdotool({"mousemove", std::to_string(rx), std::to_string(ry), "click", "--repeat",
                                std::to_string(count), "--delay", "80", "1"}),
              0);
    harness::Settle();
}

class TableDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        form_ = CreateShellForm("TableTest", 0, 0, shell_);
        Arg args[4];
        Cardinal n = 0;
        XtSetArg(args[n], XmNtopAttachment, XmATTACH_FORM), ++n;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM), ++n;
        XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM), ++n;
        XtSetArg(args[n], XmNbottomAttachment, XmATTACH_FORM), ++n;
        table_ = CreateTable(form_, 3, {"Name", "Address", "Port"}, args, n);
        // Five visible items fix the scroll bar's slider size and make ClickItem's row height
        // height/5.
        for (Widget list : table_->Rows)
            XtVaSetValues(list, XmNvisibleItemCount, 5, XmNwidth, 110, nullptr);
        table_->UserData = &reports_;
        table_->RowProc = OnRow;
        table_->HeadProc = OnHead;
        // Twenty rows against five shown give the scroll bar a range of 20 with a slider of 5,
        // room to scroll 15 rows.
        for (int r = 1; r <= 20; ++r)
            AddTableRow(table_, {"name" + std::to_string(r), "10.0.0." + std::to_string(r), std::to_string(r)}, r);
        XtManageChild(form_);
        ForceDialog(form_);
        harness::Settle();
    }
    void TearDown() override
    {
        DestroyTable(table_);
        XtDestroyWidget(shell_);
    }

    // List tops count from 1, the scroll bar's value and Model.TopRow from 0: top 16 means value
    // 15 and TopRow 15.
    void ExpectTops(int top)
    {
        for (Widget list : table_->Rows)
            EXPECT_EQ(TopItem(list), top);
        EXPECT_EQ(ScrollValue(table_->Scroller), top - 1);
        EXPECT_EQ(table_->Model.TopRow, top - 1);
    }

    Widget shell_ = nullptr, form_ = nullptr;
    Table* table_ = nullptr;
    Reports reports_;
};

TEST_F(TableDisplayTest, WidgetNamesAndTheScrollBarsRange)
{
    EXPECT_EQ(harness::Find("TableTest_Form.TableFrame.TableContainer.TableForms.TableRows", shell_),
              table_->Rows[0]);
    EXPECT_EQ(harness::Find("TableTest_Form.TableFrame.TableContainer.TableScroller", shell_), table_->Scroller);
    EXPECT_EQ(harness::LabelText(table_->Headlines[1]), "Address");
    int maximum = 0, slider = 0;
    XtVaGetValues(table_->Scroller, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    // The maximum is the row count and the slider the visible item count; an empty table below
    // keeps both at 1.
    EXPECT_EQ(maximum, 20);
    EXPECT_EQ(slider, 5);
    ClearTable(table_);
    XtVaGetValues(table_->Scroller, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    EXPECT_EQ(maximum, 1);
    EXPECT_EQ(slider, 1);
    EXPECT_EQ(GetTableSelection(table_), 0);
    // Appended rows wait for the next dispatch; a delete right after them
    // finds every list complete.
    for (const char* name : {"a", "b", "c"})
        AddTableRow(table_, {name, name, name}, 0);
    // Deleting row 2 of a, b, c leaves a and c, so the second item of each list must be "c".
    DeleteTableRow(table_, 2);
    for (Widget list : table_->Rows) {
        int count = 0;
        XmStringTable items = nullptr;
        XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(harness::XmText(items[1]), "c");
    }
}

TEST_F(TableDisplayTest, DraggingTheScrollBarMovesEveryList)
{
    Dimension width = 0, height = 0;
    XtVaGetValues(table_->Scroller, XmNwidth, &width, XmNheight, &height, nullptr);
    // The slider starts just below the upper arrow; drag it to the bottom.
    int x = 0, y = 0, bx = 0, by = 0;
    // The press lands width + 6 pixels down, just below an upper arrow as tall as the bar is wide;
    // the release lies beyond the bar's end, so the slider goes as far as it can.
    RootPoint(table_->Scroller, width / 2, width + 6, x, y);
    RootPoint(table_->Scroller, width / 2, height + 40, bx, by);
    ASSERT_EQ(harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep",
                                "0.1", "mousemove", std::to_string(bx), std::to_string(by - 20), "sleep", "0.1",
                                "mousemove", std::to_string(bx), std::to_string(by), "sleep", "0.1", "mouseup", "1"}),
              0);
    // 15 is the largest value, 20 rows minus 5 shown, which puts row 16 at the top.
    harness::PumpUntil([&] { return ScrollValue(table_->Scroller) == 15; });
    harness::Settle();
    ExpectTops(16);
    harness::Screenshot(form_, "table-scrolled");
    // Deleting down to 12 rows pulls the top up to row 8.
    while (table_->RowCount() > 12)
        DeleteTableRow(table_, 1);
    harness::Settle();
    ExpectTops(8);
}

TEST_F(TableDisplayTest, ClickSelectsTheRowEverywhereAndKeysKeepTheListsTogether)
{
    // A click on row 3 in the address column selects row 3 in all three columns.
    ClickItem(table_->Rows[1], 3, 1);
    for (Widget list : table_->Rows)
        EXPECT_EQ(SelectedPositions(list), std::vector<int>{3});
    EXPECT_EQ(GetTableSelection(table_), 3);
    // Inserting above moves the selection down, deleting it clears it.
    AddTableRow(table_, {"new", "10.1.1.1", "99"}, 2);
    EXPECT_EQ(GetTableSelection(table_), 4);
    DeleteTableRow(table_, 1);
    EXPECT_EQ(GetTableSelection(table_), 3);
    // Down keys past the visible rows: the list scrolls itself and the
    // others and the scroll bar follow.
    harness::FocusWidget(table_->Rows[1]);
    // Six Downs take the selection from 3 to 9, past the five shown rows, so the focused list
    // scrolls and the others must follow.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(harness::Xdotool({"key", "Down"}), 0);
        harness::Settle();
    }
    EXPECT_EQ(GetTableSelection(table_), 9);
    const int top = TopItem(table_->Rows[1]);
    EXPECT_GT(top, 1);
    ExpectTops(top);
    for (Widget list : table_->Rows)
        EXPECT_EQ(SelectedPositions(list), std::vector<int>{9});
    DeleteTableRow(table_, 9);
    EXPECT_EQ(GetTableSelection(table_), 0);
}

TEST_F(TableDisplayTest, DoubleClickAndHeadlineReport)
{
    // A double click on row 2 of the port column reports 2; Headlines[2] and Headlines[0] then
    // report columns 3 and 1.
    ClickItem(table_->Rows[2], 2, 2);
    EXPECT_EQ(reports_.rows, std::vector<int>{2});
    harness::ClickWidget(table_->Headlines[2]);
    harness::ClickWidget(table_->Headlines[0]);
    EXPECT_EQ(reports_.heads, (std::vector<int>{3, 1}));
    // Without procedures nothing is reported.
    table_->RowProc = nullptr;
    table_->HeadProc = nullptr;
    // With both procedures null the double click on row 4 reports nothing but still selects that
    // row.
    ClickItem(table_->Rows[0], 4, 2);
    harness::ClickWidget(table_->Headlines[1]);
    EXPECT_EQ(reports_.rows, std::vector<int>{2});
    EXPECT_EQ(reports_.heads.size(), 2u);
    EXPECT_EQ(GetTableSelection(table_), 4);
}

}  // namespace

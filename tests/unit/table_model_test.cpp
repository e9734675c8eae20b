// The rows, top row and selection of the multi-column table, without
// widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/table.h"

namespace {

std::vector<std::string> Cells(int row)
{
    return {"a" + std::to_string(row), "b" + std::to_string(row), "c" + std::to_string(row)};
}

TableModel Filled(int rows, int capacity)
{
    TableModel t(3);
    t.SetListCapacity(capacity);
    for (int r = 1; r <= rows; ++r)
        t.AddRow(Cells(r), r);
    return t;
}

TEST(TableModel, NewAndClearedTablesHaveAnIdleScroller)
{
    TableModel t(2);
    const TableModel::Scroller idle{0, 1, 0, 1};
    EXPECT_EQ(t.ScrollerState(), idle);
    EXPECT_EQ(t.SelectedRow, 0);
    t.SetListCapacity(5);
    t.AddRow({"x", "y"}, 1);
    t.Select(1);
    EXPECT_EQ(t.ScrollerState(), (TableModel::Scroller{0, 1, 0, 1}));  // one row, one visible
    t.Clear();
    EXPECT_EQ(t.ScrollerState(), idle);
    EXPECT_EQ(t.SelectedRow, 0);
    EXPECT_EQ(t.RowCount(), 0);
    EXPECT_EQ(t.TopRow, 0);
}

TEST(TableModel, ScrollingAndShrinkingKeepTheTopInRange)
{
    TableModel t = Filled(20, 5);
    EXPECT_EQ(t.VisibleRows, 5);
    EXPECT_TRUE(t.ScrollTo(15));
    EXPECT_FALSE(t.ScrollTo(15));  // no change, nothing to position
    EXPECT_EQ(t.TopRow, 15);       // rows 16 to 20 shown
    EXPECT_EQ(t.ScrollerState(), (TableModel::Scroller{0, 20, 15, 5}));
    while (t.RowCount() > 12)
        t.DeleteRow(1);
    EXPECT_EQ(t.TopRow, 7);
    EXPECT_EQ(t.VisibleRows, 5);
    // Fewer rows than the lists can show: all visible from the top.
    while (t.RowCount() > 3)
        t.DeleteRow(t.RowCount());
    EXPECT_EQ(t.TopRow, 0);
    EXPECT_EQ(t.VisibleRows, 3);
    // A larger list shows more rows and may pull the top up.
    TableModel u = Filled(20, 5);
    u.ScrollTo(15);
    u.SetListCapacity(8);
    EXPECT_EQ(u.TopRow, 12);
    EXPECT_EQ(u.VisibleRows, 8);
    // The scroll bar cannot go past the last full page.
    EXPECT_FALSE(u.ScrollTo(99));
    EXPECT_EQ(u.TopRow, 12);
}

TEST(TableModel, SelectionFollowsInsertsAndDeletes)
{
    TableModel t = Filled(5, 5);
    t.Select(3);
    EXPECT_EQ(t.SelectedRow, 3);
    t.AddRow(Cells(9), 2);
    EXPECT_EQ(t.SelectedRow, 4);
    EXPECT_EQ(t.Row(2)[0], "a9");
    t.AddRow(Cells(10), 6);  // below the selection
    EXPECT_EQ(t.SelectedRow, 4);
    t.DeleteRow(1);
    EXPECT_EQ(t.SelectedRow, 3);
    t.DeleteRow(5);
    EXPECT_EQ(t.SelectedRow, 3);
    t.DeleteRow(3);
    EXPECT_EQ(t.SelectedRow, 0);
    t.Select(0);
    EXPECT_EQ(t.SelectedRow, -1);
}

TEST(TableModel, PositionsAndRowsOutOfRange)
{
    TableModel t(2);
    struct Case {
        int position;
        const char* first;
        const char* last;
    };
    // A position outside 1..RowCount+1 appends.
    for (const Case& c : {Case{1, "p1", "p1"}, Case{0, "p1", "p0"}, Case{-4, "p1", "p-4"}, Case{99, "p1", "p99"},
                          Case{1, "p1", "p99"}, Case{5, "p1", "p99"}}) {
        const std::string text = "p" + std::to_string(c.position);
        t.AddRow({text}, c.position);
        EXPECT_EQ(t.Row(1)[0], c.first) << c.position;
        EXPECT_EQ(t.Row(t.RowCount())[0], c.last) << c.position;
    }
    EXPECT_EQ(t.RowCount(), 6);
    // Missing cells are empty; extra ones are dropped.
    t.AddRow({"x", "y", "z"}, 1);
    EXPECT_EQ(t.Row(1), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(t.Row(2), (std::vector<std::string>{"p1", ""}));
    for (int row : {0, -1, 8})
        EXPECT_FALSE(t.DeleteRow(row)) << row;
    EXPECT_EQ(t.RowCount(), 7);
}

// Rows appended in one go end as the same rows added one by one would:
// cells padded or cut, the selection, top row and scroller alike, on a
// table on the screen (capacity) and off it.
TEST(TableModel, AppendedRowsMatchRowsAddedOneByOne)
{
    const std::vector<std::vector<std::string>> rows{{"x"}, {"1", "2", "3", "4"}, {}, {"p", "q", "r"}};
    for (int capacity : {0, 2, 9}) {
        TableModel one = Filled(3, capacity), all = Filled(3, capacity);
        one.ScrollTo(1);
        all.ScrollTo(1);
        one.Select(2);
        all.Select(2);
        for (const auto& row : rows)
            one.AddRow(row, one.RowCount() + 1);
        all.AppendRows(std::vector<std::vector<std::string>>(rows));
        ASSERT_EQ(all.RowCount(), one.RowCount()) << capacity;
        for (int r = 1; r <= one.RowCount(); ++r)
            EXPECT_EQ(all.Row(r), one.Row(r)) << capacity << " row " << r;
        EXPECT_EQ(all.SelectedRow, one.SelectedRow) << capacity;
        EXPECT_EQ(all.TopRow, one.TopRow) << capacity;
        EXPECT_EQ(all.VisibleRows, one.VisibleRows) << capacity;
        EXPECT_EQ(all.ScrollerState(), one.ScrollerState()) << capacity;
    }
    TableModel empty(2);
    empty.AppendRows({});
    EXPECT_EQ(empty.RowCount(), 0);
    EXPECT_EQ(empty.ScrollerState(), (TableModel::Scroller{0, 1, 0, 1}));
}

}  // namespace

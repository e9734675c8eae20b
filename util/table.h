#pragma once
// The rows of a multi-column table, without widgets.
//
// The table on the screen is one plain list per column side by side, with
// one vertical scroll bar that keeps every list on the same top row and a
// selection that all columns mirror.  This model holds what the widgets
// show: the cells, the top row, the number of visible rows and the selected
// row; the Motif part (table_x.h) applies it to the lists after each change.
#include <string>
#include <vector>

class TableModel {
public:
    explicit TableModel(int columns) : ColumnCount(columns) {}

    // Fixed at creation.
    const int ColumnCount;
    // The row shown at the top, counted from 0.
    int TopRow = 0;
    // The number of rows shown.
    int VisibleRows = 0;
    // The selected row, counted from 1; 0 or -1 when none.
    int SelectedRow = 0;

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Row r (from 1), one text per column.
    const std::vector<std::string>& Row(int r) const { return rows_.at(r - 1); }

    // Inserts a row (missing cells are empty, extra ones dropped) at the
    // position: 1 puts it at the top; a position outside 1..RowCount+1 puts
    // it at the end.  Returns the position used.
    int AddRow(const std::vector<std::string>& cells, int position);
    // Appends rows at the end, each as AddRow would, moving their texts.
    void AppendRows(std::vector<std::vector<std::string>>&& rows);
    // Removes row 1..RowCount; false (nothing changes) for another value.
    bool DeleteRow(int row);
    void Clear();

    // The lists can show this many rows ("visibleItemCount"); 0 while they
    // are not on the screen, when nothing is recomputed.
    void SetListCapacity(int items);
    // Brings VisibleRows and TopRow in line with the rows and the capacity.
    void Recompute();

    // The scroll bar's settings for the current state.
    struct Scroller {
        int minimum, maximum, value, sliderSize;
        bool operator==(const Scroller&) const = default;
    };
    Scroller ScrollerState() const;

    // The scroll bar was moved to v: true when the top row changed (every
    // list is then positioned with item v + 1 at the top).
    bool ScrollTo(int v);
    // One list was selected at p (above 0) or deselected (0 or less).
    void Select(int p) { SelectedRow = p > 0 ? p : -1; }

private:
    std::vector<std::vector<std::string>> rows_;
    int capacity_ = 0;
};

/*
 * Holds the table's rows as padded string vectors and keeps TopRow, VisibleRows and SelectedRow
 * consistent with them. Every change to the rows or to the list capacity ends in Recompute, which
 * clamps the visible count and the top row. Inserts and deletes above the selection shift its
 * number, so the same row stays selected.
 */
#include "util/table.h"

#include <algorithm>

int TableModel::AddRow(const std::vector<std::string>& cells, int position)
{
    if (position < 1 || position > RowCount() + 1)
        position = RowCount() + 1;
    // Copies at most ColumnCount cells and pads with empty strings, so every row has exactly
    // ColumnCount cells: with 3 columns, {a} becomes {a, "", ""}.
    std::vector<std::string> row(cells.begin(), cells.begin() + std::min<std::size_t>(cells.size(), ColumnCount));
    row.resize(ColumnCount);
    rows_.insert(rows_.begin() + (position - 1), std::move(row));
    // A row inserted at or above the selected one pushes it down: with row 4 selected, an insert
    // at 2 makes the selection 5.
    if (SelectedRow > 0 && position <= SelectedRow)
        ++SelectedRow;
    Recompute();
    return position;
}

void TableModel::AppendRows(std::vector<std::vector<std::string>>&& rows)
{
    rows_.reserve(rows_.size() + rows.size());
    for (std::vector<std::string>& row : rows) {
        row.resize(ColumnCount);
        rows_.push_back(std::move(row));
    }
    // Rows added at the end leave the selection where it is.
    Recompute();
}

bool TableModel::DeleteRow(int row)
{
    if (row < 1 || row > RowCount())
        return false;
    rows_.erase(rows_.begin() + (row - 1));
    if (row == SelectedRow)
        SelectedRow = 0;
    else if (SelectedRow > 0 && row < SelectedRow)
        --SelectedRow;
    Recompute();
    return true;
}

void TableModel::Clear()
{
    rows_.clear();
    SelectedRow = 0;
    Recompute();
}

void TableModel::SetListCapacity(int items)
{
    capacity_ = std::max(items, 0);
    Recompute();
}

void TableModel::Recompute()
{
    if (rows_.empty()) {
        VisibleRows = 0;
        TopRow = 0;
        return;
    }
    // Off the screen the lists keep their last capacity.
    VisibleRows = std::min(capacity_ > 0 ? capacity_ : VisibleRows, RowCount());
    if (TopRow + VisibleRows > RowCount())
        TopRow = RowCount() - VisibleRows;
}

TableModel::Scroller TableModel::ScrollerState() const
{
    if (VisibleRows == 0)
        return {0, 1, 0, 1};
    return {0, RowCount(), TopRow, VisibleRows};
}

bool TableModel::ScrollTo(int v)
{
    v = std::clamp(v, 0, std::max(RowCount() - VisibleRows, 0));
    if (v == TopRow)
        return false;
    TopRow = v;
    return true;
}

#pragma once
// A scrolled table of text cells with one headline button per column: the
// frame "TableFrame" holds the form "TableContainer" with one form
// "TableForms" per column (the headline "TableHeadlines" above a plain list
// "TableRows") and the common scroll bar "TableScroller" at the right.
// The rows, top row and selection are a TableModel the widgets follow.
#include <Xm/Xm.h>

#include <string>
#include <vector>

#include "util/table.h"

struct Table;
// A double click on a row, or a press on a headline: the position counts
// from 1 (the row, or the column).
using TableRowProc = void (*)(Table* table, int row, void* userData);
using TableHeadProc = void (*)(Table* table, int column, void* userData);

struct Table {
    explicit Table(int columns) : Model(columns) {}

    TableModel Model;
    int ColumnCount() const { return Model.ColumnCount; }
    int RowCount() const { return Model.RowCount(); }

    Widget FrameWidget = nullptr;
    Widget ContainerWidget = nullptr;
    std::vector<Widget> Headlines;
    std::vector<Widget> Forms;
    Widget Scroller = nullptr;
    std::vector<Widget> Rows;

    void* UserData = nullptr;
    TableRowProc RowProc = nullptr;
    TableHeadProc HeadProc = nullptr;

    // Rows appended at the end reach the lists together, one call per list,
    // when the toolkit next dispatches (or before anything else touches the
    // lists): the cells per column, and the pending timer.
    std::vector<std::vector<XmString>> PendingCells;
    XtIntervalId FlushTimer = 0;
};

// The arguments go to "TableFrame" (the caller's attachments).
Table* CreateTable(Widget parent, int columns, const std::vector<std::string>& headlines, ArgList args,
                   Cardinal count);
void DestroyTable(Table* table);
// The table's data and hooks go; its widgets stay for the caller to destroy
// with their shell.
void ReleaseTable(Table* table);
// Position 1 puts the row at the top, RowCount + 1 (or any position outside
// 1..RowCount + 1) at the end.
void AddTableRow(Table* table, const std::vector<std::string>& cells, int position);
// Appends rows at the end, as AddTableRow would one by one.
void AppendTableRows(Table* table, std::vector<std::vector<std::string>> rows);
void DeleteTableRow(Table* table, int row);
void ClearTable(Table* table);
int GetTableSelection(const Table* table);
// Shares the width among the columns by the width of their texts (the
// headline and every row's cell), so that a column with long texts gets
// more room; the table is widened to the texts' total, up to maxWidth
// pixels, when it is narrower.
void FitTableColumns(Table* table, int maxWidth);

/*
 * Builds a Motif table of side-by-side lists with a shared scroll bar, and keeps the widgets in
 * step with the Table's TableModel. The public functions change the model first and then the
 * lists. Rows appended at the end become XmStrings queued per column, and a zero-delay timeout, or
 * the next event a handler sees, flushes them with one add call per list. Every list handler
 * flushes first, so the lists match the model before they are read or moved. After each change
 * Recompute reads the lists' visible item count, and ApplyScroller and PositionLists push the
 * model's scroll state to the widgets.
 */
#include "util/table_x.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/ScrollBar.h>
#include <X11/keysym.h>

#include <algorithm>

#include "util/widgets_x.h"

namespace {

// Gives the widget's index in the vector, or -1 when it is not one of them; the callbacks use this
// to find their column.
int ColumnOf(const std::vector<Widget>& widgets, Widget w)
{
    auto it = std::find(widgets.begin(), widgets.end(), w);
    return it == widgets.end() ? -1 : static_cast<int>(it - widgets.begin());
}

void ApplyScroller(Table* t)
{
    const TableModel::Scroller s = t->Model.ScrollerState();
    XtVaSetValues(t->Scroller, XmNminimum, s.minimum, XmNmaximum, s.maximum, XmNsliderSize, s.sliderSize, XmNvalue,
                  s.value, nullptr);
}

// Every list shows the model's top row at its top.
void PositionLists(Table* t)
{
    // With no rows there is no position to set. The model's TopRow counts from 0 and list
    // positions from 1, hence the + 1.
    if (t->Model.RowCount() == 0)
        return;
    for (Widget list : t->Rows)
        XmListSetPos(list, t->Model.TopRow + 1);
}

void Recompute(Table* t)
{
    // Until the first list has a window its count is not read, so the model keeps its last
    // capacity; StructureHandler runs this again on map and configure.
    if (!XtIsRealized(t->Rows[0]))
        return;
    int visible = 0;
    // Only the first list is read, and its count stands for every column.
    XtVaGetValues(t->Rows[0], XmNvisibleItemCount, &visible, nullptr);
    t->Model.SetListCapacity(visible);
    ApplyScroller(t);
    PositionLists(t);
}

// The appended rows go into the lists, then the scroll bar and the lists'
// positions follow the model.
void Flush(Table* t)
{
    if (t->FlushTimer) {
        XtRemoveTimeOut(t->FlushTimer);
        t->FlushTimer = 0;
    }
    // QueueRow pushes one string into every column at once, so an empty first column means every
    // column is empty.
    if (t->PendingCells.empty() || t->PendingCells[0].empty())
        return;
    for (int i = 0; i < t->ColumnCount(); ++i) {
        std::vector<XmString>& cells = t->PendingCells[i];
        // Position 0 appends, so each list gets all queued rows in one call, and the strings are
        // freed after being added.
        XmListAddItemsUnselected(t->Rows[i], cells.data(), static_cast<int>(cells.size()), 0);
        for (XmString s : cells)
            XmStringFree(s);
        cells.clear();
    }
    Recompute(t);
}

// Frees the queued strings without adding them. ClearTable and ReleaseTable use this because the
// rows those strings belong to are gone.
void DropPending(Table* t)
{
    if (t->FlushTimer) {
        XtRemoveTimeOut(t->FlushTimer);
        t->FlushTimer = 0;
    }
    for (auto& cells : t->PendingCells) {
        for (XmString s : cells)
            XmStringFree(s);
        cells.clear();
    }
}

void FlushTimeout(XtPointer data, XtIntervalId*);

// A row appended to the model waits for the next flush.
void QueueRow(Table* t, const std::vector<std::string>& row)
{
    // The resize creates the per-column vectors only the first time. The model's row already has
    // ColumnCount cells, so row[i] is in range.
    t->PendingCells.resize(t->ColumnCount());
    for (int i = 0; i < t->ColumnCount(); ++i)
        t->PendingCells[i].push_back(MakeXmString(row[i].c_str()));
    // One timeout serves any number of queued rows: a 0 ms timeout fires at the next dispatch,
    // after the caller's current run of appends.
    if (!t->FlushTimer)
        t->FlushTimer = XtAppAddTimeOut(XtWidgetToApplicationContext(t->FrameWidget), 0, FlushTimeout, t);
}

void FlushTimeout(XtPointer data, XtIntervalId*)
{
    auto* t = static_cast<Table*>(data);
    // The id of a timeout that has fired is cleared before Flush, so that Flush does not remove it
    // again.
    t->FlushTimer = 0;
    Flush(t);
}

void StructureHandler(Widget, XtPointer data, XEvent* event, Boolean*)
{
    Flush(static_cast<Table*>(data));
    // Resizing and mapping change how many rows the lists can show.
    if (event->type == ConfigureNotify || event->type == MapNotify)
        Recompute(static_cast<Table*>(data));
}

// A list that scrolled itself (the keyboard moved the selection out of
// view) takes the others and the scroll bar along.
void FollowList(Table* t, Widget list)
{
    int top = 0;
    XtVaGetValues(list, XmNtopItemPosition, &top, nullptr);
    // A top below 1 is ignored, and nothing is done when the list's top already matches the model.
    if (top < 1 || top - 1 == t->Model.TopRow)
        return;
    t->Model.TopRow = top - 1;
    // Recompute clamps the new top row before the other lists and the scroll bar follow it.
    t->Model.Recompute();
    PositionLists(t);
    ApplyScroller(t);
}

void KeyHandler(Widget w, XtPointer data, XEvent*, Boolean*)
{
    // Runs on key release, so the list has handled the press and its top position shows any
    // scrolling it did.
    Flush(static_cast<Table*>(data));
    FollowList(static_cast<Table*>(data), w);
}

// A list without a scrolled window keeps its keyboard cursor inside the
// rows it shows: before an arrow key would leave them, the whole table
// scrolls by one row.
void ArrowHandler(Widget, XtPointer data, XEvent* event, Boolean*)
{
    Flush(static_cast<Table*>(data));
    auto* t = static_cast<Table*>(data);
    const KeySym key = XLookupKeysym(&event->xkey, 0);
    TableModel& m = t->Model;
    const int selected = m.SelectedRow;
    int top = m.TopRow;
    // With TopRow 3 and VisibleRows 5, rows 4..8 are on view. Down with row 8 selected and more
    // rows below scrolls to top 4. Up with row 4 selected scrolls to top 2.
    if ((key == XK_Down || key == XK_KP_Down) && selected == m.TopRow + m.VisibleRows && selected < m.RowCount())
        ++top;
    else if ((key == XK_Up || key == XK_KP_Up) && selected == m.TopRow + 1 && m.TopRow > 0)
        --top;
    if (top != m.TopRow && m.ScrollTo(top)) {
        PositionLists(t);
        ApplyScroller(t);
    }
}

void ScrollCallback(Widget, XtPointer data, XtPointer call)
{
    Flush(static_cast<Table*>(data));
    auto* t = static_cast<Table*>(data);
    const auto* cbs = static_cast<XmScrollBarCallbackStruct*>(call);
    // Drag and value-changed both come here, and only a real change of the top row repositions the
    // lists.
    if (t->Model.ScrollTo(cbs->value))
        PositionLists(t);
}

void SelectCallback(Widget w, XtPointer data, XtPointer call)
{
    Flush(static_cast<Table*>(data));
    auto* t = static_cast<Table*>(data);
    const int column = ColumnOf(t->Rows, w);
    if (column < 0)
        return;
    const auto* cbs = static_cast<XmListCallbackStruct*>(call);
    const int p = cbs->item_position;
    // A browse click can leave the item deselected, so the clicked list's own state decides. The
    // other lists copy it with notify False, so this callback is not run again for them.
    const bool selected = p > 0 && XmListPosSelected(w, p);
    for (Widget list : t->Rows) {
        if (list == w)
            continue;
        if (selected)
            XmListSelectPos(list, p, False);
        else
            XmListDeselectAllItems(list);
    }
    // A deselect stores -1, while Clear or deleting the selected row leaves 0.
    t->Model.Select(selected ? p : -1);
    FollowList(t, w);
}

void DefaultActionCallback(Widget w, XtPointer data, XtPointer call)
{
    Flush(static_cast<Table*>(data));
    auto* t = static_cast<Table*>(data);
    if (ColumnOf(t->Rows, w) < 0 || !t->RowProc)
        return;
    // The item position is the row number, counted from 1 like the model's rows.
    t->RowProc(t, static_cast<XmListCallbackStruct*>(call)->item_position, t->UserData);
}

void HeadlineCallback(Widget w, XtPointer data, XtPointer)
{
    auto* t = static_cast<Table*>(data);
    const int column = ColumnOf(t->Headlines, w);
    // HeadProc gets the column counted from 1.
    if (column >= 0 && t->HeadProc)
        t->HeadProc(t, column + 1, t->UserData);
}

}  // namespace

Table* CreateTable(Widget parent, int columns, const std::vector<std::string>& headlines, ArgList args,
                   Cardinal count)
{
    // At least one column, so Rows[0] and Forms.back() exist for the code that uses them.
    columns = std::max(columns, 1);
    auto* t = new Table(columns);
    t->FrameWidget = XmCreateFrame(parent, const_cast<char*>("TableFrame"), args, count);
    XtManageChild(t->FrameWidget);
    t->ContainerWidget = XmCreateForm(t->FrameWidget, const_cast<char*>("TableContainer"), nullptr, 0);
    XtManageChild(t->ContainerWidget);

    Widget previous = nullptr;
    for (int i = 0; i < columns; ++i) {
        Arg a[8];
        Cardinal n = 0;
        XtSetArg(a[n], XmNtopAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(a[n], XmNtopPosition, 0), ++n;
        XtSetArg(a[n], XmNbottomAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(a[n], XmNbottomPosition, 100), ++n;
        // Each column form starts at the right edge of the one before it; FitTableColumns later
        // gives the forms right positions.
        if (previous) {
            XtSetArg(a[n], XmNleftAttachment, XmATTACH_WIDGET), ++n;
            XtSetArg(a[n], XmNleftWidget, previous), ++n;
            XtSetArg(a[n], XmNleftOffset, 0), ++n;
        } else {
            XtSetArg(a[n], XmNleftAttachment, XmATTACH_POSITION), ++n;
            XtSetArg(a[n], XmNleftPosition, 0), ++n;
        }
        Widget form = XmCreateForm(t->ContainerWidget, const_cast<char*>("TableForms"), a, n);
        XtManageChild(form);
        t->Forms.push_back(form);

        // A column without a headline gets an empty label.
        XmString label = MakeXmString(i < static_cast<int>(headlines.size()) ? headlines[i].c_str() : "");
        Widget head = XtVaCreateManagedWidget(
            "TableHeadlines", xmPushButtonWidgetClass, form, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 0,
            XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 100, XmNtopAttachment, XmATTACH_POSITION,
            XmNtopPosition, 0, XmNlabelString, label, XmNmarginWidth, 0, nullptr);
        XmStringFree(label);
        XtAddCallback(head, XmNactivateCallback, HeadlineCallback, t);
        t->Headlines.push_back(head);

        Widget list = XtVaCreateManagedWidget(
            "TableRows", xmListWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, head,
            XmNtopOffset, 3, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 0, XmNrightAttachment,
            XmATTACH_POSITION, XmNrightPosition, 100, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition,
            100, XmNselectionPolicy, XmBROWSE_SELECT, XmNresizable, False, nullptr);
        XtAddCallback(list, XmNbrowseSelectionCallback, SelectCallback, t);
        XtAddCallback(list, XmNdefaultActionCallback, DefaultActionCallback, t);
        XtAddEventHandler(list, KeyReleaseMask, False, KeyHandler, t);
        // Inserted at the head of the handlers, so ArrowHandler sees the press before the list's
        // own handling moves the cursor.
        XtInsertEventHandler(list, KeyPressMask, False, ArrowHandler, t, XtListHead);
        t->Rows.push_back(list);
        previous = form;
    }

    t->Scroller = XtVaCreateManagedWidget(
        "TableScroller", xmScrollBarWidgetClass, t->ContainerWidget, XmNtopAttachment, XmATTACH_POSITION,
        XmNtopPosition, 0, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 100, XmNbottomAttachment,
        XmATTACH_POSITION, XmNbottomPosition, 100, XmNminimum, 0, XmNmaximum, 1, XmNsliderSize, 1, XmNorientation,
        XmVERTICAL, nullptr);
    XtAddCallback(t->Scroller, XmNvalueChangedCallback, ScrollCallback, t);
    XtAddCallback(t->Scroller, XmNdragCallback, ScrollCallback, t);
    // The last form ends at the scroll bar, so the columns fill the room to its left.
    XtVaSetValues(t->Forms.back(), XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, t->Scroller,
                  XmNrightOffset, 0, nullptr);
    // Only the first list reports size and mapping, matching Recompute, which reads only that
    // list.
    XtAddEventHandler(t->Rows[0], StructureNotifyMask, False, StructureHandler, t);
    return t;
}

void ReleaseTable(Table* table)
{
    if (!table)
        return;
    // The queued strings and the pending timeout, whose data points at the Table, go before the
    // Table is deleted.
    DropPending(table);
    // The handlers and callbacks are removed so that later widget events cannot reach the deleted
    // Table.
    for (Widget list : table->Rows) {
        XtRemoveEventHandler(list, KeyReleaseMask, False, KeyHandler, table);
        XtRemoveEventHandler(list, KeyPressMask, False, ArrowHandler, table);
        XtRemoveCallback(list, XmNbrowseSelectionCallback, SelectCallback, table);
        XtRemoveCallback(list, XmNdefaultActionCallback, DefaultActionCallback, table);
    }
    XtRemoveEventHandler(table->Rows[0], StructureNotifyMask, False, StructureHandler, table);
    XtRemoveCallback(table->Scroller, XmNvalueChangedCallback, ScrollCallback, table);
    XtRemoveCallback(table->Scroller, XmNdragCallback, ScrollCallback, table);
    for (Widget head : table->Headlines)
        XtRemoveCallback(head, XmNactivateCallback, HeadlineCallback, table);
    delete table;
}

void DestroyTable(Table* table)
{
    if (!table)
        return;
    // The frame is kept first because ReleaseTable deletes the Table that holds it.
    Widget frame = table->FrameWidget;
    ReleaseTable(table);
    XtDestroyWidget(frame);
}

void AddTableRow(Table* table, const std::vector<std::string>& cells, int position)
{
    // Any position past the current rows appends, as in AddRow, measured before the insert. Only
    // an insert inside the table flushes first, so that list positions match the model's row
    // numbers.
    const bool append = position < 1 || position > table->RowCount();
    if (!append)
        Flush(table);
    const int p = table->Model.AddRow(cells, position);
    const auto& row = table->Model.Row(p);
    if (append) {
        QueueRow(table, row);
        return;
    }
    for (int i = 0; i < table->ColumnCount(); ++i) {
        XmString item = MakeXmString(row[i].c_str());
        // Inserting at p in every list mirrors the model's insert at p.
        XmListAddItemUnselected(table->Rows[i], item, p);
        XmStringFree(item);
    }
    Recompute(table);
}

void AppendTableRows(Table* table, std::vector<std::vector<std::string>> rows)
{
    if (rows.empty())
        return;
    // The first new row number, read before the model grows.
    const int first = table->RowCount() + 1;
    const std::size_t count = rows.size();
    table->Model.AppendRows(std::move(rows));
    table->PendingCells.resize(table->ColumnCount());
    // Reserving once, for all the new rows, spares each column vector repeated growth during the
    // QueueRow calls below.
    for (auto& cells : table->PendingCells)
        cells.reserve(cells.size() + count);
    for (int r = first; r <= table->RowCount(); ++r)
        QueueRow(table, table->Model.Row(r));
}

void DeleteTableRow(Table* table, int row)
{
    // The flush makes the list positions match the model's row numbers before one is removed.
    Flush(table);
    if (!table->Model.DeleteRow(row))
        return;
    for (Widget list : table->Rows)
        XmListDeletePos(list, row);
    Recompute(table);
}

void ClearTable(Table* table)
{
    // Queued rows are dropped, not flushed, since every item is deleted next.
    DropPending(table);
    table->Model.Clear();
    for (Widget list : table->Rows)
        XmListDeleteAllItems(list);
    // As in Recompute, the scroll bar is set only once realized; the model's Clear has already
    // reset the top and visible rows.
    if (XtIsRealized(table->Rows[0]))
        ApplyScroller(table);
}

int GetTableSelection(const Table* table)
{
    return table->Model.SelectedRow;
}

void FitTableColumns(Table* t, int maxWidth)
{
    if (!t || t->ColumnCount() < 2)
        return;
    constexpr int kCellMargin = 14;  // the list's margins and a gap
    XmRenderTable listFont = nullptr, headFont = nullptr;
    XtVaGetValues(t->Rows[0], XmNrenderTable, &listFont, nullptr);
    XtVaGetValues(t->Headlines[0], XmNrenderTable, &headFont, nullptr);
    auto textWidth = [](XmRenderTable font, const std::string& text) {
        if (!font || text.empty())
            return 0;
        XmString s = MakeXmString(text.c_str());
        int width = XmStringWidth(font, s);
        XmStringFree(s);
        return width;
    };
    const int columns = t->ColumnCount();
    std::vector<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        XmString label = nullptr;
        XtVaGetValues(t->Headlines[c], XmNlabelString, &label, nullptr);
        if (label && headFont)
            widths[c] = XmStringWidth(headFont, label);
        XmStringFree(label);
    }
    for (int r = 1; r <= t->RowCount(); ++r) {
        const std::vector<std::string>& row = t->Model.Row(r);
        for (int c = 0; c < columns && c < static_cast<int>(row.size()); ++c)
            widths[c] = std::max(widths[c], textWidth(listFont, row[c]));
    }
    // Each column gets the margin, so with two or more columns the total is at least 28 and the
    // division below has a positive divisor.
    long total = 0;
    for (int& w : widths) {
        w += kCellMargin;
        total += w;
    }
    // Every column keeps at least a few per cent of the room.
    long at = 0;
    int previous = 0;
    for (int c = 0; c + 1 < columns; ++c) {
        at += widths[c];
        int position = static_cast<int>(at * 100 / total);
        // With widths 60, 20, 20 (total 100), the first split is 60, clamped into 5..90, and the
        // second is 80, clamped into 65..95. Each split lies 5 above the previous one and leaves 5
        // per cent for every column still to come.
        position = std::clamp(position, previous + 5, 100 - 5 * (columns - 1 - c));
        XtVaSetValues(t->Forms[c], XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, position, nullptr);
        previous = position;
    }
    Dimension frameWidth = 0, scrollerWidth = 0;
    XtVaGetValues(t->FrameWidget, XmNwidth, &frameWidth, nullptr);
    XtVaGetValues(t->Scroller, XmNwidth, &scrollerWidth, nullptr);
    // The scroll bar's width is added to the columns' total. The frame only ever grows here, never
    // shrinks.
    const long wanted = std::min<long>(total + scrollerWidth + 4, maxWidth);
    if (wanted > frameWidth)
        XtVaSetValues(t->FrameWidget, XmNwidth, static_cast<Dimension>(wanted), nullptr);
}

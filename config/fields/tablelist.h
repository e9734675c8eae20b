#pragma once
// The table's list dialog and row dialog as a model.
//
// A list table is edited in its list dialog ("TabList"), which works on a
// working copy of the table node: lines, adding, editing, copying, deleting
// and sorting rows change only the copy; the list's OK puts the copy in
// the dialog's tree, its Cancel drops it.  Rows are edited one at a time in
// the row dialog ("SingleDialog"), which shows the table's columns.  A
// static table has no list dialog: each entry of its row menu opens the row
// dialog for that row, whose OK writes into the dialog's tree at once.
//
// Lines: line k (from 1) shows the k-th present row of the working copy,
// whatever its number; a row number that is missing leaves no empty line.
// Every operation given a line acts on that line's own row.
//
// The widgets are a view (TabDialogsView) that the table's field view sets
// on the table; the model tells it what to show, and the view hands every
// press and choice of the user to the functions below.  Without a view
// (tests, model dialogs) every operation works the same, nothing is shown.
#include <string>
#include <vector>

#include "config/fields/table.h"

// One line of the list: the real row number and one cell per listed column
// (the columns with a print label, in column order).
struct TabLine {
    int Row = 0;
    std::vector<std::string> Cells;

    bool operator==(const TabLine&) const = default;
};

// What the row dialog's OK did.
enum class TabRowResult {
    Stored,     // the row was written; the row dialog is hidden
    Invalid,    // a column's value is not valid: the bell, the dialog stays
    Duplicate,  // an added or copied row's key exists: the box, the dialog stays
    Ignored,    // no row dialog is shown (or the table cannot take a row)
};

// The widgets of the two dialogs.  Every call has a default that does
// nothing, so a view overrides only what it shows.
class TabDialogsView {
public:
    virtual ~TabDialogsView() = default;

    // ---- The list dialog ---------------------------------------------------
    // Show the list dialog (made on first use; raised when shown already).
    // Its title is ListDialogTitle, its headlines ListHeadlines.  On
    // opening, ListRebuilt follows.
    virtual void ShowList() {}
    virtual void HideList() {}
    // The list anew: clear it and add these lines in order.
    virtual void ListRebuilt(const std::vector<TabLine>& lines) {}
    // One line at position (from 1): inserted there, or replacing the line
    // that is there.
    virtual void LinePut(int position, const TabLine& line, bool replace) {}
    // The line at position is gone: the lines below move up, and the rows
    // they show are one number less now; a selection of that line is
    // cleared.
    virtual void LineDeleted(int position) {}

    // ---- The row dialog ------------------------------------------------------
    // Show the row dialog with this title and a width of 355 (raised when
    // shown already).  The columns' field views already show the row.
    virtual void ShowRow(const std::string& title) {}
    virtual void HideRow() {}
    // Bring the shown row dialog to the front.
    virtual void RaiseRow() {}
    // The display's bell at its base volume.
    virtual void Bell() {}
    // The box that refuses a column's value (NotTakenText); its OK brings
    // the keyboard back to the column.
    virtual void Refuse(ConfigField& column, const std::string& text) {}
    // The duplicate-key box (picture 21, doubleentrymsg, doubleentrytitle,
    // OK only, which does nothing).
    virtual void ShowDuplicate() {}
};

// The view of a table's dialogs; nullptr takes it away (the view goes).
void SetTabDialogsView(ConfigField& table, TabDialogsView* view);

// ---- The list dialog ---------------------------------------------------------------

// "%s List" with the table's description.
std::string ListDialogTitle(const ConfigField& table);
// The print labels of the listed columns, in column order.
std::vector<std::string> ListHeadlines(const ConfigField& table);
// The lines of the working copy (none without one).
std::vector<TabLine> ListLines(const ConfigField& table);
// The row number that line (from 1) shows; 0 when there is no such line.
int ListLineRow(const ConfigField& table, int line);

// The table's control: opens the list dialog with a fresh working copy of
// the table node (found or made in the dialog's tree).  When the list
// dialog is shown already it is raised and keeps its working copy.
void PopupListTable(ConfigField& table);
// "ListOKButton": the list and row dialogs are hidden; a working copy that
// was changed replaces the table node (table form) in the dialog's tree,
// marks the table changed (ConfigField::Changed) and refills the selection
// lists that take items from the table.  An unchanged copy is dropped, so
// the tree keeps the table exactly as it came.
void ApplyTabListList(ConfigField& table);
// "ListCancelButton" and the window's close: the working copy is dropped,
// both dialogs are hidden; the dialog's tree is unchanged.
void CloseTabListList(ConfigField& table);
// "ListAddButton": the row dialog in add mode.
void AddTabListList(ConfigField& table);
// "ListEditButton" and a double click: the row dialog for the row of that
// line (the selection; not above 0 or no such line: nothing happens).
void EditTabListList(ConfigField& table, int line);
void EditTabListList2(ConfigField& table, int line);
// "ListCopyButton": the row dialog showing that line's row, to be added as
// a new row.
void CopyTabListList(ConfigField& table, int line);
// "ListDeleteButton": removes that line's row from the working copy; the
// later rows move down one number.  No confirmation.
void DeleteTabListList(ConfigField& table, int line);
// A headline pressed (column from 1 among the listed columns): the rows of
// the working copy sorted by that column's text in byte order, renumbered
// from 1; rows with equal texts keep their order.
void SortTabList(ConfigField& table, int column);

// One row for sorting: its number and its text in the sorted column.
struct TabSortRecord {
    int Row = 0;
    std::string Text;
};
// Byte order of the texts (unsigned bytes; a text that starts a longer one
// comes first): below 0, 0 or above 0.
int CompareSortRecords(const TabSortRecord& a, const TabSortRecord& b);

// ---- The row dialog ----------------------------------------------------------------

// A static table's row entry k (pictures first, then the texts): the row
// dialog for the row that entry shows.
void PopupSingleTable(ConfigField& table, int entry);
// The smallest number from 1 up that no row of the working copy holds in
// the AUTO_INDEX column (a cell reading wholly as that decimal number,
// leading blanks and zeros allowed).
int GetFreeTabIndex(const ConfigField& table);
// The AUTO_INDEX text of a number: zero-padded to the table's width.
std::string FormatTabIndex(const ConfigField& table, int index);
// "SingleOKButton": checks the columns (a value as the row held it counts
// as valid), refuses an added or copied row whose key (the first column as
// it would be stored) another row holds, writes the row and shows it (list
// line, or a static entry: a static table's row goes into the dialog's
// tree at once, marks the table changed and refills the fed lists).
TabRowResult ApplyTabRow(ConfigField& table);
// "SingleCancelButton" and the window's close: hides the row dialog;
// nothing is stored.
void CancelTabRow(ConfigField& table);

// ---- The configuration dialog ------------------------------------------------------

// OK of the configuration dialog: false (after the bell, and the row dialog
// raised) when the table's row dialog is shown, whose row is not stored yet.
bool TabReadyForOK(ConfigField& table);
// The table's Write: an open list dialog's working copy is taken over as
// its OK would.
void WriteTabLists(ConfigField& table);
// The configuration dialog goes down: the row dialog is hidden, an open list
// dialog hidden and its working copy dropped.
void CloseTabDialogs(ConfigField& table);

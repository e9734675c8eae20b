#pragma once
// The widgets of a table's list and row dialogs: the list dialog "TabList"
// (the rows in a multi-column table beside the button column "ListForm"),
// and what the row dialog "SingleDialog" shows beyond its columns (its
// title and width, the bell, the duplicate-key box).  The model
// (tablelist.h) says what to show; the buttons hand the user's presses to
// it.
#include <X11/Intrinsic.h>

#include <functional>
#include <memory>

#include "config/fields/tablelist.h"

struct Table;

// The row dialog's shell and form, made by the table's field view when the
// row dialog is first shown (both nullptr when it cannot be made).
struct RowDialogWidgets {
    Widget shell = nullptr;
    Widget form = nullptr;
};
using RowDialogMaker = std::function<RowDialogWidgets()>;

// The view of a table's dialogs around its row dialog; it sets itself as
// the table's TabDialogsView and takes itself away again when it goes.
std::unique_ptr<TabDialogsView> MakeTabDialogs(ConfigField& table, RowDialogMaker makeRow);

// For tests, which read the rows and the selection of a table's list
// dialog: its multi-column table (nullptr before the list dialog is first
// opened).
Table* TableListTable(const ConfigField& table);

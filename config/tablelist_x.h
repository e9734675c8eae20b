#pragma once
// The widgets of a table's list and row dialogs: the list dialog "TabList"
// (the rows in a multi-column table beside the button column "ListForm"),
// and what the row dialog "SingleDialog" shows beyond its columns (its
// title and width, the bell, the duplicate-key box).  The model
// (tablelist.h) says what to show; the buttons hand the user's presses to
// it.
#include <X11/Intrinsic.h>

#include <memory>

#include "config/tablelist.h"

struct Table;

// The view of a table's dialogs around its row dialog (shell and form made
// by the table's field view); it sets itself as the table's
// TabDialogsView and takes itself away again when it goes.
std::unique_ptr<TabDialogsView> MakeTabDialogs(ConfigField& table, Widget singleShell, Widget singleForm);

// For tests: the list dialog's form "TabList_Form" and its table (nullptr
// before the list dialog is first opened), and the duplicate-key box
// (nullptr before it is first shown).
Widget TableListDialog(const ConfigField& table);
Table* TableListTable(const ConfigField& table);
Widget TableDuplicateBox(const ConfigField& table);

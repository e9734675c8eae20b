#pragma once
// The table field's widgets.
#include <X11/Intrinsic.h>

#include <memory>
#include <vector>

#include "config/field.h"

// The view of a table field (nullptr for other fields).
std::unique_ptr<FieldView> MakeTableView(ConfigField& field);
// The row dialog's form "SingleDialog_Form" (nullptr before a row was first
// opened) and a static table's row menu entries (pictures first), for
// tests; nullptr and none without a view.
Widget TableRowDialog(const ConfigField& field);
std::vector<Widget> TableMenuEntries(const ConfigField& field);

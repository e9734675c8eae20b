#pragma once
// The table field's widgets.
#include <X11/Intrinsic.h>

#include <memory>
#include <vector>

#include "config/field.h"

// The view of a table field (nullptr for other fields).
std::unique_ptr<FieldView> MakeTableView(ConfigField& field);

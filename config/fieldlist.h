#pragma once
// The lists of fields that sections, groups, tables and wizard pages hold:
// linking, planning the places in a shown dialog, aligning the labels.
#include <memory>

#include "config/field.h"

// Appends a field to a list and links it to its neighbour.
ConfigField& AppendField(FieldList& list, std::unique_ptr<ConfigField> field);

// Appends the field to the list and, when layout is set, plans its place in
// the list's form (see the rules in fieldlist.cpp).  Returns the number of
// fields in the list.
int AttachField(FieldList& list, std::unique_ptr<ConfigField> field, int& halfState, bool layout, int base,
                int pixelWidth, bool attachBottom);
// Aligns the labels of one list of fields.
void AlignFields(FieldList& list);

#pragma once
// The readers of the field types and what the dialog asks of particular
// types.  Every reader follows one contract: no parent (an inactive block)
// skips the field's lines and gives no field; otherwise the field is made,
// its id read from the keyword line, its attribute lines read up to the
// next block keyword (which is pushed back), and the field returned.
#include <memory>
#include <string_view>

#include "config/descreader.h"
#include "config/field.h"

std::unique_ptr<ConfigField> ReadConfigEntryField(FieldHost* parent, int mode, bool fixed, std::string_view rest,
                                                  DescReader& reader);
std::unique_ptr<ConfigField> ReadConfigSepField(FieldHost* parent, DescReader& reader);
std::unique_ptr<ConfigField> ReadConfigLabField(FieldHost* parent, std::string_view rest, DescReader& reader);
std::unique_ptr<ConfigField> ReadConfigIconField(FieldHost* parent, std::string_view rest, DescReader& reader);
std::unique_ptr<ConfigField> ReadConfigScaleField(FieldHost* parent, std::string_view rest, DescReader& reader);
std::unique_ptr<ConfigField> ReadConfigSelListField(FieldHost* parent, std::string_view rest, DescReader& reader);
std::unique_ptr<ConfigField> ReadConfigRadioField(FieldHost* parent, std::string_view rest, DescReader& reader);
std::unique_ptr<ConfigField> ReadConfigChkField(FieldHost* parent, std::string_view rest, DescReader& reader);
std::unique_ptr<ConfigField> ReadConfigTabField(FieldHost* parent, std::string_view rest, DescReader& reader);

// Entry fields: the mode (eEntryMode) and whether the value is masked (an
// editable field with HIDDEN).  -1 and false for other field types.
int GetEntryFieldMode(const ConfigField& field);
bool GetEntryFieldHidden(const ConfigField& field);

// Tables: the host of the columns while the table is open; adding a column
// (true when it was the last the table expects); a selection list that
// takes its items from a column.
FieldHost* GetTableMenuParent(ConfigField& table);
bool AddTableConfigField(ConfigField& table, std::unique_ptr<ConfigField> column, bool hexIds);
// Plans the columns' places in the row dialog (for a table read without
// layout, as a wizard page's is), when its row dialog is first shown.
void PlanTableColumns(ConfigField& table);
void AddTableRef(ConfigField& table, ConfigField& list, int column);
// Joining rows that the device stores split, after the dialog was filled,
// and splitting them again on OK; closing a table's own dialogs when the
// configuration dialog goes down.
void RemergeTable(ConfigField& table);
void UnmergeTable(ConfigField& table);
// A table that joins merged rows (MERGE_ENTRYS above 0).
bool IsMergeTable(const ConfigField& field);
void CloseConfigTabField(ConfigField& table);


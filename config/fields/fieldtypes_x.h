#pragma once
// The views of the field types (their widgets).  Each type's view lives
// beside its model (entry_x.cpp beside entry.cpp, and so on); the factory
// picks the view for a field.
#include <memory>

#include "config/field.h"

class EntryField;
class LabField;
class ScaleField;
class SelListField;
class RadioField;
class ChkField;

std::unique_ptr<FieldView> MakeEntryView(EntryField& field);
std::unique_ptr<FieldView> MakeSepView(ConfigField& field);
std::unique_ptr<FieldView> MakeLabView(LabField& field);
std::unique_ptr<FieldView> MakeScaleView(ScaleField& field);
std::unique_ptr<FieldView> MakeSelListView(SelListField& field);
std::unique_ptr<FieldView> MakeRadioView(RadioField& field);
std::unique_ptr<FieldView> MakeChkView(ChkField& field);

// The view of a field of one of the types that have widgets (nullptr for
// the others, and for a field whose parent has no widget): the field view
// factory of the program.
std::unique_ptr<FieldView> MakeFieldView(ConfigField& field);

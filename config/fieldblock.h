#pragma once
// Reading a field's block: the keyword line's id, the attribute lines
// every type shares and the rules in which the types' blocks differ.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "config/descreader.h"
#include "config/field.h"

// The field's id from the keyword line: an empty line gives an empty id,
// as does an id the value tree cannot hold.
void ReadFieldId(std::string_view rest, SNMPid& id, bool hexIds);

// How a type's block differs from the common one.
struct FieldBlockRules {
    // Names the type where an unknown attribute is reported.
    const char* tag = "";
    // The attributes follow without a gap: a line without an item ends the
    // block and is not given back (the slider).  Otherwise such lines are
    // passed over.
    bool blankLineEnds = false;
    // DESCRIPTION gives this label alone, without a print name (the
    // slider's own label); nullptr: the field's label and print name.
    std::string* ownLabel = nullptr;
};

// The attribute lines of a field block, up to the next block keyword (which
// is pushed back): DESCRIPTION (label and print name, through the string
// table) and HELP_ID are taken here, then the type's own attribute (true
// when it took the keyword), then ALIAS and MULTICFG; any other keyword is
// reported as "KEYWORD ?tag? LINE".
using FieldAttributeReader = std::function<bool(const std::string& keyword, std::string_view& cursor)>;
void ReadFieldBlock(DescReader& reader, ConfigField& field, const FieldBlockRules& rules,
                    const FieldAttributeReader& attribute);

// Reads and drops lines up to the next block keyword (which is pushed back).
void SkipFieldBlock(DescReader& reader);

// The opening of every type's reader: without a parent the block is read
// and dropped (nullptr); otherwise a new field of the type under parent,
// with no help id yet.
template <class Field>
std::unique_ptr<Field> NewBlockField(FieldHost* parent, DescReader& reader)
{
    if (!parent) {
        SkipFieldBlock(reader);
        return nullptr;
    }
    auto field = std::make_unique<Field>();
    field->HelpId = -1;
    field->Parent = parent;
    return field;
}

// One CHANGE_ITEM triple: trigger, id#instance, new value.  True when all
// three were read.
bool ReadItemRef(std::string_view& cursor, ItemRef& reference, bool hexIds);

#pragma once
// The field keywords: one table for description (*.DSC) files and wizard
// (*.WIZ) pages.  Each keyword names a field type and the reader of its
// block (fieldtypes.h); the entry keywords also give the entry's mode and
// whether it is read-only.
#include <memory>
#include <string_view>

#include "config/descreader.h"
#include "config/field.h"

enum class FieldGrammar {
    Description,  // a configuration dialog's description
    Wizard,       // a wizard's pages
};

struct FieldKeyword {
    using Reader = std::unique_ptr<ConfigField> (*)(const FieldKeyword& kind, FieldHost* parent,
                                                    std::string_view rest, DescReader& reader);

    const char* keyword;  // as the field keeps it (ConfigField::Keyword)
    eCfgFieldType type;
    Reader read;
    int mode = EntryModeText;  // entry fields: eEntryMode
    bool fixed = false;        // entry fields: read-only (READONLY_TEXT)
    bool wizardOnly = false;   // known on wizard pages only
    // On a wizard page the keyword line names the wizard variable that the
    // field's id is made from (a table column's line is its id as written);
    // false for the fields without a value, whose line is their text.
    bool namesVariable = true;

    // Reads the field's block: no parent (an inactive block) skips it and
    // gives no field.
    std::unique_ptr<ConfigField> Read(FieldHost* parent, std::string_view rest, DescReader& reader) const
    {
        return read(*this, parent, rest, reader);
    }
};

// The entry for a keyword in any case; nullptr when it names no field in
// that grammar.
const FieldKeyword* FindFieldKeyword(std::string_view keyword, FieldGrammar grammar);

/*
 * Holds the table of field keywords and looks a keyword up in it. Each entry carries a reader that
 * adapts one of the field-type readers to the common Reader signature. For entry fields it also
 * passes the entry's mode and read-only flag.
 */
#include "config/fields/keywords.h"

#include "config/fields/fieldtypes.h"
#include "util/items.h"

namespace {

std::unique_ptr<ConfigField> ReadEntry(const FieldKeyword& kind, FieldHost* parent, std::string_view rest,
                                       DescReader& reader)
{
    // The mode and the read-only flag come from the keyword's table row, so all eight entry
    // keywords share this reader.
    return ReadConfigEntryField(parent, kind.mode, kind.fixed, rest, reader);
}

std::unique_ptr<ConfigField> ReadSeparator(const FieldKeyword&, FieldHost* parent, std::string_view,
                                           DescReader& reader)
{
    // A separator's keyword line carries nothing that the separator uses.
    return ReadConfigSepField(parent, reader);
}

// The readers that take the keyword line as it stands.
template <std::unique_ptr<ConfigField> (*read)(FieldHost*, std::string_view, DescReader&)>
std::unique_ptr<ConfigField> ReadWith(const FieldKeyword&, FieldHost* parent, std::string_view rest,
                                      DescReader& reader)
{
    // The table entry is dropped, since these readers take only the parent, the keyword line and
    // the reader.
    return read(parent, rest, reader);
}

constexpr FieldKeyword Entry(const char* keyword, int mode, bool fixed = false)
{
    return {.keyword = keyword, .type = CfgEntryField, .read = ReadEntry, .mode = mode, .fixed = fixed};
}

// READONLY_TEXT is a text entry with fixed set. Both selection list keywords share one reader and
// differ only in the keyword the field keeps.
const FieldKeyword kFieldKeywords[] = {
    Entry("ENTRYFIELD_TEXT", EntryModeText),
    Entry("ENTRYFIELD_DATE", EntryModeDate),
    Entry("ENTRYFIELD_TIME", EntryModeTime),
    Entry("READONLY_TEXT", EntryModeText, true),
    Entry("ENTRYFIELD_NUMERIC", EntryModeNumeric),
    Entry("ENTRYFIELD_NUMBERS", EntryModeNumbers),
    Entry("ENTRYFIELD_IPADDRESS", EntryModeIPAddress),
    Entry("ENTRYFIELD_HEX", EntryModeHex),
    {.keyword = "SEPARATOR", .type = CfgSepField, .read = ReadSeparator, .namesVariable = false},
    {.keyword = "STATIC_TEXT", .type = CfgLabField, .read = ReadWith<ReadConfigLabField>, .namesVariable = false},
    {.keyword = "STATIC_ICON",
     .type = CfgLabField,
     .read = ReadWith<ReadConfigIconField>,
     .wizardOnly = true,
     .namesVariable = false},
    {.keyword = "SELECTION_LIST", .type = CfgSelListField, .read = ReadWith<ReadConfigSelListField>},
    {.keyword = "SELECTION_LIST_FROM_TABLE", .type = CfgSelListField, .read = ReadWith<ReadConfigSelListField>},
    {.keyword = "SELECTION_BUTTONS", .type = CfgRadioField, .read = ReadWith<ReadConfigRadioField>},
    {.keyword = "ONOFF_SWITCH", .type = CfgChkField, .read = ReadWith<ReadConfigChkField>},
    {.keyword = "NUMERIC_SLIDER", .type = CfgScaleField, .read = ReadWith<ReadConfigScaleField>},
    {.keyword = "TABLE", .type = CfgTabField, .read = ReadWith<ReadConfigTabField>},
};

}  // namespace

const FieldKeyword* FindFieldKeyword(std::string_view keyword, FieldGrammar grammar)
{
    // This is a case-insensitive linear scan in which the first match decides, so a wizard-only
    // keyword met in a description gives nullptr.
    for (const FieldKeyword& kind : kFieldKeywords)
        if (EqualNoCase(keyword, kind.keyword))
            return kind.wizardOnly && grammar != FieldGrammar::Wizard ? nullptr : &kind;
    return nullptr;
}

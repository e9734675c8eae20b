/*
 * Reads the attribute blocks of field descriptions. ReadFieldBlock loops over description lines
 * and handles DESCRIPTION and HELP_ID itself. It offers any other keyword first to the type's
 * attribute reader, then to the common ALIAS and MULTICFG parser. It stops at the next block
 * keyword, or at a blank line when the rules ask for that. SkipFieldBlock reads past an inactive
 * block up to its end, and ReadItemRef parses one CHANGE_ITEM reference.
 */
#include "config/fieldblock.h"

#include <cstdlib>

#include "config/descmessages.h"
#include "util/items.h"

void ReadFieldId(std::string_view rest, SNMPid& id, bool hexIds)
{
    // The id is cleared both before and after a failed read, so a blank or unreadable id leaves it
    // empty (HasId false) rather than partly read.
    id.fill(0);
    if (IsBlank(rest) || ReadSNMPid(rest, id, hexIds) < 0)
        id.fill(0);
}

// The attributes every field type accepts: ALIAS and MULTICFG.  True when
// the keyword was one of them.
static bool ParseConfigField(ConfigField& field, std::string_view keyword, std::string_view rest)
{
    if (EqualNoCase(keyword, "ALIAS")) {
        std::string name;
        if (SepSymItem(name, rest, nullptr))
            field.AliasName = name;
        return true;
    }
    if (EqualNoCase(keyword, "MULTICFG")) {
        int flag;
        if (SepBool(flag, rest))
            field.MultiCfg = flag != 0;
        return true;
    }
    return false;
}

void ReadFieldBlock(DescReader& reader, ConfigField& field, const FieldBlockRules& rules,
                    const FieldAttributeReader& attribute)
{
    std::string line, keyword;
    for (;;) {
        ReadDescLine(reader, line);
        std::string_view cursor = line;
        if (!SepSymItem(keyword, cursor, nullptr)) {
            if (rules.blankLineEnds)
                return;
            continue;
        }
        int number = 0;
        if (EqualNoCase(keyword, "DESCRIPTION")) {
            // A type with its own label takes the description text there and reads no print name.
            if (rules.ownLabel) {
                SepSymItem(*rules.ownLabel, cursor, &reader.StrTab);
                TraceItem(*rules.ownLabel);
                continue;
            }
            SepSymItem(field.Description, cursor, &reader.StrTab);
            // The description and the print name are separated items on one line; GetPrintLabel
            // falls back to Description whenever PrintName stays empty.
            SepSeparator(cursor);
            SepSymItem(field.PrintName, cursor, &reader.StrTab);
            TraceItem(field.Description);
        } else if (EqualNoCase(keyword, "HELP_ID")) {
            if (SepInt(number, cursor))
                field.HelpId = number;
        } else if (attribute(keyword, cursor) || ParseConfigField(field, keyword, cursor)) {
        } else if (IsBlockKeyword(reader, keyword)) {
            return;
        } else {
            // Unknown keywords are reported with the block's tag and the whole line, and reading
            // goes on.
            DescMessage("%s ?%s? %s\n", keyword.c_str(), rules.tag, line.c_str());
        }
    }
}

void SkipFieldBlock(DescReader& reader)
{
    std::string line, keyword;
    for (;;) {
        ReadDescLine(reader, line);
        std::string_view cursor = line;
        SepSymItem(keyword, cursor, nullptr);
        if (IsBlockKeyword(reader, keyword))
            return;
    }
}

// ---- CHANGE_ITEM --------------------------------------------------------------------------

bool ReadItemRef(std::string_view& cursor, ItemRef& reference, bool hexIds)
{
    reference.Trigger.clear();
    reference.NewValue.clear();
    if (!SepSymCharPtr(reference.Trigger, cursor, nullptr))
        return false;
    SepSeparator(cursor);
    std::string target;
    if (!SepSymItem(target, cursor, nullptr))
        return false;
    // The target has the form id#instance, for example "1.2.3#2": the part before '#' is the id
    // and the digits after it are the instance. An empty or non-numeric instance fails the whole
    // reference.
    std::size_t hash = target.find('#');
    if (hash == std::string::npos)
        return false;
    if (ReadSNMPid(std::string_view(target).substr(0, hash), reference.Id, hexIds) < 0)
        return false;
    std::string instance = target.substr(hash + 1);
    char* end = nullptr;
    long n = std::strtol(instance.c_str(), &end, 10);
    if (instance.empty() || *end != '\0')
        return false;
    reference.Instance = static_cast<int>(n);
    SepSeparator(cursor);
    if (!SepSymCharPtr(reference.NewValue, cursor, nullptr))
        return false;
    SepSeparator(cursor);
    return true;
}

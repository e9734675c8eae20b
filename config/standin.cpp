// Stand-ins for the field types whose own readers are not written yet: each
// reads the id, DESCRIPTION, ALIAS, MULTICFG, VERY_IMPORTANT, HIDDEN,
// HELP_ID, ARRANGE and (tables) NUM_COLUMNS, skips the other attribute
// lines, and makes a valid field of its type that shows the stored value
// and writes nothing.
#include <strings.h>

#include "config/fieldtypes.h"
#include "util/items.h"

namespace {

class StandInField : public ConfigField {
public:
    explicit StandInField(eCfgFieldType type) : ConfigField(type) {}

    std::string GetValProc(const SNMPNode& tree) const override
    {
        if (!HasId())
            return {};
        return GetSNMPValue(tree, SNMPId).value_or(std::string());
    }
    std::string GetActValProc() const override { return shown_; }
    std::string DisplayText() const override
    {
        if (Type == CfgTabField)
            return Rows();
        return shown_;
    }
    void WriteProc(SNMPNode&) override {}
    bool ValidProc() const override { return true; }

    int NumColumns = 0;
    int ColumnsLeft = 0;
    FieldHost ColumnHost;

protected:
    void Show(const SNMPNode& tree) override
    {
        tree_ = &tree;
        shown_ = GetValProc(tree);
    }
    bool WriteAct(std::string_view text) override
    {
        shown_ = text;
        return true;
    }
    // Not a field the user can edit yet.
    bool Edit(std::string_view) override { return false; }

private:
    // A table's rows as stored, "a | b | c" joined by " ;; ", from row 1 up
    // to the first missing one.
    std::string Rows() const
    {
        if (!tree_)
            return {};
        const SNMPNode* table = FindSNMPNode(*tree_, SNMPId);
        if (!table)
            return {};
        std::string text;
        for (int row = 1; row < table->NSubs(); ++row) {
            const SNMPNode* r = table->Sub(static_cast<std::uint16_t>(row));
            if (!r)
                break;
            if (row > 1)
                text += " ;; ";
            bool first = true;
            for (const auto& column : Columns) {
                const int n = SNMPidLength(column->SNMPId);
                const SNMPNode* cell = n ? r->Sub(column->SNMPId[n - 1]) : nullptr;
                if (!first)
                    text += " | ";
                first = false;
                if (cell && cell->Value)
                    text += *cell->Value;
            }
        }
        return text;
    }

    std::string shown_;
    const SNMPNode* tree_ = nullptr;
};

std::unique_ptr<ConfigField> ReadStandIn(eCfgFieldType type, FieldHost* parent, std::string_view rest,
                                         DescReader& reader)
{
    if (!parent) {
        SkipFieldBlock(reader);
        return nullptr;
    }
    auto field = std::make_unique<StandInField>(type);
    field->HelpId = -1;
    field->Parent = parent;
    ReadFieldId(rest, field->SNMPId, reader.HexIds != 0);
    std::string line, keyword;
    for (;;) {
        ReadDescLine(reader, line);
        std::string_view cursor = line;
        if (!SepSymItem(keyword, cursor, nullptr))
            continue;
        int number = 0;
        if (EqualNoCase(keyword, "DESCRIPTION")) {
            SepSymItem(field->Description, cursor, &reader.StrTab);
            SepSeparator(cursor);
            SepSymItem(field->PrintName, cursor, &reader.StrTab);
            TraceItem(field->Description);
        } else if (EqualNoCase(keyword, "VERY_IMPORTANT")) {
            if (SepBool(number, cursor))
                field->VeryImportant = number;
        } else if (EqualNoCase(keyword, "HIDDEN")) {
            if (SepBool(number, cursor))
                field->Hidden = number;
        } else if (EqualNoCase(keyword, "HELP_ID")) {
            if (SepInt(number, cursor))
                field->HelpId = number;
        } else if (EqualNoCase(keyword, "ARRANGE")) {
            if (SepInt(number, cursor))
                field->Arrange = number;
        } else if (type == CfgTabField && EqualNoCase(keyword, "NUM_COLUMNS")) {
            if (SepInt(number, cursor))
                field->NumColumns = number;
        } else if (ParseConfigField(*field, keyword, cursor)) {
        } else if (IsBlockKeyword(reader, keyword)) {
            break;
        }
    }
    field->ColumnsLeft = field->NumColumns;
    return field;
}

StandInField* AsStandIn(ConfigField& field)
{
    return dynamic_cast<StandInField*>(&field);
}

}  // namespace

std::unique_ptr<ConfigField> ReadConfigTabField(FieldHost* parent, std::string_view rest, DescReader& reader)
{
    return ReadStandIn(CfgTabField, parent, rest, reader);
}

FieldHost* GetTableMenuParent(ConfigField& table)
{
    StandInField* t = AsStandIn(table);
    return t ? &t->ColumnHost : nullptr;
}

bool AddTableConfigField(ConfigField& table, std::unique_ptr<ConfigField> column, bool hexIds)
{
    StandInField* t = AsStandIn(table);
    if (!t)
        return true;
    // A decimal column line gives the column number below the table.
    if (!hexIds) {
        const int n = SNMPidLength(t->SNMPId);
        const int m = SNMPidLength(column->SNMPId);
        SNMPid id = t->SNMPId;
        for (int i = 0; i < m && n + i < SNMPidMax; ++i)
            id[n + i] = column->SNMPId[i];
        column->SNMPId = id;
    }
    AppendField(t->Columns, std::move(column));
    return t->NumColumns > 0 && --t->ColumnsLeft <= 0;
}

void AddTableRef(ConfigField&, ConfigField&, int) {}
void RemergeTable(ConfigField&) {}
void UnmergeTable(ConfigField&) {}
void CloseConfigTabField(ConfigField&) {}

/*
 * Exposes an SNMP table as a field. Its rows are the children of the table node whose index is
 * above zero and is not the wildcard, and its columns are child fields whose id's last component
 * names the cell within a row. Show records the tree, sends column values to the lists that
 * reference the table, runs any reset that came before a tree, and rebuilds the row menu of a
 * static table. Reading parses the block first, then AddTableConfigField takes one column per call
 * until ColumnsLeft runs out. Reading a cell briefly puts the row index into the column's id.
 */
#include "config/fields/table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/fieldblock.h"
#include "config/fieldlist.h"
#include "config/fields/fieldtypes.h"
#include "config/print.h"
#include "config/fields/tablelist.h"
#include "util/items.h"

// Checks both the dynamic type and the Type tag. On a mismatch it prints the description and
// aborts, so callers never receive a bad reference and need no check of their own.
TabField& AsTabField(ConfigField& field)
{
    auto* table = dynamic_cast<TabField*>(&field);
    if (!table || field.Type != CfgTabField) {
        std::fprintf(stderr, "internal error: %s is no table field\n", field.Description.c_str());
        std::abort();
    }
    return *table;
}

// Casts away const only to reuse the check above, and hands back a const reference.
const TabField& AsTabField(const ConfigField& field)
{
    return AsTabField(const_cast<ConfigField&>(field));
}

namespace {

TabField& AsTab(ConfigField& field)
{
    return AsTabField(field);
}

// An empty id gives 0, which also stands for "no cell number".
int LastComponent(const SNMPid& id)
{
    const int n = SNMPidLength(id);
    return n ? id[n - 1] : 0;
}

// A cell's text read as a decimal number; 0 when missing or not a number.
int CellNumberValue(const SNMPNode* cell)
{
    // Uses atoi, so "12abc" reads as 12 and a non-number reads as 0.
    if (!cell || !cell->Value)
        return 0;
    return std::atoi(cell->Value->c_str());
}

}  // namespace

// Column views are dropped before the table's own View, which holds the row dialog their widgets
// live in.
TabField::~TabField()
{
    // The columns' widgets live in the table's row dialog: they go first.
    for (const auto& column : Columns)
        column->View.reset();
    View.reset();
}

// ---- Rows ------------------------------------------------------------------------------

const SNMPNode* TabField::TableNode(const SNMPNode& tree) const
{
    return HasId() ? FindSNMPNode(tree, SNMPId) : nullptr;
}

// Rows come in the order of node->Subs. The result is empty when the table has no id or its node
// is absent from the tree.
std::vector<int> TabField::PresentRows(const SNMPNode& tree) const
{
    std::vector<int> rows;
    if (const SNMPNode* node = TableNode(tree))
        for (const SNMPNode::Child& child : node->Subs)
            if (child.index > 0 && child.index != SNMPWildcard)
                rows.push_back(child.index);
    return rows;
}

// Positions start at 1, and 0 or anything past the last column gives nullptr.
ConfigField* TabField::ColumnAt(int position) const
{
    if (position < 1 || position > static_cast<int>(Columns.size()))
        return nullptr;
    return Columns[position - 1].get();
}

// A column with an id uses that id's last component, and otherwise the position itself is used:
// position 3 with a column id ending in 5 gives 5, while a missing column at 9 gives 9.
int TabField::CellNumber(int position) const
{
    const ConfigField* column = ColumnAt(position);
    return column && column->HasId() ? LastComponent(column->SNMPId) : position;
}

// The row is spliced into the id and the full id is restored afterwards, so the column is
// unchanged after the call. A column id ending in 7.2 reads row 5 at 7.5.2.
std::string TabField::CellValue(const ConfigField& column, const SNMPNode& tree, int row) const
{
    // The column shows one row: its id is made the cell's for the call.
    auto& c = const_cast<ConfigField&>(column);
    const SNMPid full = c.SNMPId;
    InsertTabRowIndex(c.SNMPId, row);
    std::string value = c.GetValProc(tree);
    c.SNMPId = full;
    return value;
}

// Keeps the order of Columns and skips columns whose print label is empty.
std::vector<ConfigField*> TabField::ListedColumns() const
{
    std::vector<ConfigField*> listed;
    for (const auto& column : Columns)
        if (!GetPrintLabel(*column).empty())
            listed.push_back(column.get());
    return listed;
}

std::string TabField::ControlLabel() const
{
    std::string label = Description.empty() ? "???" : Description;
    // A print name that only repeats the label adds nothing to the button.
    if (!PrintName.empty() && PrintName != Description)
        label += "\n- " + PrintName;
    return label;
}

// Cells are joined by " | " and rows by " ;; ", so two rows of two columns read "a | b ;; c | d".
// The result is empty until Show has given a tree.
std::string TabField::DisplayText() const
{
    if (!Tree)
        return {};
    const std::vector<ConfigField*> listed = ListedColumns();
    std::string text;
    bool firstRow = true;
    for (int row : PresentRows(*Tree)) {
        if (!firstRow)
            text += " ;; ";
        firstRow = false;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (i)
                text += " | ";
            text += CellValue(*listed[i], *Tree, row);
        }
    }
    return text;
}

// ---- Procedures ----------------------------------------------------------------------

void TabField::WriteProc(SNMPNode&)
{
    WriteTabLists(*this);
}

void TabField::RealizeProc()
{
    Realized = true;
    ConfigField::RealizeProc();
}

// Tree must be set before the steps below, since sending references, the pending reset and the
// menu rebuild all read it.
void TabField::Show(const SNMPNode& tree)
{
    Tree = &tree;
    for (const auto& column : Columns)
        column->ValueTree = &tree;
    if (!RefEntries.empty())
        TabSendRefs(*this, 0);
    if (ResetPending) {
        ResetPending = false;
        DoReset();
    }
    if (IsStatic())
        UpdateTabButtons(0);
}

// With no tree yet, the reset is only marked as pending and Show performs it later.
void TabField::Reset()
{
    if (!Tree) {
        ResetPending = true;
        return;
    }
    DoReset();
    if (!RefEntries.empty())
        TabSendRefs(*this, 0);
    if (IsStatic())
        UpdateTabButtons(0);
}

// Creates the table node if needed and adds one row for each DEFAULT_ADD entry. key is the cell id
// of the first column.
void TabField::DoReset()
{
    SNMPNode* tree = MutableTree();
    if (!tree || !HasId())
        return;
    SNMPNode& node = TraverseCreateSNMPTree(*tree, SNMPId);
    node.Type = SNMPNodeTable;
    const int key = GetTableSNMPId(*this, 0);
    for (const std::vector<std::string>& items : DefaultAdds) {
        if (items.empty())
            continue;
        // A row whose key column already holds the entry's first item is
        // taken again, so a second Reset adds nothing twice.
        int row = 0;
        for (const SNMPNode::Child& child : node.Subs) {
            const SNMPNode* cell = child.node ? child.node->Sub(static_cast<std::uint16_t>(key)) : nullptr;
            if (child.index > 0 && cell && cell->Value && *cell->Value == items[0]) {
                row = child.index;
                break;
            }
        }
        // No row matched the first item, so a free row index is taken from the table node.
        if (!row)
            row = GetFreeSNMPTableRow(node);
        SNMPNode& r = node.SubCreate(static_cast<std::uint16_t>(row));
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Item i goes to column i's cell id, and items past the last column go to cell i+1.
            SNMPNode& cell = r.SubCreate(static_cast<std::uint16_t>(GetTableSNMPId(*this, static_cast<int>(i))));
            cell.Value = items[i];
            cell.Type = SNMPNodeCell;
        }
    }
}

// Called only from UpdateTabButtons, which has already checked that MenuColField exists and yields
// its item lists. The cell's value is looked up among the item values, and the matching text
// becomes the entry's text.
TabMenuEntry TabField::MenuEntry(const SNMPNode& row, int number) const
{
    TabMenuEntry entry;
    entry.Row = number;
    const std::vector<std::string>*values = nullptr, *texts = nullptr;
    MenuColField->GetItemValsProc(values, texts);
    if (const SNMPNode* cell = row.Sub(static_cast<std::uint16_t>(CellNumber(MenuCol))); cell && cell->Value)
        for (std::size_t i = 0; i < values->size() && i < texts->size(); ++i)
            if ((*values)[i] == *cell->Value) {
                entry.Text = (*texts)[i];
                break;
            }
    // The text column holds an index into its item texts. With cell "2" and texts {a,b,c} the
    // entry gains " (c)". An index out of range gives a blank, and nothing is appended.
    if (MenuTextColField) {
        const std::vector<std::string>*v2 = nullptr, *t2 = nullptr;
        MenuTextColField->GetItemValsProc(v2, t2);
        const int index = CellNumberValue(row.Sub(static_cast<std::uint16_t>(CellNumber(MenuTextCol))));
        const std::string text = index >= 0 && index < static_cast<int>(t2->size()) ? (*t2)[index] : " ";
        if (!IsBlank(text))
            entry.Text += " (" + text + ")";
    }
    // IconMap holds value/picture pairs. With exactly one pair (count 2), that picture applies to
    // every row whatever its value. Only indexes from 0 to 7 are accepted, and any other index
    // marks the entry and reports an error.
    if (IconCol > 0) {
        const int v = CellNumberValue(row.Sub(static_cast<std::uint16_t>(CellNumber(IconCol))));
        int pair = -1;
        if (IconMapCount == 2)  // one pair: every row
            pair = 0;
        else
            for (int i = 0; i + 1 < IconMapCount; i += 2)
                if (IconMap[i] == v) {
                    pair = i / 2;
                    break;
                }
        if (pair >= 0) {
            const int index = IconMap[2 * pair + 1];
            if (index >= 0 && index <= 7) {
                entry.Kind = TabMenuEntry::WithPicture;
                entry.Picture = index;
            } else {
                entry.Kind = TabMenuEntry::BadIndex;
                DescError("invalid index %d for table %s\n", index, Description.c_str());
            }
        }
    }
    return entry;
}

// Row 0 rebuilds the whole menu, sets RowCount and counts the build in builds_. Any other row
// replaces only its own entry, and a row with no entry changes nothing. Refresh runs in both
// cases, but nothing runs when either item list is unavailable.
void TabField::UpdateTabButtons(int row)
{
    if (!Tree || !MenuColField)
        return;
    const SNMPNode* node = TableNode(*Tree);
    if (!node)
        return;
    const std::vector<std::string>*values = nullptr, *texts = nullptr;
    if (!MenuColField->GetItemValsProc(values, texts))
        return;
    if (MenuTextColField && !MenuTextColField->GetItemValsProc(values, texts))
        return;
    const std::vector<int> rows = PresentRows(*Tree);
    if (row == 0) {
        menu_.clear();
        RowCount = static_cast<int>(rows.size());
        for (int r : rows)
            menu_.push_back(MenuEntry(*node->Sub(static_cast<std::uint16_t>(r)), r));
        ++builds_;
    } else {
        for (TabMenuEntry& entry : menu_)
            if (entry.Row == row) {
                if (const SNMPNode* r = node->Sub(static_cast<std::uint16_t>(row)))
                    entry = MenuEntry(*r, row);
                break;
            }
    }
    Refresh();
}

// k wraps around the menu, so with 3 entries k=4 gives the row of entry 1. An empty menu or a
// negative k gives 0.
int TabField::EntryRow(int k) const
{
    if (menu_.empty() || k < 0)
        return 0;
    return menu_[static_cast<std::size_t>(k) % menu_.size()].Row;
}

// Cells are laid out row by row: first the column labels as a header, then each present row. That
// is why one is added to the row count.
void TabField::PrintoutProc(const SNMPNode& tree, PrintContext& context) const
{
    const std::vector<ConfigField*> listed = ListedColumns();
    if (listed.empty())
        return;
    std::vector<std::string> cells;
    for (const ConfigField* column : listed)
        cells.push_back(GetPrintLabel(*column));
    const std::vector<int> rows = PresentRows(tree);
    for (int row : rows)
        for (const ConfigField* column : listed)
            cells.push_back(CellValue(*column, tree, row));
    PrintTable(context, cells, GetPrintLabel(*this), static_cast<int>(listed.size()),
               static_cast<int>(rows.size()) + 1, 10, 15, 10, false, false, true);
}

// ---- Reading ---------------------------------------------------------------------------

// Reads the STATIC_TABLE_MENU numbers at the cursor into the table.
static void ReadStaticTableMenu(TabField& table, std::string_view cursor)
{
    // The text is: menu column, text column, icon column, then value/index pairs. "2,3,4,1,5,7"
    // gives MenuCol 2, MenuTextCol 3, IconCol 4, and IconMap {1,5,7,7} with a count of 4, because
    // the second pair has no index.
    int n = 0;
    table.MenuCol = SepInt(n, cursor) ? n : 0;
    int* more[] = {&table.MenuTextCol, &table.IconCol};
    for (int* target : more) {
        SepSeparator(cursor);
        *target = !cursor.empty() && SepInt(n, cursor) ? n : 0;
    }
    // A repeated call, as for an overlay, adds no pairs once the map already holds more than 7
    // slots. The loop below also stops as soon as the count passes 7.
    if (table.IconMapCount > 7)
        return;
    while (!cursor.empty()) {
        SepSeparator(cursor);
        int value = 0;
        if (cursor.empty() || !SepInt(value, cursor))
            break;
        table.IconMap[table.IconMapCount] = value;
        table.IconMap[table.IconMapCount + 1] = value;  // an index left out: the value itself
        ++table.IconMapCount;
        SepSeparator(cursor);
        int index = 0;
        const bool read = !cursor.empty() && SepInt(index, cursor);
        if (read)
            table.IconMap[table.IconMapCount] = index;
        ++table.IconMapCount;
        if (!read || table.IconMapCount > 7)
            break;
    }
}

// Unknown keywords return false and are left to ReadFieldBlock to report.
std::unique_ptr<ConfigField> ReadConfigTabField(FieldHost* parent, std::string_view rest, DescReader& reader)
{
    auto field = NewBlockField<TabField>(parent, reader);
    if (!field)
        return nullptr;
    TabField& t = *field;
    ReadFieldId(rest, t.SNMPId, reader.HexIds != 0);
    ReadFieldBlock(reader, t, {.tag = "Tab"}, [&](const std::string& keyword, std::string_view& cursor) {
        int n = 0;
        if (EqualNoCase(keyword, "NUM_COLUMNS")) {
            if (SepInt(n, cursor))
                t.NumColumns = n;
        } else if (EqualNoCase(keyword, "STATIC_TABLE_MENU")) {
            // Leading spaces are dropped so that the saved text starts at the first number.
            while (!cursor.empty() && IsItemSpace(cursor.front()))
                cursor.remove_prefix(1);
            // Saved so that a later table with STATIC_TABLE_OVERLAY can parse the same menu again.
            reader.LastTableMenu = std::string(cursor);
            ReadStaticTableMenu(t, cursor);
        } else if (EqualNoCase(keyword, "STATIC_TABLE_OVERLAY")) {
            // Copies the column-field pointers from the table read last and parses its saved menu
            // text. Without an earlier table, the keyword counts as unknown.
            auto* last = dynamic_cast<TabField*>(reader.LastTable);
            if (!last)
                return false;  // nothing to take over: reported as unknown
            t.MenuColField = last->MenuColField;
            t.MenuTextColField = last->MenuTextColField;
            t.IconColField = last->IconColField;
            if (!reader.LastTableMenu.empty())
                ReadStaticTableMenu(t, reader.LastTableMenu);
        } else if (EqualNoCase(keyword, "STATIC_TABLE_JOIN")) {
            if (SepBool(n, cursor))
                t.Join = n;
        } else if (EqualNoCase(keyword, "MERGE_ENTRYS")) {
            // Reads the column, then the separator, the break characters and the fill. Only the
            // first character is kept of the separator and of the fill.
            if (SepInt(n, cursor))
                t.MergeCol = n;
            SepSeparator(cursor);
            std::string item;
            if (SepSymItem(item, cursor, nullptr) && !item.empty())
                t.MergeSep = item[0];
            SepSeparator(cursor);
            if (SepSymItem(item, cursor, nullptr))
                t.BreakChars = item;
            SepSeparator(cursor);
            if (SepSymItem(item, cursor, nullptr) && !item.empty())
                t.MergeFill = item[0];
        } else if (EqualNoCase(keyword, "MAX_ITEMS")) {
            if (SepInt(n, cursor))
                t.MaxItems = n;
        } else if (EqualNoCase(keyword, "AUTO_INDEX")) {
            if (SepInt(n, cursor))
                t.AutoIndexCol = n;
            SepSeparator(cursor);
            if (SepInt(n, cursor)) {
                // The width pads a number: one from the file must not make
                // a text without bound.
                if (n > kMaxAutoIndexWidth) {
                    DescMessage("AUTO_INDEX width %d of table %s cut to %d\n", n,
                                SNMPidText(t.SNMPId, reader.HexIds != 0).c_str(), kMaxAutoIndexWidth);
                    n = kMaxAutoIndexWidth;
                }
                // Values above the limit are cut with a message, and negative values become 0.
                t.AutoIndexWidth = std::max(n, 0);
            }
        } else if (EqualNoCase(keyword, "DEFAULT_ADD")) {
            // The first item is read and discarded, and the remaining list becomes one default
            // row.
            std::string first;
            SepSymItem(first, cursor, nullptr);
            SepSeparator(cursor);
            std::vector<std::string> items;
            SepSymItemList(items, cursor, &reader.StrTab);
            t.DefaultAdds.push_back(std::move(items));
        } else if (EqualNoCase(keyword, "ARRANGE")) {
            if (SepInt(n, cursor))
                t.Arrange = n;
        } else {
            return false;
        }
        return true;
    });
    // AddTableConfigField counts this down once per column.
    t.ColumnsLeft = t.NumColumns;
    return field;
}

namespace {

// The columns stand one below the other in the row dialog, left of its
// buttons (70 of 100), the last one reaching its bottom.
int AttachColumn(TabField& t, std::unique_ptr<ConfigField> column, int& half, bool layout)
{
    return AttachField(t.Columns, std::move(column), half, layout, 70, 400, true);
}

}  // namespace

// Takes every column out and attaches it again with layout on, starting from a fresh half.
void PlanTableColumns(ConfigField& table)
{
    TabField& t = AsTab(table);
    FieldList columns;
    columns.swap(t.Columns);
    int half = 0;
    for (auto& column : columns)
        AttachColumn(t, std::move(column), half, true);
}

FieldHost* GetTableMenuParent(ConfigField& table)
{
    return &AsTab(table).ColumnHost;
}

// Returns true for the last expected column: with NUM_COLUMNS 3 the third call does, and with 0 no
// call ever does. The merge column keeps its own MaxLen as the part length and then accepts 255.
bool AddTableConfigField(ConfigField& table, std::unique_ptr<ConfigField> column, bool hexIds)
{
    TabField& t = AsTab(table);
    ConfigField& c = *column;
    if (t.MergeCol > 0 && LastComponent(c.SNMPId) == t.MergeCol) {
        t.MergePartLen = c.MaxLen;
        c.MaxLen = 255;
    }
    // A decimal column line gives the column number below the table.
    if (!hexIds) {
        // Table 1.2.3 with column 4 becomes 1.2.3.4. Components that would pass SNMPidMax are
        // dropped.
        const int n = SNMPidLength(t.SNMPId);
        const int m = SNMPidLength(c.SNMPId);
        SNMPid id = t.SNMPId;
        for (int i = 0; i < m && n + i < SNMPidMax; ++i)
            id[n + i] = c.SNMPId[i];
        c.SNMPId = id;
    }
    const bool layout = t.Dialog && t.Dialog->GUI;
    const int p = AttachColumn(t, std::move(column), t.Half, layout);
    // The first column placed at a configured position takes that role, and later columns at the
    // same position do not replace it.
    if (p == t.MenuCol && !t.MenuColField)
        t.MenuColField = &c;
    if (p == t.IconCol && !t.IconColField)
        t.IconColField = &c;
    if (p == t.MenuTextCol && !t.MenuTextColField)
        t.MenuTextColField = &c;
    return t.ColumnsLeft-- == 1;
}

// ---- References ------------------------------------------------------------------------

void AddTableRef(ConfigField& table, ConfigField& list, int column)
{
    // Sends values only to the newly added list, since the earlier lists already have theirs.
    TabField& t = AsTab(table);
    t.RefEntries.push_back(&list);
    t.RefEntryCols.push_back(column);
    TabSendRefs(t, t.RefCount() - 1);
}

void TabSendRefs(ConfigField& table, int first)
{
    TabField& t = AsTab(table);
    for (int i = std::max(first, 0); i < t.RefCount(); ++i) {
        // The list always starts with an empty name, followed by one value per present row.
        // Without a tree or a valid column it holds only that empty entry.
        std::vector<std::string> names{std::string()};
        const ConfigField* column = t.ColumnAt(t.RefEntryCols[i]);
        if (t.Tree && column)
            for (int row : t.PresentRows(*t.Tree))
                names.push_back(t.CellValue(*column, *t.Tree, row));
        t.RefEntries[i]->AssignValProc(&names);
    }
}

int GetTableSNMPId(const ConfigField& table, int n)
{
    // n counts from 0, and an n past the columns gives n+1.
    if (n >= 0 && n < static_cast<int>(table.Columns.size()))
        return LastComponent(table.Columns[n]->SNMPId);
    return n + 1;
}

// [1,3,6,2] with row 5 becomes [1,3,6,5,2]. An empty id or one already at SNMPidMax is left as it
// is.
void InsertTabRowIndex(SNMPid& id, int row)
{
    const int n = SNMPidLength(id);
    if (n < 1 || n >= SNMPidMax)
        return;
    id[n] = id[n - 1];
    id[n - 1] = static_cast<std::uint16_t>(row);
}

// Undoes the insertion: [1,3,6,5,2] becomes [1,3,6,2,0]. An id shorter than two components is left
// alone.
void RemoveTabRowIndex(SNMPid& id)
{
    const int n = SNMPidLength(id);
    if (n < 2)
        return;
    id[n - 2] = id[n - 1];
    id[n - 1] = 0;
}

void CloseConfigTabField(ConfigField& table)
{
    TabField& t = AsTab(table);
    // The row dialogs close before the table's own view.
    CloseTabDialogs(t);
    if (t.View)
        t.View->Close();
}

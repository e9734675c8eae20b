#include "config/fields/tablelist.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "config/fields/fieldtypes.h"
#include "util/format_check.h"
#include "util/resources.h"

static void RebuildListTable(ConfigField& table);
static void PopupSingleTabEdit(ConfigField& table);

namespace {

int LastComponent(const SNMPid& id)
{
    const int n = SNMPidLength(id);
    return n ? id[n - 1] : 0;
}

// The cell number of a column (its id's last component); 0 for a column
// without an id (a static text), which neither shows nor stores a cell.
int CellOf(const ConfigField& column)
{
    return column.HasId() ? LastComponent(column.SNMPId) : 0;
}

// Runs f with the column's id made relative to a row node (row 0: the cell
// number alone) or to a table node (row and cell number), and restores it.
// A column without an id keeps it.
template <class F>
decltype(auto) AsCell(const ConfigField& column, int row, F&& f)
{
    auto& c = const_cast<ConfigField&>(column);
    const SNMPid full = c.SNMPId;
    struct Restore {
        ConfigField& c;
        const SNMPid& full;
        ~Restore() { c.SNMPId = full; }
    } restore{c, full};
    if (const int cell = CellOf(c)) {
        c.SNMPId = SNMPid{};
        int n = 0;
        if (row > 0)
            c.SNMPId[n++] = static_cast<std::uint16_t>(row);
        c.SNMPId[n] = static_cast<std::uint16_t>(cell);
    }
    return f(c);
}

TabDialogsView& ViewOf(const TabField& t)
{
    static TabDialogsView none;
    return t.DialogsView ? *t.DialogsView : none;
}

// The present row numbers of a table node, in number order.
std::vector<int> RowsOf(const SNMPNode& node)
{
    std::vector<int> rows;
    rows.reserve(node.Subs.size());
    for (const SNMPNode::Child& child : node.Subs)
        if (child.index > 0 && child.index != SNMPWildcard && child.node)
            rows.push_back(child.index);
    return rows;
}

std::vector<int> WorkRows(const TabField& t)
{
    return t.WorkTree ? RowsOf(*t.WorkTree) : std::vector<int>{};
}

// Columns whose ids are their cell numbers alone for as long as this
// lives, so that each reads its cell straight from a row node: a pass over
// many rows changes every id once instead of once a cell.  A column
// without an id keeps it.
class CellColumns {
public:
    explicit CellColumns(std::vector<ConfigField*> columns) : columns_(std::move(columns))
    {
        full_.reserve(columns_.size());
        for (ConfigField* c : columns_) {
            full_.push_back(c->SNMPId);
            if (const int cell = CellOf(*c)) {
                c->SNMPId = SNMPid{};
                c->SNMPId[0] = static_cast<std::uint16_t>(cell);
            }
        }
    }
    ~CellColumns()
    {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            columns_[i]->SNMPId = full_[i];
    }
    CellColumns(const CellColumns&) = delete;
    CellColumns& operator=(const CellColumns&) = delete;

    std::size_t size() const { return columns_.size(); }
    // Column i's value in a row node.
    std::string Value(std::size_t i, const SNMPNode& row) const { return columns_[i]->GetValProc(row); }

private:
    std::vector<ConfigField*> columns_;
    std::vector<SNMPid> full_;
};

// The rows of the working copy with their nodes, in number order.
template <class F>
void ForEachWorkRow(const TabField& t, F&& f)
{
    if (!t.WorkTree)
        return;
    for (const SNMPNode::Child& child : t.WorkTree->Subs)
        if (child.index > 0 && child.index != SNMPWildcard && child.node)
            f(static_cast<int>(child.index), *child.node);
}

TabLine LineOf(const CellColumns& columns, int row, const SNMPNode& rowNode)
{
    TabLine line;
    line.Row = row;
    line.Cells.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        line.Cells.push_back(columns.Value(i, rowNode));
    return line;
}

TabLine LineOf(const TabField& t, int row)
{
    const CellColumns columns(t.ListedColumns());
    return LineOf(columns, row, *t.WorkTree->Sub(static_cast<std::uint16_t>(row)));
}

// The line of a row of the working copy: 1 + the present rows below it.
int LinePosition(const TabField& t, int row)
{
    const std::vector<int> rows = WorkRows(t);
    return 1 + static_cast<int>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
}

// A text that reads wholly as a decimal number (leading white space and
// zeros allowed); -1 otherwise, and for numbers beyond any row count.
long DecimalValue(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size())
        return -1;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return -1;
        value = value * 10 + (text[i] - '0');
        if (value > 10'000'000)
            return -1;
    }
    return value;
}

void HideRow(TabField& t)
{
    if (!t.RowShown)
        return;
    t.RowShown = false;
    ViewOf(t).HideRow();
}

// The row being edited was renumbered (0: it is gone).
void FollowEditedRow(TabField& t, int newRow)
{
    if (!t.RowShown || t.EditRow <= 0)
        return;
    if (newRow > 0)
        t.EditRow = newRow;
    else
        HideRow(t);
}

}  // namespace

void SetTabDialogsView(ConfigField& table, TabDialogsView* view)
{
    AsTabField(table).DialogsView = view;
}

// ---- The list dialog -----------------------------------------------------------------

std::string ListDialogTitle(const ConfigField& table)
{
    return FormatText(AppRes.tablelisttitle, AsTabField(table).Description.c_str());
}

std::vector<std::string> ListHeadlines(const ConfigField& table)
{
    std::vector<std::string> headlines;
    for (const ConfigField* column : AsTabField(table).ListedColumns())
        headlines.push_back(GetPrintLabel(*column));
    return headlines;
}

std::vector<TabLine> ListLines(const ConfigField& table)
{
    const TabField& t = AsTabField(table);
    std::vector<TabLine> lines;
    if (!t.WorkTree)
        return lines;
    lines.reserve(t.WorkTree->Subs.size());
    const CellColumns columns(t.ListedColumns());
    ForEachWorkRow(t, [&](int row, const SNMPNode& node) { lines.push_back(LineOf(columns, row, node)); });
    return lines;
}

int ListLineRow(const ConfigField& table, int line)
{
    const std::vector<int> rows = WorkRows(AsTabField(table));
    return line >= 1 && line <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(line) - 1] : 0;
}

void PopupListTable(ConfigField& table)
{
    TabField& t = AsTabField(table);
    if (t.IsStatic())
        return;
    // Shown already: it keeps the edits made so far.
    if (t.ListShown && t.WorkTree) {
        ViewOf(t).ShowList();
        return;
    }
    SNMPNode* tree = t.MutableTree();
    if (!tree || !t.HasId())
        return;
    t.WorkTree = DupSNMPTree(TraverseCreateSNMPTree(*tree, t.SNMPId));
    t.WorkEdited = false;
    t.ListShown = true;
    ViewOf(t).ShowList();
    RebuildListTable(t);
}

// Tells the view the whole list anew.
static void RebuildListTable(ConfigField& table)
{
    TabField& t = AsTabField(table);
    ViewOf(t).ListRebuilt(ListLines(t));
}

// Tells the view row's line (its position: 1 + the present rows with a
// smaller number): inserted, or replacing the line that is there.
static void PutListTable(ConfigField& table, int row, bool replace)
{
    TabField& t = AsTabField(table);
    if (!t.WorkTree || row < 1 || row >= SNMPWildcard || !t.WorkTree->Sub(static_cast<std::uint16_t>(row)))
        return;
    ViewOf(t).LinePut(LinePosition(t, row), LineOf(t, row), replace);
}

void ApplyTabListList(ConfigField& table)
{
    TabField& t = AsTabField(table);
    const bool shown = t.ListShown;
    t.ListShown = false;
    if (shown)
        ViewOf(t).HideList();
    HideRow(t);
    std::unique_ptr<SNMPNode> work = std::move(t.WorkTree);
    // A copy nobody changed is the table as it stands: the tree keeps it
    // exactly as it came.
    if (!work || !t.WorkEdited)
        return;
    t.WorkEdited = false;
    SNMPNode* tree = t.MutableTree();
    if (!tree || !t.HasId())
        return;
    SNMPNode& node = TraverseCreateSNMPTree(*tree, t.SNMPId);
    node = std::move(*work);
    node.Type = SNMPNodeTable;
    t.MarkChanged();
    if (t.RefCount() > 0)
        TabSendRefs(t, 0);
}

void CloseTabListList(ConfigField& table)
{
    TabField& t = AsTabField(table);
    const bool shown = t.ListShown;
    t.ListShown = false;
    t.WorkTree.reset();
    t.WorkEdited = false;
    if (shown)
        ViewOf(t).HideList();
    HideRow(t);
}

void AddTabListList(ConfigField& table)
{
    TabField& t = AsTabField(table);
    if (!t.WorkTree)
        return;
    t.EditRow = 0;
    PopupSingleTabEdit(t);
}

void EditTabListList(ConfigField& table, int line)
{
    TabField& t = AsTabField(table);
    if (const int row = ListLineRow(t, line)) {
        t.EditRow = row;
        PopupSingleTabEdit(t);
    }
}

void EditTabListList2(ConfigField& table, int line)
{
    EditTabListList(table, line);
}

void CopyTabListList(ConfigField& table, int line)
{
    TabField& t = AsTabField(table);
    if (const int row = ListLineRow(t, line)) {
        t.EditRow = -row;
        PopupSingleTabEdit(t);
    }
}

void DeleteTabListList(ConfigField& table, int line)
{
    TabField& t = AsTabField(table);
    const int row = ListLineRow(t, line);
    if (!row || !RemoveSNMPTableRow(*t.WorkTree, row))
        return;
    t.WorkEdited = true;
    if (t.RowShown && t.EditRow >= row)
        FollowEditedRow(t, t.EditRow == row ? 0 : t.EditRow - 1);
    ViewOf(t).LineDeleted(line);
}

int CompareSortRecords(const TabSortRecord& a, const TabSortRecord& b)
{
    const std::size_t n = std::min(a.Text.size(), b.Text.size());
    if (const int c = n ? std::memcmp(a.Text.data(), b.Text.data(), n) : 0)
        return c < 0 ? -1 : 1;
    return a.Text.size() < b.Text.size() ? -1 : a.Text.size() > b.Text.size() ? 1 : 0;
}

void SortTabList(ConfigField& table, int column)
{
    TabField& t = AsTabField(table);
    const std::vector<ConfigField*> listed = t.ListedColumns();
    if (!t.WorkTree || column < 1 || column > static_cast<int>(listed.size()))
        return;
    // The rows' texts in the sorted column, in one pass over the rows; each
    // record keeps where its row's child is.
    std::vector<TabSortRecord> records;
    std::vector<std::size_t> at;
    {
        const CellColumns sorted({listed[static_cast<std::size_t>(column) - 1]});
        const std::vector<SNMPNode::Child>& subs = t.WorkTree->Subs;
        records.reserve(subs.size());
        at.reserve(subs.size());
        for (std::size_t i = 0; i < subs.size(); ++i) {
            const SNMPNode::Child& child = subs[i];
            if (child.index > 0 && child.index != SNMPWildcard && child.node) {
                records.push_back({child.index, sorted.Value(0, *child.node)});
                at.push_back(i);
            }
        }
    }
    if (records.empty())
        return;
    // The records' order, sorted: only indices move.
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return CompareSortRecords(records[a], records[b]) < 0;
    });

    // The rows go back as rows 1 to n in that order; anything that is no
    // row (a child at component 0) stays behind them.
    std::vector<SNMPNode::Child> old = std::move(t.WorkTree->Subs);
    std::vector<SNMPNode::Child> rows;
    rows.reserve(old.size());
    int editedTo = 0;
    bool moved = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int from = records[order[i]].Row;
        const int to = static_cast<int>(i) + 1;
        rows.push_back({static_cast<std::uint16_t>(to), std::move(old[at[order[i]]].node)});
        moved |= from != to;
        if (from == t.EditRow)
            editedTo = to;
    }
    for (SNMPNode::Child& child : old)
        if (child.node)
            rows.push_back(std::move(child));
    t.WorkTree->Subs = std::move(rows);
    if (moved) {
        t.WorkEdited = true;
        FollowEditedRow(t, editedTo);
    }
    RebuildListTable(t);
}

// ---- The row dialog ------------------------------------------------------------------

void PopupSingleTable(ConfigField& table, int entry)
{
    TabField& t = AsTabField(table);
    if (!t.IsStatic())
        return;
    if (const int row = t.EntryRow(entry)) {
        t.EditRow = row;
        PopupSingleTabEdit(t);
    }
}

// Opens the row dialog in the table's mode (TabField::EditRow: above 0 edit
// that row, below 0 copy row -EditRow, 0 add): the columns show the row or
// their defaults, AUTO_INDEX shows a free number, the view shows the title.
static void PopupSingleTabEdit(ConfigField& table)
{
    TabField& t = AsTabField(table);
    // A list table's rows are the working copy's; a static table's are the
    // dialog's tree.
    const SNMPNode* rows = t.IsStatic() ? t.Tree : t.WorkTree.get();
    if (!rows)
        return;
    const int n = t.EditRow;
    if (n == 0) {
        t.RowTitle = FormatText(AppRes.tableaddtitle, t.Description.c_str());
        for (const auto& column : t.Columns)
            column->ResetProc();
    } else {
        const int r = n < 0 ? -n : n;
        t.RowTitle = FormatText("%s %s %d %s %s", n > 0 ? AppRes.editstring : AppRes.copystring,
                                AppRes.elementstring, r, AppRes.instring, t.Description.c_str());
        for (const auto& column : t.Columns) {
            if (t.IsStatic()) {
                const SNMPid full = column->SNMPId;
                InsertTabRowIndex(column->SNMPId, r);
                column->PrintProc(*rows);
                column->SNMPId = full;
            } else {
                AsCell(*column, r, [&](ConfigField& c) {
                    c.PrintProc(*rows);
                    return 0;
                });
            }
        }
        if (n < 0)
            t.EditRow = 0;  // OK adds the copy as a new row
    }
    if (t.AutoIndexCol > 0 && t.EditRow == 0 && !t.IsStatic())
        if (ConfigField* column = t.ColumnAt(t.AutoIndexCol))
            column->WriteActProc(FormatTabIndex(t, GetFreeTabIndex(t)));
    t.RowShown = true;
    ViewOf(t).ShowRow(t.RowTitle);
}

int GetFreeTabIndex(const ConfigField& table)
{
    const TabField& t = AsTabField(table);
    const ConfigField* column = t.ColumnAt(t.AutoIndexCol);
    if (!column || !t.WorkTree)
        return 1;
    // With n rows one of 1 .. n + 1 is free.
    std::vector<bool> used(t.WorkTree->Subs.size() + 2, false);
    const CellColumns cells({const_cast<ConfigField*>(column)});
    ForEachWorkRow(t, [&](int, const SNMPNode& node) {
        const long v = DecimalValue(cells.Value(0, node));
        if (v >= 1 && v < static_cast<long>(used.size()))
            used[static_cast<std::size_t>(v)] = true;
    });
    int i = 1;
    while (used[static_cast<std::size_t>(i)])
        ++i;
    return i;
}

std::string FormatTabIndex(const ConfigField& table, int index)
{
    const int width = std::clamp(AsTabField(table).AutoIndexWidth, 0, kMaxAutoIndexWidth);
    return FormatText("%0*d", width, index);
}

TabRowResult ApplyTabRow(ConfigField& table)
{
    TabField& t = AsTabField(table);
    if (!t.RowShown)
        return TabRowResult::Ignored;
    const bool existing = t.EditRow > 0;

    // A value as the row held it is taken as it is, as the dialog's OK does.
    for (const auto& column : t.Columns) {
        if (!column->Editable() || (!column->Changed() && column->FilledValue()))
            continue;
        if (std::optional<std::string> text = NotTakenText(*column)) {
            ViewOf(t).Refuse(*column, *text);
            return TabRowResult::Invalid;
        }
    }

    SNMPNode* rowNode = nullptr;
    if (t.IsStatic()) {
        SNMPNode* tree = t.MutableTree();
        if (!tree || !t.HasId() || t.EditRow < 1)
            return TabRowResult::Ignored;
        rowNode = &TraverseCreateSNMPTree(*tree, t.SNMPId).SubCreate(static_cast<std::uint16_t>(t.EditRow));
    } else {
        if (!t.WorkTree)
            return TabRowResult::Ignored;
        if (t.EditRow == 0 && !t.Columns.empty()) {
            // The key as it would be stored, against the rows' stored keys:
            // a value's shown form (a date, an item's text) is not what the
            // cells hold.
            const ConfigField& key = *t.Columns.front();
            if (const int cell = CellOf(key)) {
                SNMPNode scratch;
                AsCell(key, 0, [&](ConfigField& c) {
                    c.WriteProc(scratch);
                    return 0;
                });
                const SNMPNode* stored = scratch.Sub(static_cast<std::uint16_t>(cell));
                if (stored && stored->Value)
                    for (int row : WorkRows(t)) {
                        const SNMPNode* other = t.WorkTree->Sub(static_cast<std::uint16_t>(row))
                                                    ->Sub(static_cast<std::uint16_t>(cell));
                        if (other && other->Value == stored->Value) {
                            ViewOf(t).ShowDuplicate();
                            return TabRowResult::Duplicate;
                        }
                    }
            }
        }
        if (t.EditRow == 0)
            t.EditRow = GetFreeSNMPTableRow(*t.WorkTree);
        if (t.EditRow >= SNMPWildcard)
            return TabRowResult::Ignored;
        rowNode = &t.WorkTree->SubCreate(static_cast<std::uint16_t>(t.EditRow));
    }

    HideRow(t);
    for (const auto& column : t.Columns) {
        const int cell = CellOf(*column);
        if (!cell)
            continue;
        AsCell(*column, 0, [&](ConfigField& c) {
            c.WriteProc(*rowNode);
            return 0;
        });
        if (SNMPNode* written = rowNode->Sub(static_cast<std::uint16_t>(cell)); written && !existing)
            written->Type = SNMPNodeCell;
    }

    if (t.IsStatic()) {
        t.MarkChanged();
        t.UpdateTabButtons(t.EditRow);
        if (t.RefCount() > 0)
            TabSendRefs(t, 0);
    } else {
        t.WorkEdited = true;
        PutListTable(t, t.EditRow, existing);
    }
    return TabRowResult::Stored;
}

void CancelTabRow(ConfigField& table)
{
    HideRow(AsTabField(table));
}

// ---- The configuration dialog --------------------------------------------------------

bool TabReadyForOK(ConfigField& table)
{
    TabField& t = AsTabField(table);
    if (!t.RowShown)
        return true;
    ViewOf(t).Bell();
    ViewOf(t).RaiseRow();
    return false;
}

void WriteTabLists(ConfigField& table)
{
    if (AsTabField(table).ListShown)
        ApplyTabListList(table);
}

void CloseTabDialogs(ConfigField& table)
{
    TabField& t = AsTabField(table);
    HideRow(t);
    if (t.ListShown)
        CloseTabListList(t);
}

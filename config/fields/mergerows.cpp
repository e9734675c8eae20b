/*
 * Joins table rows that a device stores as numbered parts of one long value, and splits them
 * again. A row whose name cell (column 1) ends in the separator and digits is a part.
 * JoinMergedRows concatenates the merge column of all parts of a base name into the part 0 row and
 * renumbers the rows after it, and SplitMergedRows cuts values longer than the part length into
 * new rows at free numbers. RemergeTable keeps copies of the table before and after joining, so
 * UnmergeTable can give back the stored rows unchanged when the joined rows were not edited.
 */
#include "config/fields/mergerows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/dialog.h"
#include "config/fields/fieldtypes.h"
#include "config/fields/table.h"

namespace {

constexpr int kNameCol = 1;
// Row numbers run from 1 up to just below SNMPWildcard. Other children of a table node are not
// rows and are carried along untouched.
constexpr int kLastRow = SNMPWildcard - 1;

// A row name cut at its last separator: base and the part number's digits
// when the rest is wholly a decimal number.
struct PartName {
    std::string_view base;
    std::string_view digits;
    bool numbered = false;
};

// With sep '.', "port.12" gives base "port" and digits "12", numbered. "port.a" and "port." are
// not numbered, and a name without the separator leaves every part empty.
PartName CutPartName(std::string_view name, char sep)
{
    PartName part;
    const std::size_t at = name.rfind(sep);
    if (at == std::string_view::npos)
        return part;
    part.base = name.substr(0, at);
    part.digits = name.substr(at + 1);
    part.numbered = !part.digits.empty() && std::all_of(part.digits.begin(), part.digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    return part;
}

// Part numbers are compared as numbers of any length.
std::string_view Significant(std::string_view digits)
{
    // Leading zeros are dropped, and all zeros give the empty view, which is how part 0 is
    // recognised.
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

bool NumberLess(std::string_view a, std::string_view b)
{
    a = Significant(a);
    b = Significant(b);
    // Fewer significant digits mean a smaller number, and equal lengths compare as text. So "009"
    // is less than "10", while "01" and "1" are equal and a stable sort keeps their table order.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The decimal number after digits, without leading zeros.
std::string NextNumber(std::string_view digits)
{
    std::string n(Significant(digits));
    if (n.empty())
        return "1";
    // Carries from the right: "199" becomes "200", "99" needs a new leading 1 to give "100", and
    // "007" gives "8".
    std::size_t i = n.size();
    while (i > 0 && n[i - 1] == '9')
        n[--i] = '0';
    if (i == 0)
        n.insert(n.begin(), '1');
    else
        ++n[i - 1];
    return n;
}

const std::string* CellText(const SNMPNode& row, int column)
{
    const SNMPNode* cell = row.Sub(static_cast<std::uint16_t>(column));
    return cell && cell->Value ? &*cell->Value : nullptr;
}

void StoreCell(SNMPNode& row, int column, std::string value)
{
    SNMPNode& cell = row.SubCreate(static_cast<std::uint16_t>(column));
    if (!cell.Value)
        cell.Type = SNMPNodeCell;  // made here: a cell like its neighbours
    cell.Value = std::move(value);
}

// A table procedure handed another field is a fault of the program.
TabField& MergeTable(ConfigField& field)
{
    auto* table = dynamic_cast<TabField*>(&field);
    if (!table || field.Type != CfgTabField) {
        std::fprintf(stderr, "internal error: rows of %s joined or split, but it is no table\n",
                     field.Description.c_str());
        std::abort();
    }
    return *table;
}

bool IsTableRow(int index)
{
    return index >= 1 && index <= kLastRow;
}

// Column 1 holds the names, so the merge column must lie above it and below the wildcard index.
bool IsMergeColumn(int column)
{
    return column > kNameCol && column < SNMPWildcard;
}

}  // namespace

// Returns true only when at least one base name was joined. A merge column out of range changes
// nothing.
bool JoinMergedRows(SNMPNode& table, int mergeCol, char sep)
{
    if (!IsMergeColumn(mergeCol))
        return false;
    struct Part {
        std::size_t pos;
        std::string_view digits;
    };
    // Groups the parts by base name. The keys and digits are views into the rows' name cells, so
    // no name may change until every group is built.
    std::unordered_map<std::string_view, std::vector<Part>> bases;
    for (std::size_t pos = 0; pos < table.Subs.size(); ++pos) {
        const SNMPNode::Child& row = table.Subs[pos];
        if (!IsTableRow(row.index) || !row.node)
            continue;
        const std::string* name = CellText(*row.node, kNameCol);
        if (!name)
            continue;
        const PartName part = CutPartName(*name, sep);
        if (part.numbered)
            bases[part.base].push_back({pos, part.digits});
    }
    struct Joined {
        SNMPNode* row;
        std::string name;
        std::string value;
        bool hasValue;
    };
    std::vector<Joined> joined;
    std::vector<bool> removed(table.Subs.size());
    for (auto& [base, parts] : bases) {
        // Sorts by part number, so the front part is the smallest, and its row receives the joined
        // value.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Part& a, const Part& b) { return NumberLess(a.digits, b.digits); });
        if (!Significant(parts.front().digits).empty())
            continue;  // no part 0: not a split value
        Joined j{table.Subs[parts.front().pos].node.get(), std::string(base), {}, false};
        // The parts' lengths are summed first so that the joined value is allocated once.
        std::size_t length = 0;
        for (const Part& p : parts)
            if (const std::string* v = CellText(*table.Subs[p.pos].node, mergeCol))
                length += v->size();
        j.value.reserve(length);
        // Example: "x.0" "abc", "x.1" "def" and "x.2" "g" give one row named "x" holding
        // "abcdefg", and the rows of parts 1 and 2 are marked for removal. A part without a merge
        // cell adds nothing.
        for (const Part& p : parts) {
            if (const std::string* v = CellText(*table.Subs[p.pos].node, mergeCol)) {
                j.value += *v;
                j.hasValue = true;
            }
            if (p.pos != parts.front().pos)
                removed[p.pos] = true;
        }
        joined.push_back(std::move(j));
    }
    if (joined.empty())
        return false;
    // The names are views into the rows: they change only now.
    for (Joined& j : joined) {
        j.row->SubCreate(kNameCol).Value = std::move(j.name);
        // When no part had a merge cell, the kept row's merge column is not created.
        if (j.hasValue)
            StoreCell(*j.row, mergeCol, std::move(j.value));
    }
    std::vector<SNMPNode::Child> kept;
    kept.reserve(table.Subs.size());
    int gone = 0;
    // Each remaining row moves down by the number of children removed before it: of rows 1 to 4,
    // with 2 and 3 removed, row 4 becomes row 2.
    for (std::size_t pos = 0; pos < table.Subs.size(); ++pos) {
        SNMPNode::Child& child = table.Subs[pos];
        if (removed[pos]) {
            ++gone;
            continue;
        }
        if (IsTableRow(child.index))
            child.index = static_cast<std::uint16_t>(child.index - gone);
        kept.push_back(std::move(child));
    }
    table.Subs = std::move(kept);
    return true;
}

// Returns false and leaves the table untouched for a merge column out of range, a part length
// below 1, or when no row's value is longer than the part length.
bool SplitMergedRows(SNMPNode& table, int mergeCol, int partLen, char sep, std::string_view breakChars)
{
    if (!IsMergeColumn(mergeCol) || partLen < 1)
        return false;
    const auto tooLong = [&](const SNMPNode::Child& c) {
        const std::string* v = IsTableRow(c.index) && c.node ? CellText(*c.node, mergeCol) : nullptr;
        return v && v->size() > static_cast<std::size_t>(partLen);
    };
    if (std::none_of(table.Subs.begin(), table.Subs.end(), tooLong))
        return false;

    // The rows by number; the values being split are views into texts kept
    // aside, so that a long value is cut without being copied again and
    // again, and are stored when every row has been visited.
    std::vector<SNMPNode::Child> others;
    // Index 0 stays empty, so a row's number is its position in rows.
    std::vector<std::unique_ptr<SNMPNode>> rows(1);
    for (SNMPNode::Child& c : table.Subs) {
        if (!IsTableRow(c.index) || !c.node) {
            others.push_back(std::move(c));
            continue;
        }
        if (rows.size() <= c.index)
            rows.resize(c.index + 1u);
        rows[c.index] = std::move(c.node);
    }
    // A deque keeps its strings in place as more are added, so the views in pending stay valid.
    std::deque<std::string> texts;
    std::vector<std::string_view> pending(rows.size());
    std::vector<bool> cut(rows.size());
    std::size_t free = 1;  // every number below it is taken or passed

    // Rows are visited in increasing number, and each new row gets a number above the current one,
    // so a remainder that is still too long is cut again when the loop reaches it. Example with
    // part length 4 and row 2 taken: "abcdefghij" in row 1 named "n" leaves "abcd" in row 1,
    // renamed "n.0", then "efgh" in row 3 named "n.1" and "ij" in row 4 named "n.2".
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SNMPNode* row = rows[i].get();
        if (!row)
            continue;
        std::string_view v;
        if (cut[i]) {
            v = pending[i];
        } else {
            SNMPNode* cell = row->Sub(static_cast<std::uint16_t>(mergeCol));
            if (!cell || !cell->Value || cell->Value->size() <= static_cast<std::size_t>(partLen))
                continue;
            texts.push_back(std::move(*cell->Value));
            v = texts.back();
            pending[i] = v;
            cut[i] = true;
        }
        if (v.size() <= static_cast<std::size_t>(partLen))
            continue;
        // The kept piece ends after the last break character within the first partLen characters,
        // if there is one. With partLen 4 and break " ", "ab cdef" keeps "ab " and passes on
        // "cdef".
        std::size_t keep = static_cast<std::size_t>(partLen);
        if (!breakChars.empty()) {
            const std::size_t at = v.substr(0, keep).find_last_of(breakChars);
            if (at != std::string_view::npos)
                keep = at + 1;
        }
        // free only grows, so numbers already given or skipped are not searched again.
        free = std::max(free, i + 1);
        while (free < rows.size() && rows[free])
            ++free;
        if (free > static_cast<std::size_t>(kLastRow))
            continue;  // no row number left: the value stays whole
        const std::size_t j = free;
        if (j >= rows.size()) {
            rows.resize(j + 1);
            pending.resize(j + 1);
            cut.resize(j + 1);
        }
        const std::string* nameText = CellText(*row, kNameCol);
        const std::string name = nameText ? *nameText : std::string();
        const PartName part = CutPartName(name, sep);
        std::string newName;
        // A numbered name continues its series, so "x.3" gives "x.4". An unnumbered name becomes
        // part 0, and the new row becomes part 1.
        if (part.numbered) {
            newName = std::string(part.base) + sep + NextNumber(part.digits);
        } else {
            newName = name + sep + '1';
            StoreCell(*row, kNameCol, name + sep + '0');
        }
        // The new row copies every other cell of its row. Its merge cell is created empty here and
        // filled from pending after the loop.
        auto next = std::make_unique<SNMPNode>();
        for (const SNMPNode::Child& c : row->Subs)
            if (c.index != kNameCol && c.index != mergeCol && c.node)
                next->SubCreate(c.index) = *c.node;
        next->SubCreate(kNameCol).Value = std::move(newName);
        next->SubCreate(static_cast<std::uint16_t>(mergeCol));
        for (SNMPNode::Child& c : next->Subs)
            c.node->Type = SNMPNodeCell;
        rows[j] = std::move(next);
        pending[j] = v.substr(keep);
        cut[j] = true;
        pending[i] = v.substr(0, keep);
    }

    // Only now are the cut values written, copied out of the views into texts.
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (cut[i])
            rows[i]->SubCreate(static_cast<std::uint16_t>(mergeCol)).Value = std::string(pending[i]);
    // The rows go back in number order with the other children after them. The stable sort by
    // index then places the other children among the rows and keeps equal indexes in that order.
    table.Subs.clear();
    table.Subs.reserve(others.size() + rows.size());
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i])
            table.Subs.push_back({static_cast<std::uint16_t>(i), std::move(rows[i])});
    for (SNMPNode::Child& c : others)
        table.Subs.push_back(std::move(c));
    std::stable_sort(table.Subs.begin(), table.Subs.end(),
                     [](const SNMPNode::Child& a, const SNMPNode::Child& b) { return a.index < b.index; });
    return true;
}

// The same rows and values, whatever the nodes' forms.
static bool SameValues(const SNMPNode& a, const SNMPNode& b)
{
    if (a.Value != b.Value || a.Subs.size() != b.Subs.size())
        return false;
    for (std::size_t k = 0; k < a.Subs.size(); ++k) {
        const SNMPNode::Child &x = a.Subs[k], &y = b.Subs[k];
        // Child lists must match in length, index order and which children are null.
        if (x.index != y.index || !x.node != !y.node || (x.node && !SameValues(*x.node, *y.node)))
            return false;
    }
    return true;
}

// MergeFilled is the table node as it was stored and MergeJoined the same node after joining. Both
// are cleared first, so a table that is not merged keeps neither.
void RemergeTable(ConfigField& field)
{
    TabField& t = MergeTable(field);
    t.MergeFilled.reset();
    t.MergeJoined.reset();
    if (t.MergeCol <= 0 || !t.Tree || !t.HasId())
        return;
    // The dialog hands its own tree to the fields.
    SNMPNode& node = TraverseCreateSNMPTree(const_cast<SNMPNode&>(*t.Tree), t.SNMPId);
    t.MergeFilled = std::make_unique<SNMPNode>(node);
    JoinMergedRows(node, t.MergeCol, t.MergeSep);
    t.MergeJoined = std::make_unique<SNMPNode>(node);
    // The row menu and the fed lists were made from the stored rows.
    if (t.IsStatic())
        t.UpdateTabButtons(0);
    if (t.RefCount() > 0)
        TabSendRefs(t, 0);
}

bool IsMergeTable(const ConfigField& field)
{
    auto* table = dynamic_cast<const TabField*>(&field);
    return table && field.Type == CfgTabField && table->MergeCol > 0;
}

void UnmergeTable(ConfigField& field)
{
    TabField& t = MergeTable(field);
    if (t.MergeCol <= 0 || !t.HasId())
        return;
    // Prefers the dialog's tree and falls back on the tree the field was given.
    SNMPNode* tree = t.Dialog && t.Dialog->SNMPTree ? t.Dialog->SNMPTree.get() : const_cast<SNMPNode*>(t.Tree);
    if (!tree)
        return;
    SNMPNode& node = TraverseCreateSNMPTree(*tree, t.SNMPId);
    // Joining and splitting again can number the rows otherwise: a table
    // left as it was shown goes back as the device sent it.
    if (t.MergeFilled && t.MergeJoined && SameValues(node, *t.MergeJoined)) {
        node = *t.MergeFilled;
        return;
    }
    // Otherwise the edited joined rows are cut again into parts no longer than MergePartLen.
    SplitMergedRows(node, t.MergeCol, t.MergePartLen, t.MergeSep, t.BreakChars);
}

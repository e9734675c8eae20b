// Reading and evaluating the body of a wizard file (wizard.h).
#include "config/wizard.h"

#include "config/fieldblock.h"
#include "config/fieldlist.h"
#include "config/fields/table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "config/descreader.h"
#include "config/dialog.h"
#include "config/fields/keywords.h"
#include "config/fields/fieldtypes.h"
#include "util/clock.h"

// Declared ahead because the helpers in the anonymous namespace and the parsers call them before
// their definitions.
static int WizardTableColumn(const WizardDialog& wizard, const SNMPid& table, int i);

static std::optional<std::string> GetOperandValue(const WizardDialog& wizard, const WizardOperand& operand,
                                                  bool* exists = nullptr);

static void ExecSETAction(WizardDialog& wizard, const WizardAction& action);
static void ExecDELAction(WizardDialog& wizard, const WizardAction& action);
static void ExecCUTAction(WizardDialog& wizard, const WizardAction& action);
static void ExecCPYAction(WizardDialog& wizard, const WizardAction& action);
static void ExecCATAction(WizardDialog& wizard, const WizardAction& action);

namespace {

// Index i names condition type i. ParseCondition stores the index found here as the type and
// WizardConditionName reads it back, so the order must match the WizCond constants.
constexpr const char* kConditionNames[] = {"EQUAL", "!EQUAL", "EMPTY", "!EMPTY",
                                           "CONTAINS", "!CONTAINS", "EXISTS", "!EXISTS"};

// The next operand item, quotes kept, and the separator behind it.  An item
// that opens a quote without closing it comes back as a lone quote, which
// no operand binds to.
bool CutOperand(std::string& out, std::string& line)
{
    std::size_t i = 0;
    while (i < line.size() && IsItemSpace(line[i]))
        ++i;
    bool open = false;
    // A leading quote is checked for a closing quote. A backslash skips the character after it, so
    // an escaped quote does not close the item, and an item ending in backslash-quote comes back
    // as a lone quote.
    if (i < line.size() && line[i] == '"') {
        open = true;
        for (std::size_t k = i + 1; k < line.size(); k += line[k] == '\\' ? 2 : 1)
            if (line[k] == '"') {
                open = false;
                break;
            }
    }
    const bool present = CutRawItem(out, line);
    CutSeparator(line);
    if (open)
        out = "\"";
    return present;
}

// The id without its namespace component.
SNMPid WithoutSpace(const SNMPid& id)
{
    // Shifts every component one place left; the last slot stays 0 from the zeroed start. Example:
    // {space,1,2,0,...} becomes {1,2,0,...}.
    SNMPid out{};
    std::copy(id.begin() + 1, id.end(), out.begin());
    return out;
}

bool HasWildcard(const SNMPid& id)
{
    // A 0 component ends the id, so nothing after it is checked.
    for (std::uint16_t c : id) {
        if (c == 0)
            break;
        if (c == SNMPWildcard)
            return true;
    }
    return false;
}

// Text that only a configuration id can be made of.
bool LooksLikeId(std::string_view text, bool hex)
{
    // Allows only digits (hex digits when ids are hex), '.' and '-'; the empty text is never an
    // id.
    if (text.empty())
        return false;
    for (char c : text) {
        const bool digit = hex ? HexDigitValue(c) >= 0 : (c >= '0' && c <= '9');
        if (!digit && c != '.' && c != '-')
            return false;
    }
    return true;
}

// The top-level field of the wizard's dialog at a CONFIG id, instance 1.
ConfigField* DialogField(const WizardDialog& wizard, const WizardOperand& operand)
{
    // Only a bound CONFIG variable of a wizard that has a dialog can name a field.
    if (!wizard.Config || operand.IsImmediate || operand.Id[0] != WizSpaceConfig)
        return nullptr;
    return FindConfigField(*wizard.Config, WithoutSpace(operand.Id), 1);
}

bool EvalCondition(const WizardDialog& wizard, const WizardCondition& c)
{
    bool exists = false;
    // The first operand is read once for every type; exists is used only by EXISTS and !EXISTS.
    const std::optional<std::string> a = GetOperandValue(wizard, c.First, &exists);
    switch (c.Type) {
    case WizCondEmpty:
        // Only "*" gives no value, so it is neither empty nor non-empty; an unbound operand, or a
        // variable without a value, reads as empty.
        return a && a->empty();
    case WizCondNotEmpty:
        return a && !a->empty();
    case WizCondExists:
    case WizCondNotExists: {
        bool there;
        if (c.First.Unbound)
            there = false;
        else if (c.First.IsImmediate) {
            // A literal is there, "*" is nothing either way.
            if (!c.First.Text)
                return false;
            there = true;
        } else
            there = exists || DialogField(wizard, c.First);
        return c.Type == WizCondExists ? there : !there;
    }
    default:
        break;
    }
    // An unbound first operand reaches this point only for CONTAINS and !CONTAINS: it contains
    // nothing, so !CONTAINS is true and CONTAINS false.
    if (c.First.Unbound)
        return c.Type == WizCondNotContains;
    const std::optional<std::string> b = GetOperandValue(wizard, c.Second);
    // "*" on either side makes all four comparisons false, the negated ones too.
    if (!a || !b)
        return false;
    switch (c.Type) {
    case WizCondEqual:
        return *a == *b;
    case WizCondNotEqual:
        return *a != *b;
    case WizCondContains:
        // An empty second text is found in every first text.
        return a->find(*b) != std::string::npos;
    case WizCondNotContains:
        return a->find(*b) == std::string::npos;
    }
    return false;
}

// The destination of an action: a variable the tree can hold a value at
// (no wildcard component, which would address every row).
bool CutDestination(WizardDialog& wizard, std::string& rest, WizardOperand& dest)
{
    std::string item;
    if (!CutOperand(item, rest) || !BindOperand(wizard, item, dest))
        return false;
    // A literal, "*" or an id with a wildcard component is refused.
    return !dest.IsImmediate && !HasWildcard(dest.Id);
}

std::unique_ptr<WizardAction> NewAction(const char* keyword, WizardExecProc exec)
{
    auto action = std::make_unique<WizardAction>();
    action->Keyword = keyword;
    action->Exec = exec;
    return action;
}

// The row of a table whose key column holds key exactly; 0 when none.
int FindKeyRow(const SNMPNode& table, int keyColumn, const std::string& key)
{
    // Row 0 and the wildcard row are skipped, so a found row is at least 1 and 0 can mean none;
    // the first row whose key cell equals key wins.
    for (const auto& child : table.Subs) {
        if (child.index == 0 || child.index == SNMPWildcard)
            continue;
        const SNMPNode* cell = child.node->Sub(static_cast<std::uint16_t>(keyColumn));
        if (cell && cell->Value && *cell->Value == key)
            return child.index;
    }
    return 0;
}

// The column that holds a table's key: its first column, else 1.
int KeyColumn(const WizardDialog& wizard, const SNMPid& table)
{
    // Falls back to 1 when the first column is 0, for example a described CONFIG table with no
    // columns.
    const int column = WizardTableColumn(wizard, table, 0);
    return column > 0 ? column : 1;
}

// Marks the wizard as over the limit and reports the action's file line; the action does nothing
// more.
void StopAtLimit(WizardDialog& wizard, const WizardAction& action)
{
    wizard.OverLimit = true;
    std::fprintf(stderr, "wizard line %d: %s stopped: the value would pass %zu bytes\n", action.Line,
                 action.Keyword.c_str(), kWizardValueMax);
}

// Whether the values and ids of a tree take more than limit bytes as
// configuration lines (each node counted with a few bytes for its id);
// the walk stops as soon as they do.
bool TreeBytesBeyond(const SNMPNode& tree, std::size_t limit)
{
    // An explicit stack walks the tree without recursion. Example: with limit 20, a root without a
    // value (8) and one child holding 13 bytes (21) reach 29, beyond the limit.
    std::size_t bytes = 0;
    std::vector<const SNMPNode*> open{&tree};
    while (!open.empty()) {
        const SNMPNode* node = open.back();
        open.pop_back();
        bytes += 8 + (node->Value ? node->Value->size() : 0);
        if (bytes > limit)
            return true;
        for (const auto& child : node->Subs)
            open.push_back(child.node.get());
    }
    return false;
}

void PutValue(WizardDialog& wizard, const SNMPid& id, std::string_view value)
{
    PutSNMPTree(wizard.SNMPTree, std::optional<std::string_view>(value), id);
}

void ExecTableSET(WizardDialog& wizard, const WizardAction& action)
{
    // The first source is the row's key; "*" as the key writes nothing.
    const std::optional<std::string> key = GetOperandValue(wizard, action.Src[0]);
    if (!key)
        return;
    SNMPNode& table = TraverseCreateSNMPTree(wizard.SNMPTree, action.Dest.Id);
    table.Type = SNMPNodeTable;
    const SNMPid& tableId = action.Dest.Id;
    const int keyColumn = KeyColumn(wizard, tableId);
    // A row already holding the key is overwritten in place, otherwise a free row is taken. A row
    // outside 1 up to below the wildcard writes nothing.
    int row = FindKeyRow(table, keyColumn, *key);
    if (!row)
        row = GetFreeSNMPTableRow(table);
    if (row <= 0 || row >= SNMPWildcard)
        return;
    SNMPNode& cells = table.SubCreate(static_cast<std::uint16_t>(row));
    for (std::size_t i = 0; i < action.Src.size(); ++i) {
        const std::optional<std::string> value = GetOperandValue(wizard, action.Src[i]);
        // A "*" source leaves its cell as it was.
        if (!value)
            continue;
        // Source 0 goes to the key column and source i to the table's column i. Example: for an
        // undescribed table, key "k" and value "v" put "k" in column 1 and "v" in column 2.
        const int column = i == 0 ? keyColumn : WizardTableColumn(wizard, tableId, static_cast<int>(i));
        if (column <= 0 || column >= SNMPWildcard)
            continue;
        SNMPNode& cell = cells.SubCreate(static_cast<std::uint16_t>(column));
        cell.Value = *value;
        cell.Type = SNMPNodeCell;
    }
}

}  // namespace

// ---- Variables and operands ------------------------------------------------------------

const char* WizardConditionName(int type)
{
    // Any type outside 0 to 7 is named "?".
    return type >= 0 && type < 8 ? kConditionNames[type] : "?";
}

// The 1-based number of name in names; a new name is appended.
static int GetVarNum(std::vector<std::string>& names, std::string_view name)
{
    // A linear search. Example: with names {a}, a gives 1, and b is appended and gives 2.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i) + 1;
    names.emplace_back(name);
    return static_cast<int>(names.size());
}

int BindOperand(WizardDialog& wizard, std::string_view text, WizardOperand& operand)
{
    // The operand is reset first, so a failed bind leaves a blank operand.
    operand = WizardOperand();
    if (!text.empty() && text.front() == '"') {
        // A quoted item is a literal of the text between the quotes, taken as written. A lone or
        // unclosed quote fails, and two quotes give the empty literal.
        if (text.size() < 2 || text.back() != '"')
            return 0;
        operand.IsImmediate = 1;
        operand.Text = std::string(text.substr(1, text.size() - 2));
        return 1;
    }
    // "*" is an immediate with no text: the operand that has no value.
    if (text == "*") {
        operand.IsImmediate = 1;
        return 1;
    }
    // The space is the text before the first dot and the name is everything after it; for example
    // device.flags.auto_dhcp is the name flags.auto_dhcp in DEVICE.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return 0;
    const std::string_view space = text.substr(0, dot), name = text.substr(dot + 1);
    int number = 0;
    if (EqualNoCase(space, "WIZARD"))
        number = WizSpaceWizard;
    else if (EqualNoCase(space, "DEVICE"))
        number = WizSpaceDevice;
    else if (EqualNoCase(space, "HOST"))
        number = WizSpaceHost;
    else if (EqualNoCase(space, "CONFIG"))
        number = WizSpaceConfig;
    else
        return 0;
    if (name.empty())
        return 0;
    if (number != WizSpaceConfig) {
        // Names holds one list per non-CONFIG space, indexed from WizSpaceWizard; the id is the
        // space followed by the name's number.
        const int var = GetVarNum(wizard.Names[number - WizSpaceWizard], name);
        if (var >= SNMPWildcard)
            return 0;
        operand.Id[0] = static_cast<std::uint16_t>(number);
        operand.Id[1] = static_cast<std::uint16_t>(var);
        return 1;
    }
    SNMPid id{};
    // A dialog alias is tried first. Otherwise the name must look like an id and parse into at
    // most SNMPidMax - 1 components, one slot being needed for the space.
    if (wizard.Config && ResolveConfigAlias(*wizard.Config, name, id)) {
        if (SNMPidLength(id) > SNMPidMax - 1)
            return 0;
    } else if (!LooksLikeId(name, wizard.HexIds) || ReadSNMPid(name, id, wizard.HexIds, SNMPidMax - 1) <= 0) {
        return 0;
    }
    // An id starting with 0 or the wildcard is refused.
    if (id[0] == 0 || id[0] == SNMPWildcard)
        return 0;
    operand.Id[0] = WizSpaceConfig;
    // The id moves one place right, behind the space component; its last slot is dropped, and the
    // length limits above keep that slot empty.
    std::copy(id.begin(), id.end() - 1, operand.Id.begin() + 1);
    return 1;
}

// The operand's text; none for "*".  A variable without a value gives the
// empty text; exists tells whether it has a value or at least a node.
static std::optional<std::string> GetOperandValue(const WizardDialog& wizard, const WizardOperand& operand, bool* exists)
{
    // Only "*" gives no text. Every variable, bound or not, gives a text, which is empty when it
    // has no value.
    if (exists)
        *exists = false;
    if (operand.IsImmediate) {
        if (exists)
            *exists = operand.Text.has_value();
        return operand.Text;
    }
    if (operand.Unbound || operand.Id[0] == 0)
        return std::string();
    std::optional<std::string> value = GetSNMPValue(wizard.SNMPTree, operand.Id);
    if (exists)
        *exists = value.has_value() || FindSNMPNode(wizard.SNMPTree, operand.Id) != nullptr;
    return value ? std::move(value) : std::string();
}

void BindStandardVariables(WizardDialog& wizard)
{
    // Binding registers the names in this order. On a wizard whose lists are still empty, the
    // three device names get DEVICE numbers 1 to 3 and host.ipaddr gets HOST number 1, ahead of
    // the file's own names.
    WizardOperand operand;
    for (const char* name : {"device.type", "device.ipaddr", "device.flags.auto_dhcp", "host.ipaddr"})
        BindOperand(wizard, name, operand);
}

// ---- Conditions ------------------------------------------------------------------------

std::unique_ptr<WizardCondition> ParseCondition(WizardDialog& wizard, std::string rest)
{
    // The line holds the first operand, then the second, then the condition name, so the name is
    // always the third item and a one-operand condition still needs an item in second place.
    std::string first, second, name;
    CutOperand(first, rest);
    CutOperand(second, rest);
    CutItem(name, rest);
    int type = -1;
    // Names match without regard to case.
    for (int i = 0; i < 8; ++i)
        if (EqualNoCase(name, kConditionNames[i]))
            type = i;
    if (type < 0) {
        std::fprintf(stderr, "unknown condition '%s'\n", name.c_str());
        return nullptr;
    }
    auto condition = std::make_unique<WizardCondition>();
    condition->Type = type;
    // An unbindable first operand fails EQUAL through !EMPTY; for CONTAINS and later types it is
    // kept as unbound, and EvalCondition decides the result.
    if (!BindOperand(wizard, first, condition->First)) {
        if (type < WizCondContains) {
            std::fprintf(stderr, "Couldn't  parse %s in %s\n", first.c_str(), name.c_str());
            return nullptr;
        }
        condition->First = WizardOperand();
        condition->First.Unbound = true;
    }
    // The second item is bound only for the four comparing types; for the others it is read and
    // ignored.
    const bool two = type == WizCondEqual || type == WizCondNotEqual || type == WizCondContains ||
                     type == WizCondNotContains;
    if (two && !BindOperand(wizard, second, condition->Second)) {
        std::fprintf(stderr, "Couldn't  parse %s in %s\n", second.c_str(), name.c_str());
        return nullptr;
    }
    return condition;
}

void AddCondition(WizardConditionList& list, std::unique_ptr<WizardCondition> condition)
{
    // A failed parse (nullptr) leaves the list unchanged.
    if (condition)
        list.push_back(std::move(condition));
}

int EvalConditions(const WizardDialog& wizard, const WizardConditionList& list)
{
    // True as soon as any condition holds, and RunActions then skips the action.
    for (const auto& c : list)
        if (EvalCondition(wizard, *c))
            return 1;
    return 0;
}

// ---- Actions ---------------------------------------------------------------------------

std::unique_ptr<WizardAction> ParseSETAction(WizardDialog& wizard, std::string rest)
{
    // A destination and one or more sources; a single bad source drops the whole action, and Count
    // is the number of sources.
    auto action = NewAction("SET", ExecSETAction);
    if (!CutDestination(wizard, rest, action->Dest))
        return nullptr;
    std::string item;
    while (CutOperand(item, rest)) {
        WizardOperand& source = action->Src.emplace_back();
        if (!BindOperand(wizard, item, source))
            return nullptr;
    }
    if (action->Src.empty())
        return nullptr;
    action->Count = static_cast<int>(action->Src.size());
    return action;
}

std::unique_ptr<WizardAction> ParseCATAction(WizardDialog& wizard, std::string rest)
{
    auto action = NewAction("CAT", ExecCATAction);
    std::string item;
    // Exactly one source is read; any items after it are ignored.
    if (!CutDestination(wizard, rest, action->Dest) || !CutOperand(item, rest))
        return nullptr;
    if (!BindOperand(wizard, item, action->Src.emplace_back()))
        return nullptr;
    action->Count = 1;
    return action;
}

std::unique_ptr<WizardAction> ParseCUTAction(WizardDialog& wizard, std::string rest)
{
    auto action = NewAction("CUT", ExecCUTAction);
    if (!CutDestination(wizard, rest, action->Dest))
        return nullptr;
    // The position is required; a missing count becomes 0, which cuts to the end.
    if (!CutInt(action->Position, rest))
        return nullptr;
    CutSeparator(rest);
    if (!CutInt(action->Count, rest))
        action->Count = 0;
    return action;
}

std::unique_ptr<WizardAction> ParseDELAction(WizardDialog& wizard, std::string rest)
{
    auto action = NewAction("DEL", ExecDELAction);
    if (!CutDestination(wizard, rest, action->Dest))
        return nullptr;
    std::string item;
    // An optional key: with it the action removes a table row, without it the node itself.
    if (CutOperand(item, rest) && !BindOperand(wizard, item, action->Src.emplace_back()))
        return nullptr;
    action->Count = static_cast<int>(action->Src.size());
    return action;
}

std::unique_ptr<WizardAction> ParseCPYAction(WizardDialog& wizard, std::string rest)
{
    auto action = NewAction("CPY", ExecCPYAction);
    std::string item;
    if (!CutDestination(wizard, rest, action->Dest) || !CutOperand(item, rest))
        return nullptr;
    WizardOperand& source = action->Src.emplace_back();
    // The source is made in the tree when missing: it must be a place too.
    if (!BindOperand(wizard, item, source) || source.IsImmediate || HasWildcard(source.Id))
        return nullptr;
    action->Count = 1;
    return action;
}

// The column number that column i of the table at a wizard tree id has: for
// a CONFIG table that the wizard's dialog describes, its table field's
// column (0 when it has no column i); else i + 1.
static int WizardTableColumn(const WizardDialog& wizard, const SNMPid& table, int i)
{
    // The table field's own column numbers; only the device's configuration
    // has a description.  A column the table does not have takes nothing:
    // it would land on another column, the key perhaps.
    if (wizard.Config && table[0] == WizSpaceConfig) {
        ConfigField* field = FindConfigField(*wizard.Config, WithoutSpace(table), 1);
        if (field && field->Type == CfgTabField)
            return i >= 0 && i < static_cast<int>(field->Columns.size()) ? GetTableSNMPId(*field, i) : 0;
    }
    return i + 1;
}

static void ExecSETAction(WizardDialog& wizard, const WizardAction& action)
{
    if (action.Src.empty())
        return;
    const SNMPNode* node = FindSNMPNode(wizard.SNMPTree, action.Dest.Id);
    // An existing table at the destination, or more than one source, makes this a row write.
    if ((node && node->Type == SNMPNodeTable) || action.Src.size() > 1) {
        ExecTableSET(wizard, action);
        return;
    }
    const std::optional<std::string> value = GetOperandValue(wizard, action.Src[0]);
    // "*" as the only source writes nothing.
    if (value)
        PutValue(wizard, action.Dest.Id, *value);
}

static void ExecCATAction(WizardDialog& wizard, const WizardAction& action)
{
    // A missing destination value or a "*" source counts as empty text. If the joined text would
    // exceed kWizardValueMax, the destination is left as it was.
    std::string value = GetOperandValue(wizard, action.Dest).value_or(std::string());
    if (!action.Src.empty()) {
        const std::string tail = GetOperandValue(wizard, action.Src[0]).value_or(std::string());
        if (value.size() + tail.size() > kWizardValueMax) {
            StopAtLimit(wizard, action);
            return;
        }
        value += tail;
    }
    PutValue(wizard, action.Dest.Id, value);
}

static void ExecCUTAction(WizardDialog& wizard, const WizardAction& action)
{
    // Example: on "abcdef", position 2 with count 3 gives "abf" and with count 0 gives "ab". A
    // position at or past the end, or a negative position or count, changes nothing.
    if (action.Position < 0 || action.Count < 0)
        return;
    std::string value = GetOperandValue(wizard, action.Dest).value_or(std::string());
    const std::size_t pos = static_cast<std::size_t>(action.Position);
    if (pos >= value.size())
        return;
    const std::size_t count = static_cast<std::size_t>(action.Count);
    value.erase(pos, count == 0 || count > value.size() - pos ? std::string::npos : count);
    PutValue(wizard, action.Dest.Id, value);
}

static void ExecDELAction(WizardDialog& wizard, const WizardAction& action)
{
    const SNMPid& id = action.Dest.Id;
    if (action.Src.empty()) {
        // Without a key the last component is removed from its parent along with its whole
        // subtree; an id of fewer than two components is left alone.
        const int n = SNMPidLength(id);
        if (n < 2)
            return;
        SNMPid parentId = id;
        // Zeroing the last component ends the id one place earlier, which gives the parent's id.
        parentId[n - 1] = 0;
        SNMPNode* parent = FindSNMPNode(wizard.SNMPTree, parentId);
        if (!parent)
            return;
        std::erase_if(parent->Subs, [&](const SNMPNode::Child& c) { return c.index == id[n - 1]; });
        return;
    }
    const std::optional<std::string> key = GetOperandValue(wizard, action.Src[0]);
    SNMPNode* table = FindSNMPNode(wizard.SNMPTree, id);
    if (!key || !table)
        return;
    // With a key, only the row whose key column holds it exactly is removed.
    const int row = FindKeyRow(*table, KeyColumn(wizard, id), *key);
    if (!row)
        return;
    RemoveSNMPTableRow(*table, row);
}

static void ExecCPYAction(WizardDialog& wizard, const WizardAction& action)
{
    if (action.Src.empty())
        return;
    // A missing source is created empty, so copying it empties the destination.
    SNMPNode& source = TraverseCreateSNMPTree(wizard.SNMPTree, action.Src[0].Id);
    if (TreeBytesBeyond(source, kWizardValueMax)) {
        StopAtLimit(wizard, action);
        return;
    }
    // The copy is made before the destination is freed, so a source that lies inside the
    // destination is still copied whole.
    std::unique_ptr<SNMPNode> copy = DupSNMPTree(source);
    SNMPNode& dest = TraverseCreateSNMPTree(wizard.SNMPTree, action.Dest.Id);
    FreeSNMPTree(dest);
    dest.Value = std::move(copy->Value);
    dest.Type = copy->Type;
    dest.Subs = std::move(copy->Subs);
}

void AppendAction(WizardActionList& list, std::unique_ptr<WizardAction> action)
{
    // A null action is dropped.
    if (action)
        list.push_back(std::move(action));
}

// Appends the action to the list the selector names; drops it when the
// selector names a page or nothing.  Returns the action where it lives, or
// nullptr when dropped.
static WizardAction* AttachAction(WizardContext& context, std::unique_ptr<WizardAction> action)
{
    WizardActionList* list = nullptr;
    switch (context.Selector) {
    case WizSelInit:
        list = &context.Wizard->OnInit;
        break;
    case WizSelApply:
        list = &context.Wizard->OnApply;
        break;
    case WizSelNext:
        list = context.Page ? &context.Page->OnNext : nullptr;
        break;
    case WizSelBack:
        list = context.Page ? &context.Page->OnBack : nullptr;
        break;
    default:
        break;
    }
    if (!list || !action)
        return nullptr;
    WizardAction* where = action.get();
    AppendAction(*list, std::move(action));
    return where;
}

void RunActions(WizardDialog& wizard, const WizardActionList& list)
{
    for (const auto& action : list) {
        try {
            // Runs in list order each action that has an Exec and whose SKIP_WHEN conditions all
            // fail. An allocation failure inside one ends the program with status 1 after naming
            // the action and its line.
            if (action->Exec && !EvalConditions(wizard, action->Conditions))
                action->Exec(wizard, *action);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "out of memory in config/wizard RunActions (%s, wizard line %d)\n",
                         action->Keyword.c_str(), action->Line);
            std::exit(1);
        }
    }
}

// ---- Fields ----------------------------------------------------------------------------

void MakeWizardFieldId(std::string& out, std::string_view rest, WizardContext& context)
{
    std::string line(rest), name;
    CutItem(name, line);
    // The field's variable gets its number in the WIZARD name list. The id text is the space and
    // that number joined by a dot, or by a dash with the number in hex when ids are hex, and the
    // rest of the line after the name is appended as written.
    const int number = GetVarNum(context.Wizard->Names[0], name);
    char id[32];
    std::snprintf(id, sizeof id, context.Wizard->HexIds ? "%d-%x" : "%d.%d", WizSpaceWizard, number);
    out = id;
    if (!IsBlank(line))
        out += line;
}

// The parent the next field's reader gets; adding the field the reader made.
static FieldHost* GetWizardFieldParent(WizardContext& context)
{
    if (context.Table)
        return GetTableMenuParent(*context.Table);
    return context.Page;
}

static void AddWizardField(WizardContext& context, std::unique_ptr<ConfigField> field)
{
    if (!field)
        return;
    // While a table is open each field becomes one of its columns. When AddTableConfigField
    // reports true the table is closed, and later fields go to the page.
    if (context.Table) {
        if (AddTableConfigField(*context.Table, std::move(field), context.Wizard->HexIds))
            context.Table = nullptr;
        return;
    }
    // Without a page the field is dropped.
    if (!context.Page)
        return;
    FieldList& fields = context.Page->Fields;
    FieldPlacement& p = field->Placement;
    p.planned = true;
    // Page fields stack downward: the first under the form's top and each later one under the
    // previous field, all kWizardFieldOffset away and stretched across the form.
    p.top = fields.empty() ? Attachment{Attachment::ToForm, 0, kWizardFieldOffset, nullptr}
                           : Attachment{Attachment::ToField, 0, kWizardFieldOffset, fields.back().get()};
    p.left = Attachment{Attachment::ToForm, 0, kWizardFieldOffset, nullptr};
    p.right = p.left;
    // Hidden fields are placed but not managed.
    p.managed = !field->Hidden;
    p.width = kWizardFieldWidth;
    ConfigField& added = AppendField(fields, std::move(field));
    // The field is wrapped to the fixed wizard width once it is in the list, then its ResetProc
    // runs.
    added.ReconfigProc(kWizardFieldWidth);
    added.ResetProc();
}

// ---- Reading a body --------------------------------------------------------------------

namespace {

// Reads a wizard body line by line and hands each line to action, condition or field parsing. ctx_
// keeps the current page, the open table, the action selector and the last action.
class BodyParser {
public:
    // linesBefore: the lines of the file before the body.
    BodyParser(WizardDialog& wizard, DescReader& reader, int linesBefore) : reader_(reader), linesBefore_(linesBefore)
    {
        ctx_.Wizard = &wizard;
    }

    void Run()
    {
        WizardDialog& wizard = *ctx_.Wizard;
        auto now = [] { return ProgramClock().Milliseconds(); };
        unsigned long last = now();
        std::string line, keyword;
        while (ReadDescLine(reader_, line)) {
            // Blank lines and lines starting with ';' are skipped; a WIZARD keyword ends the body.
            const std::size_t lead = line.find_first_not_of(" \t\r\n\v\f");
            if (lead != std::string::npos && line[lead] != ';') {
                CutItem(keyword, line);
                if (EqualNoCase(keyword, "WIZARD"))
                    break;
                Line(keyword, line);
            }
            const unsigned long t = now();
            // The progress hook gets the line number about once a second at most; the unsigned
            // difference stays right across a wraparound of the millisecond count.
            if (t - last > 1000) {
                last = t;
                if (wizard.Hooks.showLines)
                    wizard.Hooks.showLines(reader_.LineNo);
            }
        }
        // The last page's fields are aligned here; each earlier page is aligned when the next
        // SECTION starts.
        if (ctx_.Page)
            AlignFields(ctx_.Page->Fields);
        if (wizard.Hooks.hide)
            wizard.Hooks.hide();
    }

private:
    void Line(const std::string& keyword, std::string& rest)
    {
        WizardDialog& wizard = *ctx_.Wizard;
        // GROUP lines are ignored.
        if (EqualNoCase(keyword, "GROUP"))
            return;
        if (EqualNoCase(keyword, "SECTION")) {
            if (ctx_.Page)
                AlignFields(ctx_.Page->Fields);
            auto page = std::make_unique<WizardPage>();
            page->Rest = rest;
            ctx_.Page = page.get();
            // A new page closes any open table, and SKIP_WHEN lines now go to the page.
            ctx_.Table = nullptr;
            wizard.Pages.push_back(std::move(page));
            wizard.PageCnt = static_cast<int>(wizard.Pages.size());
            ctx_.Selector = WizSelPage;
            return;
        }
        if (EqualNoCase(keyword, "ON_INIT")) {
            ctx_.Selector = WizSelInit;
            return;
        }
        if (EqualNoCase(keyword, "ON_APPLY")) {
            ctx_.Selector = WizSelApply;
            return;
        }
        if (EqualNoCase(keyword, "ON_NEXT") || EqualNoCase(keyword, "ON_BACK")) {
            // ON_NEXT and ON_BACK before any SECTION select nothing, so the actions that follow
            // are dropped.
            ctx_.Selector = !ctx_.Page ? WizSelNone : EqualNoCase(keyword, "ON_NEXT") ? WizSelNext : WizSelBack;
            return;
        }
        if (EqualNoCase(keyword, "SKIP_WHEN")) {
            auto condition = ParseCondition(wizard, rest);
            // A condition goes to the page, or to the last kept action under a selector; with no
            // such action, or a failed parse, it is dropped.
            if (ctx_.Selector == WizSelPage)
                AddCondition(ctx_.Page->Conditions, std::move(condition));
            else if (ctx_.Selector != WizSelNone && ctx_.LastAction)
                AddCondition(ctx_.LastAction->Conditions, std::move(condition));
            return;
        }
        using ActionParser = std::unique_ptr<WizardAction> (*)(WizardDialog&, std::string);
        static constexpr struct {
            const char* keyword;
            ActionParser parse;
        } kActions[] = {{"SET", ParseSETAction}, {"CAT", ParseCATAction}, {"CUT", ParseCUTAction},
                        {"DEL", ParseDELAction}, {"CPY", ParseCPYAction}};
        for (const auto& a : kActions)
            if (EqualNoCase(keyword, a.keyword)) {
                // A dropped action leaves LastAction null, so a later SKIP_WHEN cannot attach to
                // an older action.
                ctx_.LastAction = AttachAction(ctx_, a.parse(wizard, rest));
                if (ctx_.LastAction)
                    ctx_.LastAction->Line = linesBefore_ + reader_.LineNo;
                return;
            }
        if (!FieldLine(keyword, rest))
            Unknown(keyword, rest);
    }

    // A field keyword: its reader reads the block.  False for any other word.
    bool FieldLine(const std::string& keyword, const std::string& rest)
    {
        const FieldKeyword* kind = FindFieldKeyword(keyword, FieldGrammar::Wizard);
        if (!kind)
            return false;
        FieldHost* parent = GetWizardFieldParent(ctx_);
        // Before the first SECTION there is no parent; the field's block is skipped so its lines
        // are not read as keywords.
        if (!parent) {
            // No page yet: the line is reported and its block skipped.
            Unknown(keyword, rest);
            SkipFieldBlock(reader_);
            return true;
        }
        const bool column = ctx_.Table != nullptr;
        // The id text: a column's as written, a page field's made from its
        // variable.
        std::string id;
        // Only page fields of a kind that names a variable get a made id; columns keep their text
        // as written.
        const bool fromVariable = kind->namesVariable && !column;
        if (fromVariable)
            MakeWizardFieldId(id, rest, ctx_);
        std::unique_ptr<ConfigField> field = kind->Read(parent, fromVariable ? id : rest, reader_);
        if (!field)
            return true;
        field->Keyword = kind->keyword;
        const bool table = field->Type == CfgTabField && !column;
        // The raw pointer is used only for a page field, which the page's list owns after the
        // move.
        ConfigField* raw = field.get();
        const bool toPage = !ctx_.Table;
        AddWizardField(ctx_, std::move(field));
        // A table added to a page opens it, and the following field lines become its columns.
        if (table && toPage) {
            ctx_.Table = raw;
            reader_.LastTable = raw;
        }
        return true;
    }

    void Unknown(const std::string& keyword, const std::string& rest)
    {
        // Reports the reader's file position with the keyword and the rest of the line.
        std::fprintf(stderr, "[%ld] %s ?? %s\n", reader_.Source().Tell(), keyword.c_str(), rest.c_str());
    }

    DescReader& reader_;
    int linesBefore_;
    WizardContext ctx_;
};

}  // namespace

int ParseWizard(WizardDialog& wizard, const std::string& path, long bodyPos, const SymTab& strings)
{
    // The file is closed on every return.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) {
        // errno is read at once, before a hook can change it; an open failure goes to openFailed
        // and returns 0.
        const std::string error = std::strerror(errno);
        if (wizard.Hooks.openFailed)
            wizard.Hooks.openFailed(error);
        return 0;
    }
    DescReader reader;
    InitDescReader(reader, wizard.HexIds, wizard.FeatureWord, wizard.HwMask);
    reader.WizardKeywords = true;
    reader.File = file.get();
    reader.StrTab = strings;
    // The lines before the body count too: an action names its line of
    // the file.
    int linesBefore = 0;
    for (long at = 0; at < bodyPos; ++at) {
        const int c = std::getc(file.get());
        if (c == EOF)
            break;
        linesBefore += c == '\n';
    }
    // A failed seek calls the hide hook and still returns 1; only a failed open returns 0.
    if (!reader.Seek(bodyPos)) {
        if (wizard.Hooks.hide)
            wizard.Hooks.hide();
        return 1;
    }
    BodyParser(wizard, reader, linesBefore).Run();
    return 1;
}

#include "device/snmp.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <new>

#include "util/items.h"

// ---- Nodes -------------------------------------------------------------------

namespace {

// A free list of node-sized slots per thread, cut from chunks that are
// kept for the life of the program and reused by later trees.
union NodeSlot {
    NodeSlot* next;
    alignas(SNMPNode) unsigned char bytes[sizeof(SNMPNode)];
};

thread_local NodeSlot* tFreeSlots = nullptr;

NodeSlot* NewChunk()
{
    constexpr std::size_t kSlots = 512;
    static std::mutex mutex;
    static std::vector<std::unique_ptr<NodeSlot[]>> chunks;
    auto chunk = std::make_unique<NodeSlot[]>(kSlots);
    for (std::size_t i = 0; i + 1 < kSlots; ++i)
        chunk[i].next = &chunk[i + 1];
    chunk[kSlots - 1].next = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    chunks.push_back(std::move(chunk));
    return chunks.back().get();
}

}  // namespace

void* SNMPNode::operator new(std::size_t size)
{
    if (size != sizeof(SNMPNode))
        return ::operator new(size);
    if (!tFreeSlots)
        tFreeSlots = NewChunk();
    NodeSlot* slot = tFreeSlots;
    tFreeSlots = slot->next;
    return slot;
}

void SNMPNode::operator delete(void* p) noexcept
{
    if (!p)
        return;
    NodeSlot* slot = static_cast<NodeSlot*>(p);
    slot->next = tFreeSlots;
    tFreeSlots = slot;
}

SNMPNode::SNMPNode(const SNMPNode& other) : Value(other.Value), Type(other.Type)
{
    Subs.reserve(other.Subs.size());
    for (const Child& child : other.Subs)
        Subs.push_back({child.index, std::make_unique<SNMPNode>(*child.node)});
}

SNMPNode& SNMPNode::operator=(const SNMPNode& other)
{
    if (this != &other)
        *this = SNMPNode(other);
    return *this;
}

namespace {

auto LowerChild(const std::vector<SNMPNode::Child>& subs, std::uint16_t index)
{
    return std::lower_bound(subs.begin(), subs.end(), index,
                            [](const SNMPNode::Child& c, std::uint16_t i) { return c.index < i; });
}

}  // namespace

SNMPNode* SNMPNode::Sub(std::uint16_t index) const
{
    // Configurations mostly come in index order: try the last child first.
    if (!Subs.empty() && Subs.back().index <= index)
        return Subs.back().index == index ? Subs.back().node.get() : nullptr;
    auto it = LowerChild(Subs, index);
    return it != Subs.end() && it->index == index ? it->node.get() : nullptr;
}

SNMPNode& SNMPNode::SubCreate(std::uint16_t index)
{
    if (Subs.empty() || Subs.back().index < index) {
        Subs.push_back({index, std::make_unique<SNMPNode>()});
        return *Subs.back().node;
    }
    auto it = LowerChild(Subs, index);
    if (it == Subs.end() || it->index != index)
        it = Subs.insert(it, {index, std::make_unique<SNMPNode>()});
    return *it->node;
}

// ---- Ids ---------------------------------------------------------------------

int ReadSNMPid(std::string_view text, SNMPid& id, bool hex, int limit, int start)
{
    std::fill(id.begin() + start, id.end(), 0);
    limit = std::min(limit, SNMPidMax - start);
    std::size_t i = 0;
    while (i < text.size() && IsItemSpace(text[i]))
        ++i;
    const unsigned base = hex ? 16 : 10;
    int count = 0;
    for (;;) {
        unsigned long value = 0;
        for (; i < text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                digit = (c | 0x20) - 'a' + 10;
            else
                break;
            value = value * base + digit;
            if (value > SNMPWildcard)
                return -1;
        }
        if (count == limit)
            return -1;
        id[start + count++] = value == 0 ? SNMPWildcard : static_cast<std::uint16_t>(value);
        if (i < text.size() && (text[i] == '.' || text[i] == '-'))
            ++i;
        else
            return count;
    }
}

int SNMPidLength(const SNMPid& id)
{
    int n = 0;
    while (n < SNMPidMax && id[n] != 0)
        ++n;
    return n;
}

int CompareSNMPid(const SNMPid& a, const SNMPid& b)
{
    for (int i = 0; i < SNMPidMax; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            break;
    }
    return 0;
}

SNMPid MakeSNMPid(std::string_view dotted)
{
    SNMPid id{};
    if (ReadSNMPid(dotted, id, false) < 0)
        id.fill(0);
    return id;
}

// ---- Lookups and edits -------------------------------------------------------

SNMPNode& InitSNMPNode(SNMPNode& node)
{
    node = SNMPNode();
    return node;
}

SNMPNode* FindSNMPNode(const SNMPNode& node, const SNMPid& id)
{
    const SNMPNode* at = &node;
    for (int i = 0; i < SNMPidMax && id[i] != 0 && at; ++i)
        at = at->Sub(id[i]);
    return const_cast<SNMPNode*>(at);
}

SNMPNode& TraverseCreateSNMPTree(SNMPNode& node, const SNMPid& id)
{
    SNMPNode* at = &node;
    for (int i = 0; i < SNMPidMax && id[i] != 0; ++i) {
        SNMPNode* next = at->Sub(id[i]);
        at = next ? next : &at->SubCreate(id[i]);
    }
    return *at;
}

std::optional<std::string> GetSNMPValue(const SNMPNode& root, const SNMPid& id)
{
    const int length = SNMPidLength(id);
    const int wild = static_cast<int>(std::find(id.begin(), id.begin() + length, SNMPWildcard) - id.begin());
    if (wild == length) {
        const SNMPNode* node = FindSNMPNode(root, id);
        if (!node || !node->Value)
            return std::nullopt;
        return node->Value;
    }

    constexpr std::size_t kMaxJoined = 998;
    SNMPid head{}, rest{};
    std::copy(id.begin(), id.begin() + wild, head.begin());
    std::copy(id.begin() + wild + 1, id.begin() + length, rest.begin());
    std::string joined;
    const SNMPNode* base = FindSNMPNode(root, head);
    if (!base)
        return joined;
    for (const SNMPNode::Child& child : base->Subs) {
        const SNMPNode* node = FindSNMPNode(*child.node, rest);
        if (!node || !node->Value)
            continue;
        std::size_t added = node->Value->size() + (joined.empty() ? 0 : 1);
        if (joined.size() + added > kMaxJoined)
            continue;
        if (!joined.empty())
            joined.push_back(' ');
        joined += *node->Value;
    }
    return joined;
}

void PutSNMPTree(SNMPNode& root, const std::optional<std::string_view>& value, const SNMPid& id)
{
    SNMPNode& node = TraverseCreateSNMPTree(root, id);
    if (value)
        node.Value.emplace(*value);
    else
        node.Value.reset();
}

namespace {

// The number of rows 1..n that all exist at the start of a sorted child
// list: children 0..n-1 carry the indexes 1..n exactly.
int ContiguousRows(const SNMPNode& table)
{
    const auto& subs = table.Subs;
    std::size_t lo = 0, hi = subs.size();
    // subs[k].index >= k + 1 always holds (indexes are distinct and >= 1),
    // so "subs[k].index == k + 1" is true up to some k and false after it.
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (subs[mid].index == mid + 1)
            lo = mid + 1;
        else
            hi = mid;
    }
    return static_cast<int>(lo);
}

}  // namespace

int GetFreeSNMPTableRow(const SNMPNode& table)
{
    if (table.NSubs() < 2)
        return 1;
    return ContiguousRows(table) + 1;
}

std::unique_ptr<SNMPNode> DupSNMPTree(const SNMPNode& node)
{
    return std::make_unique<SNMPNode>(node);
}

void FreeSNMPTree(SNMPNode& node)
{
    InitSNMPNode(node);
}

// ---- Reading text ------------------------------------------------------------

void AddSNMPLine(SNMPNode& root, std::string_view line, bool hex)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::size_t i = 0;
    while (i < line.size() && IsItemSpace(line[i]))
        ++i;
    if (i == line.size())
        return;

    char close = ' ';
    eSNMPNode type = SNMPNodePlain;
    switch (line[i]) {
    case '(': close = ')'; type = SNMPNodeCell; break;
    case '<': close = '>'; type = SNMPNodeTable; break;
    case '{': close = '}'; break;
    default: break;
    }
    const bool bracketed = close != ' ';
    const std::size_t idStart = bracketed ? i + 1 : i;
    const std::size_t closeAt = line.find(close, idStart);
    const std::size_t idEnd = closeAt == std::string_view::npos ? line.size() : closeAt;

    SNMPid id{};
    int count = ReadSNMPid(line.substr(idStart, idEnd - idStart), id, hex, bracketed ? SNMPidMax - 1 : SNMPidMax);
    if (count < 0)
        return;

    if (hex && count == 2) {
        // A hexadecimal table cell carries no row number: it belongs to the
        // last row of the table, or starts a new one when that row already
        // has the cell.
        const std::uint16_t table = id[0], cell = id[1];
        int row = 1;
        if (const SNMPNode* t = root.Sub(table)) {
            row = std::max(1, ContiguousRows(*t));
            const SNMPNode* r = t->Sub(static_cast<std::uint16_t>(row));
            if (r && r->Sub(cell))
                ++row;
        }
        if (row >= SNMPWildcard)
            return;
        id[1] = static_cast<std::uint16_t>(row);
        id[2] = cell;
        type = SNMPNodeCell;
    }

    SNMPNode& node = TraverseCreateSNMPTree(root, id);
    if (closeAt != std::string_view::npos) {
        std::size_t eq = line.find('=', closeAt);
        if (eq != std::string_view::npos) {
            std::size_t v = eq + 1;
            while (v < line.size() && IsItemSpace(line[v]))
                ++v;
            node.Value.emplace(line.substr(v));
        }
    }
    node.Type = type;
}

void ParseSNMPText(std::string_view text, SNMPNode& root, bool hex)
{
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) {
            AddSNMPLine(root, text, hex);
            return;
        }
        AddSNMPLine(root, text.substr(0, nl), hex);
        text.remove_prefix(nl + 1);
    }
}

void ReadSNMPFile(std::FILE* file, SNMPNode& root, bool hex)
{
    std::string line;
    while (ReadLine(file, line))
        AddSNMPLine(root, line, hex);
}

// ---- Writing text ------------------------------------------------------------

namespace {

class TreeWriter {
public:
    TreeWriter(std::string& out, std::string_view lineEnd, bool hex) : out_(out), lineEnd_(lineEnd), hex_(hex) {}

    void Write(const SNMPNode& root)
    {
        std::string path;
        for (const auto& child : root.Subs)
            if (!hex_ || child.node->Type != SNMPNodeTable)
                Node(*child.node, 0, child.index, path);
        if (hex_)
            for (const auto& child : root.Subs)
                if (child.node->Type == SNMPNodeTable)
                    Node(*child.node, 0, child.index, path);
    }

private:
    void Node(const SNMPNode& node, int depth, std::uint16_t index, std::string& path)
    {
        const std::size_t parentLength = path.size();
        AppendComponent(path, depth, index);

        if (node.Value) {
            AppendLabel(node, depth, path);
            out_ += " = ";
            AppendValue(*node.Value);
            out_ += lineEnd_;
        } else if (node.Type == SNMPNodeCell) {
            AppendLabel(node, depth, path);
            out_ += lineEnd_;
        }
        for (const auto& child : node.Subs) {
            if (node.Type == SNMPNodeTable) {
                AppendLabel(node, depth, path);
                out_ += lineEnd_;
            }
            Node(*child.node, depth + 1, child.index, path);
        }
        path.resize(parentLength);
    }

    // The label: depth blanks, then the id in its brackets.
    void AppendLabel(const SNMPNode& node, int depth, const std::string& path)
    {
        out_.append(static_cast<std::size_t>(depth), ' ');
        if (node.Type == SNMPNodeTable) {
            out_ += '<';
            out_ += path;
            out_ += '>';
        } else if (node.Type == SNMPNodeCell && !hex_) {
            out_ += '(';
            out_ += path;
            out_ += ')';
        } else {
            out_ += path;
        }
    }

    void AppendComponent(std::string& path, int depth, std::uint16_t index)
    {
        char buffer[8];
        if (!hex_) {
            if (!path.empty())
                path += '.';
            auto result = std::to_chars(buffer, buffer + sizeof buffer, index);
            path.append(buffer, result.ptr);
        } else if (depth != 1) {
            // The row number of a hexadecimal table cell is not written.
            const bool first = path.empty();
            if (!first)
                path += '-';
            auto result = std::to_chars(buffer, buffer + sizeof buffer, index, 16);
            const std::size_t width = first ? 4 : 2;
            const std::size_t digits = static_cast<std::size_t>(result.ptr - buffer);
            if (digits < width)
                path.append(width - digits, '0');
            path.append(buffer, result.ptr);
        }
    }

    // A value never breaks its line: carriage returns and newlines in it are
    // left out.
    void AppendValue(const std::string& value)
    {
        auto breaks = [](char c) { return c == '\r' || c == '\n'; };
        if (std::none_of(value.begin(), value.end(), breaks)) {
            out_ += value;
            return;
        }
        for (char c : value)
            if (!breaks(c))
                out_ += c;
    }

    std::string& out_;
    std::string_view lineEnd_;
    bool hex_;
};

}  // namespace

void SNMPTreeToString(std::string& out, const SNMPNode& root, std::string_view lineEnd, bool hex)
{
    TreeWriter(out, lineEnd, hex).Write(root);
}

bool WriteSNMPTree(std::FILE* file, const SNMPNode& root, std::string_view lineEnd, bool hex)
{
    std::string text;
    SNMPTreeToString(text, root, lineEnd, hex);
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

void PrintSNMPid(const SNMPid& id)
{
    for (int i = 0; i < SNMPidMax && id[i] != 0; ++i)
        std::printf(i ? ".%u" : "%u", id[i] == SNMPWildcard ? 0u : id[i]);
}

void PrintSNMPTree(const SNMPNode& root)
{
    std::string text;
    SNMPTreeToString(text, root, "\n", false);
    std::fputs(text.c_str(), stdout);
}

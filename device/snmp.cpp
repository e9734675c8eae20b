#include "device/snmp.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <new>

#include <sanitizer/asan_interface.h>

#include "util/items.h"
#include "util/linesource.h"

// ---- Nodes -------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define ORTEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORTEL_ASAN 1
#endif
#endif

namespace {

#ifdef ORTEL_ASAN
constexpr bool kAsan = true;
#else
constexpr bool kAsan = false;
#endif

// Nodes come from chunks of node-sized slots; a freed node's slot goes on a
// free list for the next tree.  A configuration has thousands of nodes, and
// reused slots spare the allocator and the page faults of every new tree.
//
// Trees may still be freed by the destructors of other files' statics at
// exit, so the chunks go back only when both the pool's own static has been
// destroyed and no node is left.  The state is plain data: it is never
// destroyed itself.
//
// Under AddressSanitizer a free slot is poisoned, so a node used after it
// was freed is reported; slots are then reused in the order they were freed
// (not the last one first), so a freed node stays poisoned as long as
// possible.
union NodeSlot {
    NodeSlot* next;
    alignas(SNMPNode) unsigned char bytes[sizeof(SNMPNode)];
};

struct NodeChunk {
    static constexpr std::size_t kSlots = 512;
    NodeChunk* next;
    NodeSlot slots[kSlots];
};

struct NodePool {
    NodeChunk* chunks;
    NodeSlot* head;  // the free list: taken from head, freed at tail
    NodeSlot* tail;
    std::size_t live;
    bool closed;  // the program's statics are being destroyed
};

NodePool g_nodes;  // zero-initialised, never destroyed

void ReleaseChunks()
{
    while (NodeChunk* chunk = g_nodes.chunks) {
        g_nodes.chunks = chunk->next;
        ASAN_UNPOISON_MEMORY_REGION(chunk, sizeof *chunk);
        ::operator delete(chunk);
    }
    g_nodes.head = g_nodes.tail = nullptr;
}

struct NodePoolCloser {
    ~NodePoolCloser()
    {
        g_nodes.closed = true;
        if (g_nodes.live == 0)
            ReleaseChunks();
    }
} g_nodePoolCloser;

void FreeSlot(NodeSlot* slot)
{
    if constexpr (kAsan) {
        slot->next = nullptr;
        if (g_nodes.tail) {
            ASAN_UNPOISON_MEMORY_REGION(g_nodes.tail, sizeof *g_nodes.tail);
            g_nodes.tail->next = slot;
            ASAN_POISON_MEMORY_REGION(g_nodes.tail, sizeof *g_nodes.tail);
        } else {
            g_nodes.head = slot;
        }
        g_nodes.tail = slot;
    } else {
        slot->next = g_nodes.head;
        g_nodes.head = slot;
    }
    ASAN_POISON_MEMORY_REGION(slot, sizeof *slot);
}

void AddChunk()
{
    auto* chunk = static_cast<NodeChunk*>(::operator new(sizeof(NodeChunk)));
    chunk->next = g_nodes.chunks;
    g_nodes.chunks = chunk;
    // Handed out in the order of their addresses: the free list takes from
    // its head, which is the last slot freed here, or under AddressSanitizer
    // the first.
    if constexpr (kAsan) {
        for (NodeSlot& slot : chunk->slots)
            FreeSlot(&slot);
    } else {
        for (std::size_t i = NodeChunk::kSlots; i-- > 0;)
            FreeSlot(&chunk->slots[i]);
    }
}

}  // namespace

void* SNMPNode::operator new(std::size_t size)
{
    if (size != sizeof(SNMPNode))
        return ::operator new(size);
    if (!g_nodes.head)
        AddChunk();
    NodeSlot* slot = g_nodes.head;
    ASAN_UNPOISON_MEMORY_REGION(slot, sizeof *slot);
    g_nodes.head = slot->next;
    if (!g_nodes.head)
        g_nodes.tail = nullptr;
    ++g_nodes.live;
    return slot;
}

void SNMPNode::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (size != sizeof(SNMPNode)) {
        ::operator delete(p);
        return;
    }
    FreeSlot(static_cast<NodeSlot*>(p));
    if (--g_nodes.live == 0 && g_nodes.closed)
        ReleaseChunks();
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

namespace {

// The child at index, created when missing.  Texts mostly come in index
// order: a new child goes behind the last one, or the last one is wanted.
inline SNMPNode& ChildCreate(SNMPNode& node, std::uint16_t index)
{
    if (node.Subs.empty() || node.Subs.back().index < index) {
        node.Subs.push_back({index, std::make_unique<SNMPNode>()});
        return *node.Subs.back().node;
    }
    if (node.Subs.back().index == index)
        return *node.Subs.back().node;
    return node.SubCreate(index);
}

}  // namespace

// ---- Ids ---------------------------------------------------------------------

namespace {

// The value of each character as a hexadecimal digit, 255 for characters
// that are none; the decimal digits are the ones below 10.
constexpr auto kDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(255);
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = values[c - 'a' + 'A'] = static_cast<std::uint8_t>(c - 'a' + 10);
    return values;
}();

// Reads the components of an id from cursor on into out[0..], at most limit
// of them, and leaves cursor behind the last character of the id.  Returns
// the number of components, or -1 as ReadSNMPid does.
template <bool Hex>
inline int ReadIdComponents(const char*& cursor, const char* end, std::uint16_t* out, int limit)
{
    const char* p = cursor;
    while (p != end && IsItemSpace(*p))
        ++p;
    int count = 0;
    for (;;) {
        unsigned value = 0;
        for (; p != end; ++p) {
            const unsigned digit = kDigitValues[static_cast<unsigned char>(*p)];
            if (digit >= (Hex ? 16u : 10u))
                break;
            value = value * (Hex ? 16 : 10) + digit;
            if (value > SNMPWildcard)
                return -1;
        }
        if (count == limit)
            return -1;
        out[count++] = value == 0 ? SNMPWildcard : static_cast<std::uint16_t>(value);
        if (p != end && (*p == '.' || *p == '-')) {
            ++p;
        } else {
            cursor = p;
            return count;
        }
    }
}

}  // namespace

int ReadSNMPid(std::string_view text, SNMPid& id, bool hex, int limit, int start)
{
    std::fill(id.begin() + start, id.end(), 0);
    limit = std::min(limit, SNMPidMax - start);
    const char* p = text.data();
    const char* end = p + text.size();
    std::uint16_t* out = id.data() + start;
    return hex ? ReadIdComponents<true>(p, end, out, limit) : ReadIdComponents<false>(p, end, out, limit);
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

static SNMPNode& InitSNMPNode(SNMPNode& node)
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
    for (int i = 0; i < SNMPidMax && id[i] != 0; ++i)
        at = &ChildCreate(*at, id[i]);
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
inline int ContiguousRows(const SNMPNode& table)
{
    const auto& subs = table.Subs;
    // Mostly no row is missing: the first is 1 and the last the count.
    if (subs.empty())
        return 0;
    if (subs.front().index == 1 && subs.back().index == subs.size())
        return static_cast<int>(subs.size());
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

bool RemoveSNMPTableRow(SNMPNode& table, int row)
{
    auto& subs = table.Subs;
    auto it = std::find_if(subs.begin(), subs.end(), [&](const SNMPNode::Child& c) { return c.index == row; });
    if (row < 1 || row >= SNMPWildcard || it == subs.end())
        return false;
    it = subs.erase(it);
    // The children stay sorted: each later index drops by one and they were
    // distinct and above row.  Component 0 (the wildcard) is no row.
    for (; it != subs.end(); ++it)
        if (it->index != SNMPWildcard)
            --it->index;
    return true;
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

namespace {

// The first c in [p, end), or nullptr.  What is looked for in a line mostly
// comes within a character or two, where a plain loop beats memchr.
inline const char* FindChar(const char* p, const char* end, char c)
{
    while (p != end && *p != c)
        ++p;
    return p != end ? p : nullptr;
}

// Before a node gets its first child: the rows of a table mostly have the
// same cells, so the node takes room for as many children as the sibling
// before it holds, rounded up to a power of two as the vector would grow to
// anyway, and at most 64.  That spares the reallocations of growing one
// child at a time; when the node ends up with at least as many children its
// room is the same as without.
void ReserveLikeSibling(const SNMPNode& parent, SNMPNode& node)
{
    constexpr std::size_t kMaxReserve = 64;
    const auto& siblings = parent.Subs;
    if (siblings.size() < 2 || siblings.back().node.get() != &node)
        return;
    const std::size_t n = siblings[siblings.size() - 2].node->Subs.size();
    if (n > 1)
        node.Subs.reserve(std::min(std::bit_ceil(n), kMaxReserve));
}

// Adds lines to a tree.  Consecutive lines mostly share all but the last
// components of their ids, so the reader keeps the path of the previous id
// and goes on from the deepest node the next id has in common with it
// instead of from the root.  The nodes of that path stay put while lines are
// added: nothing is removed from the tree, and children are held by pointer.
template <bool Hex>
class TextReader {
public:
    explicit TextReader(SNMPNode& root) : root_(root) { path_[0] = &root; }

    // Inlined into the loops that feed it: a call for every line shows.
    [[gnu::always_inline]] inline void Add(std::string_view line);

private:
    // The node at id[0..length), created when missing.
    SNMPNode& Walk(const std::uint16_t* id, int length);

    SNMPNode& root_;
    int pathLength_ = 0;
    std::uint16_t pathId_[SNMPidMax];  // the id of the path
    SNMPNode* path_[SNMPidMax + 1];    // path_[k]: the node at pathId_[0..k)
};

template <bool Hex>
SNMPNode& TextReader<Hex>::Walk(const std::uint16_t* id, int length)
{
    const int shared = std::min(length, pathLength_);
    int common = 0;
    while (common < shared && id[common] == pathId_[common])
        ++common;
    SNMPNode* at = path_[common];
    if (common == length)
        return *at;  // a node on the path: the deeper part stays valid
    for (int k = common; k < length; ++k) {
        if (k > 0 && at->Subs.empty())
            ReserveLikeSibling(*path_[k - 1], *at);
        at = &ChildCreate(*at, id[k]);
        pathId_[k] = id[k];
        path_[k + 1] = at;
    }
    pathLength_ = length;
    return *at;
}

template <bool Hex>
void TextReader<Hex>::Add(std::string_view line)
{
    const char* p = line.data();
    const char* end = p + line.size();
    if (p != end && end[-1] == '\r')
        --end;
    while (p != end && IsItemSpace(*p))
        ++p;
    if (p == end)
        return;

    char close = ' ';
    eSNMPNode type = SNMPNodePlain;
    switch (*p) {
    case '(': close = ')'; type = SNMPNodeCell; break;
    case '<': close = '>'; type = SNMPNodeTable; break;
    case '{': close = '}'; break;
    default: break;
    }
    const bool bracketed = close != ' ';
    if (bracketed)
        ++p;

    // The id stops at its closing character (a blank for a bare id) or
    // earlier, at the first character that belongs to no id.
    std::uint16_t id[SNMPidMax];
    int count = ReadIdComponents<Hex>(p, end, id, bracketed ? SNMPidMax - 1 : SNMPidMax);
    if (count < 0)
        return;
    const char* closeAt = FindChar(p, end, close);

    if (Hex && count == 2) {
        // A hexadecimal table cell carries no row number: it belongs to the
        // last row of the table, or starts a new one when that row already
        // has the cell.
        const std::uint16_t table = id[0], cell = id[1];
        int row = 1;
        const SNMPNode* t = pathLength_ > 0 && pathId_[0] == table ? path_[1] : root_.Sub(table);
        if (t) {
            row = std::max(1, ContiguousRows(*t));
            const SNMPNode* r = pathLength_ > 1 && t == path_[1] && pathId_[1] == row
                                    ? path_[2]
                                    : t->Sub(static_cast<std::uint16_t>(row));
            // The cells of a row mostly come in order: a cell behind the
            // last one is new.
            if (r && !r->Subs.empty() && r->Subs.back().index >= cell && r->Sub(cell))
                ++row;
        }
        if (row >= SNMPWildcard)
            return;
        id[1] = static_cast<std::uint16_t>(row);
        id[2] = cell;
        count = 3;
        type = SNMPNodeCell;
    }

    SNMPNode& node = Walk(id, count);
    if (closeAt) {
        const char* eq = FindChar(closeAt, end, '=');
        if (eq) {
            const char* v = eq + 1;
            while (v != end && IsItemSpace(*v))
                ++v;
            node.Value.emplace(v, static_cast<std::size_t>(end - v));
        }
    }
    node.Type = type;
}

template <bool Hex>
void AddLines(std::string_view text, SNMPNode& root)
{
    TextReader<Hex> reader(root);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!nl) {
            reader.Add(std::string_view(p, static_cast<std::size_t>(end - p)));
            return;
        }
        reader.Add(std::string_view(p, static_cast<std::size_t>(nl - p)));
        p = nl + 1;
    }
}

template <bool Hex>
void AddLines(LineSource& source, SNMPNode& root)
{
    TextReader<Hex> reader(root);
    std::string_view line;
    while (source.Next(line))
        reader.Add(line);
}

}  // namespace

void AddSNMPLine(SNMPNode& root, std::string_view line, bool hex)
{
    if (hex)
        TextReader<true>(root).Add(line);
    else
        TextReader<false>(root).Add(line);
}

void ParseSNMPText(std::string_view text, SNMPNode& root, bool hex)
{
    if (hex)
        AddLines<true>(text, root);
    else
        AddLines<false>(text, root);
}

void ReadSNMPLines(LineSource& source, SNMPNode& root, bool hex)
{
    if (hex)
        AddLines<true>(source, root);
    else
        AddLines<false>(source, root);
}

void ReadSNMPFile(std::FILE* file, SNMPNode& root, bool hex)
{
    LineSource source(file);
    ReadSNMPLines(source, root, hex);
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

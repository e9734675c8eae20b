#pragma once
// The value tree of a device configuration and its text form.
//
// A configuration is a tree of values addressed by numeric ids of up to 32
// components.  Its text form, one value a line, is what a device answers to
// readconfig, the body of writeconfig and the body of a saved file:
//
//     id = value        plain entry
//     <id>              table (written once before each of its rows)
//     (id) = value      table cell (decimal form)
//
// Ids are written in decimal ("1.2.11.3") or, for some device types, in
// hexadecimal ("0012-01"), where the row number of a table cell is not
// written and is found again on reading.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LineSource;

constexpr int SNMPidMax = 32;
// Component 0 in a text is stored as 65535, which is also the wildcard of
// GetSNMPValue.
constexpr std::uint16_t SNMPWildcard = 65535;

// An id ends at its first component 0, or after 32 components.
using SNMPid = std::array<std::uint16_t, SNMPidMax>;

enum eSNMPNode {
    SNMPNodePlain = 0,  // id = value
    SNMPNodeTable = 1,  // <id>
    SNMPNodeCell = 2,   // (id) = value
};

// One node of the value tree.  Children are kept sorted by index and stored
// sparsely, so a large component costs one entry, not a slot per index.
struct SNMPNode {
    struct Child {
        std::uint16_t index;
        std::unique_ptr<SNMPNode> node;
    };

    std::optional<std::string> Value;
    eSNMPNode Type = SNMPNodePlain;
    std::vector<Child> Subs;

    SNMPNode() = default;
    SNMPNode(const SNMPNode& other);             // deep copy
    SNMPNode& operator=(const SNMPNode& other);  // deep copy
    SNMPNode(SNMPNode&&) noexcept = default;
    SNMPNode& operator=(SNMPNode&&) noexcept = default;

    // Nodes come from a pool: a configuration has thousands of them.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // The highest child index plus one; 0 without children.
    int NSubs() const { return Subs.empty() ? 0 : Subs.back().index + 1; }
    // The child at index, or nullptr.
    SNMPNode* Sub(std::uint16_t index) const;
    // The child at index, created cleared when missing.
    SNMPNode& SubCreate(std::uint16_t index);
};

// Reads an id text into id[start..], at most limit components.  Returns the
// number of components read, or -1 when the text has more components than
// the limit allows or a component above 65535.
int ReadSNMPid(std::string_view text, SNMPid& id, bool hex, int limit = SNMPidMax, int start = 0);
int SNMPidLength(const SNMPid& id);
int CompareSNMPid(const SNMPid& a, const SNMPid& b);
// Parses a dotted decimal id; for code and tests.
SNMPid MakeSNMPid(std::string_view dotted);

SNMPNode* FindSNMPNode(const SNMPNode& node, const SNMPid& id);
SNMPNode& TraverseCreateSNMPTree(SNMPNode& node, const SNMPid& id);
// The value at id.  With a wildcard component: the values below every child
// of the node before the wildcard, joined by single blanks (at most 998
// characters; empty when none).
std::optional<std::string> GetSNMPValue(const SNMPNode& root, const SNMPid& id);
// Stores a copy of value at id; without a value the node keeps none.
void PutSNMPTree(SNMPNode& root, const std::optional<std::string_view>& value, const SNMPid& id);
// The smallest free row number of a table, from 1 upward.
int GetFreeSNMPTableRow(const SNMPNode& table);
// Removes row (a child of a table node) with everything below it; every
// later row moves down one number.  False when there is no such row.
bool RemoveSNMPTableRow(SNMPNode& table, int row);
std::unique_ptr<SNMPNode> DupSNMPTree(const SNMPNode& node);
// Frees everything below and in a node; the node itself stays, cleared.
void FreeSNMPTree(SNMPNode& node);

// Adds one line of configuration text.  A line whose id is beyond the
// limits is skipped whole.
void AddSNMPLine(SNMPNode& root, std::string_view line, bool hex);
// Adds every line of a text (lines end at a newline).
void ParseSNMPText(std::string_view text, SNMPNode& root, bool hex);
// Adds every remaining line of a source, each whole however long, as the
// source hands it out (without the carriage return before its newline).
void ReadSNMPLines(LineSource& source, SNMPNode& root, bool hex);
// Adds every remaining line of an open file, read through a LineSource.
void ReadSNMPFile(std::FILE* file, SNMPNode& root, bool hex);

// Appends the text form of the tree.  Carriage returns and newlines inside
// values are left out, so a value can never become further lines.
void SNMPTreeToString(std::string& out, const SNMPNode& root, std::string_view lineEnd, bool hex);
// Writes the text form of the tree; false when a write failed.
bool WriteSNMPTree(std::FILE* file, const SNMPNode& root, std::string_view lineEnd, bool hex);

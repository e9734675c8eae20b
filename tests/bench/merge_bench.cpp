// Joining and splitting merged table rows beside a map by name and part
// number doing the same work, in one run.  The table holds one 64 KiB value
// stored in 32-character parts (2,048 part rows) between 1,000 plain rows;
// the rows are joined into one value and split into parts again.
// Usage: merge_bench [--plain N] [--bytes N] [--rounds R] [--max-ratio X]
// Prints the best of R rounds of each (processor time, wall time beside)
// and the ratio; with --max-ratio the exit status is 1 when the ratio is
// above X.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config/fields/mergerows.h"
#include "device/snmp.h"
#include "tests/bench/cpu_clock.h"

namespace {

constexpr int kPartLen = 32;

struct StoredRow {
    std::string name;
    std::string value;
};

// The rows as the device stores them: two parts, then a plain row, while
// both last.
std::vector<StoredRow> Stored(int plain, int bytes)
{
    std::string big;
    for (int i = 0; static_cast<int>(big.size()) < bytes; ++i)
        big += static_cast<char>('a' + i % 26);
    big.resize(static_cast<std::size_t>(bytes));
    std::vector<StoredRow> rows;
    const int parts = (bytes + kPartLen - 1) / kPartLen;
    int p = 0, q = 0;
    while (p < parts || q < plain) {
        for (int k = 0; k < 2 && p < parts; ++k, ++p)
            rows.push_back({"big#" + std::to_string(p), big.substr(static_cast<std::size_t>(p) * kPartLen, kPartLen)});
        if (q < plain) {
            rows.push_back({"row" + std::to_string(q), "value " + std::to_string(q)});
            ++q;
        }
    }
    return rows;
}

SNMPNode Tree(const std::vector<StoredRow>& rows)
{
    SNMPNode table;
    table.Type = SNMPNodeTable;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SNMPNode& row = table.SubCreate(static_cast<std::uint16_t>(i + 1));
        SNMPNode& name = row.SubCreate(1);
        name.Value = rows[i].name;
        name.Type = SNMPNodeCell;
        SNMPNode& value = row.SubCreate(2);
        value.Value = rows[i].value;
        value.Type = SNMPNodeCell;
    }
    return table;
}

// The yardstick: every part row goes into a map by base name and part
// number, each base's parts are appended in order, and a long value is cut
// into parts again.
std::size_t MapJoinSplit(const std::vector<StoredRow>& rows)
{
    std::map<std::pair<std::string, long>, std::string> parts;
    std::vector<StoredRow> plain;
    for (const StoredRow& r : rows) {
        const std::size_t at = r.name.rfind('#');
        if (at == std::string::npos) {
            plain.push_back(r);
            continue;
        }
        parts.emplace(std::make_pair(r.name.substr(0, at), std::strtol(r.name.c_str() + at + 1, nullptr, 10)),
                      r.value);
    }
    std::vector<StoredRow> joined = plain;
    for (auto it = parts.begin(); it != parts.end();) {
        StoredRow row{it->first.first, {}};
        for (; it != parts.end() && it->first.first == row.name; ++it)
            row.value += it->second;
        joined.push_back(std::move(row));
    }
    std::map<std::pair<std::string, long>, std::string> split;
    for (const StoredRow& r : joined) {
        if (r.value.size() <= kPartLen) {
            split.emplace(std::make_pair(r.name, -1L), r.value);
            continue;
        }
        for (std::size_t off = 0, n = 0; off < r.value.size(); off += kPartLen, ++n)
            split.emplace(std::make_pair(r.name, static_cast<long>(n)), r.value.substr(off, kPartLen));
    }
    return split.size();
}

std::size_t TreeJoinSplit(SNMPNode& table)
{
    JoinMergedRows(table, 2, '#');
    SplitMergedRows(table, 2, kPartLen, '#', "");
    return table.Subs.size();
}

}  // namespace

int main(int argc, char** argv)
{
    int plain = 1000, bytes = 65536, rounds = 5;
    double maxRatio = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--plain"))
            plain = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--bytes"))
            bytes = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--max-ratio"))
            maxRatio = std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: merge_bench [--plain N] [--bytes N] [--rounds R] [--max-ratio X]\n");
            return 2;
        }
    }
    const std::vector<StoredRow> rows = Stored(plain, bytes);
    const SNMPNode stored = Tree(rows);
    // The least processor time of the rounds counts.
    cpuclock::Series tree, map;
    std::size_t treeRows = 0, mapRows = 0;
    for (int r = 0; r < rounds; ++r) {
        // Each side starts from its own copy of the stored rows.
        SNMPNode table = stored;
        const cpuclock::Stopwatch treeWatch;
        treeRows = TreeJoinSplit(table);
        tree.Add(treeWatch.Stop());

        const std::vector<StoredRow> copy = rows;
        const cpuclock::Stopwatch mapWatch;
        mapRows = MapJoinSplit(copy);
        map.Add(mapWatch.Stop());
    }
    if (treeRows != mapRows) {
        std::fprintf(stderr, "merge_bench: the table has %zu rows after the round, the map %zu\n", treeRows, mapRows);
        return 1;
    }
    const double bestTree = cpuclock::Least(tree.cpu), bestMap = cpuclock::Least(map.cpu);
    const double ratio = bestMap > 0 ? bestTree / bestMap : 0;
    std::printf("join and split, %zu stored rows (%d plain, %d bytes in %d-character parts): table %8.3f ms "
                "(%.3f ms wall)   map by name and part: %8.3f ms (%.3f ms wall)   processor time ratio %.2f\n",
                rows.size(), plain, bytes, kPartLen, bestTree, cpuclock::Least(tree.wall), bestMap,
                cpuclock::Least(map.wall), ratio);
    return maxRatio > 0 && ratio > maxRatio ? 1 : 0;
}

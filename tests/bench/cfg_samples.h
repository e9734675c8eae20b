#pragma once
// Configuration texts for benchmarks and memory checks.
#include <cstdio>
#include <string>

constexpr std::size_t kSampleConfigSize = 128 * 1024;

// A configuration as a device writes it: plain entries of a few sections
// and some tables, about 128 KiB.
inline std::string MakeSampleConfig()
{
    std::string text;
    int section = 1;
    while (text.size() < kSampleConfigSize) {
        for (int entry = 1; entry <= 40 && text.size() < kSampleConfigSize; ++entry)
            text += "  1." + std::to_string(section) + "." + std::to_string(entry) + " = value-" +
                    std::to_string(entry * 37) + "\r\n";
        std::string table = "2." + std::to_string(section) + ".1";
        for (int row = 1; row <= 20 && text.size() < kSampleConfigSize; ++row) {
            text += "  <" + table + ">\r\n";
            for (int cell = 1; cell <= 4; ++cell)
                text += "    (" + table + "." + std::to_string(row) + "." + std::to_string(cell) + ") = cell " +
                        std::to_string(row * cell) + "\r\n";
        }
        ++section;
    }
    return text;
}

inline std::string MakeSampleHexTable(int rows)
{
    std::string text;
    char line[64];
    for (int row = 1; row <= rows; ++row) {
        text += "<0012>\r\n";
        for (int cell = 1; cell <= 3; ++cell) {
            std::snprintf(line, sizeof line, "  0012-%02x = r%dc%d\r\n", cell, row, cell);
            text += line;
        }
    }
    return text;
}

// A hostile text: many ids whose second component is 0, which is stored as
// 65535.
inline std::string MakeHostileConfig()
{
    std::string text;
    for (int n = 1; text.size() < kSampleConfigSize && n < 65535; ++n)
        text += std::to_string(n) + ".0 = x\n";
    return text;
}

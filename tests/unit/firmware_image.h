// Firmware image files for tests: a valid 128-byte header (check word, kind,
// date, version, device type patterns) and filler behind it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace testimage {

// Describes one image; patterns are packed in order and cut off where they no longer fit.
struct Spec {
    std::size_t size = 4096;                   // the whole file, header included
    std::vector<std::string> patterns = {"SIMROUTER_100"};
    std::string date = "01062024";             // DDMMYYYY
    std::string version = "3.50";
    char kind = 'F';
    unsigned seed = 1;
};

inline std::string Make(const Spec& spec)
{
    // Images are at least 128 bytes. Bytes from index 2 on come from a generator seeded by seed,
    // so the same spec always gives the same bytes.
    std::string image(std::max<std::size_t>(spec.size, 128), '\0');
    std::mt19937 gen(spec.seed);
    for (std::size_t i = 2; i < image.size(); ++i)
        image[i] = static_cast<char>(gen());
    // Zeroing bytes 84..124 ends each pattern with a zero byte and clears the unused room behind
    // them.
    std::fill(image.begin() + 84, image.begin() + 125, '\0');
    image[65] = spec.kind;
    std::memcpy(&image[69], spec.date.data(), std::min<std::size_t>(spec.date.size(), 8));
    std::memcpy(&image[80], spec.version.data(), std::min<std::size_t>(spec.version.size(), 4));
    std::size_t at = 84;
    for (const std::string& p : spec.patterns) {
        // A pattern is written only if it ends before byte 125, and the loop stops at the first
        // one that does not fit.
        if (at + p.size() >= 125)
            break;
        std::memcpy(&image[at], p.data(), p.size());
        at += p.size() + 1;
    }
    unsigned sum = 0;
    for (std::size_t i = 2; i < 128; ++i)
        sum += static_cast<unsigned char>(image[i]);
    // For example, a byte sum of 0x1234 over bytes 2..127 gives the word 0xEDCB, stored high byte
    // first (0xED, 0xCB).
    unsigned word = (0xFFFFu - sum) & 0xFFFFu;
    image[0] = static_cast<char>(word >> 8);
    image[1] = static_cast<char>(word & 0xff);
    return image;
}

inline void Write(const std::string& path, const std::string& data)
{
    // Binary mode with truncation writes the bytes unchanged over any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

}  // namespace testimage

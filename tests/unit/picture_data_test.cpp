// The built-in pictures: every number has the kind and size the program's
// widgets expect, and the XPM and XBM data are well formed.

#include "util/picture_data.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class Kind { None, Xpm, Xbm };

struct Expected {
    int first;
    int last;
    Kind kind;
    int width;
    int height;
};

// The picture table as the rest of the program relies on it.
const Expected kExpected[] = {
    {0, 2, Kind::Xpm, 20, 20},       // new, search, delete
    {3, 3, Kind::Xbm, 20, 20},       // delete, insensitive
    {4, 4, Kind::Xpm, 20, 20},       // check
    {5, 5, Kind::Xbm, 20, 20},
    {6, 7, Kind::Xpm, 20, 20},       // check all, configure
    {8, 8, Kind::Xbm, 20, 20},
    {9, 9, Kind::Xpm, 20, 20},       // assistant
    {10, 10, Kind::Xbm, 20, 20},
    {11, 11, Kind::Xpm, 19, 20},     // monitor
    {12, 12, Kind::Xbm, 19, 20},
    {13, 13, Kind::Xpm, 20, 20},     // save configuration
    {14, 14, Kind::Xbm, 20, 20},
    {15, 15, Kind::Xpm, 20, 20},     // restore configuration
    {16, 16, Kind::Xbm, 20, 20},
    {17, 17, Kind::Xpm, 20, 20},     // firmware upload
    {18, 18, Kind::Xbm, 20, 20},
    {19, 20, Kind::Xpm, 20, 20},     // options, help
    {21, 21, Kind::Xpm, 32, 32},     // error
    {22, 22, Kind::Xpm, 39, 34},     // warning
    {23, 23, Kind::Xbm, 158, 54},    // logo
    {24, 24, Kind::Xbm, 60, 19},     // small logo
    {25, 25, Kind::Xpm, 118, 226},   // wizard image
    {26, 26, Kind::Xpm, 77, 122},    // about logo
    {27, 27, Kind::Xpm, 66, 50},     // print logo
    {28, 30, Kind::Xbm, 9, 9},       // help bullets
    {31, 31, Kind::Xpm, 33, 32},     // password
    {32, 32, Kind::Xpm, 31, 28},     // clock
    {33, 39, Kind::Xpm, 32, 32},     // question, page symbols, info
    {40, 41, Kind::Xpm, 16, 13},     // group tree
    {42, 65, Kind::Xpm, 32, 32},     // wait animation
    {66, 67, Kind::Xpm, 32, 32},     // upload animation
    {68, 83, Kind::Xpm, 32, 32},     // transfer animation
    {84, 87, Kind::Xpm, 20, 20},     // small device icons
    {88, 88, Kind::Xpm, 19, 19},
    {89, 89, Kind::Xpm, 20, 19},
    {90, 90, Kind::Xpm, 20, 20},
    {91, 97, Kind::None, 20, 20},
    {98, 98, Kind::Xpm, 64, 64},     // large device icons
    {99, 99, Kind::Xpm, 64, 62},
    {100, 102, Kind::Xpm, 64, 64},
    {103, 103, Kind::Xpm, 60, 57},
    {104, 104, Kind::Xpm, 60, 60},
    {105, 111, Kind::None, 32, 32},
    {112, 118, Kind::Xpm, 16, 16},   // table buttons
    {119, 119, Kind::Xpm, 32, 15},
};

const Expected& ExpectedFor(int number) {
    for (const Expected& e : kExpected) {
        if (number >= e.first && number <= e.last) return e;
    }
    ADD_FAILURE() << "no expectation for picture " << number;
    return kExpected[0];
}

// An XPM picture read back into its pixels (one colour key per pixel).
struct Xpm {
    int width = 0, height = 0, cpp = 0;
    std::map<std::string, std::map<std::string, std::string>> colors;  // key -> context -> value
    std::vector<std::vector<std::string>> pixels;
};

// Parses XPM lines; reports every fault through gtest and returns what it got.
Xpm ParseXpm(const char* const* lines, int number) {
    Xpm x;
    SCOPED_TRACE("picture " + std::to_string(number));
    int ncolors = 0;
    std::istringstream header(lines[0]);
    header >> x.width >> x.height >> ncolors >> x.cpp;
    EXPECT_FALSE(header.fail()) << "header \"" << lines[0] << "\"";
    EXPECT_GT(ncolors, 0);
    EXPECT_GE(x.cpp, 1);
    if (header.fail() || ncolors <= 0 || x.cpp < 1) return x;
    for (int i = 0; i < ncolors; ++i) {
        std::string line = lines[1 + i];
        if (line.size() < static_cast<std::size_t>(x.cpp)) {
            ADD_FAILURE() << "short colour line \"" << line << "\"";
            continue;
        }
        std::string key = line.substr(0, x.cpp);
        std::istringstream rest(line.substr(x.cpp));
        std::map<std::string, std::string> contexts;
        std::string context, value;
        while (rest >> context >> value) {
            EXPECT_TRUE(context == "c" || context == "m" || context == "g" || context == "g4" ||
                        context == "s")
                << "colour line \"" << line << "\"";
            contexts[context] = value;
        }
        EXPECT_TRUE(contexts.count("c")) << "colour line \"" << line << "\" has no colour";
        if (contexts.count("c") && contexts["c"] != "None") {
            EXPECT_TRUE(std::regex_match(contexts["c"], std::regex("#[0-9a-fA-F]{6}")))
                << "colour line \"" << line << "\"";
        }
        EXPECT_FALSE(x.colors.count(key)) << "colour key \"" << key << "\" defined twice";
        x.colors[key] = contexts;
    }
    for (int row = 0; row < x.height; ++row) {
        std::string line = lines[1 + ncolors + row];
        EXPECT_EQ(line.size(), static_cast<std::size_t>(x.width * x.cpp)) << "row " << row;
        std::vector<std::string> keys;
        for (std::size_t pos = 0; pos + x.cpp <= line.size(); pos += x.cpp) {
            std::string key = line.substr(pos, x.cpp);
            EXPECT_TRUE(x.colors.count(key)) << "row " << row << " uses undefined key \"" << key << "\"";
            keys.push_back(key);
        }
        x.pixels.push_back(keys);
    }
    return x;
}

std::set<std::string> BackgroundKeys(const Xpm& x) {
    std::set<std::string> keys;
    for (const auto& [key, contexts] : x.colors) {
        auto s = contexts.find("s");
        if (s != contexts.end() && s->second == "Background") keys.insert(key);
    }
    return keys;
}

bool Bit(const unsigned char* bits, int width, int x, int y) {
    return (bits[y * ((width + 7) / 8) + x / 8] >> (x % 8)) & 1;
}

// The bytes of an XBM source file as the compiler sees them.
std::vector<int> ReadXbmFile(const std::string& path, int* width, int* height) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::smatch m;
    if (std::regex_search(text, m, std::regex("#define \\w+_width (\\d+)"))) *width = std::stoi(m[1]);
    if (std::regex_search(text, m, std::regex("#define \\w+_height (\\d+)"))) *height = std::stoi(m[1]);
    std::vector<int> bytes;
    std::size_t brace = text.find('{');
    if (brace == std::string::npos) return bytes;
    std::string body = text.substr(brace);
    std::regex hex("0x([0-9a-fA-F]{2})");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), hex); it != std::sregex_iterator(); ++it) {
        bytes.push_back(std::stoi((*it)[1].str(), nullptr, 16));
    }
    return bytes;
}

TEST(PictureData, EveryNumberHasItsKindAndSize) {
    for (int n = 0; n < kPictureCount; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        const Expected& e = ExpectedFor(n);
        const PictureData& p = PictureDataAt(n);
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        switch (e.kind) {
        case Kind::None:
            EXPECT_EQ(p.xpm, nullptr);
            EXPECT_EQ(p.bits, nullptr);
            break;
        case Kind::Xpm: {
            ASSERT_NE(p.xpm, nullptr);
            EXPECT_EQ(p.bits, nullptr);
            Xpm x = ParseXpm(p.xpm, n);
            EXPECT_EQ(x.width, e.width);
            EXPECT_EQ(x.height, e.height);
            break;
        }
        case Kind::Xbm:
            EXPECT_EQ(p.xpm, nullptr);
            EXPECT_NE(p.bits, nullptr);
            break;
        }
    }
    // The same entry every time: its bits are changed in place at run time.
    EXPECT_EQ(&PictureDataAt(3), &PictureDataAt(3));
}

TEST(PictureData, XbmSourcesHoldExactlyTheirRowsOfBytes) {
    // Compares each XBM source with the bytes the table points to: reading
    // ((w+7)/8)*h bytes also runs over the end of a short array under ASan.
    for (int n = 0; n < kPictureCount; ++n) {
        const PictureData& p = PictureDataAt(n);
        if (!p.bits) continue;
        SCOPED_TRACE("picture " + std::to_string(n));
        std::string path;
        std::ifstream list(std::string(ORTEL_PICTURE_DIR) + "/pictures.inc");
        std::string line;
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%03d_", n);
        while (std::getline(list, line)) {
            auto q = line.find('"');
            if (q != std::string::npos && line.compare(q + 1, 4, prefix) == 0) {
                path = std::string(ORTEL_PICTURE_DIR) + "/" + line.substr(q + 1, line.rfind('"') - q - 1);
            }
        }
        ASSERT_FALSE(path.empty()) << "no source file";
        int w = 0, h = 0;
        std::vector<int> bytes = ReadXbmFile(path, &w, &h);
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
        const std::size_t count = static_cast<std::size_t>((p.width + 7) / 8) * p.height;
        ASSERT_EQ(bytes.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(p.bits[i], bytes[i]) << "byte " << i;
        }
    }
}

TEST(PictureData, SeeThroughPartsUseTheSymbolicBackground) {
    // Everything the window shows on its own background names that colour
    // "Background"; only the full-bleed wizard image and the print logo,
    // which goes onto white paper, cover their whole area.
    for (int n = 0; n < kPictureCount; ++n) {
        const PictureData& p = PictureDataAt(n);
        if (!p.xpm) continue;
        SCOPED_TRACE("picture " + std::to_string(n));
        Xpm x = ParseXpm(p.xpm, n);
        std::set<std::string> bg = BackgroundKeys(x);
        for (const auto& [key, contexts] : x.colors) {
            auto s = contexts.find("s");
            if (s != contexts.end()) {
                EXPECT_EQ(s->second, "Background") << "key " << key;
            }
        }
        if (n == 25 || n == 27) {
            EXPECT_TRUE(bg.empty());
        } else {
            EXPECT_EQ(bg.size(), 1u);
            // and the background really shows at the picture's corners or edges
            bool seen = false;
            for (int c = 0; c < x.width && !bg.empty(); ++c) {
                seen = seen || bg.count(x.pixels.front()[c]) || bg.count(x.pixels.back()[c]);
            }
            for (int r = 0; r < x.height && !bg.empty(); ++r) {
                seen = seen || bg.count(x.pixels[r].front()) || bg.count(x.pixels[r].back());
            }
            EXPECT_TRUE(seen);
        }
    }
}

TEST(PictureData, InsensitiveSymbolsHaveTheShapeOfTheirButtons) {
    // The dot stipple is XORed into the first 60 bytes (20 rows of 3) of
    // each insensitive picture; each must have exactly that many, and draw
    // nothing outside the shape of the sensitive picture before it.
    for (int n : {3, 5, 8, 10, 12, 14, 16, 18}) {
        SCOPED_TRACE("picture " + std::to_string(n));
        const PictureData& off = PictureDataAt(n);
        const PictureData& on = PictureDataAt(n - 1);
        ASSERT_NE(off.bits, nullptr);
        ASSERT_NE(on.xpm, nullptr);
        EXPECT_EQ(off.width, on.width);
        EXPECT_EQ(off.height, on.height);
        EXPECT_EQ((off.width + 7) / 8 * off.height, 60);
        Xpm x = ParseXpm(on.xpm, n - 1);
        std::set<std::string> bg = BackgroundKeys(x);
        int set = 0;
        for (int r = 0; r < off.height; ++r) {
            for (int c = 0; c < off.width; ++c) {
                if (!Bit(off.bits, off.width, c, r)) continue;
                ++set;
                EXPECT_FALSE(bg.count(x.pixels[r][c])) << "bit at " << c << "," << r;
            }
        }
        EXPECT_GT(set, 20);
    }
}

TEST(PictureData, AnimationFramesDiffer) {
    struct Animation {
        int first, count;
    };
    for (Animation a : {Animation{42, 24}, Animation{66, 2}, Animation{68, 16}}) {
        std::set<std::vector<std::string>> frames;
        for (int n = a.first; n < a.first + a.count; ++n) {
            const PictureData& p = PictureDataAt(n);
            ASSERT_NE(p.xpm, nullptr);
            Xpm x = ParseXpm(p.xpm, n);
            std::vector<std::string> pixels;
            for (const auto& row : x.pixels) {
                std::string s;
                for (const auto& k : row) s += k;
                pixels.push_back(s);
            }
            EXPECT_TRUE(frames.insert(pixels).second) << "picture " << n << " repeats an earlier frame";
        }
    }
}

}  // namespace

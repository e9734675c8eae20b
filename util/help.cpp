/*
 * Loads a binary help file into global tables of name and text pointers, all or nothing. Each load
 * first clears the tables; the header is read, its counts and sizes are checked against the bytes
 * at hand, both blocks must end in a NUL and every offset must lie inside its block before copies
 * of the blocks are made and the links pointed into them. Only then are the globals replaced, so a
 * failed load leaves empty tables. The generation counter rises on each clear and each successful
 * load, and OpenHelp falls back to the English file.
 */
#include "util/help.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

// The link tables point into LinkNames and Texts, so all five are replaced together.
std::vector<char> LinkNames;
std::vector<char> Texts;
std::vector<HelpLink> LabLinks;
std::vector<HelpLink> ContentLinks;
std::vector<HelpLink> KeywordLinks;

namespace {

// A successful load raises it twice: once in ClearHelp, once at the end.
unsigned long Generation = 0;

// Assembles the bytes as little-endian whatever the host order, e.g. 01 00 00 00 gives 1 and FF FF
// FF FF gives -1; the caller makes sure four bytes exist at pos.
std::int32_t ReadInt(std::string_view image, std::size_t pos)
{
    const auto* p = reinterpret_cast<const unsigned char*>(image.data() + pos);
    std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(v);
}

// The header's counts and sizes, checked: none negative.
struct HelpHeader {
    // 64-bit so that Needed cannot overflow: with every field near 2^31 the total is about 5.6e10.
    std::int64_t nLab, nContent, nKeyword, namesSize, textsSize;

    std::int64_t PairCount() const { return nLab + nContent + nKeyword; }
    // The bytes from the start of the file to the end of the texts block.
    std::int64_t Needed() const { return kHelpHeaderSize + 8 * PairCount() + namesSize + textsSize; }
};

bool ReadHeader(std::string_view image, HelpHeader& h)
{
    if (image.size() < kHelpHeaderSize || ReadInt(image, 0) != kHelpMagic)
        return false;
    h = {ReadInt(image, 4), ReadInt(image, 8), ReadInt(image, 12), ReadInt(image, 16), ReadInt(image, 20)};
    // The fields are read as signed, so a stored value with the top bit set comes out negative and
    // is rejected here.
    return h.nLab >= 0 && h.nContent >= 0 && h.nKeyword >= 0 && h.namesSize >= 0 && h.textsSize >= 0;
}

// A block of NUL-terminated strings: every offset into it must lie inside it,
// and its last byte must be a NUL so that every string ends inside.
bool BlockUsable(std::string_view block)
{
    // An empty block holds no strings, and no offset can point into it.
    return block.empty() || block.back() == '\0';
}

}  // namespace

unsigned long HelpGeneration()
{
    return Generation;
}

void ClearHelp()
{
    ++Generation;
    LabLinks.clear();
    ContentLinks.clear();
    KeywordLinks.clear();
    LinkNames.clear();
    Texts.clear();
}

bool LoadHelpImage(std::string_view image)
{
    ClearHelp();
    HelpHeader h;
    // Checking Needed against the image size keeps both substr calls below in range.
    if (!ReadHeader(image, h) || h.Needed() > static_cast<std::int64_t>(image.size()))
        return false;

    std::size_t pairs = kHelpHeaderSize;
    std::size_t namesAt = pairs + 8 * static_cast<std::size_t>(h.PairCount());
    std::size_t textsAt = namesAt + static_cast<std::size_t>(h.namesSize);
    std::string_view names = image.substr(namesAt, static_cast<std::size_t>(h.namesSize));
    std::string_view texts = image.substr(textsAt, static_cast<std::size_t>(h.textsSize));
    if (!BlockUsable(names) || !BlockUsable(texts))
        return false;
    // Every offset first, before anything is kept.
    for (std::int64_t i = 0; i < h.PairCount(); ++i) {
        std::int32_t name = ReadInt(image, pairs + 8 * i);
        std::int32_t text = ReadInt(image, pairs + 8 * i + 4);
        // An empty block makes every pair fail, since no offset is both at least 0 and below 0.
        if (name < 0 || name >= h.namesSize || text < 0 || text >= h.textsSize)
            return false;
    }

    std::vector<char> newNames(names.begin(), names.end());
    std::vector<char> newTexts(texts.begin(), texts.end());
    std::size_t pos = pairs;
    // pos is shared by the three calls, so the lab, contents and keyword tables take the pairs in
    // file order.
    auto table = [&](std::int64_t count) {
        std::vector<HelpLink> links(static_cast<std::size_t>(count));
        for (HelpLink& link : links) {
            link.Name = newNames.data() + ReadInt(image, pos);
            link.Text = newTexts.data() + ReadInt(image, pos + 4);
            pos += 8;
        }
        return links;
    };
    std::vector<HelpLink> lab = table(h.nLab);
    std::vector<HelpLink> contents = table(h.nContent);
    std::vector<HelpLink> keywords = table(h.nKeyword);

    // Moving a vector keeps its buffer, so the links stay valid.
    LinkNames = std::move(newNames);
    Texts = std::move(newTexts);
    LabLinks = std::move(lab);
    ContentLinks = std::move(contents);
    KeywordLinks = std::move(keywords);
    ++Generation;
    return true;
}

bool LoadHelpFile(const std::string& path)
{
    // Cleared first so that a missing or short file leaves empty tables too.
    ClearHelp();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return false;
    struct stat st;
    // Only a regular file has a size from fstat that the header's claims can be checked against.
    if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    std::string image(kHelpHeaderSize, '\0');
    if (std::fread(image.data(), 1, image.size(), file.get()) != image.size())
        return false;
    HelpHeader h;
    // The sizes the header claims must fit in the file before they are read.
    if (!ReadHeader(image, h) || h.Needed() > static_cast<std::int64_t>(st.st_size))
        return false;
    // Only the bytes up to the end of the texts block are read; anything after them is ignored.
    image.resize(static_cast<std::size_t>(h.Needed()));
    std::size_t rest = image.size() - kHelpHeaderSize;
    if (std::fread(image.data() + kHelpHeaderSize, 1, rest, file.get()) != rest)
        return false;
    // LoadHelpImage checks the whole image again and clears the tables once more.
    return LoadHelpImage(image);
}

void OpenHelp(const std::string& directory, const std::string& fileName)
{
    const std::string english = "ortelcraft.hlp.en";
    // The English file is not tried a second time when it was the one asked for.
    if (!LoadHelpFile(directory + "/" + fileName) && fileName != english)
        LoadHelpFile(directory + "/" + english);
}

std::string HelpFileName(std::string_view languageName)
{
    static const std::pair<const char*, const char*> files[] = {
        {"Deutsch", "ortelcraft.hlp.de"},
        {"Francais", "ortelcraft.hlp.fr"},
        {"Italiano", "ortelcraft.hlp.it"},
        {"Dutch", "ortelcraft.hlp.nl"},
    };
    for (auto [language, file] : files) {
        // A whole-name match without regard to case: "deutsch" matches, "Deutschland" does not.
        if (languageName.size() == std::strlen(language) &&
            strncasecmp(languageName.data(), language, languageName.size()) == 0)
            return file;
    }
    return "ortelcraft.hlp.en";
}

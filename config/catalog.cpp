/*
 * Lists the description (.DSC) and wizard (.WIZ) files of the library directory and picks from
 * them by device type, version and feature word. ForEachLibraryFile walks the directory.
 * IdentifyDSCFile reads each description file only up to its first VERSION line, and ScanDSCFiles
 * hands the result to a callback that either searches (FindDSCFile) or collects display names
 * (EnumDSCFiles). Wizard files are read in full through DescReader, one WIZARD line at a time.
 * Both lookups first let ApplyAlias replace the device's type and version, and nothing is cached
 * between calls.
 */
#include "config/catalog.h"

#include <dirent.h>

#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "config/descreader.h"
#include "device/headers.h"
#include "device/listfile.h"
#include "util/linesource.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Calls each(path) for every entry of LIBPATH whose name is longer than the
// suffix and ends in it (any case), in directory order, until it gives false.
template <typename Each>
void ForEachLibraryFile(std::string_view suffix, Each each)
{
    // A directory that cannot be opened yields no files at all; the unique_ptr closes the
    // directory on every return, including an early stop from each.
    std::unique_ptr<DIR, DirCloser> dir(opendir(ProgramSettings().LibPath.c_str()));
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        // The name must be strictly longer than the suffix, so an entry named just ".DSC" is
        // skipped; for example "a.dsc" and "B.Dsc" both pass.
        if (name.size() <= suffix.size() || !EqualNoCase(name.substr(name.size() - suffix.size()), suffix))
            continue;
        // The path is built from LibPath and the bare entry name, and ownership is handed to the
        // callback.
        std::string path = ProgramSettings().LibPath + "/";
        path.append(name);
        if (!each(std::move(path)))
            return;
    }
}

// The mask text of a VERSION line: empty is no condition, '!' negates, the
// rest is a C number whose trailing characters do not count.
void ParseFileMask(const std::string& text, int& mask, bool& negated)
{
    const char* p = text.c_str();
    negated = *p == '!';
    if (negated)
        ++p;
    // Base 0 lets strtol take the C prefixes: "0x10" gives 16 and "010" gives 8, and an empty text
    // gives 0.
    mask = static_cast<int>(static_cast<unsigned long>(std::strtol(p, nullptr, 0)));
}

// Whether the first item of a line may be VERSION or STRINGTABLE: most
// lines are told apart by their first character without cutting items.
bool MayBeKeyword(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && IsItemSpace(line[i]))
        ++i;
    if (i == line.size())
        return false;
    // Only the first non-blank character is lowered, by hand: 'v' may start VERSION and 's'
    // STRINGTABLE, while a quote or backslash start is cut as a full item because its text cannot
    // be judged from that character.
    const char c = static_cast<char>(line[i] >= 'A' && line[i] <= 'Z' ? line[i] - 'A' + 'a' : line[i]);
    return c == 'v' || c == 's' || c == '"' || c == '\\';
}

struct FileIdentity {
    std::string type;
    std::string version;
    int mask = 0;
    bool negated = false;
};

// Reads a description file up to its first VERSION line.
bool IdentifyDSCFile(const std::string& path, FileIdentity& id)
{
    FilePtr file(std::fopen(path.c_str(), "r"));
    if (!file)
        return false;
    // Most files name themselves in their first lines.
    LineSource source(file.get(), 8 * 1024);
    bool stringTable = false;
    std::string_view view;
    std::string line, item;
    while (source.Next(view)) {
        if (!MayBeKeyword(view))
            continue;
        line.assign(view);
        // CutItem takes the first item off the copy in line, so the later cuts see only the
        // arguments.
        CutItem(item, line);
        if (EqualNoCase(item, "STRINGTABLE")) {
            stringTable = true;
            continue;
        }
        if (!EqualNoCase(item, "VERSION"))
            continue;
        std::string token, second, third;
        CutSeparator(line);
        CutItem(token, line);
        CutSeparator(line);
        CutItem(second, line);
        CutSeparator(line);
        CutItem(third, line);
        std::string maskText;
        if (std::size_t hash = token.find('#'); hash != std::string::npos) {
            maskText = token.substr(hash + 1);
            token.resize(hash);
        } else {
            // Without '#', a preceding STRINGTABLE line moves the mask from the third argument to
            // the second.
            maskText = stringTable ? second : third;
        }
        // The last blank splits the token, so the type may itself hold blanks: "AB 12 3.04" gives
        // type "AB 12" and version "3.04". A token with no blank leaves the file unidentified, and
        // the scan drops it.
        std::size_t blank = token.rfind(' ');
        if (blank == std::string::npos)
            return false;
        id.type = token.substr(0, blank);
        id.version = token.substr(blank + 1);
        ParseFileMask(maskText, id.mask, id.negated);
        return true;
    }
    return false;
}

bool MaskHolds(int mask, bool negated, int featureWord)
{
    // Every bit of the mask must be in the feature word: mask 0x5 holds for word 0x7 but not for
    // 0x4; a zero mask holds unless negated.
    bool all = (mask & featureWord) == mask;
    return negated ? !all : all;
}

// A device item of a WIZARD line: an optional "#[!]MASK" (decimal) says
// which feature words let it count; one bit in common suffices.
bool WizardItemMatches(std::string item, std::string_view type, std::string_view spec, int featureWord)
{
    if (std::size_t hash = item.find('#'); hash != std::string::npos) {
        const char* p = item.c_str() + hash + 1;
        bool negated = *p == '!';
        if (negated)
            ++p;
        int mask = static_cast<int>(std::strtol(p, nullptr, 10));
        item.resize(hash);
        // Unlike file masks, one shared bit is enough here: mask 6 with word 2 counts, and "!6"
        // with word 2 rejects the item.
        bool common = (mask & featureWord) != 0;
        if (negated ? common : !common)
            return false;
    }
    // The item matches as a type pattern, as the exact type in any case, or as a prefix of "TYPE
    // VERSION\n", so "T 3.1" covers versions beginning with 3.1.
    return MatchPattern(item, type) || EqualNoCase(item, type) || StartsNoCase(spec, item);
}

void ScanWizardFile(const std::string& path, std::string_view type, std::string_view spec, int featureWord,
                    int hwMask, std::vector<WizardEntry>& out)
{
    FilePtr file(std::fopen(path.c_str(), "r"));
    if (!file)
        return;
    DescReader reader;
    InitDescReader(reader, 0, featureWord, hwMask);
    reader.File = file.get();
    std::string line, keyword;
    while (ReadDescLine(reader, line)) {
        std::string_view cursor = line;
        // Comment lines start with ';' and are skipped along with blank lines before any item is
        // cut.
        if (IsBlank(cursor) || cursor[0] == ';')
            continue;
        SepSymItem(keyword, cursor, nullptr);
        if (!EqualNoCase(keyword, "WIZARD"))
            continue;
        WizardEntry entry;
        std::string language;
        SepSeparator(cursor);
        SepSymItem(entry.WizID, cursor, &reader.StrTab);
        SepSeparator(cursor);
        SepSymItem(entry.WizName, cursor, &reader.StrTab);
        SepSeparator(cursor);
        SepSymItem(language, cursor, &reader.StrTab);
        // "*" makes a wizard language-independent; any other language must equal the program's
        // language name in any case.
        if (language != "*" && !EqualNoCase(language, ProgramSettings().LanguageName))
            continue;
        bool applies = false;
        std::string item;
        for (;;) {
            SepSeparator(cursor);
            // Items are read until an empty one, and the first matching item ends the search for
            // that line.
            SepSymItem(item, cursor, nullptr);
            if (item.empty())
                break;
            if (WizardItemMatches(item, type, spec, featureWord)) {
                applies = true;
                break;
            }
        }
        if (!applies)
            continue;
        TraceItem(entry.WizName);
        entry.FileName = path;
        // The offset is taken right after reading the WIZARD line, so the wizard's body can later
        // be read from there.
        entry.WizOffset = reader.Source().Tell();
        entry.WizStringTable = std::move(reader.StrTab);
        // clear() puts the moved-from table back into a known empty state before the reader fills
        // it again from later lines.
        reader.StrTab.clear();
        out.push_back(std::move(entry));
    }
}

}  // namespace

static void ScanDSCFiles(const DSCScanProc& procedure)
{
    ForEachLibraryFile(".DSC", [&](std::string path) {
        FileIdentity id;
        // Files that cannot be opened or carry no usable VERSION line are passed over without
        // ending the scan.
        if (!IdentifyDSCFile(path, id))
            return true;
        return procedure(path, id.type, id.version, id.mask, id.negated);
    });
}

// The device type and version that an ALIAS entry of the list files puts in
// place of the given ones; false (outputs untouched) when none applies.
static bool ApplyAlias(std::string_view type, std::string_view version, std::string& typeOut, std::string& versionOut)
{
    for (const DeviceAlias& alias : AliasList) {
        // The first alias wins; the type compares in any case and OrigVersion must prefix the
        // version exactly, so "3." matches "3.10".
        if (EqualNoCase(alias.OrigDevice, type) && version.substr(0, alias.OrigVersion.size()) == alias.OrigVersion) {
            typeOut = alias.TransDevice;
            versionOut = alias.TransVersion;
            return true;
        }
    }
    return false;
}

std::string FindDSCFile(std::string_view type, std::string_view version, int featureWord)
{
    std::string devType(type), devVersion(version);
    // Both outputs start as the given values, so an absent alias leaves the lookup on the original
    // type and version.
    ApplyAlias(type, version, devType, devVersion);
    std::string found;
    ScanDSCFiles([&](const std::string& path, const std::string& fileType, const std::string& fileVersion, int mask,
                     bool negated) {
        // The file's version must be a case-sensitive prefix of the device's: file "3.1" fits
        // devices "3.1" and "3.10" but not "3.2". Returning false stops at the first fit.
        if (!MatchPattern(fileType, devType) || devVersion.compare(0, fileVersion.size(), fileVersion) != 0 ||
            !MaskHolds(mask, negated, featureWord))
            return true;
        found = path;
        return false;
    });
    return found;
}

// The display name of one catalogued file.
static std::string DSCDisplayName(const std::string& type, const std::string& version, int mask, bool negated)
{
    std::string name = type + " " + version;
    // A zero mask shows no parentheses, even when negated.
    if (mask == 0)
        return name;
    name += " (";
    if (negated)
        name += AppRes.featnostring;
    bool first = true;
    // Bits 1 through 32 are tested, so only the six lowest option bits are named. For example,
    // mask 5 negated gives "T V (featnostring NAME1/NAME4)": a blank after the negation text, then
    // '/' between names.
    for (unsigned bit = 1; bit <= 32; bit <<= 1) {
        if (!(static_cast<unsigned>(mask) & bit))
            continue;
        if (first && negated)
            name += ' ';
        else if (!first)
            name += '/';
        name += GetFeatureName(bit);
        first = false;
    }
    name += ')';
    return name;
}

DSCCatalog EnumDSCFiles()
{
    struct Entry {
        std::string name, path, type, version;
    };
    std::vector<Entry> entries;
    ScanDSCFiles([&](const std::string& path, const std::string& type, const std::string& version, int mask,
                     bool negated) {
        entries.push_back({DSCDisplayName(type, version, mask, negated), path, type, version});
        return true;
    });
    // stable_sort keeps directory order among names that compare equal without case, and the four
    // vectors are filled at the same indices.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareNoCase(a.name, b.name) < 0; });
    DSCCatalog catalog;
    catalog.EnumFiles.reserve(entries.size());
    catalog.EnumNames.reserve(entries.size());
    for (Entry& e : entries) {
        catalog.EnumFiles.push_back(std::move(e.path));
        catalog.EnumNames.push_back(std::move(e.name));
        catalog.EnumTypes.push_back(std::move(e.type));
        catalog.EnumVersions.push_back(std::move(e.version));
    }
    return catalog;
}

std::vector<WizardEntry> EnumWIZFiles(std::string_view type, std::string_view version, int featureWord, int hwMask)
{
    std::string devType(type), devVersion(version);
    ApplyAlias(type, version, devType, devVersion);
    // The trailing newline is part of the spec that wizard items are matched against as a prefix.
    const std::string spec = devType + " " + devVersion + "\n";
    std::vector<WizardEntry> wizards;
    ForEachLibraryFile(".WIZ", [&](std::string path) {
        ScanWizardFile(path, devType, spec, featureWord, hwMask, wizards);
        // Returning true makes every wizard file contribute, in directory order.
        return true;
    });
    return wizards;
}

std::string NamingLibraryFolder(const std::string& message)
{
    const std::string& libPath = ProgramSettings().LibPath;
    std::error_code error;
    // An empty LIBPATH stands for the working directory. On error the raw setting is shown,
    // otherwise the normalized absolute path: "lib/../dsc" run from /home/x shows "/home/x/dsc".
    std::filesystem::path folder = std::filesystem::absolute(libPath.empty() ? "." : libPath, error);
    const std::string shown = error ? libPath : folder.lexically_normal().string();
    return message + "\n" + FormatText(AppRes.libfoldermsg, shown.c_str());
}

/*
 * Builds one table of all text resources, in list order, from the macro lists, and uses it to
 * reach each text field of an AppResources through its offset. The table serves two loaders: the
 * toolkit (resources_x.cpp) and LoadResourcesFromFile, which parses an app-defaults file itself.
 * Both end in CheckFormatResources, which swaps any format text whose conversions do not fit its
 * argument letters for the built-in English text.
 */
#include "util/resources.h"

#include <cctype>
#include <deque>
#include <fstream>
#include <string_view>

#include "util/format_check.h"

// The process-wide texts, each "" until a loader fills it.
AppResources AppRes;

namespace {

std::string DefaultClass(const char* name)
{
    std::string cls = name;
    cls[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
    return cls;
}

// Each list entry expands to one push_back, so rows keep the list order; offsetof gives the offset
// that ResourceInfo::In adds to an AppResources address.
std::vector<ResourceInfo> MakeTable()
{
    std::vector<ResourceInfo> table;
#define ORTEL_RES_T(n) \
    table.push_back({#n, DefaultClass(#n), offsetof(AppResources, n), nullptr, nullptr});
#define ORTEL_RES_C(n, cls) table.push_back({#n, cls, offsetof(AppResources, n), nullptr, nullptr});
#define ORTEL_RES_F(n, args, text) \
    table.push_back({#n, DefaultClass(#n), offsetof(AppResources, n), args, text});
    ORTEL_TEXT_RESOURCES(ORTEL_RES_T, ORTEL_RES_C, ORTEL_RES_F)
    ORTEL_OWN_TEXT_RESOURCES(ORTEL_RES_T, ORTEL_RES_C, ORTEL_RES_F)
#undef ORTEL_RES_T
#undef ORTEL_RES_C
#undef ORTEL_RES_F
    return table;
}

// Undoes the escapes of a resource value: "\n" newline, "\\" backslash,
// "\ " blank, "\ooo" an octal byte; a backslash before anything else is kept.
std::string Unescape(std::string_view raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // A lone backslash at the very end of the value is kept as it is.
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        char next = raw[i + 1];
        if (next == 'n') {
            out += '\n';
            ++i;
        } else if (next == '\\' || next == ' ' || next == '\t') {
            out += next;
            ++i;
        } else if (i + 3 < raw.size() && next >= '0' && next <= '7' && raw[i + 2] >= '0' &&
                   raw[i + 2] <= '7' && raw[i + 3] >= '0' && raw[i + 3] <= '7') {
            out += static_cast<char>((next - '0') * 64 + (raw[i + 2] - '0') * 8 + (raw[i + 3] - '0'));
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

const std::vector<ResourceInfo>& TextResourceTable()
{
    // Built once, on the first call; every later call returns the same rows.
    static const std::vector<ResourceInfo> table = MakeTable();
    return table;
}

int CheckFormatResources(AppResources& res, std::FILE* err)
{
    int replaced = 0;
    for (const ResourceInfo& info : TextResourceTable()) {
        if (!info.args)
            continue;
        const char*& text = info.In(res);
        // Plain texts, and formats left empty because the file lacked them, are not checked.
        if (!text || !*text || FormatFitsArguments(text, info.args))
            continue;
        std::fprintf(err,
                     "resource \"%s\" does not fit its arguments (wants \"%s\", has \"%s\"); "
                     "using the built-in English text\n",
                     info.name, info.args, FormatConversions(text).c_str());
        // The built-in text is a string literal, so the field stays valid without any storage of
        // its own.
        text = info.builtin;
        ++replaced;
    }
    return replaced;
}

bool ReadResourceFile(const std::string& path, std::vector<ResourceLine>& out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // The entry is tagged with the number of its first physical line, even when continuation
        // lines follow.
        int first = ++number;
        // A backslash at the end of a line joins the next line.
        while (!line.empty() && line.back() == '\\') {
            std::size_t slashes = 0;
            while (slashes < line.size() && line[line.size() - 1 - slashes] == '\\')
                ++slashes;
            // An even run of trailing backslashes is escaped backslashes, not a continuation:
            // "a\\\\" ends the line, while "a\\\\\\" joins the next.
            if (slashes % 2 == 0)
                break;
            line.pop_back();
            std::string more;
            // At end of file the joined text is kept without its final backslash.
            if (!std::getline(in, more))
                break;
            ++number;
            line += more;
        }
        std::string_view view = TrimLeft(line);
        if (view.empty() || view.front() == '!' || view.front() == '#')
            continue;
        std::size_t colon = view.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view spec = TrimRight(view.substr(0, colon));
        std::string_view value = TrimLeft(view.substr(colon + 1));
        out.push_back({std::string(spec), Unescape(value), first});
    }
    // Reaching end of file sets only eof and fail, so a normal end still returns true; only a read
    // error returns false.
    return !in.bad();
}

bool LoadResourcesFromFile(const std::string& path, AppResources& res)
{
    std::vector<ResourceLine> lines;
    if (!ReadResourceFile(path, lines))
        return false;
    // A deque never moves its elements on push_back, so the pointers handed out earlier stay
    // valid; the texts from every call pile up here.
    static std::deque<std::string> texts;  // kept: AppResources points into it
    for (const ResourceInfo& info : TextResourceTable()) {
        std::string wanted = std::string("Ortelcraft.") + info.name;
        // Every matching line is assigned in file order, so when a name appears twice the last
        // line wins.
        for (const ResourceLine& l : lines) {
            if (l.spec == wanted) {
                texts.push_back(l.value);
                info.In(res) = texts.back().c_str();
            }
        }
    }
    CheckFormatResources(res, stderr);
    return true;
}

/*
 * Models a file selection box without widgets. A file mask becomes an anchored POSIX basic regular
 * expression, and the current directory is kept both as the string CurrPath and as one button per
 * component in PathButtons. SetPath and LeaveBelow keep those two in step, with a single button
 * standing for the root "/". Rebuild scans the directory into sorted entries, and Select and
 * Selection turn a chosen entry or typed text into an absolute path.
 */
#include "util/filesel.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

// ---------------------------------------------------------------- mask

std::string MaskToRegex(const std::string& mask)
{
    std::string regex;
    regex.reserve(mask.size() * 2);
    for (char c : mask) {
        switch (c) {
        case '*':
            // Example: the mask "*.dsc" becomes ".*\.dsc", which FileMask anchors to "^.*\.dsc$".
            regex += ".*";
            break;
        case '?':
            regex += '.';
            break;
        case '$':
        case '^':
        case '.':
        case '[':
        case ']':
        case '\\':
            // Characters that are special in a basic expression get a backslash so they match
            // themselves.
            regex += '\\';
            regex += c;
            break;
        default:
            // '+', '?', '{', '(' and '|' are plain characters in a basic
            // expression; only their backslashed forms are operators.
            regex += c;
            break;
        }
    }
    return regex;
}

FileMask::FileMask(const std::string& mask)
{
    std::string anchored = "^" + MaskToRegex(mask) + "$";
    // If the mask fails to compile, compiled_ stays false and Match refuses every name.
    compiled_ = regcomp(&regex_, anchored.c_str(), REG_NOSUB) == 0;
}

FileMask::~FileMask()
{
    if (compiled_)
        regfree(&regex_);
}

bool FileMask::Match(const std::string& name) const
{
    // A name with a NUL byte cannot come from a directory.
    return compiled_ && name.find('\0') == std::string::npos && regexec(&regex_, name.c_str(), 0, nullptr, 0) == 0;
}

bool MatchMask(const std::string& mask, const std::string& name)
{
    return FileMask(mask).Match(name);
}

bool CompareListEntries(const FileSelEntry& a, const FileSelEntry& b)
{
    if (a.directory != b.directory)
        return a.directory;
    // Directories sort first, then names compare without case, and plain byte order breaks ties:
    // "Readme" comes before "readme" because 'R' is below 'r'.
    int order = strcasecmp(a.name.c_str(), b.name.c_str());
    if (order != 0)
        return order < 0;
    return a.name < b.name;
}

// ---------------------------------------------------------------- directories

std::string WorkingDirectory()
{
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    // getcwd with nullptr and size 0 allocates the buffer; a failure or a non-absolute result
    // gives the root.
    if (!cwd || cwd.get()[0] != '/')
        return "/";
    return cwd.get();
}

std::string StartDirectory(const std::string& stored)
{
    if (!stored.empty() && stored[0] == '/')
        return stored;
    std::string path = WorkingDirectory();
    if (!stored.empty()) {
        // The root already ends in a slash, so a stored "conf" under "/" gives "/conf" rather than
        // "//conf".
        if (path != "/")
            path += '/';
        path += stored;
    }
    return path;
}

std::string FileSelModel::FullPath(const std::string& name) const
{
    // With only the root button, CurrPath is "/" and takes no extra slash.
    return CurrPath + (Count() == 1 ? "" : "/") + name;
}

std::string FileSelModel::TypedPath(const std::string& typed) const
{
    return !typed.empty() && typed[0] == '/' ? typed : FullPath(typed);
}

void FileSelModel::SetPath(const std::string& path)
{
    // An absolute path starts again from the root button, while a relative one is appended to the
    // current path.
    if (!path.empty() && path[0] == '/')
        LeaveBelow(0);
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // ".." drops the last component but never the root: with buttons "/" and "etc",
            // LeaveBelow(0) leaves just "/".
            if (Count() > 1)
                LeaveBelow(Count() - 2);
            continue;
        }
        if (Count() > 1)
            CurrPath += '/';
        CurrPath += component;
        PathButtons.push_back(std::move(component));
    }
}

bool FileSelModel::LeaveBelow(std::size_t index)
{
    // Returns false when nothing lies below index, including an index at or past the last button.
    if (index + 1 >= Count())
        return false;
    while (Count() > index + 1) {
        PathButtons.pop_back();
        std::size_t slash = CurrPath.rfind('/');
        // Cutting at the last slash removes one component; for "/etc" the slash is at 0, so
        // erase(1) keeps "/".
        CurrPath.erase(slash == 0 ? 1 : slash);
    }
    return true;
}

// ---------------------------------------------------------------- scan

bool FileSelModel::Rebuild()
{
    entries.clear();
    selection.reset();
    struct CloseDir {
        void operator()(DIR* d) const { closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> dir(opendir(CurrPath.c_str()));
    if (!dir)
        return false;
    int fd = dirfd(dir.get());
    FileMask mask(CurrMask);
    while (const dirent* d = readdir(dir.get())) {
        std::string name = d->d_name;
        // A regular file that the mask refuses is never listed: no need to
        // examine it.
        bool matched = false;
        // Regular files are checked against the mask before the fstatat call. Other d_type values,
        // such as links or unknown, are stat'ed first with links followed, so a link to a
        // directory is listed as a directory.
        if (d->d_type == DT_REG) {
            if (!mask.Match(name))
                continue;
            matched = true;
        }
        struct stat st;
        if (fstatat(fd, d->d_name, &st, 0) != 0)
            continue;
        // Directories skip both the mask and the filter, and "." and ".." are listed too.
        if (S_ISDIR(st.st_mode)) {
            entries.push_back({std::move(name), true});
            continue;
        }
        if (!matched && !mask.Match(name))
            continue;
        // The filter sees the full path and runs only for names that passed the mask.
        if (filter && !filter(FullPath(name)))
            continue;
        entries.push_back({std::move(name), false});
    }
    std::sort(entries.begin(), entries.end(), CompareListEntries);
    return true;
}

std::vector<std::string> FileSelModel::ListTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const FileSelEntry& e : entries)
        texts.push_back(e.Text());
    return texts;
}

std::optional<std::string> FileSelModel::Select(std::size_t index)
{
    // Directories and out-of-range indexes return nothing and leave the previous selection as it
    // was.
    if (index >= entries.size() || entries[index].directory)
        return std::nullopt;
    selection = entries[index].name;
    return FullPath(*selection);
}

std::optional<std::string> FileSelModel::Selection(const std::string& typed) const
{
    // Typed text takes precedence over the list selection, and an absolute typed path is used as
    // it stands.
    if (!typed.empty())
        return TypedPath(typed);
    if (selection)
        return FullPath(*selection);
    return std::nullopt;
}

#pragma once
// The listing behind the file selection box, without a display: the current
// directory with one path button per directory from the root down, the file
// mask, the scan of a directory (subdirectories always, files by mask and
// filter), the sort order, the selection and the full paths handed to the
// box's procedures.  util/filesel_x.h puts it on the screen.
#include <regex.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// false hides a file (the same type as in filesel_x.h).
using FileSelFilter = std::function<bool(const std::string& fullPath)>;

// The mask as a basic regular expression: '*' becomes ".*", '?' becomes "."
// (any one character), the characters $ ^ . [ ] and backslash are escaped and
// every other character stands for itself.  No limit on the length.
std::string MaskToRegex(const std::string& mask);

// A mask compiled once (case-sensitive), for testing many names.
class FileMask {
public:
    explicit FileMask(const std::string& mask);
    ~FileMask();
    FileMask(const FileMask&) = delete;
    FileMask& operator=(const FileMask&) = delete;
    // True when the mask matches the whole name, first character to last.
    bool Match(const std::string& name) const;

private:
    regex_t regex_{};
    bool compiled_ = false;
};

// One-off form of FileMask::Match.
bool MatchMask(const std::string& mask, const std::string& name);

struct FileSelEntry {
    std::string name;
    bool directory = false;
    // The text in the list: a directory as a backslash and its name.
    std::string Text() const { return directory ? "\\" + name : name; }
};

// The list order: directories before files, each group by name without
// regard to case (names that differ only in case by their bytes).
bool CompareListEntries(const FileSelEntry& a, const FileSelEntry& b);

// The directory the program was started in, of any length; "/" when it
// cannot be read.
std::string WorkingDirectory();
// A stored directory (an option, or "." for the start directory) as an
// absolute path: a relative one is taken from the working directory.
std::string StartDirectory(const std::string& stored);

struct FileSelModel {
    // "/" first, then one per directory down to the current one.
    std::vector<std::string> PathButtons{"/"};
    // Absolute, without a trailing '/' except the root "/".
    std::string CurrPath = "/";
    std::string CurrMask = "*";
    // The file last selected in the list; none after every rebuild.
    std::optional<std::string> selection;
    // The last scan, sorted.  Empty when the directory could not be read.
    std::vector<FileSelEntry> entries;
    FileSelFilter filter;

    std::size_t Count() const { return PathButtons.size(); }
    // The current directory's own name ("/" at the root).
    const std::string& PathName() const { return PathButtons.back(); }
    // CurrPath, "/" unless at the root, then the name.
    std::string FullPath(const std::string& name) const;
    // The full path of a typed name: one that begins with '/' as it stands.
    std::string TypedPath(const std::string& typed) const;

    // Changes directory, absolute or relative to CurrPath: '/' first goes
    // back to the root; components are separated by one or more '/'; "."
    // stays, ".." goes up (not above the root), any other name goes down
    // whether or not it exists.  Does not rescan (see Rebuild).
    void SetPath(const std::string& path);
    // Leaves the directories below path button `index`; true when anything
    // changed.
    bool LeaveBelow(std::size_t index);

    // Scans CurrPath again: every entry is examined with stat (following
    // links) and left out when that fails; directories are always listed
    // (also "." and ".."), files when the mask matches their name and the
    // filter, if set, takes their full path.  Clears the selection.  False
    // (and an empty list) when the directory cannot be read.
    bool Rebuild();
    std::vector<std::string> ListTexts() const;

    // A list entry selected: a file becomes the selection and its full path
    // is returned; a directory changes nothing.
    std::optional<std::string> Select(std::size_t index);
    // The selection rule of the box: the typed name when there is one, else
    // the selected file, else nothing.
    std::optional<std::string> Selection(const std::string& typed) const;
};

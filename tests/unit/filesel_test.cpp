// The listing of the file selection box on temporary trees: masks (also
// against find -name), the path buttons, the scan with links, filters and
// unreadable entries, the selection rules, the start directory, and what an
// unprivileged user sees of directories it may not read.
#include "util/filesel.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unit/run_command.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// A fresh directory under the test's temporary directory, removed at the end.
class TempTree {
public:
    // Strips trailing slashes (but keeps a lone "/") so that Path() never yields a doubled slash.
    // Paths built by Path() are compared with paths the model builds, and the model collapses
    // repeated slashes. mkdtemp replaces the trailing XXXXXX in place, which is why it gets the
    // string's writable buffer.
    TempTree()
    {
        std::string base = testing::TempDir();
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        std::string pattern = base + "/filesel-XXXXXX";
        root_ = mkdtemp(pattern.data());
    }
    // Every call here takes an error_code, so the destructor never throws. Symlinked directories
    // are skipped so that permissions are changed only on real directories inside the tree, never
    // on a link target reached through a link.
    ~TempTree()
    {
        std::error_code ec;
        // Let removal into directories the test locked.
        for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    const std::string& Root() const { return root_; }
    // Joins the root and a relative name with exactly one slash, e.g. Path("lib/f") gives root +
    // "/lib/f".
    std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
    // Writes a short line, so each file made here is a regular, non-empty file.
    void File(const std::string& rel) const { std::ofstream(Path(rel)) << "x\n"; }
    void Dir(const std::string& rel) const { fs::create_directories(Path(rel)); }
    // The target is stored as given, so a relative target resolves against the link's own
    // directory: Link("lib", "ldir") points at root/lib. A target that does not exist makes a
    // dangling link.
    void Link(const std::string& target, const std::string& rel) const { fs::create_symlink(target, Path(rel)); }

private:
    std::string root_;
};

// Runs one scan and returns the list texts in the model's order. Rebuild's result is ignored, so
// an unreadable directory just yields whatever ListTexts has after a failed rebuild.
Texts Listing(const std::string& dir, const std::string& mask, FileSelFilter filter = nullptr)
{
    FileSelModel model;
    model.SetPath(dir);
    model.CurrMask = mask;
    model.filter = std::move(filter);
    model.Rebuild();
    return model.ListTexts();
}

// Splits command output into lines; a final newline adds no empty element, and empty text gives an
// empty vector.
Texts Lines(const std::string& text)
{
    Texts lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Wraps a string in single quotes for the shell, turning each quote into '\'' so that it's becomes
// 'it'\''s'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Only '*' and '?' act as wildcards. Every regex metacharacter matches itself, the whole name must
// match, case counts, an empty mask matches nothing, and '*' also matches a leading dot.
TEST(FileMask, WholeNameMatchOfEveryCharacterKind)
{
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.rdx", "xa.rdx", true},   {"*.rdx", "xa.rdx.bak", false}, {"*.rdx", "xardx", false},
        {"a*", "abc", true},         {"a*", "ba", false},            {"a*", "a", true},
        {"*", "anything at all", true}, {"*", ".hidden", true},
        {"a+b", "a+b", true},        {"a+b", "aab", false},          {"a+b", "ab", false},
        {"?.ps", "a.ps", true},      {"?.ps", "?.ps", true},         {"?.ps", "ab.ps", false},
        {"?.ps", ".ps", false},      {"a?c", "a.c", true},           {"???", "ab", false},
        {"a.b", "axb", false},       {"[ab]", "a", false},           {"[ab]", "[ab]", true},
        {"a$", "a$", true},          {"^a", "^a", true},             {"a\\b", "a\\b", true},
        {"a\\b", "ab", false},       {"a{2}", "aa", false},          {"a{2}", "a{2}", true},
        {"(a|b)", "(a|b)", true},    {"(a|b)", "a", false},          {"x", "X", false},
        {"*.PS", "a.ps", false},     {"", "a", false},               {"*a*b*", "xaybz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.name);
        EXPECT_EQ(MatchMask(c.mask, c.name), c.match);
    }
    // '*' becomes ".*" and '?' becomes ".". The characters '.', '[', ']', '$', '^' and backslash
    // each gain a backslash, while '+' is left as it stands.
    EXPECT_EQ(MaskToRegex("*.r?x+[$^]\\"), ".*\\.r.x+\\[\\$\\^\\]\\\\");
}

// Compares 5000-character names and masks so that both a literal last character and a '?' in that
// place are checked.
TEST(FileMask, LongMasksAreWhole)
{
    // Far longer than any fixed buffer: every character still counts.
    std::string name(5000, 'n');
    std::string mask = name;
    EXPECT_TRUE(MatchMask(mask, name));
    mask.back() = '?';
    EXPECT_TRUE(MatchMask(mask, name));
    mask.back() = 'x';
    EXPECT_FALSE(MatchMask(mask, name));
    std::string stars;
    // 200 pairs of "*n" make a 400-character mask that still matches the 5000 n's. A trailing 'x'
    // then leaves no way to match.
    for (int i = 0; i < 200; ++i)
        stars += "*n";
    EXPECT_TRUE(MatchMask(stars, name));
    EXPECT_FALSE(MatchMask(stars + "x", name));
}

// Directories sort before files, and names compare without case. Where two names differ only in
// case, the uppercase one comes first, whatever the input order: "lib" came before "LIB" in the
// input but follows it here. Text() prefixes directories with a backslash.
TEST(CompareListEntries, DirectoriesFirstThenNamesWithoutCase)
{
    std::vector<FileSelEntry> entries = {
        {"b.ps", false}, {"Zed", true}, {"A.ps", false}, {"lib", true}, {"..", true}, {"c", false},
        {".", true},     {"B.ps", false}, {"LIB", true},
    };
    std::sort(entries.begin(), entries.end(), CompareListEntries);
    Texts texts;
    for (const FileSelEntry& e : entries)
        texts.push_back(e.Text());
    EXPECT_EQ(texts, (Texts{"\\.", "\\..", "\\LIB", "\\lib", "\\Zed", "A.ps", "B.ps", "b.ps", "c"}));
}

// Each case starts at one directory and applies a second path. A relative path is joined to the
// current one, and empty and "." segments are dropped. ".." removes one component but never climbs
// above "/", "..." is an ordinary name, and directories that do not exist are accepted. The
// buttons are "/" followed by each component, and PathName() is the last button.
TEST(FileSelPath, ComponentsAndPathButtons)
{
    struct Case {
        const char* start;
        const char* path;
        const char* current;
        std::vector<std::string> buttons;
    } cases[] = {
        {"/a/b", "../x", "/a/x", {"/", "a", "x"}},
        {"/", "..", "/", {"/"}},
        {"/a", "../../..", "/", {"/"}},
        {"/a/b/c", "../..", "/a", {"/", "a"}},
        {"/", "//a///b/", "/a/b", {"/", "a", "b"}},
        {"/a", "./b/./.", "/a/b", {"/", "a", "b"}},
        {"/a/b", "/c", "/c", {"/", "c"}},
        {"/a/b", "/", "/", {"/"}},
        {"/a", "b/../c", "/a/c", {"/", "a", "c"}},
        {"/a", "", "/a", {"/", "a"}},
        {"/a", ".", "/a", {"/", "a"}},
        {"/", "no such/dir", "/no such/dir", {"/", "no such", "dir"}},
        {"/a", "...", "/a/...", {"/", "a", "..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.path);
        FileSelModel m;
        m.SetPath(c.start);
        m.SetPath(c.path);
        EXPECT_EQ(m.CurrPath, c.current);
        EXPECT_EQ(m.PathButtons, c.buttons);
        EXPECT_EQ(m.PathName(), c.buttons.back());
    }
}

TEST(FileSelPath, PathMenuAndFullPaths)
{
    // A fresh model starts at the root, so FullPath joins with a single slash.
    FileSelModel m;
    EXPECT_EQ(m.FullPath("f"), "/f");
    EXPECT_FALSE(m.LeaveBelow(0));  // the root: nothing below to leave
    m.SetPath("/usr/share/doc");
    EXPECT_EQ(m.FullPath("f"), "/usr/share/doc/f");
    // LeaveBelow(i) keeps buttons 0..i and returns true only when that drops at least one button.
    // Index 3 is the last of "/", "usr", "share", "doc", so it changes nothing.
    EXPECT_FALSE(m.LeaveBelow(3));  // the current directory's own button
    EXPECT_TRUE(m.LeaveBelow(1));
    EXPECT_EQ(m.CurrPath, "/usr");
    EXPECT_EQ(m.PathButtons, (Texts{"/", "usr"}));
    EXPECT_TRUE(m.LeaveBelow(0));
    EXPECT_EQ(m.CurrPath, "/");
    EXPECT_EQ(m.Count(), 1u);

    // A typed absolute name is taken as it stands.
    m.SetPath("/cur");
    EXPECT_EQ(m.TypedPath("/etc/x"), "/etc/x");
    EXPECT_EQ(m.TypedPath("sub/x"), "/cur/sub/x");
}

// The tree holds regular files, plain directories, a directory named like a *.ps file, a link to a
// directory, and a link to a file. It also holds a dangling link and a link to that dangling link.
class FileSelScan : public testing::Test {
protected:
    void SetUp() override
    {
        t.File("a.ps");
        t.File("B.ps");
        t.File("c.txt");
        t.File("xa.rdx");
        t.File("ba");
        t.File("a+b");
        t.Dir("lib");
        t.Dir("Sub.ps");
        t.Dir("zz");
        t.Link("lib", "ldir");
        t.Link("c.txt", "lf.ps");
        t.Link("missing", "dead.ps");
        t.Link("dead.ps", "deeper.ps");
    }
    TempTree t;
};

// Directories, including the link ldir, are listed under every mask, and each only once. Files
// appear only when the mask matches. lf.ps is listed as a file because its link is followed, while
// dead.ps and deeper.ps never appear since their chain ends nowhere. Sub.ps shows up only among
// the directories.
TEST_F(FileSelScan, DirectoriesAlwaysFilesByMaskLinksFollowed)
{
    const Texts dirs = {"\\.", "\\..", "\\ldir", "\\lib", "\\Sub.ps", "\\zz"};
    struct Case {
        const char* mask;
        Texts files;
    } cases[] = {
        {"*.ps", {"a.ps", "B.ps", "lf.ps"}},
        {"*", {"a+b", "a.ps", "B.ps", "ba", "c.txt", "lf.ps", "xa.rdx"}},
        {"*.rdx", {"xa.rdx"}},
        {"a*", {"a+b", "a.ps"}},
        {"a+b", {"a+b"}},
        {"?.ps", {"a.ps", "B.ps"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Texts expected = dirs;
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(Listing(t.Root(), c.mask), expected);
    }
}

// The filter is asked only about files that pass the mask, never about directories or dangling
// links. Returning false drops every file but leaves the directories.
TEST_F(FileSelScan, FilterSeesFullPathsOfMatchingFilesOnly)
{
    Texts asked;
    Texts listed = Listing(t.Root(), "*.ps", [&](const std::string& full) {
        asked.push_back(full);
        return false;
    });
    EXPECT_EQ(listed, (Texts{"\\.", "\\..", "\\ldir", "\\lib", "\\Sub.ps", "\\zz"}));
    // The order of filter calls is not fixed, so the calls are sorted. Byte order puts "B.ps"
    // before "a.ps".
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (Texts{t.Path("B.ps"), t.Path("a.ps"), t.Path("lf.ps")}));

    // This filter keeps full paths ending in 's', so only the three .ps files survive the "*"
    // mask.
    listed = Listing(t.Root(), "*", [](const std::string& full) { return full.back() == 's'; });
    EXPECT_EQ(listed, (Texts{"\\.", "\\..", "\\ldir", "\\lib", "\\Sub.ps", "\\zz", "a.ps", "B.ps", "lf.ps"}));
}

TEST_F(FileSelScan, RootListsDotAndDotDotAndGoingUpStaysThere)
{
    FileSelModel m;
    m.SetPath("/");
    // A mask that matches no file leaves only directories; the check for "\\tmp" relies on /tmp
    // existing.
    m.CurrMask = "no file has this name";
    ASSERT_TRUE(m.Rebuild());
    Texts texts = m.ListTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\\."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\\.."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\\tmp"), texts.end());
    m.SetPath("..");
    EXPECT_EQ(m.CurrPath, "/");
    // Full paths at the root have one slash, also those the filter sees.
    FileSelModel f;
    Texts asked;
    f.filter = [&](const std::string& full) {
        asked.push_back(full);
        return true;
    };
    f.SetPath("/");
    ASSERT_TRUE(f.Rebuild());
    // rfind returning 0 means the leading slash is the only one, so the filter saw "/x" rather
    // than "//x".
    for (const std::string& full : asked)
        EXPECT_EQ(full.rfind('/'), 0u) << full;
}

TEST_F(FileSelScan, MissingDirectoryGivesEmptyList)
{
    // A directory that does not exist makes Rebuild fail, empties the entries and clears the
    // selection. CurrPath keeps the name as given.
    FileSelModel m;
    m.SetPath(t.Path("gone/deeper"));
    m.selection = "old";
    EXPECT_FALSE(m.Rebuild());
    EXPECT_TRUE(m.entries.empty());
    EXPECT_FALSE(m.selection);
    EXPECT_EQ(m.CurrPath, t.Path("gone/deeper"));
    // A file named as a directory.
    m.SetPath(t.Path("a.ps"));
    EXPECT_FALSE(m.Rebuild());
}

TEST_F(FileSelScan, SelectionRules)
{
    FileSelModel m;
    m.SetPath(t.Root());
    m.CurrMask = "*.ps";
    ASSERT_TRUE(m.Rebuild());
    // Returns an entry's position in the list texts, or the list's size when the text is absent.
    auto index = [&](const std::string& text) {
        Texts texts = m.ListTexts();
        return static_cast<std::size_t>(std::find(texts.begin(), texts.end(), text) - texts.begin());
    };
    EXPECT_FALSE(m.Selection(""));
    // Selecting a file returns its full path and stores its bare name.
    EXPECT_EQ(m.Select(index("B.ps")), t.Path("B.ps"));
    EXPECT_EQ(m.selection, "B.ps");
    // A directory entry changes nothing.
    EXPECT_FALSE(m.Select(index("\\lib")));
    EXPECT_EQ(m.selection, "B.ps");
    // An index past the end yields nothing and leaves the selection alone.
    EXPECT_FALSE(m.Select(1000));
    // The typed name wins; an empty field falls back to the selection.
    EXPECT_EQ(m.Selection("B.ps"), t.Path("B.ps"));
    EXPECT_EQ(m.Selection("new.ps"), t.Path("new.ps"));
    EXPECT_EQ(m.Selection("/etc/x"), "/etc/x");
    EXPECT_EQ(m.Selection(""), t.Path("B.ps"));
    // A change of directory forgets it.
    m.SetPath("lib");
    m.Rebuild();
    EXPECT_FALSE(m.Selection(""));
    EXPECT_EQ(m.Selection("f"), t.Path("lib/f"));
}

// The files listed are those find -L sees as regular files by the same
// mask, for masks of letters, '*' and '?'.
TEST(FileSelFind, FilesEqualFindByMask)
{
    // The names cover hidden files, '?', spaces and letter case. A link to a file counts as a
    // regular file for find -L. The link to a directory and the dangling link do not.
    TempTree t;
    for (const char* name : {"a", "ab", "abc", "b.ps", "B.PS", "x.ps.bak", ".hidden.ps", "a?b", "space name.ps",
                             "ab.ps", "ba", "abab", "Makefile", "README", "q"})
        t.File(name);
    t.Dir("d.ps");
    t.Dir("ad");
    t.Link("ab.ps", "lnk.ps");
    t.Link("d.ps", "ldir.ps");
    t.Link("nowhere", "dangling.ps");
    for (const char* mask : {"*", "*.ps", "*.PS", "a*", "*b", "?", "??", "a?", "?b*", "*a*b*", "a?b", "*.*",
                             "x*", "M*e", "??????", "*?", "README", "nomatch"}) {
        SCOPED_TRACE(mask);
        Texts files;
        // Texts starting with a backslash are directories and are left out, since find is limited
        // to -type f.
        for (const std::string& text : Listing(t.Root(), mask))
            if (text[0] != '\\')
                files.push_back(text);
        std::sort(files.begin(), files.end());
        // LC_ALL=C fixes both find's matching and sort's byte order, so the listing is compared
        // without locale effects. -maxdepth 1 keeps find to the tree's top level, and %f prints
        // bare names.
        CommandRun run = RunShell("LC_ALL=C find -L " + Quote(t.Root()) + " -maxdepth 1 -type f -name " + Quote(mask) +
                                  " -printf '%f\\n' | LC_ALL=C sort");
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(files, Lines(run.out));
    }
}

TEST(FileSelStart, WorkingDirectoryOfAnyLengthElseRoot)
{
    // The working directory is saved as a descriptor because the test changes into directories and
    // later deletes one. fchdir restores it at the end.
    int back = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(back, 0);
    TempTree t;
    // Deeper than any fixed buffer of a thousand bytes.
    std::string deep = t.Root();
    // Twelve components of 120 characters, each with a slash, add 1452 characters beyond the root.
    for (int i = 0; i < 12; ++i)
        deep += "/" + std::string(120, static_cast<char>('a' + i));
    fs::create_directories(deep);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    EXPECT_EQ(WorkingDirectory(), deep);
    EXPECT_GT(WorkingDirectory().size(), 1000u);

    // A stored relative directory is taken from the working directory.
    ASSERT_EQ(chdir(t.Root().c_str()), 0);
    t.Dir("cfg");
    struct Case {
        const char* stored;
        std::string expected;
    } cases[] = {
        {".", t.Root()}, {"", t.Root()}, {"cfg", t.Path("cfg")}, {"cfg/../cfg", t.Path("cfg")}, {"/etc", "/etc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FileSelModel m;
        // Starting elsewhere first shows that StartDirectory yields an absolute path that does not
        // depend on the model's earlier path.
        m.SetPath("/somewhere/else");
        m.SetPath(StartDirectory(c.stored));
        EXPECT_EQ(m.CurrPath, c.expected);
    }

    // The working directory removed: the root.
    t.Dir("gone");
    // With the working directory deleted, WorkingDirectory falls back to "/", and a relative start
    // is then resolved against the root.
    ASSERT_EQ(chdir(t.Path("gone").c_str()), 0);
    ASSERT_EQ(rmdir(t.Path("gone").c_str()), 0);
    EXPECT_EQ(WorkingDirectory(), "/");
    EXPECT_EQ(StartDirectory("cfg"), "/cfg");
    ASSERT_EQ(fchdir(back), 0);
    close(back);
}

// Root reads every directory; another user sees an empty list for a
// directory it may not open, and nothing of entries it may not examine.
TEST(FileSelUnprivileged, UnreadableDirectoriesAndEntries)
{
    // Switching to another uid needs root, so the test is skipped for anyone else. The tree root
    // is opened to 0755 so the other user can reach into it.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
    TempTree t;
    ASSERT_EQ(chmod(t.Root().c_str(), 0755), 0);
    t.Dir("locked");
    t.File("locked/f.ps");
    t.Dir("blind");  // readable, not searchable: names without details
    t.File("blind/f.ps");
    t.Dir("blind/sub");
    t.Dir("open");
    t.File("open/f.ps");
    t.File("open/secret.ps");
    t.Dir("open/private");
    // locked (0700) cannot be opened by the other user, and blind (0744) can be read but not
    // searched. secret.ps and private deny the other user, but they sit in a searchable directory.
    ASSERT_EQ(chmod(t.Path("locked").c_str(), 0700), 0);
    ASSERT_EQ(chmod(t.Path("blind").c_str(), 0744), 0);
    ASSERT_EQ(chmod(t.Path("open/secret.ps").c_str(), 0600), 0);
    ASSERT_EQ(chmod(t.Path("open/private").c_str(), 0700), 0);

    // Runs the listing program with mask '*.ps', either directly or through setpriv under another
    // uid and gid with no supplementary groups.
    auto as = [&](bool nobody, const std::string& dir) {
        std::string command = std::string(nobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                              ORTEL_FILESEL_LIST " " + Quote(dir) + " '*.ps'";
        return RunShell(command);
    };
    struct Case {
        bool nobody;
        const char* dir;
        int status;
        Texts texts;
    } cases[] = {
        {true, "locked", 1, {}},
        {false, "locked", 0, {"\\.", "\\..", "f.ps"}},
        {true, "blind", 0, {}},
        {false, "blind", 0, {"\\.", "\\..", "\\sub", "f.ps"}},
        // A file or directory that may not be read is still examined.
        {true, "open", 0, {"\\.", "\\..", "\\private", "f.ps", "secret.ps"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nobody ? "nobody " : "root ") + c.dir);
        CommandRun run = as(c.nobody, t.Path(c.dir));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(Lines(run.out), c.texts);
    }
}

}  // namespace

#include "device/listfile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "device/credstore.h"
#include "device/device.h"
#include "device/options.h"
#include "util/items.h"
#include "util/replacefile.h"
#include "util/resources.h"
#include "util/secret.h"
#include "util/settings.h"

std::vector<DeviceAlias> AliasList;

namespace {

// Group lines nest at most this deep.
constexpr int kMaxDepth = 29;
constexpr const char* kNoName = "???";

// ---- Saved passwords ---------------------------------------------------------------

// The credential store of this run.  It is asked once, when the first list
// file is read (or, when none was, when the per-user file is written), and
// written when the per-user file is written.
struct PasswordSession {
    bool chosen = false;  // store set by UseCredentialStore
    std::unique_ptr<CredentialStore> store;
    bool asked = false;
    bool usable = false;  // the store answered when it was asked
    std::string list;     // the per-user file the passwords belong to
    SavedPasswordMap found;  // what the store held then (or holds since our last write)
    std::string problem;  // why the store could not be used at all, not yet shown
};

PasswordSession& Passwords()
{
    static PasswordSession session;
    return session;
}

void AskStoreOnce()
{
    PasswordSession& s = Passwords();
    if (s.asked)
        return;
    s.asked = true;
    if (!s.chosen) {
        s.store = NewSecretServiceStore();
        s.chosen = true;
    }
    s.list = ListFilePath(nullptr);
    s.usable = s.store && s.store->Load(s.list, s.found);
    if (!s.usable) {
        WipePasswords(s.found);
        if (s.store)
            s.problem = s.store->Problem();
    }
}

// The name a device line carries: an empty name reads back as "???" anyway.
std::string ListName(const InfoStruct& device)
{
    return device.Name && !device.Name->empty() ? *device.Name : kNoName;
}

CredentialKey KeyOf(const InfoStruct& device)
{
    return {ListName(device), device.AddressOrPort()};
}

template <class Visit>
void ForEachDevice(DeviceGroup& group, Visit&& visit)
{
    for (const DevicePtr& device : group.Devices)
        visit(device);
    for (auto& sub : group.SubGroups)
        ForEachDevice(*sub, visit);
}

// Puts every saved password of the tree into the store and removes what the
// store held for devices that no longer save one.  Returns the devices
// whose password is now in the store.
std::set<const InfoStruct*> StorePasswords()
{
    std::set<const InfoStruct*> inStore;
    AskStoreOnce();
    PasswordSession& s = Passwords();
    if (!s.usable || !RootGroup)
        return inStore;
    SavedPasswordMap stored;
    std::set<CredentialKey> wanted;
    ForEachDevice(*RootGroup, [&](const DevicePtr& device) {
        if (!device->SavePassword || device->Password.empty())
            return;
        CredentialKey key = KeyOf(*device);
        wanted.insert(key);
        auto it = stored.find(key);
        if (it != stored.end()) {
            // Two devices under one key: the store holds the first one's
            // password, a different one goes into the file.
            if (it->second == device->Password)
                inStore.insert(device.get());
            return;
        }
        // What the store already holds stays; a changed password replaces
        // the old entry, whichever program made it.
        auto old = s.found.find(key);
        bool saved = old != s.found.end() && old->second == device->Password;
        if (!saved)
            saved = (old == s.found.end() || s.store->Clear(s.list, key)) &&
                    s.store->Store(s.list, key, device->Password);
        if (saved) {
            stored[key] = device->Password;
            inStore.insert(device.get());
        }
    });
    for (const auto& [key, password] : s.found)
        if (!wanted.count(key))
            s.store->Clear(s.list, key);
    WipePasswords(s.found);
    s.found = std::move(stored);
    return inStore;
}

// ---- What the files leave besides the tree -------------------------------------------

// What a list file held at one time: enough to tell that another program
// wrote it since, without keeping its text (it may hold passwords).
struct FileStamp {
    bool present = false;  // false: there was no such file
    bool opened = true;    // false: there but it could not be opened
    bool regular = true;   // false: something else than a readable regular file
    std::size_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileStamp&) const = default;
};

std::uint64_t HashBytes(std::uint64_t hash, const char* bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ULL;
    return hash;
}

constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;

FileStamp StampOfText(const std::string& text)
{
    return {true, true, true, text.size(), HashBytes(kHashStart, text.data(), text.size())};
}

// The file as it is now.  Never waits: what is not a regular file is not
// read.
FileStamp StampOfFile(const std::string& path)
{
    FileStamp stamp;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        stamp.present = errno != ENOENT;
        stamp.opened = false;
        struct stat st {};
        stamp.regular = stamp.present && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        return stamp;
    }
    stamp.present = true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        stamp.regular = false;
        close(fd);
        return stamp;
    }
    stamp.hash = kHashStart;
    char buffer[8192];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            stamp.regular = false;
            break;
        }
        if (n == 0)
            break;
        stamp.size += static_cast<std::size_t>(n);
        stamp.hash = HashBytes(stamp.hash, buffer, static_cast<std::size_t>(n));
    }
    WipeBytes(buffer, sizeof buffer);
    close(fd);
    return stamp;
}

struct ListFileState {
    // The per-user file was there but could not be read: it is not rewritten.
    bool userFileKept = false;
    // The per-user file as this run read or last wrote it.
    std::optional<FileStamp> userStamp;
    // LIBPATH as the per-user file gave it, written back with it.
    std::optional<std::string> userLibPath;
    // What the per-user file held that this run leaves out, and its copy.
    std::optional<LeftOutLines> leftOut;
    std::function<std::FILE*(const std::string&)> open;
};

ListFileState& State()
{
    static ListFileState state;
    return state;
}

// ---- Paths -----------------------------------------------------------------------------

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// ---- Reading ---------------------------------------------------------------------------

// The error of a path that is there but is not a regular file.
constexpr int kNotAFile = -1;

// Opens a list file for reading; nullptr with error set (an errno value, or
// kNotAFile) when it cannot be read.  Only a regular file, or a link to
// one, is read: a FIFO would block the open and a device or socket never
// give a list, so they are refused without waiting.
std::FILE* OpenListFile(const std::string& path, int& error)
{
    error = 0;
    struct stat st {};
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno ? errno : EIO;
        // A socket is refused by the open itself.
        if (error != ENOENT && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            error = kNotAFile;
        return nullptr;
    }
    if (fstat(fd, &st) != 0)
        error = errno ? errno : EIO;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = kNotAFile;
    std::FILE* in = nullptr;
    if (!error && !(in = fdopen(fd, "r")))
        error = errno ? errno : ENOMEM;
    if (!in)
        close(fd);
    return in;
}

bool NextItem(std::string& out, std::string& line)
{
    bool present = CutItem(out, line);
    CutSeparator(line);
    return present;
}

bool NextInt(int& out, std::string& line)
{
    bool ok = CutInt(out, line);
    CutSeparator(line);
    return ok;
}

bool NextBool(int& out, std::string& line)
{
    bool ok = CutBool(out, line);
    CutSeparator(line);
    return ok;
}

bool IsKeyword(const std::string& item, const char* keyword)
{
    return strcasecmp(item.c_str(), keyword) == 0;
}

// "type version": split at the last blank; white space before it belongs to
// neither part.
bool SplitTypeVersion(const std::string& item, std::string& type, std::string& version)
{
    std::size_t blank = item.find_last_of(" \t");
    if (blank == std::string::npos)
        return false;
    version = item.substr(blank + 1);
    std::size_t end = blank;
    while (end > 0 && IsItemSpace(item[end - 1]))
        --end;
    type = item.substr(0, end);
    return true;
}

class Reader {
public:
    explicit Reader(bool systemFile) : system_(systemFile) {}

    // What became of a line: skipped as the format says (empty, a comment),
    // used, or left out (a bad line, a refused value, a keyword this
    // program does not know, bytes that are no text).
    enum class Outcome { Skipped, Used, LeftOut };

    Outcome Line(std::string& line)
    {
        if (line.find('\0') != std::string::npos)
            return Outcome::LeftOut;
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
            return Outcome::Skipped;
        std::string keyword;
        NextItem(keyword, line);
        bool used = false;
        if (IsKeyword(keyword, "ROOTGROUPEXPANDED")) {
            int expanded;
            if ((used = NextInt(expanded, line)))
                RootGroup->Expanded = expanded != 0;
        } else if (IsKeyword(keyword, "GROUP")) {
            used = Group(line);
        } else if (IsKeyword(keyword, "DEVICE")) {
            used = Device(line);
        } else if (IsKeyword(keyword, "EDITEDDEVICE")) {
            used = EditedDevice(line);
        } else if (IsKeyword(keyword, "ERASEDDEVICE")) {
            used = ErasedDevice(line);
        } else if (IsKeyword(keyword, "ALIAS")) {
            used = Alias(line);
        } else if (const OptionEntry* row = FindOption(keyword)) {
            std::string value;
            used = NextItem(value, line) && SetOptionValue(*row, value);
            if (used && row->Text == &Settings::LibPath && !system_)
                State().userLibPath = value;
        }
        return used ? Outcome::Used : Outcome::LeftOut;
    }

    // The group that is current at the end of the file.
    void Finish() { CurrGroup = lastCurrent_ ? lastCurrent_ : RootGroup.get(); }

private:
    bool Group(std::string& line)
    {
        std::string name;
        int current, expanded, depth;
        if (!NextItem(name, line) || !NextBool(current, line) || !NextBool(expanded, line) ||
            !NextInt(depth, line))
            return false;
        if (depth < 1 || depth > kMaxDepth)
            return false;
        DeviceGroup* parent = depth == 1 ? RootGroup.get() : byDepth_[depth - 1];
        if (!parent)
            return false;
        groupSeen_ = true;
        path_.resize(static_cast<std::size_t>(depth - 1));
        path_.push_back(name);
        DeviceGroup* group = system_ ? nullptr : SystemGroup(*parent, name);
        if (!group) {
            group = &AddGroup(*parent, name, false);
            group->FromSystemFile = system_;
        }
        group->IsCurrent = current;
        group->Expanded = expanded;
        byDepth_[depth] = group;
        CurrGroup = group;
        if (current)
            lastCurrent_ = group;
        return true;
    }

    // A group of the system file that a group line of the per-user file
    // stands for: the first one of that name under the same parent that no
    // earlier line of this file took.
    DeviceGroup* SystemGroup(DeviceGroup& parent, const std::string& name)
    {
        for (auto& sub : parent.SubGroups) {
            if (sub->FromSystemFile && sub->Name == name && !claimed_.count(sub.get())) {
                claimed_.insert(sub.get());
                return sub.get();
            }
        }
        return nullptr;
    }

    // The seven items of a device line, or nullptr when one is missing or
    // out of its range.
    static DevicePtr ParseDevice(std::string& line)
    {
        std::string name, item, description, address;
        int lan, check, timeout;
        if (!NextItem(name, line) || !NextItem(item, line) || !NextItem(description, line) ||
            !NextInt(lan, line) || !NextItem(address, line) || !NextInt(check, line) ||
            !NextInt(timeout, line)) {
            WipeBytes(item.data(), item.size());
            return nullptr;
        }
        // An address that a command could take for an option or split, a
        // LAN device without an address, and a name, address or password
        // that a line or a command could not carry (a control character)
        // make a bad line like any other.
        std::string password = PasswordFromItem(item);
        WipeBytes(item.data(), item.size());
        const bool bad = (check != 0 && check != 1) || timeout < 1 || !IsUsableAddress(address) ||
                         (lan && address.empty()) || HasControlCharacter(name) || HasControlCharacter(password);
        if (bad) {
            WipeBytes(password.data(), password.size());
            return nullptr;
        }
        DevicePtr device = CreateInfoStruct();
        device->Name = name.empty() ? kNoName : name;
        device->Password.swap(password);
        device->Description = description;
        if (lan)
            device->IPAddress = address;
        else
            device->Port = address;
        device->CheckOnAdd = check;
        device->Timeout = timeout;
        if (device->Password.empty()) {
            const PasswordSession& s = Passwords();
            auto it = s.found.find(KeyOf(*device));
            if (s.usable && it != s.found.end())
                device->Password = it->second;
        }
        return device;
    }

    // The name, LAN flag and address that begin an EditedDevice or
    // ErasedDevice line.
    static bool ParseSystemKey(std::string& line, SystemDeviceKey& key)
    {
        int lan;
        if (!NextItem(key.Name, line) || !NextInt(lan, line) || !NextItem(key.Address, line))
            return false;
        key.Lan = lan != 0;
        return true;
    }

    // The place that ends an EditedDevice or ErasedDevice line: the copy
    // number, then the names of the groups.  An older line has none.
    static void ParseSystemPlace(std::string& line, SystemDeviceKey& key)
    {
        int copy;
        if (!NextInt(copy, line) || copy < 1)
            return;
        key.Copy = copy;
        for (std::string group; NextItem(group, line);)
            key.Groups.push_back(group);
    }

    bool Device(std::string& line)
    {
        DevicePtr device = ParseDevice(line);
        if (!device)
            return false;
        if (system_) {
            device->FromSystemFile = true;
            SystemDeviceKey& key = device->SystemKey;
            key = {ListName(*device), !device->IsSerial(), device->AddressOrPort(),
                   path_, 0};
            int& copies = copies_[key];
            key.Copy = ++copies;
        }
        // Checked once both files are read and the main window is up; the
        // status line is updated once the whole file is read.
        ListDevice(device, false);
        return true;
    }

    // The first device of the system file that the key names and that no
    // earlier line of this file took, or nullptr.
    DevicePtr TakeSystemDevice(const SystemDeviceKey& key)
    {
        DevicePtr found;
        ForEachDevice(*RootGroup, [&](const DevicePtr& d) {
            if (!found && d->FromSystemFile && !taken_.count(d.get()) && key.Names(d->SystemKey))
                found = d;
        });
        if (found)
            taken_.insert(found.get());
        return found;
    }

    // "EditedDevice" system key, then a device line: a device of the system
    // file as the user changed it, in the group where this line stands (the
    // root before the first group line, where the writer puts the root's
    // devices).  The system file's record takes the user's values, so it is
    // never listed twice.  An empty password keeps the system file's.
    bool EditedDevice(std::string& line)
    {
        SystemDeviceKey key;
        if (system_ || !ParseSystemKey(line, key))
            return false;
        DevicePtr mine = ParseDevice(line);
        if (!mine)
            return false;
        ParseSystemPlace(line, key);
        DeviceGroup& target = groupSeen_ ? *CurrGroup : *RootGroup;
        DevicePtr device = TakeSystemDevice(key);
        if (!device) {
            // The system file no longer has it (or could not be read): the
            // user's line stays and still names its system entry.
            mine->FromSystemFile = true;
            mine->SystemKey = key;
            mine->EditedByUser = true;
            ListDevice(mine);
            MoveDeviceInto(target, mine);
            return true;
        }
        const bool readdressed = device->IPAddress != mine->IPAddress || device->Port != mine->Port;
        device->Name = mine->Name;
        if (!mine->Password.empty())
            device->Password.swap(mine->Password);
        device->Description = mine->Description;
        device->IPAddress = mine->IPAddress;
        device->Port = mine->Port;
        device->CheckOnAdd = mine->CheckOnAdd;
        device->Timeout = mine->Timeout;
        device->EditedByUser = true;
        MoveDeviceInto(target, device);
        if (readdressed)  // what a check found at the old address says nothing of the new
            device->State = eDevState_Unknown;
        return true;
    }

    // "ErasedDevice" system key: a device of the system file that the user
    // erased stays out.
    bool ErasedDevice(std::string& line)
    {
        SystemDeviceKey key;
        if (system_ || !ParseSystemKey(line, key))
            return false;
        ParseSystemPlace(line, key);
        if (DevicePtr device = TakeSystemDevice(key)) {
            key = device->SystemKey;  // an older line gets the place it stands for
            DropDevice(device);
        }
        ErasedSystemDevices.push_back(std::move(key));
        return true;
    }

    bool Alias(std::string& line)
    {
        std::string from, to;
        DeviceAlias alias;
        if (!NextItem(from, line) || !NextItem(to, line) ||
            !SplitTypeVersion(from, alias.OrigDevice, alias.OrigVersion) ||
            !SplitTypeVersion(to, alias.TransDevice, alias.TransVersion))
            return false;
        alias.FromSystemFile = system_;
        AliasList.push_back(std::move(alias));
        return true;
    }

    bool system_;
    DeviceGroup* byDepth_[kMaxDepth + 1] = {};
    DeviceGroup* lastCurrent_ = nullptr;
    bool groupSeen_ = false;
    std::set<DeviceGroup*> claimed_;
    std::set<const InfoStruct*> taken_;
    // The names of the current group and those above it.
    std::vector<std::string> path_;
    // System devices read so far, by their key without the copy number.
    std::map<SystemDeviceKey, int> copies_;
};

// The whole of a list file; false on a read error (what was read is in
// text).
bool ReadWhole(std::FILE* in, std::string& text)
{
    text.clear();
    struct stat st {};
    if (const int fd = fileno(in); fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<std::size_t>(st.st_size) + 1);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (text.size() + n > text.capacity()) {
            // Grown by hand so that no copy of a password is left behind.
            std::string bigger;
            bigger.reserve(2 * (text.size() + n));
            bigger = text;
            WipeBytes(text.data(), text.size());
            text.swap(bigger);
        }
        text.append(buffer, n);
    }
    WipeBytes(buffer, sizeof buffer);
    return !std::ferror(in);
}

struct LineCount {
    std::size_t used = 0;
    std::size_t leftOut = 0;
    std::size_t skipped = 0;  // empty lines and comments
};

// Hands each line to the reader: split at newlines, without one carriage
// return at its end.
LineCount ReadLines(Reader& reader, const std::string& text)
{
    LineCount count;
    std::string line;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        line.assign(text, at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;  // no remark
        switch (reader.Line(line)) {
        case Reader::Outcome::Used: ++count.used; break;
        case Reader::Outcome::LeftOut: ++count.leftOut; break;
        case Reader::Outcome::Skipped: count.skipped += blank ? 0 : 1; break;
        }
        WipeBytes(line.data(), line.size());
    }
    return count;
}

// Whether the file at path holds exactly text.
bool FileHolds(const std::string& path, const std::string& text)
{
    int error = 0;
    std::FILE* in = OpenListFile(path, error);
    if (!in)
        return false;
    std::string there;
    const bool same = ReadWhole(in, there) && there == text;
    std::fclose(in);
    WipeBytes(there.data(), there.size());
    return same;
}

// The per-user file held lines that the next write would lose (or nothing
// usable at all): its bytes as read go to a copy beside it before it is
// ever rewritten.  The same bytes kept by an earlier start are not kept
// twice; another file under the name is never written over.
void KeepWhatIsLeftOut(const std::string& file, const std::string& text, const LineCount& count)
{
    ListFileState& state = State();
    state.leftOut.reset();
    const bool nothingUsable = count.used == 0 && count.leftOut + count.skipped > 0;
    if (count.leftOut == 0 && !nothingUsable)
        return;
    LeftOutLines report;
    report.lines = count.used == 0 ? count.leftOut + count.skipped : count.leftOut;
    int error = EEXIST;
    for (int n = 1; n <= 100 && error == EEXIST; ++n) {
        report.copy = file + ListFileCopySuffix + (n == 1 ? "" : "." + std::to_string(n));
        if (FileHolds(report.copy, text))
            error = 0;
        else
            error = CreatePrivateFile(report.copy, text);
    }
    if (error)
        report.copyError = report.copy + ": " + std::strerror(error);
    state.leftOut = std::move(report);
}

// ---- Writing ---------------------------------------------------------------------------

// A quoted item that reads back as the same text.  A newline is written as
// "\n" so that no text can end its line early.
void AppendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendNumber(std::string& out, long number)
{
    out += std::to_string(number);
}

// The expanded flag a group is written with: the state of its tree entry
// when it has one (and only when it has sub-groups to show), else 1.
int WrittenExpanded(const DeviceGroup& group)
{
    if (!group.Gadget)
        return 1;
    bool open = GroupTree().GroupEntryExpanded(group);
    return open && !group.SubGroups.empty() ? 1 : 0;
}

class Writer {
public:
    explicit Writer(std::set<const InfoStruct*> inStore) : inStore_(std::move(inStore)) {}
    ~Writer() { WipeBytes(text_.data(), text_.size()); }

    const std::string& Text() const { return text_; }

    void Tree(const DeviceGroup& root)
    {
        text_ += "ROOTGROUPEXPANDED ";
        AppendNumber(text_, WrittenExpanded(root));
        text_ += '\n';
        Devices(root);
        for (const auto& sub : root.SubGroups)
            Group(*sub, 1);
    }

    void ErasedDevices()
    {
        for (const SystemDeviceKey& key : ErasedSystemDevices) {
            text_ += "ErasedDevice ";
            SystemKey(key);
            SystemPlace(key);
            text_ += '\n';
        }
    }

    void Aliases()
    {
        for (const DeviceAlias& alias : AliasList) {
            if (alias.FromSystemFile)
                continue;
            text_ += "Alias ";
            AppendQuoted(text_, alias.OrigDevice + " " + alias.OrigVersion);
            text_ += ' ';
            AppendQuoted(text_, alias.TransDevice + " " + alias.TransVersion);
            text_ += '\n';
        }
    }

    void Options()
    {
        const std::optional<std::string>& userLibPath = State().userLibPath;
        const Settings& settings = ProgramSettings();
        for (const OptionEntry* row = OptionTable; row->Keyword; ++row) {
            if (row->Text == &Settings::LibPath && userLibPath) {
                Option(row->Keyword);
                AppendQuoted(text_, *userLibPath);
                text_ += '\n';
                continue;
            }
            if (!row->Saved || (row->Type == OptIntNonZero && settings.*row->Int == 0))
                continue;
            Option(row->Keyword);
            switch (row->Type) {
            case OptInt:
            case OptIntNonZero: AppendNumber(text_, settings.*row->Int); break;
            case OptShort: AppendNumber(text_, settings.*row->Short); break;
            case OptString: AppendQuoted(text_, settings.*row->Text); break;
            }
            text_ += '\n';
        }
    }

private:
    void Option(const char* keyword)
    {
        char padded[64];
        std::snprintf(padded, sizeof padded, "%-20s ", keyword);
        text_ += padded;
    }

    // Whether a group gets a line: every group of the user's own, and a
    // system group that holds something of the user's or is current.
    static bool Wanted(const DeviceGroup& group)
    {
        if (!group.FromSystemFile || &group == CurrGroup)
            return true;
        for (const DevicePtr& device : group.Devices)
            if (Written(*device))
                return true;
        for (const auto& sub : group.SubGroups)
            if (Wanted(*sub))
                return true;
        return false;
    }

    void Group(const DeviceGroup& group, int depth)
    {
        if (!Wanted(group))
            return;
        text_ += "Group ";
        AppendQuoted(text_, group.Name);
        text_ += ' ';
        AppendNumber(text_, group.IsCurrent);
        text_ += ' ';
        AppendNumber(text_, WrittenExpanded(group));
        text_ += ' ';
        AppendNumber(text_, depth);
        text_ += '\n';
        Devices(group);
        for (const auto& sub : group.SubGroups)
            Group(*sub, depth + 1);
    }

    // The user's own devices, and those of the system file that the user
    // changed.
    static bool Written(const InfoStruct& device) { return !device.FromSystemFile || device.EditedByUser; }

    void Devices(const DeviceGroup& group)
    {
        for (const DevicePtr& device : group.Devices) {
            if (!Written(*device))
                continue;
            if (device->FromSystemFile) {
                text_ += "EditedDevice ";
                SystemKey(device->SystemKey);
                text_ += ' ';
                Device(*device);
                SystemPlace(device->SystemKey);
            } else {
                text_ += "Device ";
                Device(*device);
            }
            text_ += '\n';
        }
    }

    void SystemKey(const SystemDeviceKey& key)
    {
        AppendQuoted(text_, key.Name);
        text_ += key.Lan ? " 1 " : " 0 ";
        AppendQuoted(text_, key.Address);
    }

    // The end of the line, where older readers look for nothing.
    void SystemPlace(const SystemDeviceKey& key)
    {
        if (key.Copy < 1)
            return;
        text_ += ' ';
        AppendNumber(text_, key.Copy);
        for (const std::string& group : key.Groups) {
            text_ += ' ';
            AppendQuoted(text_, group);
        }
    }

    // The seven items of a device line.
    void Device(const InfoStruct& device)
    {
        AppendQuoted(text_, ListName(device));
        text_ += ' ';
        std::string item;
        if (device.SavePassword && !inStore_.count(&device))
            item = PasswordItem(device.Password);
        AppendQuoted(text_, item);
        WipeBytes(item.data(), item.size());
        text_ += ' ';
        AppendQuoted(text_, device.Description);
        text_ += device.IsSerial() ? " 0 " : " 1 ";
        AppendQuoted(text_, device.AddressOrPort());
        text_ += ' ';
        AppendNumber(text_, device.CheckOnAdd);
        text_ += ' ';
        AppendNumber(text_, device.Timeout);
    }

    std::set<const InfoStruct*> inStore_;
    std::string text_;
};

// "=" and hexadecimal byte pairs: the hex form of a password item.
bool DecodeHexItem(const std::string& item, std::string& out)
{
    if (item.size() < 3 || item[0] != '=' || (item.size() - 1) % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 1; i < item.size(); i += 2) {
        int hi = HexDigitValue(item[i]), lo = HexDigitValue(item[i + 1]);
        if (hi < 0 || lo < 0) {
            WipeBytes(out.data(), out.size());
            out.clear();
            return false;
        }
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return true;
}

}  // namespace

// ---- Public --------------------------------------------------------------------------------

std::string HomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return ".";
}

std::string ListFilePath(const char* path)
{
    if (path && path[0] == '/')
        return path;
    return HomeDirectory() + "/" + (path ? path : UserListFile);
}

std::string PasswordItem(const std::string& password)
{
    std::string scrambled = password;
    ScramblePassword(scrambled);
    bool plain = scrambled.find_first_of(std::string_view("\0\r\n\"", 4)) == std::string::npos &&
                 (scrambled.empty() || scrambled[0] != '=');
    if (plain)
        return scrambled;
    static const char digits[] = "0123456789abcdef";
    std::string item = "=";
    for (unsigned char c : scrambled) {
        item += digits[c >> 4];
        item += digits[c & 15];
    }
    WipeBytes(scrambled.data(), scrambled.size());
    return item;
}

std::string PasswordFromItem(const std::string& item)
{
    std::string password;
    if (!DecodeHexItem(item, password))
        password = item;
    ScramblePassword(password);
    return password;
}

void UseCredentialStore(std::unique_ptr<CredentialStore> store)
{
    PasswordSession& s = Passwords();
    WipePasswords(s.found);
    s.store = std::move(store);
    s.chosen = true;
    s.asked = false;
    s.usable = false;
    s.problem.clear();
}

std::string TakeCredentialStoreProblem()
{
    return std::exchange(Passwords().problem, {});
}

int ReadCFGFile(const char* path, std::string* problem)
{
    std::string file = ListFilePath(path);
    const bool userFile = SameFile(file, ListFilePath(nullptr));
    AskStoreOnce();
    ListFileState& state = State();
    // Taken before the read: a change made while it reads counts as made
    // after it.
    if (userFile) {
        state.userStamp = StampOfFile(file);
        state.leftOut.reset();
    }
    int error = 0;
    std::FILE* in = nullptr;
    if (state.open) {
        errno = 0;
        in = state.open(file);
        error = in ? 0 : errno ? errno : EIO;
    } else {
        in = OpenListFile(file, error);
    }
    if (!in && error == ENOENT)
        return ListFileMissing;
    if (in) {
        if (!RootGroup)
            InitDeviceGroups();
        Reader reader(!userFile);
        std::string text;
        if (!ReadWhole(in, text))
            error = errno ? errno : EIO;
        std::fclose(in);
        // After a read error only whole lines count: the last one may be cut.
        if (error)
            text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        const LineCount count = ReadLines(reader, text);
        reader.Finish();
        UpdateStatusLine();
        if (userFile && !error)
            KeepWhatIsLeftOut(file, text, count);
        WipeBytes(text.data(), text.size());
    }
    if (userFile)
        state.userFileKept = error != 0 || (state.leftOut && !state.leftOut->copyError.empty());
    if (!error)
        return 0;
    if (problem)
        *problem = file + ": " + (error == kNotAFile ? AppRes.notafileerror : std::strerror(error));
    return ListFileUnreadable;
}

int WriteCFGFile(const char* path)
{
    std::string file = ListFilePath(path);
    const bool userFile = SameFile(file, ListFilePath(nullptr));
    if (userFile && State().userFileKept)
        return 0;
    if (!RootGroup)
        InitDeviceGroups();
    std::set<const InfoStruct*> inStore;
    if (userFile)
        inStore = StorePasswords();
    Writer writer(std::move(inStore));
    writer.Tree(*RootGroup);
    writer.ErasedDevices();
    writer.Aliases();
    writer.Options();
    std::string failedPath;
    if (int error = ReplaceFile(file, writer.Text(), failedPath)) {
        std::fprintf(stderr, "%s: %s\n", failedPath.c_str(), std::strerror(error));
        return -1;
    }
    if (userFile)
        State().userStamp = StampOfText(writer.Text());
    return 0;
}

const std::optional<LeftOutLines>& UserListFileLeftOut()
{
    return State().leftOut;
}

bool UserListFileChanged()
{
    const ListFileState& state = State();
    if (state.userFileKept || !state.userStamp)
        return false;
    // What is now no regular file (a directory, a FIFO) is no other
    // program's list: the write says what is wrong with it.
    const FileStamp now = StampOfFile(ListFilePath(nullptr));
    return (now.regular || !now.present) && now != *state.userStamp;
}

void ClearListFileState()
{
    AliasList.clear();
    ListFileState& state = State();
    state.userFileKept = false;
    state.userLibPath.reset();
    state.userStamp.reset();
    state.leftOut.reset();
}

void UseListFileOpener(std::function<std::FILE*(const std::string& path)> open)
{
    State().open = std::move(open);
}

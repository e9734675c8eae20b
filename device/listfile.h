#pragma once
// The list files: options, the group tree with its devices, and the device
// aliases, one entry per line.  The system file is read first, then the
// per-user file, which is rewritten in full when the program ends.
//
// What came from the system file (or any other list file than the per-user
// one) is not copied into the per-user file: a system group is written
// only to hold what the user keeps below it (or because it is current), and
// a group line of the per-user file is taken to mean the system group of the
// same name at the same place, if there is one.  A system device that the
// user changed (EditedByUser) is written as
//   EditedDevice "system name" lan "system address" <the seven device items> place
// and one the user erased as
//   ErasedDevice "system name" lan "system address" place
// where place is the device's copy number and its groups in the system
// file (SystemDeviceKey): 1 "Site" "Floor 1".  At the next start these take
// the place of that one system device or keep it out, so that it is never
// listed twice.  A line without a place (older versions wrote none) stands
// for the first device of that name and address.  A system device that the
// administrator renamed, readdressed or moved to other groups since is a
// device of its own: the user's line then stays as it is (an edited one
// is listed beside it).  Readers that do not know these lines skip them
// and show the system file's device as it stands there.
//
// Saved device passwords go to the platform's credential store
// (credstore.h) where one answered when the first list file was read; the
// device line then holds an empty password.  Otherwise they are written
// scrambled into the file.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CredentialStore;

constexpr const char* SystemListFile = "/etc/ortelcraft";
constexpr const char* UserListFile = ".ortelcraft";
// Appended to the per-user file's path for the copy of a file that held
// lines this program leaves out (then ".2", ".3" ... when that name holds
// another file).
constexpr const char* ListFileCopySuffix = ".kept";

// One entry of the alias list: devices of type OrigDevice whose version
// starts with OrigVersion use the description and wizard files of
// TransDevice and TransVersion instead.
struct DeviceAlias {
    std::string OrigDevice;
    std::string OrigVersion;
    std::string TransDevice;
    std::string TransVersion;
    bool FromSystemFile = false;
};

// In the order of the files; nothing is removed while the program runs.
extern std::vector<DeviceAlias> AliasList;

// HOME when it is set and not empty, else the home directory of the
// password database, else ".".
std::string HomeDirectory();
// A path beginning with "/" as it is; any other path below the home
// directory; none (nullptr) the per-user file.
std::string ListFilePath(const char* path);

// Reads one list file into the options, the group tree and the alias list.
// No device is checked here: CheckFlaggedDevices (device/sysinfo.h) does
// that once both files are read and the program is up.
// Returns 0; -1 (silently) when there is no such file; -2 when the file is
// there but cannot be opened or read to its end, or is not a regular file
// (a FIFO, a socket, a device: refused without waiting), with "path: the
// system's error text" (or notafileerror) in problem.  What was read before
// a read error is kept.  A per-user file that could not be read is never
// rewritten in this run: its content stays exactly as it was.
constexpr int ListFileMissing = -1;
constexpr int ListFileUnreadable = -2;
int ReadCFGFile(const char* path = nullptr, std::string* problem = nullptr);

// Writes one list file through a temporary file that replaces it, readable
// and writable by its owner alone.  Returns 0, or -1 after writing the path
// and the system's error text to standard error; the old file is then left
// as it was.  A per-user file that could not be read is left alone (0).
//
// LIBPATH is written only when the per-user file set it: the user's own
// line is kept, the system file's is never copied.
int WriteCFGFile(const char* path = nullptr);

// What the per-user file held that the last read of it left out: bad
// lines, refused values, keywords this program does not know, lines with
// bytes that are no text (NUL), or, when no line at all was usable, every
// line that is not empty.  The next write would lose them, so the file as
// it was read is first kept whole under copy (mode 0600; beside it, with
// ListFileCopySuffix), which the start names.  When the copy could not be
// made, copyError says why ("path: the system's error text") and the file
// is kept as it is: no write goes over it.  Nothing when every line was used.
struct LeftOutLines {
    std::size_t lines = 0;
    std::string copy;
    std::string copyError;
};
const std::optional<LeftOutLines>& UserListFileLeftOut();

// Whether the per-user file is no longer what this run read (or last wrote):
// another program, as a second instance with the same HOME, wrote, made or
// removed it since, or made it a file this run can no longer open (another
// owner, no read permission).  False when the file is kept, was never read,
// or is now something else than a regular file (the write then fails and
// says so).
bool UserListFileChanged();

// Forgets what the list files left besides options and groups: the alias
// list, the per-user LIBPATH and the per-user file's read failure
// (initglobals).
void ClearListFileState();

// How list files are opened for reading (fopen mode "r" when not set);
// tests hand in readers that fail.
void UseListFileOpener(std::function<std::FILE*(const std::string& path)> open);

// The password item of a device line and back.  The item is the scrambled
// password, or, when that would hold a byte that does not survive a line
// (NUL, CR, LF), a double quote, or begin with "=", "=" and the scrambled
// bytes in hexadecimal.
std::string PasswordItem(const std::string& password);
std::string PasswordFromItem(const std::string& item);

// The store for saved passwords; nullptr for none (passwords then go into
// the file).  Until this is called the Secret Service is used.  Starts over:
// the next list file read asks the store again.
void UseCredentialStore(std::unique_ptr<CredentialStore> store);
// Why the store asked by the first list file read could not be used at all
// (CredentialStore::Problem), once: empty after that, and when it could.
// Its passwords are then kept in the list file.
std::string TakeCredentialStoreProblem();

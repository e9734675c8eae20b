#pragma once
// The list files: options, the group tree with its devices, and the device
// aliases, one entry per line.  The system file is read first, then the
// per-user file, which is rewritten in full when the program ends.
//
// What came from the system file (or any other list file than the per-user
// one) is never copied into the per-user file: a system group is written
// only to hold the user's own devices and groups below it (or because it is
// current), and a group line of the per-user file is taken to mean the
// system group of the same name at the same place, if there is one.
//
// Saved device passwords go to the platform's credential store
// (credstore.h) where one answered when the first list file was read; the
// device line then holds an empty password.  Otherwise they are written
// scrambled into the file.
#include <memory>
#include <string>
#include <vector>

class CredentialStore;

constexpr const char* SystemListFile = "/etc/ortelcraft";
constexpr const char* UserListFile = ".ortelcraft";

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
// Returns 0, or -1 (silently) when the file cannot be opened.
int ReadCFGFile(const char* path = nullptr);

// Writes one list file through a temporary file that replaces it, readable
// and writable by its owner alone.  Returns 0, or -1 after writing the path
// and the system's error text to standard error; the old file is then left
// as it was.
int WriteCFGFile(const char* path = nullptr);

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

#pragma once
// Where saved device passwords are kept when the platform offers a store for
// them.  The list file only knows this interface; the Secret Service (the
// desktop's keyring, through libsecret) is the one implementation.
//
// A password is filed under the per-user list file it belongs to and the
// device's name and address, as its device line holds them.  No call ever
// asks the user to unlock anything: a locked or missing keyring is a store
// that does not answer, and the caller falls back to the list file.
#include <chrono>
#include <compare>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct CredentialKey {
    std::string Name;
    std::string Address;  // IP address, or serial port of a serial device
    auto operator<=>(const CredentialKey&) const = default;
};

// Every password saved for one list file.  The texts are wiped when the map
// lets go of them (WipePasswords).
using SavedPasswordMap = std::map<CredentialKey, std::string>;
void WipePasswords(SavedPasswordMap& passwords);

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // Every password that can be read without unlocking, for the list.
    // False when the store does not answer in time or fails.
    virtual bool Load(const std::string& list, SavedPasswordMap& out) = 0;
    // Saves (or replaces) one password.  False when it could not be saved.
    virtual bool Store(const std::string& list, const CredentialKey& key, std::string_view password) = 0;
    // Removes the password of one device, if there is one.
    virtual bool Clear(const std::string& list, const CredentialKey& key) = 0;
    // Why the store cannot be used on this system at all (its library could
    // not be loaded), for the user; empty when it could or was not tried.
    virtual std::string Problem() const { return {}; }
};

// The Secret Service on the session bus.  Every call gives up after the
// timeout; after one call has failed or timed out the store answers no
// further calls (so a dead service costs one time-out, not one per device).
// Without a session bus to talk to, the store fails at once and never
// starts one.
//
// The store loads libsecret (library, a file name as dlopen takes it) when
// it first has a session bus to talk to, not before: a run without one never
// loads it.  When the library cannot be loaded the store fails as a dead
// service does, and Problem says why.
inline constexpr const char* kSecretLibraryFile = "libsecret-1.so.0";
std::unique_ptr<CredentialStore> NewSecretServiceStore(
    std::chrono::milliseconds timeout = std::chrono::milliseconds(3000), std::string library = kSecretLibraryFile);

#pragma once
// The new-device and properties dialog without its widgets: the lines of the
// information page and their footers, the time-out field's reader, the
// record update of OK, and the dialog's openings with their queue tokens.
// The dialog itself is in newdev_x.h.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "device/queue.h"
#include "util/secret.h"

// ---- The information page ------------------------------------------------------

// The lines of the information page for a device whose State is ok, in
// order: name, device type, firmware, serial number, hardware release, MAC
// address, IP address, time-out, VoRPoDi port, options, safe firmware, and
// one line for each image slot that holds a version.  Any other state gives
// no lines.
std::vector<std::string> DeviceInfoLines(const InfoStruct& device);

// The footer text for the line at list position (1 for the first); both
// image lines, whichever of them is there, take the images' footer.  A single
// blank for a position outside the list.
const char* InfoFooterText(int position);

// ---- OK ------------------------------------------------------------------------------

// The longest time-out taken: its ticks still fit an int.
inline constexpr int kMaxDeviceTimeout = 429496729;

// The time-out typed into the field: a whole decimal number from 1 to
// kMaxDeviceTimeout, blanks before it allowed.  The text of the stored value
// (the field as the dialog filled it) is always taken.  Nothing for any
// other text.
std::optional<int> ReadTimeoutText(std::string_view text, std::optional<int> stored);

// What the dialog's fields hold when OK is pressed.
struct NewDeviceEntries {
    std::string description;
    std::string_view password;  // the clear text of the password field
    std::string timeout;        // as typed
    bool lan = true;            // "IPButton" set, else "PortButton"
    std::string address;        // "IPInp"
    std::string port;           // "PortInp"
    bool check = false;         // "CheckButton"
};

// Why OK keeps the dialog open, or Accepted.  The first three ring the
// bell; the others are told in a box that names the field.
enum class EntriesCheck { Accepted, BadTimeout, NoAddress, NoPort, BadAddress, BadPort, BadDescription, BadPassword };

// Checks the entries against the record being edited (nullptr for a new
// device): the time-out, the address or port of the chosen connection,
// which may not be empty or blank, nor begin with "-" or hold a blank or
// control character (IsUsableAddress), and the description and the
// password, which may hold no control character.
EntriesCheck CheckNewDeviceEntries(const NewDeviceEntries& entries, const InfoStruct* device);

// The message for a check that is told in a box (BadAddress, BadPort,
// BadDescription, BadPassword), else nullptr.
const char* EntriesCheckMessage(EntriesCheck check);

// Writes accepted entries into the record: description, password, time-out
// (timeout, already read), the chosen connection (the other one cleared), the
// check flag and the state unknown; the system information of the last
// check is cleared, everything else (the name, the reported addresses, the
// feature word and hardware mask among it) kept.  A changed entry marks the
// record EditedByUser; a changed password is saved (SavePassword).
void ApplyNewDeviceEntries(InfoStruct& device, const NewDeviceEntries& entries, int timeout);

// ---- Openings ------------------------------------------------------------------------

// The dialog's openings: the one shown, with the device whose properties it
// shows (none for a new device) and the queue token that its OK or Cancel
// hands on, and those that wait in line while it is shown.  The clear text of the
// password field lives here and is wiped whenever an opening ends.
class NewDeviceSession {
public:
    struct Opening {
        DevicePtr device;  // nullptr: a new device
        QueueToken token;
    };

    // Puts an opening in line; ShowNext shows it when its turn comes.
    void Open(DevicePtr device, QueueToken token);
    // Makes the next opening in line the shown one, with an empty password
    // text, when none is shown: true when it did (the dialog then fills its
    // fields).  An opening whose device was erased while it waited ends at
    // once like a Cancel.
    bool ShowNext();
    bool Shown() const { return shown_.has_value(); }
    // The shown opening's device; nullptr for a new device or none shown.
    const DevicePtr& Device() const;
    SecretText& Password() { return password_; }

    // OK: for accepted entries the opening ends: a device's properties are
    // written and updated (unless the device was erased meanwhile), a new
    // device is added to the current group; then the token goes on.  Any
    // other check leaves the opening shown.
    EntriesCheck Accept(const NewDeviceEntries& entries);
    // Cancel (and the window's close): the opening ends without a change and
    // its token goes on.  Nothing happens when none is shown.
    void Cancel();

private:
    // Ends the shown opening: the password is wiped, and the opening given
    // back.
    Opening End();

    std::optional<Opening> shown_;
    std::deque<Opening> waiting_;
    SecretText password_;
};

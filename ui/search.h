#pragma once
// The device search without its widgets: the text under which a found device
// is listed, the test for devices that the current group holds already, the
// records made for new devices, and the wait box's animation and count.
// The search dialog and the boxes are in search_x.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"

// The ports that the serial search probes; the tests point it at their own
// pseudo-terminals.
extern std::string SerialSearchPattern;

// A name that may stand for a device address: letters, digits, '-' and '.',
// beginning with a letter or a digit.  The address goes into command
// templates, so nothing else may come from a reverse lookup.
bool IsPlainHostName(std::string_view name);

using ReverseLookup = std::function<std::optional<std::string>(std::string_view dottedAddress)>;

// The address text of a LAN device found at a dotted address: with reverse
// on, the name that lookup gives when it is a plain host name, else the
// dotted address.
std::string FoundAddressText(const std::string& dotted, bool reverse, const ReverseLookup& lookup);

// Whether a device of the list is reached at text: its IPAddress (for a
// serial search its Port) equals text without regard to case.
bool IsKnownDevice(const std::vector<DevicePtr>& devices, std::string_view text, bool serial);

// One run of the search over the addresses (or ports) that it found.
class DeviceSearch {
public:
    // Handles one address of the LAN search (serial false) or one port of
    // the serial search: a device already in the current group is skipped;
    // the first new device unmarks every other device of the group; a new
    // device is added to the current group, marked, and checked at once.
    // Returns the new device, or nullptr when it was known.
    DevicePtr Found(const std::string& address, bool serial, const ReverseLookup& lookup);

    bool FoundNew() const { return !added_.empty(); }
    const std::vector<DevicePtr>& Added() const { return added_; }

private:
    std::vector<DevicePtr> added_;
};

// The wait box's state during a search: the animation, the running total of
// LAN answers and the cancel flag.
class SearchProgressState {
public:
    // Picture counter 1, last change never, total 0, not cancelled.
    void Reset();
    // The picture to show now (ePixmap_Wait + counter, the counter then moving
    // on modulo 24), or -1 while the picture is younger than a second.
    int NextPicture(std::int64_t nowMs);
    // The text for the wait box: searchmsg2 with the interface (or port) and
    // found plus the running total.
    std::string Message(const std::string& name, int found) const;
    // The hook's result: 0 once cancelled, else 1.
    int Result() const { return cancelled ? 0 : 1; }

    int lanTotal = 0;
    bool cancelled = false;

private:
    int counter_ = 1;
    std::optional<std::int64_t> lastChangeMs_;  // none: never changed
};

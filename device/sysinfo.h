#pragma once
// System information and the device check.
//
// A device is asked for its system information with the TFTP read of
// "sysinfo" (LAN) or the console command "sysinfo" (serial).  The answer is a
// text of "key: value" lines that fills the device record; the state follows
// from it: ok, unconfigured (0.0.0.0 as both ip and intranet address) or not
// reachable.
//
// One request at a time: a check asked for while a transfer waits (a timer
// or a dialog run from a wait box) is not started inside it; it waits until
// the running transfer has ended and runs from the main loop then.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "device/device.h"
#include "device/transfer.h"

inline constexpr std::size_t kSysinfoBufferSize = 2048;  // the answer is kept to 2047 bytes

// ---- The text ----------------------------------------------------------------

// What SortDataIn stored: one bit per key of the table.
enum SysinfoField : unsigned {
    kSysinfoDevice = 1u << 0,
    kSysinfoHwRelease = 1u << 1,
    kSysinfoSerialNumber = 1u << 2,
    kSysinfoName = 1u << 3,
    kSysinfoVersion = 1u << 4,
    kSysinfoMacAddress = 1u << 5,
    kSysinfoIpAddress = 1u << 6,
    kSysinfoIntranetAddress = 1u << 7,
    kSysinfoVorpodiPort = 1u << 8,
    kSysinfoFeatureWord = 1u << 9,
    kSysinfoHwMask = 1u << 10,
    kSysinfoConfigStatus = 1u << 11,
    kSysinfoTime = 1u << 12,
    kSysinfoFirmwareStatus = 1u << 13,
};

// Parses a system-information text into the record and sets HexIds from the
// device type.  Texts from the device are stored with their control
// characters replaced by '.' and cut to their field's width.  Returns the
// SysinfoField bits of the values stored.
unsigned SortDataIn(InfoStruct& device, std::string_view text);

// Forgets what the last check learnt: before a check.  The device's own
// settings (name, description, password and whether to save it, port,
// address, time-out, check-on-add) are kept.
void ResetSysinfo(InfoStruct& device);

// The state of a device that answered: unconfigured when it reports
// "0.0.0.0" as both its ip and its intranet address, else ok.
eDevState StateFromSysinfo(const InfoStruct& device);

// True for the device types whose configuration ids the record marks as
// hexadecimal (HexIds), compared without regard to case.
bool SysinfoHexIdType(std::string_view fullDeviceName);

// ---- The request ---------------------------------------------------------------

enum class SysinfoResult {
    kAnswered,   // at least one byte came
    kEmpty,      // an empty answer
    kCancelled,  // the wait box's Cancel (the abort flag) ended it
    kFailed,     // no answer, or the transport failed: see the error text
    kBusy,       // the transport is busy with another transfer; nothing was sent
    kTooLong,    // the answer did not fit the buffer: none of it is taken (the error text says so)
};

// Asks the device once (clearing the abort flag first).  For a LAN device
// wait is the TFTP wait hook (none: no hook); the serial console has no wait
// hook.  text gets the answer (at most 2047 bytes, up to its first NUL),
// error the transport's error text for kFailed and kBusy, and for kTooLong
// the whole message, naming the device.
SysinfoResult FetchSysinfo(const InfoStruct& device, int timeoutSeconds, std::string& text, std::string& error,
                           const std::function<int(int ticks)>& wait);


// ---- The check -----------------------------------------------------------------

// One check without refreshing the views afterwards: reset, state checking
// (the views show it), request, then state ok, unconfigured or not reachable.
// done (optional) is called once the check has ended.  Returns true when the
// check ran now; false when a transfer was running, in which case the check
// runs (and calls done) from the main loop after that transfer; it then also
// refreshes the device's view entries and the status line.
bool CheckDeviceStatus(const DevicePtr& device, std::function<void()> done = {});
// CheckDeviceStatus, then every view's UpdateEntry and the status line.
void CheckDevice(const DevicePtr& device);
// Calls then (ready) once: at once for a device that is ready or erased,
// else after CheckDevice (also when the check had to wait for a running
// transfer).  ready: the device is in the lists and ready.
void WhenChecked(const DevicePtr& device, std::function<void(bool ready)> then);
// Every marked device of the current group, in list order, then the status
// line once.
void CheckMarked();
// Every device of the current group.
void CheckAll();
// Every device of the group tree whose check flag is set, in tree order,
// then the status line once: the checks the list files ask for, run once
// the main window is up.  The wait box's Cancel ends them all: that device
// and the ones not yet asked stay listed in the state unknown.
void CheckFlaggedDevices();

// Checks that wait for a running transfer.
int DeferredCheckCount();
// Tries the waiting checks again now (the retry timer does this).
void RunDeferredChecks();
// Forgets the waiting checks without running them (tests).
void DropDeferredChecks();

// Every view's UpdateEntry for a device that is still in the current group.
void UpdateViewEntries(const DevicePtr& device);

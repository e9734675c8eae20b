#pragma once
// Configuring a device: its configuration is read, shown in the dialog of
// its description file and, on OK, written back.  A changed device password
// is typed a second time first; after a successful write the record takes
// the new password and, among the new addresses, the one that fits its old
// address best, and the device is checked again (at once when it asks for
// that, else after 20 seconds).
//
// A job lives from the read to the end of the re-check, its dialog's Cancel,
// or a write to a device that was erased meanwhile.  A failed write or a
// cancelled confirmation brings the dialog up again with the user's edits:
// only the dialog's Cancel ends a job unwritten.  Several jobs, for
// different devices, can be open at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "device/device.h"

// The boxes of the job: the device list's error and progress boxes and the
// password confirmation.  The base class runs without a display: messages
// are dropped and the confirmation is cancelled.
class ConfigJobUi {
public:
    virtual ~ConfigJobUi() = default;
    virtual void ShowError(const std::string& text) {}
    virtual void PrepareProgress() {}
    virtual void ShowProgress(const std::string& text) {}
    virtual void HideProgress() {}
    // Has the user type newPassword again: ok when it matched and OK was
    // pressed, cancel on Cancel; exactly one of them, once (the job hands
    // over its WriteConfigToDevice with ok 1 and with ok 0).
    virtual void ConfirmPassword(const std::string& newPassword, std::function<void()> ok,
                                 std::function<void()> cancel);
};

ConfigJobUi& ConfigJobBoxes();
// Installs ui (not owned; nullptr: the base class again).
void SetConfigJobUi(ConfigJobUi* ui);

// The ConfigStatus bit of a device that wants to be checked at once after a
// write, and the wait before the check otherwise.
inline constexpr unsigned kRecheckAtOnceStatus = 0x20;
inline constexpr unsigned long kRecheckAfterWriteMs = 20000;

struct ConfigJob {
    // Where the job stands: its dialog up for edits, the new password being
    // confirmed, the write on its way, or written and waiting for the check.
    enum class Stage { kEditing, kConfirming, kWriting, kWritten };
    Stage State = Stage::kEditing;
    DevicePtr Device;
    std::optional<std::string> NewPassword;  // the password field's value after OK
    std::vector<std::string> IPAddrs;        // the address fields' values after OK
    std::unique_ptr<ConfigDialog> Dialog;
    bool HexIds = false;                     // the id form, read and written
    std::string LineEnd = "\r\n";            // the line end of the text read, written again
    bool AskingWrite = false;                // OK's question (ACKWRITECONF) is up
    ~ConfigJob();
};

// The end of a step for the marked-device queue: the dialog is up, or the
// job could not start.
using ConfigStepDone = std::function<void()>;
// Calls done, if set, and leaves it empty: a step ends once.
void EndStep(ConfigStepDone& done);

// Reads the device's configuration once it is ready: a device that is not
// ready is checked first (its view entries and the status line show the
// outcome); one that is still not ready, or has been erased, is left out.
// continuation gets the text (wiped afterwards); done is called once, when
// the read has ended or the device was left out.
using ReadyTextProc = std::function<void(const DevicePtr& device, const std::string& text)>;
void ReadConfigWhenReady(const DevicePtr& device, ReadyTextProc continuation, ConfigStepDone done);

// Configures the device; a device that is not ready is checked first and
// skipped when it is still not ready.  done is called once when the dialog
// is up or the job could not start.  One dialog per device: when the
// device's dialog is open already it is raised instead, and a Configure
// while its configuration is being read, confirmed or written adds nothing.
void ConfigureDevice(const DevicePtr& device, ConfigStepDone done = {});
// The read's continuation: makes the job and shows its dialog.  nullptr when
// the text or the description did not do (the error box says why).
ConfigJob* ConfigDevice2(const DevicePtr& device, const std::string& text);
// The dialog's Cancel.
void CloseConfigJob(ConfigDialog& dialog, ConfigJob& job);

// The jobs that are open.
std::vector<ConfigJob*> OpenConfigJobs();

// Closes every open job (its dialog goes) and forgets the reads under way,
// as at start.
void CloseConfigJobs();

// ---- Writing a configuration to a device --------------------------------------------
// The configure job's write, also used by the setup wizard: the text goes to
// the device once no other transfer waits ("<password>writeconfig" over TFTP
// without a wait box, the console command "writeconfig" on a serial line),
// with the progress box while it flows and the error box when it fails.
// After a success the record takes the new password and the new address
// (ChooseDeviceAddress), and the device is checked again, at once when its
// configuration status asks for it, else after 20 seconds.  A device erased
// meanwhile is written, as the user asked, but neither changed nor checked.
struct ConfigWrite {
    DevicePtr Device;
    std::string Text;                        // the whole text, its first line included
    std::optional<std::string> NewPassword;  // the record's password after a success
    std::vector<std::string> IPAddrs;        // the new addresses
    // Asked when the write's turn has come: false drops it unwritten (its
    // dialog has gone meanwhile).  Unset: always written.
    std::function<bool()> Wanted;
    // The write has ended: false after a failure, with the error box up.
    // After a success the record has been updated already.
    std::function<void(bool ok)> Written;
    // The re-check; unset: CheckDevice.  Not run for an erased device.
    std::function<void()> Recheck;

    ConfigWrite() = default;
    ConfigWrite(ConfigWrite&&) = default;
    ConfigWrite& operator=(ConfigWrite&&) = default;
    ~ConfigWrite();  // the text and the password are wiped
};
void SendConfiguration(ConfigWrite write);

// The address the record takes after a write: among the new addresses,
// only unicast ones (not 0.0.0.0, the broadcast address or multicast) count;
// the old address when it is one of them; else the first with the most bits
// in common with the old address, when that is more than none.  Nothing
// when the old address does not resolve or no address fits.
std::optional<std::string> ChooseDeviceAddress(const std::string& oldAddress,
                                               const std::vector<std::string>& newAddresses);


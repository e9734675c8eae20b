#pragma once
// The device record, the tree of device groups and the device list of the
// current group.
//
// Records are shared: a group's list holds one reference and every pending
// operation on a device (an open dialog, an upload, a password prompt, a
// check after a write) holds another, so a record outlives them all.  A
// device that is erased, or whose group is deleted, is unlinked at once and
// marked Removed; pending work checks that flag before it touches views.
//
// This module never touches a view's widgets: it tells every registered
// view through its procedures and hands the status line its texts.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/worktimer.h"

struct _WidgetRec;  // the toolkit's widget record, opaque here
class DragDeviceCheck;

enum eDevState {
    eDevState_Ok = 0,            // checked and configured
    eDevState_Bad = 1,           // the last system-information request failed
    eDevState_Unknown = 2,       // new or reset, not yet checked
    eDevState_Unconfigured = 3,  // reports 0.0.0.0 as ip and intranet address
    eDevState_Checking = 4,
    eDevState_Uploading = 5,
    eDevState_Switching = 6,
};

constexpr bool IsReadyState(eDevState state)
{
    return state == eDevState_Ok || state == eDevState_Unconfigured;
}

// A text of a fixed width: it holds at most Width - 1 characters, and a
// longer value is cut.
template <std::size_t Width>
class FixedText {
public:
    FixedText& operator=(std::string_view text)
    {
        text_.assign(text.substr(0, Width - 1));
        return *this;
    }
    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }
    bool operator==(std::string_view other) const { return text_ == other; }

private:
    std::string text_;
};

struct FirmwareImage {
    FixedText<10> Version;  // empty: the slot is empty
    FixedText<15> Date;
};

// Where a device stands in the system list file: its name, LAN flag and
// address as that file's line gives them, the names of the groups above it
// there (from the top), and its place among the devices of that file with
// the same name, address and groups (1 for the first).  A device the user
// changed keeps it, so that the per-user file can say which system entry
// its line takes the place of.  A key without a place (Copy 0, from a line
// of an older version) stands for the first device of that name and
// address, wherever it is.
struct SystemDeviceKey {
    std::string Name;
    bool Lan = true;
    std::string Address;
    std::vector<std::string> Groups;
    int Copy = 0;
    auto operator<=>(const SystemDeviceKey&) const = default;
    // Whether this key names the system device whose own key is device.
    bool Names(const SystemDeviceKey& device) const
    {
        return Copy == 0 ? Name == device.Name && Lan == device.Lan && Address == device.Address : *this == device;
    }
};

// An address (IP address or serial port) that a command can only take as
// an address: it does not begin with "-" and holds no blank or control
// character.  The empty text passes (it means no address).
bool IsUsableAddress(std::string_view address);
// Whether the text holds a control character (below 0x20, or DEL).
bool HasControlCharacter(std::string_view text);

// What a device record holds; InfoStruct adds its identity.
struct DeviceData {
    int Index = -1;          // place in the group list, 0 for the first
    int Marked = 0;          // marked in the views
    unsigned ViewMask = 0;   // one bit per view that shows an entry for it
    std::string Description;
    std::string Password;    // sent in front of TFTP request names; wiped on free
    int SavePassword = 1;    // keep the password in the per-user list
    int Timeout = 3;         // seconds, for a system-information request
    std::string Port;        // serial device path of a serial device
    std::string IPAddress;   // empty: reached over its serial Port
    int CheckOnAdd = 1;
    eDevState State = eDevState_Unknown;
    int ConfigStatus = 0;    // 0x20 check at once after a write, 0x40 auto DHCP, 0x100 no upload
    std::optional<std::string> Name;  // none: never named (shown as "???")
    std::string FullDeviceName;  // the device type
    char HwRelease = '?';
    FixedText<30> IPAddrText;
    FixedText<30> IntranetAddr;
    FixedText<15> MacAddress;
    FixedText<20> SerialNumber;
    FixedText<30> Time;
    int FirmStatus1 = -1;    // image whose toggle is set in the status line
    int FirmStatus0 = -1;    // image marked active in the information panel
    int FirmStatus2 = -1;    // kept only
    int VorpodiPort = 0;
    int HexIds = 0;          // configuration ids in the hexadecimal form
    FixedText<10> FirmVersion;
    FixedText<15> FirmDate;
    FirmwareImage Images[2];
    int FeatureWord = -1;    // -1: unknown
    int HwMask = 0;          // 0: unknown
};

struct InfoStruct : DeviceData {
    InfoStruct();
    // A copy of every field, with an Id of its own.
    InfoStruct(const InfoStruct& other);
    InfoStruct& operator=(const InfoStruct&) = delete;
    ~InfoStruct();

    // Unique within the process; drags between views carry it.
    const unsigned long Id;
    // Taken out of its list for good (erased, or its group deleted).
    bool Removed = false;
    // Read from the system list file: written into the per-user file only
    // once the user changed it (EditedByUser), and then as the system entry
    // SystemKey's replacement.  A copy (CopyInfoStruct) is the user's own.
    bool FromSystemFile = false;
    SystemDeviceKey SystemKey;
    // Changed by the user: Properties, a move to another group, a password
    // saved at the prompt.  What a check writes into the record does not count.
    bool EditedByUser = false;

    bool IsSerial() const { return IPAddress.empty(); }
    // Where the device is reached: its IP address, or its serial port.
    const std::string& AddressOrPort() const { return IsSerial() ? Port : IPAddress; }
    // The name, or the empty text for a device without one.
    const std::string& NameText() const;
    // The device as a message names it: its name, else its address or port.
    const std::string& DisplayName() const;
    bool IsReady() const { return IsReadyState(State); }
};

using DevicePtr = std::shared_ptr<InfoStruct>;

DevicePtr CreateInfoStruct();
// A copy with its own texts and a new Id; the caller links it.
DevicePtr CopyInfoStruct(const InfoStruct& device);

// ---- Groups ------------------------------------------------------------------

struct DeviceGroup {
    explicit DeviceGroup(std::string_view name);

    // Unique within the process: work that waits for a group (a drop, a
    // question) keeps this and finds the group again, or learns it is gone.
    const unsigned long Id;

    int IsCurrent = 0;
    int Expanded = 0;  // as read from the list file
    std::vector<std::unique_ptr<DeviceGroup>> SubGroups;
    _WidgetRec* Gadget = nullptr;        // entry in the group tree
    _WidgetRec* ParentGadget = nullptr;  // the parent's entry
    std::string Name;
    std::vector<DevicePtr> Devices;      // the group's device list, in order
    // Read from the system list file: written into the per-user file only to
    // hold what the user keeps in it (see listfile.h).
    bool FromSystemFile = false;

    int NSubGroups() const { return static_cast<int>(SubGroups.size()); }
};

constexpr const char* RootGroupName = "DRAV Ortelcraft";

extern std::unique_ptr<DeviceGroup> RootGroup;
extern DeviceGroup* CurrGroup;

// A fresh root group, which becomes current.
void InitDeviceGroups();
std::unique_ptr<DeviceGroup> NewGroup(std::string_view name);
// Appends a new sub-group; with build, its tree entry is made too.
DeviceGroup& AddGroup(DeviceGroup& parent, std::string_view name, bool build);
// The parent of a group in the tree, or nullptr for the root or a stranger.
DeviceGroup* FindGroupParent(DeviceGroup& group);
// Deletes a group that is not the root and has no sub-groups.  Its devices go
// with it: they are unlinked and marked Removed.  Returns false when the
// group may not be deleted.
bool DeleteGroup(DeviceGroup& group);
// True when deleting the group would drop devices (ask the user first).
bool GroupHoldsDevices(const DeviceGroup& group);

// The device with the given Id in any group, or nullptr.
DevicePtr FindDeviceById(unsigned long id);
// The check of device drags (util/dragids.h): a drag of a device view
// carries the device's Id, which stands for a device only while some group
// still lists it.
DragDeviceCheck& DeviceListDragCheck();
// The group with the given Id in the tree, or nullptr.
DeviceGroup* FindGroupById(unsigned long id);

// ---- Views and the status line -------------------------------------------------

// A registered device view.  Its procedures are called in the order of
// ViewList for every change of the current group's list.
class DeviceView {
public:
    explicit DeviceView(std::string name) : Name(std::move(name)) {}
    virtual ~DeviceView() = default;

    virtual void PrintNewDevice(const DevicePtr& device) = 0;
    virtual void RemoveEntry(const DevicePtr& device) = 0;
    virtual void UpdateEntry(const DevicePtr& device) = 0;
    virtual void ResortDevices() = 0;
    virtual void SyncSelection() = 0;
    virtual void ActivateView() = 0;
    virtual void DeactivateView() = 0;
    virtual void RemoveAllEntries() = 0;

    const std::string Name;
};

extern std::vector<DeviceView*> ViewList;

// Where the status line and the two firmware-image toggles are shown: the
// main window's, installed by the wiring.  The base class shows nothing.
class StatusLineUi {
public:
    virtual ~StatusLineUi() = default;
    virtual void SetStatusText(const std::string& text) {}
    // Sets toggle j (0 or 1) without calling its callbacks.
    virtual void SetImageToggle(int j, bool set, const std::string& label, bool sensitive) {}
};

StatusLineUi& StatusLine();
// Installs ui (not owned; nullptr: the base class again).
void SetStatusLineUi(StatusLineUi* ui);

// ---- Operations that live elsewhere ---------------------------------------------

enum class SysinfoResult;

// What the device list asks of the windows, installed by the wiring
// (ui/wiring.h).
class DeviceListUi {
public:
    virtual ~DeviceListUi() = default;
    // Asks whether to erase the device; ok or cancel is called once the
    // user has answered.  The base class erases without asking.
    virtual void ConfirmErase(const InfoStruct& device, std::function<void()> ok, std::function<void()> cancel)
    {
        ok();
    }
};

DeviceListUi& DeviceListBoxes();
void SetDeviceListUi(DeviceListUi* ui);

// The group tree of the main window, installed by the wiring.  The base
// class has no tree.
class GroupTreeUi {
public:
    virtual ~GroupTreeUi() = default;
    // Builds a group's entry.
    virtual void BuildGroupTree(DeviceGroup& group) {}
    // Makes a group current, emptying the views and filling them from it;
    // false when there is no tree to do it (the caller does it itself).
    virtual bool SelectGroup(DeviceGroup& group) { return false; }
    virtual void DestroyGroupEntry(DeviceGroup& group) {}
    // Whether a group's tree entry is expanded (asked only for a group that
    // has an entry); the base class answers the group's Expanded flag.
    virtual bool GroupEntryExpanded(const DeviceGroup& group);
};

GroupTreeUi& GroupTree();
void SetGroupTreeUi(GroupTreeUi* ui);

// How device work runs beside the windows, installed by the wiring.
class DeviceWorkUi {
public:
    virtual ~DeviceWorkUi() = default;
    // How a check asks a device for its system information: the request with
    // the wait and error boxes (device/sysinfo_x.h).  The base class calls
    // FetchSysinfo without hook or box.
    virtual SysinfoResult RequestSysinfo(const DevicePtr& device, std::string& text, int timeout);
    // Whether AddWorkTimer runs anything.  The base class has no timer:
    // nothing is ever run later, and callers that can do their work at once
    // do so.
    virtual bool HasWorkTimer() const { return false; }
    // Runs proc once, about ms milliseconds from now, from the main loop (or
    // a nested event loop that dispatches timers): the toolkit's timer, or a
    // test's that it fires by hand.
    virtual void AddWorkTimer(unsigned long ms, WorkProc proc) {}
    // Whether ServeWindows does anything (the base class: no).
    virtual bool ServesWindows() const { return false; }
    // Called from every device transfer's hooks: repaints the windows and
    // takes the few inputs that may come meanwhile (never a request to a
    // device).
    virtual void ServeWindows() {}
};

DeviceWorkUi& DeviceWork();
void SetDeviceWorkUi(DeviceWorkUi* ui);

// ---- The device list of the current group ----------------------------------------
// Operations that take a device out of a list take their own reference, so
// a caller may pass the list's element itself.

// Into the current group's list (in sorted place with AUTOALIGN), the views
// told; then checked when checkNow or its check flag asks for it.
void AddDevice(const DevicePtr& device, bool checkNow);
// The same without the check: the list files' devices, whose checks run
// once the program is up (CheckFlaggedDevices).  A reader that lists many
// devices in a row passes updateStatus false and updates the status line
// once at its end: each update counts every device of the list.
void ListDevice(const DevicePtr& device, bool updateStatus = true);
// Takes a device of the current group out of the list for good; nothing
// happens for a device that is not there.  A device of the system list file
// is remembered in ErasedSystemDevices.
void RemoveDevice(DevicePtr device);
// The system list file's devices that the user erased: the per-user file
// keeps them out at the next start.
extern std::vector<SystemDeviceKey> ErasedSystemDevices;
// Takes a device out of whichever group lists it, for good (Removed), the
// views of the current group told; no erase is remembered.
void DropDevice(const DevicePtr& device);
// Moves a device from whichever group lists it to the end of another group
// (in sorted place with AUTOALIGN), the views of the current group told;
// no check.
void MoveDeviceInto(DeviceGroup& group, const DevicePtr& device);
void EraseDevice(DevicePtr device);
void EraseAckOK();
void EraseAckCancel();
void UpdateDevice(DevicePtr device);
void MoveDeviceToGroup(DeviceGroup& group, DevicePtr device);
DevicePtr CopyDeviceToGroup(DeviceGroup& group, const DevicePtr& device);

enum eSortKey { SortByName = 0, SortByDescription = 1, SortByAddress = 2, SortByStatus = 3 };
int CompareByName(const InfoStruct& a, const InfoStruct& b);
int CompareByDescription(const InfoStruct& a, const InfoStruct& b);
int CompareByAddress(const InfoStruct& a, const InfoStruct& b);
int CompareByStatus(const InfoStruct& a, const InfoStruct& b);
void SortDevices(int key);

// The status line's text for the current group (at most 499 characters).
std::string StatusLineText();
void UpdateStatusLine();
// "N version V of D" for a present image slot (returns true), else "N (empty)".
bool GetFirmwareImageLabel(std::string& label, const InfoStruct* device, int image);

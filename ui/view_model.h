#pragma once
// What the device views know without a display: the icon of a device, the
// texts of an entry, and a view's array of entries with its selection.
//
// A view's entries run in the order of the current group's list.  Entries
// are found by their device: the device's Index is tried first, so a view
// that holds every device of the list finds an entry without a search, and a
// view that missed devices while it was hidden still finds the right one.
// Marking is the selection: highlighting an entry marks its device.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/device.h"

// ---- Icons and texts ----------------------------------------------------------------

// Icon kinds: add to ePixmap_LargeDevice for the large view, to
// ePixmap_SmallDevice for the small and the detail view.
int GetIconIndex(const InfoStruct& device);
int GetSmallIconIndex(const InfoStruct& device);

// The name as an entry shows it: "???" for a device without a name,
// "<empty>" for an empty one.
std::string EntryNameText(const InfoStruct& device);
// The detail view's state word (a text resource).
std::string StateText(eDevState state);
// The IP address, or the serial word and the port of a serial device.
std::string GetAddressText(const InfoStruct& device);
// A blank description: nothing worth showing.
bool DescriptionIsBlank(const InfoStruct& device);

// ---- Entries --------------------------------------------------------------------------

// One entry of a view.  The views derive their entries from it and add the
// widgets.
struct ViewEntry {
    explicit ViewEntry(DevicePtr device) : Device(std::move(device)) {}
    virtual ~ViewEntry() = default;
    ViewEntry(const ViewEntry&) = delete;
    ViewEntry& operator=(const ViewEntry&) = delete;

    // Shows the new highlight after Selected changed (swaps the name label's
    // colours).
    virtual void ShowSelected() {}

    DevicePtr Device;
    bool Selected = false;
    std::optional<unsigned long> LastClick;  // time of the last plain click
};

// What a button release on a view asks of the caller, after the entries'
// highlights have been changed.
struct ClickOutcome {
    bool Handled = false;  // button 1 on an entry: update the command sensitivity
    DevicePtr Configure;   // a double click: configure this device
};

// Two plain clicks on one entry at most this far apart are a double click.
constexpr unsigned long kDoubleClickMs = 700;

class ViewEntries {
public:
    explicit ViewEntries(unsigned bit) : bit_(bit) {}

    unsigned Bit() const { return bit_; }
    std::size_t Count() const { return entries_.size(); }
    ViewEntry& At(std::size_t pos) const { return *entries_[pos]; }
    template <class Entry>
    Entry& As(std::size_t pos) const
    {
        return static_cast<Entry&>(*entries_[pos]);
    }

    // The position of the device's entry, or -1.
    int Find(const InfoStruct& device) const;
    // Whether the device's ViewMask has this view's bit.
    bool Holds(const InfoStruct& device) const { return (device.ViewMask & bit_) != 0; }

    // Puts the entry where its device's list position says and sets the
    // view bit; returns its position.
    std::size_t Insert(std::unique_ptr<ViewEntry> entry);
    // Takes the entry out of the array and clears the view bit, before the
    // caller touches any of its widgets.  Forgets it as the anchor.
    std::unique_ptr<ViewEntry> Take(std::size_t pos);

    // Brings the entries into the order of the list.  An entry whose device
    // is no longer listed keeps its turn after the listed ones.  Returns
    // whether any entry moved.
    bool Resort(const std::vector<DevicePtr>& list);

    // Flips the entry's highlight; its device's mark follows.
    void ToggleEntry(std::size_t pos);
    // Toggles every entry whose highlight differs from its device's mark.
    void SyncSelection();

    // A button release at the given time on the entry at pos (-1: on no
    // entry).  Changes the highlights and the anchor as the click says.
    ClickOutcome Click(int pos, unsigned button, bool control, bool shift, unsigned long now);

    // The entry from which a shifted click extends the selection, or -1.
    int AnchorPosition() const;

private:
    int PositionOf(const ViewEntry* entry) const;

    unsigned bit_;
    std::vector<std::unique_ptr<ViewEntry>> entries_;
    const ViewEntry* anchor_ = nullptr;
};

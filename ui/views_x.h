#pragma once
// The three device views of the device view pane "ScrWindow": large icons
// ("LARGEVIEW"), small icons ("SMALLVIEW") and the detail list ("DETVIEW").
//
// Each view registers itself in ViewList and from then on follows the
// current group's list through its DeviceView procedures; nobody else
// touches its widgets.  Every view keeps its entries in the order of the
// list, also while it is hidden.  A click selects entries, which marks their
// devices; a double click configures the device; every label of an entry is
// a drag source that carries the device's id.
#include <Xm/Xm.h>

#include <functional>
#include <memory>

#include "device/device.h"

constexpr const char* LargeViewName = "LARGEVIEW";
constexpr const char* SmallViewName = "SMALLVIEW";
constexpr const char* DetailViewName = "DETVIEW";

// The device popup menu of one entry, made by the popup module when the
// entry is made and dropped with it.
class KordexPopup {
public:
    virtual ~KordexPopup() = default;
    // Brings the firmware image toggles in line with the device.
    virtual void UpdateFirmware() = 0;
};

// A view of the device view pane with its widgets.
class PaneView : public DeviceView {
public:
    using DeviceView::DeviceView;
    // Its radio toggle in the View menu.
    Widget Toggle = nullptr;
    // Its top widget, a child of "ScrWindow": managed while it is shown.
    Widget TopWidget = nullptr;
};

// Register the view with the view bit 1 << n, once the main window is
// built: its top widget is made in "ScrWindow" (not managed), its toggle is
// added to the View menu and it is put at the head of ViewList (the main
// window's RegisterView).  main registers large, small, detail in this order.
PaneView& AddView_Large(int n);
PaneView& AddView_Small(int n);
PaneView& AddView_Detail(int n);


#pragma once
// What the three views share: finding their pane and menu, drag sources,
// highlights, the click procedure, and the icon views' common body.
#include <Xm/Xm.h>

#include <memory>
#include <vector>

#include "ui/view_model.h"
#include "ui/views_x.h"

// The pane "ScrWindow" of the main window; stops the program when the main
// window is not built yet.
Widget CheckedViewPane();

// Registers the view with the main window, unless it is in ViewList already.
void RegisterPaneView(PaneView& view, const char* toggleName);

// Makes the view at the first call and registers it.
template <class View>
PaneView& AddViewOnce(int n, const char* toggleName)
{
    static View* view = new View(1u << n);
    RegisterPaneView(*view, toggleName);
    return *view;
}

// Takes the entries out last to first and hands each to destroy; updates
// the command sensitivity once when a highlighted one was among them.
void RemoveAll(ViewEntries& entries, void (*destroy)(std::unique_ptr<ViewEntry>));

// Keeps a view's top widget off the screen while it gets, moves or loses
// many entries: the server then makes and places their windows without
// laying out the shown window once for each, and shows the result in one go
// at the end.  Does nothing for a top widget that is not shown or that an
// outer OffScreen (or ShowView) keeps off the screen already.
class OffScreen {
public:
    explicit OffScreen(Widget top);
    ~OffScreen();
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

    // Hides a shown top widget; true when it did (then Show it again).
    static bool Hide(Widget top);
    static void Show(Widget top);

private:
    Widget top_;
    bool hidden_;
};

// Entries added one by one, as a search adds what it found: from the
// kBurst-th entry added since the event loop last ran on, the view's top
// widget stays off the screen until the loop runs on, so that a search that
// adds many devices shows them in one go.
class AddBurst {
public:
    static constexpr unsigned kBurst = 32;
    // Before the entry's widgets are managed.
    void Adding(Widget top);

private:
    static void Over(XtPointer client, XtIntervalId*);
    Widget top_ = nullptr;
    unsigned count_ = 0;
    bool pending_ = false;
    bool hidden_ = false;
};

// Makes the label a drag source of the device.
void AddDragSource(Widget label, const InfoStruct& device);

// Shows a name label highlighted or not: the highlight swaps its colours.
void SwapColours(Widget label);

// The colours of an entry's text and background, read from its name label,
// which has them swapped while highlighted.
void EntryColours(Widget nameLabel, bool selected, Pixel& text, Pixel& background);

// A button release on a view (DeviceClicked): pos is the entry whose label
// got it, or -1.  Applies the click to the entries, then configures the
// device of a double click and updates the command sensitivity.
void ViewClicked(ViewEntries& entries, int pos, const XButtonEvent& event);

// The body of the large and the small view; they differ in the layout of an
// entry, the orientation of their row-column and their icons.
class IconView : public PaneView {
public:
    IconView(const char* name, unsigned bit, unsigned char orientation);

    void PrintNewDevice(const DevicePtr& device) override;
    void RemoveEntry(const DevicePtr& device) override;
    void UpdateEntry(const DevicePtr& device) override;
    void ResortDevices() override;
    void SyncSelection() override;
    void ActivateView() override;
    void DeactivateView() override;
    void RemoveAllEntries() override;

    const ViewEntries& Entries() const { return entries_; }

protected:
    struct Entry : ViewEntry {
        using ViewEntry::ViewEntry;
        void ShowSelected() override;

        Widget NameForm = nullptr;
        Widget SymLabel = nullptr;
        Widget NameLabel = nullptr;
        std::unique_ptr<KordexPopup> Popup;
    };

    // Makes "SymLabel" and "NameLabel" in the entry's "NameForm".
    virtual void MakeLabels(Entry& entry) = 0;
    // The entry's icon picture.
    virtual int IconPicture(const InfoStruct& device) const = 0;

private:
    static void DeviceClicked(Widget w, XtPointer client, XEvent* event, Boolean* goOn);
    void Fill(Entry& entry);
    static void Destroy(std::unique_ptr<ViewEntry> entry);
    std::vector<Widget> Forms() const;

    ViewEntries entries_;
    bool active_ = false;
    bool filling_ = false;  // ActivateView manages the new entries at the end
    AddBurst burst_;
};

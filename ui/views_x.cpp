/*
 * Provides the shared Motif glue for the device views and the IconView base of the small and large
 * views. An IconView mirrors its ViewEntries array in a row-column of forms, each holding an icon
 * label and a name label. Entries are added only while the view is active, and ActivateView
 * catches up and manages the new forms in one call. OffScreen and AddBurst unmap the row-column
 * during bulk changes, and button releases pass through ViewEntries::Click before any configure
 * command runs.
 */
#include "ui/views_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/commands_x.h"
#include "ui/mainwin_x.h"
#include "ui/popupmenu_x.h"
#include "ui/view_common_x.h"
#include "util/pixmaps_x.h"
#include "util/system.h"
#include "util/tooltip_x.h"
#include "util/widgets_x.h"


// ---- Shared helpers ---------------------------------------------------------------------

Widget CheckedViewPane()
{
    Widget pane = ViewPane();
    // Nothing can be created without the pane, so the program exits with status 255 rather than
    // building views on a null parent.
    if (!pane) {
        std::fprintf(stderr, "%s: the device views need the main window's pane \"ScrWindow\"\n", ProgName);
        std::exit(255);
    }
    return pane;
}

void RegisterPaneView(PaneView& view, const char* toggleName)
{
    // A view is registered at most once; a second call leaves its Toggle as it was.
    if (std::find(ViewList.begin(), ViewList.end(), &view) == ViewList.end())
        view.Toggle = RegisterView(view, toggleName, view.TopWidget);
}

OffScreen::OffScreen(Widget top) : top_(top), hidden_(Hide(top)) {}

OffScreen::~OffScreen()
{
    // The mapping is restored only if this object took it away, so an inner OffScreen on an
    // already hidden widget shows nothing early.
    if (hidden_)
        Show(top_);
}

bool OffScreen::Hide(Widget top)
{
    // Only a realized, managed and mapped widget gets hidden; false means there is nothing to
    // restore, so a null top makes OffScreen do nothing.
    if (!top || !XtIsRealized(top) || !XtIsManaged(top))
        return false;
    Boolean mapped = False;
    XtVaGetValues(top, XmNmappedWhenManaged, &mapped, nullptr);
    if (!mapped)
        return false;
    XtSetMappedWhenManaged(top, False);
    return true;
}

void OffScreen::Show(Widget top)
{
    XtSetMappedWhenManaged(top, True);
}

void AddBurst::Adding(Widget top)
{
    if (!pending_) {
        // Runs as soon as the event loop goes on after this add.
        pending_ = true;
        // A zero-delay timeout fires once control returns to the event loop, so all adds made in
        // one callback form one burst.
        XtAppAddTimeOut(XtWidgetToApplicationContext(top), 0, Over, this);
    }
    // From the kBurst-th add on, the row-column is unmapped until Over runs. If Hide fails because
    // the widget is already unmapped, nothing is restored here.
    if (++count_ >= kBurst && !hidden_ && OffScreen::Hide(top)) {
        top_ = top;
        hidden_ = true;
    }
}

void AddBurst::Over(XtPointer client, XtIntervalId*)
{
    auto* burst = static_cast<AddBurst*>(client);
    if (burst->hidden_)
        OffScreen::Show(burst->top_);
    // The counters reset even when nothing was hidden, so the next add arms a new timeout.
    burst->hidden_ = false;
    burst->count_ = 0;
    burst->pending_ = false;
}

void AddDragSource(Widget label, const InfoStruct& device)
{
    XtAddCallback(label, XmNconvertCallback, DragConvertProc, DragClientData(device.Id));
}

void SwapColours(Widget label)
{
    if (!label)
        return;
    Pixel foreground = 0, background = 0;
    XtVaGetValues(label, XmNforeground, &foreground, XmNbackground, &background, nullptr);
    XtVaSetValues(label, XmNforeground, background, XmNbackground, foreground, nullptr);
}

void EntryColours(Widget nameLabel, bool selected, Pixel& text, Pixel& background)
{
    Pixel foreground = 0, back = 0;
    XtVaGetValues(nameLabel, XmNforeground, &foreground, XmNbackground, &back, nullptr);
    text = selected ? back : foreground;
    background = selected ? foreground : back;
}

void ViewClicked(ViewEntries& entries, int pos, const XButtonEvent& event)
{
    ClickOutcome outcome = entries.Click(pos, event.button, (event.state & ControlMask) != 0,
                                         (event.state & ShiftMask) != 0, GetMilliseconds());
    // The configuration may run a nested event loop: nothing of the view is
    // held across it.
    if (outcome.Configure)
        InvokeCommand(ViewPane(), "Configure", outcome.Configure);
    // The selection may have changed, so the command sensitivity is recomputed.
    if (outcome.Handled)
        UpdateSensitivity();
}

void RemoveAll(ViewEntries& entries, void (*destroy)(std::unique_ptr<ViewEntry>))
{
    bool selected = false;
    // Taking from the end shifts no other entry, and the sensitivity is updated once, only if a
    // selected entry went away.
    while (entries.Count() > 0) {
        std::unique_ptr<ViewEntry> entry = entries.Take(entries.Count() - 1);
        selected = selected || entry->Selected;
        destroy(std::move(entry));
    }
    if (selected)
        UpdateSensitivity();
}

// ---- The icon views ------------------------------------------------------------------------

IconView::IconView(const char* name, unsigned bit, unsigned char orientation)
    : PaneView(name), entries_(bit)
{
    Args args;
    // The row-column grows with its entries but does not shrink when they are removed.
    args.Add(XmNresizePolicy, XmRESIZE_GROW);
    args.Add(XmNorientation, orientation);
    TopWidget = XmCreateRowColumn(CheckedViewPane(), const_cast<char*>("Container"), args.List(), args.Count());
    // A release on the row-column's background matches no label, which gives pos -1, and Click
    // then just clears the anchor.
    XtAddEventHandler(TopWidget, ButtonReleaseMask, False, DeviceClicked, this);
}

void IconView::Entry::ShowSelected()
{
    SwapColours(NameLabel);
}

void IconView::DeviceClicked(Widget w, XtPointer client, XEvent* event, Boolean*)
{
    auto* view = static_cast<IconView*>(client);
    ViewEntries& entries = view->entries_;
    int pos = -1;
    for (std::size_t i = 0; i < entries.Count() && pos < 0; ++i)
        if (entries.As<Entry>(i).NameLabel == w)
            pos = static_cast<int>(i);
    for (std::size_t i = 0; i < entries.Count() && pos < 0; ++i)
        if (entries.As<Entry>(i).SymLabel == w)
            pos = static_cast<int>(i);
    ViewClicked(entries, pos, event->xbutton);
}

void IconView::PrintNewDevice(const DevicePtr& device)
{
    // Hidden views skip adds, and ActivateView adds those devices later; Holds prevents a second
    // entry for one device.
    if (!active_ || entries_.Holds(*device))
        return;
    const std::size_t pos = entries_.Insert(std::make_unique<Entry>(device));
    Entry& entry = entries_.As<Entry>(pos);

    Args args;
    // The form takes the position the entry got in the array, so the widget order follows the list
    // order.
    args.Add(XmNpositionIndex, static_cast<XtArgVal>(pos));
    entry.NameForm = XmCreateForm(TopWidget, const_cast<char*>("NameForm"), args.List(), args.Count());
    MakeLabels(entry);
    // Thousands of entries: none of their widgets has a tip.
    for (Widget w : {entry.NameForm, entry.SymLabel, entry.NameLabel})
        ForgetEmptyToolTip(w);
    for (Widget label : {entry.SymLabel, entry.NameLabel}) {
        AddDragSource(label, *device);
        XtAddEventHandler(label, ButtonReleaseMask, False, DeviceClicked, this);
    }
    entry.Popup = AddKordexPopup(entry.NameLabel, device);
    Fill(entry);
    XtManageChild(entry.SymLabel);
    XtManageChild(entry.NameLabel);
    // While ActivateView fills the view, forms stay unmanaged and are managed together afterwards;
    // otherwise each add counts toward a burst and is managed at once.
    if (!filling_) {
        burst_.Adding(TopWidget);
        XtManageChild(entry.NameForm);
    }
    // An already marked device starts highlighted, and ToggleEntry sets Selected and swaps the
    // colours once.
    if (device->Marked)
        entries_.ToggleEntry(pos);
}

void IconView::Fill(Entry& entry)
{
    SetLabelText(entry.NameLabel, EntryNameText(*entry.Device).c_str());
    SetLabelPixmap(entry.SymLabel, GetPixmap(IconPicture(*entry.Device)));
    if (entry.Popup)
        entry.Popup->UpdateFirmware();
}

void IconView::UpdateEntry(const DevicePtr& device)
{
    int pos = entries_.Find(*device);
    if (pos >= 0)
        Fill(entries_.As<Entry>(static_cast<std::size_t>(pos)));
}

void IconView::Destroy(std::unique_ptr<ViewEntry> taken)
{
    auto& entry = static_cast<Entry&>(*taken);
    // The popup goes before the form is destroyed, and the entry is freed when taken leaves scope.
    entry.Popup.reset();
    XtDestroyWidget(entry.NameForm);
}

void IconView::RemoveEntry(const DevicePtr& device)
{
    int pos = entries_.Find(*device);
    if (pos < 0)
        return;
    std::unique_ptr<ViewEntry> entry = entries_.Take(static_cast<std::size_t>(pos));
    const bool selected = entry->Selected;
    Destroy(std::move(entry));
    if (selected)
        UpdateSensitivity();
}

void IconView::ResortDevices()
{
    // If no entry moved, no form needs a new position, so the widgets are left untouched.
    if (!entries_.Resort(CurrGroup->Devices))
        return;
    OffScreen hidden(TopWidget);
    // Moving each form to its place, first to last, leaves them in order.
    for (std::size_t i = 0; i < entries_.Count(); ++i) {
        Widget form = entries_.As<Entry>(i).NameForm;
        short at = -1;
        XtVaGetValues(form, XmNpositionIndex, &at, nullptr);
        if (at != static_cast<short>(i))
            XtVaSetValues(form, XmNpositionIndex, static_cast<XtArgVal>(i), nullptr);
    }
}

std::vector<Widget> IconView::Forms() const
{
    std::vector<Widget> forms;
    for (std::size_t i = 0; i < entries_.Count(); ++i)
        forms.push_back(entries_.As<Entry>(i).NameForm);
    return forms;
}

void IconView::SyncSelection()
{
    entries_.SyncSelection();
}

void IconView::ActivateView()
{
    active_ = true;
    // An empty group needs no hiding, and a null widget makes OffScreen do nothing.
    OffScreen hidden(CurrGroup->Devices.empty() ? nullptr : TopWidget);
    // The new entries are managed together: one layout of the row-column.
    filling_ = true;
    for (const DevicePtr& device : CurrGroup->Devices)
        if (!entries_.Holds(*device))
            PrintNewDevice(device);
    filling_ = false;
    std::vector<Widget> forms = Forms();
    if (!forms.empty())
        XtManageChildren(forms.data(), static_cast<Cardinal>(forms.size()));
    // Marks may have changed while the view was hidden.
    entries_.SyncSelection();
}

void IconView::DeactivateView()
{
    active_ = false;
}

void IconView::RemoveAllEntries()
{
    // One layout of the row-column instead of one per entry.
    std::vector<Widget> forms = Forms();
    OffScreen hidden(forms.empty() ? nullptr : TopWidget);
    if (!forms.empty())
        XtUnmanageChildren(forms.data(), static_cast<Cardinal>(forms.size()));
    // Destroy serves as the function pointer here, so each entry's popup and form go with it.
    RemoveAll(entries_, Destroy);
}

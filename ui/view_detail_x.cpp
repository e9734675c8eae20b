// The detail view: a list with the columns name, description, address and
// state.  Each column is a form of its own; a row adds to every column a
// separator and a label, attached under the same column's label of the row
// above, so the rows line up as long as their labels are equally high.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>

#include <cstdint>
#include <vector>

#include "ui/mainwin_x.h"
#include "ui/view_common_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/widgets_x.h"

namespace {

constexpr int kColumns = 4;
const char* const kColumnForms[kColumns] = {"NameForm", "DescrForm", "AddressForm", "StateForm"};
const char* const kHeaders[kColumns] = {"NameLab", "DescrLab", "AddressLab", "StateLab"};
const char* const kHeaderSeps[kColumns] = {"TopNameSep", "TopDescrSep", "TopAddressSep", "TopStateSep"};
const char* const kRowSeps[kColumns] = {"NameSep", "DescSep", "AddrSep", "StateSep"};
const char* const kRowLabels[kColumns] = {"NameLabel", "DescLabel", "AddrLabel", "StateLabel"};

// The list is this much narrower than the visible area.
constexpr int kListMargin = 7;
constexpr int kColumnGap = 8;
constexpr unsigned long kInitialWidthDelayMs = 100;
// Text shown in the background colour for a blank description: it keeps the
// row as high as a line of text.
constexpr const char* kBlankText = "Mg";

Widget MakeLabel(Widget parent, const char* name, Args& args, const std::string& text)
{
    XmString s = MakeXmString(text.c_str());
    args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(s));
    Widget label = XmCreateLabel(parent, const_cast<char*>(name), args.List(), args.Count());
    XmStringFree(s);
    return label;
}

class DetailView : public PaneView {
public:
    explicit DetailView(unsigned bit);

    void PrintNewDevice(const DevicePtr& device) override;
    void RemoveEntry(const DevicePtr& device) override;
    void UpdateEntry(const DevicePtr& device) override;
    void ResortDevices() override;
    void SyncSelection() override { entries_.SyncSelection(); }
    void ActivateView() override;
    void DeactivateView() override { active_ = false; }
    void RemoveAllEntries() override;

private:
    struct Row : ViewEntry {
        using ViewEntry::ViewEntry;
        void ShowSelected() override { SwapColours(Label[0]); }

        Widget SymLabel = nullptr;
        // Per column: the separator above the label, and the label
        // ("NameLabel", "DescLabel", "AddrLabel", "StateLabel").
        Widget Sep[kColumns] = {};
        Widget Label[kColumns] = {};
        std::unique_ptr<KordexPopup> Popup;
    };

    Row& RowAt(std::size_t pos) { return entries_.As<Row>(pos); }
    // What the row at pos hangs under in column c.
    Widget RowAbove(std::size_t pos, int c) { return pos == 0 ? headerSeps_[c] : RowAt(pos - 1).Label[c]; }
    void AttachRow(std::size_t pos);
    void MakeRow(Row& row, std::size_t pos);
    static void DescriptionLook(Row& row, std::string& text, Pixel& colour);
    static void SetDescriptionLabel(Row& row);
    static void Destroy(std::unique_ptr<ViewEntry> taken);

    std::vector<Widget> ColumnWidgets(int c);
    void ManageAllRows();
    void UnmanageAllRows();

    int ClipWidth();
    void SetListWidth(int width);
    void UpdateListWidth() { SetListWidth(ClipWidth() - kListMargin); }

    static void DeviceClicked(Widget w, XtPointer client, XEvent* event, Boolean* goOn);
    static void SortColumnActivated(Widget, XtPointer client, XtPointer);
    static void ClipWindowResized(Widget, XtPointer client, XEvent* event, Boolean* goOn);
    static void InitialListWidth(XtPointer client, XtIntervalId*);

    ViewEntries entries_;
    bool active_ = false;
    bool manageNow_ = true;  // cleared while ActivateView fills the view
    Widget columns_[kColumns] = {};
    Widget headers_[kColumns] = {};
    Widget headerSeps_[kColumns] = {};
    Widget clip_ = nullptr;
};

DetailView::DetailView(unsigned bit) : PaneView(DetailViewName), entries_(bit)
{
    Widget pane = CheckedViewPane();
    TopWidget = XmCreateForm(pane, const_cast<char*>("Container"), nullptr, 0);
    XtAddEventHandler(TopWidget, ButtonReleaseMask, False, DeviceClicked, this);

    for (int c = 0; c < kColumns; ++c) {
        Args col;
        col.Add(XmNtopAttachment, XmATTACH_FORM);
        col.Add(XmNbottomAttachment, XmATTACH_FORM);
        if (c == 0)
            SetPosAttachments(col, 0, -1, -1, -1);
        else
            AttachLeftWidget(col, columns_[c - 1], 0);
        if (c == kColumns - 1)
            SetPosAttachments(col, -1, -1, 100, -1);
        columns_[c] = XmCreateForm(TopWidget, const_cast<char*>(kColumnForms[c]), col.List(), col.Count());

        Args head;
        head.Add(XmNtopAttachment, XmATTACH_FORM);
        head.Add(XmNleftAttachment, XmATTACH_FORM);
        head.Add(XmNrightAttachment, XmATTACH_FORM);
        head.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        headers_[c] = XmCreatePushButton(columns_[c], const_cast<char*>(kHeaders[c]), head.List(), head.Count());
        XtAddCallback(headers_[c], XmNactivateCallback, SortColumnActivated,
                      reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(c)));

        Args sep;
        sep.Add(XmNleftAttachment, XmATTACH_FORM);
        sep.Add(XmNrightAttachment, XmATTACH_FORM);
        AttachTopWidget(sep, headers_[c], 0);
        headerSeps_[c] = XmCreateSeparator(columns_[c], const_cast<char*>(kHeaderSeps[c]), sep.List(), sep.Count());

        XtManageChild(headers_[c]);
        XtManageChild(headerSeps_[c]);
        XtManageChild(columns_[c]);
    }

    XtVaGetValues(pane, XmNclipWindow, &clip_, nullptr);
    if (clip_)
        XtAddEventHandler(clip_, StructureNotifyMask, False, ClipWindowResized, this);
    XtAppAddTimeOut(XtWidgetToApplicationContext(TopWidget), kInitialWidthDelayMs, InitialListWidth, this);
}

// ---- Width of the list ----------------------------------------------------------------------

int DetailView::ClipWidth()
{
    Dimension width = 0;
    if (clip_)
        XtVaGetValues(clip_, XmNwidth, &width, nullptr);
    return width;
}

void DetailView::SetListWidth(int width)
{
    if (width > 0)
        XtVaSetValues(TopWidget, XmNwidth, static_cast<Dimension>(width), nullptr);
}

void DetailView::ClipWindowResized(Widget, XtPointer client, XEvent* event, Boolean*)
{
    // The clip window's width as it is now: a notification can be late, and
    // a width it reports may be gone already (a scroll bar that came and
    // went while the view was refilled).  Each change lays out every row.
    if (event->type == ConfigureNotify)
        static_cast<DetailView*>(client)->UpdateListWidth();
}

void DetailView::InitialListWidth(XtPointer client, XtIntervalId*)
{
    auto* view = static_cast<DetailView*>(client);
    const int width = view->ClipWidth();
    // A change of width makes the form lay out its columns again.
    view->SetListWidth(width + 2);
    view->SetListWidth(width - kListMargin);
}

// ---- Rows -------------------------------------------------------------------------------------

void DetailView::AttachRow(std::size_t pos)
{
    Row& row = RowAt(pos);
    for (int c = 0; c < kColumns; ++c)
        XtVaSetValues(row.Sep[c], XmNtopWidget, RowAbove(pos, c), nullptr);
}

// What the description column shows for the row: its text and the colour
// of that text.
void DetailView::DescriptionLook(Row& row, std::string& text, Pixel& colour)
{
    Pixel foreground = 0, background = 0;
    EntryColours(row.Label[0], row.Selected, foreground, background);
    const bool blank = DescriptionIsBlank(*row.Device);
    text = blank ? kBlankText : row.Device->Description;
    colour = blank ? background : foreground;
}

void DetailView::SetDescriptionLabel(Row& row)
{
    std::string text;
    Pixel colour = 0;
    DescriptionLook(row, text, colour);
    SetLabelText(row.Label[1], text.c_str());
    XtVaSetValues(row.Label[1], XmNforeground, colour, nullptr);
}

void DetailView::MakeRow(Row& row, std::size_t pos)
{
    const InfoStruct& device = *row.Device;
    std::string texts[kColumns] = {EntryNameText(device), "", GetAddressText(device), StateText(device.State)};
    for (int c = 0; c < kColumns; ++c) {
        Args sep;
        sep.Add(XmNleftAttachment, XmATTACH_FORM);
        sep.Add(XmNrightAttachment, XmATTACH_FORM);
        AttachTopWidget(sep, RowAbove(pos, c), 0);
        row.Sep[c] = XmCreateSeparator(columns_[c], const_cast<char*>(kRowSeps[c]), sep.List(), sep.Count());

        Args label;
        AttachTopWidget(label, row.Sep[c], 0);
        label.Add(XmNrightAttachment, XmATTACH_FORM);
        // A gap before the next column, also beside a selected name.
        label.Add(XmNrightOffset, kColumnGap);
        label.Add(XmNmarginHeight, 5);
        label.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        if (c == 0) {
            Args sym;
            sym.Add(XmNlabelType, XmPIXMAP);
            sym.Add(XmNmarginWidth, 2);
            sym.Add(XmNmarginHeight, 0);
            sym.Add(XmNleftAttachment, XmATTACH_FORM);
            AttachTopWidget(sym, row.Sep[0], 0);
            sym.Add(XmNlabelPixmap, static_cast<XtArgVal>(GetPixmap(ePixmap_SmallDevice + GetSmallIconIndex(device))));
            row.SymLabel = XmCreateLabel(columns_[0], const_cast<char*>("SymLabel"), sym.List(), sym.Count());
            AttachLeftWidget(label, row.SymLabel, 0);
        } else {
            label.Add(XmNleftAttachment, XmATTACH_FORM);
        }
        if (c == 1) {
            Pixel colour = 0;
            DescriptionLook(row, texts[1], colour);
            label.Add(XmNforeground, static_cast<XtArgVal>(colour));
        }
        row.Label[c] = MakeLabel(columns_[c], kRowLabels[c], label, texts[c]);
    }

    AddDragSource(row.SymLabel, device);
    for (Widget label : row.Label)
        AddDragSource(label, device);
    XtAddEventHandler(row.Label[0], ButtonReleaseMask, False, DeviceClicked, this);

    if (manageNow_) {
        Widget name[] = {row.Sep[0], row.SymLabel, row.Label[0]};
        XtManageChildren(name, 3);
        for (int c = 1; c < kColumns; ++c) {
            Widget pair[] = {row.Sep[c], row.Label[c]};
            XtManageChildren(pair, 2);
        }
    }
}

void DetailView::PrintNewDevice(const DevicePtr& device)
{
    if (!active_ || entries_.Holds(*device))
        return;
    const std::size_t pos = entries_.Insert(std::make_unique<Row>(device));
    Row& row = RowAt(pos);
    MakeRow(row, pos);
    if (ViewHooks.AddKordexPopup)
        row.Popup = ViewHooks.AddKordexPopup(row.Label[0], device);
    if (row.Popup)
        row.Popup->UpdateFirmware();
    if (pos + 1 < entries_.Count())
        AttachRow(pos + 1);
    if (manageNow_)
        UpdateListWidth();
    if (device->Marked)
        entries_.ToggleEntry(pos);
}

void DetailView::UpdateEntry(const DevicePtr& device)
{
    const int pos = entries_.Find(*device);
    if (pos < 0)
        return;
    Row& row = RowAt(static_cast<std::size_t>(pos));
    SetLabelText(row.Label[0], EntryNameText(*device).c_str());
    SetDescriptionLabel(row);
    SetLabelText(row.Label[2], GetAddressText(*device).c_str());
    SetLabelText(row.Label[3], StateText(device->State).c_str());
    XtVaSetValues(row.SymLabel, XmNlabelPixmap, GetPixmap(ePixmap_SmallDevice + GetSmallIconIndex(*device)),
                  nullptr);
    if (row.Popup)
        row.Popup->UpdateFirmware();
    UpdateListWidth();
}

void DetailView::Destroy(std::unique_ptr<ViewEntry> taken)
{
    auto& row = static_cast<Row&>(*taken);
    row.Popup.reset();
    XtDestroyWidget(row.SymLabel);
    for (int c = 0; c < kColumns; ++c) {
        XtDestroyWidget(row.Sep[c]);
        XtDestroyWidget(row.Label[c]);
    }
}

void DetailView::RemoveEntry(const DevicePtr& device)
{
    const int found = entries_.Find(*device);
    if (found < 0)
        return;
    const std::size_t pos = static_cast<std::size_t>(found);
    std::unique_ptr<ViewEntry> row = entries_.Take(pos);
    // The next row moves up under the row above the removed one.
    if (pos < entries_.Count())
        AttachRow(pos);
    // One layout per column rather than one per widget.
    Row& gone = static_cast<Row&>(*row);
    Widget name[] = {gone.Sep[0], gone.SymLabel, gone.Label[0]};
    XtUnmanageChildren(name, 3);
    for (int c = 1; c < kColumns; ++c) {
        Widget pair[] = {gone.Sep[c], gone.Label[c]};
        XtUnmanageChildren(pair, 2);
    }
    const bool selected = row->Selected;
    Destroy(std::move(row));
    if (selected)
        UpdateSensitivity();
    UpdateListWidth();
}

void DetailView::ResortDevices()
{
    if (entries_.Resort(CurrGroup->Devices)) {
        const bool managed = entries_.Count() > 0 && XtIsManaged(RowAt(0).Label[0]);
        if (managed)
            UnmanageAllRows();
        for (std::size_t pos = 0; pos < entries_.Count(); ++pos)
            AttachRow(pos);
        if (managed)
            ManageAllRows();
    }
    UpdateListWidth();
}

// ---- Filling and emptying -------------------------------------------------------------------

std::vector<Widget> DetailView::ColumnWidgets(int c)
{
    std::vector<Widget> widgets;
    widgets.reserve(entries_.Count() * (c == 0 ? 3 : 2));
    for (std::size_t pos = 0; pos < entries_.Count(); ++pos) {
        Row& row = RowAt(pos);
        if (c == 0)
            widgets.push_back(row.SymLabel);
        widgets.push_back(row.Sep[c]);
        widgets.push_back(row.Label[c]);
    }
    return widgets;
}

void DetailView::ManageAllRows()
{
    for (int c = 0; c < kColumns; ++c) {
        std::vector<Widget> widgets = ColumnWidgets(c);
        if (!widgets.empty())
            XtManageChildren(widgets.data(), static_cast<Cardinal>(widgets.size()));
    }
}

void DetailView::UnmanageAllRows()
{
    for (int c = kColumns - 1; c >= 0; --c) {
        std::vector<Widget> widgets = ColumnWidgets(c);
        if (!widgets.empty())
            XtUnmanageChildren(widgets.data(), static_cast<Cardinal>(widgets.size()));
    }
}

void DetailView::ActivateView()
{
    active_ = true;
    manageNow_ = false;
    for (const DevicePtr& device : CurrGroup->Devices)
        if (!entries_.Holds(*device))
            PrintNewDevice(device);
    manageNow_ = true;
    ManageAllRows();
    UpdateListWidth();
    // Marks may have changed while the view was hidden.
    entries_.SyncSelection();
}

void DetailView::RemoveAllEntries()
{
    UnmanageAllRows();
    RemoveAll(entries_, Destroy);
}

// ---- Events -----------------------------------------------------------------------------------

void DetailView::DeviceClicked(Widget w, XtPointer client, XEvent* event, Boolean*)
{
    auto* view = static_cast<DetailView*>(client);
    int pos = -1;
    for (std::size_t i = 0; i < view->entries_.Count() && pos < 0; ++i)
        if (view->RowAt(i).Label[0] == w)
            pos = static_cast<int>(i);
    ViewClicked(view->entries_, pos, event->xbutton);
}

void DetailView::SortColumnActivated(Widget, XtPointer client, XtPointer)
{
    SortDevices(static_cast<int>(reinterpret_cast<std::intptr_t>(client)));
}

}  // namespace

PaneView& AddView_Detail(int n)
{
    return AddViewOnce<DetailView>(n, "DetailsButton");
}

// The detail view: a list with the columns name, description, address and
// state.  Each column is a widget of its own; a row adds to every column a
// separator and a label under it.  The view places the rows itself, in one
// pass, each widget once: a row begins where the row above ends, so the rows
// of the four columns line up, and its widgets span the column.  (Rows
// attached each under the one above in a form cost the form far more than
// linear time in their number whenever it lays them out.)  The columns lay
// out nothing by themselves; the container gives each the width of its
// widest row and the last one the rest.
#include <X11/IntrinsicP.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/SeparatoG.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/mainwin_x.h"
#include "ui/popupmenu_x.h"
#include "ui/view_common_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/tooltip_x.h"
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
        // Its distance below the header separators, its height (the
        // separator and the highest label), and the width each column needs
        // for it (the label as it asks to be, what lies left of it and the
        // gap after it).
        int Top = 0;
        int Height = 0;
        int Width[kColumns] = {};
        // The heights of its separators and labels, the size of its icon.
        int SepHeight = 0;
        int LabelHeight[kColumns] = {};
        int SymWidth = 0, SymHeight = 0;
    };

    Row& RowAt(std::size_t pos) { return entries_.As<Row>(pos); }
    // Where the row at pos begins: right below the row before it.
    int TopOf(std::size_t pos) { return pos == 0 ? 0 : RowAt(pos - 1).Top + RowAt(pos - 1).Height; }
    static void Measure(Row& row);
    void PlaceRow(const Row& row, int c, int width);
    void PlaceRows(std::size_t from);
    void LayOutColumn(int c);
    void SizeColumns();
    void MakeRow(Row& row, std::size_t pos);
    static void DescriptionLook(Row& row, std::string& text, Pixel& colour);
    static void SetDescriptionLabel(Row& row);
    static void Destroy(std::unique_ptr<ViewEntry> taken);

    static void AddRowWidgets(std::vector<Widget> (&columns)[kColumns], const Row& row);
    static void ManageColumns(std::vector<Widget> (&columns)[kColumns], bool manage);
    void ManageAllRows(bool manage);

    int ClipWidth();
    void SetListWidth(int width);
    void UpdateListWidth() { SetListWidth(ClipWidth() - kListMargin); }

    static void DeviceClicked(Widget w, XtPointer client, XEvent* event, Boolean* goOn);
    static void SortColumnActivated(Widget, XtPointer client, XtPointer);
    static void ColumnResized(Widget column, XtPointer client, XtPointer);
    static void ClipWindowResized(Widget, XtPointer client, XEvent* event, Boolean* goOn);
    static void InitialListWidth(XtPointer client, XtIntervalId*);

    ViewEntries entries_;
    bool active_ = false;
    bool manageNow_ = true;  // cleared while ActivateView fills the view
    bool sizing_ = false;    // ActivateView lays out the columns once they have their sizes
    AddBurst burst_;
    Widget columns_[kColumns] = {};
    Widget headers_[kColumns] = {};
    Widget headerSeps_[kColumns] = {};
    int headHeight_ = 0;                  // the headers and their separators
    int laidOutWidth_[kColumns] = {};     // each column's width when it was last laid out
    struct Asked {
        int width = 0, height = 0;
        bool operator==(const Asked&) const = default;
    };
    Asked asked_[kColumns] = {};  // the size SizeColumns last asked for each column
    Widget clip_ = nullptr;
};

DetailView::DetailView(unsigned bit) : PaneView(DetailViewName), entries_(bit)
{
    Widget pane = CheckedViewPane();
    TopWidget = XmCreateForm(pane, const_cast<char*>("Container"), nullptr, 0);
    XtAddEventHandler(TopWidget, ButtonReleaseMask, False, DeviceClicked, this);

    for (int c = 0; c < kColumns; ++c) {
        // A column lays out nothing by itself: the view places its header
        // and rows (LayOutColumn).
        Args col;
        col.Add(XmNtopAttachment, XmATTACH_FORM);
        col.Add(XmNbottomAttachment, XmATTACH_FORM);
        if (c == 0)
            SetPosAttachments(col, 0, -1, -1, -1);
        else
            AttachLeftWidget(col, columns_[c - 1], 0);
        if (c == kColumns - 1)
            SetPosAttachments(col, -1, -1, 100, -1);
        col.Add(XmNresizePolicy, XmRESIZE_NONE);
        col.Add(XmNmarginWidth, 0);
        col.Add(XmNmarginHeight, 0);
        columns_[c] =
            XmCreateDrawingArea(TopWidget, const_cast<char*>(kColumnForms[c]), col.List(), col.Count());
        XtAddCallback(columns_[c], XmNresizeCallback, ColumnResized, this);

        Args head;
        head.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        headers_[c] = XmCreatePushButton(columns_[c], const_cast<char*>(kHeaders[c]), head.List(), head.Count());
        XtAddCallback(headers_[c], XmNactivateCallback, SortColumnActivated,
                      reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(c)));
        headerSeps_[c] = XmCreateSeparator(columns_[c], const_cast<char*>(kHeaderSeps[c]), nullptr, 0);

        XtManageChild(headers_[c]);
        XtManageChild(headerSeps_[c]);
        XtManageChild(columns_[c]);
    }
    // The rows begin below the highest header and its separator.
    for (int c = 0; c < kColumns; ++c) {
        XtWidgetGeometry head{}, sep{};
        XtQueryGeometry(headers_[c], nullptr, &head);
        XtQueryGeometry(headerSeps_[c], nullptr, &sep);
        headHeight_ = std::max(headHeight_, head.height + sep.height);
    }
    SizeColumns();
    for (int c = 0; c < kColumns; ++c)
        LayOutColumn(c);

    XtVaGetValues(pane, XmNclipWindow, &clip_, nullptr);
    if (clip_)
        XtAddEventHandler(clip_, StructureNotifyMask, False, ClipWindowResized, this);
    XtAppAddTimeOut(XtWidgetToApplicationContext(TopWidget), kInitialWidthDelayMs, InitialListWidth, this);
}

// ---- Placing the rows -----------------------------------------------------------------------

namespace {

XtWidgetGeometry Preferred(Widget w)
{
    XtWidgetGeometry preferred{};
    XtQueryGeometry(w, nullptr, &preferred);
    return preferred;
}

int WidthOf(Widget w)
{
    Dimension width = 0;
    XtVaGetValues(w, XmNwidth, &width, nullptr);
    return width;
}

}  // namespace

// The heights and widths a row asks for.
void DetailView::Measure(Row& row)
{
    const XtWidgetGeometry sym = Preferred(row.SymLabel);
    row.SymWidth = sym.width;
    row.SymHeight = sym.height;
    row.SepHeight = 0;
    int labels = sym.height;
    for (int c = 0; c < kColumns; ++c) {
        const XtWidgetGeometry label = Preferred(row.Label[c]);
        row.SepHeight = std::max(row.SepHeight, static_cast<int>(Preferred(row.Sep[c]).height));
        row.LabelHeight[c] = label.height;
        labels = std::max(labels, static_cast<int>(label.height));
        row.Width[c] = (c == 0 ? sym.width : 0) + label.width + kColumnGap;
    }
    row.Height = row.SepHeight + labels;
}

// Places the row's widgets of column c, which is width wide: the separator
// across the column, under it the label up to the gap before the next
// column, in the name column right of the icon.
void DetailView::PlaceRow(const Row& row, int c, int width)
{
    const int top = headHeight_ + row.Top;
    XtConfigureWidget(row.Sep[c], 0, static_cast<Position>(top), static_cast<Dimension>(std::max(width, 1)),
                      static_cast<Dimension>(std::max(row.SepHeight, 1)), 0);
    int left = 0;
    if (c == 0) {
        XtConfigureWidget(row.SymLabel, 0, static_cast<Position>(top + row.SepHeight),
                          static_cast<Dimension>(std::max(row.SymWidth, 1)),
                          static_cast<Dimension>(std::max(row.SymHeight, 1)), 0);
        left = row.SymWidth;
    }
    XtConfigureWidget(row.Label[c], static_cast<Position>(left), static_cast<Position>(top + row.SepHeight),
                      static_cast<Dimension>(std::max(width - left - kColumnGap, 1)),
                      static_cast<Dimension>(std::max(row.LabelHeight[c], 1)), 0);
}

// Gives the rows from `from` on the places that follow from the heights of
// the rows above, in every column: one pass, each widget placed once.
void DetailView::PlaceRows(std::size_t from)
{
    for (std::size_t pos = from; pos < entries_.Count(); ++pos)
        RowAt(pos).Top = TopOf(pos);
    for (int c = 0; c < kColumns; ++c) {
        const int width = WidthOf(columns_[c]);
        for (std::size_t pos = from; pos < entries_.Count(); ++pos)
            PlaceRow(RowAt(pos), c, width);
    }
}

// Places the header and every row of a column across its width.
void DetailView::LayOutColumn(int c)
{
    const int width = WidthOf(columns_[c]);
    laidOutWidth_[c] = width;
    const XtWidgetGeometry head = Preferred(headers_[c]);
    const XtWidgetGeometry sep = Preferred(headerSeps_[c]);
    XtConfigureWidget(headers_[c], 0, 0, static_cast<Dimension>(std::max(width, 1)), head.height, head.border_width);
    XtConfigureWidget(headerSeps_[c], 0, head.height, static_cast<Dimension>(std::max(width, 1)), sep.height, 0);
    for (std::size_t pos = 0; pos < entries_.Count(); ++pos)
        PlaceRow(RowAt(pos), c, width);
}

// Asks for each column the width of its widest header or row and the
// height of all rows; the container gives the last column what is left.
// A column whose width changes is laid out again (ColumnResized).
void DetailView::SizeColumns()
{
    const int height = headHeight_ + TopOf(entries_.Count());
    for (int c = 0; c < kColumns; ++c) {
        int width = Preferred(headers_[c]).width;
        for (std::size_t pos = 0; pos < entries_.Count(); ++pos)
            width = std::max(width, RowAt(pos).Width[c]);
        // The same request again would still make the form shrink the last
        // column to it and stretch it back, each time redrawn (every switch
        // of the current group did so): a column that has the size it asked
        // for, or more, is asked again only for a new size.
        const Asked asked{std::max(width, 1), std::max(height, 1)};
        Dimension hasWidth = 0, hasHeight = 0;
        XtVaGetValues(columns_[c], XmNwidth, &hasWidth, XmNheight, &hasHeight, nullptr);
        if (asked == asked_[c] && hasWidth >= asked.width && hasHeight >= asked.height)
            continue;
        asked_[c] = asked;
        XtVaSetValues(columns_[c], XmNwidth, static_cast<Dimension>(asked.width), XmNheight,
                      static_cast<Dimension>(asked.height), nullptr);
    }
}

void DetailView::ColumnResized(Widget column, XtPointer client, XtPointer)
{
    auto* view = static_cast<DetailView*>(client);
    for (int c = 0; c < kColumns; ++c)
        if (!view->sizing_ && view->columns_[c] == column && WidthOf(column) != view->laidOutWidth_[c])
            view->LayOutColumn(c);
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
        // A separator needs no window of its own.
        row.Sep[c] = XmCreateSeparatorGadget(columns_[c], const_cast<char*>(kRowSeps[c]), nullptr, 0);

        Args label;
        label.Add(XmNmarginHeight, 5);
        label.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        if (c == 0) {
            Args sym;
            sym.Add(XmNlabelType, XmPIXMAP);
            sym.Add(XmNmarginWidth, 2);
            sym.Add(XmNmarginHeight, 0);
            sym.Add(XmNlabelPixmap, static_cast<XtArgVal>(GetPixmap(ePixmap_SmallDevice + GetSmallIconIndex(device))));
            row.SymLabel = XmCreateLabel(columns_[0], const_cast<char*>("SymLabel"), sym.List(), sym.Count());
        }
        if (c == 1) {
            Pixel colour = 0;
            DescriptionLook(row, texts[1], colour);
            label.Add(XmNforeground, static_cast<XtArgVal>(colour));
        }
        row.Label[c] = MakeLabel(columns_[c], kRowLabels[c], label, texts[c]);
    }
    // Thousands of rows: none of their widgets has a tip.
    ForgetEmptyToolTip(row.SymLabel);
    for (int c = 0; c < kColumns; ++c) {
        ForgetEmptyToolTip(row.Sep[c]);
        ForgetEmptyToolTip(row.Label[c]);
    }
    Measure(row);
    row.Top = TopOf(pos);

    AddDragSource(row.SymLabel, device);
    for (Widget label : row.Label)
        AddDragSource(label, device);
    XtAddEventHandler(row.Label[0], ButtonReleaseMask, False, DeviceClicked, this);
}

void DetailView::PrintNewDevice(const DevicePtr& device)
{
    if (!active_ || entries_.Holds(*device))
        return;
    const std::size_t pos = entries_.Insert(std::make_unique<Row>(device));
    Row& row = RowAt(pos);
    MakeRow(row, pos);
    row.Popup = AddKordexPopup(row.Label[0], device);
    if (row.Popup)
        row.Popup->UpdateFirmware();
    // While ActivateView fills the view it places and manages the rows at
    // the end; otherwise the new row and the rows below are placed (before
    // the new row is managed, so that it shows in its place at once).
    if (manageNow_) {
        burst_.Adding(TopWidget);
        PlaceRows(pos);
        std::vector<Widget> columns[kColumns];
        AddRowWidgets(columns, row);
        ManageColumns(columns, true);
        SizeColumns();
        UpdateListWidth();
    }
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
    SetLabelPixmap(row.SymLabel, GetPixmap(ePixmap_SmallDevice + GetSmallIconIndex(*device)));
    if (row.Popup)
        row.Popup->UpdateFirmware();
    // The labels ask for the sizes of their new texts: the row keeps its
    // place and width, a row of another height moves the rows below.
    const int height = row.Height;
    Measure(row);
    if (row.Height != height)
        PlaceRows(static_cast<std::size_t>(pos));
    else
        for (int c = 0; c < kColumns; ++c)
            PlaceRow(row, c, WidthOf(columns_[c]));
    SizeColumns();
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
    // The rows below move up: many windows move at once.
    OffScreen hidden(entries_.Count() - pos >= AddBurst::kBurst ? TopWidget : nullptr);
    std::vector<Widget> columns[kColumns];
    AddRowWidgets(columns, static_cast<Row&>(*row));
    ManageColumns(columns, false);
    const bool selected = row->Selected;
    Destroy(std::move(row));
    // The rows below move up into its place.
    PlaceRows(pos);
    SizeColumns();
    if (selected)
        UpdateSensitivity();
    UpdateListWidth();
}

void DetailView::ResortDevices()
{
    if (entries_.Resort(CurrGroup->Devices)) {
        OffScreen hidden(TopWidget);
        PlaceRows(0);
    }
    UpdateListWidth();
}

// ---- Filling and emptying -------------------------------------------------------------------

void DetailView::AddRowWidgets(std::vector<Widget> (&columns)[kColumns], const Row& row)
{
    columns[0].push_back(row.SymLabel);
    for (int c = 0; c < kColumns; ++c) {
        columns[c].push_back(row.Sep[c]);
        columns[c].push_back(row.Label[c]);
    }
}

// Manages or unmanages the widgets of each column with one call per column
// (the state, address and description columns before the name column when
// they go).
void DetailView::ManageColumns(std::vector<Widget> (&columns)[kColumns], bool manage)
{
    for (int i = 0; i < kColumns; ++i) {
        std::vector<Widget>& widgets = columns[manage ? i : kColumns - 1 - i];
        if (widgets.empty())
            continue;
        if (manage)
            XtManageChildren(widgets.data(), static_cast<Cardinal>(widgets.size()));
        else
            XtUnmanageChildren(widgets.data(), static_cast<Cardinal>(widgets.size()));
    }
}

void DetailView::ManageAllRows(bool manage)
{
    std::vector<Widget> columns[kColumns];
    for (std::vector<Widget>& widgets : columns)
        widgets.reserve(entries_.Count() * 3);
    for (std::size_t pos = 0; pos < entries_.Count(); ++pos)
        AddRowWidgets(columns, RowAt(pos));
    ManageColumns(columns, manage);
}

void DetailView::ActivateView()
{
    active_ = true;
    // The rows are made, placed and managed while the list is off the
    // screen, and shown together (an empty group has none to make).
    OffScreen hidden(CurrGroup->Devices.empty() ? nullptr : TopWidget);
    manageNow_ = false;
    for (const DevicePtr& device : CurrGroup->Devices)
        if (!entries_.Holds(*device))
            PrintNewDevice(device);
    manageNow_ = true;
    // The columns get their widths first, the last one the rest of the
    // list's width; then each column is laid out once and its rows are
    // managed in their places.
    for (std::size_t pos = 0; pos < entries_.Count(); ++pos)
        RowAt(pos).Top = TopOf(pos);
    sizing_ = true;
    SizeColumns();
    UpdateListWidth();
    sizing_ = false;
    for (int c = 0; c < kColumns; ++c)
        LayOutColumn(c);
    ManageAllRows(true);
    // Marks may have changed while the view was hidden.
    entries_.SyncSelection();
}

void DetailView::RemoveAllEntries()
{
    OffScreen hidden(entries_.Count() ? TopWidget : nullptr);
    ManageAllRows(false);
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

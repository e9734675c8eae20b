// The table field's widgets: the control in the section (a push button
// "Button" for a list table, an option menu "Activator" with the pulldown
// "Menu" of row entries "Buttons" for a static table) and the row dialog
// "SingleDialog" that holds the columns beside "SingleOKButton" and
// "SingleCancelButton".  The row dialog and its columns' widgets are made
// when a row is first opened: most are never opened, and a description
// can have hundreds.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>

#include <string>
#include <vector>

#include "config/fieldlist.h"
#include "config/fields/fieldtypes.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/fields/table.h"
#include "config/fields/tablelist.h"
#include "config/fields/table_x.h"
#include "config/fields/tablelist_x.h"
#include "util/pixmaps_x.h"
#include "util/widgets_x.h"

namespace {

constexpr int kFirstRowPicture = 112;

class TableView : public XFieldView {
public:
    explicit TableView(TabField& table) : XFieldView(table), table_(table)
    {
        Widget parent = ParentWidget();
        XmString label = MakeXmString(table_.ControlLabel().c_str());
        if (table_.IsStatic()) {
            Arg args[2];
            Cardinal n = 0;
            XtSetArg(args[n], XmNpacking, XmPACK_COLUMN), ++n;
            if (table_.IconCol > 0)
                XtSetArg(args[n], XmNnumColumns, 2), ++n;
            menu_ = XmCreatePulldownMenu(parent, const_cast<char*>("Menu"), args, n);
            Track(menu_);
            top_ = CreateTopOptionMenu("Activator", parent,
                                       {ResourceArg(XmNlabelString, reinterpret_cast<XtArgVal>(label)),
                                        ResourceArg(XmNsubMenuId, reinterpret_cast<XtArgVal>(menu_))});
            if (Widget optionLabel = XmOptionLabelGadget(top_))
                XtVaSetValues(optionLabel, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
        } else {
            top_ = CreateTop("Button", xmPushButtonWidgetClass, parent,
                             {ResourceArg(XmNlabelString, reinterpret_cast<XtArgVal>(label))});
            XtAddCallback(top_, XmNactivateCallback, OpenList, &table_);
        }
        XmStringFree(label);
        Track(top_);
        InstallKeyHelp(top_, table_);
        dialogs_ = MakeTabDialogs(table_, [this] { return BuildRowDialog(); });
        Update();
    }

    ~TableView() override
    {
        dialogs_.reset();
        // The pulldown goes with its menu shell.
        if (menu_) {
            Widget menuShell = XtParent(menu_);
            Untrack(menu_);
            menu_ = nullptr;
            if (!menuShell->core.being_destroyed)
                XtDestroyWidget(menuShell);
        }
        DestroyTracked(singleShell_);
        // The columns have no row dialog to be made in any more.
        if (table_.ColumnHost.HostWidget == singleForm_)
            table_.ColumnHost.HostWidget = nullptr;
    }

    void Update() override
    {
        if (!menu_)
            return;
        if (built_ != table_.MenuBuilds())
            Rebuild();
        else
            Refresh();
    }

    void Close() override
    {
        if (singleForm_ && XtIsManaged(singleForm_))
            XtUnmanageChild(singleForm_);
    }

private:
    // The row dialog with the columns' widgets, which show what the model
    // holds for the row by now; the labels line up.
    RowDialogWidgets BuildRowDialog()
    {
        if (!top_)
            return {};
        singleForm_ = CreateShellForm("SingleDialog", 400, 0, singleShell_);
        Track(singleShell_);
        singleOK_ = XtVaCreateManagedWidget("SingleOKButton", xmPushButtonWidgetClass, singleForm_,
                                            XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 70,
                                            XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 1,
                                            XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 99, nullptr);
        singleCancel_ = XtVaCreateManagedWidget("SingleCancelButton", xmPushButtonWidgetClass, singleForm_,
                                                XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 70,
                                                XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 99,
                                                XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, singleOK_,
                                                XmNtopOffset, 3, nullptr);
        XtAddCallback(singleOK_, XmNactivateCallback, ApplyRow, this);
        XtAddCallback(singleCancel_, XmNactivateCallback, CancelRow, this);
        XtVaSetValues(singleForm_, XmNdefaultButton, singleOK_, XmNcancelButton, singleCancel_, nullptr);
        SetCloseHandler(singleShell_, CancelRow, this);
        Dimension width = 0;
        XtVaGetValues(singleCancel_, XmNwidth, &width, nullptr);
        XtVaSetValues(singleOK_, XmNwidth, width, nullptr);

        // The columns live in the row dialog.  A wizard page reads its
        // tables without planning their columns' places: that is done now.
        table_.ColumnHost.HostWidget = singleForm_;
        if (!table_.Columns.empty() && !table_.Columns.front()->Placement.planned)
            PlanTableColumns(table_);
        PlacementTargets targets;
        targets.widgetOf = [](const ConfigField* f) { return f ? FieldWidget(*f) : nullptr; };
        for (const auto& column : table_.Columns) {
            column->RealizeProc();
            Widget w = FieldWidget(*column);
            if (!w)
                continue;
            ApplyFieldPlacement(w, column->Placement, targets);
            column->ReconfigProc(column->Placement.width);
            column->View->Update();
        }
        AlignFields(table_.Columns);
        TabInReadingOrder(singleForm_, {singleOK_, singleCancel_});  // the columns, then the buttons
        return {singleShell_, singleForm_};
    }

    // The entries are made unmanaged and managed together: the menu and
    // its option button take their sizes once, not once an entry.
    void Rebuild()
    {
        for (Widget w : buttons_)
            XtDestroyWidget(w);
        buttons_.clear();
        texts_.clear();
        const auto& entries = table_.MenuEntries();
        if (table_.IconCol > 0)
            for (const TabMenuEntry& e : entries)
                buttons_.push_back(MakePicture(e));
        for (const TabMenuEntry& e : entries) {
            const ShownString text(e.Text.empty() ? " " : e.Text.c_str());
            Widget button = XtVaCreateWidget("Buttons", xmPushButtonWidgetClass, menu_, XmNlabelString, text.get(),
                                             nullptr);
            XtAddCallback(button, XmNactivateCallback, OpenRow, this);
            buttons_.push_back(button);
            texts_.push_back(e.Text);
        }
        if (!buttons_.empty())
            XtManageChildren(buttons_.data(), static_cast<Cardinal>(buttons_.size()));
        built_ = table_.MenuBuilds();
    }

    // An entry's picture label, made as ShowPicture would leave it.
    Widget MakePicture(const TabMenuEntry& e)
    {
        if (e.Kind == TabMenuEntry::NoPair) {
            const ShownString blank(" ");
            return XtVaCreateWidget("Buttons", xmLabelWidgetClass, menu_, XmNlabelType, XmSTRING, XmNlabelString,
                                    blank.get(), nullptr);
        }
        const Pixmap picture =
            e.Kind == TabMenuEntry::WithPicture ? GetPixmap(kFirstRowPicture + e.Picture) : XmUNSPECIFIED_PIXMAP;
        return XtVaCreateWidget("Buttons", xmLabelWidgetClass, menu_, XmNalignment, XmALIGNMENT_END, XmNlabelType,
                                XmPIXMAP, XmNlabelPixmap, picture, nullptr);
    }

    // One row refreshed: every entry takes the model's state again.
    void Refresh()
    {
        const auto& entries = table_.MenuEntries();
        const std::size_t pictures = table_.IconCol > 0 ? entries.size() : 0;
        if (buttons_.size() != pictures + entries.size())
            return;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (pictures)
                ShowPicture(buttons_[k], entries[k]);
            // Only a text that changed goes to the button: a fill refreshes
            // every table's menu.
            if (texts_[k] != entries[k].Text) {
                SetLabelText(buttons_[pictures + k], entries[k].Text.empty() ? " " : entries[k].Text.c_str());
                texts_[k] = entries[k].Text;
            }
        }
    }

    static void ShowPicture(Widget w, const TabMenuEntry& e)
    {
        if (e.Kind == TabMenuEntry::NoPair) {
            XtVaSetValues(w, XmNlabelType, XmSTRING, nullptr);
            SetLabelText(w, " ");
            return;
        }
        XtVaSetValues(w, XmNalignment, XmALIGNMENT_END, nullptr);
        if (e.Kind == TabMenuEntry::WithPicture)
            XtVaSetValues(w, XmNlabelType, XmPIXMAP, XmNlabelPixmap, GetPixmap(kFirstRowPicture + e.Picture),
                          nullptr);
        else
            XtVaSetValues(w, XmNlabelType, XmPIXMAP, XmNlabelPixmap, XmUNSPECIFIED_PIXMAP, nullptr);
    }

    static void OpenList(Widget, XtPointer client, XtPointer)
    {
        PopupListTable(*static_cast<TabField*>(client));
    }

    static void OpenRow(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<TableView*>(client);
        for (std::size_t k = 0; k < self->buttons_.size(); ++k)
            if (self->buttons_[k] == w)
                PopupSingleTable(self->table_, static_cast<int>(k));
    }

    static void ApplyRow(Widget, XtPointer client, XtPointer)
    {
        ApplyTabRow(static_cast<TableView*>(client)->table_);
    }

    static void CancelRow(Widget, XtPointer client, XtPointer)
    {
        CancelTabRow(static_cast<TableView*>(client)->table_);
    }

    TabField& table_;
    Widget menu_ = nullptr;
    Widget singleShell_ = nullptr, singleForm_ = nullptr, singleOK_ = nullptr, singleCancel_ = nullptr;
    std::vector<Widget> buttons_;
    std::vector<std::string> texts_;  // the texts the row buttons show
    int built_ = -1;
    // The list dialog and the row dialog's showing.
    std::unique_ptr<TabDialogsView> dialogs_;
};

}  // namespace

std::unique_ptr<FieldView> MakeTableView(ConfigField& field)
{
    auto* table = dynamic_cast<TabField*>(&field);
    if (!table || !field.Parent || !field.Parent->HostWidget)
        return nullptr;
    return std::make_unique<TableView>(*table);
}


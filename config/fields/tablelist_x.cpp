// The list dialog "TabList" of a list table and the row dialog's state on
// the screen.  The list dialog is made when it is first opened: the rows
// in a multi-column table at the left, the button column "ListForm" at the
// right ("ListOKButton", "ListCancelButton", then "ListAddButton",
// "ListEditButton", "ListCopyButton", "ListDeleteButton").  A double click
// on a line edits its row, a press on a headline sorts by that column.
#include "config/fields/tablelist_x.h"

#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include <string>
#include <vector>

#include "config/fields/table.h"
#include "config/fieldview_x.h"
#include "util/keyboard_x.h"
#include "util/pixmaps_x.h"
#include "util/refusal_x.h"
#include "util/resources.h"
#include "util/table_x.h"
#include "util/widgets_x.h"

namespace {

constexpr int kErrorPicture = 21;
constexpr int kRowDialogWidth = 355;
// The list dialog grows with its texts up to this width.
constexpr int kListMaxWidth = 900;

void Raise(Widget shell)
{
    if (shell && XtIsRealized(shell))
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
}

// The duplicate-key box's OK: the box goes down by itself, the row dialog
// stays as it is.
void IgnoreTabMessage(Widget, XtPointer, XtPointer) {}

// A widget the toolkit destroys (the whole application going) is
// forgotten; the view removes the watch before it destroys the widget.
void Forget(Widget, XtPointer client, XtPointer)
{
    *static_cast<Widget*>(client) = nullptr;
}
void Watch(Widget& w)
{
    if (w)
        XtAddCallback(w, XmNdestroyCallback, Forget, &w);
}
void Unwatch(Widget& w)
{
    if (w)
        XtRemoveCallback(w, XmNdestroyCallback, Forget, &w);
}

class TabDialogs : public TabDialogsView {
public:
    TabDialogs(ConfigField& table, RowDialogMaker makeRow) : table_(table), makeRow_(std::move(makeRow))
    {
        SetTabDialogsView(table_, this);
    }

    ~TabDialogs() override
    {
        SetTabDialogsView(table_, nullptr);
        DropRefusalBack(singleShell_);
        Unwatch(singleShell_);
        if (box_) {
            Unwatch(box_);
            XtDestroyWidget(XtParent(box_));
        }
        if (listShell_) {
            Unwatch(listShell_);
            // The shell goes whole: a widget destroyed inside a living shell
            // passes the keyboard focus on to its neighbours first.
            ReleaseTable(table_list_);
            XtDestroyWidget(listShell_);
        } else if (table_list_) {
            // The toolkit took the widgets already.
            if (table_list_->FlushTimer)
                XtRemoveTimeOut(table_list_->FlushTimer);
            for (auto& cells : table_list_->PendingCells)
                for (XmString s : cells)
                    XmStringFree(s);
            delete table_list_;
        }
    }

    Table* ListTable() const { return Live(); }

    // ---- The list dialog -------------------------------------------------------------

    void ShowList() override
    {
        if (!listShell_)
            CreateListTable();
        if (XtIsManaged(listForm_)) {
            Raise(listShell_);
        } else {
            XtManageChild(listForm_);
        }
        GiveKeyboardTo(listShell_);
    }

    void HideList() override
    {
        if (listShell_ && XtIsManaged(listForm_))
            XtUnmanageChild(listForm_);
    }

    void ListRebuilt(const std::vector<TabLine>& lines) override
    {
        Table* t = Live();
        if (!t)
            return;
        ClearTable(t);
        std::vector<std::vector<std::string>> rows;
        rows.reserve(lines.size());
        for (const TabLine& line : lines)
            rows.push_back(line.Cells);
        AppendTableRows(t, std::move(rows));
        FitTableColumns(t, kListMaxWidth);
    }

    void LinePut(int position, const TabLine& line, bool replace) override
    {
        Table* t = Live();
        if (!t)
            return;
        if (replace)
            DeleteTableRow(t, position);
        AddTableRow(t, line.Cells, position);
        FitTableColumns(t, kListMaxWidth);
    }

    void LineDeleted(int position) override
    {
        if (Table* t = Live())
            DeleteTableRow(t, position);
    }

    // ---- The row dialog --------------------------------------------------------------

    void ShowRow(const std::string& title) override
    {
        if (!RowDialog())
            return;
        SetDialogTitle(singleForm_, title.c_str());
        if (XtIsManaged(singleForm_)) {
            Raise(singleShell_);
        } else {
            // Set before the shell maps too, so that it opens at that width.
            XtVaSetValues(singleForm_, XmNwidth, kRowDialogWidth, nullptr);
            XtManageChild(singleForm_);
        }
        XtVaSetValues(singleForm_, XmNwidth, kRowDialogWidth, nullptr);
        GiveKeyboardTo(singleShell_);
    }

    void HideRow() override
    {
        if (singleShell_ && XtIsManaged(singleForm_)) {
            XtUnmanageChild(singleForm_);
            // The keyboard goes back to the list the row came from.
            if (listShell_ && XtIsManaged(listForm_))
                GiveKeyboardTo(listShell_);
        }
    }

    void RaiseRow() override { Raise(singleShell_); }

    void Bell() override
    {
        if (singleShell_)
            XBell(XtDisplay(singleShell_), 0);
    }

    void Refuse(ConfigField& column, const std::string& text) override { RefuseField(column, text); }

    void ShowDuplicate() override
    {
        const bool made = box_ != nullptr;
        ShowMessage(box_, GetPixmap(kErrorPicture), AppRes.doubleentrymsg, AppRes.doubleentrytitle,
                    IgnoreTabMessage, nullptr, nullptr);
        if (!made)
            Watch(box_);
        XtManageChild(box_);
    }

private:
    // The row dialog, made on its first showing.
    bool RowDialog()
    {
        if (!singleShell_ && makeRow_) {
            const RowDialogWidgets made = makeRow_();
            makeRow_ = nullptr;
            singleShell_ = made.shell;
            singleForm_ = made.form;
            Watch(singleShell_);
        }
        return singleShell_ != nullptr;
    }

    void CreateListTable()
    {
        listForm_ = CreateShellForm("TabList", 0, 0, listShell_);
        Watch(listShell_);
        SetDialogTitle(listForm_, ListDialogTitle(table_).c_str());

        Args columnArgs;
        SetPosAttachments(columnArgs, -1, 1, 98, -1);
        buttonForm_ = XmCreateForm(listForm_, const_cast<char*>("ListForm"), columnArgs.List(), columnArgs.Count());
        XtManageChild(buttonForm_);

        struct ButtonSpec {
            const char* name;
            int offset;
            XtCallbackProc proc;
        };
        const ButtonSpec specs[] = {
            {"ListOKButton", 0, ApplyList},  {"ListCancelButton", 3, CloseList}, {"ListAddButton", 10, AddRow},
            {"ListEditButton", 3, EditRow},  {"ListCopyButton", 3, CopyRow},     {"ListDeleteButton", 3, DeleteRow},
        };
        Widget above = nullptr;
        for (const ButtonSpec& spec : specs) {
            Args a;
            if (above) {
                SetPosAttachments(a, 0, -1, 100, -1);
                AttachTopWidget(a, above, spec.offset);
            } else {
                SetPosAttachments(a, 0, 0, 100, -1);
            }
            Widget button = XmCreatePushButton(buttonForm_, const_cast<char*>(spec.name), a.List(), a.Count());
            XtAddCallback(button, XmNactivateCallback, spec.proc, this);
            XtManageChild(button);
            buttons_.push_back(button);
            above = button;
        }

        Args tableArgs;
        SetPosAttachments(tableArgs, 1, 1, -1, 99);
        AttachRightWidget(tableArgs, buttonForm_, 3);
        const std::vector<std::string> headlines = ListHeadlines(table_);
        table_list_ = CreateTable(listForm_, static_cast<int>(headlines.size()), headlines, tableArgs.List(),
                                  tableArgs.Count());
        // The columns share the width by their texts (the last one ends at
        // the scroll bar).
        FitTableColumns(table_list_, kListMaxWidth);
        table_list_->UserData = this;
        table_list_->RowProc = DoubleClicked;
        table_list_->HeadProc = HeadlinePressed;

        XtVaSetValues(listForm_, XmNdefaultButton, buttons_[0], XmNcancelButton, buttons_[1], nullptr);
        SetCloseHandler(listShell_, CloseList, this);
    }

    Table* Live() const { return listShell_ ? table_list_ : nullptr; }
    int Selection() const { return Live() ? GetTableSelection(table_list_) : 0; }

    static TabDialogs& Self(XtPointer client) { return *static_cast<TabDialogs*>(client); }
    static void ApplyList(Widget, XtPointer client, XtPointer) { ApplyTabListList(Self(client).table_); }
    static void CloseList(Widget, XtPointer client, XtPointer) { CloseTabListList(Self(client).table_); }
    static void AddRow(Widget, XtPointer client, XtPointer) { AddTabListList(Self(client).table_); }
    static void EditRow(Widget, XtPointer client, XtPointer)
    {
        EditTabListList(Self(client).table_, Self(client).Selection());
    }
    static void CopyRow(Widget, XtPointer client, XtPointer)
    {
        CopyTabListList(Self(client).table_, Self(client).Selection());
    }
    static void DeleteRow(Widget, XtPointer client, XtPointer)
    {
        DeleteTabListList(Self(client).table_, Self(client).Selection());
    }
    static void DoubleClicked(Table*, int line, void* data)
    {
        EditTabListList2(static_cast<TabDialogs*>(data)->table_, line);
    }
    static void HeadlinePressed(Table*, int column, void* data)
    {
        SortTabList(static_cast<TabDialogs*>(data)->table_, column);
    }

    ConfigField& table_;
    RowDialogMaker makeRow_;
    Widget singleShell_ = nullptr, singleForm_ = nullptr;
    Widget listShell_ = nullptr, listForm_ = nullptr, buttonForm_ = nullptr;
    std::vector<Widget> buttons_;
    Table* table_list_ = nullptr;
    Widget box_ = nullptr;
};

const TabDialogs* DialogsOf(const ConfigField& table)
{
    const auto* t = dynamic_cast<const TabField*>(&table);
    return t ? dynamic_cast<const TabDialogs*>(t->DialogsView) : nullptr;
}

}  // namespace

std::unique_ptr<TabDialogsView> MakeTabDialogs(ConfigField& table, RowDialogMaker makeRow)
{
    return std::make_unique<TabDialogs>(table, std::move(makeRow));
}

Table* TableListTable(const ConfigField& table)
{
    const TabDialogs* d = DialogsOf(table);
    return d ? d->ListTable() : nullptr;
}

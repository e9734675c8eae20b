/*
 * Builds the Motif list from which a description file is chosen for a new configuration, plus its
 * error box, and passes the answer on to NewConfChoose or NewConfCancel. One dialog object,
 * reached through TheDialog, is built on the first ShowList and kept; each ShowList refills the
 * list and clears the choice. Browse records the selected row as a zero-based index, and OK or a
 * double click hides the form before handing that index on.
 */
#include "config/newconf_x.h"

#include <Xm/Form.h>
#include <Xm/List.h>

#include "util/dialogs.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

// The list of new configurations to choose from, and its error box, each
// made on first use.
class NewConfDialog : public DialogObject {
public:
    void Destroy() override { DestroyShellsOf({shell_, errorBox_}); }

    void ShowList(const DSCCatalog& catalog);
    void ShowError(const std::string& text);

private:
    void Create();
    void Hide() { XtUnmanageChild(form_); }

    static NewConfDialog& Self() { return TheDialog<NewConfDialog>(); }
    static void Browse(Widget, XtPointer, XtPointer call);
    static void SelectOK(Widget, XtPointer, XtPointer);
    static void Activate(Widget, XtPointer, XtPointer call);
    static void CancelPressed(Widget, XtPointer, XtPointer);
    static void ErrorOK(Widget, XtPointer, XtPointer) {}

    Widget shell_ = nullptr, form_ = nullptr, buttonBox_ = nullptr, ok_ = nullptr, cancel_ = nullptr, list_ = nullptr;
    Widget errorBox_ = nullptr;
    // Zero-based catalogue index of the row last browsed, -1 from each ShowList until a row is
    // chosen.
    int chosen_ = -1;
};

void NewConfDialog::Browse(Widget, XtPointer, XtPointer call)
{
    NewConfDialog& self = Self();
    auto* cb = static_cast<XmListCallbackStruct*>(call);
    XtSetSensitive(self.ok_, True);
    // Motif list positions start at 1, so row 1 becomes index 0; a callback with nothing selected
    // and position 0 leaves the earlier choice.
    if (cb->selected_item_count > 0 || cb->item_position > 0)
        self.chosen_ = cb->item_position - 1;
}

void NewConfDialog::SelectOK(Widget, XtPointer, XtPointer)
{
    NewConfDialog& self = Self();
    // OK before any row is chosen does nothing and the list stays up.
    if (self.chosen_ < 0)
        return;
    // Hidden first, because NewConfChoose goes on to pop up the configuration dialog and to drop
    // the catalogue the list was filled from.
    self.Hide();
    NewConfChoose(self.chosen_);
}

void NewConfDialog::Activate(Widget, XtPointer, XtPointer call)
{
    Self().Hide();
    // A double click carries its own row, so it needs no earlier browse; StartDia returns nullptr
    // for a position outside the catalogue.
    NewConfChoose(static_cast<XmListCallbackStruct*>(call)->item_position - 1);
}

void NewConfDialog::CancelPressed(Widget, XtPointer, XtPointer)
{
    Self().Hide();
    // Reached from Cancel, from the form's cancel button and from the shell's close handler; each
    // frees the catalogue.
    NewConfCancel();
}

void NewConfDialog::Create()
{
    form_ = CreateShellForm("NewConfDialog", 400, 150, shell_);
    // Application modal: the rest of the application takes no input while the list is up.
    XtVaSetValues(form_, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);
    Args boxArgs;
    SetPosAttachments(boxArgs, -1, 1, 99, -1);
    buttonBox_ = XmCreateForm(form_, const_cast<char*>("ButtonBox"), boxArgs.List(), boxArgs.Count());
    XtManageChild(buttonBox_);
    const OkCancelColumn buttons = AddOkCancelColumn(buttonBox_, 1, 1, 99, 3, SelectOK, CancelPressed);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    // OK as wide as Cancel.
    Dimension width = 0;
    XtVaGetValues(cancel_, XmNwidth, &width, nullptr);
    XtVaSetValues(ok_, XmNwidth, width, nullptr);

    Args listArgs;
    SetPosAttachments(listArgs, 1, 1, -1, 99);
    AttachRightWidget(listArgs, buttonBox_, 5);
    // A constant size keeps the list from growing with long names; browse select keeps at most one
    // row selected, which chosen_ relies on.
    listArgs.Add(XmNlistSizePolicy, XmCONSTANT);
    listArgs.Add(XmNselectionPolicy, XmBROWSE_SELECT);
    list_ = XmCreateScrolledList(form_, const_cast<char*>("List"), listArgs.List(), listArgs.Count());
    XtAddCallback(list_, XmNbrowseSelectionCallback, Browse, nullptr);
    XtAddCallback(list_, XmNdefaultActionCallback, Activate, nullptr);
    XtManageChild(list_);

    // The form's default and cancel buttons let the keyboard reach SelectOK and CancelPressed.
    XtVaSetValues(form_, XmNdefaultButton, ok_, XmNcancelButton, cancel_, nullptr);
    SetCloseHandler(shell_, CancelPressed, nullptr);
}

void NewConfDialog::ShowList(const DSCCatalog& catalog)
{
    if (!form_)
        Create();
    XtManageChild(form_);
    // A fresh catalogue comes each time, so old rows and the old choice go, and OK stays
    // insensitive until a row is browsed.
    XmListDeleteAllItems(list_);
    chosen_ = -1;
    XtSetSensitive(ok_, False);
    std::vector<XmString> items;
    for (const std::string& name : catalog.EnumNames)
        items.push_back(MakeXmString(name.c_str()));
    // Rows are added in the catalogue's order, so a list position minus one is the index handed to
    // NewConfChoose.
    if (!items.empty())
        XmListAddItems(list_, items.data(), static_cast<int>(items.size()), 0);
    for (XmString s : items)
        XmStringFree(s);
}

void NewConfDialog::ShowError(const std::string& text)
{
    // ErrorOK has no body, so the box's OK starts no further step; WriteNewConfig itself brings
    // the file dialog back after a failure.
    ShowMessage(errorBox_, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, ErrorOK, nullptr, nullptr);
    XtManageChild(errorBox_);
    ForceDialog(errorBox_);
}

}  // namespace

void ShowNewConfList(const DSCCatalog& catalog)
{
    TheDialog<NewConfDialog>().ShowList(catalog);
}

void ShowNewConfError(const std::string& text)
{
    TheDialog<NewConfDialog>().ShowError(text);
}

#include "config/newconf_x.h"

#include <Xm/Form.h>
#include <Xm/List.h>

#include "util/dialogs.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct NewConfWidgets : DialogObject {
    void Destroy() override { DestroyShellsOf({shell, errorBox}); }

    Widget shell = nullptr, form = nullptr, buttonBox = nullptr, ok = nullptr, cancel = nullptr, list = nullptr;
    Widget errorBox = nullptr;
    int chosen = -1;
};

NewConfWidgets& D()
{
    return TheDialog<NewConfWidgets>();
}

void Hide()
{
    XtUnmanageChild(D().form);
}

void NewConfBrowse(Widget, XtPointer, XtPointer call)
{
    auto* cb = static_cast<XmListCallbackStruct*>(call);
    XtSetSensitive(D().ok, True);
    if (cb->selected_item_count > 0 || cb->item_position > 0)
        D().chosen = cb->item_position - 1;
}

void NewConfSelectOK(Widget, XtPointer, XtPointer)
{
    if (D().chosen < 0)
        return;
    Hide();
    NewConfChoose(D().chosen);
}

void NewConfActivate(Widget, XtPointer, XtPointer call)
{
    Hide();
    NewConfChoose(static_cast<XmListCallbackStruct*>(call)->item_position - 1);
}

void NewConfCancelProc(Widget, XtPointer, XtPointer)
{
    Hide();
    NewConfCancel();
}

void IgnoreNewConfMessage(Widget, XtPointer, XtPointer) {}

void CreateNewConfDialog()
{
    NewConfWidgets& d = D();
    d.form = CreateShellForm("NewConfDialog", 400, 150, d.shell);
    XtVaSetValues(d.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);
    Args boxArgs;
    SetPosAttachments(boxArgs, -1, 1, 99, -1);
    d.buttonBox = XmCreateForm(d.form, const_cast<char*>("ButtonBox"), boxArgs.List(), boxArgs.Count());
    XtManageChild(d.buttonBox);
    const OkCancelColumn buttons = AddOkCancelColumn(d.buttonBox, 1, 1, 99, 3, NewConfSelectOK, NewConfCancelProc);
    d.ok = buttons.ok;
    d.cancel = buttons.cancel;
    // OK as wide as Cancel.
    Dimension width = 0;
    XtVaGetValues(d.cancel, XmNwidth, &width, nullptr);
    XtVaSetValues(d.ok, XmNwidth, width, nullptr);

    Args listArgs;
    SetPosAttachments(listArgs, 1, 1, -1, 99);
    AttachRightWidget(listArgs, d.buttonBox, 5);
    listArgs.Add(XmNlistSizePolicy, XmCONSTANT);
    listArgs.Add(XmNselectionPolicy, XmBROWSE_SELECT);
    d.list = XmCreateScrolledList(d.form, const_cast<char*>("List"), listArgs.List(), listArgs.Count());
    XtAddCallback(d.list, XmNbrowseSelectionCallback, NewConfBrowse, nullptr);
    XtAddCallback(d.list, XmNdefaultActionCallback, NewConfActivate, nullptr);
    XtManageChild(d.list);

    XtVaSetValues(d.form, XmNdefaultButton, d.ok, XmNcancelButton, d.cancel, nullptr);
    SetCloseHandler(d.shell, NewConfCancelProc, nullptr);
}

}  // namespace

void ShowNewConfList(const DSCCatalog& catalog)
{
    NewConfWidgets& d = D();
    if (!d.form)
        CreateNewConfDialog();
    XtManageChild(d.form);
    XmListDeleteAllItems(d.list);
    d.chosen = -1;
    XtSetSensitive(d.ok, False);
    std::vector<XmString> items;
    for (const std::string& name : catalog.EnumNames)
        items.push_back(MakeXmString(name.c_str()));
    if (!items.empty())
        XmListAddItems(d.list, items.data(), static_cast<int>(items.size()), 0);
    for (XmString s : items)
        XmStringFree(s);
}

void ShowNewConfError(const std::string& text)
{
    NewConfWidgets& d = D();
    ShowMessage(d.errorBox, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, IgnoreNewConfMessage, nullptr,
                nullptr);
    XtManageChild(d.errorBox);
    ForceDialog(d.errorBox);
}

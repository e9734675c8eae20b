#include "config/newconf_x.h"

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>

#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

struct NewConfWidgets {
    Widget shell = nullptr, form = nullptr, buttonBox = nullptr, ok = nullptr, cancel = nullptr, list = nullptr;
    Widget errorBox = nullptr;
    int chosen = -1;
} D;

void Hide()
{
    XtUnmanageChild(D.form);
}

void NewConfBrowse(Widget, XtPointer, XtPointer call)
{
    auto* cb = static_cast<XmListCallbackStruct*>(call);
    XtSetSensitive(D.ok, True);
    if (cb->selected_item_count > 0 || cb->item_position > 0)
        D.chosen = cb->item_position - 1;
}

void NewConfSelectOK(Widget, XtPointer, XtPointer)
{
    if (D.chosen < 0)
        return;
    Hide();
    NewConfChoose(D.chosen);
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
    D.form = CreateShellForm("NewConfDialog", 400, 150, D.shell);
    XtVaSetValues(D.form, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);
    Args boxArgs;
    SetPosAttachments(boxArgs, -1, 1, 99, -1);
    D.buttonBox = XmCreateForm(D.form, const_cast<char*>("ButtonBox"), boxArgs.List(), boxArgs.Count());
    XtManageChild(D.buttonBox);
    Args okArgs;
    SetPosAttachments(okArgs, 1, 1, 99, -1);
    D.ok = XmCreatePushButton(D.buttonBox, const_cast<char*>("OKButton"), okArgs.List(), okArgs.Count());
    XtAddCallback(D.ok, XmNactivateCallback, NewConfSelectOK, nullptr);
    XtManageChild(D.ok);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, 1, -1, 99, -1);
    AttachTopWidget(cancelArgs, D.ok, 3);
    D.cancel = XmCreatePushButton(D.buttonBox, const_cast<char*>("CancelButton"), cancelArgs.List(),
                                  cancelArgs.Count());
    XtAddCallback(D.cancel, XmNactivateCallback, NewConfCancelProc, nullptr);
    XtManageChild(D.cancel);
    // OK as wide as Cancel.
    Dimension width = 0;
    XtVaGetValues(D.cancel, XmNwidth, &width, nullptr);
    XtVaSetValues(D.ok, XmNwidth, width, nullptr);

    Args listArgs;
    SetPosAttachments(listArgs, 1, 1, -1, 99);
    AttachRightWidget(listArgs, D.buttonBox, 5);
    listArgs.Add(XmNlistSizePolicy, XmCONSTANT);
    listArgs.Add(XmNselectionPolicy, XmBROWSE_SELECT);
    D.list = XmCreateScrolledList(D.form, const_cast<char*>("List"), listArgs.List(), listArgs.Count());
    XtAddCallback(D.list, XmNbrowseSelectionCallback, NewConfBrowse, nullptr);
    XtAddCallback(D.list, XmNdefaultActionCallback, NewConfActivate, nullptr);
    XtManageChild(D.list);

    XtVaSetValues(D.form, XmNdefaultButton, D.ok, XmNcancelButton, D.cancel, nullptr);
    SetCloseHandler(D.shell, NewConfCancelProc, nullptr);
}

}  // namespace

void ShowNewConfList(const DSCCatalog& catalog)
{
    if (!D.form)
        CreateNewConfDialog();
    XtManageChild(D.form);
    XmListDeleteAllItems(D.list);
    D.chosen = -1;
    XtSetSensitive(D.ok, False);
    std::vector<XmString> items;
    for (const std::string& name : catalog.EnumNames)
        items.push_back(MakeXmString(name.c_str()));
    if (!items.empty())
        XmListAddItems(D.list, items.data(), static_cast<int>(items.size()), 0);
    for (XmString s : items)
        XmStringFree(s);
}

void ShowNewConfError(const std::string& text)
{
    ShowMessage(D.errorBox, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, IgnoreNewConfMessage, nullptr,
                nullptr);
    XtManageChild(D.errorBox);
    ForceDialog(D.errorBox);
}

Widget NewConfDialogForm()
{
    return D.form;
}

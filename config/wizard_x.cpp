#include "config/wizard_x.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <X11/IntrinsicP.h>

#include <map>

#include "config/dialog.h"
#include "config/fieldlist.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/scrollpage_x.h"
#include "util/format_check.h"
#include "util/keyboard_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/refusal_x.h"
#include "util/resources.h"
#include "util/system.h"
#include "util/widgets_x.h"

namespace {

// The OK of the wizard's message boxes: the box closes.
void IgnoreWizardMessage(Widget, XtPointer, XtPointer) {}

class WizardViewX : public WizardView {
public:
    explicit WizardViewX(WizardRun& run) : run_(run) { Build(); }

    // The run has released its pages by now (Destroy came first, or the
    // pages went with their field views): only the dialog is left.
    ~WizardViewX() override { DestroyShell(); }

    Widget Form() const { return form_; }

    void SetTitle(const std::string& title) override { SetDialogTitle(form_, title.c_str()); }

    void ShowList(const std::vector<std::string>& items, int selected) override
    {
        XmListDeleteAllItems(list_);
        for (const std::string& item : items) {
            XmString s = MakeXmString(item.c_str());
            XmListAddItemUnselected(list_, s, 0);
            XmStringFree(s);
        }
        if (selected >= 0) {
            XmListSelectPos(list_, selected + 1, False);
            XmListSetPos(list_, selected + 1);
        }
        XtManageChild(info_);
        XtManageChild(XtParent(list_));
    }

    void HideList() override
    {
        XtUnmanageChild(info_);
        XtUnmanageChild(XtParent(list_));
    }

    void ShowPage(int index, WizardPage& page) override
    {
        Widget container = Container(page);
        XtManageChild(container);
        FocusPage(page);
    }

    void HidePage(int index, WizardPage& page) override
    {
        auto it = containers_.find(&page);
        if (it != containers_.end())
            XtUnmanageChild(it->second);
    }

    void SetBackSensitive(bool sensitive) override { XtSetSensitive(back_, sensitive); }

    void SetForwardLabel(const std::string& label) override { SetLabelText(forw_, label.c_str()); }

    void Bell() override { XBell(XtDisplay(form_), 0); }

    void Refuse(ConfigField& field, const std::string& text) override { RefuseField(field, text); }

    // The keyboard stays where it was: an insensitive button would hand it
    // on (Finish to Back, so that Return would go back a page).
    void SetBusy(bool busy) override
    {
        if (busy) {
            if (Widget focus = XmGetFocusWidget(form_))
                busyFocus_.Remember(focus);
        }
        XtSetSensitive(form_, !busy);
        if (!busy) {
            Widget focus = busyFocus_.Remembered();
            busyFocus_.Forget();
            if (focus && XtIsManaged(focus) && XtIsSensitive(focus))
                XmProcessTraversal(focus, XmTRAVERSE_CURRENT);
        }
        XmUpdateDisplay(form_);
    }

    // Up again after a write that did not happen (its question cancelled,
    // or failed): the keyboard goes back to where it was, Finish.  Up the
    // first time: the dialog takes the keyboard.
    void Show() override
    {
        XtManageChild(form_);
        XtPopup(shell_, XtGrabNone);
        Widget focus = hiddenFocus_.Remembered();
        hiddenFocus_.Forget();
        GiveKeyboardTo(focus ? focus : shell_);
    }

    void Hide() override
    {
        if (Widget focus = XmGetFocusWidget(form_))
            hiddenFocus_.Remember(focus);
        XtUnmanageChild(form_);
    }

    void Destroy() override { Release(); }

private:
    void Build()
    {
        form_ = CreateShellForm("WizDialog", 480, 340, shell_);
        XtAddCallback(shell_, XmNdestroyCallback, ShellGone, this);
        SetTitle(FormatText(AppRes.wizardtitle, run_.Device->NameText().c_str()));
        logo_ = XtVaCreateManagedWidget("LogoLabel", xmLabelWidgetClass, form_, XmNlabelType, XmPIXMAP,
                                        XmNlabelPixmap, GetPixmap(ePixmap_WizardImage), XmNleftAttachment,
                                        XmATTACH_POSITION, XmNleftPosition, 1, XmNtopAttachment, XmATTACH_POSITION,
                                        XmNtopPosition, 1, nullptr);
        info_ = XtVaCreateManagedWidget("InfoLabel", xmLabelWidgetClass, form_, XmNalignment, XmALIGNMENT_BEGINNING,
                                        XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 1, XmNrightAttachment,
                                        XmATTACH_POSITION, XmNrightPosition, 99, XmNleftAttachment, XmATTACH_WIDGET,
                                        XmNleftWidget, logo_, XmNleftOffset, 5, nullptr);
        cancel_ = XtVaCreateManagedWidget("CancelButton", xmPushButtonWidgetClass, form_, XmNrightAttachment,
                                          XmATTACH_POSITION, XmNrightPosition, 99, XmNbottomAttachment,
                                          XmATTACH_POSITION, XmNbottomPosition, 99, nullptr);
        forw_ = XtVaCreateManagedWidget("ForwButton", xmPushButtonWidgetClass, form_, XmNbottomAttachment,
                                        XmATTACH_POSITION, XmNbottomPosition, 99, XmNrightAttachment, XmATTACH_WIDGET,
                                        XmNrightWidget, cancel_, XmNrightOffset, 5, nullptr);
        back_ = XtVaCreateManagedWidget("BackButton", xmPushButtonWidgetClass, form_, XmNbottomAttachment,
                                        XmATTACH_POSITION, XmNbottomPosition, 99, XmNrightAttachment, XmATTACH_WIDGET,
                                        XmNrightWidget, forw_, XmNrightOffset, 5, nullptr);
        separator_ = XtVaCreateManagedWidget("Separator", xmSeparatorWidgetClass, form_, XmNleftAttachment,
                                             XmATTACH_POSITION, XmNleftPosition, 1, XmNrightAttachment,
                                             XmATTACH_POSITION, XmNrightPosition, 99, XmNbottomAttachment,
                                             XmATTACH_WIDGET, XmNbottomWidget, cancel_, XmNbottomOffset, 5, nullptr);
        Arg args[10];
        int n = 0;
        XtSetArg(args[n], XmNselectionPolicy, XmBROWSE_SELECT), ++n;
        XtSetArg(args[n], XmNrightAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNrightPosition, 99), ++n;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET), ++n;
        XtSetArg(args[n], XmNleftWidget, logo_), ++n;
        XtSetArg(args[n], XmNleftOffset, 5), ++n;
        XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET), ++n;
        XtSetArg(args[n], XmNtopWidget, info_), ++n;
        XtSetArg(args[n], XmNtopOffset, 3), ++n;
        list_ = XmCreateScrolledList(form_, const_cast<char*>("FirstList"), args, n);
        XtVaSetValues(XtParent(list_), XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, separator_,
                      XmNbottomOffset, 5, nullptr);
        XtManageChild(list_);
        XtAddCallback(list_, XmNbrowseSelectionCallback, ListSelected, this);
        XtAddCallback(list_, XmNdefaultActionCallback, ListDefaultAction, this);
        XtAddCallback(cancel_, XmNactivateCallback, CancelPressed, &run_);
        XtAddCallback(forw_, XmNactivateCallback, ForwardPressed, &run_);
        XtAddCallback(back_, XmNactivateCallback, BackPressed, &run_);
        XtVaSetValues(form_, XmNdefaultButton, forw_, XmNcancelButton, cancel_, nullptr);
        SetCloseHandler(shell_, CancelPressed, &run_);
        TabInReadingOrder(form_, {back_, forw_, cancel_});
    }

    // A page's field area between the logo and the buttons, scrolled when
    // its fields are taller than the dialog.
    ScrolledPage PageArea()
    {
        Arg args[12];
        Cardinal n = 0;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET), ++n;
        XtSetArg(args[n], XmNleftWidget, logo_), ++n;
        XtSetArg(args[n], XmNleftOffset, 5), ++n;
        XtSetArg(args[n], XmNrightAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNrightPosition, 99), ++n;
        XtSetArg(args[n], XmNtopAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNtopPosition, 1), ++n;
        XtSetArg(args[n], XmNbottomAttachment, XmATTACH_WIDGET), ++n;
        XtSetArg(args[n], XmNbottomWidget, separator_), ++n;
        XtSetArg(args[n], XmNbottomOffset, 5), ++n;
        // The dialog's width right of the logo, less the scroll bar.
        Dimension width = 0, logo = 0;
        XtVaGetValues(form_, XmNwidth, &width, nullptr);
        XtVaGetValues(logo_, XmNwidth, &logo, nullptr);
        return CreateScrolledPage(form_, args, n, width * 99 / 100 - logo - 5 - 24);
    }

    // The page's container and its fields' widgets, made when the page is
    // first shown.
    Widget Container(WizardPage& page)
    {
        auto it = containers_.find(&page);
        if (it != containers_.end())
            return it->second;
        ScrolledPage area = PageArea();
        Widget container = area.window;
        containers_[&page] = container;
        page.HostWidget = area.form;
        PlacementTargets targets;
        targets.widgetOf = [](const ConfigField* f) { return f ? FieldWidget(*f) : nullptr; };
        for (const auto& field : page.Fields) {
            field->RealizeProc();
            Widget w = FieldWidget(*field);
            if (!w)
                continue;
            ApplyFieldPlacement(w, field->Placement, targets);
            field->ReconfigProc(field->Placement.width);
        }
        AlignFields(page.Fields);
        for (const auto& field : page.Fields)
            if (field->View)
                field->View->Update();
        TabInReadingOrder(form_, {back_, forw_, cancel_});  // the page, then the dialog's buttons
        return container;
    }

    // The keyboard goes to the page's first field that takes it, else to the
    // forward button: Return then moves forward.  Left where it was, the
    // focus would fall to the first button, Cancel, when the wizard list
    // goes, and Return would end the wizard.
    void FocusPage(WizardPage& page)
    {
        Widget target = forw_;
        for (const auto& field : page.Fields) {
            auto* view = dynamic_cast<XFieldView*>(field->View.get());
            Widget w = view ? view->FocusWidget() : nullptr;
            if (w && XtIsManaged(w) && XtIsSensitive(w) && XmIsTraversable(w)) {
                target = w;
                break;
            }
        }
        XtVaSetValues(form_, XmNinitialFocus, target, nullptr);
        XmProcessTraversal(target, XmTRAVERSE_CURRENT);
    }

    // The fields' views go before the widgets they point into, then the
    // dialog.
    void Release()
    {
        // The keyboard leaves the fields first: from a field being destroyed
        // the toolkit would move it to another that goes with it.
        if (shell_ && !shell_->core.being_destroyed) {
            XtVaSetValues(form_, XmNinitialFocus, nullptr, nullptr);
            XmProcessTraversal(cancel_, XmTRAVERSE_CURRENT);
        }
        for (const auto& [page, container] : containers_) {
            for (const auto& field : page->Fields) {
                for (const auto& column : field->Columns)
                    column->View.reset();
                field->View.reset();
            }
            page->HostWidget = nullptr;
        }
        containers_.clear();
        DestroyShell();
    }

    // The toolkit may destroy the widgets only once the dispatch has ended,
    // after this view has gone: nothing may point back to it then.
    void DestroyShell()
    {
        if (!shell_)
            return;
        DropRefusalBack(shell_);
        XtRemoveCallback(shell_, XmNdestroyCallback, ShellGone, this);
        if (!shell_->core.being_destroyed)
            XtDestroyWidget(shell_);
        shell_ = nullptr;
    }

    static void ShellGone(Widget, XtPointer client, XtPointer)
    {
        static_cast<WizardViewX*>(client)->shell_ = nullptr;
    }

    static void ListSelected(Widget, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<WizardViewX*>(client);
        self->run_.Select(static_cast<XmListCallbackStruct*>(call)->item_position - 1);
    }

    // The run may end in these: nothing is touched after them.
    // Return in the list goes on to the dialog's default button, the forward
    // button, which moves on; a double click moves on here.
    static void ListDefaultAction(Widget, XtPointer client, XtPointer call)
    {
        WizardRun& run = static_cast<WizardViewX*>(client)->run_;
        auto* cbs = static_cast<XmListCallbackStruct*>(call);
        run.Select(cbs->item_position - 1);
        if (!cbs->event || cbs->event->type != KeyPress)
            run.ForwardFromList();
    }
    static void ForwardPressed(Widget, XtPointer client, XtPointer)
    {
        auto& run = *static_cast<WizardRun*>(client);
        if (!run.Busy)
            run.Forward();
    }
    static void BackPressed(Widget, XtPointer client, XtPointer)
    {
        auto& run = *static_cast<WizardRun*>(client);
        if (!run.Busy)
            run.Back();
    }
    static void CancelPressed(Widget, XtPointer client, XtPointer)
    {
        auto& run = *static_cast<WizardRun*>(client);
        if (!run.Busy)
            run.WizardCancel();
    }

    WizardRun& run_;
    Widget shell_ = nullptr, form_ = nullptr, logo_ = nullptr, info_ = nullptr, list_ = nullptr;
    Widget separator_ = nullptr, back_ = nullptr, forw_ = nullptr, cancel_ = nullptr;
    std::map<WizardPage*, Widget> containers_;
    KeyboardReturn busyFocus_;    // the keyboard's place while the dialog is busy
    KeyboardReturn hiddenFocus_;  // and while it is hidden
};

}  // namespace

void WizardBoxesX::ShowLinesRead(int lines)
{
    const std::string text = FormatText(AppRes.linesreadmsg, lines);
    ShowMessage(wait_, None, text.c_str(), AppRes.waittitle, nullptr, nullptr, nullptr);
    XtManageChild(wait_);
    ForceDialog(wait_);
    XmUpdateDisplay(wait_);
}

void WizardBoxesX::HideWaitBox()
{
    if (wait_)
        XtUnmanageChild(wait_);
}

void WizardBoxesX::ShowOpenFailed(const std::string& error)
{
    ShowMessage(error_, GetPixmap(ePixmap_Error), error.c_str(), AppRes.errortitle, IgnoreWizardMessage, nullptr,
                nullptr);
    XtManageChild(error_);
    ForceDialog(error_);
}

void WizardBoxesX::ShowNoWizard(const std::string& text)
{
    ShowMessage(noWizard_, GetPixmap(ePixmap_Warning), text.c_str(), AppRes.errortitle, IgnoreWizardMessage,
                nullptr, nullptr);
    XtManageChild(noWizard_);
    ForceDialog(noWizard_);
}

std::unique_ptr<WizardView> WizardBoxesX::MakeView(WizardRun& run)
{
    return std::make_unique<WizardViewX>(run);
}

WizardParseHooks WizardBoxesX::ParseHooks()
{
    WizardParseHooks hooks;
    hooks.showLines = [this](int lines) { ShowLinesRead(lines); };
    hooks.hide = [this] { HideWaitBox(); };
    hooks.openFailed = [this](const std::string& error) { ShowOpenFailed(error); };
    return hooks;
}

Widget WizardForm(const WizardRun& run)
{
    auto* view = dynamic_cast<WizardViewX*>(run.View.get());
    return view ? view->Form() : nullptr;
}


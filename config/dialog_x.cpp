#include "config/dialog_x.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "config/fieldlist.h"
#include "config/fields/fieldtypes_x.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/scrollpage_x.h"
#include "util/phases.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/system.h"
#include "util/widgets_x.h"

namespace {

constexpr int kDialogLogo = 24;
constexpr int kWarnPicture = 33;

// A group's frame record shows the frame widget.
class FrameView : public XFieldView {
public:
    FrameView(ConfigField& field, Widget frame) : XFieldView(field) { top_ = frame; }
};

class XDialogView;

// The simple-level warning: one box for all dialogs; the dialogs popped up
// while it is up wait for its OK, in order.
struct WarnSimpleState {
    Widget box = nullptr;
    Widget toggle = nullptr;
    std::vector<XDialogView*> waiting;
};

WarnSimpleState& Warning()
{
    static WarnSimpleState state;
    return state;
}

class XDialogView : public DialogView {
public:
    explicit XDialogView(ConfigDialog& dialog) : dialog_(dialog) { Build(); }

    ~XDialogView() override
    {
        auto& waiting = Warning().waiting;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
        // The keyboard focus leaves the fields first: else the toolkit moves
        // it from field to field while they go, onto widgets already dying.
        if (cancel_ && shell_ && !shell_->core.being_destroyed)
            XmProcessTraversal(cancel_, XmTRAVERSE_CURRENT);
        // The fields' views go before the widgets they point into.
        ForEachFieldEverywhere(dialog_, [](ConfigField& f) { f.View.reset(); });
        if (shell_ && !(shell_)->core.being_destroyed)
            XtDestroyWidget(shell_);
    }

    void Popup() override
    {
        if (ProgramSettings().UserLevel != 0 || ProgramSettings().WarnSimple == 0) {
            XtManageChild(form_);
            return;
        }
        WarnSimpleState& w = Warning();
        if (!w.box) {
            ShowMessage(w.box, GetPixmap(kWarnPicture), AppRes.warnsimplemsg, AppRes.warnsimpletitle, WarnSimpleOK,
                        nullptr, nullptr);
            w.toggle = XtVaCreateManagedWidget("WarnSimpleButton", xmToggleButtonWidgetClass, w.box, XmNalignment,
                                               XmALIGNMENT_BEGINNING, nullptr);
        }
        XmToggleButtonSetState(w.toggle, ProgramSettings().WarnSimple == 0, False);
        if (std::find(w.waiting.begin(), w.waiting.end(), this) == w.waiting.end())
            w.waiting.push_back(this);
        XtManageChild(w.box);
    }

    void Popdown() override
    {
        if (form_)
            XtUnmanageChild(form_);
    }

    Widget Form() const { return form_; }

    // Brings the field into view: its class and section, the keyboard focus.
    void ShowField(ConfigField& field)
    {
        for (const auto& cls : dialog_.Classes)
            for (const auto& section : cls->Sections) {
                bool here = false;
                for (const auto& f : section->Fields)
                    here = here || f.get() == &field;
                for (const auto& g : section->Groups)
                    for (const auto& f : g->Fields)
                        here = here || f.get() == &field;
                if (!here)
                    continue;
                SelectClass(*cls);
                XtVaSetValues(selButton_, XmNmenuHistory, classes_[cls.get()].button, nullptr);
                for (const auto& other : cls->Sections)
                    XmToggleButtonSetState(sections_[other.get()].toggle, other.get() == section.get(), True);
            }
        if (auto* view = dynamic_cast<XFieldView*>(field.View.get()))
            if (Widget w = view->FocusWidget()) {
                ShowOnPage(w);
                XmProcessTraversal(w, XmTRAVERSE_CURRENT);
            }
    }

private:
    struct ClassWidgets {
        Widget button = nullptr, container = nullptr, frame = nullptr, box = nullptr;
    };
    struct SectionWidgets {
        Widget toggle = nullptr, page = nullptr;
    };

    void Build()
    {
        form_ = CreateShellForm("ConfigDialog", 460, 550, shell_);
        if (!dialog_.Title.empty()) {
            std::string title = std::string(AppRes.conftitle) + " - " + dialog_.Title;
            SetDialogTitle(form_, title.c_str());
        }
        XtVaCreateManagedWidget("LogoLabel", xmLabelWidgetClass, form_, XmNlabelType, XmPIXMAP,
                                        XmNlabelPixmap, GetPixmap(kDialogLogo), XmNleftAttachment, XmATTACH_POSITION,
                                        XmNleftPosition, 1, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition,
                                        99, nullptr);
        ok_ = XtVaCreateManagedWidget("OKButton", xmPushButtonWidgetClass, form_, XmNleftAttachment,
                                      XmATTACH_POSITION, XmNleftPosition, 50, XmNrightAttachment, XmATTACH_POSITION,
                                      XmNrightPosition, 74, XmNbottomAttachment, XmATTACH_POSITION,
                                      XmNbottomPosition, 99, nullptr);
        cancel_ = XtVaCreateManagedWidget("CancelButton", xmPushButtonWidgetClass, form_, XmNleftAttachment,
                                          XmATTACH_POSITION, XmNleftPosition, 75, XmNrightAttachment,
                                          XmATTACH_POSITION, XmNrightPosition, 99, XmNbottomAttachment,
                                          XmATTACH_POSITION, XmNbottomPosition, 99, nullptr);
        XtAddCallback(ok_, XmNactivateCallback, OKPressed, &dialog_);
        XtAddCallback(cancel_, XmNactivateCallback, CancelPressed, &dialog_);
        selMenu_ = XmCreatePulldownMenu(form_, const_cast<char*>("SelMenu"), nullptr, 0);
        Arg args[5];
        int n = 0;
        XtSetArg(args[n], XmNsubMenuId, selMenu_), ++n;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNleftPosition, 1), ++n;
        XtSetArg(args[n], XmNtopAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNtopPosition, 1), ++n;
        selButton_ = XmCreateOptionMenu(form_, const_cast<char*>("SelButton"), args, n);
        XtManageChild(selButton_);
        XtVaSetValues(form_, XmNdefaultButton, ok_, XmNcancelButton, cancel_, nullptr);
        SetCloseHandler(shell_, CancelPressed, &dialog_);

        for (const auto& cls : dialog_.Classes)
            BuildClass(*cls);
        if (!dialog_.Classes.empty())
            SelectClass(*dialog_.Classes.front());
        MarkPhase("widgets");
        // Labels line up only once every field has its widgets (a table's
        // columns when its row dialog is made).
        ForEachFieldList(dialog_, [](FieldList& list) { AlignFields(list); });
        TabReachesEveryControl(form_);
    }

    void BuildClass(ConfigClass& cls)
    {
        ClassWidgets& w = classes_[&cls];
        w.button = XtVaCreateManagedWidget(cls.Name.c_str(), xmPushButtonWidgetClass, selMenu_, nullptr);
        XtAddCallback(w.button, XmNactivateCallback, ClassChosen, this);
        w.container = XtVaCreateWidget("Container", xmFormWidgetClass, form_, XmNleftAttachment, XmATTACH_POSITION,
                                       XmNleftPosition, 1, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 99,
                                       XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, selButton_, XmNtopOffset, 3,
                                       XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, ok_, XmNbottomOffset, 3,
                                       nullptr);
        w.frame = XtVaCreateManagedWidget("Frame", xmFrameWidgetClass, w.container, XmNleftAttachment,
                                          XmATTACH_POSITION, XmNleftPosition, 0, XmNtopAttachment, XmATTACH_POSITION,
                                          XmNtopPosition, 1, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition,
                                          100, nullptr);
        w.box = XtVaCreateManagedWidget("ButtonBox", xmRowColumnWidgetClass, w.frame, XmNradioBehavior, True,
                                        XmNorientation, XmHORIZONTAL, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 2,
                                        XmNradioAlwaysOne, True, nullptr);
        bool first = true;
        for (const auto& section : cls.Sections) {
            BuildSection(cls, *section, first);
            first = false;
        }
    }

    void BuildSection(ConfigClass& cls, ConfigSection& section, bool first)
    {
        ClassWidgets& c = classes_[&cls];
        SectionWidgets& w = sections_[&section];
        w.toggle = XtVaCreateManagedWidget(section.Name.c_str(), xmToggleButtonWidgetClass, c.box, nullptr);
        ScrolledPage page = SectionPage(c.container, c.frame);
        w.page = page.window;
        XtAddCallback(w.toggle, XmNvalueChangedCallback, SectionToggled, w.page);
        section.HostWidget = page.form;
        for (const auto& f : section.Fields) {
            if (auto* frame = dynamic_cast<FrameField*>(f.get()))
                BuildGroup(section, *frame);
            else
                RealizeField(*f, {});
        }
        if (first) {
            XmToggleButtonSetState(w.toggle, True, False);
            XtManageChild(w.page);
        }
    }

    // The section's field area below the section buttons, scrolled when
    // its fields are taller than the dialog.
    static ScrolledPage SectionPage(Widget container, Widget frame)
    {
        Arg args[9];
        Cardinal n = 0;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNleftPosition, 0), ++n;
        XtSetArg(args[n], XmNrightAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNrightPosition, 100), ++n;
        XtSetArg(args[n], XmNbottomAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNbottomPosition, 100), ++n;
        XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET), ++n;
        XtSetArg(args[n], XmNtopWidget, frame), ++n;
        XtSetArg(args[n], XmNtopOffset, 3), ++n;
        // The dialog's width less its margins and the scroll bar.
        Dimension width = 0;
        XtVaGetValues(XtParent(container), XmNwidth, &width, nullptr);
        return CreateScrolledPage(container, args, n, width * 98 / 100 - kScrollBarRoom);
    }

    static constexpr int kScrollBarRoom = 24;

    void BuildGroup(ConfigSection& section, FrameField& record)
    {
        ConfigGroup& group = *record.Group;
        Widget frame = XtVaCreateWidget("Frame", xmFrameWidgetClass, static_cast<Widget>(section.HostWidget), nullptr);
        record.View = std::make_unique<FrameView>(record, frame);
        ApplyFieldPlacement(frame, record.Placement, Targets({}));
        Widget container = XtVaCreateManagedWidget("Container", xmFormWidgetClass, frame, nullptr);
        Widget title = nullptr;
        if (group.TitleKind == 1) {
            title = XtVaCreateManagedWidget("TitleLabel", xmLabelWidgetClass, container, nullptr);
            SetLabelText(title, group.Name.c_str());
        } else if (group.TitleKind == 2) {
            title = XtVaCreateManagedWidget("TitleLabel", xmLabelWidgetClass, container, XmNlabelType, XmPIXMAP,
                                            XmNlabelPixmap, GetPixmap(group.Logo), XmNleftAttachment, XmATTACH_FORM,
                                            XmNtopAttachment, XmATTACH_FORM, nullptr);
        }
        group.HostWidget = container;
        PlacementTargets targets = Targets({});
        targets.title = group.TitleKind == 1 ? title : nullptr;
        targets.logo = group.TitleKind == 2 ? title : nullptr;
        for (const auto& f : group.Fields)
            RealizeField(*f, targets);
    }

    static PlacementTargets Targets(PlacementTargets t)
    {
        t.widgetOf = [](const ConfigField* f) { return f ? FieldWidget(*f) : nullptr; };
        return t;
    }

    void RealizeField(ConfigField& field, PlacementTargets targets)
    {
        field.RealizeProc();
        Widget w = FieldWidget(field);
        if (!w)
            return;
        ApplyFieldPlacement(w, field.Placement, Targets(targets));
        field.ReconfigProc(field.Placement.width);
        field.View->Update();
    }

    void SelectClass(ConfigClass& cls)
    {
        for (auto& [c, w] : classes_) {
            if (c == &cls)
                XtManageChild(w.container);
            else
                XtUnmanageChild(w.container);
        }
    }

    static void ClassChosen(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<XDialogView*>(client);
        for (auto& [cls, widgets] : self->classes_)
            if (widgets.button == w)
                self->SelectClass(*cls);
    }

    static void SectionToggled(Widget, XtPointer client, XtPointer call)
    {
        auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call);
        if (cb->set)
            XtManageChild(static_cast<Widget>(client));
        else
            XtUnmanageChild(static_cast<Widget>(client));
    }

    // OK and Cancel may destroy the dialog: nothing is touched after them.
    static void OKPressed(Widget w, XtPointer client, XtPointer)
    {
        auto& dialog = *static_cast<ConfigDialog*>(client);
        if (ConfigField* invalid = FindInvalidField(dialog)) {
            XBell(XtDisplay(w), 0);
            if (auto* view = dynamic_cast<XDialogView*>(dialog.View.get()))
                view->ShowField(*invalid);
            return;
        }
        ConfigDialogOK(dialog);
    }

    static void CancelPressed(Widget, XtPointer client, XtPointer)
    {
        ConfigDialogCancel(*static_cast<ConfigDialog*>(client));
    }

    static void WarnSimpleOK(Widget, XtPointer, XtPointer)
    {
        WarnSimpleState& w = Warning();
        ProgramSettings().WarnSimple = XmToggleButtonGetState(w.toggle) ? 0 : 1;
        XtUnmanageChild(w.box);
        std::vector<XDialogView*> waiting;
        waiting.swap(w.waiting);
        for (XDialogView* view : waiting)
            XtManageChild(view->form_);
    }

    ConfigDialog& dialog_;
    Widget shell_ = nullptr, form_ = nullptr, ok_ = nullptr, cancel_ = nullptr;
    Widget selMenu_ = nullptr, selButton_ = nullptr;
    std::map<ConfigClass*, ClassWidgets> classes_;
    std::map<ConfigSection*, SectionWidgets> sections_;
};

// ---- The progress box of long descriptions ----------------------------------------

Widget progressBox = nullptr;

// Only expose events are handled while the box waits to appear: the user's
// input waits, so nothing can start another reading meanwhile.
void Redraw(Widget box)
{
    Widget shell = XtParent(box);
    const unsigned long start = GetMilliseconds();
    do {
        XSync(XtDisplay(box), False);
        XmUpdateDisplay(box);
        if (WindowIsViewable(shell))
            return;
        usleep(5000);
    } while (MillisecondsBetween(start, GetMilliseconds()) < kForceDialogLimitMs);
}

void ShowProgress(int percent)
{
    char text[256];
    std::snprintf(text, sizeof text, AppRes.readdescrmsg, percent);
    ShowMessage(progressBox, None, text, AppRes.waittitle, nullptr, nullptr, nullptr);
    if (!XtIsManaged(progressBox))
        XtManageChild(progressBox);
    Redraw(progressBox);
}

void HideProgress()
{
    if (progressBox)
        XtUnmanageChild(progressBox);
}

}  // namespace

void RealizeConfigDialog(ConfigDialog& dialog)
{
    dialog.View = std::make_unique<XDialogView>(dialog);
}

DescProgressHooks DescProgressBox()
{
    return {ShowProgress, HideProgress};
}

Widget ConfigDialogForm(const ConfigDialog& dialog)
{
    auto* view = dynamic_cast<XDialogView*>(dialog.View.get());
    return view ? view->Form() : nullptr;
}

void ShowConfigDialogField(ConfigDialog& dialog, ConfigField& field)
{
    if (auto* view = dynamic_cast<XDialogView*>(dialog.View.get()))
        view->ShowField(field);
}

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
#include <string>
#include <utility>
#include <vector>

#include "config/fieldlist.h"
#include "config/fields/fieldtypes_x.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/scrollpage_x.h"
#include "util/census_x.h"
#include "util/dialogs.h"
#include "util/helpview_x.h"
#include "util/keyboard_x.h"
#include "util/phases.h"
#include "util/refusal_x.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/system.h"
#include "util/tooltip_x.h"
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

// The boxes the configuration dialogs share, each made on first use: the
// simple-level warning, one box for all dialogs (the dialogs popped up while
// it is up wait for its OK, in order), and the progress box of long
// descriptions.
class ConfigDialogBoxes : public DialogObject {
public:
    void Destroy() override
    {
        waiting_.clear();
        DestroyShellsOf({warnBox_, progress_});
    }

    // The warning for a dialog about to pop up; it waits for the OK.
    void Warn(XDialogView& view);
    // A dialog that goes waits no more.
    void Forget(XDialogView& view) { waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &view), waiting_.end()); }

    void ShowProgress(int percent);
    void HideProgress()
    {
        if (progress_)
            XtUnmanageChild(progress_);
    }

private:
    static void WarnSimpleOK(Widget, XtPointer, XtPointer);

    Widget warnBox_ = nullptr;
    Widget warnToggle_ = nullptr;
    std::vector<XDialogView*> waiting_;
    Widget progress_ = nullptr;
};

class XDialogView : public DialogView {
public:
    explicit XDialogView(ConfigDialog& dialog) : dialog_(dialog) { Build(); }

    ~XDialogView() override
    {
        // Also at the program's exit, after the boxes' object.
        if (auto* boxes = FindDialog<ConfigDialogBoxes>())
            boxes->Forget(*this);
        DropRefusalBack(shell_);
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
        if (XtIsManaged(form_)) {
            // Shown already: brought to the front, with the keyboard.
            if (XtIsRealized(shell_))
                XMapRaised(XtDisplay(shell_), XtWindow(shell_));
            GiveKeyboardTo(shell_);
            return;
        }
        if (ProgramSettings().UserLevel != 0 || ProgramSettings().WarnSimple == 0) {
            ShowForm();
            GiveKeyboardTo(shell_);
            // For a benchmark: what the dialog is made of.
            if (PhaseLogOn()) {
                WidgetCensus census;
                census.Count(shell_);
                PhaseNote(census.Lines());
            }
            return;
        }
        TheDialog<ConfigDialogBoxes>().Warn(*this);
    }

    // Pops up at last, once the simple-level warning was answered.
    void PopupWarned()
    {
        ShowForm();
        GiveKeyboardTo(shell_);
    }

    // The dialog gets its windows before it is mapped, and its shown
    // section's page its final layout (FitScrolledPage) in between.
    void ShowForm()
    {
        if (!XtIsRealized(form_)) {
            XtRealizeWidget(form_);
            FitShownPages();
        }
        XtManageChild(form_);
    }

    void FitShownPages()
    {
        if (!XtIsRealized(form_))
            return;
        for (const auto& [section, widgets] : sections_)
            FitScrolledPage(widgets.page);
    }

    void Popdown() override
    {
        if (form_)
            XtUnmanageChild(form_);
    }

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
        if (!dialog_.Title.empty())
            SetDialogTitle(form_, ConfigDialogWindowTitle(dialog_).c_str());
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
        // What the fields hold is shown by the fill that follows (or by the
        // pop-up): showing the description's values as each view is made
        // would only set every input twice.
        dialog_.ViewsBehind = true;
        MarkPhase("widgets");
        // Labels line up only once every field has its widgets (a table's
        // columns when its row dialog is made).
        for (const auto& cls : dialog_.Classes)
            for (const auto& section : cls->Sections)
                AlignSection(*section);
        TabInReadingOrder(form_, {ok_, cancel_});  // the fields, then the buttons
    }

    // The inputs of a section stand in one column: its own fields and those
    // of its titled and untitled groups share their label width.  A group's
    // fields sit inside its frame, so the section's own fields move in by
    // the frame's border and the group's margin.  A logo group keeps a column
    // of its own beside its picture.
    void AlignSection(ConfigSection& section)
    {
        int first = 0, second = 0, inset = 0;
        std::vector<FieldList*> groups;
        for (const auto& group : section.Groups) {
            if (group->TitleKind == 2 || !group->Frame) {
                AlignFields(group->Fields);
                continue;
            }
            groups.push_back(&group->Fields);
            if (Widget frame = FieldWidget(*group->Frame)) {
                Dimension shadow = 0, margin = 0;
                XtVaGetValues(frame, XmNshadowThickness, &shadow, XmNmarginWidth, &margin, nullptr);
                inset = shadow + margin + kGroupFieldOffset;
            }
        }
        if (groups.empty()) {
            AlignFields(section.Fields);
            return;
        }
        // In the section's coordinates: a group's field starts inset further in.
        int inGroups = 0;
        for (const auto& f : section.Fields)
            f->GetAlignProc(first, second);
        for (FieldList* list : groups)
            for (const auto& f : *list)
                f->GetAlignProc(inGroups, second);
        const int column = std::max(first, inGroups + inset);
        for (const auto& f : section.Fields)
            f->SetAlignProc(column, second);
        for (FieldList* list : groups)
            for (const auto& f : *list)
                f->SetAlignProc(column - inset, second);
    }

    // The offset of a group's fields from its frame's inside (the plan's).
    static constexpr int kGroupFieldOffset = 3;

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
        // Out of the Tab order until the dialog's is made (TabInReadingOrder).
        // Managed once its rows are known.
        w.box = XtVaCreateWidget("ButtonBox", xmRowColumnWidgetClass, w.frame, XmNnavigationType, XmNONE,
                                        XmNradioBehavior, True,
                                        XmNorientation, XmHORIZONTAL, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 2,
                                        XmNradioAlwaysOne, True, nullptr);
        bool first = true;
        for (const auto& section : cls.Sections) {
            BuildSection(cls, *section, first);
            first = false;
        }
        XtVaSetValues(w.box, XmNnumColumns, static_cast<short>(ToggleRows(w.box, cls.Sections.size())), nullptr);
        XtManageChild(w.box);
    }

    // The section toggles take as few rows as the dialog's width allows
    // (the box packs them in columns as wide as the widest toggle).
    short ToggleRows(Widget box, std::size_t count) const
    {
        if (count < 2)
            return 1;
        Dimension widest = 0, spacing = 0, marginWidth = 0, formWidth = 0, shadow = 0;
        WidgetList toggles = nullptr;
        Cardinal n = 0;
        XtVaGetValues(box, XmNchildren, &toggles, XmNnumChildren, &n, XmNspacing, &spacing, XmNmarginWidth,
                      &marginWidth, nullptr);
        for (Cardinal i = 0; i < n; ++i) {
            XtWidgetGeometry preferred{};
            XtQueryGeometry(toggles[i], nullptr, &preferred);
            widest = std::max(widest, preferred.width);
        }
        XtVaGetValues(form_, XmNwidth, &formWidth, nullptr);
        XtVaGetValues(XtParent(box), XmNshadowThickness, &shadow, nullptr);
        // The class's page spans positions 1 to 99 of the dialog's form.
        const int room = formWidth * 98 / 100 - 2 * shadow - 2 * marginWidth;
        const int perRow = std::max(1, (room + spacing) / std::max(1, widest + spacing));
        return static_cast<short>((count + perRow - 1) / perRow);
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
        Dimension pageWidth = 0;
        XtVaGetValues(page.form, XmNwidth, &pageWidth, nullptr);
        for (const auto& f : section.Fields) {
            if (auto* frame = dynamic_cast<FrameField*>(f.get()))
                BuildGroup(section, *frame, pageWidth);
            else
                RealizeField(*f, {}, pageWidth);
        }
        // Made by the thousand: the toolkit's empty tool-tip records would
        // slow every widget made or laid out after them.
        ForgetEmptyToolTips(w.page);
        ForgetEmptyToolTip(w.toggle);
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

    void BuildGroup(ConfigSection& section, FrameField& record, int pageWidth)
    {
        ConfigGroup& group = *record.Group;
        Widget frame = nullptr;
        {
            // Made with its attachments.
            PlacementAtCreation creation(record, Targets({}));
            std::vector<Arg> args;
            AddCreationPlacement(record, args);
            frame = XtCreateWidget("Frame", xmFrameWidgetClass, static_cast<Widget>(section.HostWidget), args.data(),
                                   static_cast<Cardinal>(args.size()));
        }
        record.View = std::make_unique<FrameView>(record, frame);
        ManageAsPlaced(frame, record.Placement);
        Widget container = XtVaCreateManagedWidget("Container", xmFormWidgetClass, frame, nullptr);
        Widget title = nullptr;
        if (group.TitleKind == 1) {
            const ShownString name(group.Name);
            title = XtVaCreateManagedWidget("TitleLabel", xmLabelWidgetClass, container, XmNlabelString, name.get(),
                                            nullptr);
        } else if (group.TitleKind == 2) {
            title = XtVaCreateManagedWidget("TitleLabel", xmLabelWidgetClass, container, XmNlabelType, XmPIXMAP,
                                            XmNlabelPixmap, GetPixmap(group.Logo), XmNleftAttachment, XmATTACH_FORM,
                                            XmNtopAttachment, XmATTACH_FORM, nullptr);
        }
        group.HostWidget = container;
        PlacementTargets targets = Targets({});
        targets.title = group.TitleKind == 1 ? title : nullptr;
        targets.logo = group.TitleKind == 2 ? title : nullptr;
        Dimension shadow = 0, margin = 0;
        XtVaGetValues(frame, XmNshadowThickness, &shadow, XmNmarginWidth, &margin, nullptr);
        const int inside = Room(record.Placement, pageWidth, 0) - 2 * (shadow + margin);
        for (const auto& f : group.Fields)
            RealizeField(*f, targets, inside);
    }

    static PlacementTargets Targets(PlacementTargets t)
    {
        t.widgetOf = [](const ConfigField* f) { return f ? FieldWidget(*f) : nullptr; };
        return t;
    }

    // The pixels between a field's left and right attachments in a form of
    // the given width (0 when the form's width is not known).
    static int Room(const FieldPlacement& p, int formWidth, int logoWidth)
    {
        if (formWidth <= 0)
            return 0;
        auto side = [&](const Attachment& a, int unattached) {
            switch (a.kind) {
            case Attachment::AtPosition: return formWidth * a.position / 100;
            case Attachment::ToForm: return unattached == 0 ? a.offset : formWidth - a.offset;
            case Attachment::ToLogo: return logoWidth + a.offset;
            default: return unattached;
            }
        };
        return side(p.right, formWidth) - side(p.left, 0);
    }

    // The field is made and placed; its texts wrap to the room it has in the
    // dialog, which the plan (made for a field area without a scroll bar)
    // may overrate.
    void RealizeField(ConfigField& field, PlacementTargets targets, int formWidth)
    {
        Dimension logoWidth = 0;
        if (targets.logo)
            XtVaGetValues(targets.logo, XmNwidth, &logoWidth, nullptr);
        const int room = Room(field.Placement, formWidth, logoWidth);
        const int width = room > 0 ? std::min(field.Placement.width, room) : field.Placement.width;
        bool placed = false;
        {
            // Made for the width it is wrapped to next: its labels have
            // their texts from the start.
            PlacementAtCreation creation(field, Targets(targets), width);
            field.RealizeProc();
            placed = creation.Placed();
        }
        Widget w = FieldWidget(field);
        if (!w)
            return;
        if (placed)
            ManageAsPlaced(w, field.Placement);
        else
            ApplyFieldPlacement(w, field.Placement, Targets(targets));
        field.ReconfigProc(width);
    }

    void SelectClass(ConfigClass& cls)
    {
        for (auto& [c, w] : classes_) {
            if (c == &cls)
                XtManageChild(w.container);
            else
                XtUnmanageChild(w.container);
        }
        FitShownPages();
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
        if (cb->set) {
            XtManageChild(static_cast<Widget>(client));
            FitScrolledPage(static_cast<Widget>(client));
        } else {
            XtUnmanageChild(static_cast<Widget>(client));
        }
    }

    // OK and Cancel may destroy the dialog: nothing is touched after them.
    static void OKPressed(Widget, XtPointer client, XtPointer)
    {
        auto& dialog = *static_cast<ConfigDialog*>(client);
        std::string rule;
        if (ConfigField* invalid = FindInvalidField(dialog, &rule)) {
            if (auto* view = dynamic_cast<XDialogView*>(dialog.View.get()))
                view->Refuse(*invalid, RefusalText(dialog, *invalid, rule));
            return;
        }
        ConfigDialogOK(dialog);
    }

    // The box that says why OK was refused, with the field in view; its OK
    // brings the keyboard back to the field.
    void Refuse(ConfigField& field, const std::string& text)
    {
        ShowField(field);
        RefuseField(field, text, [this, &field] { ShowField(field); });
    }

    static void CancelPressed(Widget, XtPointer client, XtPointer)
    {
        ConfigDialogCancel(*static_cast<ConfigDialog*>(client));
    }

    ConfigDialog& dialog_;
    Widget shell_ = nullptr, form_ = nullptr, ok_ = nullptr, cancel_ = nullptr;
    Widget selMenu_ = nullptr, selButton_ = nullptr;
    std::map<ConfigClass*, ClassWidgets> classes_;
    std::map<ConfigSection*, SectionWidgets> sections_;
};

void ConfigDialogBoxes::Warn(XDialogView& view)
{
    if (!warnBox_) {
        ShowMessage(warnBox_, GetPixmap(kWarnPicture), AppRes.warnsimplemsg, AppRes.warnsimpletitle, WarnSimpleOK,
                    nullptr, nullptr);
        warnToggle_ = XtVaCreateManagedWidget("WarnSimpleButton", xmToggleButtonWidgetClass, warnBox_, XmNalignment,
                                              XmALIGNMENT_BEGINNING, nullptr);
    }
    XmToggleButtonSetState(warnToggle_, ProgramSettings().WarnSimple == 0, False);
    if (std::find(waiting_.begin(), waiting_.end(), &view) == waiting_.end())
        waiting_.push_back(&view);
    XtManageChild(warnBox_);
}

void ConfigDialogBoxes::WarnSimpleOK(Widget, XtPointer, XtPointer)
{
    ConfigDialogBoxes& self = TheDialog<ConfigDialogBoxes>();
    ProgramSettings().WarnSimple = XmToggleButtonGetState(self.warnToggle_) ? 0 : 1;
    XtUnmanageChild(self.warnBox_);
    std::vector<XDialogView*> waiting;
    waiting.swap(self.waiting_);
    for (XDialogView* view : waiting)
        view->PopupWarned();
}

// ---- The progress box of long descriptions ----------------------------------------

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

void ConfigDialogBoxes::ShowProgress(int percent)
{
    char text[256];
    std::snprintf(text, sizeof text, AppRes.readdescrmsg, percent);
    ShowMessage(progress_, None, text, AppRes.waittitle, nullptr, nullptr, nullptr);
    if (!XtIsManaged(progress_))
        XtManageChild(progress_);
    Redraw(progress_);
}

}  // namespace

void RealizeConfigDialog(ConfigDialog& dialog)
{
    dialog.View = std::make_unique<XDialogView>(dialog);
}

std::unique_ptr<FieldView> ConfigDialogUiX::MakeFieldView(ConfigField& field)
{
    return ::MakeFieldView(field);
}

void ConfigDialogUiX::Realize(ConfigDialog& dialog)
{
    RealizeConfigDialog(dialog);
}

void ConfigDialogUiX::ShowDescProgress(int percent)
{
    TheDialog<ConfigDialogBoxes>().ShowProgress(percent);
}

void ConfigDialogUiX::HideDescProgress()
{
    if (auto* boxes = FindDialog<ConfigDialogBoxes>())
        boxes->HideProgress();
}

void ConfigDialogUiX::ShowHelpText(const std::string& title, const std::string& text)
{
    ::ShowHelpText(title, text);
}

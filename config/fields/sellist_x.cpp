// The view of the selection list.
#include <Xm/ArrowB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/fields/fieldtypes_x.h"
#include "config/fields/sellist.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "util/normalfont_x.h"
#include "util/widgets_x.h"

namespace {

int HeightOf(Widget w)
{
    Dimension height = 0;
    XtVaGetValues(w, XmNheight, &height, nullptr);
    return height;
}

// The selection list: "Label" and either the option menu "Button" with its
// pulldown "Menu", or the text field "Input" with the arrow "Button" whose
// popup "Menu" offers the table's texts.  The entries are push button
// gadgets (a menu entry needs no window of its own, and a dialog can hold
// hundreds of lists); those a table sends later are named by their own text.
class SelListView : public XFieldView {
public:
    explicit SelListView(SelListField& field) : XFieldView(field), sel_(field)
    {
        top_ = CreateTop("Container", xmFormWidgetClass, ParentWidget());
        Track(top_);
        XmString text = MakeXmString(field.Description.empty() ? "???" : field.Description.c_str());
        Args labelArgs;
        // Beside an option menu the label stands level with the menu's
        // button, whatever margins the option menu keeps around it.
        SetPosAttachments(labelArgs, 0, 0, -1, field.IsTableForm() ? -1 : 100);
        labelArgs.Add(XmNlabelString, reinterpret_cast<XtArgVal>(text));
        label_ = XtCreateManagedWidget("Label", xmLabelWidgetClass, top_, labelArgs.List(), labelArgs.Count());
        XmStringFree(text);
        if (field.IsTableForm())
            BuildTableForm();
        else
            BuildOptionForm();
        for (Widget w : {top_, label_, button_, input_})
            if (w)
                InstallKeyHelp(w, field);
        Update();
    }

    // An option menu takes the focus on its cascade button.
    Widget FocusWidget() const override
    {
        if (input_)
            return input_;
        return button_ ? XmOptionButtonGadget(button_) : nullptr;
    }

    void Update() override
    {
        SyncEntries();
        if (input_) {
            if (TextFieldValue(input_) != sel_.Input()) {
                updating_ = true;
                SetTextFieldValue(input_, sel_.Input());
                updating_ = false;
            }
        } else if (sel_.Current() >= 0 && sel_.Current() < static_cast<int>(entries_.size())) {
            // Set only when it changes: the option menu lays itself out again for each.
            Widget shown = nullptr;
            XtVaGetValues(button_, XmNmenuHistory, &shown, nullptr);
            if (shown != entries_[sel_.Current()])
                XtVaSetValues(button_, XmNmenuHistory, entries_[sel_.Current()], nullptr);
        }
    }

    // Until aligned, the input (or the menu) sits beside the label; then at
    // the column's offset from the form's left side.
    void GetAlign(int& left, int& right) override
    {
        left = std::max(left, aligned_ ? alignedLeft_ : label_->core.width + kBesideLabelGap);
        if (input_)
            right = std::max(right, button_->core.width + kBesideLabelGap);
    }

    void SetAlign(int left, int right) override
    {
        if (!input_) {
            // The menu's button, inside its margin, stands in the column.
            Dimension margin = 0;
            XtVaGetValues(button_, XmNmarginWidth, &margin, nullptr);
            const int offset = std::max(0, left - margin);
            if (!aligned_ || offset != alignedLeft_)
                XtVaSetValues(button_, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, offset, nullptr);
            aligned_ = true;
            alignedLeft_ = offset;
            return;
        }
        const int buttonRight = std::max(0, right - button_->core.width - kBesideLabelGap);
        if (aligned_ && left == alignedLeft_ && buttonRight == alignedButtonRight_)
            return;
        XtVaSetValues(input_, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, left, nullptr);
        XtVaSetValues(button_, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, buttonRight, nullptr);
        aligned_ = true;
        alignedLeft_ = left;
        alignedButtonRight_ = buttonRight;
    }

    // The popup menu's entries (tests).
    const std::vector<Widget>& Entries() const { return entries_; }

private:
    void BuildOptionForm()
    {
        menu_ = XmCreatePulldownMenu(top_, const_cast<char*>("Menu"), nullptr, 0);
        // The entries first: the option menu sizes its button to them once,
        // showing the current one.
        AddEntries(0);
        XmString blank = XmStringCreateLocalized(const_cast<char*>(" "));
        Args args;
        args.Add(XmNsubMenuId, reinterpret_cast<XtArgVal>(menu_));
        args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(blank));
        if (sel_.Current() >= 0 && sel_.Current() < static_cast<int>(entries_.size()))
            args.Add(XmNmenuHistory, reinterpret_cast<XtArgVal>(entries_[sel_.Current()]));
        AddBesideLabel(args, label_);
        button_ = XmCreateOptionMenu(top_, const_cast<char*>("Button"), args.List(), args.Count());
        XmStringFree(blank);
        // The field's own label names the menu: the option menu's blank one
        // would only push the menu out of the column of the other inputs.
        if (Widget blankLabel = XmOptionLabelGadget(button_))
            XtUnmanageChild(blankLabel);
        XtManageChild(button_);
    }

    void BuildTableForm()
    {
        // The input before its button, so that Tab comes to them in this
        // order.
        Args beside;
        AddBesideLabel(beside, label_);
        beside.Add(XmNnavigationType, XmNONE);  // the dialog's tab order takes it in
        input_ = XtCreateWidget("Input", xmTextFieldWidgetClass, top_, beside.List(), beside.Count());
        button_ = XtVaCreateManagedWidget("Button", xmArrowButtonWidgetClass, top_, XmNarrowDirection, XmARROW_DOWN,
                                          XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                          XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 100,
                                          XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 100, nullptr);
        Arg args[2];
        int n = 0;
        XtSetArg(args[n], XmNmenuPost, "<Btn1Down>"), ++n;
        XtSetArg(args[n], XmNpopupEnabled, XmPOPUP_DISABLED), ++n;
        menu_ = XmCreatePopupMenu(button_, const_cast<char*>("Menu"), args, n);
        XtInsertEventHandler(button_, ButtonPressMask, False, PopupList, this, XtListHead);
        XtVaSetValues(input_, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, button_, XmNrightOffset,
                      kBesideLabelGap, nullptr);
        XtManageChild(input_);
        XtAddCallback(input_, XmNvalueChangedCallback, Typed, this);
        AddEntries(0);
        XtVaSetValues(label_, XmNheight, static_cast<Dimension>(HeightOf(input_)), nullptr);
    }

    // The entries for the model's texts from `from` on, named "Buttons"
    // when the view is made and by their texts later.  They are made
    // unmanaged and managed together: the menu takes its size once, not
    // once an entry.
    void AddEntries(std::size_t from, bool namedByText = false)
    {
        for (std::size_t i = from; i < sel_.Texts.size(); ++i) {
            const std::string& text = sel_.Texts[i];
            const ShownString shown(text.empty() ? " " : text.c_str());
            Widget b = XtVaCreateWidget(namedByText ? text.c_str() : "Buttons", xmPushButtonGadgetClass, menu_,
                                        XmNlabelString, shown.get(), nullptr);
            XtAddCallback(b, XmNactivateCallback, input_ ? ButtSet : Chosen, this);
            entries_.push_back(b);
            shown_.push_back(text);
        }
        if (entries_.size() > from)
            XtManageChildren(entries_.data() + from, static_cast<Cardinal>(entries_.size() - from));
    }

    // The entries follow the model's: those that have kept their texts stay,
    // the rest are made again, named by their texts.
    void SyncEntries()
    {
        std::size_t keep = 0;
        while (keep < shown_.size() && keep < sel_.Texts.size() && shown_[keep] == sel_.Texts[keep])
            ++keep;
        if (keep == shown_.size() && keep == sel_.Texts.size())
            return;
        for (std::size_t i = keep; i < entries_.size(); ++i)
            XtDestroyWidget(entries_[i]);
        entries_.resize(keep);
        shown_.resize(keep);
        AddEntries(keep, true);
    }

    int IndexOf(Widget w) const
    {
        auto it = std::find(entries_.begin(), entries_.end(), w);
        return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
    }

    static void Chosen(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<SelListView*>(client);
        self->sel_.Pick(self->IndexOf(w));
    }

    // An entry of the table form: its text into the text field.
    static void ButtSet(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<SelListView*>(client);
        const int i = self->IndexOf(w);
        if (i >= 0 && i < self->sel_.ItemCount())
            self->sel_.UserEdit(self->sel_.Texts[i]);
    }

    static void Typed(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<SelListView*>(client);
        if (self->updating_)
            return;
        self->sel_.Typed(TextFieldValue(w));
    }

    // The first mouse button on the arrow posts the menu at the pointer.
    static void PopupList(Widget, XtPointer client, XEvent* event, Boolean* continueToDispatch)
    {
        if (event->type != ButtonPress || event->xbutton.button != Button1)
            return;
        auto* self = static_cast<SelListView*>(client);
        XmMenuPosition(self->menu_, &event->xbutton);
        XtManageChild(self->menu_);
        *continueToDispatch = False;
    }

    SelListField& sel_;
    Widget label_ = nullptr, button_ = nullptr, menu_ = nullptr, input_ = nullptr;
    std::vector<Widget> entries_;
    std::vector<std::string> shown_;
    bool updating_ = false;
    // The left offset SetAlign gave the input (or the menu), and the
    // arrow's right one.
    bool aligned_ = false;
    int alignedLeft_ = 0, alignedButtonRight_ = 0;
};

}  // namespace

std::unique_ptr<FieldView> MakeSelListView(SelListField& field)
{
    return std::make_unique<SelListView>(field);
}

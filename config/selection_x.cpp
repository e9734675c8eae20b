// Views of the selection list, the selection buttons and the on/off switch.
#include <Xm/ArrowB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/fieldview_x.h"
#include "config/onoff.h"
#include "config/placement_x.h"
#include "config/radio.h"
#include "config/sellist.h"
#include "util/normalfont_x.h"
#include "util/widgets_x.h"

namespace {

// Reads the current width into a Dimension and returns it as int, so callers such as SetAlign can
// subtract widths below zero without unsigned wraparound.
int WidthOf(Widget w)
{
    Dimension width = 0;
    XtVaGetValues(w, XmNwidth, &width, nullptr);
    return width;
}

// The current height; the builders give it to label_ so the label is as tall as the control beside
// it.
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
    // Builds the container form (tracked as the view's top), the label, then one of two control
    // forms. sel_ keeps a reference, so the field must outlive the view.
    explicit SelListView(SelListField& field) : XFieldView(field), sel_(field)
    {
        top_ = XtVaCreateWidget("Container", xmFormWidgetClass, ParentWidget(), nullptr);
        Track(top_);
        XmString text = MakeXmString(field.Description.empty() ? "???" : field.Description.c_str());
        label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNleftAttachment, XmATTACH_POSITION,
                                         XmNleftPosition, 0, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                         XmNlabelString, text, nullptr);
        XmStringFree(text);
        // The table form is a text field with an arrow menu; any other list gets an option menu.
        if (field.IsTableForm())
            BuildTableForm();
        else
            BuildOptionForm();
        // input_ stays null in the option form, hence the null check before each key-help install.
        for (Widget w : {top_, label_, button_, input_})
            if (w)
                InstallKeyHelp(w, field);
        // Fills the control from the model at once, so a new view shows the current choice or text
        // without waiting for a change.
        Update();
    }

    // Keyboard focus goes to the text field in the table form, to the option menu otherwise.
    Widget FocusWidget() const override { return input_ ? input_ : button_; }

    void Update() override
    {
        // Entries are synced first so that entries_ holds one widget per model text before
        // Current() indexes into it.
        SyncEntries();
        if (input_) {
            char* now = XmTextFieldGetString(input_);
            // The field is rewritten only when its text differs from the model's, so text the user
            // just typed is not set back over itself.
            const bool same = now && sel_.Input() == now;
            XtFree(now);
            if (!same) {
                // XmTextFieldSetString fires the value-changed callback; updating_ makes Typed
                // ignore that call, so the model's own text does not come back to it as typing.
                updating_ = true;
                XmTextFieldSetString(input_, const_cast<char*>(sel_.Input().c_str()));
                updating_ = false;
            }
        } else if (sel_.Current() >= 0 && sel_.Current() < static_cast<int>(entries_.size())) {
            // In the option form a Current() outside the entries, such as -1, leaves the shown
            // entry as it was.
            XtVaSetValues(button_, XmNmenuHistory, entries_[sel_.Current()], nullptr);
        }
    }

    // Widens left and right to what this row needs, so rows can be lined up. Example: a control
    // attached to an 80-wide label with offset 3 gives left at least 83; in the table form a
    // 20-wide arrow and the text field's right offset 3 give right at least 23. The option form
    // leaves right untouched.
    void GetAlign(int& left, int& right) override
    {
        Widget w = input_ ? input_ : button_;
        int leftOffset = 0, rightOffset = 0;
        unsigned char leftKind = 0, rightKind = 0;
        XtVaGetValues(w, XmNleftOffset, &leftOffset, XmNrightOffset, &rightOffset, XmNleftAttachment, &leftKind,
                      XmNrightAttachment, &rightKind, nullptr);
        int leftNeed = leftOffset;
        if (leftKind == XmATTACH_WIDGET)
            leftNeed += WidthOf(label_);
        left = std::max(left, leftNeed);
        if (!input_)
            return;
        int rightNeed = rightOffset;
        if (rightKind == XmATTACH_WIDGET)
            rightNeed += WidthOf(button_);
        right = std::max(right, rightNeed);
    }

    // Puts the control's left edge at left from the form, so lined-up rows start their controls
    // together. In the table form the arrow moves in from the right: with right 40, a 20-wide
    // arrow and right offset 3 it gets offset 17, so the text field ends 40 from the form's right
    // edge. max keeps the offset from going negative.
    void SetAlign(int left, int right) override
    {
        if (!input_) {
            XtVaSetValues(button_, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, left, nullptr);
            return;
        }
        int inputRight = 0;
        // The text field's right offset is read before anything moves, because the arrow's new
        // offset is computed from it.
        XtVaGetValues(input_, XmNrightOffset, &inputRight, nullptr);
        XtVaSetValues(input_, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, left, nullptr);
        XtVaSetValues(button_, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset,
                      std::max(0, right - WidthOf(button_) - inputRight), nullptr);
    }

    // The popup menu's entries (tests).
    const std::vector<Widget>& Entries() const { return entries_; }

private:
    // Option form: a pulldown menu for the entries, and an option menu attached to the right of
    // the label that fills the form's height.
    void BuildOptionForm()
    {
        menu_ = XmCreatePulldownMenu(top_, const_cast<char*>("Menu"), nullptr, 0);
        // The option menu's own label is one blank, since label_ shows the description; the string
        // is freed after creation. The eight arguments fill args exactly.
        XmString blank = XmStringCreateLocalized(const_cast<char*>(" "));
        Arg args[8];
        int n = 0;
        XtSetArg(args[n], XmNsubMenuId, menu_), ++n;
        XtSetArg(args[n], XmNlabelString, blank), ++n;
        XtSetArg(args[n], XmNtopAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNtopPosition, 0), ++n;
        XtSetArg(args[n], XmNbottomAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNbottomPosition, 100), ++n;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET), ++n;
        XtSetArg(args[n], XmNleftWidget, label_), ++n;
        button_ = XmCreateOptionMenu(top_, const_cast<char*>("Button"), args, n);
        XmStringFree(blank);
        XtVaSetValues(button_, XmNleftOffset, 3, nullptr);
        XtManageChild(button_);
        for (std::size_t i = 0; i < sel_.Texts.size(); ++i)
            AddEntry("Buttons", sel_.Texts[i]);
        // The label is made as tall as the option menu's cascade button so its text sits level
        // with it; nothing changes when there is no such gadget.
        if (Widget cascade = XmOptionButtonGadget(button_))
            XtVaSetValues(label_, XmNheight, static_cast<Dimension>(HeightOf(cascade)), nullptr);
    }

    // Table form: a down arrow on the right edge carrying a popup menu of the texts, and the text
    // field stretched between the label and the arrow.
    void BuildTableForm()
    {
        button_ = XtVaCreateManagedWidget("Button", xmArrowButtonWidgetClass, top_, XmNarrowDirection, XmARROW_DOWN,
                                          XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                          XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 100,
                                          XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 100, nullptr);
        Arg args[2];
        int n = 0;
        XtSetArg(args[n], XmNmenuPost, "<Btn1Down>"), ++n;
        // Motif's own posting is turned off; the menu is posted only by PopupList on the first
        // button.
        XtSetArg(args[n], XmNpopupEnabled, XmPOPUP_DISABLED), ++n;
        menu_ = XmCreatePopupMenu(button_, const_cast<char*>("Menu"), args, n);
        // Inserted at the head of the arrow's handler list so it sees the press before the arrow's
        // other handlers; it stops dispatch once it has posted.
        XtInsertEventHandler(button_, ButtonPressMask, False, PopupList, this, XtListHead);
        input_ = XtVaCreateManagedWidget("Input", xmTextFieldWidgetClass, top_, XmNtopAttachment, XmATTACH_POSITION,
                                         XmNtopPosition, 0, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition,
                                         100, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label_, XmNleftOffset,
                                         3, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, button_,
                                         XmNrightOffset, 3, nullptr);
        // Every edit in the text field reaches the model through Typed.
        XtAddCallback(input_, XmNvalueChangedCallback, Typed, this);
        for (std::size_t i = 0; i < sel_.Texts.size(); ++i)
            AddEntry("Buttons", sel_.Texts[i]);
        // The label takes the text field's height, as in the option form it takes the button's.
        XtVaSetValues(label_, XmNheight, static_cast<Dimension>(HeightOf(input_)), nullptr);
    }

    // Each entry is a push button gadget in menu_, and an empty text shows as one blank.
    // Table-form entries copy their text into the field (ButtSet); option-form entries pick by
    // index (Chosen). entries_ and shown_ grow together, so index i in both is model text i.
    void AddEntry(const char* name, const std::string& text)
    {
        Widget b = XtVaCreateManagedWidget(name, xmPushButtonGadgetClass, menu_, nullptr);
        SetLabelText(b, text.empty() ? " " : text.c_str());
        XtAddCallback(b, XmNactivateCallback, input_ ? ButtSet : Chosen, this);
        entries_.push_back(b);
        shown_.push_back(text);
    }

    // The entries follow the model's: those that have kept their texts stay,
    // the rest are made again, named by their texts.
    void SyncEntries()
    {
        // keep counts the leading entries whose text still matches. Example: shown a,b,c against
        // texts a,x,c,d gives keep 1, so b and c are destroyed and x, c, d are made anew, even
        // though c had not changed.
        std::size_t keep = 0;
        while (keep < shown_.size() && keep < sel_.Texts.size() && shown_[keep] == sel_.Texts[keep])
            ++keep;
        // Same texts in the same number: nothing is destroyed or made.
        if (keep == shown_.size() && keep == sel_.Texts.size())
            return;
        for (std::size_t i = keep; i < entries_.size(); ++i)
            XtDestroyWidget(entries_[i]);
        entries_.resize(keep);
        shown_.resize(keep);
        for (std::size_t i = keep; i < sel_.Texts.size(); ++i)
            AddEntry(sel_.Texts[i].c_str(), sel_.Texts[i]);
    }

    // The entry's index in entries_, or -1 for a widget that is not one of them.
    int IndexOf(Widget w) const
    {
        auto it = std::find(entries_.begin(), entries_.end(), w);
        return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
    }

    static void Chosen(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<SelListView*>(client);
        // The model gets the entry's index; a widget not among entries_ is passed as -1.
        self->sel_.Pick(self->IndexOf(w));
    }

    // An entry of the table form: its text into the text field.
    static void ButtSet(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<SelListView*>(client);
        const int i = self->IndexOf(w);
        // Only an index below the model's ItemCount is copied; an entry past the model's items
        // does nothing.
        if (i >= 0 && i < self->sel_.ItemCount())
            self->sel_.UserEdit(self->sel_.Texts[i]);
    }

    static void Typed(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<SelListView*>(client);
        // Changes written by Update itself are not user typing.
        if (self->updating_)
            return;
        char* text = XmTextFieldGetString(w);
        // A null string from the text field is passed on as the empty text.
        self->sel_.Typed(text ? text : "");
        XtFree(text);
    }

    // The first mouse button on the arrow posts the menu at the pointer.
    static void PopupList(Widget, XtPointer client, XEvent* event, Boolean* continueToDispatch)
    {
        // Only a press of the first button posts; other events and buttons pass through untouched.
        if (event->type != ButtonPress || event->xbutton.button != Button1)
            return;
        auto* self = static_cast<SelListView*>(client);
        // The menu is placed at the press position before it is managed, which posts it.
        XmMenuPosition(self->menu_, &event->xbutton);
        XtManageChild(self->menu_);
        *continueToDispatch = False;
    }

    // The view reads Texts, Input and Current from this model and sends picks and typing back to
    // it.
    SelListField& sel_;
    Widget label_ = nullptr, button_ = nullptr, menu_ = nullptr, input_ = nullptr;
    std::vector<Widget> entries_;
    // The texts the entries show, kept parallel to entries_ so SyncEntries can compare them with
    // the model.
    std::vector<std::string> shown_;
    // True only while Update writes the text field.
    bool updating_ = false;
};

// The selection buttons: "Label" (with a description) above the radio box
// "Box" of toggle button gadgets "Buttons" (the box takes their keys, the
// help key first).
class RadioView : public XFieldView {
public:
    // The label is made only for a non-empty description, and the box hangs from it with offset 3
    // or else from the form's top. One toggle per model item is made, with its state taken from
    // IsOn.
    explicit RadioView(RadioField& field) : XFieldView(field), radio_(field)
    {
        top_ = XtVaCreateWidget("Container", xmFormWidgetClass, ParentWidget(), nullptr);
        Track(top_);
        if (!field.Description.empty()) {
            label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNleftAttachment, XmATTACH_POSITION,
                                             XmNleftPosition, 0, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition,
                                             0, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 100,
                                             XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
            SetLabelText(label_, field.Description.c_str());
        }
        // At most eleven of the twelve slots are used: eight fixed, plus three in the label case.
        Arg args[12];
        int n = 0;
        XtSetArg(args[n], XmNorientation, XmVERTICAL), ++n;
        // radioAlwaysOne keeps one button set in the box, so the user cannot clear the choice.
        XtSetArg(args[n], XmNradioAlwaysOne, True), ++n;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNleftPosition, 0), ++n;
        XtSetArg(args[n], XmNrightAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNrightPosition, 100), ++n;
        XtSetArg(args[n], XmNbottomAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNbottomPosition, 100), ++n;
        if (label_) {
            XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET), ++n;
            XtSetArg(args[n], XmNtopWidget, label_), ++n;
            XtSetArg(args[n], XmNtopOffset, 3), ++n;
        } else {
            XtSetArg(args[n], XmNtopAttachment, XmATTACH_POSITION), ++n;
            XtSetArg(args[n], XmNtopPosition, 0), ++n;
        }
        box_ = XmCreateRadioBox(top_, const_cast<char*>("Box"), args, n);
        XtManageChild(box_);
        for (int i = 0; i < field.ItemCount(); ++i) {
            Widget b = XtVaCreateManagedWidget("Buttons", xmToggleButtonGadgetClass, box_, nullptr);
            SetLabelText(b, field.Texts[i].c_str());
            // With notify False, setting the start state calls no Toggled and sends nothing to the
            // model.
            XmToggleButtonSetState(b, field.IsOn(i), False);
            XtAddCallback(b, XmNvalueChangedCallback, Toggled, this);
            buttons_.push_back(b);
            shown_.push_back(field.Texts[i]);
        }
        for (Widget w : {top_, label_, box_})
            if (w)
                InstallKeyHelp(w, field);
    }

    // With no items, the box itself takes the focus.
    Widget FocusWidget() const override { return buttons_.empty() ? box_ : buttons_.front(); }

    void Update() override
    {
        // States are set without notify, so a refresh from the model does not loop back through
        // Toggled.
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            XmToggleButtonSetState(buttons_[i], radio_.IsOn(static_cast<int>(i)), False);
    }

    // Wraps the label and the buttons' texts, once per width.
    void Reconfig(int width) override
    {
        // A width already wrapped to is skipped; it is kept on the field as LastWidth, not on the
        // view.
        if (width == radio_.LastWidth)
            return;
        if (label_) {
            std::string text = radio_.Description;
            // The label wraps to the width less 10. Its height is one line more than the wrapped
            // count, times the font height, plus 10; for example 2 lines at height 14 give 52.
            const int lines = WrapTextByWidth(text, width - 10, NormalTextWidth);
            SetLabelText(label_, text.c_str());
            XtVaSetValues(label_, XmNheight, static_cast<Dimension>((lines + 1) * NormalFontHeight + 10), nullptr);
        }
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            std::string text = radio_.Texts[i];
            // Buttons wrap to the width less 30, and a button's label is reset only when its
            // wrapped text changed.
            const int lines = WrapTextByWidth(text, width - 30, NormalTextWidth);
            if (text != shown_[i])
                SetLabelText(buttons_[i], text.c_str());
            shown_[i] = text;
            XtVaSetValues(buttons_[i], XmNheight, static_cast<Dimension>((lines + 1) * NormalFontHeight + 10),
                          nullptr);
        }
        radio_.LastWidth = width;
    }

private:
    static void Toggled(Widget w, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<RadioView*>(client);
        auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call);
        // Only the button being set acts. The box also calls back, with set false, for the button
        // it clears; that call is ignored, so each change picks once.
        if (!cb || !cb->set)
            return;
        auto it = std::find(self->buttons_.begin(), self->buttons_.end(), w);
        if (it != self->buttons_.end())
            self->radio_.Pick(static_cast<int>(it - self->buttons_.begin()));
    }

    RadioField& radio_;
    Widget label_ = nullptr, box_ = nullptr;
    std::vector<Widget> buttons_;
    std::vector<std::string> shown_;  // the buttons' texts as set
};

// The on/off switch: a toggle button "Button" labelled with the
// description, or an option menu "Button" with its pulldown "Menu" whose
// entries (push button gadgets) are named by their texts.  Every change of the user goes to the
// model, which runs the switch's CHANGE_ITEM references.
class ChkView : public XFieldView {
public:
    // The toggle form uses the toggle itself as top_ with no container; the option form puts its
    // menu and option menu straight into the parent.
    explicit ChkView(ChkField& field) : XFieldView(field), chk_(field)
    {
        Widget parent = ParentWidget();
        if (field.IsToggle) {
            top_ = XtVaCreateWidget("Button", xmToggleButtonWidgetClass, parent, XmNalignment, XmALIGNMENT_BEGINNING,
                                    nullptr);
            Track(top_);
            SetLabelText(top_, field.Description.c_str());
            // Index 1 shows on; any other index shows off.
            XmToggleButtonSetState(top_, field.GetChkIndex() == 1, False);
            XtAddCallback(top_, XmNvalueChangedCallback, Switched, this);
            Dimension ml = 0, mr = 0, mw = 0, mt = 0, mb = 0, mh = 0;
            XtVaGetValues(top_, XmNmarginLeft, &ml, XmNmarginRight, &mr, XmNmarginWidth, &mw, XmNmarginTop, &mt,
                          XmNmarginBottom, &mb, XmNmarginHeight, &mh, nullptr);
            // Horizontal room the label cannot use: the left, right and width margins plus 20.
            // marginH_ sums the vertical margins. Reconfig uses both, and both stay 0 in the
            // option form.
            marginW_ = ml + mr + mw + 20;
            marginH_ = mt + mb + mh;
        } else {
            // The option menu carries the description as its own label; each entry is a push
            // button gadget named by its text that picks by index.
            menu_ = XmCreatePulldownMenu(parent, const_cast<char*>("Menu"), nullptr, 0);
            XmString label = XmStringCreateLocalized(const_cast<char*>(field.Description.c_str()));
            Arg args[2];
            int n = 0;
            XtSetArg(args[n], XmNsubMenuId, menu_), ++n;
            XtSetArg(args[n], XmNlabelString, label), ++n;
            top_ = XmCreateOptionMenu(parent, const_cast<char*>("Button"), args, n);
            XmStringFree(label);
            Track(top_);
            for (int i = 0; i < field.ItemCount(); ++i) {
                Widget b = XtVaCreateManagedWidget(field.Texts[i].c_str(), xmPushButtonGadgetClass, menu_, nullptr);
                XtAddCallback(b, XmNactivateCallback, Chosen, this);
                entries_.push_back(b);
            }
        }
        InstallKeyHelp(top_, field);
        Update();
    }

    void Update() override
    {
        // Nothing is shown without a top widget.
        if (!top_)
            return;
        if (chk_.IsToggle)
            XmToggleButtonSetState(top_, chk_.GetChkIndex() == 1, False);
        else if (chk_.GetChkIndex() >= 0 && chk_.GetChkIndex() < static_cast<int>(entries_.size()))
            XtVaSetValues(top_, XmNmenuHistory, entries_[chk_.GetChkIndex()], nullptr);
    }

    // The label wrapped to the width: a toggle's beside its indicator, an
    // option menu's in half of it.
    void Reconfig(int width) override
    {
        std::string label = chk_.Description;
        if (chk_.IsToggle) {
            // The toggle's label wraps to the width less marginW_; its height is one line more
            // than the count, times the font height, plus marginH_.
            const int lines = WrapTextByWidth(label, width - marginW_, NormalTextWidth);
            SetLabelText(top_, label.c_str());
            XtVaSetValues(top_, XmNheight, static_cast<Dimension>((lines + 1) * NormalFontHeight + marginH_), nullptr);
        } else {
            // The option menu's label wraps to half the width, and XmStringCreateLtoR turns the
            // line breaks into separate lines of the compound string.
            WrapTextByWidth(label, width / 2, NormalTextWidth);
            XmString text = XmStringCreateLtoR(const_cast<char*>(label.c_str()), XmFONTLIST_DEFAULT_TAG);
            XtVaSetValues(top_, XmNlabelString, text, nullptr);
            XmStringFree(text);
        }
    }

private:
    static void Switched(Widget, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<ChkView*>(client);
        auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call);
        self->chk_.Pick(cb && cb->set ? 1 : 0);
        // A switch with one value has no "on": the toggle shows what the
        // model took.
        self->Update();
    }

    static void Chosen(Widget w, XtPointer client, XtPointer)
    {
        auto* self = static_cast<ChkView*>(client);
        auto it = std::find(self->entries_.begin(), self->entries_.end(), w);
        // An entry that is none of the choices counts as the first.
        self->chk_.Pick(it == self->entries_.end() ? 0 : static_cast<int>(it - self->entries_.begin()));
    }

    ChkField& chk_;
    Widget menu_ = nullptr;
    std::vector<Widget> entries_;
    int marginW_ = 0;
    int marginH_ = 0;
};

}  // namespace

// Chooses the view by the field's dynamic type: list first, then buttons, then switch. A field of
// any other type gets nullptr.
std::unique_ptr<FieldView> MakeSelectionView(ConfigField& field)
{
    if (auto* sel = dynamic_cast<SelListField*>(&field))
        return std::make_unique<SelListView>(*sel);
    if (auto* radio = dynamic_cast<RadioField*>(&field))
        return std::make_unique<RadioView>(*radio);
    if (auto* chk = dynamic_cast<ChkField*>(&field))
        return std::make_unique<ChkView>(*chk);
    return nullptr;
}

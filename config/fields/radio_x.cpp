// The view of the selection buttons.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/fields/fieldtypes_x.h"
#include "config/fields/radio.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/wordwrap.h"
#include "util/normalfont_x.h"
#include "util/widgets_x.h"

namespace {

// The selection buttons: "Label" (with a description) above the radio box
// "Box" of toggle button gadgets "Buttons" (the box takes their keys, the
// help key first).
class RadioView : public XFieldView {
public:
    // radio_ refers to the field, so the field must outlive the view.
    explicit RadioView(RadioField& field) : XFieldView(field), radio_(field)
    {
        top_ = CreateTop("Container", xmFormWidgetClass, ParentWidget());
        Track(top_);
        // Wrapped to the width the dialog gives the field when it says so:
        // the widgets are made with their texts and heights.
        const int width = CreationWidth(field);
        // Wrapping at creation happens only when the dialog gives a positive width that differs
        // from LastWidth; otherwise the widgets get the unwrapped texts with no height set.
        const bool wrapped = width > 0 && width != field.LastWidth;
        if (!field.Description.empty()) {
            Args args;
            SetPosAttachments(args, 0, 0, 100, -1);
            args.Add(XmNalignment, XmALIGNMENT_BEGINNING);
            // The label is wrapped 10 narrower than the field's width.
            const Wrapped text = wrapped ? Wrap(field.Description, width - 10) : Wrapped{field.Description};
            const ShownString shown(text.text);
            args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(shown.get()));
            if (wrapped)
                args.Add(XmNheight, text.height);
            label_ = XtCreateManagedWidget("Label", xmLabelWidgetClass, top_, args.List(), args.Count());
        }
        // At most 12 of the 13 slots are used: nine always, plus three below a label or two
        // without one.
        Arg args[13];
        int n = 0;
        XtSetArg(args[n], XmNnavigationType, XmNONE), ++n;  // the dialog's tab order takes it in
        XtSetArg(args[n], XmNorientation, XmVERTICAL), ++n;
        // Motif keeps one toggle of the box set at all times.
        XtSetArg(args[n], XmNradioAlwaysOne, True), ++n;
        XtSetArg(args[n], XmNleftAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNleftPosition, 0), ++n;
        XtSetArg(args[n], XmNrightAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNrightPosition, 100), ++n;
        XtSetArg(args[n], XmNbottomAttachment, XmATTACH_POSITION), ++n;
        XtSetArg(args[n], XmNbottomPosition, 100), ++n;
        // Below a label, the box starts 3 under it; otherwise it starts at the top of the form.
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
            // Button texts are wrapped 30 narrower than the width, 20 narrower than the label.
            const Wrapped text = wrapped ? Wrap(field.Texts[i], width - 30) : Wrapped{field.Texts[i]};
            const ShownString shown(text.text);
            Args args;
            args.Add(XmNlabelString, reinterpret_cast<XtArgVal>(shown.get()));
            args.Add(XmNset, field.IsOn(i) ? XmSET : XmUNSET);
            if (wrapped)
                args.Add(XmNheight, text.height);
            Widget b = XtCreateManagedWidget("Buttons", xmToggleButtonGadgetClass, box_, args.List(), args.Count());
            XtAddCallback(b, XmNvalueChangedCallback, Toggled, this);
            buttons_.push_back(b);
            // shown_ remembers each text as it was set, so Reconfig can skip an unchanged label.
            shown_.push_back(text.text);
        }
        // LastWidth is recorded only when the texts were wrapped here.
        if (wrapped)
            field.LastWidth = width;
        // label_ is null when there is no description, so it is skipped.
        for (Widget w : {top_, label_, box_})
            if (w)
                InstallKeyHelp(w, field);
    }

    // With no buttons, the box takes the focus.
    Widget FocusWidget() const override { return buttons_.empty() ? box_ : buttons_.front(); }

    void Update() override
    {
        // False keeps the state change from calling Toggled, and with it Pick.
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            XmToggleButtonSetState(buttons_[i], radio_.IsOn(static_cast<int>(i)), False);
    }

    // Wraps the label and the buttons' texts, once per width.
    void Reconfig(int width) override
    {
        // LastWidth lives in the field, so a width already wrapped to is skipped even by a newly
        // made view.
        if (width == radio_.LastWidth)
            return;
        if (label_) {
            const Wrapped text = Wrap(radio_.Description, width - 10);
            const ShownString shown(text.text);
            XtVaSetValues(label_, XmNlabelString, shown.get(), XmNheight, text.height, nullptr);
        }
        // Each button's text (when wrapping changed it) and height in one pass.
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const Wrapped text = Wrap(radio_.Texts[i], width - 30);
            if (text.text != shown_[i]) {
                const ShownString shown(text.text);
                XtVaSetValues(buttons_[i], XmNlabelString, shown.get(), XmNheight, text.height, nullptr);
            } else {
                // A button whose text did not change still gets its height set.
                XtVaSetValues(buttons_[i], XmNheight, text.height, nullptr);
            }
            shown_[i] = text.text;
        }
        radio_.LastWidth = width;
    }

private:
    // A text wrapped to a width and the height that shows its lines.
    struct Wrapped {
        std::string text;
        Dimension height = 0;
    };

    static Wrapped Wrap(const std::string& text, int width)
    {
        Wrapped w{text};
        const int lines = WrapTextByWidth(w.text, width, NormalTextWidth);
        // The height allows one line more than the wrap gives, plus 10: 2 lines at a font height
        // of 14 give 52.
        w.height = static_cast<Dimension>((lines + 1) * NormalFontHeight + 10);
        return w;
    }

    static void Toggled(Widget w, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<RadioView*>(client);
        auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call);
        // A button turned off also calls back with set false; only the one turned on reaches Pick.
        if (!cb || !cb->set)
            return;
        auto it = std::find(self->buttons_.begin(), self->buttons_.end(), w);
        // A widget that is not one of the buttons is ignored.
        if (it != self->buttons_.end())
            self->radio_.Pick(static_cast<int>(it - self->buttons_.begin()));
    }

    RadioField& radio_;
    Widget label_ = nullptr, box_ = nullptr;
    std::vector<Widget> buttons_;
    std::vector<std::string> shown_;  // the buttons' texts as set
};

}  // namespace

std::unique_ptr<FieldView> MakeRadioView(RadioField& field)
{
    return std::make_unique<RadioView>(field);
}

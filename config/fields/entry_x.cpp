// The view of the entry field.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>

#include <algorithm>
#include <string>

#include "config/fields/entry.h"
#include "config/fields/fieldtypes_x.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/wordwrap.h"
#include "util/normalfont_x.h"
#include "util/widgets_x.h"

namespace {

// The entry field: its label, the text field "Input" and a unit.  Every
// edit goes to the model first, which may refuse it; a masked field shows
// one star a character.
class EntryView : public XFieldView {
public:
    explicit EntryView(EntryField& field) : XFieldView(field), entry_(field)
    {
        top_ = CreateTop("Form", xmFormWidgetClass, ParentWidget());
        Track(top_);
        // The labels are made with their texts, wrapped to the width the
        // dialog gives the field when it says so: no second pass over their size.
        const int width = CreationWidth(field);
        labelShown_ = width > 0 ? LabelText(width) : field.Description.empty() ? "???" : field.Description;
        XmString text = MakeXmString(labelShown_.c_str());
        label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNleftAttachment, XmATTACH_POSITION,
                                         XmNleftPosition, 0, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                         XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 100, XmNalignment,
                                         XmALIGNMENT_BEGINNING, XmNlabelString, text, nullptr);
        XmStringFree(text);
        if (field.Unit) {
            unitShown_ = width > 0 ? UnitText(width) : *field.Unit;
            const ShownString unit(unitShown_);
            unit_ = XtVaCreateManagedWidget("UnitLabel", xmLabelWidgetClass, top_, XmNrightAttachment, XmATTACH_FORM,
                                            XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                            XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 100,
                                            XmNalignment, XmALIGNMENT_BEGINNING, XmNlabelString, unit.get(), nullptr);
        }
        // Its right side at once: to the unit, or to the form.
        Args args;
        AddBesideLabel(args, label_);
        args.Add(XmNnavigationType, XmNONE);  // the dialog's tab order takes it in
        args.Add(XmNeditable, field.Fixed ? False : True);
        if (unit_) {
            args.Add(XmNrightAttachment, XmATTACH_WIDGET);
            args.Add(XmNrightWidget, reinterpret_cast<XtArgVal>(unit_));
            args.Add(XmNrightOffset, kBesideLabelGap);
        } else {
            args.Add(XmNrightAttachment, XmATTACH_FORM);
        }
        input_ = XtCreateManagedWidget("Input", xmTextFieldWidgetClass, top_, args.List(), args.Count());
        XtAddCallback(input_, XmNmodifyVerifyCallback, Verify, this);
        for (Widget w : {label_, unit_, input_})
            if (w)
                InstallKeyHelp(w, field);
    }

    Widget FocusWidget() const override { return input_; }

    void Update() override
    {
        if (!input_)
            return;
        updating_ = true;
        SetTextFieldValue(input_, entry_.Text());
        updating_ = false;
    }

    // The labels wrapped to the width (set again only when that changes
    // them: most fit).
    void Reconfig(int width) override
    {
        Show(label_, labelShown_, LabelText(width));
        if (unit_)
            Show(unit_, unitShown_, UnitText(width));
    }

    // Until aligned, the input sits beside its label (and its unit); then
    // at the column's offsets from the form's sides.
    void GetAlign(int& left, int& right) override
    {
        const int leftNeed = aligned_ ? alignedLeft_ : label_->core.width + kBesideLabelGap;
        const int rightNeed = aligned_ ? alignedRight_ : unit_ ? unit_->core.width + kBesideLabelGap : 0;
        left = std::max(left, leftNeed);
        right = std::max(right, rightNeed);
    }

    void SetAlign(int left, int right) override
    {
        if (aligned_ && left == alignedLeft_ && right == alignedRight_)
            return;
        XtVaSetValues(input_, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, left, XmNrightAttachment,
                      XmATTACH_FORM, XmNrightOffset, right, nullptr);
        if (unit_ && !aligned_)
            XtVaSetValues(unit_, XmNrightAttachment, XmATTACH_NONE, XmNleftAttachment, XmATTACH_WIDGET,
                          XmNleftWidget, input_, XmNleftOffset, kBesideLabelGap, nullptr);
        aligned_ = true;
        alignedLeft_ = left;
        alignedRight_ = right;
    }

private:
    // The label's and the unit's texts wrapped to a width.
    std::string LabelText(int width) const
    {
        std::string label = entry_.Description.empty() ? "???" : entry_.Description;
        WrapTextByWidth(label, width * 45 / 100, NormalTextWidth);
        return label;
    }

    std::string UnitText(int width) const
    {
        std::string unit = *entry_.Unit;
        WrapTextByWidth(unit, width * 15 / 100, NormalTextWidth);
        return unit;
    }

    static void Show(Widget label, std::string& shown, const std::string& text)
    {
        if (text == shown)
            return;
        shown = text;
        SetLabelText(label, shown.c_str());
    }

    static void Verify(Widget, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<EntryView*>(client);
        auto* cb = static_cast<XmTextVerifyCallbackStruct*>(call);
        if (self->updating_ || !cb || cb->startPos < 0 || cb->endPos < cb->startPos)
            return;
        std::string_view inserted;
        if (cb->text && cb->text->ptr && cb->text->length > 0)
            inserted = std::string_view(cb->text->ptr, static_cast<std::size_t>(cb->text->length));
        if (!self->entry_.EditRange(static_cast<std::size_t>(cb->startPos), static_cast<std::size_t>(cb->endPos),
                                    inserted)) {
            cb->doit = False;
            return;
        }
        if (self->entry_.IsMaskedEditable())
            for (int i = 0; i < cb->text->length; ++i)
                cb->text->ptr[i] = '*';
    }

    EntryField& entry_;
    Widget label_ = nullptr, unit_ = nullptr, input_ = nullptr;
    std::string labelShown_, unitShown_;
    bool updating_ = false;
    // The offsets SetAlign gave the input.
    bool aligned_ = false;
    int alignedLeft_ = 0, alignedRight_ = 0;
};

}  // namespace

std::unique_ptr<FieldView> MakeEntryView(EntryField& field)
{
    return std::make_unique<EntryView>(field);
}

// The view of the numeric slider.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/ScrollBar.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <string>

#include "config/fields/fieldtypes_x.h"
#include "config/fields/slider.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "util/normalfont_x.h"
#include "util/widgets_x.h"

namespace {

constexpr int kLabelGap = 5;   // between the label and the bar
constexpr int kHighlight = 2;  // the focus frame, as wide as a text field's

// The slider: its label and a horizontal scroll bar whose range covers Min
// to Max exactly.
class ScaleView : public XFieldView {
public:
    explicit ScaleView(ScaleField& field) : XFieldView(field), scale_(field)
    {
        top_ = CreateTop("Container", xmFormWidgetClass, ParentWidget());
        Track(top_);
        const ShownString label(field.Label);
        label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNleftAttachment, XmATTACH_FORM,
                                         XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                         XmNlabelString, label.get(), nullptr);
        // The value the bar stands for, right of it: as wide as the widest
        // value of the range, so that the bar keeps its length.
        const std::string low = std::to_string(field.ValueOf(field.Min)), high = std::to_string(field.ValueOf(field.Max));
        const ShownString widest(low.size() > high.size() ? low : high);
        value_ = XtVaCreateManagedWidget("Value", xmLabelWidgetClass, top_, XmNrightAttachment, XmATTACH_POSITION,
                                         XmNrightPosition, 99, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                         XmATTACH_FORM, XmNalignment, XmALIGNMENT_END, XmNlabelString, widest.get(),
                                         XmNrecomputeSize, False, nullptr);
        ShowValue();
        const ScaleField::Bar bar = field.BarNow();
        bar_ = XtVaCreateManagedWidget(
            "Scale", xmScrollBarWidgetClass, top_, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label_,
            XmNleftOffset, kLabelGap, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 1, XmNrightAttachment,
            XmATTACH_WIDGET, XmNrightWidget, value_, XmNrightOffset, 5, XmNbottomAttachment, XmATTACH_POSITION,
            XmNbottomPosition, 99,
            XmNorientation, XmHORIZONTAL, XmNminimum, bar.minimum, XmNmaximum, bar.maximum, XmNvalue, bar.value,
            XmNsliderSize, bar.sliderSize, XmNincrement, bar.increment, XmNpageIncrement, bar.sliderSize,
            XmNtraversalOn, True, XmNhighlightThickness, kHighlight,
            XmNnavigationType, XmNONE,  // the dialog's tab order takes it in
            nullptr);
        XtAddCallback(bar_, XmNvalueChangedCallback, Moved, this);
        XtAddCallback(bar_, XmNdragCallback, Moved, this);
        // Ctrl+Home and Ctrl+End: the ends of the range.
        XtAddCallback(bar_, XmNtoTopCallback, Moved, this);
        XtAddCallback(bar_, XmNtoBottomCallback, Moved, this);
        for (Widget w : {label_, bar_})
            InstallKeyHelp(w, field);
    }

    Widget FocusWidget() const override { return bar_; }

    // The bar starts in the column of the other inputs.
    void GetAlign(int& left, int&) override
    {
        Dimension width = 0;
        XtVaGetValues(label_, XmNwidth, &width, nullptr);
        left = std::max(left, width + kLabelGap);
    }

    void SetAlign(int left, int) override
    {
        XtVaSetValues(bar_, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, left, nullptr);
    }

    void Update() override
    {
        if (bar_) {
            int value = 0;
            XtVaGetValues(bar_, XmNvalue, &value, nullptr);
            if (value != scale_.BarNow().value)
                XtVaSetValues(bar_, XmNvalue, scale_.BarNow().value, nullptr);
        }
        ShowValue();
    }

private:
    void ShowValue()
    {
        const std::string text = scale_.GetActValProc();
        if (text != shown_) {
            shown_ = text;
            SetLabelText(value_, text.c_str());
        }
    }

    static void Moved(Widget, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<ScaleView*>(client);
        auto* cb = static_cast<XmScrollBarCallbackStruct*>(call);
        self->scale_.UserEdit(std::to_string(self->scale_.ValueOf(self->scale_.PositionAtBar(cb->value))));
    }

    ScaleField& scale_;
    Widget label_ = nullptr;
    Widget bar_ = nullptr;
    Widget value_ = nullptr;
    std::string shown_;
};

}  // namespace

std::unique_ptr<FieldView> MakeScaleView(ScaleField& field)
{
    return std::make_unique<ScaleView>(field);
}

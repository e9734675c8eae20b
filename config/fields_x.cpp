// Views of the separator, static text, icon and slider fields.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/ScrollBar.h>
#include <Xm/TextF.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>

#include <algorithm>
#include <string>

#include "config/entry.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/simplefields.h"
#include "config/slider.h"
#include "config/table_x.h"
#include "util/normalfont_x.h"
#include "util/pixmaps_x.h"
#include "util/widgets_x.h"

namespace {

// Destroy callback for a tracked widget: it clears the variable whose address was registered, so a
// widget the toolkit takes leaves no dangling handle in its view.
void ForgetTop(Widget, XtPointer client, XtPointer)
{
    *static_cast<Widget*>(client) = nullptr;
}

}  // namespace

// Only top_ is destroyed here; the label, icon, bar or input were all made inside top_ and go with
// it.
XFieldView::~XFieldView()
{
    // The widgets usually go with their dialog's shell, perhaps only when
    // the toolkit's dispatch has ended; a view that dies first takes its
    // own and leaves nothing that points back to it.
    DestroyTracked(top_);
}

// Nullptr when the field has no parent. MakeFieldView makes no view without a parent host widget,
// so the constructors below always get a real parent.
Widget XFieldView::ParentWidget() const
{
    return field_.Parent ? static_cast<Widget>(field_.Parent->HostWidget) : nullptr;
}

// The top widget of the field's view; nullptr when the field has no view or its view is not an X
// view.
Widget FieldWidget(const ConfigField& field)
{
    auto* view = dynamic_cast<XFieldView*>(field.View.get());
    return view ? view->Top() : nullptr;
}

// w must be a live widget, and the variable must stay at the same address for as long as the
// widget lives, because that address is the callback's client data. Untrack has to be given the
// same variable to match it.
void Track(Widget& w)
{
    XtAddCallback(w, XmNdestroyCallback, ForgetTop, &w);
}

// Removes exactly the pair Track added (ForgetTop with this address); a null handle does nothing.
void Untrack(Widget& w)
{
    if (w)
        XtRemoveCallback(w, XmNdestroyCallback, ForgetTop, &w);
}

// The watch is removed and w cleared before the destroy, so ForgetTop never writes through w
// afterwards. A widget already being destroyed, for instance with its shell, is not destroyed a
// second time.
void DestroyTracked(Widget& w)
{
    if (!w)
        return;
    Widget gone = w;
    Untrack(w);
    w = nullptr;
    if (!gone->core.being_destroyed)
        XtDestroyWidget(gone);
}

namespace {

// A horizontal separator with no children; like every view here it is made unmanaged, and top_ is
// tracked so the destructor finds it cleared if the shell went first.
class SepView : public XFieldView {
public:
    explicit SepView(ConfigField& field) : XFieldView(field)
    {
        top_ = XtVaCreateWidget("Sep", xmSeparatorWidgetClass, ParentWidget(), XmNorientation, XmHORIZONTAL, nullptr);
        Track(top_);
    }
};

// A static text wraps to the width the layout gives it and keeps one spare
// line; an icon shows its picture left of the text.
class LabView : public XFieldView {
public:
    // IconKind -1 gives a bare label as top_. Any other kind gives a form with picture 22 for kind
    // 2 and 23 otherwise, and the label attached 5 pixels right of it. The margins are read once;
    // for example, left 2, right 2 and width 5 give marginW_ 14.
    explicit LabView(LabField& field) : XFieldView(field), lab_(field)
    {
        Widget parent = ParentWidget();
        if (field.IconKind == -1) {
            top_ = label_ = XtVaCreateWidget("Label", xmLabelWidgetClass, parent, XmNalignment, XmALIGNMENT_BEGINNING,
                                             nullptr);
        } else {
            top_ = XtVaCreateWidget("Container", xmFormWidgetClass, parent, nullptr);
            icon_ = XtVaCreateManagedWidget("ILabel", xmLabelWidgetClass, top_, XmNlabelType, XmPIXMAP, XmNlabelPixmap,
                                            GetPixmap(field.IconKind == 2 ? 22 : 23), XmNleftAttachment,
                                            XmATTACH_POSITION, XmNleftPosition, 0, XmNtopAttachment, XmATTACH_POSITION,
                                            XmNtopPosition, 0, XmNbottomAttachment, XmATTACH_POSITION,
                                            XmNbottomPosition, 100, nullptr);
            label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNalignment, XmALIGNMENT_BEGINNING,
                                             XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, icon_, XmNleftOffset, 5,
                                             XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                             XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 100, nullptr);
        }
        Track(top_);
        SetLabelText(label_, field.OrigText.c_str());
        Dimension ml = 0, mr = 0, mw = 0, mt = 0, mb = 0, mh = 0;
        XtVaGetValues(label_, XmNmarginLeft, &ml, XmNmarginRight, &mr, XmNmarginWidth, &mw, XmNmarginTop, &mt,
                      XmNmarginBottom, &mb, XmNmarginHeight, &mh, nullptr);
        marginW_ = ml + mr + 2 * mw;
        marginH_ = mt + mb + 2 * mh;
    }

    // The width kept from the text is the label's margins plus, with an icon, its width and the
    // 5-pixel gap. For example, margins 14 and an icon 32 wide reserve 51. When Rewrap returns
    // nothing, the shown text stays as it is. The height is set only for a bare label; inside the
    // icon's form the attachments stretch the label top to bottom.
    void Reconfig(int width) override
    {
        int reserved = marginW_;
        if (icon_) {
            Dimension iconWidth = 0;
            XtVaGetValues(icon_, XmNwidth, &iconWidth, nullptr);
            reserved += iconWidth + 5;
        }
        auto wrapped = lab_.Rewrap(width, reserved, marginH_, NormalFontHeight, NormalTextWidth);
        if (!wrapped)
            return;
        SetLabelText(label_, wrapped->text.c_str());
        if (!icon_)
            XtVaSetValues(label_, XmNheight, static_cast<Dimension>(wrapped->height), nullptr);
    }

private:
    LabField& lab_;
    Widget label_ = nullptr;
    Widget icon_ = nullptr;
    int marginW_ = 0;
    int marginH_ = 0;
};

// The slider: its label and a horizontal scroll bar whose range covers Min
// to Max exactly.
class ScaleView : public XFieldView {
public:
    // The bar's minimum, maximum, value, slider size and increment all come from the model's
    // BarNow; the page increment equals the slider size.
    explicit ScaleView(ScaleField& field) : XFieldView(field), scale_(field)
    {
        top_ = XtVaCreateWidget("Container", xmFormWidgetClass, ParentWidget(), nullptr);
        Track(top_);
        label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNleftAttachment, XmATTACH_FORM,
                                         XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
        SetLabelText(label_, field.Label.c_str());
        const ScaleField::Bar bar = field.BarNow();
        bar_ = XtVaCreateManagedWidget(
            "Scale", xmScrollBarWidgetClass, top_, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label_,
            XmNleftOffset, 5, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 1, XmNrightAttachment,
            XmATTACH_POSITION, XmNrightPosition, 99, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 99,
            XmNorientation, XmHORIZONTAL, XmNminimum, bar.minimum, XmNmaximum, bar.maximum, XmNvalue, bar.value,
            XmNsliderSize, bar.sliderSize, XmNincrement, bar.increment, XmNpageIncrement, bar.sliderSize,
            XmNtraversalOn, True, nullptr);
        // Moving, dragging and jumping to either end all go through Moved, so the model sees every
        // change.
        XtAddCallback(bar_, XmNvalueChangedCallback, Moved, this);
        XtAddCallback(bar_, XmNdragCallback, Moved, this);
        // Ctrl+Home and Ctrl+End: the ends of the range.
        XtAddCallback(bar_, XmNtoTopCallback, Moved, this);
        XtAddCallback(bar_, XmNtoBottomCallback, Moved, this);
    }

    Widget FocusWidget() const override { return bar_; }

    // Only the value is set again; the range stays as it was made.
    void Update() override
    {
        if (bar_)
            XtVaSetValues(bar_, XmNvalue, scale_.BarNow().value, nullptr);
    }

private:
    // The bar position is turned back into the field's value and handed over as decimal text
    // through UserEdit, the same path a typed edit takes.
    static void Moved(Widget, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<ScaleView*>(client);
        auto* cb = static_cast<XmScrollBarCallbackStruct*>(call);
        self->scale_.UserEdit(std::to_string(self->scale_.ValueOf(self->scale_.PositionAtBar(cb->value))));
    }

    ScaleField& scale_;
    Widget label_ = nullptr;
    Widget bar_ = nullptr;
};

// The entry field: its label, the text field "Input" and a unit.  Every
// edit goes to the model first, which may refuse it; a masked field shows
// one star a character.
class EntryView : public XFieldView {
public:
    explicit EntryView(EntryField& field) : XFieldView(field), entry_(field)
    {
        top_ = XtVaCreateWidget("Form", xmFormWidgetClass, ParentWidget(), nullptr);
        Track(top_);
        // The label is made with its text: no second pass over its size.
        labelShown_ = field.Description.empty() ? "???" : field.Description;
        XmString text = MakeXmString(labelShown_.c_str());
        label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNleftAttachment, XmATTACH_POSITION,
                                         XmNleftPosition, 0, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                         XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 100, XmNalignment,
                                         XmALIGNMENT_BEGINNING, XmNlabelString, text, nullptr);
        XmStringFree(text);
        if (field.Unit) {
            unit_ = XtVaCreateManagedWidget("UnitLabel", xmLabelWidgetClass, top_, XmNrightAttachment, XmATTACH_FORM,
                                            XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                            XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 100,
                                            XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
            unitShown_ = *field.Unit;
            SetLabelText(unit_, unitShown_.c_str());
        }
        input_ = XtVaCreateManagedWidget("Input", xmTextFieldWidgetClass, top_, XmNtopAttachment, XmATTACH_POSITION,
                                         XmNtopPosition, 0, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition,
                                         100, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label_, XmNleftOffset,
                                         3, XmNeditable, field.Fixed ? False : True, nullptr);
        if (unit_)
            XtVaSetValues(input_, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, unit_, XmNrightOffset, 3,
                          nullptr);
        else
            XtVaSetValues(input_, XmNrightAttachment, XmATTACH_FORM, nullptr);
        XtAddCallback(input_, XmNmodifyVerifyCallback, Verify, this);
        for (Widget w : {label_, unit_, input_})
            if (w)
                InstallKeyHelp(w, field);
    }

    Widget FocusWidget() const override { return input_; }

    // updating_ lets Verify skip this programmatic change; without it the model's own text would
    // come back to it as a user edit.
    void Update() override
    {
        if (!input_)
            return;
        updating_ = true;
        XmTextFieldSetString(input_, const_cast<char*>(entry_.Text().c_str()));
        updating_ = false;
    }

    // The labels wrapped to the width (set again only when that changes
    // them: most fit).
    void Reconfig(int width) override
    {
        std::string label = entry_.Description.empty() ? "???" : entry_.Description;
        WrapTextByWidth(label, width * 45 / 100, NormalTextWidth);
        Show(label_, labelShown_, label);
        if (unit_) {
            std::string unit = *entry_.Unit;
            WrapTextByWidth(unit, width * 15 / 100, NormalTextWidth);
            Show(unit_, unitShown_, unit);
        }
    }

    // The space the input needs on each side is its offset plus the width of the widget it is
    // attached to. For example, a label 120 wide and offset 3 give 123. Taking the maximum over
    // all fields lets SetAlign line every input up.
    void GetAlign(int& left, int& right) override
    {
        int leftOffset = 0, rightOffset = 0;
        unsigned char leftKind = 0, rightKind = 0;
        XtVaGetValues(input_, XmNleftOffset, &leftOffset, XmNrightOffset, &rightOffset, XmNleftAttachment, &leftKind,
                      XmNrightAttachment, &rightKind, nullptr);
        int leftNeed = leftOffset, rightNeed = rightOffset;
        if (leftKind == XmATTACH_WIDGET)
            leftNeed += Width(label_);
        if (rightKind == XmATTACH_WIDGET && unit_)
            rightNeed += Width(unit_);
        left = std::max(left, leftNeed);
        right = std::max(right, rightNeed);
    }

    // The input is attached to the form at the shared offsets, so it no longer depends on its own
    // label's width. The unit then sits 3 pixels right of the input, inside the right offset.
    void SetAlign(int left, int right) override
    {
        XtVaSetValues(input_, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, left, XmNrightAttachment,
                      XmATTACH_FORM, XmNrightOffset, right, nullptr);
        if (unit_)
            XtVaSetValues(unit_, XmNrightAttachment, XmATTACH_NONE, XmNleftAttachment, XmATTACH_WIDGET,
                          XmNleftWidget, input_, XmNleftOffset, 3, nullptr);
    }

private:
    static void Show(Widget label, std::string& shown, const std::string& text)
    {
        if (text == shown)
            return;
        shown = text;
        SetLabelText(label, shown.c_str());
    }

    static int Width(Widget w)
    {
        Dimension width = 0;
        XtVaGetValues(w, XmNwidth, &width, nullptr);
        return width;
    }

    // Calls the toolkit reports with no struct or a bad range pass unchecked. The model gets the
    // replaced range [startPos, endPos) and the inserted text. Its refusal sets doit to False,
    // which leaves the widget's text unchanged. In a masked field each inserted character becomes
    // a star after the model has taken the real text.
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
};

}  // namespace

// The specific field classes are tried by dynamic_cast first, then the separator and table type
// tags. Every other field gets a selection view.
std::unique_ptr<FieldView> MakeFieldView(ConfigField& field)
{
    if (!field.Parent || !field.Parent->HostWidget)
        return nullptr;
    if (auto* lab = dynamic_cast<LabField*>(&field))
        return std::make_unique<LabView>(*lab);
    if (auto* scale = dynamic_cast<ScaleField*>(&field))
        return std::make_unique<ScaleView>(*scale);
    if (auto* entry = dynamic_cast<EntryField*>(&field))
        return std::make_unique<EntryView>(*entry);
    if (field.Type == CfgSepField)
        return std::make_unique<SepView>(field);
    if (field.Type == CfgTabField)
        return MakeTableView(field);
    return MakeSelectionView(field);
}

// Views of the separator, static text, icon and slider fields.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/ScrollBar.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>

#include <string>

#include "config/fieldview_x.h"
#include "config/simplefields.h"
#include "config/slider.h"
#include "util/normalfont.h"
#include "util/pixmaps_x.h"
#include "util/widgets.h"

namespace {

void ForgetTop(Widget, XtPointer client, XtPointer)
{
    *static_cast<Widget*>(client) = nullptr;
}

}  // namespace

XFieldView::~XFieldView()
{
    // The widgets usually go with their dialog's shell, perhaps only when
    // the toolkit's dispatch has ended; a view that dies first takes its
    // own and leaves nothing that points back to it.
    if (!top_)
        return;
    XtRemoveCallback(top_, XmNdestroyCallback, ForgetTop, &top_);
    if (!(top_)->core.being_destroyed)
        XtDestroyWidget(top_);
}

Widget XFieldView::ParentWidget() const
{
    return field_.Parent ? static_cast<Widget>(field_.Parent->HostWidget) : nullptr;
}

Widget FieldWidget(const ConfigField& field)
{
    auto* view = dynamic_cast<XFieldView*>(field.View.get());
    return view ? view->Top() : nullptr;
}

namespace {

// Views forget their widgets when the toolkit destroys them first.
void Track(Widget& w)
{
    XtAddCallback(w, XmNdestroyCallback, ForgetTop, &w);
}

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
    explicit ScaleView(ScaleField& field) : XFieldView(field), scale_(field)
    {
        top_ = XtVaCreateWidget("Container", xmFormWidgetClass, ParentWidget(), nullptr);
        Track(top_);
        label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNleftAttachment, XmATTACH_FORM,
                                         XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
        SetLabelText(label_, field.Label.c_str());
        const int size = field.SliderSize();
        bar_ = XtVaCreateManagedWidget(
            "Scale", xmScrollBarWidgetClass, top_, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label_,
            XmNleftOffset, 5, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 1, XmNrightAttachment,
            XmATTACH_POSITION, XmNrightPosition, 99, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 99,
            XmNorientation, XmHORIZONTAL, XmNminimum, field.Min, XmNmaximum, field.Max + size, XmNvalue, field.Position,
            XmNsliderSize, size, XmNincrement, field.Step, XmNpageIncrement, size, XmNtraversalOn, True, nullptr);
        XtAddCallback(bar_, XmNvalueChangedCallback, Moved, this);
        XtAddCallback(bar_, XmNdragCallback, Moved, this);
    }

    Widget FocusWidget() const override { return bar_; }

    void Update() override
    {
        if (bar_)
            XtVaSetValues(bar_, XmNvalue, scale_.Position, nullptr);
    }

private:
    static void Moved(Widget, XtPointer client, XtPointer call)
    {
        auto* self = static_cast<ScaleView*>(client);
        auto* cb = static_cast<XmScrollBarCallbackStruct*>(call);
        self->scale_.UserEdit(std::to_string(self->scale_.ValueOf(cb->value)));
    }

    ScaleField& scale_;
    Widget label_ = nullptr;
    Widget bar_ = nullptr;
};

}  // namespace

std::unique_ptr<FieldView> MakeFieldView(ConfigField& field)
{
    if (!field.Parent || !field.Parent->HostWidget)
        return nullptr;
    if (auto* lab = dynamic_cast<LabField*>(&field))
        return std::make_unique<LabView>(*lab);
    if (auto* scale = dynamic_cast<ScaleField*>(&field))
        return std::make_unique<ScaleView>(*scale);
    if (field.Type == CfgSepField)
        return std::make_unique<SepView>(field);
    return nullptr;
}

void RegisterFieldViews()
{
    SetFieldViewFactory(MakeFieldView);
}

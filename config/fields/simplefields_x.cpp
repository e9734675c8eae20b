// Views of the separator and of the static text and icon.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>

#include <string>

#include "config/fields/fieldtypes_x.h"
#include "config/fields/simplefields.h"
#include "config/fieldview_x.h"
#include "util/normalfont_x.h"
#include "util/pixmaps_x.h"
#include "util/widgets_x.h"

namespace {

// The separator is the view's only widget, drawn as a horizontal line, and it serves as the top
// widget.
class SepView : public XFieldView {
public:
    explicit SepView(ConfigField& field) : XFieldView(field)
    {
        top_ = CreateTop("Sep", xmSeparatorWidgetClass, ParentWidget(), {ResourceArg(XmNorientation, XmHORIZONTAL)});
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
        const ShownString text(field.OrigText);
        // IconKind -1 means plain text. Any other kind builds a form with a picture label, using
        // pixmap 22 for kind 2 and 23 for every other kind.
        if (field.IconKind == -1) {
            // Without an icon the label itself is the top widget, so label_ and top_ are the same
            // widget.
            top_ = label_ = CreateTop("Label", xmLabelWidgetClass, parent,
                                      {ResourceArg(XmNalignment, XmALIGNMENT_BEGINNING),
                                       ResourceArg(XmNlabelString, reinterpret_cast<XtArgVal>(text.get()))});
        } else {
            top_ = CreateTop("Container", xmFormWidgetClass, parent);
            icon_ = XtVaCreateManagedWidget("ILabel", xmLabelWidgetClass, top_, XmNlabelType, XmPIXMAP, XmNlabelPixmap,
                                            GetPixmap(field.IconKind == 2 ? 22 : 23), XmNleftAttachment,
                                            XmATTACH_POSITION, XmNleftPosition, 0, XmNtopAttachment, XmATTACH_POSITION,
                                            XmNtopPosition, 0, XmNbottomAttachment, XmATTACH_POSITION,
                                            XmNbottomPosition, 100, nullptr);
            // Sits 5 pixels right of the icon, and Reconfig reserves those same 5 pixels.
            label_ = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, top_, XmNalignment, XmALIGNMENT_BEGINNING,
                                             XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, icon_, XmNleftOffset, 5,
                                             XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 0,
                                             XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 100,
                                             XmNlabelString, text.get(), nullptr);
        }
        Track(top_);
        // The margins are read once here. marginLeft 0, marginRight 0 and marginWidth 2 give
        // marginW_ 4.
        Dimension ml = 0, mr = 0, mw = 0, mt = 0, mb = 0, mh = 0;
        XtVaGetValues(label_, XmNmarginLeft, &ml, XmNmarginRight, &mr, XmNmarginWidth, &mw, XmNmarginTop, &mt,
                      XmNmarginBottom, &mb, XmNmarginHeight, &mh, nullptr);
        marginW_ = ml + mr + 2 * mw;
        marginH_ = mt + mb + 2 * mh;
    }

    // The reserved width is the margins plus, with an icon, its width and the gap: 4 + 16 + 5 =
    // 25. An empty result from Rewrap leaves the label as it is. Height is set only without an
    // icon, because the form's top and bottom attachments size a label that sits next to one.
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
    // A reference, so the field must outlive this view.
    LabField& lab_;
    Widget label_ = nullptr;
    Widget icon_ = nullptr;
    int marginW_ = 0;
    int marginH_ = 0;
};

}  // namespace

std::unique_ptr<FieldView> MakeSepView(ConfigField& field)
{
    return std::make_unique<SepView>(field);
}

std::unique_ptr<FieldView> MakeLabView(LabField& field)
{
    return std::make_unique<LabView>(field);
}

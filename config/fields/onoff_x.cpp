// The view of the on/off switch.
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "config/fields/fieldtypes_x.h"
#include "config/fields/onoff.h"
#include "config/fieldview_x.h"
#include "config/placement_x.h"
#include "config/wordwrap.h"
#include "util/normalfont_x.h"
#include "util/widgets_x.h"

namespace {

// The on/off switch: a toggle button "Button" labelled with the
// description, or an option menu "Button" with its pulldown "Menu" whose
// entries (push button gadgets) are named by their texts.  Every change of the user goes to the
// model, which runs the switch's CHANGE_ITEM references.
class ChkView : public XFieldView {
public:
    explicit ChkView(ChkField& field) : XFieldView(field), chk_(field)
    {
        Widget parent = ParentWidget();
        if (field.IsToggle) {
            const ShownString text(field.Description);
            top_ = CreateTop("Button", xmToggleButtonWidgetClass, parent,
                             {ResourceArg(XmNalignment, XmALIGNMENT_BEGINNING),
                              ResourceArg(XmNlabelString, reinterpret_cast<XtArgVal>(text.get())),
                              ResourceArg(XmNset, field.GetChkIndex() == 1 ? XmSET : XmUNSET)});
            Track(top_);
            XtAddCallback(top_, XmNvalueChangedCallback, Switched, this);
            Dimension ml = 0, mr = 0, mw = 0, mt = 0, mb = 0, mh = 0;
            XtVaGetValues(top_, XmNmarginLeft, &ml, XmNmarginRight, &mr, XmNmarginWidth, &mw, XmNmarginTop, &mt,
                          XmNmarginBottom, &mb, XmNmarginHeight, &mh, nullptr);
            marginW_ = ml + mr + mw + 20;
            marginH_ = mt + mb + mh;
        } else {
            menu_ = XmCreatePulldownMenu(parent, const_cast<char*>("Menu"), nullptr, 0);
            // The entries first, managed together: the menu takes its size
            // once, and the option menu is made showing the current one.
            for (int i = 0; i < field.ItemCount(); ++i) {
                Widget b = XtCreateWidget(field.Texts[i].c_str(), xmPushButtonGadgetClass, menu_, nullptr, 0);
                XtAddCallback(b, XmNactivateCallback, Chosen, this);
                entries_.push_back(b);
            }
            if (!entries_.empty())
                XtManageChildren(entries_.data(), static_cast<Cardinal>(entries_.size()));
            // The label wrapped to the width the dialog gives the field,
            // when it says so.
            const int width = CreationWidth(field);
            if (width > 0)
                menuLabel_ = MenuLabel(width);
            XmString label = width > 0 ? MakeXmString(menuLabel_->c_str())
                                       : MakeXmStringLocalized(field.Description.c_str());
            // The label starts where the other fields' labels do.
            std::vector<Arg> args{ResourceArg(XmNsubMenuId, reinterpret_cast<XtArgVal>(menu_)),
                                  ResourceArg(XmNlabelString, reinterpret_cast<XtArgVal>(label)),
                                  ResourceArg(XmNmarginWidth, 0)};
            const int current = field.GetChkIndex();
            if (current >= 0 && current < static_cast<int>(entries_.size()))
                args.push_back(ResourceArg(XmNmenuHistory, reinterpret_cast<XtArgVal>(entries_[current])));
            top_ = CreateTopOptionMenu("Button", parent, std::move(args));
            XmStringFree(label);
            Track(top_);
            if (Widget optionLabel = XmOptionLabelGadget(top_))
                XtVaSetValues(optionLabel, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
        }
        InstallKeyHelp(top_, field);
        Update();
    }

    void Update() override
    {
        if (!top_)
            return;
        if (chk_.IsToggle) {
            XmToggleButtonSetState(top_, chk_.GetChkIndex() == 1, False);
        } else if (chk_.GetChkIndex() >= 0 && chk_.GetChkIndex() < static_cast<int>(entries_.size())) {
            // Set only when it changes: the option menu lays itself out again for each.
            Widget shown = nullptr;
            XtVaGetValues(top_, XmNmenuHistory, &shown, nullptr);
            if (shown != entries_[chk_.GetChkIndex()])
                XtVaSetValues(top_, XmNmenuHistory, entries_[chk_.GetChkIndex()], nullptr);
        }
    }

    // The label wrapped to the width: a toggle's beside its indicator, an
    // option menu's in half of it.
    void Reconfig(int width) override
    {
        std::string label = chk_.Description;
        if (chk_.IsToggle) {
            const int lines = WrapTextByWidth(label, width - marginW_, NormalTextWidth);
            const ShownString text(label);
            XtVaSetValues(top_, XmNlabelString, text.get(), XmNheight,
                          static_cast<Dimension>((lines + 1) * NormalFontHeight + marginH_), nullptr);
        } else {
            // Set again only when the width changes the text.
            label = MenuLabel(width);
            if (menuLabel_ && label == *menuLabel_)
                return;
            XmString text = MakeXmString(label.c_str());
            XtVaSetValues(top_, XmNlabelString, text, nullptr);
            XmStringFree(text);
            menuLabel_ = label;
        }
    }

    // An option menu's button starts in the column of the other inputs: its
    // label takes the room up to there.
    void GetAlign(int& left, int&) override
    {
        if (chk_.IsToggle)
            return;
        Widget optionLabel = XmOptionLabelGadget(top_);
        Dimension margin = 0, spacing = 0, width = 0;
        XtVaGetValues(top_, XmNmarginWidth, &margin, XmNspacing, &spacing, nullptr);
        XtVaGetValues(optionLabel, XmNwidth, &width, nullptr);
        left = std::max(left, margin + width + spacing);
    }

    void SetAlign(int left, int) override
    {
        if (chk_.IsToggle)
            return;
        Widget optionLabel = XmOptionLabelGadget(top_);
        Dimension margin = 0, spacing = 0;
        XtVaGetValues(top_, XmNmarginWidth, &margin, XmNspacing, &spacing, nullptr);
        XtVaSetValues(optionLabel, XmNrecomputeSize, False, XmNwidth,
                      static_cast<Dimension>(std::max(1, left - margin - spacing)), nullptr);
    }

private:
    // An option menu's label: wrapped to half the width.
    std::string MenuLabel(int width) const
    {
        std::string label = chk_.Description;
        WrapTextByWidth(label, width / 2, NormalTextWidth);
        return label;
    }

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
    std::optional<std::string> menuLabel_;  // the option menu's label as set
    int marginW_ = 0;
    int marginH_ = 0;
};

}  // namespace

std::unique_ptr<FieldView> MakeChkView(ChkField& field)
{
    return std::make_unique<ChkView>(field);
}

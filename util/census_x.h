#pragma once
// A count of the widgets below a widget by kind, for benchmarks that set a
// window of this program beside one of another program and must show that
// both build the same: text fields, labels (push buttons, toggles and
// cascades not counted), forms, toggles and option menus, gadgets counted
// with their widget kind.  Header only, so that a bare benchmark program
// can count its own windows the same way.
#include <X11/IntrinsicP.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>

#include <string>

struct WidgetCensus {
    int TextFields = 0;
    int Labels = 0;
    int Forms = 0;
    int Toggles = 0;
    int OptionMenus = 0;
    int All = 0;

    void Count(Widget w)
    {
        ++All;
        WidgetClass c = XtClass(w);
        if (c == xmTextFieldWidgetClass || c == xmTextWidgetClass)
            ++TextFields;
        else if (c == xmLabelWidgetClass || c == xmLabelGadgetClass)
            ++Labels;
        else if (c == xmFormWidgetClass)
            ++Forms;
        else if (c == xmToggleButtonWidgetClass || c == xmToggleButtonGadgetClass)
            ++Toggles;
        else if (c == xmRowColumnWidgetClass) {
            unsigned char type = 0;
            XtVaGetValues(w, XmNrowColumnType, &type, nullptr);
            if (type == XmMENU_OPTION)
                ++OptionMenus;
        }
        if (!XtIsWidget(w))
            return;  // a gadget: no children, no popups
        if (XtIsComposite(w)) {
            WidgetList children = nullptr;
            Cardinal n = 0;
            XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &n, nullptr);
            for (Cardinal i = 0; i < n; ++i)
                Count(children[i]);
        }
        // Pulldown menus are popups of their cascade's parent.
        for (Cardinal i = 0; i < w->core.num_popups; ++i)
            Count(w->core.popup_list[i]);
    }

    // "census-KIND N" lines, one per kind, for a phase log.
    std::string Lines() const
    {
        return "census-textfields " + std::to_string(TextFields) + "\ncensus-labels " + std::to_string(Labels) +
               "\ncensus-forms " + std::to_string(Forms) + "\ncensus-toggles " + std::to_string(Toggles) +
               "\ncensus-optionmenus " + std::to_string(OptionMenus) + "\ncensus-widgets " + std::to_string(All) +
               "\n";
    }
};

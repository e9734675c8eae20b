#pragma once
// A count of the widgets below a widget by class, for benchmarks that set a
// window of this program beside one of another program and must show what
// each builds: every widget and gadget is counted under its class's name
// (an option menu apart from other row-columns, and a menu shell's
// row-column as a menu).  Header only, so that a bare benchmark program can
// count its own windows the same way.
#include <X11/IntrinsicP.h>
#include <Xm/RowColumn.h>

#include <map>
#include <string>

struct WidgetCensus {
    std::map<std::string, int> ByClass;
    int All = 0;

    void Count(Widget w)
    {
        ++All;
        std::string name = XtClass(w)->core_class.class_name;
        if (XtClass(w) == xmRowColumnWidgetClass) {
            unsigned char type = 0;
            XtVaGetValues(w, XmNrowColumnType, &type, nullptr);
            if (type == XmMENU_OPTION)
                name += "(option)";
            else if (type == XmMENU_PULLDOWN || type == XmMENU_POPUP)
                name += "(menu)";
            else if (type == XmMENU_BAR)
                name += "(menubar)";
        }
        ++ByClass[name];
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

    // "census-CLASS N" lines, one per class, and "census-widgets N" for all,
    // for a phase log.
    std::string Lines() const
    {
        std::string lines;
        for (const auto& [name, n] : ByClass)
            lines += "census-" + name + " " + std::to_string(n) + "\n";
        return lines + "census-widgets " + std::to_string(All) + "\n";
    }
};

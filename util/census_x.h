#pragma once
// A count of the widgets below a widget by class, for benchmarks that set a
// window of this program beside one of another program and must show what
// each builds: every widget and gadget is counted under its class's name
// (an option menu apart from other row-columns, and a menu shell's
// row-column as a menu).  Header only, so that a bare benchmark program can
// count its own windows the same way.
#include <X11/IntrinsicP.h>
#include <Xm/RowColumnP.h>

#include <map>
#include <string>
#include <utility>

struct WidgetCensus {
    int All = 0;

    // Reads the toolkit's own records (children, popups, a row-column's
    // type) rather than asking for them as resources: the count runs inside
    // the time it helps to explain.
    void Count(Widget w)
    {
        ++All;
        WidgetClass cls = XtClass(w);
        unsigned char type = XmWORK_AREA;
        if (cls == xmRowColumnWidgetClass)
            type = RC_Type(reinterpret_cast<XmRowColumnWidget>(w));
        ++counts_[{cls, type}];
        if (!XtIsWidget(w))
            return;  // a gadget: no children, no popups
        if (XtIsComposite(w)) {
            const CompositePart& composite = reinterpret_cast<CompositeWidget>(w)->composite;
            for (Cardinal i = 0; i < composite.num_children; ++i)
                Count(composite.children[i]);
        }
        // Pulldown menus are popups of their cascade's parent.
        for (Cardinal i = 0; i < w->core.num_popups; ++i)
            Count(w->core.popup_list[i]);
    }

    // The counts by the name of the class (an option menu apart from other
    // row-columns, and a menu shell's row-column as a menu).
    std::map<std::string, int> ByClass() const
    {
        std::map<std::string, int> byClass;
        for (const auto& [kind, n] : counts_) {
            std::string name = kind.first->core_class.class_name;
            if (kind.first == xmRowColumnWidgetClass) {
                if (kind.second == XmMENU_OPTION)
                    name += "(option)";
                else if (kind.second == XmMENU_PULLDOWN || kind.second == XmMENU_POPUP)
                    name += "(menu)";
                else if (kind.second == XmMENU_BAR)
                    name += "(menubar)";
            }
            byClass[name] += n;
        }
        return byClass;
    }

    // "census-CLASS N" lines, one per class, and "census-widgets N" for all,
    // for a phase log.
    std::string Lines() const
    {
        std::string lines;
        for (const auto& [name, n] : ByClass())
            lines += "census-" + name + " " + std::to_string(n) + "\n";
        return lines + "census-widgets " + std::to_string(All) + "\n";
    }

private:
    std::map<std::pair<WidgetClass, unsigned char>, int> counts_;
};

// The small-icon view: a column of entries, each the device's small icon
// with its name beside it.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>

#include "ui/view_common_x.h"
#include "util/pixmaps.h"
#include "util/widgets_x.h"

namespace {

class SmallView : public IconView {
public:
    // The base's row-column stacks the entries vertically.
    explicit SmallView(unsigned bit) : IconView(SmallViewName, bit, XmVERTICAL) {}

protected:
    void MakeLabels(Entry& entry) override
    {
        Args sym;
        sym.Add(XmNlabelType, XmPIXMAP);
        SetPosAttachments(sym, 0, 0, -1, 100);
        entry.SymLabel = XmCreateLabel(entry.NameForm, const_cast<char*>("SymLabel"), sym.List(), sym.Count());

        Args name;
        SetPosAttachments(name, -1, 0, 100, 100);
        // The name starts at the icon's edge, so the two sit side by side.
        AttachLeftWidget(name, entry.SymLabel, 0);
        // Left alignment lines up names of different lengths in the column.
        name.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        entry.NameLabel =
            XmCreateLabel(entry.NameForm, const_cast<char*>("NameLabel"), name.List(), name.Count());
    }

    int IconPicture(const InfoStruct& device) const override
    {
        // The small index adds icons 5 and 6 for working NetBSD and Linux devices.
        return ePixmap_SmallDevice + GetSmallIconIndex(device);
    }
};

}  // namespace

PaneView& AddView_Small(int n)
{
    return AddViewOnce<SmallView>(n, "SmallSymsButton");
}

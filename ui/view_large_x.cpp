// The large-icon view: a horizontal row of entries, each the device's icon
// with its name under it.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>

#include "ui/view_common_x.h"
#include "util/pixmaps.h"
#include "util/widgets_x.h"

namespace {

class LargeView : public IconView {
public:
    explicit LargeView(unsigned bit) : IconView(LargeViewName, bit, XmHORIZONTAL)
    {
        // Room between the entries, so that two names never run together.
        XtVaSetValues(TopWidget, XmNspacing, kEntrySpacing, nullptr);
    }

    static constexpr Dimension kEntrySpacing = 16;

protected:
    void MakeLabels(Entry& entry) override
    {
        Args sym;
        sym.Add(XmNlabelType, XmPIXMAP);
        SetPosAttachments(sym, 0, 0, 100, -1);
        entry.SymLabel = XmCreateLabel(entry.NameForm, const_cast<char*>("SymLabel"), sym.List(), sym.Count());

        Args name;
        SetPosAttachments(name, 0, -1, 100, -1);
        AttachTopWidget(name, entry.SymLabel, 0);
        entry.NameLabel =
            XmCreateLabel(entry.NameForm, const_cast<char*>("NameLabel"), name.List(), name.Count());
    }

    int IconPicture(const InfoStruct& device) const override
    {
        return ePixmap_LargeDevice + GetIconIndex(device);
    }
};

}  // namespace

PaneView& AddView_Large(int n)
{
    return AddViewOnce<LargeView>(n, "LargeSymsButton");
}

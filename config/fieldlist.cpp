#include "config/fieldlist.h"

ConfigField& AppendField(FieldList& list, std::unique_ptr<ConfigField> field)
{
    ConfigField& f = *field;
    f.Prev = list.empty() ? nullptr : list.back().get();
    f.Next = nullptr;
    if (f.Prev)
        f.Prev->Next = &f;
    list.push_back(std::move(field));
    return f;
}

// ---- Placement ------------------------------------------------------------------------

// A field joins the tail of its list.  In a shown dialog it is also placed:
// rows start at position 1; a full-width field ends at base - 1, a
// half-width one at (base - 1) / 2, and a second half-width field fills the
// rest of its row; each row is attached below the last shown row with
// offset 3.  Hidden fields are counted but never managed, and nothing is
// attached to them.
int AttachField(FieldList& list, std::unique_ptr<ConfigField> field, int& halfState, bool layout, int base,
                int pixelWidth, bool attachBottom)
{
    const int count = static_cast<int>(list.size()) + 1;
    ConfigField* last = nullptr;
    ConfigField* beforeLast = nullptr;
    for (const auto& f : list) {
        if (f->Hidden)
            continue;
        beforeLast = last;
        last = f.get();
    }
    ConfigField* oldTail = list.empty() ? nullptr : list.back().get();
    ConfigField& f = AppendField(list, std::move(field));
    if (!layout)
        return count;

    int right = base - 1;
    if (attachBottom && oldTail)
        oldTail->Placement.bottom = {};

    FieldPlacement& p = f.Placement;
    p = {};
    p.planned = true;
    const Attachment formTop{Attachment::ToForm, 0, 3, nullptr};
    auto below = [](const ConfigField* other) { return Attachment{Attachment::ToField, 0, 3, other}; };
    if (f.Arrange == 1) {
        right /= 2;
        if (last && last->Arrange == 1 && halfState != 0) {
            p.left = {Attachment::AtPosition, right, 0, nullptr};
            p.right = {Attachment::AtPosition, 2 * right, 0, nullptr};
            p.top = beforeLast ? below(beforeLast) : formTop;
            halfState = 0;
        } else {
            p.left = {Attachment::AtPosition, 1, 0, nullptr};
            p.right = {Attachment::AtPosition, right, 0, nullptr};
            if (last && last->Arrange != 1)
                p.top = below(last);
            else if (last && beforeLast)
                p.top = below(beforeLast);
            else
                p.top = formTop;
            halfState = 1;
        }
    } else {
        p.left = {Attachment::AtPosition, 1, 0, nullptr};
        p.right = {Attachment::AtPosition, right, 0, nullptr};
        p.top = last ? below(last) : formTop;
    }
    if (attachBottom)
        p.bottom = {Attachment::ToForm, 0, 3, nullptr};
    p.managed = !f.Hidden;
    p.width = pixelWidth * right / 100;
    f.ReconfigProc(p.width);
    return count;
}

void AlignFields(FieldList& list)
{
    int first = 0, second = 0;
    for (const auto& f : list)
        f->GetAlignProc(first, second);
    for (const auto& f : list)
        f->SetAlignProc(first, second);
}

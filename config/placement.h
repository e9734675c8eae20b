#pragma once
// Placement as data: where a field's widget goes in its form, computed when
// the field joins a list of a shown dialog (fieldlist.h) and applied to the
// widgets when they are made (placement_x.h).

class ConfigField;

// One side of a widget in its form (Motif form attachments).
struct Attachment {
    enum Kind {
        Unattached,
        ToForm,      // to the form's side, with an offset
        AtPosition,  // at a position of the form's base (fractionBase)
        ToField,     // to the other side of a field's widget, with an offset
        ToTitle,     // to the other side of the group's title label
        ToLogo,      // to the other side of the group's logo label
    };
    Kind kind = Unattached;
    int position = 0;
    int offset = 0;
    const ConfigField* field = nullptr;  // for ToField

    bool operator==(const Attachment&) const = default;
};

struct FieldPlacement {
    bool planned = false;  // the field was laid out (only in shown dialogs)
    Attachment left, right, top, bottom;
    bool managed = false;
    int width = 0;  // pixels handed to ReconfigProc

    bool operator==(const FieldPlacement&) const = default;
};

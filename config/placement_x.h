#pragma once
// The widget side of a field's placement and help key.
#include <X11/Intrinsic.h>

#include <functional>

#include "config/field.h"

// What the attachments of a placement refer to: the widget of another field,
// a group's title and logo labels.
struct PlacementTargets {
    std::function<Widget(const ConfigField*)> widgetOf;
    Widget title = nullptr;
    Widget logo = nullptr;
};

// Sets the form attachments of w as the placement says and manages it when
// the placement does.  An unplanned placement changes nothing.
void ApplyFieldPlacement(Widget w, const FieldPlacement& placement, const PlacementTargets& targets);

// Installs the help key on an input widget of the field: Help, F1 and KP_F1
// are taken before any other handler or translation sees them (and open the
// field's help topic when it has one); every other key passes.
void InstallKeyHelp(Widget w, const ConfigField& field);

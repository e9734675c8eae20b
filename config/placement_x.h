#pragma once
// The widget side of a field's placement and help key.
#include <X11/Intrinsic.h>

#include <functional>
#include <vector>

#include "config/field.h"
#include "util/widgets_x.h"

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

// While one lives, the top widget of `field` is made with its form
// attachments (AddCreationPlacement): no second pass over its resources.
// Placed() says whether the field's view took them; then ManageAsPlaced
// is all that is left to do, else ApplyFieldPlacement.  The width its
// ReconfigProc will get next, when known (CreationWidth), lets the view
// make its labels with their wrapped texts at once.
class PlacementAtCreation {
public:
    PlacementAtCreation(const ConfigField& field, PlacementTargets targets, int width = 0);
    ~PlacementAtCreation();
    PlacementAtCreation(const PlacementAtCreation&) = delete;
    PlacementAtCreation& operator=(const PlacementAtCreation&) = delete;
    bool Placed() const { return placed_; }

private:
    friend void AddCreationPlacement(const ConfigField& field, std::vector<Arg>& args);
    friend int CreationWidth(const ConfigField& field);
    const ConfigField& field_;
    PlacementTargets targets_;
    int width_;
    PlacementAtCreation* outer_;
    bool placed_ = false;
};

// Adds the form attachments of the field's placement to the resources of
// its top widget about to be made, when a PlacementAtCreation for the field
// lives (and only once).
void AddCreationPlacement(const ConfigField& field, std::vector<Arg>& args);

// The width the field's ReconfigProc gets right after its widgets are made
// (a PlacementAtCreation for the field lives), or 0 when unknown.
int CreationWidth(const ConfigField& field);

// The pixels between a field's label and the input beside it.
constexpr int kBesideLabelGap = 3;

// The attachments of an input beside its field's label: the whole height of
// the field's row, its left side kBesideLabelGap right of the label.
void AddBesideLabel(Args& args, Widget label);

// Manages w or not as its placement says (an unplanned one changes nothing).
void ManageAsPlaced(Widget w, const FieldPlacement& placement);

// Installs the help key on an input widget of the field: Help, F1 and KP_F1
// are taken before any other handler or translation sees them (and open the
// field's help topic when it has one); every other key passes.
void InstallKeyHelp(Widget w, const ConfigField& field);

#pragma once
// The view interface of a field: its widgets, made only for dialogs that
// are shown.
class ConfigField;

// The widgets of one field.  Made by RealizeProc through the factory that
// the user interface registers; the model calls Update after every change
// of the shown value.
class FieldView {
public:
    virtual ~FieldView() = default;
    // Show the model's current shown value.
    virtual void Update() {}
    // Adapt the widgets to a width in pixels.
    virtual void Reconfig(int width) {}
    // Apply the common label widths of AlignFields.
    virtual void SetAlign(int first, int second) {}
    // The widths the fixed parts need (for AlignFields).
    virtual void GetAlign(int& first, int& second) {}
    // Takes down windows of the field's own (a table's row dialog) when the
    // configuration dialog goes down.
    virtual void Close() {}
};

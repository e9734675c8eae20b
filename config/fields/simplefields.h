#pragma once
// Fields without a value: the separator line and the static text (on
// wizard pages also with an icon).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/field.h"

class SepField : public ConfigField {
public:
    SepField() : ConfigField(CfgSepField) {}
    bool ValidProc() const override { return true; }
    bool Editable() const override { return false; }
};

class LabField : public ConfigField {
public:
    LabField() : ConfigField(CfgLabField) {}
    bool ValidProc() const override { return true; }
    bool Editable() const override { return false; }
    std::string DisplayText() const override { return OrigText; }
    // An icon keeps its outputs untouched and says it has no items.
    bool GetItemValsProc(const std::vector<std::string>*& values,
                         const std::vector<std::string>*& texts) const override;

    // The text wrapped anew for a width the layout gives: reserved is what
    // the label's margins (and an icon with its offset) take of it.  The
    // height keeps one spare line.  Nothing when the width is the one the
    // text was last wrapped to.
    struct Wrapped {
        std::string text;
        int lines = 1;
        int height = 0;
    };
    std::optional<Wrapped> Rewrap(int width, int reserved, int marginH, int fontHeight,
                                  const std::function<int(std::string_view)>& measure);

    std::string OrigText;  // the text as read
    int IconKind = -1;     // -1 a static text; else the icon's kind (2: warning)
    int LastWidth = -1;    // the width the text was last wrapped to
};

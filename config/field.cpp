/*
 * Implements the base field's procedures. Each public procedure wraps the type's protected hook
 * with the write-back state (the filled value and the changed flag) and then refreshes the view,
 * while layout calls reach the view only when one was made. Free helpers give the printout label,
 * an id's text notation and the refusal box text.
 */
#include "config/field.h"

#include <cstdio>

#include "config/dialogui.h"
#include "util/format_check.h"
#include "util/resources.h"

// ---- The field -----------------------------------------------------------------------

ConfigField::~ConfigField() = default;

void ConfigField::RealizeProc()
{
    if (!View)
        View = ConfigDialogUiInUse().MakeFieldView(*this);
}

void ConfigField::PrintProc(const SNMPNode& tree)
{
    // Filling starts unchanged. A field without an id keeps no filled value, so WriteProc always
    // stores it as shown.
    filled_ = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    changed_ = false;
    Show(tree);
    Refresh();
}

void ConfigField::ResetProc()
{
    // A reset counts as a change, so the default is stored rather than the filled value.
    changed_ = true;
    Reset();
    Refresh();
}

void ConfigField::WriteProc(SNMPNode& tree)
{
    // An unchanged field with a filled value writes that exact text back, bypassing the type's
    // Store conversion.
    if (!Changed() && filled_) {
        PutSNMPTree(tree, std::string_view(*filled_), SNMPId);
        return;
    }
    Store(tree);
}

void ConfigField::WriteActProc(std::string_view text)
{
    // A refused text leaves the changed flag as it was, and the view is refreshed either way.
    if (WriteAct(text))
        changed_ = true;
    Refresh();
}

bool ConfigField::UserEdit(std::string_view shown)
{
    if (!Edit(shown))
        return false;
    changed_ = true;
    Refresh();
    return true;
}

void ConfigField::ReconfigProc(int width)
{
    if (View)
        View->Reconfig(width);
}

bool ConfigField::GetItemValsProc(const std::vector<std::string>*& values, const std::vector<std::string>*& texts) const
{
    values = nullptr;
    texts = nullptr;
    return false;
}

void ConfigField::GetAlignProc(int& first, int& second) const
{
    if (View)
        View->GetAlign(first, second);
}

void ConfigField::SetAlignProc(int first, int second)
{
    if (View)
        View->SetAlign(first, second);
}

std::unique_ptr<ConfigField> CreateConfigField()
{
    return std::make_unique<ConfigField>();
}

const std::string& GetPrintLabel(const ConfigField& field)
{
    return field.PrintName.empty() ? field.Description : field.PrintName;
}

std::string SNMPidText(const SNMPid& id, bool hex)
{
    const int n = SNMPidLength(id);
    if (n == 0)
        return "-";
    std::string text;
    char buffer[16];
    for (int i = 0; i < n; ++i) {
        // Wildcard components print as 0. For example, components 18 and 1 give "0012-01" in hex
        // and "18.1" in decimal.
        const unsigned value = id[i] == SNMPWildcard ? 0u : id[i];
        if (hex)
            std::snprintf(buffer, sizeof buffer, i == 0 ? "%04x" : "-%02x", value);
        else
            std::snprintf(buffer, sizeof buffer, i == 0 ? "%u" : ".%u", value);
        text += buffer;
    }
    return text;
}

std::optional<std::string> NotTakenText(const ConfigField& field)
{
    if (field.ValidProc())
        return std::nullopt;
    const std::string rule = field.InvalidRule().value_or(std::string());
    // A field without a label shows "???" in its place.
    const std::string& label = field.LabelText();
    return FormatText(AppRes.fieldnottakenmsg, label.empty() ? "???" : label.c_str(), rule.c_str());
}

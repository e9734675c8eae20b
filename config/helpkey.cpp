/*
 * Turns a help key pressed in a field into that field's help text, found through a topic name
 * built from the field's help number.
 */
#include "config/helpkey.h"

#include <strings.h>

#include "config/dialogui.h"
#include "config/field.h"
#include "util/help.h"

bool KeyHelpHandler(const ConfigField& field, unsigned long keysym)
{
    constexpr unsigned long kHelp = 0xff6a, kF1 = 0xffbe, kKpF1 = 0xff91;
    if (keysym != kHelp && keysym != kF1 && keysym != kKpF1)
        return false;
    if (field.HelpId < 0)
        return true;
    const std::string name = "IDH_CFGHELP_" + std::to_string(field.HelpId);
    // Names match without regard to case and the first match wins; with no match nothing is shown,
    // yet the key is still consumed.
    for (const HelpLink& link : LabLinks) {
        if (link.Name && strcasecmp(link.Name, name.c_str()) == 0) {
            ConfigDialogUiInUse().ShowHelpText(field.LabelText(), link.Text ? link.Text : "");
            break;
        }
    }
    return true;
}

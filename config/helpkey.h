#pragma once
// The help key of configuration fields.
#include <functional>
#include <string>

class ConfigField;

// The help key: true when the key symbol is one of the help keys (Help, F1,
// KP_F1), which are never passed on.  For those, a field with a help topic
// shows the topic IDH_CFGHELP_n of the help file through the hook.
bool KeyHelpHandler(const ConfigField& field, unsigned long keysym);
using ShowHelpTextHook = std::function<void(const std::string& title, const std::string& text)>;
void SetShowHelpTextHook(ShowHelpTextHook hook);
const ShowHelpTextHook& CurrentShowHelpTextHook();

#pragma once
// The help key of configuration fields.

class ConfigField;

// The help key: true when the key symbol is one of the help keys (Help, F1,
// KP_F1), which are never passed on.  For those, a field with a help topic
// shows the topic IDH_CFGHELP_n of the help file (ConfigDialogUi).
bool KeyHelpHandler(const ConfigField& field, unsigned long keysym);

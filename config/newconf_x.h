#pragma once
// The list of description files for a new configuration, "NewConfDialog":
// "List" and "ButtonBox" with "OKButton" (sensitive once an entry is
// chosen) and "CancelButton".  Built on first use and kept.
#include <Xm/Xm.h>

#include "config/newconf.h"

// Fills the list with the catalogue's descriptions and shows it.
void ShowNewConfList(const DSCCatalog& catalog);
// The error box of new configurations.
void ShowNewConfError(const std::string& text);

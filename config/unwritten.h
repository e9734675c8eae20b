#pragma once
// What quitting now would throw away: the open windows that hold changes
// not written yet.
#include <string>
#include <vector>

// The titles of those windows, as their title bars show them: device
// configuration dialogs with a changed field (or with OK pressed and the
// write not done), configuration files being edited with a changed field,
// new configurations with a changed field or waiting for their file name,
// and setup wizards past their first page or with a changed field on it.
std::vector<std::string> UnwrittenWindows();

#pragma once
// The error box of a printout that could not be made (no description file
// for the device): picture 21, the error title, OK does nothing more.
#include <string>

void ShowPrintError(const std::string& text);

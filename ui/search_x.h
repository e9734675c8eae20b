#pragma once
// The search dialog "SearchDialog" and the device search with its wait box.
//
// A search is one synchronous call: the wait box comes up, the LAN is
// searched (when SEARCHLAN is on), then the serial ports (when SEARCHSERIAL
// is on), the box goes down and every new device is added to the current
// group, marked and checked.  While the search waits, its hook dispatches
// events, so open dialogs and due timers run; a transfer that one of them
// asks for meanwhile is refused by the busy transport or, for a device
// check, waits until the search has ended.
#include <Xm/Xm.h>

#include <string>
#include <vector>

// Runs a search.  interactive 1 (the dialog) reports a search that found no
// new device; 0 (start-up) shows nothing then.  interfaceNames restricts the
// LAN search to the interfaces of those names (an empty list searches none);
// nullptr searches every interface.  Does nothing while a search runs.
void SearchDevices(int interactive, const std::vector<std::string>* interfaceNames);

// Shows the search dialog (made at the first call): the toggles take
// SEARCHLAN and SEARCHSERIAL, the list the interfaces that are up and can
// broadcast, every one of them selected.
void Start_Search_Dialog();


#pragma once
// What the display tests of the device search share: the real main window
// with the search and the device check installed, the options of the search
// at known values, an empty current group, and the result box.
#include "tests/display/harness.h"

#include <Xm/MessageB.h>

#include <vector>

#include "device/device.h"
#include "device/serial.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "ui/mainwin_x.h"
#include "ui/search.h"
#include "ui/search_x.h"
#include "ui/wiring_x.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace searchtest {

// The result box while it is shown: a notice or an error box, named by the
// title of its first use.
inline Widget ResultBox()
{
    for (const char* name : {AppRes.searchresulttitle, AppRes.errortitle})
        for (Widget box : harness::BoxesNamed(name))
            if (XtIsManaged(box))
                return box;
    return nullptr;
}

inline bool ResultBoxUp()
{
    return ResultBox() != nullptr;
}

inline void CloseResultBox()
{
    if (Widget box = ResultBox())
        harness::Call(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON), XmNactivateCallback);
}

// The search's wait box (the only wait box of these tests that a search
// makes; a device check's comes after the search).
inline Widget WaitBox()
{
    return harness::BoxNamed(AppRes.waittitle);
}

// Opens the application with its main window at the first call; then, for
// a test of the program-state fixture (which takes the wiring back after
// each), wires the device check, its boxes and the search, sets the search
// options (LAN only, 1 s, no reverse lookup, the setup offered) and closes
// the result box.
inline void Prepare()
{
    harness::OpenApp();
    if (!MainWindowForm())
        CreateMainWindow(AppShell);
    WireSysinfoBoxes();
    ProgramSettings().SearchLan = 1;
    ProgramSettings().SearchSerial = 0;
    ProgramSettings().LanSearchTimeout = 1;
    ProgramSettings().DoReverse = 0;
    ProgramSettings().AutoStartAssist = 1;
    SerialSearchPattern = kSerialPortPattern;
    CloseResultBox();
}

// The Device menu's search entry.
inline void OpenDialogFromMenu()
{
    harness::Call(harness::Find("*Device_Menu.SearchButton", MainWindowForm()), XmNactivateCallback);
}

}  // namespace searchtest

// Ortelcraft: find, list, configure and update the routers and ISDN access
// devices of one product family.
#include <Xm/Xm.h>

#include "device/device.h"
#include "device/devlist_x.h"
#include "ui/mainwin.h"
#include "util/resources_x.h"
#include "util/system.h"
#include "util/widgets.h"

int main(int argc, char** argv)
{
    ProgName = argv[0];
    InitDeviceGroups();
    AppShell = XtVaOpenApplication(&AppContext, "Ortelcraft", nullptr, 0, &argc, argv, nullptr,
                                   applicationShellWidgetClass, nullptr);
    LoadResources();
    CheckResourcesLoaded(ProgName);
    InstallDeviceListBoxes();

    CreateMainWindow(AppShell);
    ShowView("DETVIEW");
    UpdateStatusLine();
    ApplyTreeView();
    XtAppMainLoop(AppContext);
    return 0;
}

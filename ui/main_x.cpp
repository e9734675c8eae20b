// Ortelcraft: find, list, configure and update the routers and ISDN access
// devices of one product family.
//
// Start-up runs in a fixed order: the option defaults and the root group,
// the language, the toolkit, the text resources (without them the program
// stops before any file is read), the system and per-user list files (whose
// devices may be checked at once, before any window exists), the main
// window, and the main loop, whose first timer does the rest (StartupWork).
#include <Xm/Xm.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "config/configjob.h"
#include "config/configjob_x.h"
#include "config/dialog_x.h"
#include "config/field.h"
#include "config/wizard_x.h"
#include "config/wizardjob.h"

#include "device/conftransfer_x.h"
#include "device/device.h"
#include "device/devlist_x.h"
#include "device/extcmd.h"
#include "device/firmware.h"
#include "device/firmware_x.h"
#include "device/listfile.h"
#include "device/options.h"
#include "device/queue.h"
#include "device/sysinfo.h"
#include "device/sysinfo_x.h"
#include "ui/fileconfig_x.h"
#include "ui/grouptree_x.h"
#include "ui/mainwin_x.h"
#include "ui/upload.h"
#include "ui/printjob_x.h"
#include "ui/newdev_x.h"
#include "ui/optdialog_x.h"
#include "ui/popupmenu_x.h"
#include "ui/search.h"
#include "ui/search_x.h"
#include "ui/settime_x.h"
#include "ui/startup_x.h"
#include "ui/upload_x.h"
#include "ui/views_x.h"
#include "util/helpview_x.h"
#include "util/nls.h"
#include "util/normalfont_x.h"
#include "util/resources_x.h"
#include "util/system.h"
#include "util/widgets_x.h"

int main(int argc, char** argv)
{
    ProgName = argv[0];
    // A print command that ends early gives a write error, not the end of
    // the program; the programs it starts get the signal back.
    std::signal(SIGPIPE, SIG_IGN);
    // A file that outgrows the file-size limit is a write error that keeps
    // the old file, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);
    initglobals();
    initnls();
    AppShell = XtVaOpenApplication(&AppContext, "Ortelcraft", nullptr, 0, &argc, argv, nullptr,
                                   applicationShellWidgetClass, nullptr);
    LoadResources();
    CheckResourcesLoaded(ProgName);
    InstallDeviceListBoxes();
    InstallSysinfo();
    InstallMarkedQueue();
    InstallSysinfoBoxes();
    InstallFirmwareBoxes();
    InstallConfigTransferBoxes();
    InstallConfigJobBoxes();
    InstallPrintDialog();
    InstallFileConfigDialog();
    InstallSearch();
    InstallConfigDialogUi();
    InstallNewDeviceDialog();
    InstallOptionsDialog();
    InstallSetTimeDialog();
    InstallUploadDialog();
    InstallGroupTree();
    InstallWizardDialog();
    MainHooks.Quit = DoQuit;
    // The entries whose operations exist; the batch entries go through the
    // marked-device queue, which does nothing for an operation that its
    // module has not set yet.
    MainHooks.CheckMarked = CheckMarked;
    MainHooks.CheckAll = CheckAll;
    MainHooks.EraseMarked = EraseMarked;
    MainHooks.TelnetMarked = TelnetMarked;
    MainHooks.BrowseMarked = BrowseMarked;
    MainHooks.Monitor = [](const DevicePtr& device) { StartMonitor(device); };
    MainHooks.ConfigureMarked = ConfigureMarked;
    MainHooks.PropertiesOfMarked = PropertiesOfMarked;
    MainHooks.PrintMarked = PrintMarked;
    MainHooks.SaveConfigOfMarked = SaveConfigOfMarked;
    MainHooks.RestoreConfigOfMarked = RestoreConfigOfMarked;
    MainHooks.AssistMarked = AssistMarked;
    // Configuring and printing, as batch steps and for one device (the
    // double click): a step ends once its dialog is up.
    MarkedOperations.ConfigureDevice = [](const DevicePtr& device, QueueToken token) {
        ConfigureDevice(device, [token] { NextMarkedDevice(token); });
    };
    MarkedOperations.PrintDevice = [](const DevicePtr& device, QueueToken token) {
        PrintDevice(device, [token] { NextMarkedDevice(token); });
    };
    ViewHooks.ConfigureDevice = [](const DevicePtr& device) { ConfigureDevice(device); };
    // The setup wizard: Assist, the popup menu, and a new unconfigured
    // device found by the search; a step ends once the dialog is up.
    MarkedOperations.StartWizard = [](const DevicePtr& device, QueueToken token) {
        StartWizard(device, [token] { NextMarkedDevice(token); });
    };
    SearchHooks.StartWizard = [](const DevicePtr& device) { StartWizard(device); };
    // The image toggles of the main window and of the device popup menu.
    MainHooks.SwitchFirm = [](const DevicePtr& device, int image, void (*done)(const DevicePtr&, int ok)) {
        StartSwitchFirm(device, image, done);
    };
    ViewHooks.AddKordexPopup = AddKordexPopup;
    UploadDialogHook = [](const DevicePtr& device) { StartUploadDialog(device); };
    MainHooks.HelpIndex = Start_Help_Dialog;
    SetShowHelpTextHook(ShowHelpText);

    // A missing list file is no list file; one that is there but cannot be
    // read is shown once the main window is up (and a per-user one is then
    // left as it is at exit).
    for (const char* path : {SystemListFile, static_cast<const char*>(nullptr)}) {
        std::string problem;
        if (ReadCFGFile(path, &problem) == ListFileUnreadable)
            ReportUnreadableListFile(problem);
    }

    Widget form = CreateMainWindow(AppShell);
    SetNormalFont(XtNameToWidget(form, "StatusLabel"));
    AddView_Large(0);
    AddView_Small(1);
    AddView_Detail(2);

    SetCloseHandler(AppShell, DoQuitProc, nullptr);
    ShowView(DetailViewName);
    UpdateStatusLine();
    XtAppAddTimeOut(AppContext, 1, StartupWork, nullptr);
    try {
        XtAppMainLoop(AppContext);
    } catch (const std::bad_alloc&) {
        // Whatever the event asked for could not be had: say so rather
        // than end without a word.
        std::fprintf(stderr, "%s: out of memory in ui/main XtAppMainLoop\n", ProgName);
        return 1;
    }
    return 0;
}

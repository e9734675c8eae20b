// ortel-cfgview: shows the configuration dialog that the configure job
// builds for a device, on the display, for tests driven by xdotool.
//
//   ortel-cfgview --libpath DIR --sysinfo FILE --config FILE [--dsc FILE]
//                 [--userlevel N] [--lang L] [--warnsimple N] [--progress]
//
// OK prints the exact "writeconfig" text and exits 0; Cancel and the window
// manager's close print nothing and exit 1.  With --popups N the dialog is
// built and popped up N times (the warning box's queue); --progress makes
// the progress box's clock run 100 ms a line.
#include <X11/Intrinsic.h>
#include <Xm/Form.h>
#include <Xm/Label.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/dialog.h"
#include "config/dialog_x.h"
#include "device/writeconfig.h"
#include "tests/probe/engine_setup.h"
#include "tests/support/step_clock.h"
#include "ui/wiring_x.h"
#include "util/normalfont_x.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/resources_x.h"
#include "util/settings.h"
#include "util/system.h"
#include "util/widgets_x.h"

namespace {

ProbeDevice device;
std::vector<std::unique_ptr<ConfigDialog>> dialogs;

void Written(ConfigDialog& dialog)
{
    std::string text = WriteConfigText(device.info, *dialog.SNMPTree);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::exit(std::ferror(stdout) ? 2 : 0);
}

void Cancelled(ConfigDialog&)
{
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    ProgName = argv[0];
    EngineArgs args;
    std::vector<char*> rest;
    int popups = 1;
    bool progress = false;
    long warnSimple = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--popups" && i + 1 < argc)
            popups = std::atoi(argv[++i]);
        else if (a == "--warnsimple" && i + 1 < argc)
            warnSimple = std::atol(argv[++i]);
        else if (a == "--progress")
            progress = true;
        else
            rest.push_back(argv[i]);
    }
    if (!ParseEngineArgs(static_cast<int>(rest.size()), rest.data(), args))
        return 2;
    SetUpEngine(args);
    if (warnSimple >= 0)
        ProgramSettings().WarnSimple = static_cast<int>(warnSimple);
    std::string path;
    if (int refused = LoadDeviceAndDescription(args, device, path))
        return refused;

    int xargc = 1;
    AppShell = XtVaOpenApplication(&AppContext, "Ortelcraft", nullptr, 0, &xargc, argv, nullptr,
                                   applicationShellWidgetClass, nullptr);
    LoadResources();
    Widget form = XmCreateForm(AppShell, const_cast<char*>("Mainwindow"), nullptr, 0);
    Widget status = XtVaCreateManagedWidget("StatusLabel", xmLabelWidgetClass, form, nullptr);
    XtVaSetValues(form, XmNwidth, 200, XmNheight, 40, nullptr);
    XtManageChild(form);
    XtRealizeWidget(AppShell);
    PrepareBitmaps();
    SetNormalFont(status);
    WireConfigDialogUi();
    if (progress) {
        // A slow machine: every reading of the clock is 100 ms later.
        static SteppingClock slow(100);
    }

    const std::string title = device.info.Name && !device.info.Name->empty() ? *device.info.Name : device.type;
    for (int i = 0; i < popups; ++i) {
        auto dialog = Create_Config_Dialog(path, device.info.FeatureWord, device.info.HwMask, true,
                                           device.info.HexIds != 0, &title);
        dialog->OKProc = Written;
        dialog->CancelProc = Cancelled;
        Fill_Config_Dialog(*dialog, device.tree ? std::make_unique<SNMPNode>(*device.tree) : nullptr);
        Popup_Config_Dialog(*dialog);
        dialogs.push_back(std::move(dialog));
    }
    XtAppMainLoop(AppContext);
    return 0;
}

#pragma once
// What the display tests of configuration dialogs share: the dialog's user
// interface installed as main does, the fixture device (the system
// information of an R4100 with dial-up and a configuration from the test
// data), and its dialog made, filled and shown.
#include "tests/display/harness.h"
#include "tests/display/config_widgets.h"

#include <Xm/Label.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/dialog.h"
#include "config/dialog_x.h"
#include "device/writeconfig.h"
#include "tests/probe/engine_setup.h"
#include "tests/unit/test_files.h"
#include "ui/wiring_x.h"
#include "util/normalfont_x.h"
#include "util/settings.h"
#include "util/widgets_x.h"

namespace cfgfixture {

// A file's bytes (a golden text); empty when it cannot be read.
inline std::string Slurp(const std::string& path)
{
    return testfiles::ReadFile(path);
}

// Opens the application with its main form and, at the first call, the
// normal font and the configuration dialog's user interface.
inline void InstallConfigUi()
{
    harness::OpenAppWithMainForm();
    static bool fontMade = false;
    if (!fontMade) {
        SetNormalFont(XtVaCreateWidget("StatusLabel", xmLabelWidgetClass, harness::Find("*Mainwindow"), nullptr));
        fontMade = true;
    }
    // Every test: the program-state fixture takes the wiring back after each.
    WireConfigDialogUi();
}

// The fixture device with the configuration file (a path), at user level 1
// in English; false when it cannot be read.
inline bool LoadFixtureDevice(const std::string& dataDir, const std::string& config, ProbeDevice& device)
{
    EngineArgs args;
    args.sysinfo = dataDir + "/sysinfo/r4100-dial.txt";
    args.config = config;
    ProgramSettings().UserLevel = 1;
    ProgramSettings().LanguageName = "English";
    return LoadDevice(args, device) == 0;
}

// The device's dialog from a description, filled with its tree and shown;
// OK puts the configuration text in written.
inline std::unique_ptr<ConfigDialog> ShowDialog(const std::string& dsc, const ProbeDevice& device,
                                                std::string& written)
{
    const std::string title = "gw-berlin";
    auto dialog = Create_Config_Dialog(dsc, device.info.FeatureWord, device.info.HwMask, true, false, &title);
    dialog->OKProc = [&device, &written](ConfigDialog& d) { written = WriteConfigText(device.info, *d.SNMPTree); };
    Fill_Config_Dialog(*dialog, std::make_unique<SNMPNode>(*device.tree));
    Popup_Config_Dialog(*dialog);
    ConfigDialog* shown = dialog.get();
    EXPECT_TRUE(harness::PumpUntil([&] { return harness::Viewable(cfgwidgets::DialogForm(*shown)); }));
    harness::Settle();
    return dialog;
}

// A description's dialog for the fixture device (the system information of
// the R4100 and its full configuration), at user level 1, filled from
// nothing and shown; nullptr for a description without classes.
inline std::unique_ptr<ConfigDialog> ShowEmptyDialog(const std::string& dataDir, const std::string& dsc)
{
    static ProbeDevice device;
    static bool loaded = LoadFixtureDevice(dataDir, dataDir + "/cfg/router-full.cfg", device);
    EXPECT_TRUE(loaded);
    ProgramSettings().UserLevel = 1;
    const std::string title = std::filesystem::path(dsc).filename();
    auto dialog = Create_Config_Dialog(dsc, device.info.FeatureWord, device.info.HwMask, true, false, &title);
    if (!dialog || dialog->Classes.empty())
        return nullptr;
    Fill_Config_Dialog(*dialog, std::make_unique<SNMPNode>());
    Popup_Config_Dialog(*dialog);
    ConfigDialog* shown = dialog.get();
    EXPECT_TRUE(harness::PumpUntil([&] { return harness::Viewable(cfgwidgets::DialogForm(*shown)); })) << dsc;
    harness::Settle();
    return dialog;
}

}  // namespace cfgfixture

// Ortelcraft: find, list, configure and update the routers and ISDN access
// devices of one product family.
//
// Start-up runs in a fixed order: the option defaults and the root group,
// the language, the toolkit, the text resources (without them the program
// stops before any file is read), the system and per-user list files, the
// main window, and the main loop, whose first timer does the rest
// (StartupWork), the checks of the listed devices included: no device is
// asked before a window exists or before the per-user file's lines apply.
#include <Xm/Xm.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "device/listfile.h"
#include "device/options.h"
#include "ui/mainwin_x.h"
#include "ui/startup_x.h"
#include "ui/views_x.h"
#include "ui/wiring_x.h"
#include "util/nls.h"
#include "util/normalfont_x.h"
#include "util/phases.h"
#include "util/resources_x.h"
#include "util/system.h"
#include "util/widgets_x.h"

int main(int argc, char** argv)
{
    // The phase marks let a benchmark tell where the start went.
    MarkPhase("main");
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
    MarkPhase("toolkit");
    LoadResources();
    CheckResourcesLoaded(ProgName);
    WireProgram();
    MarkPhase("resources");

    // A missing list file is no list file, and a system file that cannot
    // be read is skipped as well (an administrator may keep it from some
    // users).  A per-user file that is there but cannot be read is shown
    // once the main window is up and left as it is at exit; so is one whose
    // lines the program leaves out, with the copy that keeps them.
    ReadCFGFile(SystemListFile);
    std::string problem;
    if (ReadCFGFile(nullptr, &problem) == ListFileUnreadable)
        ReportUnreadableListFile(problem);
    else if (const auto& leftOut = UserListFileLeftOut())
        ReportLeftOutLines(ListFilePath(nullptr), *leftOut);
    if (std::string keyring = TakeCredentialStoreProblem(); !keyring.empty())
        ReportCredentialStoreProblem(keyring);

    MarkPhase("lists");
    Widget form = CreateMainWindow(AppShell);
    SetNormalFont(XtNameToWidget(form, "StatusLabel"));
    AddView_Large(0);
    AddView_Small(1);
    AddView_Detail(2);

    SetCloseHandler(AppShell, DoQuitProc, nullptr);
    MarkPhase("window");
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

// The tests' common reset: whatever one test leaves under way, the next one
// starts without it, in whatever order the tests run.
#include <functional>
#include <string>

#include "device/firmware.h"
#include "device/queue.h"
#include "device/serial.h"
#include "device/sysinfo.h"
#include "device/transfer.h"
#include "tests/support/program_state.h"
#include "tests/unit/test_devices.h"
#include "ui/fileconfig.h"
#include "ui/grouptree.h"
#include "ui/search.h"
#include "ui/upload.h"
#include "util/settings.h"

namespace {

// what names the case in the trace, leave starts something, and underWay tells whether it is still
// pending.
struct LeftBehind {
    const char* what;
    std::function<void()> leave;
    std::function<bool()> underWay;
};

DevicePtr Added(const std::string& name, const std::string& ip)
{
    DevicePtr d = TestDevice(name, ip);
    AddDevice(d, false);
    return d;
}

// Whether the configuration-file dialog serves a use: one asked for now
// waits instead of showing the dialog.
bool FileDialogBusy()
{
    // The recorder notes whether the dialog was shown; if it was not, an earlier use still holds
    // the dialog.
    struct Recorder : FileConfigUi {
        bool shown = false;
        void ShowDialog(const std::string&, const std::string&) override { shown = true; }
    } ui;
    SetFileConfigUi(&ui);
    StartPrintConfigFile();
    SetFileConfigUi(nullptr);
    return !ui.shown;
}

}  // namespace

TEST(ResetProgramState, NothingATestLeavesUnderWayReachesTheNext)
{
    const LeftBehind cases[] = {
        {"a batch over the marked devices, its step waiting",
         [] {
             Added("marked", "10.0.0.1")->Marked = true;
             // The operation never calls NextMarkedDevice, so the batch stays filled.
             StartMarkedQueue([](const DevicePtr&, QueueToken) {});
         },
         [] { return MarkedQueueBusy() || MarkedQueueCount() > 0; }},
        {"a device check deferred behind a transfer",
         [] {
             // The check is asked for while the scope is alive; the case expects it to stay
             // counted as deferred after the scope ends.
             TransferScope transfer;
             CheckDeviceStatus(Added("late", "10.0.0.2"));
         },
         [] { return DeferredCheckCount() > 0; }},
        {"the upload dialog's device",
         [] { StartUploadDialog(Added("upload", "10.0.0.3")); },
         [] { return UploadDialogDevice() != nullptr; }},
        {"the configuration-file dialog's use", [] { StartEditConfigFile(); },
         [] { return FileDialogBusy(); }},
        {"a firmware upload waiting for its device check",
         [] {
             TransferScope transfer;
             StartUpload(Added("flash", "10.0.0.5"), "/nonexistent/image", 0, nullptr);
         },
         [] { return UploadPending(); }},
        {"the group tree's rename", [] { StartRename(*RootGroup); }, [] { return RenameTarget() != nullptr; }},
        {"the serial ports a search tries", [] { SerialSearchPattern = "/nonexistent/port"; },
         [] { return SerialSearchPattern != kSerialPortPattern; }},
    };
    for (const LeftBehind& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset, so a previous case cannot make underWay true.
        ResetProgramState();
        c.leave();
        // Guards against a case whose leave starts nothing, which would make the next check pass
        // trivially.
        ASSERT_TRUE(c.underWay()) << "the case leaves nothing behind";
        ResetProgramState();
        EXPECT_FALSE(c.underWay());
    }
}

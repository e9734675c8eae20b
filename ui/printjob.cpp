#include "ui/printjob.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config/print.h"
#include "device/conftransfer.h"
#include "device/extcmd.h"
#include "device/headers.h"
#include "device/sysinfo.h"
#include "util/dialogs.h"
#include "util/format_check.h"
#include "util/linesource.h"
#include "util/replacefile.h"
#include "util/resources.h"
#include "util/settings.h"
#include "util/uislot.h"

static void StartPrint2(const DevicePtr& device, const std::string& text, bool toCommand, const std::string& destination);
static void StartPrint(bool toCommand, const std::string& destination);

// The document of a configuration text ("[type] vversion" first) for the
// device, or of a saved file.  Empty with error set when it cannot be made.
static std::string DeviceDocument(const InfoStruct& device, const std::string& text, std::string& error);
static std::string FileDocument(const std::string& path, std::string& error);

namespace {

UiSlot<PrintUi> g_ui{"PrintUi"};

// The job waiting in the dialog: a device job's device and queue step, or a
// file job's file.
struct PrintJob {
    bool open = false;
    DevicePtr device;
    std::string file;
    ConfigStepDone done;
};

// The print dialog's job: the one waiting for a destination, shown with
// the dialog and given up when another job comes.
class PrintDialog : public DialogObject {
public:
    // Shows the dialog for the job, titled by title.
    void Start(PrintJob job, const std::string& title);
    void Ok(bool toCommand, const std::string& command, const std::optional<std::string>& file);
    void CmdOk(const std::string& command);
    void GotName(const std::string& path);
    void Cancel();
    // Runs the job into the destination (a shell command line or a file).
    void Run(bool toCommand, const std::string& destination);

private:
    PrintJob job_;
};

PrintDialog& Dialog()
{
    return TheDialog<PrintDialog>();
}

// Writes the printout of a configuration into memory.
std::string MakeDocument(PrintContext& context, std::string& error)
{
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    if (!memory) {
        error = FormatText(AppRes.ioerrormsg, std::strerror(errno));
        return {};
    }
    context.Out = memory;
    context.FontFamily = "Helvetica";
    error = PrintConfiguration(context);
    std::fclose(memory);
    std::string document(data ? data : "", size);
    std::free(data);
    if (!error.empty())
        document.clear();
    return document;
}

// A saved configuration file, read up to its type line; nullptr with the
// error text when it cannot be opened or its header is incomplete.
FilePtr OpenConfigFile(const std::string& path, std::string& error, std::optional<RDXInfo>* header = nullptr)
{
    FilePtr file = OpenRegularFile(path);
    if (!file) {
        error = FormatText(AppRes.cannotopenmsg, path.c_str());
        return nullptr;
    }
    std::optional<RDXInfo> info = GetRDXInfo(file.get());
    if (!info) {
        error = AppRes.cannotfindverinfmsg;
        return nullptr;
    }
    if (header)
        *header = std::move(info);
    return file;
}

void ShowDialogFor(const std::string& title)
{
    PrintBoxes().ShowDialog(title, ProgramSettings().PrintToCmd != 0, ProgramSettings().PrintCmd);
}

}  // namespace

PrintUi& PrintBoxes()
{
    return g_ui.Get();
}

void SetPrintUi(PrintUi* ui)
{
    g_ui.Install(ui);
}

void PrintDialog::Start(PrintJob job, const std::string& title)
{
    // One job at a time: a job still waiting gives way.
    if (job_.open)
        Cancel();
    job_ = std::move(job);
    ShowDialogFor(title);
}

void Start_PrintDevice_Dialog(const DevicePtr& device, ConfigStepDone done)
{
    WhenChecked(device, [device, done](bool ready) mutable {
        if (!ready) {
            EndStep(done);
            return;
        }
        Dialog().Start({true, device, {}, std::move(done)}, FormatText(AppRes.printdevtitle, device->NameText().c_str()));
    });
}

void PrintConfigFile(const std::string& path)
{
    // A file that cannot be printed says so at once, before a destination
    // is asked for.
    std::string error;
    if (!OpenConfigFile(path, error)) {
        PrintBoxes().ShowError(error);
        return;
    }
    Dialog().Start({true, nullptr, path, {}}, AppRes.printfiletitle);
}

void PrintDialog::Ok(bool toCommand, const std::string& command, const std::optional<std::string>& file)
{
    if (!job_.open)
        return;
    if (toCommand) {
        ProgramSettings().PrintCmd = command;
    } else if (!file) {
        // Nothing chosen: the dialog stays for the same job.
        PrintBoxes().Bell();
        return;
    }
    ProgramSettings().PrintToCmd = toCommand ? 1 : 0;
    PrintBoxes().HideDialog();
    StartPrint(toCommand, toCommand ? command : *file);
}

void PrintDialog::CmdOk(const std::string& command)
{
    if (!job_.open)
        return;
    PrintBoxes().HideDialog();
    ProgramSettings().PrintToCmd = 1;
    ProgramSettings().PrintCmd = command;
    StartPrint(true, command);
}

void PrintDialog::GotName(const std::string& path)
{
    if (!job_.open)
        return;
    PrintBoxes().HideDialog();
    ProgramSettings().PrintToCmd = 0;
    StartPrint(false, path);
}

void PrintDialog::Cancel()
{
    if (!job_.open)
        return;
    PrintBoxes().HideDialog();
    job_.open = false;
    job_.device.reset();
    EndStep(job_.done);
}

void PrintDialog::Run(bool toCommand, const std::string& destination)
{
    if (!job_.open)
        return;
    PrintJob job = std::move(job_);
    job_ = {};
    if (job.device) {
        // The read's end ends the step: after the document went out, or
        // once the read's failure was answered.
        GetConfig(
            job.device,
            [toCommand, destination](const DevicePtr& device, std::string text) {
                StartPrint2(device, text, toCommand, destination);
            },
            std::move(job.done));
        return;
    }
    std::string error;
    std::string document = FileDocument(job.file, error);
    if (error.empty())
        error = DeliverDocument(toCommand, destination, document);
    if (!error.empty())
        PrintBoxes().ShowError(error);
}

void PrintOK(bool toCommand, const std::string& command, const std::optional<std::string>& file)
{
    Dialog().Ok(toCommand, command, file);
}

void CmdOK(const std::string& command)
{
    Dialog().CmdOk(command);
}

void PrintGotName(const std::string& path)
{
    Dialog().GotName(path);
}

void PrintCancel()
{
    Dialog().Cancel();
}

static void StartPrint(bool toCommand, const std::string& destination)
{
    Dialog().Run(toCommand, destination);
}

// The device job's read continuation.
static void StartPrint2(const DevicePtr& device, const std::string& text, bool toCommand, const std::string& destination)
{
    std::string error;
    std::string document = DeviceDocument(*device, text, error);
    if (error.empty())
        error = DeliverDocument(toCommand, destination, document);
    if (!error.empty())
        PrintBoxes().ShowError(error);
}

static std::string DeviceDocument(const InfoStruct& device, const std::string& text, std::string& error)
{
    PrintContext context;
    std::optional<std::string_view> body = ParseVersionLine(text, context.DeviceType, context.FirmVersion);
    if (!body) {
        error = AppRes.cannotfindverinfmsg;
        return {};
    }
    context.FeatureWord = device.FeatureWord;
    context.HwMask = device.HwMask;
    context.DeviceName = device.NameText();
    context.HexIds = IsLegacyFamily(context.DeviceType);
    SNMPNode tree;
    ParseSNMPText(*body, tree, context.HexIds);
    context.Config = &tree;
    return MakeDocument(context, error);
}

static std::string FileDocument(const std::string& path, std::string& error)
{
    std::optional<RDXInfo> info;
    FilePtr file = OpenConfigFile(path, error, &info);
    if (!file)
        return {};
    PrintContext context;
    context.DeviceType = info->FullDevice;
    context.FirmVersion = info->FirmVersion;
    context.FeatureWord = info->FeatureWord;
    context.HwMask = info->HwMask;
    context.DeviceName = info->Device;
    context.HexIds = IsLegacyFamily(info->FullDevice);
    SNMPNode tree;
    LineSource source(file.get());
    ReadSNMPLines(source, tree, context.HexIds);
    context.Config = &tree;
    return MakeDocument(context, error);
}

std::string DeliverDocument(bool toCommand, const std::string& destination, const std::string& document)
{
    if (!toCommand) {
        std::string failedPath;
        if (int error = WriteDocumentFile(destination, document, failedPath))
            return FormatText(AppRes.ioerrormsg, std::strerror(error));
        return {};
    }
    if (destination.find_first_not_of(" \t") == std::string::npos)
        return AppRes.printnocmdmsg;
    switch (PipeToCommand(destination, document)) {
    case PipeResult::kDone:
        return {};
    case PipeResult::kNotStarted:
        return FormatText(AppRes.printcmdstartmsg, destination.c_str());
    case PipeResult::kEndedEarly:
        return FormatText(AppRes.printcmdearlymsg, destination.c_str());
    case PipeResult::kStalled:
        return FormatText(AppRes.printcmdstalledmsg, destination.c_str());
    }
    return {};
}

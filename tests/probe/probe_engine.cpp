// The configuration engine's subcommands of ortel-probe (probe_engine.h).
#include "tests/probe/probe_engine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalog.h"
#include "config/descreader.h"
#include "config/dialog.h"
#include "config/fieldtypes.h"
#include "device/device.h"
#include "device/headers.h"
#include "device/sysinfo.h"
#include "device/credstore.h"
#include "device/listfile.h"
#include "device/options.h"
#include "util/nls.h"
#include "util/resources.h"

namespace {

// One clear line on standard error; the exit status of refused input.
int Refuse(const std::string& text)
{
    std::fprintf(stderr, "ortel-probe: %s\n", text.c_str());
    return 1;
}

int Usage()
{
    std::fputs("usage: ortel-probe dsc-lines FILE [--feature N] [--hw N] [--hex] [OPTIONS]\n"
               "       ortel-probe catalog list [OPTIONS]\n"
               "       ortel-probe catalog find TYPE VERSION FEATURE [OPTIONS]\n"
               "       ortel-probe catalog wizards TYPE VERSION FEATURE HW [--detail] [OPTIONS]\n"
               "       ortel-probe dsc-dump --libpath DIR --sysinfo FILE [--config FILE] [--dsc FILE] [OPTIONS]\n"
               "OPTIONS: --libpath DIR --sysinfo FILE --config FILE --userlevel N --lang L\n",
               stderr);
    return 2;
}

// A number in the C forms that fills the whole text.
bool ParseNumber(const char* text, long& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return *text != '\0' && *end == '\0' && errno == 0;
}

// The language that --lang names: one of the program's language names, or a
// locale text such as "de_DE.UTF-8".
std::string LanguageOf(std::string_view text)
{
    for (const char* name : {"Deutsch", "Francais", "Italiano", "Dutch", "English"})
        if (text.size() == std::strlen(name) && strncasecmp(text.data(), name, text.size()) == 0)
            return name;
    return LanguageFromText(text);
}

struct EngineArgs {
    std::vector<std::string> positional;
    std::optional<std::string> libpath, sysinfo, config, dsc;
    long userLevel = 0;
    std::string language = "English";
    long feature = 0, hw = 0;
    bool hex = false, detail = false;
};

// Sorts the arguments into options and positional ones; false (after one
// line on standard error) for a bad option.
bool ParseArgs(int argc, char** argv, EngineArgs& args)
{
    for (int i = 0; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                Refuse(std::string(a) + " needs a value");
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](long& out) {
            const char* text = nullptr;
            if (!value(text))
                return false;
            if (!ParseNumber(text, out)) {
                Refuse(std::string(a) + ": not a number: " + text);
                return false;
            }
            return true;
        };
        const char* text = nullptr;
        if (a == "--libpath" || a == "--sysinfo" || a == "--config" || a == "--lang" || a == "--dsc") {
            if (!value(text))
                return false;
            if (a == "--dsc")
                args.dsc = text;
            else if (a == "--libpath")
                args.libpath = text;
            else if (a == "--sysinfo")
                args.sysinfo = text;
            else if (a == "--config")
                args.config = text;
            else
                args.language = LanguageOf(text);
        } else if (a == "--userlevel") {
            if (!number(args.userLevel))
                return false;
            if (args.userLevel != 0 && args.userLevel != 1) {
                Refuse("--userlevel must be 0 or 1");
                return false;
            }
        } else if (a == "--feature") {
            if (!number(args.feature))
                return false;
        } else if (a == "--hw") {
            if (!number(args.hw))
                return false;
        } else if (a == "--hex") {
            args.hex = true;
        } else if (a == "--detail") {
            args.detail = true;
        } else if (a.size() > 2 && a.substr(0, 2) == "--") {
            Refuse("unknown option " + std::string(a));
            return false;
        } else {
            args.positional.emplace_back(a);
        }
    }
    return true;
}

// The program-wide state that the engine reads: defaults, the per-user list
// file (for its aliases) without any credential store, the texts, and the
// options of the command line.
void SetUpEngine(const EngineArgs& args)
{
    initglobals();
    UseCredentialStore(nullptr);
    ReadCFGFile(nullptr);
    const char* dir = std::getenv("XAPPLRESDIR");
    std::string resources = dir && *dir ? std::string(dir) + "/Ortelcraft" : std::string(ORTEL_SHARE_DIR "/Ortelcraft");
    if (!LoadResourcesFromFile(resources, AppRes))
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    if (args.libpath)
        LibPath = *args.libpath;
    UserLevel = static_cast<int>(args.userLevel);
    LanguageName = args.language;
}

// Texts of one output line: a newline or tab inside is written as an escape.
std::string OneLine(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

int Finish()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Refuse("cannot write the output");
    return 0;
}

int DscLines(const EngineArgs& args)
{
    if (args.positional.size() != 1)
        return Usage();
    const std::string& path = args.positional[0];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file)
        return Refuse("cannot open " + path + ": " + std::strerror(errno));
    DescReader reader;
    InitDescReader(reader, args.hex, static_cast<int>(args.feature), static_cast<int>(args.hw));
    reader.File = file.get();
    std::string line;
    while (ReadDescLine(reader, line))
        std::printf("%d\t%s\n", reader.LineNo, line.c_str());
    if (reader.Source().Failed())
        return Refuse("cannot read " + path);
    for (const auto& [key, text] : reader.StrTab)
        std::printf("str\t%s\t%s\n", OneLine(key).c_str(), OneLine(text).c_str());
    return Finish();
}

int Catalog(const EngineArgs& args)
{
    const auto& p = args.positional;
    if (p.empty())
        return Usage();
    auto number = [](const std::string& text, long& out) { return ParseNumber(text.c_str(), out); };
    if (p[0] == "list" && p.size() == 1) {
        DSCCatalog catalog = EnumDSCFiles();
        for (const std::string& name : catalog.EnumNames)
            std::printf("%s\n", name.c_str());
        return Finish();
    }
    if (p[0] == "find" && p.size() == 4) {
        long feature = 0;
        if (!number(p[3], feature))
            return Refuse("FEATURE is not a number: " + p[3]);
        std::string path = FindDSCFile(p[1], p[2], static_cast<int>(feature));
        if (path.empty()) {
            std::printf("none\n");
            Finish();
            return 1;
        }
        std::printf("%s\n", path.substr(path.rfind('/') + 1).c_str());
        return Finish();
    }
    if (p[0] == "wizards" && p.size() == 5) {
        long feature = 0, hw = 0;
        if (!number(p[3], feature) || !number(p[4], hw))
            return Refuse("FEATURE and HW must be numbers");
        for (const WizardEntry& w : EnumWIZFiles(p[1], p[2], static_cast<int>(feature), static_cast<int>(hw))) {
            std::printf("%s\t%s\n", OneLine(w.WizID).c_str(), OneLine(w.WizName).c_str());
            if (!args.detail)
                continue;
            std::printf("\tfile\t%s\n", w.FileName.substr(w.FileName.rfind('/') + 1).c_str());
            std::printf("\toffset\t%ld\n", w.WizOffset);
            for (const auto& [key, text] : w.WizStringTable)
                std::printf("\tstr\t%s\t%s\n", OneLine(key).c_str(), OneLine(text).c_str());
        }
        return Finish();
    }
    return Usage();
}

std::string ReadWholeFile(const std::string& path, bool& ok)
{
    std::string text;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    ok = file != nullptr;
    if (!file)
        return text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        text.append(buffer, n);
    ok = !std::ferror(file.get());
    return text;
}

// The device as the configure job sees it: its system information, and the
// configuration read from it (whose first line names type and version).
struct ProbeDevice {
    InfoStruct info;
    std::string type, version;
    std::unique_ptr<SNMPNode> tree;  // nullptr without --config
};

int LoadDevice(const EngineArgs& args, ProbeDevice& device)
{
    if (!args.sysinfo)
        return Refuse("--sysinfo FILE is needed");
    bool ok = false;
    std::string sysinfo = ReadWholeFile(*args.sysinfo, ok);
    if (!ok)
        return Refuse("cannot read " + *args.sysinfo + ": " + std::strerror(errno));
    if (SortDataIn(device.info, sysinfo) == 0)
        return Refuse(*args.sysinfo + " holds no system information");
    device.type = device.info.FullDeviceName;
    device.version = device.info.FirmVersion.str();
    if (args.config) {
        std::string text = ReadWholeFile(*args.config, ok);
        if (!ok)
            return Refuse("cannot read " + *args.config + ": " + std::strerror(errno));
        auto body = ParseVersionLine(text, device.type, device.version);
        if (!body)
            return Refuse(*args.config + " has no first line \"[type] vVERSION\"");
        device.tree = std::make_unique<SNMPNode>();
        ParseSNMPText(*body, *device.tree, device.info.HexIds != 0);
    }
    return 0;
}

std::string Column(std::string_view text)
{
    return OneLine(text);
}

void DumpField(const ConfigField& f, bool hex, const char* kind)
{
    std::string id = SNMPidText(f.SNMPId, hex);
    if (f.Instance > 1)
        id += "#" + std::to_string(f.Instance);
    std::string flags;
    auto flag = [&](bool on, const char* name) {
        if (on)
            flags += flags.empty() ? name : std::string(",") + name;
    };
    flag(f.Hidden, "hidden");
    flag(f.Arrange == 1, "half");
    flag(f.MultiCfg, "multicfg");
    std::printf("%s\t%s\t%s\t%s\t%s%s%s\n", kind, f.Keyword.c_str(), id.c_str(), Column(f.Description).c_str(),
                Column(f.DisplayText()).c_str(), flags.empty() ? "" : "\t", flags.c_str());
    for (const auto& column : f.Columns)
        DumpField(*column, hex, "column");
}

int DscDump(const EngineArgs& args)
{
    if (!args.positional.empty())
        return Usage();
    ProbeDevice device;
    if (int refused = LoadDevice(args, device))
        return refused;
    std::string path = args.dsc ? *args.dsc : FindDSCFile(device.type, device.version, device.info.FeatureWord);
    if (path.empty())
        return Refuse("no description file for " + device.type + " " + device.version);
    std::vector<std::string> messages;
    SetDescMessageSink([&](const std::string& text) {
        messages.push_back(text.size() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text);
    });
    const bool hex = device.info.HexIds != 0;
    auto dialog = Create_Config_Dialog(path, device.info.FeatureWord, device.info.HwMask, false, hex, nullptr);
    if (device.tree)
        Fill_Config_Dialog(*dialog, std::move(device.tree));
    for (const auto& cls : dialog->Classes) {
        std::printf("class\t%s\n", Column(cls->Name).c_str());
        for (const auto& section : cls->Sections) {
            std::printf("section\t%s\n", Column(section->Name).c_str());
            for (const auto& f : section->Fields) {
                if (auto* frame = dynamic_cast<const FrameField*>(f.get())) {
                    const ConfigGroup& g = *frame->Group;
                    const char* kind = g.TitleKind == 1 ? "title" : g.TitleKind == 2 ? "logo" : "plain";
                    std::printf("group\t%s\t%s\n", Column(g.Name).c_str(), kind);
                    for (const auto& gf : g.Fields)
                        DumpField(*gf, hex, "field");
                    std::printf("group-end\n");
                    continue;
                }
                DumpField(*f, hex, "field");
            }
        }
    }
    for (const ConfigField* f : dialog->IPFields)
        std::printf("ipfield\t%s\n", SNMPidText(f->SNMPId, hex).c_str());
    if (dialog->PasswdField)
        std::printf("passwd\t%s\n", SNMPidText(dialog->PasswdField->SNMPId, hex).c_str());
    for (const ConfigAlias& alias : dialog->Aliases)
        std::printf("alias\t%s\t%s\n", Column(alias.Name).c_str(), SNMPidText(alias.Id, hex).c_str());
    std::printf("init\t%d\n", dialog->InitTree.NSubs() > 0 ? 1 : 0);
    for (const std::string& m : messages)
        std::printf("message\t%s\n", Column(m).c_str());
    std::printf("language\t%s\n", LanguageName.c_str());
    Destroy_Config_Dialog(std::move(dialog));
    SetDescMessageSink(nullptr);
    return Finish();
}

}  // namespace

int ProbeEngineMain(const std::string& sub, int argc, char** argv)
{
    int (*run)(const EngineArgs&) = nullptr;
    if (sub == "dsc-lines")
        run = DscLines;
    else if (sub == "catalog")
        run = Catalog;
    else if (sub == "dsc-dump")
        run = DscDump;
    else
        return -1;
    EngineArgs args;
    if (!ParseArgs(argc, argv, args))
        return 1;
    SetUpEngine(args);
    return run(args);
}

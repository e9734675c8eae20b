/*
 * Turns the command line of the engine test tools into EngineArgs, sets up the program-wide state
 * the engine reads, and loads a device from a system-information file and an optional
 * configuration file. Every refusal prints one line through Refuse and hands back its status of 1,
 * which the callers return unchanged as their exit status. Callers run ParseEngineArgs first, then
 * SetUpEngine, then LoadDevice or LoadDeviceAndDescription. ClockOf turns --clock into a time_t
 * for the commands that fix the clock.
 */
#include "tests/probe/engine_setup.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "config/catalog.h"
#include "device/credstore.h"
#include "device/headers.h"
#include "device/listfile.h"
#include "device/options.h"
#include "device/sysinfo.h"
#include "device/writeconfig.h"
#include "util/nls.h"
#include "util/resources.h"
#include "util/settings.h"

// One clear line on standard error; the exit status of refused input.
int Refuse(const std::string& text)
{
    std::fprintf(stderr, "ortel-probe: %s\n", text.c_str());
    return 1;
}

std::string MessageOnOneLine(std::string message)
{
    // Each newline becomes one blank, so "a\nb" gives "a b". A CRLF pair leaves its carriage
    // return in front of the blank, since only '\n' is replaced.
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
}

// A number in the C forms that fills the whole text.
bool ParseNumber(const char* text, long& value)
{
    // strtol reports overflow only through errno, so errno is cleared first. Otherwise a stale
    // ERANGE from an earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts the C prefixes: "0x1F" gives 31, "017" gives 15, and "17" gives 17. On
    // overflow strtol returns LONG_MAX or LONG_MIN and sets ERANGE, which fails the check below.
    value = std::strtol(text, &end, 0);
    // Empty text fails, and so does any text after the digits: for "12abc", end stops at 'a'.
    // strtol skips leading whitespace, so " 12" passes, while "12 " fails.
    return *text != '\0' && *end == '\0' && errno == 0;
}

namespace {

// The language that --lang names: one of the program's language names, or a
// locale text such as "de_DE.UTF-8".
std::string LanguageOf(std::string_view text)
{
    // The match ignores case but must cover the whole name, so "deutsch" yields "Deutsch", while
    // "Deut" falls through to LanguageFromText.
    for (const char* name : {"Deutsch", "Francais", "Italiano", "Dutch", "English"})
        if (text.size() == std::strlen(name) && strncasecmp(text.data(), name, text.size()) == 0)
            return name;
    return LanguageFromText(text);
}

}  // namespace

// Sorts the arguments into options and positional ones; false (after one
// line on standard error) for a bad option.
bool ParseEngineArgs(int argc, char** argv, EngineArgs& args)
{
    // The loop starts at index 0, so the caller passes only the arguments after the subcommand. An
    // option's value is consumed by advancing i inside the lambda. A repeated option overwrites
    // the earlier one, except --set, which accumulates.
    for (int i = 0; i < argc; ++i) {
        std::string_view a = argv[i];
        // The next argument is taken as the value whatever it looks like, so "--name --out" sets
        // the name to "--out". The option is refused only when it is the last argument.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                Refuse(std::string(a) + " needs a value");
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Both failures are refused here with their own message, so the caller only has to return
        // false.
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
        // Only --lang is transformed, through LanguageOf. Every other value is kept exactly as
        // given.
        if (a == "--libpath" || a == "--sysinfo" || a == "--config" || a == "--lang" || a == "--dsc" ||
            a == "--clock" || a == "--name" || a == "--out" || a == "--host-ip") {
            if (!value(text))
                return false;
            if (a == "--clock")
                args.clock = text;
            else if (a == "--host-ip")
                args.hostIp = text;
            else if (a == "--name")
                args.name = text;
            else if (a == "--out")
                args.out = text;
            else if (a == "--dsc")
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
            // Only 0 and 1 pass. SetUpEngine later narrows this long to an int for the settings.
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
        } else if (a == "--list") {
            args.list = true;
        } else if (a == "--set") {
            if (!value(text))
                return false;
            // Only the presence of '=' is checked, so the key or the value may be empty. ApplySets
            // splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
            if (!std::strchr(text, '=')) {
                Refuse("--set needs KEY=VALUE: " + std::string(text));
                return false;
            }
            args.sets.emplace_back(text);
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
    // The defaults come first, so the steps that follow can override them.
    initglobals();
    // Dates and times in the C locale's forms unless LC_TIME says otherwise.
    initnls();
    UseCredentialStore(nullptr);
    ReadCFGFile(nullptr);
    // When XAPPLRESDIR is set and not empty, it names the directory of the Ortelcraft resource
    // file. Otherwise the shared directory is used.
    const char* dir = std::getenv("XAPPLRESDIR");
    std::string resources = dir && *dir ? std::string(dir) + "/Ortelcraft" : std::string(ORTEL_SHARE_DIR "/Ortelcraft");
    // If the chosen file does not load, the shared one is tried. When XAPPLRESDIR is unset, that
    // is the same file again. A failure of this second attempt is not reported.
    if (!LoadResourcesFromFile(resources, AppRes))
        LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
    // LibPath changes only when --libpath is given. User level and language are always set, to 0
    // and "English" unless the options said otherwise.
    if (args.libpath)
        ProgramSettings().LibPath = *args.libpath;
    ProgramSettings().UserLevel = static_cast<int>(args.userLevel);
    ProgramSettings().LanguageName = args.language;
}

std::string ReadWholeFile(const std::string& path, bool& ok)
{
    std::string text;
    // The deleter closes the file on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    // When fopen fails, its errno is left for the caller's strerror.
    ok = file != nullptr;
    if (!file)
        return text;
    char buffer[65536];
    // The file is read in 64 KiB pieces until fread returns 0. That covers both end of file and an
    // error, so ferror below tells the two apart.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        text.append(buffer, n);
    ok = !std::ferror(file.get());
    return text;
}

int LoadDevice(const EngineArgs& args, ProbeDevice& device)
{
    // --sysinfo is required. --config is optional, and without it tree stays null.
    if (!args.sysinfo)
        return Refuse("--sysinfo FILE is needed");
    bool ok = false;
    std::string sysinfo = ReadWholeFile(*args.sysinfo, ok);
    if (!ok)
        return Refuse("cannot read " + *args.sysinfo + ": " + std::strerror(errno));
    // A result of 0 from SortDataIn is treated as no system information found in the text.
    if (SortDataIn(device.info, sysinfo) == 0)
        return Refuse(*args.sysinfo + " holds no system information");
    device.type = device.info.FullDeviceName;
    device.version = device.info.FirmVersion.str();
    if (args.config) {
        std::string text = ReadWholeFile(*args.config, ok);
        if (!ok)
            return Refuse("cannot read " + *args.config + ": " + std::strerror(errno));
        // ParseVersionLine yields the text after the first line, or nothing. The refusal below
        // fires only in the second case.
        auto body = ParseVersionLine(text, device.type, device.version);
        if (!body)
            return Refuse(*args.config + " has no first line \"[type] vVERSION\"");
        device.tree = std::make_unique<SNMPNode>();
        // Whether ids are hexadecimal comes from the system information, not from --hex.
        ParseSNMPText(*body, *device.tree, device.info.HexIds != 0);
        // The file's own line end is kept so the written configuration uses the same one. Without
        // --config, the default "\r\n" stays.
        device.lineEnd = ConfigLineEnd(text);
    }
    return 0;
}

std::string DescriptionFor(const EngineArgs& args, const ProbeDevice& device)
{
    // --dsc takes precedence. Otherwise the catalogue is searched by type, version and feature
    // word.
    return args.dsc ? *args.dsc : FindDSCFile(device.type, device.version, device.info.FeatureWord);
}

int LoadDeviceAndDescription(const EngineArgs& args, ProbeDevice& device, std::string& path)
{
    if (int refused = LoadDevice(args, device))
        return refused;
    path = DescriptionFor(args, device);
    // An empty path means the catalogue found no match. A --dsc given as empty text also ends up
    // here.
    if (path.empty())
        return Refuse("no description file for " + device.type + " " + device.version);
    return 0;
}

bool ClockOf(const EngineArgs& args, std::time_t& when)
{
    if (!args.clock) {
        when = std::time(nullptr);
        return true;
    }
    std::tm tm{};
    // strptime must consume the whole text. A trailing character leaves end pointing at it, and
    // *end then refuses the value.
    const char* end = strptime(args.clock->c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    if (!end || *end) {
        Refuse("--clock needs \"YYYY-MM-DD HH:MM:SS\": " + *args.clock);
        return false;
    }
    // A tm_isdst of -1 lets mktime decide whether daylight saving applies, so the text is read as
    // local wall-clock time.
    tm.tm_isdst = -1;
    when = std::mktime(&tm);
    return true;
}


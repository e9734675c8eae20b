// What the configuration engine's test tools share: their options, the
// program-wide state they set up, and the device as the configure job sees
// it (ortel-probe's engine commands, ortel-cfgview).
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/snmp.h"

// --libpath DIR, --sysinfo FILE, --config FILE, --dsc FILE, --userlevel N,
// --lang L, --feature N, --hw N, --hex, --detail, --set KEY=VALUE, --clock T,
// --name N, --out FILE; the
// other arguments in order.
struct EngineArgs {
    std::vector<std::string> positional;
    std::optional<std::string> libpath, sysinfo, config, dsc;
    long userLevel = 0;
    std::string language = "English";
    long feature = 0, hw = 0;
    bool hex = false, detail = false;
    std::vector<std::string> sets;
    std::optional<std::string> clock;  // --clock "YYYY-MM-DD HH:MM:SS"
    std::optional<std::string> name, out;  // --name "DISPLAY NAME", --out FILE
    std::optional<std::string> hostIp;     // --host-ip ADDR, or "none"
    bool list = false;                     // --list
};

// One clear line on standard error; returns 1, the exit status of refused
// input.
int Refuse(const std::string& text);
// A message of the program on one line: its line breaks become blanks.
std::string MessageOnOneLine(std::string message);
// A number in the C forms that fills the whole text.
bool ParseNumber(const char* text, long& value);
// False (after one line on standard error) for a bad option.
bool ParseEngineArgs(int argc, char** argv, EngineArgs& args);
// Defaults, the per-user list file (for its aliases) without a credential
// store, the texts, and the options of the command line.
void SetUpEngine(const EngineArgs& args);

// The device as the configure job sees it: its system information, and the
// configuration read from it (whose first line names type and version).
struct ProbeDevice {
    InfoStruct info;
    std::string type, version;
    std::unique_ptr<SNMPNode> tree;  // nullptr without --config
    std::string lineEnd = "\r\n";    // the line end of --config's text
};
// The bytes of a file; ok false when it could not be read.
std::string ReadWholeFile(const std::string& path, bool& ok);
// Reads --sysinfo and --config; 0, or the exit status after refusing.
int LoadDevice(const EngineArgs& args, ProbeDevice& device);
// The description file: --dsc, or the one the catalogue finds; "" for none.
std::string DescriptionFor(const EngineArgs& args, const ProbeDevice& device);
// The time of --clock; false (after refusing) for a malformed one.  Without
// --clock, now.
bool ClockOf(const EngineArgs& args, std::time_t& when);
// LoadDevice, then its description file; 0, or the exit status after
// refusing.
int LoadDeviceAndDescription(const EngineArgs& args, ProbeDevice& device, std::string& path);

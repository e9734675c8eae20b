/*
 * Implements the sysinfo subcommand. It reads a host, or a serial port with --serial, into a fresh
 * device record and clears any earlier system information with ResetSysinfo. It then fetches the
 * answer text with FetchSysinfo and sorts it into the record with SortDataIn, which returns a
 * bitmask of the fields it filled. State is derived from the record only after sorting, because it
 * reads the sorted fields. PrintFilled then prints the fields the mask names, followed by HexIds
 * and State.
 */
#include "tests/probe/probe_sysinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "device/sysinfo.h"

namespace {

int Usage()
{
    std::fputs("usage: ortel-probe sysinfo HOST [--timeout S]\n"
               "       ortel-probe sysinfo --serial PORT [--password PW|-] [--name NAME]\n",
               stderr);
    // Exit status 2 marks wrong usage, separate from status 1, a failed check.
    return 2;
}

void Line(const char* name, const std::string& value)
{
    std::printf("%s: %s\n", name, value.c_str());
}

void Line(const char* name, int value)
{
    std::printf("%s: %d\n", name, value);
}

// Each bit of filled decides whether its fields are printed. The version bit prints two lines and
// the firmware status bit prints seven. HexIds and State are printed whatever the mask.
void PrintFilled(const InfoStruct& d, unsigned filled)
{
    if (filled & kSysinfoDevice)
        Line("FullDeviceName", d.FullDeviceName);
    if (filled & kSysinfoHwRelease)
        Line("HwRelease", std::string(1, d.HwRelease));
    if (filled & kSysinfoSerialNumber)
        Line("SerialNumber", d.SerialNumber.str());
    if (filled & kSysinfoName)
        Line("Name", d.NameText());
    if (filled & kSysinfoVersion) {
        Line("FirmVersion", d.FirmVersion.str());
        Line("FirmDate", d.FirmDate.str());
    }
    if (filled & kSysinfoMacAddress)
        Line("MacAddress", d.MacAddress.str());
    if (filled & kSysinfoIpAddress)
        Line("IPAddrText", d.IPAddrText.str());
    if (filled & kSysinfoIntranetAddress)
        Line("IntranetAddr", d.IntranetAddr.str());
    if (filled & kSysinfoVorpodiPort)
        Line("VorpodiPort", d.VorpodiPort);
    if (filled & kSysinfoFeatureWord)
        Line("FeatureWord", d.FeatureWord);
    if (filled & kSysinfoHwMask)
        Line("HwMask", d.HwMask);
    if (filled & kSysinfoConfigStatus)
        Line("ConfigStatus", d.ConfigStatus);
    if (filled & kSysinfoTime)
        Line("Time", d.Time.str());
    if (filled & kSysinfoFirmwareStatus) {
        Line("FirmStatus0", d.FirmStatus0);
        Line("FirmStatus1", d.FirmStatus1);
        Line("FirmStatus2", d.FirmStatus2);
        Line("Image1Version", d.Images[0].Version.str());
        Line("Image1Date", d.Images[0].Date.str());
        Line("Image2Version", d.Images[1].Version.str());
        Line("Image2Date", d.Images[1].Date.str());
    }
    Line("HexIds", d.HexIds);
    Line("State", static_cast<int>(d.State));
}

int Sysinfo(int argc, char** argv)
{
    DevicePtr device = CreateInfoStruct();
    std::vector<std::string> args(argv, argv + argc);
    bool serial = false;
    std::string where;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but stands last fails this test. It starts with "--", so it
        // reaches Usage: "sysinfo HOST --timeout" gives 2.
        bool hasValue = i + 1 < args.size();
        if (a == "--serial" && hasValue) {
            serial = true;
            where = args[++i];
        } else if (a == "--timeout" && hasValue) {
            // atoi gives 0 for text that is not a number, and the timeout check below then refuses
            // 0.
            device->Timeout = std::atoi(args[++i].c_str());
        } else if (a == "--password" && hasValue) {
            device->Password = args[++i];
            // "-" reads the first line of standard input, with a trailing CR dropped.
            if (device->Password == "-") {
                std::getline(std::cin, device->Password);
                if (!device->Password.empty() && device->Password.back() == '\r')
                    device->Password.pop_back();
            }
        } else if (a == "--name" && hasValue) {
            device->Name = args[++i];
        } else if (a.rfind("--", 0) != 0 && where.empty()) {
            where = a;
        } else {
            // Lands here for a second positional, an unknown option, or a known option with no
            // value.
            return Usage();
        }
    }
    // Timeout starts with whatever CreateInfoStruct set, unless --timeout changed it. A value of
    // zero or less is refused.
    if (where.empty() || device->Timeout <= 0)
        return Usage();
    // --serial decides whether the positional is a port or an IP address. The other field is left
    // as created.
    if (serial)
        device->Port = where;
    else
        device->IPAddress = where;

    ResetSysinfo(*device);
    std::string text, error;
    SysinfoResult result = FetchSysinfo(*device, device->Timeout, text, error, nullptr);
    // Any result other than kAnswered ends with status 1.
    if (result != SysinfoResult::kAnswered) {
        // The reason on one line, and never an empty one.
        std::string reason = result == SysinfoResult::kEmpty ? "empty answer" : error;
        if (reason.empty())
            reason = result == SysinfoResult::kBusy ? "another transfer is running" : "the check failed";
        // Newlines become spaces, so the reason stays on one line.
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        std::fprintf(stderr, "ortel-probe: %s\n", reason.c_str());
        return 1;
    }
    unsigned filled = SortDataIn(*device, text);
    device->State = StateFromSysinfo(*device);
    PrintFilled(*device, filled);
    // A failed flush of the printed lines turns success into status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int ProbeSysinfoMain(const std::string& sub, int argc, char** argv)
{
    // Any other name gives -1, so the caller can try its other subcommands.
    if (sub != "sysinfo")
        return -1;
    return Sysinfo(argc, argv);
}

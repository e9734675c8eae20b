// ortel-probe: black-box access to the program's parsers and transports for
// tests and for looking at a device by hand.
//
//   ortel-probe cfgtext [--hex] < IN > OUT
//   ortel-probe tftp-get|tftp-put|search ...   (probe_tftp.cpp)
//   ortel-probe serial-read|serial-write|xmodem-send|serial-search ...   (probe_serial.cpp)
//   ortel-probe sysinfo HOST | --serial PORT ...   (probe_sysinfo.cpp)
//   ortel-probe dsc-lines|catalog ...   (probe_engine.cpp)

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "device/snmp.h"
#include "tests/probe/probe_engine.h"
#include "tests/probe/probe_serial.h"
#include "tests/probe/probe_sysinfo.h"
#include "tests/probe/probe_tftp.h"

namespace {

int Usage()
{
    std::fputs("usage: ortel-probe cfgtext [--hex] < IN > OUT\n"
               "       ortel-probe tftp-get|tftp-put|search ... (no arguments: their usage)\n"
               "       ortel-probe serial-read|serial-write|xmodem-send|serial-search ...\n"
               "       ortel-probe sysinfo HOST [--timeout S]\n"
               "       ortel-probe sysinfo --serial PORT [--password PW|-] [--name NAME]\n"
               "       ortel-probe dsc-lines|catalog ... (no arguments: their usage)\n",
               stderr);
    return 2;
}

// Reads a configuration text (a first line "[type] vVERSION ...", then one
// value a line) into the value tree and writes it back in the tree's layout.
int Cfgtext(int argc, char** argv)
{
    bool hex = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hex") == 0)
            hex = true;
        else
            return Usage();
    }
    std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    std::size_t nl = text.find('\n');
    if (nl == std::string::npos) {
        std::fputs("ortel-probe: no first line with device type and version\n", stderr);
        return 1;
    }
    std::string first = text.substr(0, nl);
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    std::size_t close = first.find(']');
    if (first.empty() || first[0] != '[' || close == std::string::npos ||
        first.find_first_of("vV", close) == std::string::npos) {
        std::fputs("ortel-probe: first line is not \"[type] vVERSION\"\n", stderr);
        return 1;
    }
    SNMPNode root;
    ParseSNMPText(std::string_view(text).substr(nl + 1), root, hex);
    std::string out = first + "\r\n";
    SNMPTreeToString(out, root, "\r\n", hex);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::perror("ortel-probe: write");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A reader that goes away early (a pipe into head) gives a write error.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2)
        return Usage();
    std::string_view sub = argv[1];
    if (sub == "cfgtext")
        return Cfgtext(argc - 2, argv + 2);
    for (auto run : {ProbeTftpMain, ProbeSerialMain, ProbeSysinfoMain, ProbeEngineMain}) {
        int status = run(argv[1], argc - 2, argv + 2);
        if (status != -1)
            return status;
    }
    return Usage();
}

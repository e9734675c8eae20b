// Stand-alone front for the serial subcommands of ortel-probe.
#include <cstdio>

#include "tests/probe/probe_serial.h"

int main(int argc, char** argv)
{
    if (argc >= 2) {
        int status = ProbeSerialMain(argv[1], argc - 2, argv + 2);
        if (status >= 0)
            return status;
    }
    std::fprintf(stderr, "usage: %s serial-read|serial-write|xmodem-send|serial-search ...\n", argv[0]);
    return 2;
}

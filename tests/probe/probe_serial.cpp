/*
 * Runs the serial subcommands over the device layer. Each subcommand builds a SerialTarget from
 * the port, the password and the optional name, then makes one serial call. It turns the returned
 * TransferResult into an exit status: 0 on success, 1 on failure with the error text (or a
 * fallback text when that is empty), and 2 on wrong usage. ProbeSerialMain picks the subcommand by
 * name and returns -1 for any other name, so that a caller can try other subcommand groups.
 */
#include "tests/probe/probe_serial.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "device/serial.h"

namespace {

int Usage(const char* text)
{
    // Exit status 2 marks wrong usage, so a caller can tell it apart from status 1, a failed
    // transfer.
    std::fprintf(stderr, "usage: ortel-probe %s\n", text);
    return 2;
}

int Fail(const std::string& what)
{
    // An empty message still gives a line on standard error.
    std::fprintf(stderr, "%s\n", what.empty() ? "failed" : what.c_str());
    return 1;
}

// The password argument; "-" takes the first line of standard input.
std::string Password(const std::string& arg)
{
    if (arg != "-")
        return arg;
    std::string line;
    std::getline(std::cin, line);
    // A trailing carriage return is dropped, so a password piped from a file with CRLF line ends
    // still matches.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Takes "--name NAME" off the front of the arguments.
std::vector<std::string> Args(int argc, char** argv, std::string& name)
{
    std::vector<std::string> args(argv, argv + argc);
    // "--name" is only taken as the first argument. Elsewhere it counts as a positional, which
    // breaks the count of three. Example: {"--name","n","P","pw","c"} gives name "n" and args
    // {"P","pw","c"}.
    if (args.size() >= 2 && args[0] == "--name") {
        name = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    return args;
}

int SerialRead(int argc, char** argv)
{
    std::string name;
    std::vector<std::string> args = Args(argc, argv, name);
    if (args.size() != 3)
        return Usage("serial-read [--name NAME] PORT PASSWORD COMMAND");
    SerialTarget device{args[0], Password(args[1]), name};
    std::string out;
    // The output is read with a limit of 131072.
    TransferResult r = SerialReadCommand(device, args[2], out, 131072);
    if (!r.Ok())
        return Fail(r.ErrorText.empty() ? "cannot open " + args[0] : r.ErrorText);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Carriage returns are dropped, so the printed lines end in LF only.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int SerialWrite(int argc, char** argv)
{
    std::string name;
    std::vector<std::string> args = Args(argc, argv, name);
    if (args.size() != 3)
        return Usage("serial-write [--name NAME] PORT PASSWORD COMMAND < TEXT");
    SerialTarget device{args[0], Password(args[1]), name};
    // This read comes after Password() on the line above. With a PASSWORD of "-", the first input
    // line is already taken, so TEXT is the rest of standard input up to EOF.
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    int lines = 0;
    TransferHooks hooks;
    hooks.SerialLineCallback = [&](int n) { lines = n; };
    TransferResult r = SerialWriteLines(device, args[2], text, hooks);
    if (!r.Ok())
        return Fail(r.ErrorText.empty() ? "cannot open " + args[0] : r.ErrorText);
    return 0;
}

int XmodemSendFile(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return Usage("xmodem-send PORT FILE [PASSWORD]");
    std::ifstream file(argv[1], std::ios::binary);
    if (!file)
        return Fail(std::string("cannot read ") + argv[1]);
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SerialTarget device{argv[0], argc == 3 ? Password(argv[2]) : std::string(), ""};
    int bytes = 0, blocks = 0;
    TransferHooks hooks;
    // Only the last report is kept. blocks is the reported next block number minus one: a report
    // of next 4 prints 3 blocks.
    hooks.SerialXmodemCallback = [&](int b, int next) {
        bytes = b;
        blocks = next - 1;
    };
    TransferResult r = SerialXmodemSend(device, data, hooks);
    if (!r.Ok())
        return Fail(r.ErrorText.empty() ? "upload failed" : r.ErrorText);
    std::printf("%d bytes in %d blocks\n", bytes, blocks);
    return 0;
}

int SerialSearch(int argc, char** argv)
{
    if (argc != 1)
        return Usage("serial-search PATTERN");
    std::vector<std::string> found;
    // SearchSer fills found. An empty result is still exit 0.
    SearchSer(found, argv[0]);
    for (const std::string& port : found)
        std::printf("%s\n", port.c_str());
    return 0;
}

}  // namespace

int ProbeSerialMain(const std::string& sub, int argc, char** argv)
{
    if (sub == "serial-read")
        return SerialRead(argc, argv);
    if (sub == "serial-write")
        return SerialWrite(argc, argv);
    if (sub == "xmodem-send")
        return XmodemSendFile(argc, argv);
    if (sub == "serial-search")
        return SerialSearch(argc, argv);
    return -1;
}

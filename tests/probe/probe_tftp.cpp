/*
 * Runs the TFTP subcommands tftp-get, tftp-put and search, which share one option parser.
 * --blksize is written into the program-wide settings, so it applies to every transfer this
 * process starts afterwards. --timeout and --size stay in Options. Get receives into a buffer of
 * --size bytes and stores the result through a temporary file and a rename. Put reads the whole
 * input file before sending it. Search asks with the name "sysinfo" and prints every address that
 * answered.
 */
#include "tests/probe/probe_tftp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "device/tftp.h"
#include "util/settings.h"

namespace {

// Reads "--blksize N", "--timeout S" and "--size N" out of the arguments;
// the rest stays in `plain`.  False on a bad option.
struct Options {
    // Seconds, passed to every TFTP call.
    int timeout = 3;
    // The size of the receive buffer for tftp-get: 64 MiB, that is 67108864 bytes.
    long size = 64L * 1024 * 1024;
    std::vector<std::string> plain;
};

// Accepts only a full non-negative decimal number. "" fails, "12x" fails, "-1" fails, and "0"
// passes.
bool Number(const char* text, long& out)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0)
        return false;
    out = v;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        long v = 0;
        if (a == "--blksize" || a == "--timeout" || a == "--size") {
            // A missing or bad value makes the whole parse fail, so the caller prints usage.
            if (i + 1 >= argc || !Number(argv[++i], v))
                return false;
            if (a == "--blksize")
                ProgramSettings().TftpBlockSize = static_cast<int>(v);
            else if (a == "--timeout")
                o.timeout = static_cast<int>(v);
            else
                o.size = v;
        } else {
            // Any other argument is kept as plain, unknown "--" words included. Those then count
            // against the three positionals.
            o.plain.push_back(a);
        }
    }
    return true;
}

int Usage()
{
    std::cerr << "usage: ortel-probe tftp-get HOST NAME OUTFILE [--blksize N] [--timeout S] [--size N]\n"
                 "       ortel-probe tftp-put HOST NAME INFILE [--blksize N] [--timeout S]\n"
                 "       ortel-probe search [--timeout S] [IFNAME ...]\n";
    return 2;
}

// Writes everything to PATH.tmp and then renames it over PATH. PATH thus keeps its old content
// unless a complete new file replaces it.
bool WriteFileAtomically(const std::string& path, const char* data, std::size_t size)
{
    std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename, so all bytes are on disk first.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(data, static_cast<std::streamsize>(size)) || !out.flush())
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

int Get(const Options& o)
{
    if (o.plain.size() != 3)
        return Usage();
    // Left uninitialised: only the pages that the transfer fills are touched.
    std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(o.size)]);
    // TftpGet fills at most o.size bytes and reports the count in r.Bytes. Only that many bytes
    // are written out.
    TransferResult r = TftpGet(o.plain[0], o.plain[1], {buffer.get(), static_cast<std::size_t>(o.size)}, o.timeout);
    if (!r.Ok()) {
        std::cerr << r.ErrorText << '\n';
        return 1;
    }
    // perror reports the errno left by the failed write or rename.
    if (!WriteFileAtomically(o.plain[2], buffer.get(), r.Bytes)) {
        std::perror(o.plain[2].c_str());
        return 1;
    }
    return 0;
}

int Put(const Options& o)
{
    if (o.plain.size() != 3)
        return Usage();
    std::ifstream in(o.plain[2], std::ios::binary);
    if (!in) {
        std::perror(o.plain[2].c_str());
        return 1;
    }
    in.seekg(0, std::ios::end);
    // The size is found by seeking to the end. std::max turns a failed tellg (-1) into an empty
    // buffer.
    std::vector<char> data(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) {
        std::perror(o.plain[2].c_str());
        return 1;
    }
    if (TransferResult r = TftpPut(o.plain[0], o.plain[1], data, o.timeout); !r.Ok()) {
        std::cerr << r.ErrorText << '\n';
        return 1;
    }
    return 0;
}

int Search(const Options& o)
{
    std::vector<std::string> addrs;
    // With no IFNAME arguments, a null list is passed to SearchTFTP.
    TransferResult r = SearchTFTP("sysinfo", addrs, o.timeout, o.plain.empty() ? nullptr : &o.plain);
    for (const auto& a : addrs)
        std::cout << a << '\n';
    // Any error text fails the search, even when the result is Ok. The addresses found are printed
    // before that.
    if (!r.Ok() || !r.ErrorText.empty()) {
        std::cerr << r.ErrorText << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int ProbeTftpMain(const std::string& sub, int argc, char** argv)
{
    // Unknown names are returned before parsing, so they never print this file's usage.
    if (sub != "tftp-get" && sub != "tftp-put" && sub != "search")
        return -1;
    Options o;
    if (!ParseOptions(argc, argv, o))
        return Usage();
    if (sub == "tftp-get")
        return Get(o);
    if (sub == "tftp-put")
        return Put(o);
    return Search(o);
}

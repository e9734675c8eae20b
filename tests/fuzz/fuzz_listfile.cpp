// The list file reader on arbitrary text; what the writer makes of the
// result reads back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "device/credstore.h"
#include "device/listfile.h"
#include "device/options.h"

namespace {

// Made once per process, on first call, from a mkdtemp pattern, so every run reuses the same three
// file names in one directory; if the directory cannot be made, the fuzzer aborts.
const std::string& Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/ortel-fuzz-listXXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    return folder;
}

// Reads the file whole, in binary, so the comparison of two written files is byte for byte.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Spill(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::string ReadThenWrite(const std::string& in, const std::string& out)
{
    // initglobals comes before each read, so the second read starts from the same state as the
    // first rather than from what the first left behind.
    initglobals();
    UseCredentialStore(nullptr);
    ReadCFGFile(in.c_str());
    // The writer must not fail on anything the reader accepted: a nonzero result aborts the run.
    if (WriteCFGFile(out.c_str()) != 0)
        std::abort();
    return Slurp(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = Folder() + "/input", once = Folder() + "/once", twice = Folder() + "/twice";
    Spill(input, data, size);
    // The input itself is never compared, because the first pass may drop what the file format
    // cannot hold; only the written file must come back unchanged when read and written again.
    std::string first = ReadThenWrite(input, once);
    if (ReadThenWrite(once, twice) != first)
        __builtin_trap();
    return 0;
}

// Reads what the command stand-in (tests/unit/cmdstub.cpp) recorded.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace stubrecord {

// The arguments of a run of the program whose record is complete in dir:
// only "<program>.<pid>" counts, never its ".tmp" (still being written) nor
// its ".ended" mark (empty); none while no run has renamed its record.
inline std::optional<std::vector<std::string>> Arguments(const std::filesystem::path& dir, const std::string& program)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string file = entry.path().filename();
        const std::string pid = file.substr(file.rfind(program + ".", 0) == 0 ? program.size() + 1 : file.size());
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string first;
        if (!std::getline(in, first))
            continue;
        const std::string rest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::string> args;
        for (std::size_t at = 0, nul; (nul = rest.find('\0', at)) != std::string::npos; at = nul + 1)
            args.push_back(rest.substr(at, nul - at));
        return args;
    }
    return std::nullopt;
}

}  // namespace stubrecord

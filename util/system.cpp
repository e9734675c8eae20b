/*
 * Finds the program's directory from its command name and PATH, and reads a monotonic millisecond
 * clock. The argument-free GetProgPath passes the global command name and the PATH environment
 * variable to the two-argument form. That form tries a slash in the command, then each absolute
 * PATH entry, then falls back to ".".
 */
#include "util/system.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

const char* ProgName = "ortelcraft";

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    // Only an existing regular file that the process may execute counts, so a directory or a
    // non-executable file of that name is passed over.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string GetProgPath(std::string_view command, const char* path)
{
    std::size_t slash = command.rfind('/');
    // A command with a slash gives its directory without looking at PATH: "bin/x" yields "bin",
    // and "/x" yields the empty string.
    if (slash != std::string_view::npos)
        return std::string(command.substr(0, slash));
    if (path && !command.empty()) {
        std::string_view rest = path;
        while (true) {
            std::size_t colon = rest.find(':');
            std::string_view dir = rest.substr(0, colon);
            // Empty and relative entries would make the result depend on the
            // current directory: skip them.
            if (!dir.empty() && dir.front() == '/') {
                std::string candidate = std::string(dir) + "/" + std::string(command);
                if (IsExecutableFile(candidate))
                    return std::string(dir);
            }
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    return ".";
}

std::string GetProgPath()
{
    return GetProgPath(ProgName ? ProgName : "", std::getenv("PATH"));
}

unsigned long GetMilliseconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long>(ts.tv_sec) * 1000UL +
           static_cast<unsigned long>(ts.tv_nsec) / 1000000UL;
}

// ortel-helpc SOURCE OUTPUT: compiles a help source text (util/helpsource.h)
// into a help file.  Errors go to standard error as SOURCE:LINE: message,
// and nothing is written then.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "util/helpsource.h"

namespace {

// Writes data to path through a temporary file in the same directory.
bool WriteWhole(const std::string& path, const std::string& data)
{
    std::string tmp = path + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bool ok = done == data.size() && fchmod(fd, 0644) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    int saved = errno;
    unlink(tmp.c_str());
    errno = saved;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::ostringstream source;
    source << in.rdbuf();

    std::vector<HelpTopic> topics;
    std::vector<std::string> errors;
    if (!ParseHelpSource(source.str(), topics, errors)) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s:%s\n", argv[1], e.c_str());
        return 1;
    }
    if (!WriteWhole(argv[2], BuildHelpImage(topics))) {
        std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}

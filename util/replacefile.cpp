#include "util/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

int ReplaceFile(const std::string& path, std::string_view text, std::string& failedPath)
{
    // Write through a symbolic link rather than replacing it.
    std::string target = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    failedPath = target;
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077))
        chmod(target.c_str(), S_IRUSR | S_IWUSR);  // at least the old file is kept private

    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return errno;
    failedPath = temp;
    int error = 0;
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        error = errno;
    std::size_t done = 0;
    while (!error && done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        failedPath = target;
    }
    if (error) {
        unlink(temp.c_str());
        return error;
    }
    // Make the rename itself last; a failure here loses nothing written.
    std::string dir = target.substr(0, target.rfind('/') == std::string::npos ? 0 : target.rfind('/'));
    int dirFd = open(dir.empty() ? (target[0] == '/' ? "/" : ".") : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}


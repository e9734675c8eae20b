#include "util/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Writes every byte; 0 or an errno value.
int WriteAll(int fd, std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Gives the new file open on fd its mode and every byte, on the disk, and
// closes it; 0 or an errno value.
int FillAndClose(int fd, std::string_view text, mode_t mode)
{
    int error = fchmod(fd, mode) == 0 ? 0 : errno;
    if (!error)
        error = WriteAll(fd, text);
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    return error;
}

// The temporary file beside target, renamed over it once written.
int ReplaceWith(const std::string& target, std::string_view text, std::string& failedPath, mode_t mode)
{
    failedPath = target;
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return errno;
    failedPath = temp;
    int error = FillAndClose(fd, text, mode);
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

// The file that path names once every symbolic link on the way is followed,
// also to a target that does not exist (yet); path itself when it is no
// link.  False when the links go round in a circle.
bool FollowLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string link(PATH_MAX, '\0');
        ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size())
            return true;
        link.resize(static_cast<std::size_t>(n));
        if (link[0] == '/') {
            target = link;
        } else {
            const std::size_t slash = target.rfind('/');
            target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
    }
    return false;
}

}  // namespace

int ReplaceFile(const std::string& path, std::string_view text, std::string& failedPath)
{
    // Write through a symbolic link rather than replacing it, also when
    // its target is not there yet.
    std::string target;
    if (!FollowLinks(path, target)) {
        failedPath = path;
        return ELOOP;
    }
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077))
        chmod(target.c_str(), S_IRUSR | S_IWUSR);  // at least the old file is kept private
    return ReplaceWith(target, text, failedPath, S_IRUSR | S_IWUSR);
}

int CreatePrivateFile(const std::string& path, std::string_view text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno;
    const int error = FillAndClose(fd, text, S_IRUSR | S_IWUSR);
    if (error)
        unlink(path.c_str());
    return error;
}

int WriteDocumentFile(const std::string& path, std::string_view text, std::string& failedPath)
{
    failedPath = path;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        mode_t mode;
        if (lstat(path.c_str(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        return ReplaceWith(path, text, failedPath, mode);
    }
    // A device, a FIFO or what a link names: written where it is.  A FIFO
    // that nobody reads is an error, not a wait.
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    int error = WriteAll(fd, text);
    if (close(fd) != 0 && !error)
        error = errno;
    return error;
}


// Stands in for the terminal, the monitoring tool and the web browser in the
// tests of the external commands.  Called through a link whose name is the
// program's name, it writes $STUB_LOG/<name>.<pid>:
//   first line: its parent's process id and its open descriptors;
//   then every argument after the program name, each ended by a NUL byte.
// While $STUB_LOG/<name>.hold is there it waits until the test removes it
// (60 s at most); then it waits the milliseconds in $STUB_LOG/<name>.sleep
// (none without one), writes an empty $STUB_LOG/<name>.<pid>.ended and exits
// with the number in $STUB_LOG/<name>.exit (0 without one).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const char* dir = std::getenv("STUB_LOG");
    if (!dir)
        return 99;
    std::string name = argv[0];
    name = name.substr(name.rfind('/') + 1);

    std::ostringstream out;
    out << getppid();
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(fds)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(fds))
                continue;
            out << ' ' << e->d_name;
        }
        closedir(fds);
    }
    out << '\n';
    for (int i = 1; i < argc; ++i)
        out << argv[i] << '\0';

    std::string base = std::string(dir) + "/" + name;
    std::string file = base + "." + std::to_string(getpid());
    {
        std::ofstream log(file + ".tmp", std::ios::binary);
        log << out.str();
        if (!log.flush())
            return 98;
    }
    if (std::rename((file + ".tmp").c_str(), file.c_str()) != 0)
        return 97;
    struct stat held;
    for (int waited = 0; waited < 6000 && stat((base + ".hold").c_str(), &held) == 0; ++waited)
        usleep(10 * 1000);
    int sleepMs = 0;
    std::ifstream sleepFile(base + ".sleep");
    sleepFile >> sleepMs;
    if (sleepMs > 0)
        usleep(static_cast<useconds_t>(sleepMs) * 1000);
    if (!std::ofstream(file + ".ended"))
        return 96;
    int status = 0;
    std::ifstream exitFile(base + ".exit");
    exitFile >> status;
    return status;
}

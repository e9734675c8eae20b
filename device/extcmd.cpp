#include "device/extcmd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "util/settings.h"

static int CollectFinishedCommands();

namespace {

// Characters that a shell takes as themselves outside quotes.
bool ShellPlain(char c)
{
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u >= 0x80 || c == '_' || c == '.' || c == '/' || c == ':' || c == ',' ||
           c == '+' || c == '@' || c == '%' || c == '-';
}

// Expands a template into the words and, beside them, the text that a shell
// would split into the same words.
class Expander {
public:
    Expander(std::string_view templ, const InfoStruct& device) : templ_(templ), device_(device) { Run(); }

    std::string text;
    CommandLine command;

private:
    enum class Quote { kNone, kSingle, kDouble };

    const std::string* Value(char letter)
    {
        switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'a': return &device_.IPAddress;
        case 'n': return &device_.NameText();
        case 'p': return &device_.Password;
        default: return nullptr;
        }
    }

    void Literal(char c)
    {
        word_ += c;
        inWord_ = true;
    }

    void EndWord()
    {
        if (inWord_)
            command.argv.push_back(std::move(word_));
        word_.clear();
        inWord_ = false;
    }

    void Insert(const std::string& value)
    {
        word_ += value;
        inWord_ = true;
        switch (quote_) {
        case Quote::kNone: {
            bool plain = !value.empty();
            for (char c : value)
                plain = plain && ShellPlain(c);
            if (plain) {
                text += value;
                break;
            }
            text += '\'';
            for (char c : value)
                text += c == '\'' ? std::string("'\\''") : std::string(1, c);
            text += '\'';
            break;
        }
        case Quote::kSingle:
            for (char c : value)
                text += c == '\'' ? std::string("'\\''") : std::string(1, c);
            break;
        case Quote::kDouble:
            for (char c : value) {
                if (c == '\\' || c == '"' || c == '$' || c == '`')
                    text += '\\';
                text += c;
            }
            break;
        }
    }

    // A '%' at i: the placeholder's value, a dropped pair or a dropped end.
    std::size_t Placeholder(std::size_t i)
    {
        if (escape_) {
            // The backslash quotes nothing here: before a placeholder it stands
            // for itself inside double quotes and is dropped outside them.
            escape_ = false;
            if (quote_ == Quote::kDouble) {
                text += "\\\\";
                Literal('\\');
            }
        }
        if (i + 1 >= templ_.size())
            return i + 1;
        if (const std::string* value = Value(templ_[i + 1]))
            Insert(*value);
        return i + 2;
    }

    bool OnlyBlanksAfter(std::size_t i) const
    {
        for (std::size_t k = i + 1; k < templ_.size(); ++k)
            if (!std::isspace(static_cast<unsigned char>(templ_[k])))
                return false;
        return true;
    }

    void Unquoted(char c, std::size_t i)
    {
        if (escape_) {
            escape_ = false;
            text += '\\';
            text += c;
            if (c != '\n')  // a backslash and a line end join two lines
                Literal(c);
            return;
        }
        switch (c) {
        case '\\': escape_ = true; break;
        case '\'':
            quote_ = Quote::kSingle;
            inWord_ = true;
            text += c;
            break;
        case '"':
            quote_ = Quote::kDouble;
            inWord_ = true;
            text += c;
            break;
        case ' ':
        case '\t':
        case '\n':
            EndWord();
            text += c;
            break;
        default:
            if (c == '&' && OnlyBlanksAfter(i)) {
                command.background = true;
                done_ = true;
                EndWord();
                text += c;
                break;
            }
            Literal(c);
            if (!ShellPlain(c))
                text += '\\';
            text += c;
        }
    }

    void InDouble(char c)
    {
        if (escape_) {
            escape_ = false;
            text += '\\';
            text += c;
            if (c == '\n')
                return;
            if (c != '$' && c != '`' && c != '"' && c != '\\')
                Literal('\\');
            Literal(c);
            return;
        }
        if (c == '\\') {
            escape_ = true;
        } else if (c == '"') {
            quote_ = Quote::kNone;
            text += c;
        } else {
            // Taken as written: no expansion inside the quotes either.
            if (c == '$' || c == '`')
                text += '\\';
            text += c;
            Literal(c);
        }
    }

    void Run()
    {
        std::size_t i = 0;
        while (i < templ_.size() && !done_) {
            char c = templ_[i];
            if (c == '%') {
                i = Placeholder(i);
                continue;
            }
            switch (quote_) {
            case Quote::kNone: Unquoted(c, i); break;
            case Quote::kSingle:
                if (c == '\'')
                    quote_ = Quote::kNone;
                else
                    Literal(c);
                text += c;
                break;
            case Quote::kDouble: InDouble(c); break;
            }
            ++i;
        }
        // An unfinished quote is closed; a lone backslash at the end dropped.
        if (quote_ == Quote::kSingle)
            text += '\'';
        else if (quote_ == Quote::kDouble)
            text += '"';
        EndWord();
    }

    std::string_view templ_;
    const InfoStruct& device_;
    Quote quote_ = Quote::kNone;
    bool escape_ = false;
    bool done_ = false;
    std::string word_;
    bool inWord_ = false;
};

// The program file for a command name: a name with '/' as it is, else the
// first executable regular file of that name in PATH.
std::string FindProgram(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return name;
    const char* env = std::getenv("PATH");
    std::string_view path = env ? env : "/bin:/usr/bin";
    for (;;) {
        std::size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st {};
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
            return file;
        if (colon == std::string_view::npos)
            return {};
        path.remove_prefix(colon + 1);
    }
}

// In the new process: nothing of ours but standard input, output and error
// goes on to the program.
void CloseInheritedFiles()
{
    if (close_range(3, ~0U, 0) == 0)
        return;
    long max = sysconf(_SC_OPEN_MAX);
    if (max < 0 || max > 65536)
        max = 65536;
    for (int fd = 3; fd < max; ++fd)
        close(fd);
}

}  // namespace

std::string ReplaceCmd(std::string_view templ, const InfoStruct& device)
{
    return Expander(templ, device).text;
}

CommandLine ExpandCommand(std::string_view templ, const InfoStruct& device)
{
    return Expander(templ, device).command;
}

std::vector<std::string_view> SplitCommandParts(std::string_view templ)
{
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t semi = templ.find(';');
        parts.push_back(templ.substr(0, semi));
        if (semi == std::string_view::npos)
            return parts;
        templ.remove_prefix(semi + 1);
    }
}

namespace {

// A command made ready to start: everything the new process needs is made
// before the fork, so that the processes after it only fork, exec and wait.
struct PreparedCommand {
    explicit PreparedCommand(const CommandLine& command)
        : program(FindProgram(command.argv.front())), background(command.background)
    {
        for (const std::string& word : command.argv)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
    }
    std::string program;
    std::vector<char*> argv;  // points into the CommandLine's words
    bool background;
};

// Starts the command; its process id, or -1 ("fork failed\n" on standard
// error).  A background program runs in a grandchild: the child ends at
// once, and the program is never a child that we would have to collect.
pid_t Spawn(const PreparedCommand& command)
{
    pid_t pid = fork();
    if (pid < 0) {
        std::fputs("fork failed\n", stderr);
        return -1;
    }
    if (pid == 0) {
        if (command.background) {
            pid_t grandchild = fork();
            if (grandchild != 0)
                _exit(grandchild < 0 ? 1 : 0);
        }
        CloseInheritedFiles();
        signal(SIGPIPE, SIG_DFL);
        if (!command.program.empty())
            execv(command.program.c_str(), command.argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for a started command: RunCommand's result.
int WaitCommand(pid_t pid, bool background)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (background)
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

int RunCommand(const CommandLine& command)
{
    if (command.argv.empty())
        return -1;
    PreparedCommand prepared(command);
    pid_t pid = Spawn(prepared);
    return pid < 0 ? -1 : WaitCommand(pid, prepared.background);
}

// Runs the commands one after the other, each only after the one before
// ended with a status other than 0, until one ends with 0 (commands without
// words are left out).  The program does not wait for them: they run from a
// process of their own that waits for each in turn and is no child of ours.
// False (and "fork failed\n" on standard error) when no process can be made.
static bool RunUntilOneSucceeds(const std::vector<CommandLine>& commands)
{
    std::vector<PreparedCommand> prepared;
    for (const CommandLine& command : commands)
        if (!command.argv.empty())
            prepared.emplace_back(command);
    if (prepared.empty())
        return true;
    // The runner waits for each command in turn; it is a grandchild, so that
    // the program never waits for the user's programs, and no child of ours
    // is left to collect: the one in between ends at once.
    pid_t pid = fork();
    if (pid < 0) {
        std::fputs("fork failed\n", stderr);
        return false;
    }
    if (pid == 0) {
        pid_t runner = fork();
        if (runner != 0)
            _exit(runner < 0 ? 1 : 0);
        CloseInheritedFiles();
        for (const PreparedCommand& command : prepared) {
            pid_t child = Spawn(command);
            if (child >= 0 && WaitCommand(child, command.background) == 0)
                break;
        }
        _exit(0);
    }
    return WaitCommand(pid, true) == 0;
}

void StartTelnet(const DevicePtr& device)
{
    if (device->IsSerial())
        return;
    CommandLine command = ExpandCommand(ProgramSettings().TelnetCommand, *device);
    command.background = true;
    RunCommand(command);
}

void StartMonitor(const DevicePtr& device, QueueToken token)
{
    if (!device->IsSerial()) {
        CommandLine command = ExpandCommand(ProgramSettings().MonitorCommand, *device);
        command.background = true;
        RunCommand(command);
    }
    NextMarkedDevice(token);
}

void StartBrowser(const DevicePtr& device)
{
    if (device->IsSerial())
        return;
    std::vector<CommandLine> parts;
    for (std::string_view part : SplitCommandParts(ProgramSettings().BrowserCommand))
        parts.push_back(ExpandCommand(part, *device));
    RunUntilOneSucceeds(parts);
}

void TelnetMarked()
{
    for (const DevicePtr& d : MarkedDevices())
        StartTelnet(d);
}

void BrowseMarked()
{
    for (const DevicePtr& d : MarkedDevices())
        StartBrowser(d);
}

// ---- A command that reads a document ----------------------------------------------

namespace {

std::vector<pid_t> g_leftRunning;

// Waits up to ms for the child; true with its status when it ended.
bool WaitChild(pid_t pid, int ms, int& status)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return true;  // not ours any more
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

PipeResult PipeToCommand(const std::string& shellCommand, std::string_view data, int stallMs)
{
    CollectFinishedCommands();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return PipeResult::kNotStarted;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return PipeResult::kNotStarted;
    }
    if (pid == 0) {
        if (dup2(fds[0], 0) < 0)
            _exit(127);
        CloseInheritedFiles();
        signal(SIGPIPE, SIG_DFL);
        execl("/bin/sh", "sh", "-c", shellCommand.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    int out = fds[1];
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    PipeResult result = PipeResult::kDone;
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(out, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{out, POLLOUT, 0};
            int ready = poll(&p, 1, stallMs);
            if (ready == 0) {
                result = PipeResult::kStalled;
                break;
            }
            if (ready > 0 && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLOUT)) {
                result = PipeResult::kEndedEarly;
                break;
            }
            continue;
        }
        result = PipeResult::kEndedEarly;  // EPIPE: nobody reads any more
        break;
    }
    close(out);
    int status = 0;
    if (!WaitChild(pid, stallMs, status)) {
        g_leftRunning.push_back(pid);
        return PipeResult::kStalled;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return PipeResult::kNotStarted;
    return result;
}

// Collects the commands left running by PipeToCommand that have ended;
// returns how many are still running.
static int CollectFinishedCommands()
{
    std::erase_if(g_leftRunning, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno != EINTR);
    });
    return static_cast<int>(g_leftRunning.size());
}


// Serial console client.
#include "device/serial.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "util/format_check.h"
#include "util/resources.h"

// The texts come from the application resources; before they are loaded
// (tools and tests without a display) the same English wording stands in.
// Busy and TooLong have no resource of their own yet.
const char* SerialMessageText(SerialText which)
{
    const char* text = "";
    const char* builtin = "";
    switch (which) {
    case SerialText::Timeout:
        text = AppRes.serialtimeouterror, builtin = "The console did not answer in time";
        break;
    case SerialText::PasswordRefused:
        text = AppRes.serialpwderror, builtin = "The console refused the password";
        break;
    case SerialText::Busy: text = AppRes.serialbusyerror, builtin = "Another transfer is still running"; break;
    case SerialText::TooLong:
        text = AppRes.serialtoolongerror, builtin = "The console sent more than can be taken";
        break;
    case SerialText::Cancelled:
        text = AppRes.serialcancelerror, builtin = "The upload was cancelled by the receiver";
        break;
    case SerialText::ControlCharacter:
        text = AppRes.serialcontrolerror,
        builtin = "A value holds a control character, which would reach the console as another line; nothing was sent";
        break;
    }
    return text && *text ? text : builtin;
}

std::string SerialOpenErrorText(const std::string& path, int error)
{
    const char* format = *AppRes.serialopenerror ? AppRes.serialopenerror : "Cannot open the serial port %s: %s";
    return FormatText(format, path.c_str(), std::strerror(error));
}

SerialTarget::SerialTarget(const InfoStruct& device)
    : Port(device.Port), Password(device.Password), Name(device.NameText())
{
}

namespace {

// A login that has read for this long without a prompt gives up, so that a
// port with a device that talks without end (a GPS mouse, a modem) cannot
// hold a search for ever.
constexpr int kLoginTotalMs = 15000;
// Echo dropped after each configuration line, at most.
constexpr std::size_t kEchoDrainMax = 65536;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// One serial operation at a time: a request made from a hook while another
// runs is refused.
bool g_busy = false;

class BusyGuard {
public:
    BusyGuard() : owner_(!g_busy) { g_busy = true; }
    ~BusyGuard()
    {
        if (owner_)
            g_busy = false;
    }
    bool Acquired() const { return owner_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool owner_;
};

int OpenTty(const std::string& path, termios* saved)
{
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Anything but a terminal (a regular file typed by mistake, say) is left
    // alone before a byte is written to it.
    if (!isatty(fd) || (saved && tcgetattr(fd, saved) != 0)) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool ApplyConsoleSettings(int fd, const termios& base)
{
    termios t = base;
    t.c_iflag = IGNBRK;
    t.c_oflag = 0;
    t.c_cflag = CS8 | CREAD | CLOCAL | CRTSCTS;
    t.c_lflag = 0;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

void SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AppendLog(std::string* log, bool& full, const std::string& line)
{
    if (!log || full)
        return;
    if (log->size() + line.size() + 1 > kSerialLogMax) {
        full = true;
        return;
    }
    *log += line;
    *log += '\n';
}

TransferResult Result(TransferOutcome outcome, std::string text)
{
    TransferResult result;
    result.Outcome = outcome;
    result.ErrorText = std::move(text);
    return result;
}

TransferResult TimedOut()
{
    return Result(TransferOutcome::kTimedOut, SerialMessageText(SerialText::Timeout));
}

// A failed login: -1 the port (error tells why), -2 the password, -3 no
// prompt.
TransferResult LoginFailure(int login, std::string error)
{
    if (login == -2)
        return Result(TransferOutcome::kRefused, SerialMessageText(SerialText::PasswordRefused));
    if (login == -3)
        return TimedOut();
    return Result(TransferOutcome::kFailed, std::move(error));
}

}  // namespace

// ---- SerialPort ------------------------------------------------------------------------------

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& path, std::string* error)
{
    auto failed = [&path, error](int reason) {
        if (error)
            *error = SerialOpenErrorText(path, reason);
        return nullptr;
    };
    termios saved{};
    int fd = OpenTty(path, &saved);
    if (fd < 0)
        return failed(errno);
    bool set = ApplyConsoleSettings(fd, saved);
    int setError = errno;
    close(fd);
    if (!set) {
        // Leave the port as it was found.
        int again = OpenTty(path, nullptr);
        if (again >= 0) {
            tcsetattr(again, TCSANOW, &saved);
            close(again);
        }
        return failed(setError);
    }
    SleepMs(kSerialReopenPauseMs);
    fd = OpenTty(path, nullptr);
    if (fd < 0)
        return failed(errno);
    std::unique_ptr<SerialPort> port(new SerialPort(fd, saved));
    if (!ApplyConsoleSettings(fd, saved))
        return failed(errno);  // the destructor restores and closes
    return port;
}

SerialPort::~SerialPort()
{
    Close();
}

void SerialPort::Close()
{
    if (fd_ < 0)
        return;
    tcflush(fd_, TCIFLUSH);
    // Let what was written (the last configuration lines, a log-out, an EOT)
    // leave before the old settings come back; only a line that moves nothing
    // for the write time-out loses the rest.
    int last = -1;
    std::int64_t lastMove = NowMs();
    for (;;) {
        int pending = 0;
        if (ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0)
            break;
        if (pending != last) {
            last = pending;
            lastMove = NowMs();
        } else if (NowMs() - lastMove > kSerialWriteTimeoutMs) {
            tcflush(fd_, TCOFLUSH);
            break;
        }
        SleepMs(5);
    }
    tcsetattr(fd_, TCSANOW, &saved_);
    close(fd_);
    fd_ = -1;
}

bool SerialPort::Write(std::string_view bytes)
{
    if (fd_ < 0)
        return false;
    std::int64_t deadline = NowMs() + kSerialWriteTimeoutMs;
    while (!bytes.empty()) {
        ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            deadline = NowMs() + kSerialWriteTimeoutMs;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        std::int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd p{fd_, POLLOUT, 0};
        int r = poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 100)));
        if (r < 0 && errno != EINTR)
            return false;
        // A hung-up line reports itself ready at once; don't spin on it.
        if (r > 0 && (p.revents & (POLLHUP | POLLERR)))
            SleepMs(10);
    }
    return true;
}

int SerialPort::ReadByte(int waitMs)
{
    if (fd_ < 0)
        return -1;
    std::int64_t start = NowMs();
    for (bool waited = false;; waited = true) {
        unsigned char c;
        ssize_t n = read(fd_, &c, 1);
        if (n == 1)
            return c;
        if (n < 0 && errno == EINTR)
            continue;
        std::int64_t left = start + waitMs - NowMs();
        if (waited || left <= 0)
            return -1;
        pollfd p{fd_, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r > 0 && !(p.revents & POLLIN)) {
            // Hang-up or error: nothing will come, but keep the pace of the caller.
            SleepMs(static_cast<int>(start + waitMs - NowMs()));
            return -1;
        }
    }
}

void SerialPort::DropInput()
{
    if (fd_ >= 0)
        tcflush(fd_, TCIFLUSH);
}

void SerialPort::DropOutput()
{
    if (fd_ >= 0)
        tcflush(fd_, TCOFLUSH);
}

void SerialPort::Pause(int ms)
{
    SleepMs(ms);
}

std::int64_t SerialPort::NowMs()
{
    return SteadyMs();
}

// ---- the console dialogue ----------------------------------------------------------------------

int SerialReadLine(SerialLink& link, std::string& line, std::size_t size, int waitMs)
{
    line.clear();
    while (line.size() + 1 < size) {
        int c = link.ReadByte(waitMs);
        if (c < 0) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return 1;
        }
        if (c == '\n')
            break;
        if ((c & 0x7f) < 32 && c != '\r')
            c = '.';
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return 0;
}

int SerialConsoleLogin(SerialLink& link, const std::string& password, std::string* log)
{
    bool logFull = false;
    std::int64_t start = link.NowMs();
    auto tooLong = [&] { return link.NowMs() - start > kLoginTotalMs; };
    std::string line;
    bool askedForPassword = false;
    for (int round = 0; round < kSerialLoginRounds && !askedForPassword; ++round) {
        if (!link.Write("\r"))
            return -3;
        for (;;) {
            int timedOut = SerialReadLine(link, line, kSerialLoginLineMax, kSerialLoginWaitMs);
            if (StartsWith(line, "Password:")) {
                askedForPassword = true;
                break;
            }
            if (StartsWith(line, "> "))
                return 0;
            if (!line.empty())
                AppendLog(log, logFull, line);
            if (tooLong())
                return -3;
            if (timedOut)
                break;
        }
    }
    if (!askedForPassword)
        return -3;

    if (!link.Write(password + "\r"))
        return -3;
    for (;;) {
        int timedOut = SerialReadLine(link, line, kSerialLoginLineMax, kSerialLoginWaitMs);
        if (StartsWith(line, "Login error"))
            return -2;
        if (StartsWith(line, "> "))
            return 0;
        if (!line.empty())
            AppendLog(log, logFull, line);
        if (timedOut || tooLong())
            return -3;
    }
}

SerialOutputEnd SerialCollectOutput(SerialLink& link, const std::string& command, const std::string& name,
                                    std::string& out, std::size_t size, const std::function<void(int lines)>& lineHook)
{
    out.clear();
    const std::size_t room = size > 0 ? size - 1 : 0;
    if (!link.Write(command + "\r"))
        return SerialOutputEnd::WriteFailed;

    int lines = 0;
    std::int64_t lastHook = link.NowMs();
    bool overflow = false;
    std::size_t dropped = 0;
    auto store = [&](const std::string& text) {
        if (overflow) {
            dropped += text.size() + 2;
            return;
        }
        std::string piece = text + "\r\n";
        if (out.size() + piece.size() > room) {
            out.append(piece, 0, room - out.size());
            overflow = true;
            return;
        }
        out += piece;
        ++lines;
        if (lineHook && link.NowMs() - lastHook >= kSerialLineHookMs) {
            lineHook(lines);
            lastHook = link.NowMs();
        }
    };
    auto isPrompt = [&](const std::string& line) { return StartsWith(line, name.empty() ? ":/" : name); };

    // Lines are read whole (up to the size of the whole buffer), so no line of
    // the output is ever split in two.
    const std::size_t lineMax = std::max<std::size_t>(size, 2);
    std::string line;
    if (SerialReadLine(link, line, lineMax, kSerialCommandWaitMs) != 0)
        return SerialOutputEnd::NoEcho;
    if (StartsWith(line, command))
        line.erase(0, command.size());
    if (!line.empty())
        store(line);

    for (;;) {
        int timedOut = SerialReadLine(link, line, lineMax, kSerialCommandWaitMs);
        if (isPrompt(line))
            break;
        // Pure silence is no line.
        if (timedOut && line.empty())
            return overflow ? SerialOutputEnd::Overflow : SerialOutputEnd::Silence;
        store(line);
        if (timedOut)
            return overflow ? SerialOutputEnd::Overflow : SerialOutputEnd::Silence;
        // A console that never comes to its prompt is not waited for without
        // end: once the buffer is full, at most as much again is read.
        if (overflow && dropped > room)
            return SerialOutputEnd::Overflow;
    }
    return overflow ? SerialOutputEnd::Overflow : SerialOutputEnd::Prompt;
}

// Whether every line of text (cut at LF, a CR before it dropped) is free of
// control characters: a CR or NUL inside would reach the console as
// another line.
static bool SerialLinesSafe(std::string_view text)
{
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (HasControlCharacter(line))
            return false;
        if (end == std::string_view::npos)
            return true;
        text.remove_prefix(end + 1);
    }
}

bool SerialSendLines(SerialLink& link, const std::string& command, std::string_view text,
                     const std::function<void(int lines)>& lineHook)
{
    if (!link.Write(command + "\r\r"))
        return false;
    int lines = 0;
    std::int64_t lastHook = link.NowMs();
    for (;;) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string out(line);
        out += '\r';
        if (!link.Write(out))
            return false;
        ++lines;
        if (lineHook && link.NowMs() - lastHook > kSerialLineHookMs) {
            lineHook(lines);
            lastHook = link.NowMs();
        }
        link.Pause(kSerialWriteLinePauseMs);
        // Drop the echo that has come so far, all of it, so that it cannot pile
        // up and hold the console back.
        for (std::size_t n = 0; n < kEchoDrainMax && link.ReadByte(0) >= 0; ++n) {
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
        if (text.empty())
            break;  // the text ended with its line end: no extra empty line
    }
    return true;
}

std::string XmodemBlock(std::string_view data, std::size_t blockIndex)
{
    std::string block;
    block.reserve(kXmodemBlockSize + 4);
    const unsigned number = static_cast<unsigned>((blockIndex + 1) & 0xff);
    block += static_cast<char>(kXmodemSOH);
    block += static_cast<char>(number);
    block += static_cast<char>(255 - number);
    std::size_t offset = blockIndex * kXmodemBlockSize;
    std::string_view part = offset < data.size() ? data.substr(offset, kXmodemBlockSize) : std::string_view{};
    block += part;
    block.append(kXmodemBlockSize - part.size(), '\0');
    unsigned sum = 0;
    for (std::size_t i = 3; i < block.size(); ++i)
        sum += static_cast<unsigned char>(block[i]);
    block += static_cast<char>(sum & 0xff);
    return block;
}

XmodemResult XmodemSend(SerialLink& link, std::string_view data,
                        const std::function<void(int bytes, int block)>& progress)
{
    // The receiver asks for the first block with NAK.
    const std::int64_t start = link.NowMs();
    std::int64_t lastByte = start;
    for (;;) {
        int c = link.ReadByte(kXmodemPollMs);
        std::int64_t now = link.NowMs();
        if (c == kXmodemNAK)
            break;
        if (c >= 0)
            lastByte = now;
        if (now - lastByte >= kXmodemNakSilenceMs || now - start >= kXmodemNakTotalMs)
            return XmodemResult::NoNak;
    }

    const std::size_t blocks = (data.size() + kXmodemBlockSize - 1) / kXmodemBlockSize;
    for (std::size_t index = 0; index < blocks; ++index) {
        const std::string block = XmodemBlock(data, index);
        for (int errors = 0;;) {
            // Whatever has come so far answers an earlier send (a late ACK of a
            // block sent twice, a NAK repeated while we were slow), not this one.
            link.DropInput();
            if (!link.Write(block)) {
                link.DropOutput();
                link.Write(std::string(1, static_cast<char>(kXmodemCAN)));
                return XmodemResult::WriteFailed;
            }
            int answer = link.ReadByte(kXmodemAnswerMs);
            if (answer == kXmodemACK)
                break;
            XmodemResult failure = XmodemResult::TooManyErrors;
            if (answer == kXmodemCAN)
                failure = XmodemResult::Cancelled;
            else if (++errors < kXmodemMaxErrors)
                continue;
            link.Write(std::string(1, static_cast<char>(kXmodemCAN)));
            return failure;
        }
        if (progress) {
            std::size_t sent = std::min(data.size(), (index + 1) * kXmodemBlockSize);
            progress(static_cast<int>(sent), static_cast<int>(index + 2));
        }
    }

    // Every block was taken: EOT is repeated until the receiver acknowledges
    // it, at most kXmodemMaxEot times.  A receiver that cancels now has not
    // kept the image; any other answer, or none, leaves the result done (a
    // receiver may close without one).
    for (int tries = 0; tries < kXmodemMaxEot; ++tries) {
        link.DropInput();
        if (!link.Write(std::string(1, static_cast<char>(kXmodemEOT))))
            break;
        const int answer = link.ReadByte(kXmodemAnswerMs);
        if (answer == kXmodemACK)
            break;
        if (answer == kXmodemCAN)
            return XmodemResult::Cancelled;
    }
    return XmodemResult::Done;
}

bool SerialLogRecognisesDevice(std::string_view log)
{
    int count = -1;  // no "#" line yet
    while (!log.empty()) {
        std::size_t end = log.find('\n');
        std::string_view line = log.substr(0, end);
        if (line == "#")
            count = 0;
        else if (count >= 0 && StartsWith(line, "|") && ++count > 3)
            return true;
        if (end == std::string_view::npos)
            break;
        log.remove_prefix(end + 1);
    }
    return false;
}

namespace {

// A bracket range "first-last" of small non-negative numbers.
bool ReadPortRange(std::string_view text, int& first, int& last)
{
    constexpr int kMaxPortNumber = 9999;
    auto number = [&](std::string_view digits, int& out) {
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        out = std::stoi(std::string(digits));
        return out <= kMaxPortNumber;
    };
    std::size_t dash = text.find('-');
    return dash != std::string_view::npos && number(text.substr(0, dash), first) &&
           number(text.substr(dash + 1), last);
}

}  // namespace

std::vector<std::string> ExpandPortPattern(const std::string& pattern)
{
    // One bracket range stands for at most this many ports.
    constexpr int kMaxRange = 256;
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos <= pattern.size()) {
        std::size_t end = pattern.find(';', pos);
        if (end == std::string::npos)
            end = pattern.size();
        std::string item = pattern.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty())
            continue;
        std::size_t open = item.find('[');
        std::size_t close = open == std::string::npos ? std::string::npos : item.find(']', open);
        int first = 0, last = 0;
        if (close != std::string::npos &&
            ReadPortRange(std::string_view(item).substr(open + 1, close - open - 1), first, last)) {
            std::string before = item.substr(0, open), after = item.substr(close + 1);
            for (int n = first; n <= last && n < first + kMaxRange; ++n)
                names.push_back(before + std::to_string(n) + after);
        } else {
            names.push_back(item);
        }
    }
    return names;
}

// ---- operations --------------------------------------------------------------------------------

int SerialLogin(const SerialTarget& device, std::unique_ptr<SerialPort>& port, std::string* log, std::string* error)
{
    if (error)
        error->clear();
    port = SerialPort::Open(device.Port, error);
    if (!port)
        return -1;
    int result = SerialConsoleLogin(*port, device.Password, log);
    if (result != 0) {
        port->DropOutput();
        port.reset();  // closes it and puts the former settings back
    }
    return result;
}

void SerialClose(SerialPort& port)
{
    port.Close();
}

namespace {

TransferResult Busy()
{
    return Result(TransferOutcome::kBusy, SerialMessageText(SerialText::Busy));
}

// The start of every console operation: refused while another one runs,
// else a login.  nullptr on failure, with failure telling why.
std::unique_ptr<SerialPort> StartOperation(const BusyGuard& guard, const SerialTarget& device,
                                           TransferResult& failure)
{
    if (!guard.Acquired()) {
        failure = Busy();
        return nullptr;
    }
    // The password is a line of its own: a line break in it would type the
    // rest as a command.  Nothing is sent.
    if (HasControlCharacter(device.Password)) {
        failure = Result(TransferOutcome::kFailed, SerialMessageText(SerialText::ControlCharacter));
        return nullptr;
    }
    std::unique_ptr<SerialPort> port;
    std::string error;
    int login = SerialLogin(device, port, nullptr, &error);
    if (login != 0)
        failure = LoginFailure(login, std::move(error));
    return port;
}

// A configuration must come whole; other output is taken as far as it came.
bool MustComeWhole(const std::string& command)
{
    return command == "readconfig";
}

int ProbeUnguarded(const std::string& path, const TransferHooks& hooks)
{
    if (hooks.SerialSearchCallback)
        hooks.SerialSearchCallback(path, 0, 1);
    std::unique_ptr<SerialPort> port;
    std::string log;
    if (SerialLogin(SerialTarget{path, "", ""}, port, &log) != 0)
        return 0;
    bool found = SerialLogRecognisesDevice(log);
    port->Write("x\r");
    port->Close();
    return found ? 1 : 0;
}

}  // namespace

TransferResult SerialReadCommand(const SerialTarget& device, const std::string& command, std::string& out,
                                 std::size_t size, const TransferHooks& hooks)
{
    out.clear();
    BusyGuard guard;
    TransferResult result;
    std::unique_ptr<SerialPort> port = StartOperation(guard, device, result);
    if (!port)
        return result;

    SerialOutputEnd end = SerialCollectOutput(*port, command, device.Name, out, size, hooks.SerialLineCallback);
    bool failed = end == SerialOutputEnd::NoEcho || end == SerialOutputEnd::WriteFailed;
    if (MustComeWhole(command) && (end == SerialOutputEnd::Silence || end == SerialOutputEnd::Overflow))
        failed = true;
    if (failed) {
        out.clear();
        port->Close();
        if (end == SerialOutputEnd::Overflow)
            return Result(TransferOutcome::kFailed, SerialMessageText(SerialText::TooLong));
        return TimedOut();
    }
    port->Write("x\r");
    port->Close();
    result.Bytes = out.size();
    result.Cut = end == SerialOutputEnd::Overflow;
    return result;
}

TransferResult SerialWriteLines(const SerialTarget& device, const std::string& command, std::string_view text,
                                const TransferHooks& hooks)
{
    BusyGuard guard;
    TransferResult result;
    if (!SerialLinesSafe(text))
        return Result(TransferOutcome::kFailed, SerialMessageText(SerialText::ControlCharacter));
    std::unique_ptr<SerialPort> port = StartOperation(guard, device, result);
    if (!port)
        return result;
    bool sent = SerialSendLines(*port, command, text, hooks.SerialLineCallback);
    port->Close();
    if (!sent)
        return TimedOut();
    result.Bytes = text.size();
    return result;
}

TransferResult SerialXmodemSend(const SerialTarget& device, std::string_view data, const TransferHooks& hooks)
{
    BusyGuard guard;
    TransferResult result;
    std::unique_ptr<SerialPort> port = StartOperation(guard, device, result);
    if (!port)
        return result;
    XmodemResult sent = XmodemResult::WriteFailed;
    if (port->Write("do /f/f\r"))
        sent = XmodemSend(*port, data, hooks.SerialXmodemCallback);
    port->Close();
    switch (sent) {
    case XmodemResult::Done: result.Bytes = data.size(); return result;
    case XmodemResult::NoNak:
    case XmodemResult::WriteFailed: return TimedOut();
    case XmodemResult::Cancelled: return Result(TransferOutcome::kFailed, SerialMessageText(SerialText::Cancelled));
    case XmodemResult::TooManyErrors: break;
    }
    return Result(TransferOutcome::kFailed, "");
}

static void AddSer(std::vector<std::string>& addrs, const std::string& path)
{
    addrs.push_back(path);
}

TransferResult SearchSer(std::vector<std::string>& addrs, const std::string& pattern, const TransferHooks& hooks)
{
    addrs.clear();
    BusyGuard guard;
    if (!guard.Acquired())
        return Busy();
    for (const std::string& path : ExpandPortPattern(pattern))
        if (ProbeUnguarded(path, hooks))
            AddSer(addrs, path);
    return {};
}

int ProbeSerialDevice(const std::string& path)
{
    BusyGuard guard;
    if (!guard.Acquired())
        return 0;
    return ProbeUnguarded(path, {});
}

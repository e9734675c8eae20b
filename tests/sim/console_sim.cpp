/*
 * Simulates a device console on a pseudo-terminal: clients open path_, and a background thread
 * runs Run on the master side. Run feeds bytes through a state machine (Asleep, Password, Shell,
 * WriteConfig) and records logins, commands, written lines and transfers in record_ under mutex_.
 * Record() returns a copy of that record. Options set the read throttle, byte pacing, output
 * pauses, how long input is held after writeconfig, and the XMODEM receiver. The receiver is
 * either built in, with scripted answers, or an external rx relayed through a socket pair.
 * StartReceiver only sets a flag, which the thread acts on between bytes.
 */
#include "tests/sim/console_sim.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace sim {

namespace {

// The XMODEM control bytes.
constexpr unsigned char SOH = 0x01, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;
// A writeconfig upload counts as finished after this long without input.
constexpr int kWriteconfigSilenceMs = 500;

// The slave is made raw, so the line discipline neither edits nor echoes what passes through.
void MakeRaw(int fd)
{
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
}

void SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Writes all of bytes to fd, waiting while the other side is full.
bool WriteAll(int fd, const char* p, std::size_t n, const std::atomic<bool>& stop)
{
    // Returns true only when every byte went out. A stop request or a hard write error ends the
    // loop early.
    while (n > 0 && !stop) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd pf{fd, POLLOUT, 0};
            // On a full buffer, it waits up to 10 ms for room and then tries again.
            poll(&pf, 1, 10);
        }
    }
    return n == 0;
}

// Strips a CR before each LF. Text after the last newline still becomes a line, and empty text
// gives no lines.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> ConsoleOptions::DefaultBanner()
{
    return {"",
            "#",
            "|  ORTEL  access router   |",
            "|  console port           |",
            "|  firmware 5.10          |",
            "|  ready                  |",
            "#",
            ""};
}

// Opens the pty, makes the master non-blocking and marks both ends close-on-exec, so a spawned rx
// does not inherit them. The thread starts last, after every member it reads has been set.
ConsoleSim::ConsoleSim(ConsoleOptions options) : o_(std::move(options))
{
    char name[128];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    path_ = name;
    MakeRaw(slave_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    lastFillUs_ = NowUs();
    if (o_.rxFile.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // Without an rxFile option, the name is made unique per process and per pty. /dev/pts/5 in
        // process 1234 gives TMPDIR/console-sim-1234-5.rx.
        o_.rxFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/console-sim-" + std::to_string(getpid()) +
                    "-" + path_.substr(path_.rfind('/') + 1) + ".rx";
    }
    thread_ = std::thread([this] { Run(); });
}

// Sets stop and kills a running rx, so that both the relay loop and Run can finish. The join must
// come before the descriptors the thread uses are closed.
ConsoleSim::~ConsoleSim()
{
    stop_ = true;
    pid_t rx = rxPid_.load();
    if (rx > 0)
        kill(rx, SIGTERM);
    thread_.join();
    close(master_);
    close(slave_);
    unlink(o_.rxFile.c_str());  // the record holds what rx wrote
}

ConsoleRecord ConsoleSim::Record()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return record_;
}

void ConsoleSim::StartReceiver()
{
    // Run starts the receiver the next time it turns round its loop, which is at most about 20 ms
    // later when no input arrives.
    startReceiver_ = true;
}

// Reads what the master has into in_, no more than the throttle allows.
void ConsoleSim::Fill(int waitMs)
{
    std::int64_t nowUs = NowUs();
    // While input is held, nothing is read, so the client's bytes stay queued in the pty.
    if (holdForever_ || nowUs / 1000 < holdUntilMs_) {
        SleepMs(waitMs);
        return;
    }
    std::size_t budget = 4096;
    // Token bucket: tokens grow by readRate per second, up to readRate/20 + 1. Example: a readRate
    // of 1000 gives a cap of 51 bytes. Without a readRate, up to 4096 bytes are read per call.
    if (o_.readRate > 0) {
        tokens_ += o_.readRate * double(nowUs - lastFillUs_) / 1e6;
        tokens_ = std::min(tokens_, o_.readRate / 20.0 + 1);
        budget = static_cast<std::size_t>(tokens_);
    }
    lastFillUs_ = nowUs;
    if (budget == 0) {
        // With no budget, it sleeps at most 2 ms and reads nothing.
        SleepMs(std::min(waitMs, 2));
        return;
    }
    pollfd pf{master_, POLLIN, 0};
    if (poll(&pf, 1, waitMs) <= 0 || !(pf.revents & POLLIN))
        return;
    char buf[4096];
    ssize_t n = read(master_, buf, std::min(budget, sizeof buf));
    if (n > 0) {
        in_.append(buf, static_cast<std::size_t>(n));
        if (o_.readRate > 0)
            tokens_ -= double(n);
    }
}

bool ConsoleSim::TakeByte(unsigned char& c, int waitMs)
{
    // Fills in slices of at most 10 ms until a byte arrives or the wait runs out. A waitMs of 0
    // makes one Fill(0) attempt. Returns false on stop or timeout.
    std::int64_t end = NowUs() + std::int64_t(waitMs) * 1000;
    while (in_.empty()) {
        if (stop_)
            return false;
        int left = static_cast<int>((end - NowUs()) / 1000);
        Fill(std::clamp(left, 0, 10));
        if (in_.empty() && NowUs() >= end)
            return false;
    }
    c = static_cast<unsigned char>(in_[0]);
    in_.erase(0, 1);
    return true;
}

void ConsoleSim::SendRaw(const std::string& bytes)
{
    WriteAll(master_, bytes.data(), bytes.size(), stop_);
}

void ConsoleSim::Send(const std::string& text)
{
    // With byteDelayMs set, each byte is sent on its own after that pause.
    if (o_.byteDelayMs <= 0) {
        SendRaw(text);
        return;
    }
    for (char ch : text) {
        SleepMs(o_.byteDelayMs);
        SendRaw(std::string(1, ch));
    }
}

// The echo of what is typed goes into the void when nobody reads it.
void ConsoleSim::Echo(const std::string& bytes)
{
    // The master is non-blocking, so echo the client does not read is dropped rather than waited
    // for.
    if (write(master_, bytes.data(), bytes.size()) < 0) {
    }
}

void ConsoleSim::Prompt()
{
    Send(o_.name + ":/> ");
}

void ConsoleSim::Output(const std::string& text)
{
    // The pause comes before the line whose 0-based index equals pauseAfterLines. Example: 2 sends
    // two lines, then pauses. Without promptAfterPause, the rest and the prompt are never sent. A
    // negative value never pauses.
    int n = 0;
    for (const std::string& line : SplitLines(text)) {
        if (n++ == o_.pauseAfterLines) {
            SleepMs(o_.pauseMs);
            if (!o_.promptAfterPause)
                return;
        }
        Send(line + "\r\n");
    }
    Prompt();
}

void ConsoleSim::Run()
{
    enum class State { Asleep, Password, Shell, WriteConfig };
    State state = State::Asleep;
    std::string line;
    std::int64_t lastInputUs = NowUs();
    while (!stop_) {
        // exchange clears the flag, so each request runs one receive. Afterwards the console is
        // asleep again.
        if (startReceiver_.exchange(false)) {
            Receive();
            state = State::Asleep;
            continue;
        }
        unsigned char c;
        if (!TakeByte(c, 20)) {
            // writeconfig ends after 500 ms of silence, and only once input is no longer held. An
            // unfinished line is still recorded, and the count of completed writeconfigs rises.
            if (state == State::WriteConfig && NowUs() - lastInputUs > kWriteconfigSilenceMs * 1000 &&
                !holdForever_ && NowUs() / 1000 >= holdUntilMs_) {
                if (!line.empty()) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    record_.written.push_back(line);
                }
                line.clear();
                std::lock_guard<std::mutex> lock(mutex_);
                ++record_.writeconfigsDone;
                state = State::Asleep;
            }
            continue;
        }
        lastInputUs = NowUs();
        // In silent mode, input is consumed but never answered.
        if (o_.silent)
            continue;
        switch (state) {
        case State::Asleep:
            // Only a carriage return wakes the console. Every other byte is ignored while asleep.
            if (c != '\r')
                continue;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++record_.wakes;
            }
            for (const std::string& b : o_.banner)
                Send(b + "\r\n");
            if (o_.askPassword) {
                Send("Password: ");
                // Typeahead is dropped at the password prompt.
                in_.clear();
                // Both the local buffer and the bytes still in the pty are dropped.
                tcflush(master_, TCIFLUSH);
                state = State::Password;
            } else {
                Send("> ");
                state = State::Shell;
            }
            line.clear();
            break;

        case State::Password:
            if (c == '\n')
                continue;
            // The password is collected unechoed until CR.
            if (c != '\r') {
                line += static_cast<char>(c);
                continue;
            }
            // Recorded before the answer goes out, so that a client that has
            // read the answer finds it in the record.
            if (line == o_.password) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++record_.logins;
                }
                Send("\r\n> ");
                state = State::Shell;
            } else {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++record_.refusals;
                }
                Send("\r\nLogin error\r\n");
                state = State::Asleep;
            }
            line.clear();
            break;

        case State::Shell: {
            if (c == '\n')
                continue;
            if (c != '\r') {
                line += static_cast<char>(c);
                // Shell input is echoed byte by byte.
                Send(std::string(1, static_cast<char>(c)));
                continue;
            }
            std::string command = line;
            line.clear();
            // With echoJoinsOutput, no CRLF follows a non-empty command, so its output continues
            // on the echo's line.
            if (!(o_.echoJoinsOutput && !command.empty()))
                Send("\r\n");
            if (command.empty()) {
                Send("> ");
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                record_.commands.push_back(command);
            }
            // "x" logs out silently, and the next CR wakes the console again.
            if (command == "x") {
                state = State::Asleep;
            } else if (command == "sysinfo") {
                Output(o_.sysinfo);
            } else if (command == "readconfig") {
                Output(o_.config);
            } else if (command == "writeconfig") {
                state = State::WriteConfig;
                // A negative holdInputMs holds input until the simulator stops. Otherwise input
                // stays unread for that many milliseconds from now.
                if (o_.holdInputMs < 0)
                    holdForever_ = true;
                holdUntilMs_ = NowUs() / 1000 + o_.holdInputMs;
            } else if (command == "do /f/f") {
                // "do /f/f" starts the receiver at once, without any prompt.
                Receive();
                state = State::Asleep;
            } else {
                Send("unknown command\r\n");
                Prompt();
            }
            break;
        }

        case State::WriteConfig:
            if (c == '\n')
                continue;
            // CR is echoed as CRLF, and each line is recorded at its CR.
            Echo(c == '\r' ? std::string("\r\n") : std::string(1, static_cast<char>(c)));
            if (c != '\r') {
                line += static_cast<char>(c);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                record_.written.push_back(line);
            }
            line.clear();
            break;
        }
    }
}

void ConsoleSim::Receive()
{
    std::int64_t start = NowUs();
    if (o_.xmodem == XmodemPeer::Rx)
        RelayToRx();
    else
        BuiltinReceiver();
    std::lock_guard<std::mutex> lock(mutex_);
    // The time taken and the count are recorded even when the receiver failed to start.
    record_.receiveSeconds = double(NowUs() - start) / 1e6;
    ++record_.receiversDone;
}

// Starts rx on a socket pair (its stdin and stdout) and carries the bytes
// between the console line and rx, flipping bits on the way when asked to.
// A socket rather than a pty: rx flushes its terminal when it ends, and on a
// pty that could take its last ACK with it before it was read.
void ConsoleSim::RelayToRx()
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    const int rx = fds[0], theirs = fds[1];
    // Non-blocking, so the relay loop can alternate between both directions without stalling on
    // either.
    fcntl(rx, F_SETFL, fcntl(rx, F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // rx takes no path with a directory in it: it runs in the file's directory.
    std::filesystem::path target(o_.rxFile);
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // Any earlier file is removed, so record_.received holds only what this run of rx wrote.
    unlink(o_.rxFile.c_str());
    std::vector<std::string> args = {"rx", "-X", "-b", "-q", target.filename().string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "rx", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(theirs);
    // If rx cannot be spawned, nothing is relayed and rxStatus and received stay as they were.
    if (spawned != 0) {
        close(rx);
        return;
    }
    rxPid_ = pid;

    long toRx = 0, fromRx = 0;
    char buf[4096];
    for (;;) {
        // What the client sent, towards rx.
        Fill(0);
        if (!in_.empty()) {
            std::string chunk;
            // The swap empties in_ and takes every byte read so far in one go.
            chunk.swap(in_);
            for (char& ch : chunk)
                if (o_.corruptToRxEvery > 0 && ++toRx % o_.corruptToRxEvery == 0)
                    ch ^= 0x10;
            for (std::size_t done = 0; done < chunk.size() && !stop_;) {
                ssize_t w = send(rx, chunk.data() + done, chunk.size() - done, MSG_NOSIGNAL);
                if (w > 0) {
                    done += static_cast<std::size_t>(w);
                } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                    break;  // rx has gone
                } else {
                    pollfd pf{rx, POLLOUT, 0};
                    poll(&pf, 1, 10);
                }
            }
        }
        // What rx answered, towards the client; the end of the stream is its end.
        ssize_t n = read(rx, buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                if (o_.corruptFromRxEvery > 0 && ++fromRx % o_.corruptFromRxEvery == 0)
                    buf[i] ^= 0x10;
            WriteAll(master_, buf, static_cast<std::size_t>(n), stop_);
            continue;
        }
        // End of stream from rx, a hard error, or a stop request ends the relay.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || stop_)
            break;
        pollfd pf[2] = {{master_, POLLIN, 0}, {rx, POLLIN, 0}};
        // Waits up to 2 ms for input from either side before the next turn.
        poll(pf, 2, 2);
    }
    if (stop_)
        kill(pid, SIGTERM);
    int status = -1;
    waitpid(pid, &status, 0);
    rxPid_ = -1;
    close(rx);
    std::ifstream file(o_.rxFile, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::lock_guard<std::mutex> lock(mutex_);
    // A normal exit records rx's exit status. A kill by signal records 128 plus the signal number.
    record_.rxStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    record_.received = data;
}

bool ConsoleSim::ReadExact(std::string& out, std::size_t n, int waitMs)
{
    out.clear();
    unsigned char c;
    while (out.size() < n) {
        if (!TakeByte(c, waitMs))
            return false;
        out += static_cast<char>(c);
    }
    return true;
}

// Starts the transfer by sending NAK, which asks for checksum blocks. After SOH it takes the 131
// bytes that follow: number, complement, 128 data bytes and the checksum. Only the block number is
// kept. The xmodem option chooses how blocks and EOT are answered.
void ConsoleSim::BuiltinReceiver()
{
    if (o_.xmodem == XmodemPeer::Silent)
        return;
    SendRaw(std::string(1, static_cast<char>(NAK)));
    int acked = 0;
    for (;;) {
        unsigned char c;
        // Five seconds without a byte end the receive silently.
        if (!TakeByte(c, 5000))
            return;
        if (c == CAN) {
            // Count this CAN and any that follow at once, then give up.
            int cans = 1;
            // CAN bytes arriving within 300 ms of each other are counted as one burst.
            while (TakeByte(c, 300))
                if (c == CAN)
                    ++cans;
            std::lock_guard<std::mutex> lock(mutex_);
            record_.cans += cans;
            return;
        }
        if (c == EOT) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++record_.eots;
            }
            // NakEot answers each EOT with NAK and keeps waiting, so EOT repeats are counted.
            if (o_.xmodem == XmodemPeer::NakEot) {
                SendRaw(std::string(1, static_cast<char>(NAK)));
                continue;
            }
            if (o_.xmodem == XmodemPeer::CanEot) {
                SendRaw(std::string(1, static_cast<char>(CAN)));
                return;
            }
            SendRaw(std::string(1, static_cast<char>(ACK)));
            return;
        }
        if (c != SOH)
            continue;
        std::string rest;
        // A block cut short for one second ends the receive.
        if (!ReadExact(rest, 131, 1000))
            return;
        const int number = static_cast<unsigned char>(rest[0]);
        bool firstCopy = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++record_.blocks;
            // firstCopy is computed before this block number is added, so a repeated number gives
            // false.
            firstCopy = std::count(record_.blockNumbers.begin(), record_.blockNumbers.end(), number) == 0;
            record_.blockNumbers.push_back(number);
        }
        if (o_.xmodem == XmodemPeer::NakEot || o_.xmodem == XmodemPeer::CanEot) {
            SendRaw(std::string(1, static_cast<char>(ACK)));
        } else if (o_.xmodem == XmodemPeer::AckTwice) {
            // Both answers in one write, as a line that doubled a byte would bring them.
            bool refuse = number == 2 && firstCopy;
            SendRaw(refuse ? std::string(1, static_cast<char>(NAK)) : std::string(2, static_cast<char>(ACK)));
        } else if (o_.xmodem == XmodemPeer::NakEveryBlock) {
            SendRaw(std::string(1, static_cast<char>(NAK)));
        } else if (acked < o_.cancelAfterBlocks) {
            ++acked;
            SendRaw(std::string(1, static_cast<char>(ACK)));
        } else {
            SendRaw(std::string(1, static_cast<char>(CAN)));
        }
    }
}

}  // namespace sim

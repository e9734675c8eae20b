#include "device/tftp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "device/tftp_engine.h"
#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

std::function<int(int)> TftpWaitCallback;
std::function<void(int, int)> TftpProgressCallback;
std::function<int(const std::string&, int, int)> TftpSearchCallback;
std::string TftpErrorText;

void ResetTftpCallbacks()
{
    TftpWaitCallback = nullptr;
    TftpProgressCallback = nullptr;
    TftpSearchCallback = nullptr;
}

// The texts come from the application resources; before they are loaded
// (tools and tests without a display) the same English wording stands in.
// The last three have no resource of their own yet.
const char* TftpTextFormat(TftpText id)
{
    const char* text = "";
    const char* builtin = "";
    switch (id) {
    case TftpText::kResolve: text = AppRes.tftpresolveerror, builtin = "Unknown host address"; break;
    case TftpText::kTimeout:
        text = AppRes.tftptimeouterror, builtin = "The device did not answer in time";
        break;
    case TftpText::kRecv: text = AppRes.tftprecverror, builtin = "Network error: %s"; break;
    case TftpText::kServer: text = AppRes.tftpserverror, builtin = "The device reports: %s"; break;
    case TftpText::kBlockSeq: text = AppRes.tftpblockseqerror, builtin = "Data packets out of order"; break;
    case TftpText::kUnknown:
        text = AppRes.tftpunknownerror, builtin = "Unexpected TFTP packet (opcode %d)";
        break;
    case TftpText::kSize: text = AppRes.tftpsizeerror, builtin = "The data is too large for the transfer"; break;
    case TftpText::kOption:
        text = AppRes.tftpoptionerror, builtin = "The device offers an unusable block size";
        break;
    case TftpText::kBusy: text = AppRes.tftpbusyerror, builtin = "Another transfer is still running"; break;
    }
    return text && *text ? text : builtin;
}

namespace {

using Clock = std::chrono::steady_clock;

std::string FailureText(const tftp::Transfer& t)
{
    using tftp::Failure;
    switch (t.failure()) {
    case Failure::kNone: return "";
    case Failure::kTimeout: return TftpTextFormat(TftpText::kTimeout);
    case Failure::kSend: return t.detail();
    case Failure::kRecv: return FormatText(TftpTextFormat(TftpText::kRecv), t.detail().c_str());
    case Failure::kServer: return FormatText(TftpTextFormat(TftpText::kServer), t.detail().c_str());
    case Failure::kBlockSeq: return TftpTextFormat(TftpText::kBlockSeq);
    case Failure::kUnknown: return FormatText(TftpTextFormat(TftpText::kUnknown), t.opcode());
    case Failure::kSize: return TftpTextFormat(TftpText::kSize);
    case Failure::kOption: return TftpTextFormat(TftpText::kOption);
    }
    return "";
}

// One transfer or search at a time: the hooks may dispatch events whose
// callbacks ask for another transfer; that one is refused, never nested.
bool g_busy = false;

struct BusyGuard {
    BusyGuard()
    {
        g_busy = true;
    }
    ~BusyGuard()
    {
        g_busy = false;
    }
};

struct HookReset {
    ~HookReset()
    {
        ResetTftpCallbacks();
    }
};

class Socket {
public:
    explicit Socket(int fd)
        : fd_(fd)
    {
    }
    ~Socket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const
    {
        return fd_;
    }

private:
    int fd_;
};

// Sends through the socket and calls the caller's hooks.  Each hook is
// copied before the call, so a hook that clears the hooks stays alive.
class SocketIo : public tftp::TftpIo {
public:
    SocketIo(int fd, std::string interfaceName = {})
        : fd_(fd)
        , interface_(std::move(interfaceName))
    {
    }

    bool Send(std::span<const std::uint8_t> packet, std::uint32_t addr, std::uint16_t port) override
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(addr);
        to.sin_port = htons(port);
        for (;;) {
            ssize_t n = sendto(
                fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (n == static_cast<ssize_t>(packet.size()))
                return true;
            if (n < 0 && errno == EINTR)
                continue;
            error_ = n < 0 ? errno : EMSGSIZE;
            return false;
        }
    }
    int Wait(int ticks) override
    {
        auto hook = TftpWaitCallback;
        return hook ? hook(ticks) : 1;
    }
    void Progress(int bytes, int block) override
    {
        auto hook = TftpProgressCallback;
        if (hook)
            hook(bytes, block);
    }
    int Search(int found, int update) override
    {
        auto hook = TftpSearchCallback;
        return hook ? hook(interface_, found, update) : 1;
    }
    std::string SendError() override
    {
        return std::strerror(error_);
    }

private:
    int fd_;
    std::string interface_;
    int error_ = 0;
};

struct Received {
    enum Kind { kPacket, kTimeout, kError } kind;
    std::size_t length = 0;
    std::uint32_t addr = 0;
    std::uint16_t port = 0;
    int error = 0;
};

// Waits for datagrams on one socket.  The wait is a blocking receive with
// a receive time-out, so a packet that comes costs one system call; the
// time-out is set again only when it differs from the time left by more
// than a little (after a dropped packet or a signal).
class Receiver {
public:
    explicit Receiver(int fd)
        : fd_(fd)
        , buffer_(65536)
    {
    }

    std::span<const std::uint8_t> packet(const Received& r) const
    {
        return {buffer_.data(), r.length};
    }

    // Waits for one datagram until `deadline`; a signal does not end the wait.
    Received Receive(Clock::time_point deadline)
    {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return {Received::kTimeout};
            if (timeout_ > left + kSlack || timeout_ + kSlack < left) {
                timeval tv{static_cast<time_t>(left.count() / 1000000),
                    static_cast<suseconds_t>(left.count() % 1000000)};
                if (setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
                    return {Received::kError, 0, 0, 0, errno};
                timeout_ = left;
            }
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            ssize_t n = recvfrom(
                fd_, buffer_.data(), buffer_.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                    continue; // the deadline decides
                return {Received::kError, 0, 0, 0, errno};
            }
            return {Received::kPacket, static_cast<std::size_t>(n), ntohl(from.sin_addr.s_addr),
                ntohs(from.sin_port)};
        }
    }

    static constexpr auto kTick = std::chrono::milliseconds(tftp::kTickMs);

private:
    static constexpr std::chrono::microseconds kSlack{2000};
    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::chrono::microseconds timeout_{-100000};
};

// The transfer loop: waits of at most one tick, each ended by a packet that
// the transfer takes or by the tick.
void Run(tftp::Transfer& t, SocketIo& io, int fd)
{
    Receiver receiver(fd);
    while (t.state() == tftp::Transfer::State::kRunning) {
        auto deadline = Clock::now() + Receiver::kTick;
        for (;;) {
            Received r = receiver.Receive(deadline);
            if (r.kind == Received::kTimeout) {
                t.OnTick(io);
                break;
            }
            if (r.kind == Received::kError) {
                t.OnRecvError(std::strerror(r.error));
                break;
            }
            if (t.OnPacket(receiver.packet(r), r.addr, r.port, io))
                break;
        }
    }
}

int OpenSocket()
{
    return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

// Common part of a read and a write.  Returns false with TftpErrorText set
// when the request could not go out.
bool StartTransfer(tftp::Transfer& t, SocketIo& io)
{
    if (t.Start(io))
        return true;
    TftpErrorText = FailureText(t);
    return false;
}

int SearchOne(std::string_view fileName, std::vector<std::string>& addrs, int timeoutSeconds,
    std::uint32_t broadcastAddress, const std::string& interfaceName)
{
    if (auto hook = TftpSearchCallback)
        hook(interfaceName, static_cast<int>(addrs.size()), 1);
    Socket sock(OpenSocket());
    SocketIo io(sock.fd(), interfaceName);
    int on = 1;
    if (sock.fd() < 0 || setsockopt(sock.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        TftpErrorText = std::strerror(errno);
        return -1;
    }
    auto request = tftp::Search::Request(fileName);
    if (request.empty()) {
        TftpErrorText = std::strerror(ENAMETOOLONG);
        return -1;
    }
    if (!io.Send(request, broadcastAddress, 69)) {
        TftpErrorText = io.SendError();
        return -1;
    }
    tftp::Search search(addrs, timeoutSeconds);
    Receiver receiver(sock.fd());
    while (!search.done()) {
        search.BeforeWait(io);
        Received r = receiver.Receive(Clock::now() + Receiver::kTick);
        if (r.kind == Received::kTimeout) {
            search.OnTick();
        } else if (r.kind == Received::kError) {
            TftpErrorText = FormatText(TftpTextFormat(TftpText::kRecv), std::strerror(r.error));
            return 0;
        } else {
            search.OnPacket(receiver.packet(r), r.addr, r.port, io);
        }
    }
    return 0;
}

bool RefuseWhenBusy()
{
    if (!g_busy)
        return false;
    TftpErrorText = TftpTextFormat(TftpText::kBusy);
    return true;
}

} // namespace

namespace {

enum class Outcome { kNotStarted, kFailed, kDone };

// Resolves host, opens a socket and runs the transfer that make builds for
// the device's address; the error text tells why it did not end well.
template <class Make>
Outcome RunTransferTo(std::string_view host, Make make, std::size_t* stored = nullptr)
{
    std::uint32_t addr = 0;
    if (!ResolveHost(host, addr)) {
        TftpErrorText = TftpTextFormat(TftpText::kResolve);
        return Outcome::kNotStarted;
    }
    Socket sock(OpenSocket());
    if (sock.fd() < 0) {
        TftpErrorText = std::strerror(errno);
        return Outcome::kNotStarted;
    }
    SocketIo io(sock.fd());
    tftp::Transfer t = make(addr);
    if (!StartTransfer(t, io))
        return Outcome::kNotStarted;
    Run(t, io, sock.fd());
    if (t.state() != tftp::Transfer::State::kDone) {
        TftpErrorText = FailureText(t);
        return Outcome::kFailed;
    }
    if (stored)
        *stored = t.stored();
    return Outcome::kDone;
}

} // namespace

int TftpGet(std::string_view host, std::string_view fileName, std::span<char> buffer, int timeoutSeconds)
{
    // A refused request leaves the running transfer's hooks alone.
    if (RefuseWhenBusy())
        return -1;
    BusyGuard busy;
    HookReset reset;
    TftpErrorText.clear();
    std::size_t stored = 0;
    Outcome outcome = RunTransferTo(
        host,
        [&](std::uint32_t addr) {
            return tftp::Transfer::Read(fileName, ProgramSettings().TftpBlockSize, timeoutSeconds, addr,
                {reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()});
        },
        &stored);
    return outcome == Outcome::kDone ? static_cast<int>(stored) : -1;
}

int TftpPut(std::string_view host, std::string_view fileName, std::span<const char> data, int timeoutSeconds)
{
    if (RefuseWhenBusy())
        return -1;
    BusyGuard busy;
    HookReset reset;
    TftpErrorText.clear();
    Outcome outcome = RunTransferTo(host, [&](std::uint32_t addr) {
        return tftp::Transfer::Write(fileName, ProgramSettings().TftpBlockSize, timeoutSeconds, addr,
            {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
    });
    switch (outcome) {
    case Outcome::kNotStarted: return -1;
    case Outcome::kFailed: return 0;
    case Outcome::kDone: break;
    }
    return 1;
}

int _SearchTFTP(std::string_view fileName, std::vector<std::string>& addrs, int timeoutSeconds,
    std::uint32_t broadcastAddress, const std::string& interfaceName)
{
    if (RefuseWhenBusy())
        return -1;
    BusyGuard busy;
    return SearchOne(fileName, addrs, timeoutSeconds, broadcastAddress, interfaceName);
}

int SearchTFTP(std::string_view fileName, std::vector<std::string>& addrs, int timeoutSeconds,
    const std::vector<std::string>* interfaceNames)
{
    addrs.clear();
    if (RefuseWhenBusy())
        return -1;
    BusyGuard busy;
    for (const auto& i : ListBroadcastInterfaces()) {
        if (interfaceNames &&
            std::find(interfaceNames->begin(), interfaceNames->end(), i.name) == interfaceNames->end())
            continue;
        if (SearchOne(fileName, addrs, timeoutSeconds, i.broadcast, i.name) < 0)
            return -1;
    }
    return 0;
}

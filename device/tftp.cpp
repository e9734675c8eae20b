/*
 * Runs TFTP reads, writes and broadcast searches over UDP sockets by driving the socket-free
 * tftp::Transfer and tftp::Search machines. RunTransferTo resolves the host, opens a socket and
 * lets Start send the request. Run then alternates waits of one tick with OnPacket or OnTick until
 * the transfer leaves kRunning. SocketIo carries the engine's sends and calls back into the
 * caller's hooks. Each public call holds g_busy through a BusyGuard, so a second request is
 * refused, and failures become texts through FailureText and TftpTextFormat.
 */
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
    // kRecv's %s takes the system error text, kServer's %s the device's message, and kUnknown's %d
    // the opcode; FailureText supplies each of them.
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
    // A resource that is null or empty falls back to the built-in wording: with tftptimeouterror
    // unset, kTimeout gives "The device did not answer in time".
    return text && *text ? text : builtin;
}

namespace {

using Clock = std::chrono::steady_clock;

// Turns a transfer's failure into the text shown. kSend's detail is already the system's error
// text and is used as it stands, while kNone gives an empty text.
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

// Sets g_busy for one public call, and the destructor clears it on every return path, early
// returns included. The guard does not refuse anything itself, so callers test g_busy before
// making one.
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

// Owns a descriptor and closes it at scope end. A negative value from a failed socket() is kept so
// that the caller can test fd() and read errno, and it is not closed.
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

// Sends through the socket and calls the transfer's hooks, copied in at
// the start so that nothing a hook does to the caller's set changes them.
class SocketIo : public tftp::TftpIo {
public:
    SocketIo(int fd, const TransferHooks& hooks, std::string interfaceName = {})
        : fd_(fd)
        , hooks_(hooks)
        , interface_(std::move(interfaceName))
    {
    }

    // addr and port are in host byte order. A signal before sending retries the send. A partial
    // send counts as EMSGSIZE and a failed one keeps errno, and either is read later through
    // SendError.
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
        // Without a wait hook the transfer goes on; the engine treats a 0 as a time-out.
        return hooks_.TftpWaitCallback ? hooks_.TftpWaitCallback(ticks) : 1;
    }
    void Progress(int bytes, int block) override
    {
        if (hooks_.TftpProgressCallback)
            hooks_.TftpProgressCallback(bytes, block);
    }
    int Search(int found, int update) override
    {
        // Without a search hook the search goes on. The interface name given at construction is
        // passed to the hook.
        return hooks_.TftpSearchCallback ? hooks_.TftpSearchCallback(interface_, found, update) : 1;
    }
    std::string SendError() override
    {
        return std::strerror(error_);
    }

private:
    int fd_;
    const TransferHooks hooks_;
    std::string interface_;
    int error_ = 0;
};

// For kPacket, length bytes are in the Receiver's buffer, and addr and port give the sender in
// host order. For kError, error holds errno.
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
        // The view stays valid only until the next Receive overwrites the buffer.
        return {buffer_.data(), r.length};
    }

    // Waits for one datagram until `deadline`; a signal does not end the wait.
    Received Receive(Clock::time_point deadline)
    {
        for (;;) {
            // left is recomputed on each pass, so retries after EINTR or an early time-out shrink
            // it until the deadline is reached.
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return {Received::kTimeout};
            // With timeout_ at 40 ms, 39 ms left keeps the option and 30 ms left sets it again.
            // timeout_ starts negative, so the first call always sets it.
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
            // The address and port are turned into host order, as the engine compares them.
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
    // A packet the transfer drops (OnPacket returns false) keeps the same deadline, so stray
    // traffic cannot stretch a tick. A taken packet starts a new tick without calling OnTick. A
    // receive error moves the transfer out of kRunning.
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
    // SOCK_CLOEXEC keeps the socket out of any program started while a transfer runs.
    return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

TransferResult Result(TransferOutcome outcome, std::string text)
{
    TransferResult result;
    result.Outcome = outcome;
    result.ErrorText = std::move(text);
    return result;
}

// A failed transfer: a time-out, the device's refusal of the password, or
// another failure.
TransferResult FailedTransfer(const tftp::Transfer& t)
{
    // A time-out or a size failure decides the outcome first; only other failures are tested for a
    // password refusal by their text.
    std::string text = FailureText(t);
    TransferOutcome outcome = TransferOutcome::kFailed;
    if (t.failure() == tftp::Failure::kTimeout)
        outcome = TransferOutcome::kTimedOut;
    else if (t.failure() == tftp::Failure::kSize)
        outcome = TransferOutcome::kTooLarge;
    else if (IsPasswordRefusal(text))
        outcome = TransferOutcome::kRefused;
    return Result(outcome, std::move(text));
}

// One interface of a search; a receive failure ends it with the text set.
TransferResult SearchOne(std::string_view fileName, std::vector<std::string>& addrs, int timeoutSeconds,
    std::uint32_t broadcastAddress, const std::string& interfaceName, const TransferHooks& hooks)
{
    // Tells the hook that this interface starts (update 1), together with the count found on
    // earlier interfaces.
    if (hooks.TftpSearchCallback)
        hooks.TftpSearchCallback(interfaceName, static_cast<int>(addrs.size()), 1);
    Socket sock(OpenSocket());
    SocketIo io(sock.fd(), hooks, interfaceName);
    int on = 1;
    // errno comes from socket() or setsockopt(), whichever of them failed.
    if (sock.fd() < 0 || setsockopt(sock.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return Result(TransferOutcome::kFailed, std::strerror(errno));
    auto request = tftp::Search::Request(fileName);
    // An empty request means the name held a NUL or made the request too long.
    if (request.empty())
        return Result(TransferOutcome::kFailed, std::strerror(ENAMETOOLONG));
    // The request is broadcast to the well-known TFTP port on this interface.
    if (!io.Send(request, broadcastAddress, 69))
        return Result(TransferOutcome::kFailed, io.SendError());
    // The search appends to addrs, so addresses from earlier interfaces stay and are not added
    // twice.
    tftp::Search search(addrs, timeoutSeconds);
    Receiver receiver(sock.fd());
    while (!search.done()) {
        search.BeforeWait(io);
        Received r = receiver.Receive(Clock::now() + Receiver::kTick);
        if (r.kind == Received::kTimeout) {
            search.OnTick();
        } else if (r.kind == Received::kError) {
            // A receive failure ends only this interface. It returns an ok outcome with the text,
            // so that SearchTFTP goes on with the next interface.
            return Result(TransferOutcome::kOk,
                FormatText(TftpTextFormat(TftpText::kRecv), std::strerror(r.error)));
        } else {
            search.OnPacket(receiver.packet(r), r.addr, r.port, io);
        }
    }
    return {};
}

TransferResult Busy()
{
    return Result(TransferOutcome::kBusy, TftpTextFormat(TftpText::kBusy));
}

// Resolves host, opens a socket and runs the transfer that make builds for
// the device's address.
template <class Make>
TransferResult RunTransferTo(std::string_view host, const TransferHooks& hooks, Make make)
{
    // addr is in host byte order: Send converts it with htonl, and sender addresses are compared
    // after ntohl.
    std::uint32_t addr = 0;
    if (!ResolveHost(host, addr))
        return Result(TransferOutcome::kFailed, TftpTextFormat(TftpText::kResolve));
    Socket sock(OpenSocket());
    if (sock.fd() < 0)
        return Result(TransferOutcome::kFailed, std::strerror(errno));
    SocketIo io(sock.fd(), hooks);
    tftp::Transfer t = make(addr);
    // Start fails without running for an unusable name or an oversized write, or when the request
    // cannot be sent.
    if (!t.Start(io))
        return Result(TransferOutcome::kFailed, FailureText(t));
    Run(t, io, sock.fd());
    // Any state but kDone is a failure. A read that was cut still ends in kDone and reports Cut.
    if (t.state() != tftp::Transfer::State::kDone)
        return FailedTransfer(t);
    TransferResult result;
    result.Bytes = t.stored();
    result.Cut = t.cut();
    return result;
}

} // namespace

TransferResult TftpGet(std::string_view host, std::string_view fileName, std::span<char> buffer,
    int timeoutSeconds, const TransferHooks& hooks, bool cut)
{
    if (g_busy)
        return Busy();
    BusyGuard busy;
    return RunTransferTo(host, hooks, [&](std::uint32_t addr) {
        // The block size is read from the settings on each call, and the engine clamps it.
        return tftp::Transfer::Read(fileName, ProgramSettings().TftpBlockSize, timeoutSeconds, addr,
            {reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()}, cut);
    });
}

TransferResult TftpPut(std::string_view host, std::string_view fileName, std::span<const char> data,
    int timeoutSeconds, const TransferHooks& hooks)
{
    if (g_busy)
        return Busy();
    BusyGuard busy;
    TransferResult result = RunTransferTo(host, hooks, [&](std::uint32_t addr) {
        return tftp::Transfer::Write(fileName, ProgramSettings().TftpBlockSize, timeoutSeconds, addr,
            {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
    });
    // A finished write reports the whole data as sent, whatever count the transfer itself holds.
    if (result.Ok())
        result.Bytes = data.size();
    return result;
}

TransferResult SearchTFTP(std::string_view fileName, std::vector<std::string>& addrs, int timeoutSeconds,
    const std::vector<std::string>* interfaceNames, const TransferHooks& hooks)
{
    // addrs is emptied even when the call is refused as busy.
    addrs.clear();
    if (g_busy)
        return Busy();
    BusyGuard busy;
    TransferResult result;
    for (const auto& i : ListBroadcastInterfaces()) {
        if (interfaceNames &&
            std::find(interfaceNames->begin(), interfaceNames->end(), i.name) == interfaceNames->end())
            continue;
        TransferResult one = SearchOne(fileName, addrs, timeoutSeconds, i.broadcast, i.name, hooks);
        // The first failed interface ends the whole search, and addresses found before it stay in
        // addrs.
        if (!one.Ok())
            return one;
        // An ok result that carries a receive-failure text is kept, so the last such text comes
        // back with an ok outcome.
        if (!one.ErrorText.empty())
            result = std::move(one);
    }
    return result;
}

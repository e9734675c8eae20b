// The TFTP protocol as a pure state machine: the socket loop in tftp.cpp
// feeds it packets and 200 ms ticks, and it answers through a TftpIo (send a
// packet, ask the wait hook, report progress).  No sockets, no clock.
#ifndef ORTEL_DEVICE_TFTP_ENGINE_H
#define ORTEL_DEVICE_TFTP_ENGINE_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tftp {

enum Opcode : std::uint16_t { kRrq = 1, kWrq = 2, kData = 3, kAck = 4, kError = 5, kOack = 6 };

constexpr int kTickMs = 200; // one wait for a packet
constexpr int kTicksPerSecond = 1000 / kTickMs;
constexpr int kAnsweredSilenceTicks = 149; // 30 s without a packet once answered
constexpr int kDefaultBlockSize = 512;     // until an option acknowledgement says otherwise
constexpr int kMinBlockSize = 512;         // what we ask for, clamped
constexpr int kMaxBlockSize = 1436;
constexpr int kMinOackBlockSize = 8;      // smallest block size a device may grant
constexpr std::size_t kMaxRequest = 1436; // request packet: opcode, name, mode, option
constexpr int kMaxWriteBlocks = 65534;    // a write of more blocks is refused
// What a read takes from a device in all, repeats included, beyond its
// buffer: a device that sends without end is cut off there.
constexpr std::size_t kReadRunOn = 65536;
// The answer to a command (the clock, the image switch) is small: a device
// that sends more than this is cut off.
constexpr std::size_t kCommandAnswerLimit = 4096;
// A packet that moves a read on by nothing (a repeated block or option
// acknowledgement) counts as this many bytes against its bound; so does
// every answer of a search, at least.
constexpr std::size_t kRepeatCharge = 4 + static_cast<std::size_t>(kMinBlockSize);
// The answers a search takes on one interface (some 2,000 devices): packets
// that come without end do not hold it past this.
constexpr std::size_t kSearchAnswerLimit = 1024 * 1024;

// Why a transfer failed; tftp.cpp turns it into the error text.
enum class Failure {
    kNone,
    kTimeout,  // silence, or the wait hook said stop
    kSend,     // sending failed: detail is the system's text
    kRecv,     // receiving failed: detail is the system's text
    kServer,   // ERROR from the device: detail is its text
    kBlockSeq, // DATA out of order or too short, ACK for a block not sent
    kUnknown,  // unexpected opcode: number
    kSize,     // data does not fit the buffer, or too many blocks to write
    kOption,   // unusable block size in an option acknowledgement
};

// What the engine needs from the world.  Send goes to addr:port (host order).
class TftpIo {
public:
    virtual ~TftpIo() = default;
    // Returns false when the packet could not be sent; error() then tells why.
    virtual bool Send(std::span<const std::uint8_t> packet, std::uint32_t addr, std::uint16_t port) = 0;
    // The wait hook; returns its result (1 when no hook is set).
    virtual int Wait(int ticks)
    {
        return 1;
    }
    virtual void Progress(int bytes, int block) { }
    // The search hook; returns its result (1 when no hook is set).
    virtual int Search(int found, int update)
    {
        return 1;
    }
    // The system's text for the last failed Send.
    virtual std::string SendError()
    {
        return "send failed";
    }
};

// Request packet: opcode, name, "octet", "blksize", the block size in
// decimal.  Empty when it would not fit kMaxRequest bytes.
std::vector<std::uint8_t> BuildRequest(Opcode op, std::string_view name, int blockSize);

// The "blksize" value of an option acknowledgement: 512 when the option is
// missing or its value is not wholly decimal digits; nullopt when the value is
// below kMinOackBlockSize or above `asked` (the client cannot use it).
std::optional<int> OackBlockSize(std::span<const std::uint8_t> packet, int asked);

// The clamped block size to ask for.
int ClampBlockSize(int size);

// One read or write.  Created, then Start(), then OnPacket/OnTick until
// state() is no longer kRunning.
class Transfer {
public:
    enum class State { kRunning, kDone, kFailed };

    // A read into `buffer`; a buffer whose data() is null discards the answer
    // (a command's: more than kCommandAnswerLimit bytes fail as kSize).
    // Every read ends once the device has sent kReadRunOn bytes more than the
    // buffer holds, repeats included.  Data that does not fit the buffer fails
    // the read as kSize, unless cut is set: then it is dropped while the
    // transfer runs on, and at the bound the read ends as done (cut() tells).
    static Transfer Read(std::string_view name, int blockSize, int timeoutSeconds, std::uint32_t host,
        std::span<std::uint8_t> buffer, bool cut = false);
    // A write of `data`.
    static Transfer Write(std::string_view name, int blockSize, int timeoutSeconds, std::uint32_t host,
        std::span<const std::uint8_t> data);

    // Sends the request.  False when it could not be built or sent (failure()
    // tells which); the transfer is then over.
    bool Start(TftpIo& io);
    // False when the packet was dropped (another sender): the wait goes on.
    bool OnPacket(
        std::span<const std::uint8_t> packet, std::uint32_t fromAddr, std::uint16_t fromPort, TftpIo& io);
    void OnTick(TftpIo& io);
    // A receive that failed with the system's text.
    void OnRecvError(const std::string& text);

    State state() const
    {
        return state_;
    }
    Failure failure() const
    {
        return failure_;
    }
    const std::string& detail() const
    {
        return detail_;
    } // device or system text
    int opcode() const
    {
        return badOpcode_;
    } // for kUnknown
    std::size_t stored() const
    {
        return writePos_;
    } // bytes read
    // A cut read: the answer was longer than the buffer.
    bool cut() const
    {
        return truncated_;
    }
    int blockSize() const
    {
        return blockSize_;
    }
    int ticks() const
    {
        return ticks_;
    }
    bool answered() const
    {
        return answered_;
    }
    std::uint16_t peerPort() const
    {
        return peerPort_;
    }

private:
    Transfer() = default;
    void Fail(Failure f, std::string detail = {});
    void AbortPeer(TftpIo& io, std::uint16_t code, std::string_view text);
    void HandleRead(std::uint16_t op, std::span<const std::uint8_t> p, TftpIo& io);
    void HandleWrite(std::uint16_t op, std::span<const std::uint8_t> p, TftpIo& io);
    bool IsRepeatedAnswer(std::uint16_t op, std::span<const std::uint8_t> p) const;
    // Charges a read's bound; false when the read has ended at it.
    bool Charge(std::size_t bytes, TftpIo& io);
    bool SendData(TftpIo& io, int block);
    bool SendAck(TftpIo& io, int block);
    bool SendTo(TftpIo& io, std::span<const std::uint8_t> packet);

    bool write_ = false;
    State state_ = State::kRunning;
    Failure failure_ = Failure::kNone;
    std::string detail_;
    int badOpcode_ = 0;

    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> packet_; // outgoing DATA/ACK, 4 + block size
    std::uint32_t host_ = 0;
    std::uint16_t peerPort_ = 69;
    int timeout_ = 0;
    int ticks_ = 0;
    bool answered_ = false;
    int asked_ = kDefaultBlockSize;
    int blockSize_ = kDefaultBlockSize;

    // read
    std::span<std::uint8_t> into_;
    bool discard_ = false;
    bool cutAllowed_ = false;
    bool truncated_ = false;
    std::size_t bound_ = 0;    // the most bytes taken in all
    std::size_t received_ = 0; // taken so far, repeats charged
    std::size_t writePos_ = 0;
    int lastBlock_ = 0;

    // write
    std::span<const std::uint8_t> data_;
    int lastAcked_ = 0;
    int lastSent_ = 0;
    long totalBlocks_ = 0;
    bool dataStarted_ = false; // an ACK above 0 came: options are settled
};

// The search on one interface: a broadcast request, then every DATA or
// OACK answer names a device.  The caller adds the driving loop.
class Search {
public:
    Search(std::vector<std::string>& addrs, int timeoutSeconds)
        : addrs_(addrs)
        , timeout_(timeoutSeconds)
    {
    }

    // The request to broadcast: fileName with block size 512.
    static std::vector<std::uint8_t> Request(std::string_view fileName);
    // Before each wait: asks the search hook (update 0).
    void BeforeWait(TftpIo& io);
    void OnPacket(
        std::span<const std::uint8_t> packet, std::uint32_t fromAddr, std::uint16_t fromPort, TftpIo& io);
    void OnTick();
    bool done() const
    {
        return done_;
    }

private:
    void Settle()
    {
        if (stop_)
            done_ = true;
    }
    std::vector<std::string>& addrs_;
    int timeout_;
    int ticks_ = 0;
    std::size_t received_ = 0; // bytes of answers, charged as kRepeatCharge at least
    bool stop_ = false;
    bool done_ = false;
};

std::string DottedAddress(std::uint32_t addr);

} // namespace tftp

#endif

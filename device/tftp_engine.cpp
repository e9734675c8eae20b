/*
 * Holds the TFTP protocol without sockets: building and parsing packets, negotiating blksize, and
 * the Transfer and Search machines. The caller feeds these machines packets, ticks and receive
 * errors and gives them a TftpIo for sends and hooks. A Transfer is made by Read or Write and
 * started once. It then stays kRunning until it reaches kDone, or until Fail records the first
 * failure. A read acknowledges each data block and charges the received bytes against a bound. A
 * write sends the next block after each ACK and resends its last block each quiet second.
 */
#include "device/tftp_engine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace tftp {
namespace {

std::uint16_t Get16(std::span<const std::uint8_t> p, std::size_t at)
{
    // Big-endian; callers check the packet size first.
    return static_cast<std::uint16_t>(p[at] << 8 | p[at + 1]);
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
}

void PutString(std::vector<std::uint8_t>& out, std::string_view s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// A NUL-terminated string starting at `pos`, ending at the packet's end when
// the NUL is missing.  Advances pos past the NUL.
std::string_view ReadString(std::span<const std::uint8_t> p, std::size_t& pos)
{
    // A pos past the end gives an empty view. A missing NUL sets pos to size+1, which ends
    // OackBlockSize's loop. For the bytes 'a', NUL, 'b' read from pos 0, the view is "a" and pos
    // becomes 2.
    std::size_t start = std::min(pos, p.size());
    std::size_t end = start;
    while (end < p.size() && p[end] != 0)
        ++end;
    pos = end + 1;
    return {reinterpret_cast<const char*>(p.data()) + start, end - start};
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::uint16_t OpcodeOf(std::span<const std::uint8_t> p)
{
    // A packet shorter than two bytes gets opcode 0, which the handlers treat as unexpected.
    return p.size() >= 2 ? Get16(p, 0) : 0;
}

std::vector<std::uint8_t> ErrorPacket(std::uint16_t code, std::string_view text)
{
    std::vector<std::uint8_t> out;
    Put16(out, kError);
    Put16(out, code);
    PutString(out, text);
    return out;
}

} // namespace

std::string DottedAddress(std::uint32_t a)
{
    return std::to_string(a >> 24) + '.' + std::to_string(a >> 16 & 0xff) + '.' +
        std::to_string(a >> 8 & 0xff) + '.' + std::to_string(a & 0xff);
}

int ClampBlockSize(int size)
{
    return std::clamp(size, kMinBlockSize, kMaxBlockSize);
}

std::vector<std::uint8_t> BuildRequest(Opcode op, std::string_view name, int blockSize)
{
    // The request holds the opcode, the name, mode "octet", and blksize with its value. An empty
    // result stands for a name holding a NUL or an overlong request, and Start and SearchOne treat
    // it as a failure.
    std::vector<std::uint8_t> out;
    if (name.find('\0') != std::string_view::npos)
        return out;
    out.reserve(kMaxRequest);
    Put16(out, op);
    PutString(out, name);
    PutString(out, "octet");
    PutString(out, "blksize");
    PutString(out, std::to_string(blockSize));
    if (out.size() > kMaxRequest)
        out.clear();
    return out;
}

std::optional<int> OackBlockSize(std::span<const std::uint8_t> packet, int asked)
{
    // Options follow the 2-byte opcode as pairs of name and value strings.
    std::size_t pos = 2;
    while (pos < packet.size()) {
        std::string_view name = ReadString(packet, pos);
        std::string_view value = ReadString(packet, pos);
        if (!EqualNoCase(name, "blksize"))
            continue;
        if (value.empty() ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return kDefaultBlockSize;
        // Nine digits always fit an int, so longer values are refused before stoi could overflow.
        if (value.size() > 9)
            return std::nullopt;
        int size = std::stoi(std::string(value));
        // The device may only lower the size. With 1428 asked, "512" is taken and "2048" refused,
        // as is anything below kMinOackBlockSize.
        if (size < kMinOackBlockSize || size > asked)
            return std::nullopt;
        return size;
    }
    return kDefaultBlockSize;
}

// ---------------------------------------------------------------- Transfer

Transfer Transfer::Read(std::string_view name, int blockSize, int timeoutSeconds, std::uint32_t host,
    std::span<std::uint8_t> buffer, bool cut)
{
    Transfer t;
    t.asked_ = ClampBlockSize(blockSize);
    t.request_ = BuildRequest(kRrq, name, t.asked_);
    t.timeout_ = timeoutSeconds;
    t.host_ = host;
    t.into_ = buffer;
    // A null data() makes a command read, whose answer is charged but never stored, and cut cannot
    // apply to it.
    t.discard_ = buffer.data() == nullptr;
    t.cutAllowed_ = cut && !t.discard_;
    // With a 1000-byte buffer, up to 1000 + kReadRunOn bytes are charged before the device is told
    // to stop.
    t.bound_ = t.discard_ ? kCommandAnswerLimit : buffer.size() + kReadRunOn;
    return t;
}

Transfer Transfer::Write(std::string_view name, int blockSize, int timeoutSeconds, std::uint32_t host,
    std::span<const std::uint8_t> data)
{
    Transfer t;
    t.write_ = true;
    t.asked_ = ClampBlockSize(blockSize);
    t.request_ = BuildRequest(kWrq, name, t.asked_);
    t.timeout_ = timeoutSeconds;
    t.host_ = host;
    t.data_ = data;
    // The count uses default-size blocks until an OACK sets another size. The last block is always
    // short, so exactly 1024 bytes take three blocks and the third is empty.
    t.totalBlocks_ = static_cast<long>(data.size() / kDefaultBlockSize) + 1;
    return t;
}

void Transfer::Fail(Failure f, std::string detail)
{
    // Only the first failure is kept; later calls, and any made after kDone, change nothing.
    if (state_ != State::kRunning)
        return;
    state_ = State::kFailed;
    failure_ = f;
    detail_ = std::move(detail);
}

// Tells the device that we give up, so that it stops repeating its packet.
void Transfer::AbortPeer(TftpIo& io, std::uint16_t code, std::string_view text)
{
    auto packet = ErrorPacket(code, text);
    // The send's result is ignored, so it never replaces the failure being recorded.
    io.Send(packet, host_, peerPort_);
}

bool Transfer::SendTo(TftpIo& io, std::span<const std::uint8_t> packet)
{
    if (io.Send(packet, host_, peerPort_))
        return true;
    Fail(Failure::kSend, io.SendError());
    return false;
}

bool Transfer::Start(TftpIo& io)
{
    if (request_.empty()) {
        Fail(Failure::kSend, std::strerror(ENAMETOOLONG));
        return false;
    }
    // A write that needs more blocks than a 16-bit block number counts is
    // refused before anything is sent.
    if (write_ && static_cast<long>(data_.size() / asked_) + 1 > kMaxWriteBlocks) {
        Fail(Failure::kSize);
        return false;
    }
    packet_.reserve(4 + kMaxBlockSize);
    return SendTo(io, request_);
}

void Transfer::OnRecvError(const std::string& text)
{
    Fail(Failure::kRecv, text);
}

void Transfer::OnTick(TftpIo& io)
{
    if (state_ != State::kRunning)
        return;
    // OnPacket resets ticks_, so it counts the ticks since the last packet that was taken.
    ++ticks_;
    if (ticks_ >= timeout_ * kTicksPerSecond) {
        Fail(Failure::kTimeout);
        return;
    }
    // Once the device has answered, the shorter kAnsweredSilenceTicks limit also applies.
    if (answered_) {
        if (ticks_ > kAnsweredSilenceTicks) {
            Fail(Failure::kTimeout);
            return;
        }
        // A read sends nothing again: a lost ACK is replaced when the device
        // repeats its block.  A write sends its block again each second its
        // ACK does not come; a repeated ACK never does (each repeat would
        // double every later block).
        if (write_ && lastSent_ > 0 && ticks_ % kTicksPerSecond == 0)
            SendData(io, lastSent_);
        return;
    }
    // Before any answer, the wait hook is asked from the first second on, with the ticks past that
    // second. A 0 from it ends the transfer as a time-out.
    if (ticks_ >= kTicksPerSecond && io.Wait(ticks_ - kTicksPerSecond) == 0) {
        Fail(Failure::kTimeout);
        return;
    }
    // The request is sent again at each full second without an answer.
    if (ticks_ % kTicksPerSecond == 0)
        SendTo(io, request_);
}

bool Transfer::OnPacket(
    std::span<const std::uint8_t> p, std::uint32_t fromAddr, std::uint16_t fromPort, TftpIo& io)
{
    if (state_ != State::kRunning)
        return false;
    // Packets from anyone but the device, or from another port of it once the
    // transfer has one, are dropped as if they had not come.
    if (fromAddr != host_)
        return false;
    if (answered_ && fromPort != peerPort_)
        return false;
    // The first packet taken fixes the device port used for the rest of the transfer.
    if (!answered_) {
        answered_ = true;
        peerPort_ = fromPort;
    }
    std::uint16_t op = OpcodeOf(p);
    // A repeated answer to a block already answered moves nothing on: it is
    // dropped, and the time its block waits for its ACK runs on.
    if (write_ && IsRepeatedAnswer(op, p))
        return false;
    // Any packet taken restarts the silence count.
    ticks_ = 0;
    if (write_)
        HandleWrite(op, p, io);
    else
        HandleRead(op, p, io);
    return true;
}

bool Transfer::IsRepeatedAnswer(std::uint16_t op, std::span<const std::uint8_t> p) const
{
    if (lastSent_ == 0)
        return false;
    // With block 5 sent, an ACK of 4 is old and is dropped.
    if (op == kAck)
        return p.size() >= 4 && Get16(p, 2) < lastSent_;
    // An option acknowledgement again while block 1 waits for its ACK.
    return op == kOack && !dataStarted_;
}

bool Transfer::Charge(std::size_t bytes, TftpIo& io)
{
    received_ += bytes;
    if (received_ <= bound_)
        return true;
    // Past the bound the device is told to stop. A read that may cut ends as done with what it
    // stored, and any other read fails as too large.
    AbortPeer(io, 3, "file too large");
    if (cutAllowed_) {
        truncated_ = true;
        state_ = State::kDone;
    } else {
        Fail(Failure::kSize);
    }
    return false;
}

bool Transfer::SendAck(TftpIo& io, int block)
{
    packet_.clear();
    Put16(packet_, kAck);
    Put16(packet_, static_cast<std::uint16_t>(block));
    return SendTo(io, packet_);
}

bool Transfer::SendData(TftpIo& io, int block)
{
    // block counts from 1: with 512-byte blocks, block 3 starts at 1024, and the last block takes
    // what is left, possibly nothing.
    std::size_t offset = static_cast<std::size_t>(block - 1) * blockSize_;
    std::size_t len = std::min<std::size_t>(blockSize_, data_.size() - offset);
    packet_.clear();
    Put16(packet_, kData);
    Put16(packet_, static_cast<std::uint16_t>(block));
    packet_.insert(packet_.end(), data_.begin() + offset, data_.begin() + offset + len);
    // OnTick resends this block and IsRepeatedAnswer judges ACKs against it.
    lastSent_ = block;
    return SendTo(io, packet_);
}

void Transfer::HandleRead(std::uint16_t op, std::span<const std::uint8_t> p, TftpIo& io)
{
    switch (op) {
    case kError: {
        std::size_t pos = 4;
        // The device's text starts after the opcode and the error code; without one the detail is
        // empty.
        Fail(Failure::kServer, std::string(p.size() > 4 ? ReadString(p, pos) : std::string_view()));
        return;
    }
    case kOack: {
        if (lastBlock_ > 0)
            break; // options come before the data, not in it
        // Each OACK is charged, so a device that keeps repeating it runs into the bound.
        if (!Charge(kRepeatCharge, io))
            return;
        auto size = OackBlockSize(p, asked_);
        if (!size) {
            Fail(Failure::kOption);
            AbortPeer(io, 8, "unusable blksize");
            return;
        }
        blockSize_ = *size;
        // ACK 0 accepts the options, and the data then starts at block 1.
        lastBlock_ = 0;
        SendAck(io, 0);
        return;
    }
    case kData: {
        if (p.size() < 4) {
            Fail(Failure::kBlockSeq);
            AbortPeer(io, 4, "short packet");
            return;
        }
        int block = Get16(p, 2);
        // Repeats are charged at least kRepeatCharge, so endless repeats of an empty block still
        // reach the bound.
        if (block == lastBlock_ && lastBlock_ > 0) {
            // The device did not see our ACK and repeats its block.
            if (Charge(std::max(p.size(), kRepeatCharge), io))
                SendAck(io, block);
            return;
        }
        if (block != lastBlock_ + 1) {
            Fail(Failure::kBlockSeq);
            AbortPeer(io, 4, "block out of order");
            return;
        }
        std::size_t len = p.size() - 4;
        // A payload shorter than the block size ends the read: with 512, a 300-byte payload is the
        // last.
        bool last = len < static_cast<std::size_t>(blockSize_);
        if (!Charge(len, io))
            return;
        if (!discard_) {
            std::size_t room = into_.size() - writePos_;
            if (len > room && !cutAllowed_) {
                Fail(Failure::kSize);
                AbortPeer(io, 3, "file too large");
                return;
            }
            // With cut allowed, the part of a block beyond the buffer is dropped while the read
            // goes on up to the bound.
            if (len > room)
                truncated_ = true;
            std::copy(p.begin() + 4, p.begin() + 4 + static_cast<std::ptrdiff_t>(std::min(len, room)),
                into_.begin() + writePos_);
            writePos_ += std::min(len, room);
        }
        lastBlock_ = block;
        // The read is done only once the ACK of its last block has gone out.
        if (SendAck(io, block) && last)
            state_ = State::kDone;
        return;
    }
    default: break;
    }
    // Any other opcode, and an OACK after data, fails as unexpected, and its opcode is kept for
    // the text.
    badOpcode_ = op;
    Fail(Failure::kUnknown);
    AbortPeer(io, 4, "unexpected packet");
}

void Transfer::HandleWrite(std::uint16_t op, std::span<const std::uint8_t> p, TftpIo& io)
{
    bool clientFault = false;
    switch (op) {
    case kAck: {
        // A short ACK gets -1 and fails like an ACK for a block never sent.
        int block = p.size() >= 4 ? Get16(p, 2) : -1;
        if (block < 0 || block > lastSent_) {
            Fail(Failure::kBlockSeq); // acknowledges a block we never sent
            clientFault = true;
            break;
        }
        lastAcked_ = block;
        if (lastAcked_ > 0)
            dataStarted_ = true;
        // A device that answers with a plain ACK 0 keeps the count from Write, and a write too
        // large for that count is refused here.
        if (!dataStarted_ && totalBlocks_ > kMaxWriteBlocks) {
            Fail(Failure::kSize);
            clientFault = true;
        }
        break;
    }
    case kOack: {
        if (dataStarted_) {
            badOpcode_ = op;
            Fail(Failure::kUnknown);
            clientFault = true;
            break;
        }
        auto size = OackBlockSize(p, asked_);
        if (!size) {
            Fail(Failure::kOption);
            clientFault = true;
            break;
        }
        blockSize_ = *size;
        lastAcked_ = 0;
        lastSent_ = 0;
        // A new size recounts the blocks: 10000 bytes at 1428 make 7 + 1 = 8.
        totalBlocks_ = static_cast<long>(data_.size() / blockSize_) + 1;
        if (totalBlocks_ > kMaxWriteBlocks) {
            Fail(Failure::kSize);
            clientFault = true;
        }
        break;
    }
    case kError: {
        std::size_t pos = 4;
        Fail(Failure::kServer, std::string(p.size() > 4 ? ReadString(p, pos) : std::string_view()));
        break;
    }
    default:
        badOpcode_ = op;
        Fail(Failure::kUnknown);
        clientFault = true;
        break;
    }
    // Reports the bytes acknowledged, capped at the data size: with 512-byte blocks and 1100
    // bytes, ACK 3 reports 1100.
    io.Progress(static_cast<int>(
                    std::min<std::size_t>(static_cast<std::size_t>(lastAcked_) * blockSize_, data_.size())),
        lastAcked_);
    if (state_ == State::kFailed) {
        if (clientFault)
            AbortPeer(io, failure_ == Failure::kOption ? 8 : 4, "transfer ended by the client");
        return;
    }
    if (lastAcked_ == totalBlocks_) {
        state_ = State::kDone;
        return;
    }
    // After ACK 0 or an OACK this sends block 1, and after ACK n it sends block n + 1.
    SendData(io, lastAcked_ + 1);
}

// ---------------------------------------------------------------- Search

std::vector<std::uint8_t> Search::Request(std::string_view fileName)
{
    return BuildRequest(kRrq, fileName, kDefaultBlockSize);
}

void Search::BeforeWait(TftpIo& io)
{
    // A 0 from the search hook stops the search before the next wait.
    if (io.Search(static_cast<int>(addrs_.size()), 0) == 0)
        stop_ = true;
}

void Search::OnPacket(
    std::span<const std::uint8_t> p, std::uint32_t fromAddr, std::uint16_t fromPort, TftpIo& io)
{
    // Every packet, from any sender, restarts the quiet time and is charged at least kRepeatCharge
    // bytes against kSearchAnswerLimit.
    ticks_ = 0;
    received_ += std::max(p.size(), kRepeatCharge);
    if (received_ > kSearchAnswerLimit)
        stop_ = true;
    std::uint16_t op = OpcodeOf(p);
    // Only DATA or OACK answers name a device, and each address is kept once.
    if (op == kData || op == kOack) {
        std::string addr = DottedAddress(fromAddr);
        if (std::find(addrs_.begin(), addrs_.end(), addr) == addrs_.end())
            addrs_.push_back(addr);
        // End that device's transfer: opcode 5, code 0, no text.
        static constexpr std::uint8_t kEnd[4] = {0, kError, 0, 0};
        io.Send(kEnd, fromAddr, fromPort);
        io.Search(static_cast<int>(addrs_.size()), 1);
    }
    Settle();
}

void Search::OnTick()
{
    // The search ends after timeout seconds without any packet.
    if (++ticks_ >= timeout_ * kTicksPerSecond)
        done_ = true;
    Settle();
}

} // namespace tftp

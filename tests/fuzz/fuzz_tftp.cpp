// The TFTP engine fed arbitrary packets and ticks: a read, a write or a
// search, driven by the input.  Nothing it sends may be larger than a
// packet, and a read never stores beyond its buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/tftp_engine.h"

namespace {

constexpr std::uint32_t kDevice = 0xC0000202;  // 192.0.2.2

class FuzzIo : public tftp::TftpIo {
public:
    explicit FuzzIo(int waitAnswer) : waitAnswer_(waitAnswer) {}
    bool Send(std::span<const std::uint8_t> packet, std::uint32_t, std::uint16_t) override
    {
        if (packet.size() > 4 + static_cast<std::size_t>(tftp::kMaxBlockSize) || packet.size() < 4)
            __builtin_trap();
        return ++sends_ % 97 != 0;  // now and then a send fails
    }
    int Wait(int) override { return waitAnswer_; }

private:
    int waitAnswer_;
    int sends_ = 0;
};

// Reads the next event: 0 a tick, else a packet of the following length
// from the device's address and a port of the input's choosing.
struct Events {
    const std::uint8_t* p;
    const std::uint8_t* end;
    bool Next(bool& tick, std::span<const std::uint8_t>& packet, std::uint16_t& port)
    {
        if (p >= end)
            return false;
        std::uint8_t kind = *p++;
        tick = kind == 0;
        if (tick)
            return true;
        port = kind & 1 ? 69 : static_cast<std::uint16_t>(1024 + kind);
        std::size_t length = p < end ? *p++ * 8u : 0;
        if (length > static_cast<std::size_t>(end - p))
            length = static_cast<std::size_t>(end - p);
        packet = {p, length};
        p += length;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int mode = data[0] % 3;
    const int blockSize = 400 + data[1] * 5;  // clamped by the engine
    FuzzIo io(data[2] & 1);
    Events events{data + 3, data + size};
    bool tick = false;
    std::span<const std::uint8_t> packet;
    std::uint16_t port = 0;

    if (mode == 2) {
        std::vector<std::string> found;
        tftp::Search search(found, 1);
        while (!search.done() && events.Next(tick, packet, port)) {
            search.BeforeWait(io);
            if (tick)
                search.OnTick();
            else
                search.OnPacket(packet, kDevice + (port & 3), port, io);
        }
        return 0;
    }

    std::vector<std::uint8_t> buffer(3000, 0x5a);
    std::vector<std::uint8_t> out(2500, 0xa5);
    tftp::Transfer transfer = mode == 0
        ? tftp::Transfer::Read("readconfig", blockSize, 1, kDevice, std::span(buffer).first(2048))
        : tftp::Transfer::Write("writeconfig", blockSize, 1, kDevice, out);
    if (!transfer.Start(io))
        return 0;
    while (transfer.state() == tftp::Transfer::State::kRunning && events.Next(tick, packet, port)) {
        if (tick)
            transfer.OnTick(io);
        else
            transfer.OnPacket(packet, kDevice, port, io);
    }
    if (transfer.stored() > 2048)
        __builtin_trap();
    for (std::size_t i = 2048; i < buffer.size(); ++i)
        if (buffer[i] != 0x5a)
            __builtin_trap();  // written beyond the buffer it was given
    return 0;
}

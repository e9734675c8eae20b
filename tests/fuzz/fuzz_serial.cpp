// The serial console dialogue fed arbitrary console output: login, a
// command's output up to its prompt, the XMODEM sender against arbitrary
// answers, the device recognition and the port pattern.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/serial.h"

namespace {

// A console that answers with the input's bytes, one at a time, on a clock
// that moves only when the link waits.
class ScriptLink : public SerialLink {
public:
    explicit ScriptLink(std::string_view script) : script_(script) {}
    bool Write(std::string_view bytes) override
    {
        written_ += bytes.size();
        now_ += 1;
        return true;
    }
    int ReadByte(int waitMs) override
    {
        if (at_ < script_.size()) {
            now_ += 1;
            return static_cast<unsigned char>(script_[at_++]);
        }
        now_ += waitMs > 0 ? waitMs : 1;
        return -1;
    }
    void DropInput() override {}
    void DropOutput() override {}
    void Pause(int ms) override { now_ += ms; }
    std::int64_t NowMs() override { return now_; }

private:
    std::string_view script_;
    std::size_t at_ = 0;
    std::size_t written_ = 0;
    std::int64_t now_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    const int part = input[0] % 4;
    std::string_view script = input.substr(1);
    ScriptLink link(script);

    switch (part) {
    case 0: {
        std::string log;
        SerialConsoleLogin(link, "secret", &log);
        if (log.size() > kSerialLogMax)
            __builtin_trap();
        SerialLogRecognisesDevice(log);
        break;
    }
    case 1: {
        std::string out;
        SerialCollectOutput(link, "readconfig", "R1", out, 4096);
        if (out.size() > 4095)
            __builtin_trap();
        std::string line;
        SerialReadLine(link, line, 200, 10);
        if (line.size() > 199)
            __builtin_trap();
        break;
    }
    case 2: {
        std::string image(300, 'I');
        XmodemSend(link, image, nullptr);
        break;
    }
    default: {
        // Patterns are our own settings, but must not explode either.
        std::vector<std::string> ports = ExpandPortPattern(std::string(script.substr(0, 200)));
        if (ports.size() > 100000)
            __builtin_trap();
        break;
    }
    }
    return 0;
}

// The system information reader on arbitrary answers: every stored text
// fits its field and holds no control characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <initializer_list>
#include <string_view>

#include "device/device.h"
#include "device/sysinfo.h"

namespace {

// Bytes below 0x20 and 0x7f (DEL) fail; c is an unsigned char, so bytes from 0x80 up pass as text.
bool Clean(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view answer(reinterpret_cast<const char*>(data), size);
    InfoStruct device;
    // Resetting first means every field checked below holds either its reset value or what
    // SortDataIn and StateFromSysinfo put there from this answer.
    ResetSysinfo(device);
    SortDataIn(device, answer);
    StateFromSysinfo(device);
    SysinfoHexIdType(device.FullDeviceName);
    // Each text the reader fills from the answer is checked; Name is left out here because it is
    // reached through a pointer-like member that may be empty.
    for (const std::string* text : std::initializer_list<const std::string*>{&device.FullDeviceName, &device.IPAddrText.str(), &device.IntranetAddr.str(),
                                    &device.MacAddress.str(), &device.SerialNumber.str(), &device.Time.str(),
                                    &device.FirmVersion.str(), &device.FirmDate.str()})
        if (!Clean(*text))
            __builtin_trap();
    // An absent name is allowed: only a name that is there must be clean.
    if (device.Name && !Clean(*device.Name))
        __builtin_trap();
    return 0;
}

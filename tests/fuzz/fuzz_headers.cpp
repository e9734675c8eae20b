// The saved-configuration header reader, the version line reader and the
// firmware header on arbitrary bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "device/headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);

    if (std::FILE* file = fmemopen(input.data(), input.size() ? input.size() : 1, "r")) {
        if (auto info = GetRDXInfo(file))
            if (info->Device.size() > size || info->FullDevice.size() > size)
                __builtin_trap();
        std::fclose(file);
    }

    std::string type, version;
    if (auto rest = ParseVersionLine(input, type, version)) {
        if (rest->size() > size)
            __builtin_trap();
    }
    IsLegacyFamily(input);

    // The first 128 bytes as a firmware header, the rest as a device type.
    FirmwareHeader header{};
    std::copy_n(input.begin(), std::min(input.size(), header.size()), header.begin());
    CheckFirmwareHeader(header);
    GetFirmwareDateText(header);
    GetFirmwareDateRaw(header);
    GetFirmwareVersion(header);
    GetFirmwarePrevVersion(header);
    GetFirmwareKindName(header);
    GetFirmwareDeviceNames(header);
    if (input.size() > header.size())
        FirmwareFitsDevice(header, std::string_view(input).substr(header.size()));
    return 0;
}

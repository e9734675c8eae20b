#pragma once
// Device records for tests.
#include <string>

#include "device/device.h"

// A device that is not checked when it is added.
inline DevicePtr TestDevice(const std::string& name, const std::string& ip = "", const std::string& port = "")
{
    DevicePtr d = CreateInfoStruct();
    d->Name = name;
    d->IPAddress = ip;
    d->Port = port;
    d->CheckOnAdd = 0;
    return d;
}

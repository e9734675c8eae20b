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

// A LAN device as a check of a newer family leaves it (state ok): both image
// slots, the second one active, the leased-line and modem options among
// others.
inline DevicePtr CheckedTestDevice(const std::string& name, const std::string& ip)
{
    DevicePtr d = TestDevice(name, ip);
    d->State = eDevState_Ok;
    d->FullDeviceName = "KORDEX 4100";
    d->FirmVersion = "3.42";
    d->SerialNumber = "0815";
    d->HwRelease = 'C';
    d->MacAddress = "00a0f9112233";
    d->Timeout = 5;
    d->VorpodiPort = 1;
    d->FeatureWord = 0x08 | 0x80 | 0x01 | 0x100;
    d->Images[0].Version = "3.40";
    d->Images[0].Date = "01.02.2024";
    d->Images[1].Version = "3.42";
    d->Images[1].Date = "03.04.2025";
    d->FirmStatus0 = 1;
    return d;
}

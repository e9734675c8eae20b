#include "device/writeconfig.h"

std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree, bool hexIds)
{
    std::string text = "[" + device.FullDeviceName + "] v" + device.FirmVersion.str() + " / " + device.FirmDate.str() +
                       "\r\n";
    SNMPTreeToString(text, tree, "\r\n", hexIds);
    return text;
}

std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree)
{
    return WriteConfigText(device, tree, device.HexIds != 0);
}

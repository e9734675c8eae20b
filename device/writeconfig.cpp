#include "device/writeconfig.h"

std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree)
{
    std::string text = "[" + device.FullDeviceName + "] v" + device.FirmVersion.str() + " / " + device.FirmDate.str() +
                       "\r\n";
    SNMPTreeToString(text, tree, "\r\n", device.HexIds != 0);
    return text;
}

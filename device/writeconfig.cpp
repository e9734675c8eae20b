/*
 * Builds the configuration text written to a device: a header line naming the device and its
 * firmware, then the SNMP tree.
 */
#include "device/writeconfig.h"

std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree, bool hexIds, std::string_view lineEnd)
{
    std::string text = "[" + device.FullDeviceName + "] v" + device.FirmVersion.str() + " / " + device.FirmDate.str();
    text += lineEnd;
    SNMPTreeToString(text, tree, lineEnd, hexIds);
    return text;
}

std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree)
{
    // Uses hex ids when the record's HexIds is non-zero, with the default CR LF line end.
    return WriteConfigText(device, tree, device.HexIds != 0);
}

std::string_view ConfigLineEnd(std::string_view text)
{
    // Example: "a\nb" has an LF but no CR LF, so it gets LF; a text with no LF at all, or with any
    // CR LF, gets CR LF.
    const bool lfOnly = text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos;
    return lfOnly ? "\n" : "\r\n";
}

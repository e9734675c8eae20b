#pragma once
// The text a device receives with "writeconfig": its own first line, then
// the configuration one value a line, in the device's id form.  Every line
// ends in CR LF, or in the LF alone of a device that sent its configuration
// so (ConfigLineEnd): written back unchanged, it comes back no larger than
// it was read.
#include <string>
#include <string_view>

#include "device/device.h"
#include "device/snmp.h"

// "[FullDeviceName] vFirmVersion / FirmDate" and the tree, in the id form
// of the record (HexIds) or the one given, with CR LF line ends or the ones
// given.
std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree);
std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree, bool hexIds,
                            std::string_view lineEnd = "\r\n");

// The line end of a configuration text as a device sent it: LF when no line
// of it ends in CR LF, else CR LF.
std::string_view ConfigLineEnd(std::string_view text);

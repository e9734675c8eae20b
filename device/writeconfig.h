#pragma once
// The text a device receives with "writeconfig": its own first line, then
// the configuration one value a line, every line ending in CR LF, in the
// device's id form.
#include <string>

#include "device/device.h"
#include "device/snmp.h"

// "[FullDeviceName] vFirmVersion / FirmDate" and the tree, in the id form
// of the record (HexIds) or the one given.
std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree);
std::string WriteConfigText(const InfoStruct& device, const SNMPNode& tree, bool hexIds);
